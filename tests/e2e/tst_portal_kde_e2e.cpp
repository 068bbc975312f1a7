// Keyvane on a real KDE Plasma compositor (kwin_wayland 5.27, virtual backend), whose portal asks
// nothing for a keyboard-only session: the portal's sender alone (keys with modifiers from the
// live keymap, the refusal of a character the layout lacks), Keyvane's own windows driven with
// the user's keys (an entry sent, refused, or stopped by the KWin focus guard), and the real
// installer registering the hotkey with kglobalaccel.

#include "FocusFlipper.h"
#include "Journey.h"
#include "PortalDesktop.h"
#include "TargetRecording.h"

#include "core/platform/hotkey/KGlobalAccelHotkey.h"
#include "store/EntryLine.h"
#include "store/Holders.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>

using kv::e2e::PortalDesktop;
using kv::e2e::TargetRecording;

namespace {

constexpr const char *kAdmin = "unlockme";
// The shortcut kglobalaccel holds for the desktop entry's launch action.
const QString kLaunchAction
    = QStringLiteral("['Keyvane.desktop','_launch','Keyvane','Launch Keyvane']");

} // namespace

class tst_PortalKde : public QObject {
    Q_OBJECT

    std::unique_ptr<PortalDesktop> m_desktop;
    std::unique_ptr<TargetRecording> m_target;
    std::unique_ptr<QTemporaryDir> m_folder;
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

    // A program folder with Keyvane and a password file of one entry; Keyvane started over the
    // active window, as by its hotkey.
    QProcess *startKeyvane(const QString &user, const QString &password, const QString &script)
    {
        return startKeyvane({kv::Entry {"Mail",
                                        kv::e2e::codePageBytes(user),
                                        kv::e2e::codePageBytes(password),
                                        kv::e2e::codePageBytes(script),
                                        {},
                                        'P'}});
    }
    // The same with these entries.
    QProcess *startKeyvane(const std::vector<kv::Entry> &entries)
    {
        m_folder = std::make_unique<QTemporaryDir>();
        const QString program = kv::e2e::copyProgram(*m_folder, QStringLiteral(KV_KVANE_PATH));
        kv::Holders h;
        h.txtAdmin = kAdmin;
        h.txtQuestion = "Pet?";
        for (const kv::Entry &entry : entries)
            h.lstDesc.push_back(kv::entryline::build(entry));
        if (program.isEmpty() || !kv::e2e::writePassFile(m_folder->filePath("Pw.kvn"), h).ok)
            return nullptr;
        return m_desktop->start(program, {});
    }

    // Ends a Keyvane that a failed journey left running, before the next journey starts one.
    static auto stopping(QProcess *kvane)
    {
        return qScopeGuard([kvane] {
            if (kvane->state() != QProcess::NotRunning) {
                kvane->kill();
                kvane->waitForFinished(3000);
            }
        });
    }

    // A window Keyvane or its installer opens in place of another (the list window after the
    // password window, the installer's setup window after its agreement) comes up with the
    // keyboard focus, so that the user's next keys reach it: the program's own window that
    // holds text is the active one, and KWin says the same of its caption.
    void expectFocusOn(const QString &program, const QString &text, const QString &caption)
    {
        QVERIFY2(!m_desktop->waitForWindowText(program, text, 10, PortalDesktop::Window::Active)
                      .isEmpty(),
                 qPrintable("the window holding \"" + text + "\" opened without the keyboard "
                            "focus"));
        QVERIFY2(m_desktop->waitForActive(caption, 5), qPrintable(caption));
    }

