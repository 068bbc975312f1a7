// The desktop portal's keystroke sender on a real GNOME desktop (gnome-shell 43, headless):
// keys with modifiers from the live keymap on two layouts, the refusal of a character the
// layout lacks, and the user's consent given and declined; a second Keyvane started over the
// first types nothing; the real installer registering the hotkey as a GNOME custom keybinding
// that starts the installed Keyvane.

#include "Journey.h"
#include "PortalDesktop.h"
#include "TargetRecording.h"

#include "store/EntryLine.h"
#include "store/Holders.h"

#include <QProcess>
#include <QtTest>

using kv::e2e::PortalDesktop;
using kv::e2e::TargetRecording;

namespace {

constexpr const char *kAdmin = "unlockme";
const QString kMediaKeys = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys");
const QString kBindings
    = QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/");

} // namespace

class tst_PortalGnome : public QObject {
    Q_OBJECT

    std::unique_ptr<PortalDesktop> m_desktop;
    std::unique_ptr<TargetRecording> m_target;

    // The portal's sender in a process of its own on the desktop, asked one command.
    struct Sender {
        QProcess *process;
        void post(const QString &line)
        {
            process->write(line.toUtf8() + '\n');
            process->waitForBytesWritten(5000);
        }
        QString answer(int timeoutMs = 60000)
        {
            QDeadlineTimer deadline(timeoutMs);
            while (!process->canReadLine() && !deadline.hasExpired())
                process->waitForReadyRead(int(deadline.remainingTime()));
            return QString::fromUtf8(process->readLine()).trimmed();
        }
    };
    // GNOME's custom keybindings as gsettings reads and writes them in the desktop's session:
    // values in GVariant text, entries by the last part of their path.
    static constexpr const char *kEntryKeys[] = {"name", "command", "binding"};
    static QString entrySchema(const QString &name)
    {
        return QStringLiteral("org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:")
            + kBindings + name + u'/';
    }
    static QString listed(const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names)
            paths << u'\'' + kBindings + name + QStringLiteral("/'");
        return u'[' + paths.join(QStringLiteral(", ")) + u']';
    }
    QString setting(const QStringList &args)
    {
        QString value;
        return m_desktop->run("gsettings", args, &value) == 0 ? value.trimmed() : QString();
    }
    QString entry(const QString &name, const QString &key)
    {
        return setting({"get", entrySchema(name), key});
    }
    QString list() { return setting({"get", kMediaKeys, "custom-keybindings"}); }
    bool setEntry(const QString &name, const QString &key, const QString &value)
    {
        return m_desktop->run("gsettings", {"set", entrySchema(name), key, value}) == 0;
    }
    bool setList(const QStringList &names)
    {
        return m_desktop->run("gsettings", {"set", kMediaKeys, "custom-keybindings", listed(names)})
            == 0;
    }

    // A copy of Keyvane in the folder, its password file holding one entry "Mail" that sends
    // the user ID, Tab, the password and Enter; empty when it could not be made.
    static QString keyvaneWithMail(const QTemporaryDir &folder, const QString &user,
                                   const QString &password, const char *admin = kAdmin)
    {
        const QString program = folder.isValid()
            ? kv::e2e::copyProgram(folder, QStringLiteral(KV_KVANE_PATH))
            : QString();
        kv::Holders h;
        h.txtAdmin = admin;
        h.txtQuestion = "Pet?";
        h.lstDesc.push_back(
            kv::entryline::build(kv::Entry {"Mail",
                                            kv::e2e::codePageBytes(user),
                                            kv::e2e::codePageBytes(password),
                                            "{@USER@}  {TAB}  {@PASSWORD@}  {ENTER}",
                                            {},
                                            'P'}));
        const kv::SaveResult saved = kv::e2e::writePassFile(folder.filePath("Pw.kvn"), h);
        if (program.isEmpty() || !saved.ok) {
            qWarning("no Keyvane with its entry: %s", saved.error.c_str());
            return {};
        }
        return program;
    }

    Sender sender()
    {
        return {m_desktop->start(QStringLiteral(KV_KEYSDRIVER_PATH), {QStringLiteral("--portal")},
                                 PortalDesktop::Output::Pipe)};
    }

