// Sending with the real program on a private X desktop: a target window has the focus, Kvane
// starts as the shortcut would start it, is unlocked, and sends its one entry; the target must
// receive exactly the entry's text and keys, on several layouts and with Caps Lock, and the
// keymap must be as it was. One journey moves the focus to another window mid-send: nothing
// more may be typed, anywhere, and the user is told. In another no window has the focus when
// Kvane starts: nothing is typed, and the user is told. A second Kvane started over the first
// never types into the first one's windows. An entry whose web page cannot be opened types
// nothing.

#include "FocusFlipper.h"
#include "Journey.h"
#include "TargetWindow.h"

#include "store/Cp1252.h"
#include "store/EntryLine.h"
#include "store/Holders.h"
#include "store/PassFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace kv::e2e;

namespace
{

const QString kStopTitle = QStringLiteral("^Keyvane$");
constexpr const char *kAdmin = "unlockme";
// Centre of "Se&nd" (placed at 1800, 2760 with 735 × 300 twips), in client pixels.
const QPoint kSendButton((1800 + 735 / 2) / 15, (2760 + 300 / 2) / 15);

// Puts the program and a password file holding these entries into the folder; the program's
// path, empty when either could not be made.
QString programWith(const QTemporaryDir &folder, const std::vector<kv::Entry> &entries)
{
    const QString program = copyProgram(folder, QStringLiteral(KV_KVANE_PATH));
    kv::Holders h;
    h.txtAdmin = kAdmin;
    h.txtQuestion = "Pet?";
    for (const kv::Entry &entry : entries)
        h.lstDesc.push_back(kv::entryline::build(entry));
    const kv::SaveResult saved = writePassFile(folder.filePath("Pw.kvn"), h);
    if (!saved.ok)
        qWarning("%s", saved.error.c_str());
    return saved.ok ? program : QString();
}

} // namespace

class TestSendE2E : public QObject
{
    Q_OBJECT

    std::unique_ptr<XDesktop> m_desktop;

private slots:
    void initTestCase()
    {
        if (XDesktop::missingTools().isEmpty())
            m_desktop = std::make_unique<XDesktop>();
        KV_REQUIRE_DESKTOP(m_desktop);
    }

    void cleanup()
    {
        m_desktop->setLock(QStringLiteral("Caps_Lock"), false);
        m_desktop->setLayout(QStringLiteral("us"));
    }

    void sendsIntoTheFocusedWindow_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("capsLock");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("script"); // empty: the default script
        QTest::addColumn<QString>("text"); // what the target holds at the end
        QTest::addColumn<QStringList>("keys"); // keys the target must have seen, in order
        // "": the send runs through; "focus moves": another window takes the focus after the
        // user ID; "no focus at start": the root window has the focus when Kvane starts.
        QTest::addColumn<QString>("stop");

