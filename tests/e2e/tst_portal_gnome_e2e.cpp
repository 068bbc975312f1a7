// The desktop portal's keystroke sender on a real GNOME desktop (gnome-shell 43, headless):
// keys with modifiers from the live keymap on two layouts, the refusal of a character the
// layout lacks, and the user's consent given and declined.

// Before Qt's headers: GIO names struct fields after Qt's keywords.
#include <gio/gio.h>

#include "Journey.h"
#include "PortalDesktop.h"
#include "TargetRecording.h"

#include "core/platform/gnome/GnomeKeybinding.h"
#include "store/Cp1252.h"
#include "store/EntryLine.h"
#include "store/Holders.h"

#include <QProcess>
#include <QtTest>

using kv::e2e::PortalDesktop;
using kv::e2e::TargetRecording;

namespace {

constexpr const char *kAdmin = "unlockme";

std::string bytes(const QString &text)
{
    return kv::cp1252::fromUtf8(text.toStdString()).value();
}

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
        QVERIFY(folder.isValid());
        const QString program = kv::e2e::copyProgram(folder, QStringLiteral(KV_KVANE_PATH));
        QVERIFY(!program.isEmpty());
        kv::Holders h;
        h.txtAdmin = kAdmin;
        h.txtQuestion = "Pet?";
        h.lstDesc.push_back(
            kv::entryline::build(kv::Entry {"Mail",
                                            bytes(user),
                                            bytes(password),
                                            "{@USER@}  {TAB}  {@PASSWORD@}  {ENTER}",
                                            {},
                                            'P'}));
        const kv::SaveResult saved = kv::e2e::writePassFile(folder.filePath("Pw.kvn"), h);
        QVERIFY2(saved.ok, saved.error.c_str());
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
        QVERIFY(!m_desktop->waitForWindowText("Keyvane", "Password:").isEmpty());
        QVERIFY(m_desktop->typeText(kAdmin));
        QVERIFY(m_desktop->pressKeys("Return"));
        QVERIFY(!m_desktop->waitForWindowText("Keyvane", "Keyvane  -  V").isEmpty());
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

    // The installer's GNOME keybinding, written into the desktop's own settings store: the
    // media-keys daemon takes it at once, and Ctrl+Alt+Q over the target starts Keyvane.
    void hotkeyStartsKeyvane()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString program = kv::e2e::copyProgram(folder, QStringLiteral(KV_KVANE_PATH));
        QVERIFY(!program.isEmpty());
        kv::Holders h;
        h.txtAdmin = kAdmin;
        h.txtQuestion = "Pet?";
        h.lstDesc.push_back(kv::entryline::build(
            kv::Entry {"Mail", "alice", "pw", "{@USER@}  {TAB}  {@PASSWORD@}", {}, 'P'}));
        QVERIFY(kv::e2e::writePassFile(folder.filePath("Pw.kvn"), h).ok);
        // This process writes the desktop's settings as the installer would in the session.
        const QProcessEnvironment env = m_desktop->environment();
        for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "GSETTINGS_BACKEND", "XDG_RUNTIME_DIR",
                                 "XDG_CONFIG_HOME", "HOME"})
            qputenv(name, env.value(QLatin1String(name)).toUtf8());
        const auto made = kv::gnome::GnomeKeybinding::install(program.toStdString(), 'q');
        QVERIFY2(made.ok, made.reason.c_str());
        // GIO's session-bus connection would end this process when the desktop's bus goes away
        // at the end of the suite.
        if (GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            g_dbus_connection_set_exit_on_close(bus, FALSE);
            g_object_unref(bus);
        }
        QString listed;
        QCOMPARE(m_desktop->run(
                     "gsettings",
                     {"get", "org.gnome.settings-daemon.plugins.media-keys", "custom-keybindings"},
                     &listed),
                 0);
        QVERIFY2(listed.contains(kv::gnome::GnomeKeybinding::kPath), qPrintable(listed));

        // The daemon takes the new binding from the settings store and asks the shell to grab
        // the key, both a moment after the write.
        QTest::qWait(2000);
        QVERIFY(m_desktop->typeText("x")); // the user works in the target
        QCOMPARE(m_target->waitForText("x"), QStringLiteral("x"));
        QElapsedTimer pressed;
        pressed.start();
        QVERIFY(m_desktop->pressKeys("ctrl+alt+q"));
        const bool shown = !m_desktop->waitForWindowText("Keyvane", "Password:").isEmpty();
        qInfo("Ctrl+Alt+Q to the password window read on the accessibility bus: %lld ms",
              pressed.elapsed());
        m_desktop->screenshot("gnome-hotkey-password-window");
        QVERIFY(shown);
        QVERIFY(m_desktop->pressKeys("Escape"));
        QCOMPARE(m_target->waitUntilQuiet(), QStringLiteral("x"));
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
