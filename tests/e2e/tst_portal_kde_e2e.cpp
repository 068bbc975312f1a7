// The desktop portal's keystroke sender on a real KDE Plasma compositor (kwin_wayland 5.27,
// virtual backend), whose portal asks nothing for a keyboard-only session: keys with modifiers
// from the live keymap, and the refusal of a character the layout lacks.

#include "Journey.h"
#include "PortalDesktop.h"
#include "TargetRecording.h"

#include "core/platform/kde/KGlobalAccelHotkey.h"
#include "store/Holders.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>

using kv::e2e::PortalDesktop;
using kv::e2e::TargetRecording;

class tst_PortalKde : public QObject {
    Q_OBJECT

    std::unique_ptr<PortalDesktop> m_desktop;
    std::unique_ptr<TargetRecording> m_target;
    QProcess *m_sender = nullptr;

    QString ask(const QString &line)
    {
        m_sender->write(line.toUtf8() + '\n');
        m_sender->waitForBytesWritten(5000);
        QDeadlineTimer deadline(60000);
        while (!m_sender->canReadLine() && !deadline.hasExpired())
            m_sender->waitForReadyRead(int(deadline.remainingTime()));
        return QString::fromUtf8(m_sender->readLine()).trimmed();
    }

private slots:
    void initTestCase()
    {
        const QString missing = PortalDesktop::missingTools(PortalDesktop::Shell::Kde);
        if (!missing.isEmpty())
            QSKIP(qPrintable(QStringLiteral("not installed: ") + missing));
        m_desktop = std::make_unique<PortalDesktop>(PortalDesktop::Shell::Kde);
        QVERIFY2(m_desktop->isReady(), qPrintable(m_desktop->error()));
        m_target = std::make_unique<TargetRecording>(QStringLiteral("kde-target"));
        QVERIFY(m_desktop->startTarget(*m_target));
        m_sender = m_desktop->start(QStringLiteral(KV_KEYSDRIVER_PATH), {"--portal"},
                                    PortalDesktop::Output::Pipe);
        QVERIFY(m_sender);
    }

    void init() { QVERIFY(m_target->clear()); }

    void typesExactlyWithoutAQuestion()
    {
        const QStringList items {"{a}{@}{Z}{~}{|}", "{TAB}", "{x}", "{ENTER}", "{y}"};
        QCOMPARE(ask("begin " + items.join('\t')), QStringLiteral("ok"));
        for (const QString &keys : items)
            QCOMPARE(ask("send " + keys), QStringLiteral("ok"));
        QCOMPARE(ask("end"), QStringLiteral("ok"));
        const QString expected = QStringLiteral("a@Z~|\tx\ny");
        const QString received = m_target->waitForText(expected);
        QVERIFY2(received == expected, kv::e2e::describeDifference(received, expected));
    }

    void refusesACharacterTheLayoutLacks()
    {
        // The compositor's layout is us: no key gives the euro sign.
        const QString refusal = ask("begin {a}{€}");
        QVERIFY2(refusal.contains("\"€\"") && refusal.contains("Nothing was typed."),
                 qPrintable(refusal));
        QCOMPARE(m_target->waitUntilQuiet(), QString());
    }

    // The installer's KDE global shortcut: the desktop entry's launch action registered with
    // kglobalaccel starts Keyvane when the shortcut is invoked (as the key would); a second
    // registration with another letter replaces the key.
    void globalShortcutStartsKeyvane()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString program = kv::e2e::copyProgram(folder, QStringLiteral(KV_KVANE_PATH));
        QVERIFY(!program.isEmpty());
        kv::Holders h;
        h.txtAdmin = "unlockme";
        h.txtQuestion = "Pet?";
        QVERIFY(kv::e2e::writePassFile(folder.filePath("Pw.kvn"), h).ok);
        const QProcessEnvironment env = m_desktop->environment();
        // The entry the installer writes first (through the shortcut library elsewhere).
        const QString applications = env.value("XDG_DATA_HOME") + "/applications";
        QVERIFY(QDir().mkpath(applications));
        QFile entry(applications + "/Keyvane.desktop");
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Keyvane\nExec=" + program.toUtf8()
                    + "\nX-Keyvane-Hotkey=Ctrl+Alt+Q\n");
        entry.close();
        // This process registers as the installer would in the session.
        qputenv("DBUS_SESSION_BUS_ADDRESS", env.value("DBUS_SESSION_BUS_ADDRESS").toUtf8());
        QVERIFY2(kv::kde::KGlobalAccelHotkey::install('j').ok, "first registration");
        const auto made = kv::kde::KGlobalAccelHotkey::install('q');
        QVERIFY2(made.ok, made.reason.c_str());
        const QString action = "['Keyvane.desktop','_launch','Keyvane','Launch Keyvane']";
        QString keys;
        QCOMPARE(m_desktop->run("gdbus",
                                {"call", "--session", "-d", "org.kde.kglobalaccel", "-o",
                                 "/kglobalaccel", "-m", "org.kde.KGlobalAccel.shortcut", action},
                                &keys),
                 0);
        QCOMPARE(keys.trimmed(), QString("([%1],)").arg(int(Qt::CTRL | Qt::ALT) | Qt::Key_Q));

        QCOMPARE(m_desktop->run("gdbus",
                                {"call", "--session", "-d", "org.kde.kglobalaccel", "-o",
                                 "/component/Keyvane_desktop", "-m",
                                 "org.kde.kglobalaccel.Component.invokeShortcut", "_launch"}),
                 0);
        // Keyvane runs: a process of that program file, showing its password window.
        int started = 0;
        const auto running = [&] {
            for (const QString &pid : QDir("/proc").entryList(QDir::Dirs))
                if (QFile::symLinkTarget("/proc/" + pid + "/exe") == program)
                    started = pid.toInt();
            return started != 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(running(), 15000);
        QTest::qWait(2000);
        m_desktop->screenshot("kde-shortcut-password-window");
        ::kill(started, SIGTERM);
    }

    // The focus guard asks KWin for the active window: the one remembered at start, until
    // another window takes the focus.
    void knowsTheActiveWindow()
    {
        QCOMPARE(ask("remember"), QStringLiteral("ok"));
        QCOMPARE(ask("nowindow"), QStringLiteral("no"));
        QCOMPARE(ask("remembered"), QStringLiteral("yes"));
        TargetRecording other(QStringLiteral("kde-other"));
        QVERIFY(m_desktop->startTarget(other));
        QCOMPARE(ask("remembered"), QStringLiteral("no"));
    }
};

QTEST_GUILESS_MAIN(tst_PortalKde)
#include "tst_portal_kde_e2e.moc"