        QTest::newRow("default script, both fields")
            << "us" << false << "me@example.com"
            << "Pa ss"
            << ""
            << "me@example.com\tPa ss" << QStringList { "Tab" } << "";
        QTest::newRow("only a password") << "us" << false << ""
                                         << "s3cr3t!"
                                         << ""
                                         << "s3cr3t!" << QStringList {} << "";
        QTest::newRow("keys, Alt, pause, function key, literal braces")
            << "de" << false << "me"
            << "pw"
            << "{@USER@}  {ENTER}  {@ALT:f@}  {PAUSE}  {F5}  {a {b} c}  {TAB}  {@PASSWORD@}"
            << "me\na {b} c\tpw" << QStringList { "Return", "Alt+F", "F5", "Tab" } << "";
        const QString all = passwordCharacters();
        QTest::newRow("us: every character")
            << "us" << false << "" << all << "" << all << QStringList {} << "";
        QTest::newRow("de: every character, Caps Lock on")
            << "de" << true << "" << all << "" << all << QStringList {} << "";
        QTest::newRow("fr: every character")
            << "fr" << false << "" << all << "" << all << QStringList {} << "";
        QTest::newRow("focus moves to another window during a pause")
            << "us" << false << "me"
            << "never-typed"
            << "{@USER@}  {PAUSE}  {PAUSE}  {PAUSE}  {@PASSWORD@}"
            << "me" << QStringList {} << "focus moves";
        QTest::newRow("no window has the focus at start: nothing typed")
            << "us" << false << "me"
            << "never-typed"
            << ""
            << "" << QStringList {} << "no focus at start";
    }

    void sendsIntoTheFocusedWindow()
    {
        QFETCH(QString, layout);
        QFETCH(bool, capsLock);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, script);
        QFETCH(QString, text);
        QFETCH(QStringList, keys);
        QFETCH(QString, stop);

        // A fresh program folder with the program and its password file.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        kv::Entry entry {
            "Mail", codePageBytes(user), codePageBytes(password), codePageBytes(script), {}, 'P'};
        if (script.isEmpty())
            entry.keystrokes = user.isEmpty() ? "{@PASSWORD@}" : "{@USER@}  {TAB}  {@PASSWORD@}";
        const QString program = programWith(folder, {entry});
        QVERIFY(!program.isEmpty());
        const QString passFile = folder.filePath("Pw.kvn");
        const QByteArray fileBefore = [&] {
            QFile f(passFile);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        // The user works in the target and presses the shortcut: Kvane starts with the
        // target focused. Or Kvane starts on an empty desktop with the focus on the root, and
        // the target comes up only afterwards: once Kvane hides, the window manager gives the
        // focus to the target, where nothing may arrive.
        const bool noFocusAtStart = stop == "no focus at start";
        std::optional<TargetWindow> target;
        if (noFocusAtStart) {
            QVERIFY(m_desktop->focusRoot());
        } else {
            target.emplace(*m_desktop);
            QVERIFY(target->isReady());
            QVERIFY(target->activate());
        }
        QProcess *kvane = m_desktop->start(program, {});
        QVERIFY(kvane);
        const auto unlock = m_desktop->waitForWindow(screen::kKeyvaneTitle);
        QVERIFY(unlock);
        QVERIFY(m_desktop->activate(*unlock));
        QVERIFY(m_desktop->typeText(kAdmin));
        QVERIFY(m_desktop->pressKeys({ "Return" }));
        const auto main = m_desktop->waitForWindow(screen::kMainTitle);
        QVERIFY(main);
        if (noFocusAtStart) {
            target.emplace(*m_desktop);
            QVERIFY(target->isReady());
        }

        // The layout and locks the user types with; the program must leave the keymap alone.
        QVERIFY(m_desktop->setLayout(layout));
        QVERIFY(m_desktop->setLock(QStringLiteral("Caps_Lock"), capsLock));
        const QByteArray keymap = m_desktop->keymap();
        QVERIFY(!keymap.isEmpty());

        // The one entry is selected at start-up; Send.
        // The pointer is moved off first: a synchronous move to where it already is (the
        // window opens at the same place every time) would wait for a motion that never comes.
        QVERIFY(m_desktop->run("xdotool", { "mousemove", "0", "0" }).ok());
        QVERIFY(m_desktop->click(*main, kSendButton));

        if (stop == "focus moves") {
            QCOMPARE(target->waitForText(text), text);
            TargetWindow other(*m_desktop, QStringLiteral("kv_other"));
            QVERIFY(other.isReady());
            const auto box = m_desktop->waitForWindow(kStopTitle, XDesktop::Match::Name, 15000);
            QVERIFY2(box, "no message about the moved focus");
            QVERIFY(m_desktop->activate(*box));
            QVERIFY(m_desktop->pressKeys({ "Return" }));
            QVERIFY(kvane->state() == QProcess::NotRunning || kvane->waitForFinished(15000));
            QCOMPARE(other.waitUntilQuiet(), QString());
        } else if (stop == "no focus at start") {
            const auto box = m_desktop->waitForWindow(kStopTitle, XDesktop::Match::Name, 15000);
            QVERIFY2(box, "no message about the missing focus");
            QVERIFY(m_desktop->activate(*box));
            QVERIFY(m_desktop->pressKeys({ "Return" }));
            QVERIFY(kvane->state() == QProcess::NotRunning || kvane->waitForFinished(15000));
        } else {
            QVERIFY(kvane->state() == QProcess::NotRunning || kvane->waitForFinished(60000));
        }
        QCOMPARE(kvane->exitStatus(), QProcess::NormalExit);
        QCOMPARE(kvane->exitCode(), 0);

        const QString received = target->waitUntilQuiet();
        QVERIFY2(received == text, describeDifference(received, text).constData());
        const QStringList seen = target->keys();
        qsizetype at = 0;
        for (const QString &key : keys) {
            at = seen.indexOf(key, at);
            QVERIFY2(at >= 0, qPrintable(key + " missing from " + seen.join(u' ')));
            ++at;
        }
        QCOMPARE(m_desktop->keymap(), keymap);
        QCOMPARE(m_desktop->lockIsOn(QStringLiteral("Caps_Lock")), capsLock);
        // Nothing pending: the file keeps its bytes.
        QFile after(passFile);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), fileBefore);
    }

    // The entry opens its web page first, and the desktop's opener fails (xdg-open exits 4
    // when the helper it needs is missing): the user is told, and not one key reaches the
    // window that has the focus.
    void failingOpenerTypesNothing()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString program = programWith(folder,
            {{"Mail", "me", "pw", "{@PROGRAM@}  {@USER@}  {TAB}  {@PASSWORD@}  {ENTER}",
                "https://example.org/login", 'W'}});
        QVERIFY(!program.isEmpty());
        QFile opener(folder.filePath("bin/xdg-open"));
        QVERIFY(QDir(folder.path()).mkdir("bin") && opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\necho \"$1\" > \"$0.asked\"\nexit 4\n");
        opener.close();
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        TargetWindow target(*m_desktop);
        QVERIFY(target.isReady());
        QVERIFY(target.activate());
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(folder.filePath("bin")) + ':' + path);
        QProcess *kvane = m_desktop->start(program, {});
        qputenv("PATH", path);
        QVERIFY(kvane);
        Journey journey(*m_desktop);
        const auto unlock = journey.windowOf(kvane, screen::kKeyvaneTitle);
        QVERIFY(unlock);
        QVERIFY(m_desktop->activate(*unlock));
        QVERIFY(m_desktop->typeText(kAdmin));
        QVERIFY(m_desktop->pressKeys({"Return"}));
        const auto main = journey.windowOf(kvane, screen::kMainTitle);
        QVERIFY(main);
        QVERIFY(m_desktop->run("xdotool", {"mousemove", "0", "0"}).ok());
        QVERIFY(m_desktop->click(*main, kSendButton));

        const auto box = journey.windowOf(kvane, QStringLiteral("^URL\\?$"));
        QVERIFY2(box, "no message about the page that did not open");
        journey.shoot(*box, QStringLiteral("opener-failed"));
        QVERIFY(m_desktop->activate(*box));
        QVERIFY(m_desktop->pressKeys({"Return"}));
        QVERIFY(Journey::finished(kvane));
        QCOMPARE(kvane->exitCode(), 0);
        QFile asked(folder.filePath("bin/xdg-open.asked"));
        QVERIFY2(asked.open(QIODevice::ReadOnly), "the opener was not asked");
        QCOMPARE(asked.readAll().trimmed(), QByteArray("https://example.org/login"));
        QCOMPARE(target.waitUntilQuiet(), QString());
        QVERIFY2(target.keys().isEmpty(), qPrintable(target.keys().join(u' ')));
    }

    // Started over a window whose title names an entry, Keyvane comes up with that entry
    // selected (not the first), and Send types it; a title that names none leaves the first.
    void preselectsTheEntryTheTitleNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("title names an entry")
            << "Inbox – Example Mail – Browser" << "mail-user\tmail-pw";
        QTest::newRow("title names none") << "kv_target" << "bank-user\tbank-pw";
    }
    void preselectsTheEntryTheTitleNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const std::string script = "{@USER@}  {TAB}  {@PASSWORD@}";
        const QString program
            = programWith(folder, {{"Bank", "bank-user", "bank-pw", script, {}, 'P'},
                                   {"Example Mail", "mail-user", "mail-pw", script, {}, 'P'}});
        QVERIFY(!program.isEmpty());

        Journey journey(*m_desktop);
        TargetWindow target(*m_desktop, title);
        QVERIFY(target.isReady());
        QVERIFY(target.activate());
        QProcess *kvane = m_desktop->start(program, {});
        QVERIFY(kvane);
        QVERIFY(journey.waitAndFocus(screen::kKeyvaneTitle));
        QVERIFY(m_desktop->typeText(kAdmin));
        QVERIFY(m_desktop->pressKeys({"Return"}));
        const auto main = journey.windowOf(kvane, screen::kMainTitle);
        QVERIFY(main);
        QTest::qWait(300);
        journey.shoot(*main, QStringLiteral("preselect-") + QTest::currentDataTag());
        QVERIFY(m_desktop->run("xdotool", {"mousemove", "0", "0"}).ok());
        QVERIFY(m_desktop->click(*main, kSendButton));
        QVERIFY(kvane->state() == QProcess::NotRunning || kvane->waitForFinished(60000));
        QCOMPARE(kvane->exitCode(), 0);
        QCOMPARE(target.waitForText(expected), expected);
    }

    // The focus flips to another window at the first key of the password and back and forth
    // every 20 ms: the other window receives nothing, Keyvane stops and says so, and the Enter
    // after the password is not typed.
    void focusFlipStopsKeyvane()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString program = programWith(
            folder, {{"Mail", {}, codePageBytes(flipPassword()), "{@PASSWORD@}  {ENTER}", {}, 'P'}});
        QVERIFY(!program.isEmpty());

        TargetWindow second(*m_desktop, QStringLiteral("kv_flip_second"));
        TargetWindow first(*m_desktop, QStringLiteral("kv_flip_first"));
        QVERIFY(first.isReady() && second.isReady());
        QVERIFY(first.activate());
        QProcess *kvane = m_desktop->start(program, {});
        QVERIFY(kvane);
        // Watching the first window only: the keys the user types into Keyvane's are not its.
        FocusFlipper flipper(*m_desktop, FocusFlipper::Kind::X11, first.window(), second.window(),
                             6, 20);
        QVERIFY(flipper.isReady());
        Journey journey(*m_desktop);
        journey.unlockAndSend(QString::fromLatin1(kAdmin), QStringLiteral("m"));
        QVERIFY(flipper.wait() > 0);
        const auto box = m_desktop->waitForWindow(kStopTitle, XDesktop::Match::Name, 15000);
        QVERIFY2(box, "no message about the moved focus");
        journey.shoot(*box, QStringLiteral("focus-flipped"));
        QVERIFY(m_desktop->activate(*box));
        QVERIFY(m_desktop->pressKeys({"Return"}));
        QVERIFY(kvane->state() == QProcess::NotRunning || kvane->waitForFinished(15000));
        QCOMPARE(second.waitUntilQuiet(), QString());
        const QString received = first.waitUntilQuiet();
        QVERIFY2(flipPassword().startsWith(received) && received != flipPassword(),
                 qPrintable(received));
    }

    // The hotkey pressed twice: a second Keyvane starts while the first one's password window
    // has the focus. The second one sends: it must say so and type nothing, so the first one's
    // password box stays empty and still opens with the password.
    void secondKeyvaneNeverTypesIntoTheFirst()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString program
            = programWith(folder, {{"Mail", "me", "pw", "{@USER@}  {TAB}  {@PASSWORD@}", {}, 'P'}});
        QVERIFY(!program.isEmpty());

        Journey journey(*m_desktop);
        TargetWindow target(*m_desktop);
        QVERIFY(target.isReady());
        QVERIFY(target.activate());
        QProcess *first = m_desktop->start(program, {});
        QVERIFY(first);
        const auto firstUnlock = journey.windowOf(first, screen::kKeyvaneTitle);
        QVERIFY(firstUnlock);
        QVERIFY(m_desktop->activate(*firstUnlock));

        QProcess *second = m_desktop->start(program, {});
        QVERIFY(second);
        const auto secondUnlock = journey.windowOf(second, screen::kKeyvaneTitle);
        QVERIFY(secondUnlock);
        QVERIFY(m_desktop->activate(*secondUnlock));
        QVERIFY(m_desktop->typeText(kAdmin));
        QVERIFY(m_desktop->pressKeys({"Return"}));
        const auto secondMain = journey.windowOf(second, screen::kMainTitle);
        QVERIFY(secondMain);
        QVERIFY(m_desktop->run("xdotool", {"mousemove", "0", "0"}).ok());
        QVERIFY(m_desktop->click(*secondMain, kSendButton));

        const auto box = journey.windowOf(second, kStopTitle);
        QVERIFY2(box, "no message about Keyvane's own window");
        QTest::qWait(300);
        journey.shoot(*box, QStringLiteral("second-keyvane-refuses"));
        QVERIFY(m_desktop->activate(*box));
        QVERIFY(m_desktop->pressKeys({"Return"}));
        QVERIFY(second->state() == QProcess::NotRunning || second->waitForFinished(15000));
        QCOMPARE(second->exitCode(), 0);

        // The first Keyvane's box holds nothing but what the user types now.
        QVERIFY(m_desktop->activate(*firstUnlock));
        QVERIFY(m_desktop->typeText(kAdmin));
        QVERIFY(m_desktop->pressKeys({"Return"}));
        const auto firstMain = journey.windowOf(first, screen::kMainTitle);
        QVERIFY2(firstMain, "the first Keyvane did not open with its password");
        QVERIFY(journey.click(*firstMain, screen::kExit));
        QVERIFY(Journey::finished(first));
        QCOMPARE(target.waitUntilQuiet(), QString());
    }
};

QTEST_MAIN(TestSendE2E)
#include "tst_send_e2e.moc"