private slots:
    void initTestCase()
    {
        const QString missing = PortalDesktop::missingTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(QStringLiteral("not installed: ") + missing));
        m_desktop = std::make_unique<PortalDesktop>();
        QVERIFY2(m_desktop->isReady(), qPrintable(m_desktop->error()));
        m_target = std::make_unique<TargetRecording>(QStringLiteral("portal-target"));
        QVERIFY(m_desktop->startTarget(*m_target));
    }

    void init() { QVERIFY(m_target->clear()); }

    void typesExactlyOnTheLiveLayout_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("items"); // the send's texts in the keystroke notation
        QTest::addColumn<QString>("expected");

        QTest::newRow("us with AltGr letters")
            << "us+altgr-intl"
            << QStringList {"{é}{€}{ß}{@}{A}{z}", "{TAB}", "{x}", "{ENTER}", "{~}"}
            << "é€ß@Az\tx\n~";
        QTest::newRow("de") << "de"
                            << QStringList {"{€}{ß}{@}{z}{Y}{¿}", "{TAB}", "{ä}{é}{^}", "{ENTER}",
                                            "{q}"}
                            << "€ß@zY¿\täé^\nq";
    }
    void typesExactlyOnTheLiveLayout()
    {
        QFETCH(QString, layout);
        QFETCH(QStringList, items);
        QFETCH(QString, expected);

        QVERIFY(m_desktop->setLayout(layout));
        QTest::qWait(500);
        Sender portal = sender();
        QVERIFY(portal.process);
        // As a send does: the whole text checked and the desktop asked first, then the keys.
        portal.post(QStringLiteral("begin ") + items.join(u'\t'));
        QProcess *consent = m_desktop->answerConsent(true);
        QCOMPARE(portal.answer(), QStringLiteral("ok"));
        QVERIFY(consent->waitForFinished(40000));
        QCOMPARE(consent->exitCode(), 0);
        for (const QString &keys : items) {
            portal.post(QStringLiteral("send ") + keys);
            QCOMPARE(portal.answer(), QStringLiteral("ok"));
        }
        portal.post(QStringLiteral("end"));
        QCOMPARE(portal.answer(), QStringLiteral("ok"));
        const QString received = m_target->waitForText(expected);
        QVERIFY2(received == expected, kv::e2e::describeDifference(received, expected));
    }

    // Keyvane itself, unlocked and sending its entry with the keys a user presses: the
    // desktop asks, the user answers, and the target gets exactly the entry or nothing.
    void sendsAnEntryThroughKeyvane_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("consent"); // allow, decline, or none (never asked)
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("message"); // what the box says; empty: no box

        QTest::newRow("us with AltGr letters") << "us+altgr-intl"
                                               << "é€ß@"
                                               << "Pw€1~"
                                               << "allow"
                                               << "é€ß@\tPw€1~\n"
                                               << "";
        QTest::newRow("de") << "de"
                            << "€ß@é"
                            << "zY!ä"
                            << "allow"
                            << "€ß@é\tzY!ä\n"
                            << "";
        QTest::newRow("de has no ñ: refused before the desktop is asked")
            << "de"
            << "alice"
            << "S3cret!ñ"
            << "none"
            << ""
            << "Keyvane cannot type the character \"ñ\"";
        QTest::newRow("declined") << "de"
                                  << "alice"
                                  << "S3cret"
                                  << "decline"
                                  << ""
                                  << "the request to control the keyboard was declined";
    }
    void sendsAnEntryThroughKeyvane()
    {
        QFETCH(QString, layout);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, consent);
        QFETCH(QString, expected);
        QFETCH(QString, message);

        QTemporaryDir folder;
        const QString program = keyvaneWithMail(folder, user, password);
        QVERIFY(!program.isEmpty());
        QVERIFY(m_desktop->setLayout(layout));

        QProcess *kvane = m_desktop->start(program, {});
        QVERIFY(kvane);
        // A row that fails half-way leaves no Keyvane behind for the next one.
        const auto stop = qScopeGuard([kvane] {
            if (kvane->state() != QProcess::NotRunning) {
                kvane->kill();
                kvane->waitForFinished(3000);
            }
        });
        QVERIFY(!m_desktop->waitForWindowText("Keyvane", "Password:", 20,
                                              PortalDesktop::Window::Active)
                     .isEmpty());
        QVERIFY(m_desktop->typeText(kAdmin));
        QVERIFY(m_desktop->pressKeys("Return"));
        QVERIFY(!m_desktop->waitForWindowText("Keyvane", "Keyvane  -  V", 20,
                                              PortalDesktop::Window::Active)
                     .isEmpty());
        m_desktop->screenshot("gnome-main-window");
        QVERIFY(m_desktop->typeText("m"));
        QVERIFY(m_desktop->pressKeys("Return"));
        QVERIFY(!m_desktop->waitForWindowText("Keyvane", "Send this entry now?").isEmpty());
        QVERIFY(m_desktop->pressKeys("Return"));
        if (consent != "none") {
            QProcess *answer = m_desktop->answerConsent(consent == "allow");
            QVERIFY(answer->waitForFinished(40000));
            QCOMPARE(answer->exitCode(), 0);
        }
        if (!message.isEmpty()) {
            const QStringList box = m_desktop->waitForWindowText("Keyvane", message);
            QVERIFY2(!box.isEmpty(), "no message box");
            QVERIFY2(box.join('\n').contains("Nothing was typed."), qPrintable(box.join('\n')));
            m_desktop->screenshot("gnome-refused-" + consent);
            QVERIFY(m_desktop->pressKeys("Return"));
        }
        QVERIFY(kvane->waitForFinished(20000));
        const QString received
            = expected.isEmpty() ? m_target->waitUntilQuiet() : m_target->waitForText(expected);
        QVERIFY2(received == expected, kv::e2e::describeDifference(received, expected));
    }

    // The hotkey pressed again while a Keyvane's password window has the focus. GNOME tells no
    // program which window is active, so the second Keyvane types nothing at all, without
    // asking the desktop, and says so; the first one's password box stays empty.
    void secondKeyvaneTypesNothing()
    {
        QTemporaryDir firstFolder, secondFolder;
        // Another password: keys meant for the second one cannot open the first.
        constexpr const char *kFirstAdmin = "firstone";
        const QString firstProgram = keyvaneWithMail(firstFolder, "me", "pw", kFirstAdmin);
        const QString secondProgram = keyvaneWithMail(secondFolder, "me", "pw");
        QVERIFY(!firstProgram.isEmpty() && !secondProgram.isEmpty());
        QVERIFY(m_desktop->setLayout(QStringLiteral("us")));

        QProcess *first = m_desktop->start(firstProgram, {});
        QVERIFY(first);
        QProcess *second = nullptr;
        const auto stop = qScopeGuard([&] {
            for (QProcess *kvane : {first, second}) {
                if (kvane && kvane->state() != QProcess::NotRunning) {
                    kvane->kill();
                    kvane->waitForFinished(3000);
                }
            }
        });
        QVERIFY(!m_desktop->waitForWindowText("Keyvane", "Password:", 20,
                                              PortalDesktop::Window::Active)
                     .isEmpty());
        second = m_desktop->start(secondProgram, {});
        QVERIFY(second);
        // The second one's password window comes up in front and takes the focus.
        QTest::qWait(3000);
        m_desktop->screenshot("gnome-second-keyvane");
        QVERIFY(m_desktop->typeText(kAdmin));
        QVERIFY(m_desktop->pressKeys("Return"));
        QVERIFY2(!m_desktop->waitForWindowText("Keyvane", "Keyvane  -  V").isEmpty(),
                 "the second Keyvane did not open");
        QVERIFY(m_desktop->typeText("m"));
        QVERIFY(m_desktop->pressKeys("Return"));
        QVERIFY(!m_desktop->waitForWindowText("Keyvane", "Send this entry now?").isEmpty());
        QVERIFY(m_desktop->pressKeys("Return"));
        const QString box
            = m_desktop->waitForWindowText("Keyvane", "another Keyvane was open").join('\n');
        QVERIFY2(box.contains("Nothing was typed."), qPrintable(box));
        m_desktop->screenshot("gnome-second-keyvane-refuses");
        QVERIFY(m_desktop->pressKeys("Return"));
        QVERIFY(second->waitForFinished(20000));
        QCOMPARE(second->exitCode(), 0);

        // The first one's box holds only what the user types now: its password opens it.
        QVERIFY(!m_desktop->waitForWindowText("Keyvane", "Password:", 20,
                                              PortalDesktop::Window::Active)
                     .isEmpty());
        QVERIFY(m_desktop->typeText(kFirstAdmin));
        QVERIFY(m_desktop->pressKeys("Return"));
        QVERIFY2(!m_desktop->waitForWindowText("Keyvane", "Keyvane  -  V").isEmpty(),
                 "the first Keyvane did not open with its password");
        QCOMPARE(m_target->waitUntilQuiet(), QString());
    }

    // The real installer from the shipped setup folder, driven with the user's keys: it
    // registers Ctrl+Alt+Q as a GNOME custom keybinding beside the user's own and says so, starts
    // no X11 listener (both would want the key), and the key over the target starts the
    // installed Keyvane: its first run, and with a password file its password window.
    void installThenHotkeyStartsKeyvane()
    {
        // A binding of the user's own, as GNOME Settings' keyboard panel stores one.
        const QStringList own {"'Terminal'", "'xterm -title \"a b\"'", "'<Super>t'"};
        for (int i = 0; i < 3; ++i)
            QVERIFY(setEntry("custom0", kEntryKeys[i], own[i]));
        QVERIFY(setList({"custom0"}));

        const QString text
            = m_desktop->install(QStringLiteral(KV_SETUP_FOLDER), "q", "gnome").join('\n');
        QVERIFY2(text.contains("Setup Completed Successfully"), qPrintable(text));
        QVERIFY2(text.contains("The hotkey works now"), qPrintable(text));
        QVERIFY2(!text.contains("restart"), qPrintable(text));
        QVERIFY2(text.contains("Ctrl+Alt+Q is registered as a GNOME keyboard shortcut."),
                 qPrintable(text));

        const QString home = m_desktop->home();
        const QString program = home + "/Kvane/Kvane";
        QCOMPARE(list(), listed({"custom0", "keyvane"}));
        QCOMPARE(entry("keyvane", "name"), QStringLiteral("'Keyvane'"));
        // The daemon reads the command as a desktop entry's Exec: the path is one quoted word.
        QCOMPARE(entry("keyvane", "command"), "'\"" + program + "\"'");
        QCOMPARE(entry("keyvane", "binding"), QStringLiteral("'<Control><Alt>q'"));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(entry("custom0", kEntryKeys[i]), own[i]);
        QVERIFY(!QFileInfo::exists(home + "/.config/autostart/kvhotkey.desktop"));
        QCOMPARE(kv::e2e::processOf(home + "/Kvane/kvhotkey"), 0);

        // The daemon takes the new binding from the settings store and asks the shell to grab
        // the key, both a moment after the write.
        QTest::qWait(2000);
        QVERIFY(m_desktop->typeText("x")); // the user works in the target
        QCOMPARE(m_target->waitForText("x"), QStringLiteral("x"));
        QVERIFY(m_desktop->pressKeys("ctrl+alt+q"));
        const auto active = PortalDesktop::Window::Active;
        const QString agreement
            = m_desktop->waitForWindowText("Keyvane", "Keyvane  -  Version 1.52", 20, active)
                  .join('\n');
        m_desktop->screenshot("gnome-first-run-agreement");
        QVERIFY2(agreement.contains("I Agree"), qPrintable(agreement));
        QVERIFY2(kv::e2e::processOf(program) != 0, "the running Keyvane is not the installed one");
        QVERIFY(!QFileInfo::exists(home + "/Kvane/Pw.kvn"));
        QVERIFY(m_desktop->pressKeys("alt+d")); // "I Disagree" ends the first run
        QTRY_COMPARE_WITH_TIMEOUT(kv::e2e::processOf(program), 0, 10000);

        kv::Holders h;
        h.txtAdmin = kAdmin;
        h.txtQuestion = "Pet?";
        h.lstDesc.push_back(kv::entryline::build(
            kv::Entry {"Mail", "alice", "pw", "{@USER@}  {TAB}  {@PASSWORD@}", {}, 'P'}));
        QVERIFY(kv::e2e::writePassFile(home + "/Kvane/Pw.kvn", h).ok);
        QElapsedTimer pressed;
        pressed.start();
        QVERIFY(m_desktop->pressKeys("ctrl+alt+q"));
        const bool shown
            = !m_desktop->waitForWindowText("Keyvane", "Password:", 20, active).isEmpty();
        qInfo("Ctrl+Alt+Q to the password window with the focus, read on the accessibility bus: "
              "%lld ms",
              pressed.elapsed());
        m_desktop->screenshot("gnome-hotkey-password-window");
        QVERIFY(shown);
        QVERIFY(m_desktop->pressKeys("Escape"));
        QTRY_COMPARE_WITH_TIMEOUT(kv::e2e::processOf(program), 0, 10000);
        QCOMPARE(m_target->waitUntilQuiet(), QStringLiteral("x"));
    }

    // Setup run again with another letter replaces Keyvane's own binding where it stands in the
    // list, and leaves every other binding as it was.
    void reinstallReplacesItsOwnBinding()
    {
        QVERIFY(setEntry("custom1", "name", "'Files'"));
        QVERIFY(setEntry("custom1", "binding", "'<Super>e'"));
        QVERIFY(setList({"custom0", "keyvane", "custom1"}));
        const QString text
            = m_desktop->install(QStringLiteral(KV_SETUP_FOLDER), "w", "gnome-reinstall")
                  .join('\n');
        QVERIFY2(text.contains("Ctrl+Alt+W is registered as a GNOME keyboard shortcut."),
                 qPrintable(text));
        QCOMPARE(list(), listed({"custom0", "keyvane", "custom1"}));
        QCOMPARE(entry("keyvane", "binding"), QStringLiteral("'<Control><Alt>w'"));
        QCOMPARE(entry("custom1", "name"), QStringLiteral("'Files'"));
        QCOMPARE(entry("custom1", "binding"), QStringLiteral("'<Super>e'"));
    }

    // An install folder whose path holds % codes, quotes and a shell's $: the key starts the
    // installed Keyvane itself, through the media-keys daemon (which reads % codes in the
    // command before it splits it into words).
    void installIntoAPathWithPercentCodes()
    {
        const QString home = m_desktop->home() + "/h%c 100%f %% \"$x\" 'q'";
        QVERIFY(QDir().mkpath(home));
        QProcessEnvironment paths;
        paths.insert("HOME", home);
        const QString text
            = m_desktop->install(QStringLiteral(KV_SETUP_FOLDER), "w", "gnome-percent", paths)
                  .join('\n');
        QVERIFY2(text.contains("Ctrl+Alt+W is registered as a GNOME keyboard shortcut."),
                 qPrintable(text));
        const QString program = home + "/Kvane/Kvane";
        QVERIFY(QFileInfo(program).isExecutable());

        QTest::qWait(2000); // the daemon takes the new command a moment after the write
        QVERIFY(m_desktop->pressKeys("ctrl+alt+w"));
        const QString agreement = m_desktop
                                      ->waitForWindowText("Keyvane", "Keyvane  -  Version 1.52", 20,
                                                          PortalDesktop::Window::Active)
                                      .join('\n');
        m_desktop->screenshot("gnome-percent-agreement");
        QVERIFY2(agreement.contains("I Agree"), qPrintable(agreement));
        QVERIFY2(kv::e2e::processOf(program) != 0, "the running Keyvane is not the installed one");
        QVERIFY(m_desktop->pressKeys("alt+d"));
        QTRY_COMPARE_WITH_TIMEOUT(kv::e2e::processOf(program), 0, 10000);
    }

    void refusesACharacterTheLayoutLacks()
    {
        QVERIFY(m_desktop->setLayout(QStringLiteral("de")));
        QTest::qWait(500);
        Sender portal = sender();
        QVERIFY(portal.process);
        portal.post(QStringLiteral("begin {a}{ñ}{b}"));
        const QString refusal = portal.answer();
        QVERIFY2(refusal.contains(QStringLiteral("\"ñ\"")), qPrintable(refusal));
        QVERIFY2(refusal.contains(QStringLiteral("Nothing was typed.")), qPrintable(refusal));
        // Refused before the desktop was even asked: no question comes up.
        QProcess *consent = m_desktop->answerConsent(true, 3);
        QVERIFY(consent->waitForFinished(20000));
        QCOMPARE(consent->exitCode(), 1);
        QCOMPARE(m_target->waitUntilQuiet(), QString());
    }

    // Two layouts: GNOME tells a program without the keyboard focus not which one is in use,
    // so only keys that type the same on both are used, and a character on different keys is
    // refused before anything is typed.
    void severalLayoutsTypeOnlyWhatTheyShare()
    {
        QVERIFY(m_desktop->setLayout(QStringLiteral("us,de")));
        QTest::qWait(500);
        Sender portal = sender();
        QVERIFY(portal.process);
        portal.post(QStringLiteral("begin {a}{z}"));
        const QString refusal = portal.answer();
        QVERIFY2(refusal.contains(QStringLiteral("\"z\"")), qPrintable(refusal));
        QVERIFY2(refusal.contains(QStringLiteral("different keys in your keyboard layouts")),
                 qPrintable(refusal));
        portal.post(QStringLiteral("begin {a}{B}{1}"));
        QProcess *consent = m_desktop->answerConsent(true);
        QCOMPARE(portal.answer(), QStringLiteral("ok"));
        QVERIFY(consent->waitForFinished(40000));
        portal.post(QStringLiteral("send {a}{B}{1}"));
        QCOMPARE(portal.answer(), QStringLiteral("ok"));
        portal.post(QStringLiteral("end"));
        QCOMPARE(portal.answer(), QStringLiteral("ok"));
        QCOMPARE(m_target->waitForText(QStringLiteral("aB1")), QStringLiteral("aB1"));
    }

    // Caps Lock turned on in Keyvane's own window: the entry still arrives in its own case, a
    // composed letter too, and Caps Lock is on again afterwards, as the user left it.
    void capsLockOnKeepsTheCase()
    {
        QVERIFY(m_desktop->setLayout(QStringLiteral("de")));
        QTemporaryDir folder;
        const QString program
            = keyvaneWithMail(folder, QStringLiteral("Alice"), QStringLiteral("xY€é1"));
        QVERIFY(!program.isEmpty());

        QProcess *kvane = m_desktop->start(program, {});
        QVERIFY(kvane);
        bool capsOn = false;
        const auto cleanUp = qScopeGuard([&] {
            if (capsOn)
                m_desktop->pressKeys(QStringLiteral("Caps_Lock"));
            if (kvane->state() != QProcess::NotRunning) {
                kvane->kill();
                kvane->waitForFinished(3000);
            }
        });
        QVERIFY(!m_desktop->waitForWindowText("Keyvane", "Password:", 20,
                                              PortalDesktop::Window::Active)
                     .isEmpty());
        QVERIFY(m_desktop->typeText(kAdmin));
        QVERIFY(m_desktop->pressKeys("Caps_Lock"));
        capsOn = true;
        QVERIFY(m_desktop->pressKeys("Return"));
        QVERIFY(!m_desktop->waitForWindowText("Keyvane", "Keyvane  -  V", 20,
                                              PortalDesktop::Window::Active)
                     .isEmpty());
        QVERIFY(m_desktop->typeText("m"));
        QVERIFY(m_desktop->pressKeys("Return"));
        QVERIFY(!m_desktop->waitForWindowText("Keyvane", "Send this entry now?").isEmpty());
        QVERIFY(m_desktop->pressKeys("Return"));
        QProcess *answer = m_desktop->answerConsent(true);
        QVERIFY(answer->waitForFinished(40000));
        QCOMPARE(answer->exitCode(), 0);
        QVERIFY(kvane->waitForFinished(20000));
        const QString sent = QStringLiteral("Alice\txY€é1\n");
        QString received = m_target->waitForText(sent);
        QVERIFY2(received == sent, kv::e2e::describeDifference(received, sent));
        // Caps Lock is on again: a plain x comes out as X.
        QVERIFY(m_desktop->typeText("x"));
        received = m_target->waitForText(sent + u'X');
        QVERIFY2(received == sent + u'X', kv::e2e::describeDifference(received, sent + u'X'));
    }

    void declinedConsentTypesNothing()
    {
        Sender portal = sender();
        QVERIFY(portal.process);
        portal.post(QStringLiteral("begin {a}"));
        QTest::qWait(1500);
        m_desktop->screenshot(QStringLiteral("gnome-portal-consent"));
        QProcess *consent = m_desktop->answerConsent(false);
        QVERIFY(consent->waitForFinished(40000));
        QCOMPARE(consent->exitCode(), 0);
        const QString refusal = portal.answer();
        QVERIFY2(refusal.contains(QStringLiteral("declined")), qPrintable(refusal));
        QVERIFY2(refusal.contains(QStringLiteral("Nothing was typed.")), qPrintable(refusal));
        portal.post(QStringLiteral("send {a}"));
        // A send outside a begun one asks again; declined again, it types nothing.
        consent = m_desktop->answerConsent(false);
        QVERIFY(consent->waitForFinished(40000));
        QCOMPARE(portal.answer(), QStringLiteral("refused"));
        QCOMPARE(m_target->waitUntilQuiet(), QString());
    }
};

QTEST_GUILESS_MAIN(tst_PortalGnome)
#include "tst_portal_gnome_e2e.moc"
