// The real program and the installer started where no window can be shown: one line that says
// why, status 1, instead of the toolkit's abort.
#include <QProcess>
#include <QtTest>

class TestNoDisplay : public QObject {
    Q_OBJECT
private slots:
    // Two programs with two displays each make four rows. The name keeps its closing space, so the
    // line must go on after it as a separate word.
    void saysWhyAndEndsWithStatusOne_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("display"); // empty: DISPLAY unset
        QTest::addColumn<QString>("says"); // the program's name, first on the line
        for (const auto &[path, name] :
             {std::pair(KV_KVANE_PATH, "Keyvane "), std::pair(KV_SETUP_PATH, "Keyvane Setup ")}) {
            const QString program = QString::fromUtf8(path);
            QTest::addRow("%s, DISPLAY unset", name) << program << "" << name;
            QTest::addRow("%s, DISPLAY names no running server", name)
                << program << ":4095" << name;
        }
    }
    void saysWhyAndEndsWithStatusOne()
    {
        QFETCH(QString, program);
        QFETCH(QString, display);
        QFETCH(QString, says);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Each of these could lead Qt to a working display or to another platform plugin. Only the
        // child's environment is changed.
        for (const char *name : {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY"})
            env.remove(QLatin1String(name));
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        QProcess started;
        started.setProcessEnvironment(env);
        started.start(program, {});
        QVERIFY(started.waitForFinished(60000));
        // An abort ends the program by a signal, which counts as CrashExit. The exit code means
        // something only after a normal exit, so this comes first.
        QCOMPARE(started.exitStatus(), QProcess::NormalExit);
        QCOMPARE(started.exitCode(), 1);
        // The empty piece after the closing line break is dropped, so "text\n" counts as one line.
        const QStringList lines = QString::fromLocal8Bit(started.readAllStandardError())
                                      .split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(says), qPrintable(lines[0]));
        QVERIFY2(lines[0].contains(QStringLiteral("display")), qPrintable(lines[0]));
        if (!display.isEmpty())
            QVERIFY2(lines[0].contains(display), qPrintable(lines[0]));
    }
};

QTEST_GUILESS_MAIN(TestNoDisplay)
#include "tst_no_display.moc"
