// The real program started where no window can be shown: one line that says why, status 1,
// instead of the toolkit's abort.
#include <QProcess>
#include <QtTest>

// Runs the built program as a child process, because the failure under test ends the whole
// process.
class TestNoDisplay : public QObject
{
    Q_OBJECT
private slots:
    void saysWhyAndEndsWithStatusOne_data()
    {
        QTest::addColumn<QString>("display"); // empty: DISPLAY unset
        QTest::newRow("DISPLAY unset") << "";
        QTest::newRow("DISPLAY names no running server") << ":4095";
    }
    void saysWhyAndEndsWithStatusOne()
    {
        QFETCH(QString, display);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Any of these left over from the tester's session could give the child a usable platform,
        // and it would then start normally.
        for (const char *name : { "DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY" })
            env.remove(QLatin1String(name));
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        QProcess kvane;
        kvane.setProcessEnvironment(env);
        kvane.start(QStringLiteral(KV_KVANE_PATH), {});
        QVERIFY(kvane.waitForFinished(60000));
        // An abort would be reported as CrashExit, so this separates a deliberate end from a
        // crash.
        QCOMPARE(kvane.exitStatus(), QProcess::NormalExit);
        QCOMPARE(kvane.exitCode(), 1);
        const QStringList lines
            = QString::fromLocal8Bit(kvane.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(QStringLiteral("display")), qPrintable(lines[0]));
        if (!display.isEmpty())
            QVERIFY2(lines[0].contains(display), qPrintable(lines[0]));
    }
};

// Needs no GUI application, so the test itself runs without a display.
QTEST_GUILESS_MAIN(TestNoDisplay)
#include "tst_no_display.moc"