    // The user's keys: the startup password, the entry picked by its first letter (none: the
    // entry selected at start), Send.
    void unlockAndSend(const QString &shot, const QString &pick = QStringLiteral("m"))
    {
        QVERIFY2(!m_desktop->waitForWindowText("Keyvane", "Password:").isEmpty(),
                 "no password window");
        QVERIFY(m_desktop->waitForActive("Keyvane"));
        m_desktop->screenshot("kde-password-" + shot);
        QVERIFY(m_desktop->typeText(kAdmin));
        QVERIFY(m_desktop->pressKeys("Return"));
        QVERIFY2(!m_desktop->waitForWindowText("Keyvane", "Keyvane  -  V").isEmpty(),
                 "no list window");
        expectFocusOn("Keyvane", "Keyvane  -  V", "Keyvane - V");
        if (QTest::currentTestFailed())
            return;
        m_desktop->screenshot("kde-list-" + shot);
        if (!pick.isEmpty())
            QVERIFY(m_desktop->typeText(pick));
        QVERIFY(m_desktop->pressKeys("Return"));
        QVERIFY2(!m_desktop->waitForWindowText("Keyvane", "Send this entry now?").isEmpty(),
                 "no question before sending");
        QVERIFY(m_desktop->waitForActive("Send?"));
        QVERIFY(m_desktop->pressKeys("Return"));
    }

    // Waits for Keyvane's box holding must, checks it also says mustToo, and closes it.
    void answerBox(const QString &must, const QString &mustToo, const QString &shot)
    {
        const QString box = m_desktop->waitForWindowText("Keyvane", must).join('\n');
        QVERIFY2(box.contains(must), qPrintable("no box saying " + must));
        QVERIFY2(box.contains(mustToo), qPrintable(box));
        QVERIFY2(m_desktop->waitForActive("Keyvane"), "the box has no focus");
        m_desktop->screenshot("kde-" + shot);
        QVERIFY(m_desktop->pressKeys("Return"));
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

    void init()
    {
        QVERIFY(m_desktop->setLayout("us"));
        // The target has the focus again (the user's key arrives there) and is empty.
        QVERIFY(m_desktop->activate(m_target->title()));
        QVERIFY(m_target->clear());
        QVERIFY(m_desktop->typeText("k"));
        QCOMPARE(m_target->waitForText("k"), QStringLiteral("k"));
        QVERIFY(m_target->clear());
    }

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

    // Two layouts, the second in use: KWin says which, and the keys are that layout's (z and €
    // are on other keys of us, or on none).
    void typesOnTheLayoutKWinSaysIsInUse()
    {
        QVERIFY(m_desktop->setLayout("us,de"));
        QTRY_COMPARE_WITH_TIMEOUT(
            m_desktop->run("gdbus",
                           {"call", "--session", "-d", "org.kde.keyboard", "-o", "/Layouts", "-m",
                            "org.kde.KeyboardLayouts.setLayout", "1"}),
            0, 5000);
        const QString items = QStringLiteral("{z}{€}{y}");
        QCOMPARE(ask("begin " + items), QStringLiteral("ok"));
        QCOMPARE(ask("send " + items), QStringLiteral("ok"));
        QCOMPARE(ask("end"), QStringLiteral("ok"));
        const QString expected = QStringLiteral("z€y");
        const QString received = m_target->waitForText(expected);
        QVERIFY2(received == expected, kv::e2e::describeDifference(received, expected));
    }

    // Keyvane itself, unlocked and sending its entry with the keys a user presses: the target
    // gets exactly the entry, or nothing and the box says why.
    void sendsAnEntryThroughKeyvane_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // A target whose title changes with every key, as a browser's or an editor's does.
        QTest::addColumn<bool>("titleChanges");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("message"); // what the box says; empty: no box

        // clang-format off
        QTest::newRow("de, into a target whose title changes with every key")
            << "de" << "€ß@é" << "zY!ä~" << true << "€ß@é\tzY!ä~\n" << "";
        QTest::newRow("de has no ñ: refused before the first key")
            << "de" << "alice" << "S3cret!ñ" << false << ""
            << "Keyvane cannot type the character \"ñ\"";
        // clang-format on
    }
    void sendsAnEntryThroughKeyvane()
    {
        QFETCH(QString, layout);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, titleChanges);
        QFETCH(QString, expected);
        QFETCH(QString, message);

        TargetRecording counting(QStringLiteral("kde-counting"), TargetRecording::Title::Counts);
        if (titleChanges)
            QVERIFY(m_desktop->startTarget(counting));
        const TargetRecording &target = titleChanges ? counting : *m_target;
        QVERIFY(m_desktop->setLayout(layout));
        // The password is its own item: the guard asks KWin again after the user name changed
        // the title.
        QProcess *kvane = startKeyvane(user, password,
                                       QStringLiteral("{@USER@}  {TAB}  {@PASSWORD@}  {ENTER}"));
        QVERIFY(kvane);
        const auto stop = stopping(kvane);
        unlockAndSend(QTest::currentDataTag());
        if (!message.isEmpty())
            answerBox(message, "Nothing was typed.", "refused");
        // Still running: what its windows say.
        QVERIFY2(kvane->waitForFinished(20000),
                 qPrintable(m_desktop->waitForWindowText("Keyvane", {}).join(' ')));
        const QString received
            = expected.isEmpty() ? target.waitUntilQuiet() : target.waitForText(expected);
        QVERIFY2(received == expected, kv::e2e::describeDifference(received, expected));
    }

    // The entry that the active window's caption names comes up selected, and Send types it;
    // a caption that names none leaves the first entry selected.
    void preselectsTheEntryTheCaptionNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("caption names an entry")
            << "Inbox – Example Mail – Browser" << "mail-user\tmail-pw";
        QTest::newRow("caption names none") << "" << "bank-user\tbank-pw";
    }
    void preselectsTheEntryTheCaptionNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        TargetRecording named(title.isEmpty() ? QStringLiteral("kde-unnamed") : title);
        QVERIFY(m_desktop->startTarget(named));
        const std::string script = "{@USER@}  {TAB}  {@PASSWORD@}";
        QProcess *kvane = startKeyvane({{"Bank", "bank-user", "bank-pw", script, {}, 'P'},
                                        {"Example Mail", "mail-user", "mail-pw", script, {}, 'P'}});
        QVERIFY(kvane);
        const auto stop = stopping(kvane);
        unlockAndSend(QStringLiteral("preselect-") + QTest::currentDataTag(), {});
        QVERIFY(kvane->waitForFinished(20000));
        const QString received = named.waitForText(expected);
        QVERIFY2(received == expected, kv::e2e::describeDifference(received, expected));
    }

    // Another window takes the focus in the middle of the script: it receives nothing, the
    // user is told, and nothing more is typed anywhere. Also while a program of the same user
    // floods Keyvane with reports that the first window is still the active one: they are not
    // believed.
    void focusTakenMidScript_data()
    {
        QTest::addColumn<bool>("forged");
        QTest::newRow("focus taken") << false;
        QTest::newRow("focus taken, forged reports say it was not") << true;
    }
    void focusTakenMidScript()
    {
        QFETCH(bool, forged);
        QProcess *kvane
            = startKeyvane(QStringLiteral("me"), QStringLiteral("never-typed"),
                           QStringLiteral("{@USER@}  {PAUSE}  {PAUSE}  {PAUSE}  {@PASSWORD@}"));
        QVERIFY(kvane);
        const auto stop = stopping(kvane);
        unlockAndSend(forged ? QStringLiteral("forged") : QStringLiteral("focus"));
        QCOMPARE(m_target->waitForText(QStringLiteral("me")), QStringLiteral("me"));
        QProcess *forger = forged ? m_desktop->start(PortalDesktop::helper("kde-forger"),
                                                     {QString::number(kvane->processId()),
                                                      m_target->title()},
                                                     PortalDesktop::Output::Pipe)
                                  : nullptr;
        if (forged) {
            QVERIFY(forger);
            QVERIFY(forger->waitForReadyRead(10000));
            QCOMPARE(forger->readLine().trimmed(), QByteArray("forging"));
        }
        const auto stopForger = qScopeGuard([forger] {
            if (forger)
                forger->kill();
        });
        // A new window gets the focus on KWin.
        TargetRecording other(QStringLiteral("kde-other"));
        QVERIFY(m_desktop->startTarget(other));
        answerBox("another window took the keyboard focus",
                  "may have reached that window; nothing more was typed.",
                  forged ? "forged" : "focus-taken");
        QVERIFY(kvane->waitForFinished(15000));
        QVERIFY2(!forger || forger->state() == QProcess::Running, "the forger gave up");
        QCOMPARE(other.waitUntilQuiet(), QString());
        // The user name, and the harness's probe keys ("k") that went there until the other
        // window had mapped; no part of the password.
        const QString received = m_target->waitUntilQuiet();
        QVERIFY2(QRegularExpression("^mek*$").match(received).hasMatch(), qPrintable(received));
    }

    // Another window takes the focus while the password is being typed: the guard, asking KWin
    // before every stroke, stops the rest of it. The other window receives no key typed after
    // KWin could say so; the one key already on its way through the portal when KWin moved the
    // focus may reach it (exactly the next character, and nothing after it).
    void focusTakenMidPassword()
    {
        TargetRecording other(QStringLiteral("kde-other"));
        QVERIFY(m_desktop->startTarget(other));
        QVERIFY(m_desktop->activate(m_target->title()));
        QVERIFY(m_target->clear()); // the probe keys that went there before the other mapped
        // Five in a row: the guarded keys take about half a second, the user's move some 100 ms.
        const QString password = kv::e2e::flipPassword().repeated(5);
        QProcess *kvane = startKeyvane({}, password, QStringLiteral("{@PASSWORD@}  {ENTER}"));
        QVERIFY(kvane);
        const auto stop = stopping(kvane);
        unlockAndSend(QStringLiteral("mid-password"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_target->text().value_or(QString()).isEmpty(), 15000);
        QElapsedTimer typing;
        typing.start();
        QVERIFY(m_desktop->activate(other.title()));
        const qint64 activated = typing.elapsed();
        answerBox("another window took the keyboard focus",
                  "may have reached that window; nothing more was typed.", "mid-password");
        QVERIFY(kvane->waitForFinished(15000));
        const QString intoOther = other.waitUntilQuiet();
        const QString received = m_target->waitUntilQuiet();
        qInfo("%lld of %lld characters typed, then \"%s\" into the other window, made active "
              "%lld ms after the first arrived",
              qint64(received.size()), qint64(password.size()), qPrintable(intoOther), activated);
        QVERIFY2(password.startsWith(received) && received != password, qPrintable(received));
        QVERIFY2(intoOther.isEmpty()
                     || (intoOther.size() == 1 && password.startsWith(received + intoOther)),
                 qPrintable(intoOther));
    }

    // The real installer from a copy of the setup folder, driven with keys: it registers the
    // desktop entry's launch action with kglobalaccel for Ctrl+Alt+Q and says so; the shortcut,
    // invoked as the key would, starts the installed Keyvane for its first run.
    void installThenShortcutStartsKeyvane()
    {
        const QString home = m_desktop->home();
        const QString setupFolder = home + QStringLiteral("/Setup");
        QVERIFY(QDir().mkpath(setupFolder));
        const QDir shipped(QStringLiteral(KV_SETUP_FOLDER));
        const QStringList files = shipped.entryList(QDir::Files);
        QVERIFY2(files.contains("setup") && files.contains("Kvane"), qPrintable(files.join(' ')));
        for (const QString &name : files) {
            QFile::remove(setupFolder + '/' + name);
            QVERIFY2(QFile::copy(shipped.filePath(name), setupFolder + '/' + name),
                     qPrintable(name));
        }
        QProcess *setup = m_desktop->start(setupFolder + QStringLiteral("/setup"), {});
        QVERIFY(setup);
        QVERIFY2(!m_desktop->waitForWindowText("Keyvane Setup", "Keyvane Setup").isEmpty(),
                 "no installer");
        QVERIFY2(m_desktop->waitForActive("Keyvane Setup"), "the installer has no focus");
        m_desktop->screenshot("kde-setup-agreement");
        QVERIFY(m_desktop->pressKeys("alt+a"));
        QVERIFY2(!m_desktop->waitForWindowText("Keyvane Setup", "Select a Hotkey").isEmpty(),
                 "no setup window");
        expectFocusOn("Keyvane Setup", "Select a Hotkey", "Keyvane Setup");
        if (QTest::currentTestFailed())
            return;
        // The hotkey box is the second stop from the first control.
        QVERIFY(m_desktop->pressKeys("Tab Tab ctrl+a"));
        QVERIFY(m_desktop->typeText("q"));
        m_desktop->screenshot("kde-setup-window");
        QVERIFY(m_desktop->pressKeys("alt+o"));
        const QString complete
            = m_desktop->waitForWindowText("Keyvane Setup", "Setup Completed Successfully", 30)
                  .join('\n');
        QVERIFY2(m_desktop->waitForActive("Setup Complete"), "the last box has no focus");
        m_desktop->screenshot("kde-setup-complete");
        QVERIFY2(complete.contains("Ctrl+Alt+Q is registered as a KDE global shortcut."),
                 qPrintable(complete));
        QVERIFY2(complete.contains("The hotkey works now") && !complete.contains("restart"),
                 qPrintable(complete));
        QVERIFY(m_desktop->pressKeys("Return"));
        QVERIFY(setup->waitForFinished(10000));
        QCOMPARE(setup->exitCode(), 0);

        QString keys;
        QCOMPARE(
            m_desktop->run("gdbus",
                           {"call", "--session", "-d", "org.kde.kglobalaccel", "-o",
                            "/kglobalaccel", "-m", "org.kde.KGlobalAccel.shortcut", kLaunchAction},
                           &keys),
            0);
        QCOMPARE(keys.trimmed(), QString("([%1],)").arg(int(Qt::CTRL | Qt::ALT) | Qt::Key_Q));
        QElapsedTimer invoked;
        invoked.start();
        QCOMPARE(m_desktop->run("gdbus",
                                {"call", "--session", "-d", "org.kde.kglobalaccel", "-o",
                                 "/component/Keyvane_desktop", "-m",
                                 "org.kde.kglobalaccel.Component.invokeShortcut", "_launch"}),
                 0);
        const QString agreement
            = m_desktop->waitForWindowText("Keyvane", "Keyvane  -  Version").join('\n');
        qInfo("shortcut invoked to the first-run window read on the accessibility bus: %lld ms",
              invoked.elapsed());
        m_desktop->screenshot("kde-first-run-agreement");
        QVERIFY2(!agreement.isEmpty(), "the shortcut did not start Keyvane");
        QVERIFY2(m_desktop->waitForActive("Keyvane - Version"), "Keyvane has no focus");
        // The installed program, for its first run (no password file yet).
        const int installed = kv::e2e::processOf(home + "/Kvane/Kvane");
        QVERIFY2(installed != 0, "the running Keyvane is not the installed one");
        const auto ending = qScopeGuard([installed] { ::kill(installed, SIGTERM); });
        QVERIFY(!QFileInfo::exists(home + "/Kvane/Pw.kvn"));
        // Agreed: the first question of the first-time setup takes the agreement's place.
        QVERIFY(m_desktop->pressKeys("alt+a"));
        expectFocusOn("Keyvane", "Enter the Password you will use",
                      "First Time Setup - Enter Password");
        m_desktop->screenshot("kde-first-run-password");
    }

    // Registering again with another letter (the installer run again) replaces the key.
    void registeringAgainReplacesTheKey()
    {
        // This process registers as the installer would in the session.
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                m_desktop->environment().value("DBUS_SESSION_BUS_ADDRESS").toUtf8());
        for (const char letter : {'j', 'q'}) {
            const auto made = kv::kde::KGlobalAccelHotkey::install(letter);
            QVERIFY2(made.ok, made.reason.c_str());
            QString keys;
            QCOMPARE(m_desktop->run("gdbus",
                                    {"call", "--session", "-d", "org.kde.kglobalaccel", "-o",
                                     "/kglobalaccel", "-m", "org.kde.KGlobalAccel.shortcut",
                                     kLaunchAction},
                                    &keys),
                     0);
            QCOMPARE(keys.trimmed(),
                     QString("([%1],)").arg(int(Qt::CTRL | Qt::ALT) | (Qt::Key_A + letter - 'a')));
        }
        // Taken back, the key is free again; taking back what is gone already is no fault.
        for (int round = 0; round < 2; ++round) {
            const QString taken = kv::kde::KGlobalAccelHotkey().unregisterKey();
            QVERIFY2(taken.isEmpty(), qPrintable(taken));
        }
        QString keys;
        m_desktop->run("gdbus",
                       {"call", "--session", "-d", "org.kde.kglobalaccel", "-o", "/kglobalaccel",
                        "-m", "org.kde.KGlobalAccel.shortcut", kLaunchAction},
                       &keys);
        QVERIFY2(!keys.contains(QString::number(int(Qt::CTRL | Qt::ALT) | Qt::Key_Q)),
                 qPrintable(keys));
        QVERIFY(kv::kde::KGlobalAccelHotkey::install('q').ok);
    }

    // The focus guard asks KWin for the active window: the one remembered at start, until
    // another window takes the focus.
    void knowsTheActiveWindow()
    {
        QCOMPARE(ask("remember"), QStringLiteral("ok"));
        QCOMPARE(ask("nowindow"), QStringLiteral("no"));
        QCOMPARE(ask("ownwindow"), QStringLiteral("no"));
        QCOMPARE(ask("remembered"), QStringLiteral("yes"));
        QCOMPARE(ask("title"), m_target->title());
        TargetRecording other(QStringLiteral("kde-other"));
        QVERIFY(m_desktop->startTarget(other));
        QCOMPARE(ask("remembered"), QStringLiteral("no"));
    }

    // A window of Keyvane's own, by its class: never a window to type into.
    void knowsKeyvanesOwnWindow()
    {
        QProcess *kvane = startKeyvane(QStringLiteral("me"), QStringLiteral("pw"), {});
        QVERIFY(kvane);
        const auto stop = stopping(kvane);
        QVERIFY(!m_desktop->waitForWindowText("Keyvane", "Password:").isEmpty());
        QVERIFY(m_desktop->waitForActive("Keyvane"));
        QCOMPARE(ask("remember"), QStringLiteral("ok"));
        QCOMPARE(ask("ownwindow"), QStringLiteral("yes"));
        QCOMPARE(ask("nowindow"), QStringLiteral("no"));
        QCOMPARE(ask("title"), QStringLiteral("-"));
    }

    // The portal ends in the middle of the password (killed): Keyvane stops there and says the
    // entry was not typed completely; neither the Enter nor the user ID after it is typed.
    // Last: the user's keyboard held a session of that portal too, and is made anew.
    void portalEndsMidSend()
    {
        // Five in a row, so that the portal ends while they are typed.
        const QString password = kv::e2e::flipPassword().repeated(5);
        QProcess *kvane = startKeyvane(QStringLiteral("me"), password,
                                       QStringLiteral("{@PASSWORD@}  {ENTER}  {@USER@}"));
        QVERIFY(kvane);
        const auto stop = stopping(kvane);
        unlockAndSend(QStringLiteral("portal-ends"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_target->text().value_or(QString()).isEmpty(), 15000);
        const qint64 portal = m_desktop->portalProcess();
        QVERIFY(portal > 0);
        QCOMPARE(::kill(pid_t(portal), SIGKILL), 0);
        QVERIFY(m_desktop->restartKeyboard());
        answerBox("was not typed completely", "Nothing more was typed.", "portal-ended");
        QVERIFY(kvane->waitForFinished(15000));
        const QString received = m_target->waitUntilQuiet();
        QVERIFY2(password.startsWith(received) && received != password, qPrintable(received));
    }
};

QTEST_GUILESS_MAIN(tst_PortalKde)
#include "tst_portal_kde_e2e.moc"
