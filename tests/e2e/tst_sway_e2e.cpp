// Keyvane on a Wayland desktop of the wlroots family: real sway headless with Xwayland, the
// user's keyboard a virtual keyboard with a real layout. Keyvane types through the
// compositor's virtual keyboard, guards the focus through its foreign toplevels, and on a
// compositor that offers no virtual keyboard (weston) explains why it cannot work.

#include "FocusFlipper.h"
#include "Journey.h"
#include "KeysDriver.h"
#include "SwayDesktop.h"
#include "TargetWindow.h"

#include "store/EntryLine.h"
#include "store/Holders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

using namespace kv::e2e;

namespace {

constexpr const char *kAdmin = "unlockme";
// Keyvane's message boxes, e.g. about the focus.
const QString kStopTitle = QStringLiteral("^Keyvane$");

const QString kSetupTitle = QStringLiteral("^Keyvane Setup$");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString shotPath(const QString &name)
{
    return QStringLiteral(KV_SCREENSHOT_DIR "/sway-") + name + QStringLiteral(".png");
}

} // namespace

class TestSwayE2E : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (SwayDesktop::missingTools().isEmpty())
            m_desktop = std::make_unique<SwayDesktop>();
        KV_REQUIRE_WAYLAND(m_desktop, SwayDesktop::Compositor::Sway);
    }

    void init()
    {
        if (!m_desktop)
            return;
        QVERIFY(m_desktop->setLayout(QStringLiteral("us")));
        QVERIFY(m_desktop->setCapsLock(false));
    }

    // The entry holds every character a password can hold, sent with a script of the key
    // names; the target receives exactly that, whatever the user's layout and Caps Lock.
    void sendsIntoTheFocusedWindow_data()
    {
        QTest::addColumn<QString>("platform"); // the target's: native Wayland or Xwayland
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("capsLock");
        // Keys the user still holds from the hotkey while Keyvane types.
        QTest::addColumn<QString>("held");
        // clang-format off
        QTest::newRow("Wayland target, us") << "wayland" << "us" << false << "";
        QTest::newRow("Wayland target, de") << "wayland" << "de" << false << "";
        QTest::newRow("Wayland target, de, Caps Lock on") << "wayland" << "de" << true << "";
        QTest::newRow("Wayland target, Ctrl+Alt held") << "wayland" << "us" << false << "ctrl+alt";
        QTest::newRow("Xwayland target, us") << "xcb" << "us" << false << "";
        // clang-format on
    }
    void sendsIntoTheFocusedWindow()
    {
        QFETCH(QString, platform);
        QFETCH(QString, layout);
        QFETCH(bool, capsLock);
        QFETCH(QString, held);

        const QString all = passwordCharacters();
        TargetWindow target(*m_desktop, QStringLiteral("kv_target"), platform);
        QVERIFY(target.isReady());
        QCOMPARE(m_desktop->shellOf(target.window()),
                 platform == "xcb" ? QStringLiteral("xwayland") : QStringLiteral("xdg_shell"));
        QProcess *kvane
            = startKeyvane(QStringLiteral("me"), all,
                           QStringLiteral("{@USER@}  {TAB}  {@PASSWORD@}  {ENTER}  {@ALT:f@}"));
        QVERIFY(kvane);
        QVERIFY(m_desktop->setLayout(layout));
        QVERIFY(m_desktop->setCapsLock(capsLock));
        unlockAndSend(QTest::currentDataTag());
        if (!held.isEmpty())
            QVERIFY(m_desktop->holdKeys(held));
        QVERIFY(kvane->state() == QProcess::NotRunning || kvane->waitForFinished(60000));
        if (!held.isEmpty())
            QVERIFY(m_desktop->releaseKeys(held));
        QCOMPARE(kvane->exitCode(), 0);

        const QString expected = QStringLiteral("me\t") + all + QStringLiteral("\n");
        const QString received = target.waitUntilQuiet();
        QVERIFY2(received == expected, describeDifference(received, expected).constData());
        QVERIFY2(target.keys().contains(QStringLiteral("Alt+F")),
                 qPrintable(target.keys().join(u' ')));
    }

    // Setup under sway binds Ctrl+Alt+Q in a file of its own, included from the user's
    // configuration, and gives the binding to the running sway: the key over a Wayland window
    // starts the installed Keyvane at once, natively on Wayland, for its first run.
    void installThenHotkeyStartsKeyvane()
    {
        const QString home = m_desktop->userHome();
        const QString setupFolder = home + QStringLiteral("/Setup");
        QVERIFY(QDir().mkpath(setupFolder));
        for (const char *name : {"setup", "Kvane", "libkvprint.so", "libkvwayland.so",
                                 "libvanecut.so", "kvhotkey", "Readme.txt"})
            QVERIFY2(QFile::copy(QStringLiteral(KV_SETUP_FOLDER "/") + QLatin1String(name),
                                 setupFolder + QLatin1Char('/') + QLatin1String(name)),
                     name);
        QVERIFY(m_desktop->giveToUser(setupFolder));

        TargetWindow target(*m_desktop, QStringLiteral("kv_target"), QStringLiteral("wayland"));
        QVERIFY(target.isReady());
        QProcess *setup = m_desktop->startAsUser(setupFolder + QStringLiteral("/setup"), {});
        QVERIFY(setup);
        QVERIFY2(m_desktop->waitForWindow(kSetupTitle, Desktop::Match::Name, 15000),
                 "no installer");
        QVERIFY(m_desktop->screenshot(shotPath(QStringLiteral("setup-agreement"))));
        QVERIFY(m_desktop->pressKeys(QStringLiteral("alt+a")));
        // The setup window: the hotkey box is the second stop from the first control.
        QTest::qWait(1000);
        QVERIFY(m_desktop->pressKeys(QStringLiteral("Tab")));
        QVERIFY(m_desktop->pressKeys(QStringLiteral("Tab")));
        QVERIFY(m_desktop->pressKeys(QStringLiteral("ctrl+a")));
        QVERIFY(m_desktop->typeText(QStringLiteral("q")));
        QVERIFY(m_desktop->screenshot(shotPath(QStringLiteral("setup-window"))));
        QVERIFY(m_desktop->pressKeys(QStringLiteral("alt+o")));
        QVERIFY2(m_desktop->waitForWindow(QStringLiteral("^Setup Complete$"), Desktop::Match::Name,
                                          30000),
                 "the installer's last question did not come");
        QVERIFY(m_desktop->screenshot(shotPath(QStringLiteral("setup-complete"))));
        QVERIFY(m_desktop->pressKeys(QStringLiteral("alt+n")));
        QVERIFY(setup->state() == QProcess::NotRunning || setup->waitForFinished(10000));
        QCOMPARE(setup->exitCode(), 0);

        const QString program = home + QStringLiteral("/Kvane/Kvane");
        const QString own = home + QStringLiteral("/.config/sway/keyvane.conf");
        QVERIFY2(
            readAll(own).contains("\nbindsym Ctrl+Alt+q exec " + QFile::encodeName(program) + "\n"),
            readAll(own).constData());
        QCOMPARE(readAll(home + QStringLiteral("/.config/sway/config"))
                     .count("\ninclude " + QFile::encodeName(own) + "\n"),
                 1);

        QVERIFY(target.activate());
        QVERIFY(m_desktop->pressKeys(QStringLiteral("ctrl+alt+q")));
        const auto agreement
            = m_desktop->waitForWindow(screen::kAgreementTitle, Desktop::Match::Name, 15000);
        QVERIFY2(agreement, "Ctrl+Alt+Q did not start Keyvane");
        QCOMPARE(m_desktop->shellOf(*agreement), QStringLiteral("xdg_shell"));
        QVERIFY(m_desktop->screenshot(shotPath(QStringLiteral("first-run-agreement"))));
        QVERIFY(m_desktop->pressKeys(QStringLiteral("alt+a")));
        answer(QStringLiteral("^First Time Setup - Enter Password$"), QString::fromLatin1(kAdmin));
        answer(screen::kKeyvaneTitle, {});
        answer(QStringLiteral("^Password Recovery$"), QStringLiteral("Question?"));
        answer(QStringLiteral("^Answer to Question$"), QStringLiteral("Answer"));
        QVERIFY2(m_desktop->waitForWindow(screen::kMainTitle),
                 "no main window after the first run");
        QVERIFY(m_desktop->screenshot(shotPath(QStringLiteral("first-run-main"))));
        // "Click on setup to enter your passwords"; then Exit writes the password file.
        answer(screen::kKeyvaneTitle, {});
        QVERIFY(m_desktop->pressKeys(QStringLiteral("alt+x")));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home + QStringLiteral("/Kvane/Pw.kvn")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_desktop->waitForWindow(screen::kMainTitle, Desktop::Match::Name, 200), 10000);
    }

    // Another window takes the focus in the middle of the script: it receives nothing, the
    // user is told, and nothing more is typed anywhere.
    void focusTakenMidScript()
    {
        TargetWindow target(*m_desktop, QStringLiteral("kv_target"), QStringLiteral("wayland"));
        QVERIFY(target.isReady());
        QProcess *kvane
            = startKeyvane(QStringLiteral("me"), QStringLiteral("never-typed"),
                           QStringLiteral("{@USER@}  {PAUSE}  {PAUSE}  {PAUSE}  {@PASSWORD@}"));
        QVERIFY(kvane);
        unlockAndSend(QStringLiteral("focus"));
        QCOMPARE(target.waitForText(QStringLiteral("me")), QStringLiteral("me"));
        // A new window gets the focus on sway.
        TargetWindow other(*m_desktop, QStringLiteral("kv_other"), QStringLiteral("wayland"));
        QVERIFY(other.isReady());
        const auto box = m_desktop->waitForWindow(kStopTitle, Desktop::Match::Name, 15000);
        QVERIFY2(box, "no message about the moved focus");
        QVERIFY(m_desktop->screenshot(shotPath(QStringLiteral("focus-taken"))));
        QVERIFY(m_desktop->activate(*box));
        QVERIFY(m_desktop->pressKeys(QStringLiteral("Return")));
        QVERIFY(kvane->state() == QProcess::NotRunning || kvane->waitForFinished(15000));
        QCOMPARE(other.waitUntilQuiet(), QString());
        QCOMPARE(target.waitUntilQuiet(), QStringLiteral("me"));
    }

    // The focus flips to another window at the first key of a password and back and forth
    // every 20 ms: the sender stops before the next key, in 20 sends of 20. The other window
    // receives no key sent after the sender could know of the flip; the one key already on its
    // way when sway moved the focus (the sender looks one round trip before each key) may reach
    // it.
    void focusFlipsBetweenStrokes()
    {
        TargetWindow first(*m_desktop, QStringLiteral("kv_flip_first"), QStringLiteral("wayland"),
                           TargetRecording::Title::Counts);
        TargetWindow second(*m_desktop, QStringLiteral("kv_flip_second"),
                            QStringLiteral("wayland"));
        QVERIFY(first.isReady() && second.isReady());
        KeysDriver driver(*m_desktop, {QStringLiteral("--wayland")});
        QVERIFY(driver.isReady());
        const FlipRuns runs = typeWhileTheFocusFlips(*m_desktop, driver, FocusFlipper::Kind::Sway,
                                                     first, second, 20, 1, true);
        qInfo("focus flipping from the first key: the sender stopped in %d of 20 sends with "
              "nothing in the other window, in %d after the key in flight reached it; %d were "
              "typed whole before the first flip",
              runs.stopped, runs.stoppedAfterKeyInFlight, runs.whole);
        QVERIFY2(runs.failure.isEmpty(), qPrintable(runs.failure));
        QVERIFY(runs.stopped + runs.stoppedAfterKeyInFlight > 0);
    }

    // The same flip while Keyvane types its entry's password: Keyvane stops and says so, the
    // other window receives nothing after the key in flight, and the Enter after the password
    // is not typed.
    void focusFlipStopsKeyvane()
    {
        TargetWindow first(*m_desktop, QStringLiteral("kv_flip_first"), QStringLiteral("wayland"),
                           TargetRecording::Title::Counts);
        TargetWindow second(*m_desktop, QStringLiteral("kv_flip_second"),
                            QStringLiteral("wayland"));
        QVERIFY(first.isReady() && second.isReady());
        QVERIFY(first.activate());
        QProcess *kvane = startKeyvane({}, flipPassword(), QStringLiteral("{@PASSWORD@}  {ENTER}"));
        QVERIFY(kvane);
        FocusFlipper flipper(*m_desktop, FocusFlipper::Kind::Sway, first.window(),
                             second.window(), 6, 20);
        QVERIFY(flipper.isReady());
        unlockAndSend(QStringLiteral("flip"));
        QVERIFY(flipper.wait() > 0);
        const auto box = m_desktop->waitForWindow(kStopTitle, Desktop::Match::Name, 15000);
        QVERIFY2(box, "no message about the moved focus");
        QVERIFY(m_desktop->screenshot(shotPath(QStringLiteral("focus-flipped"))));
        QVERIFY(m_desktop->activate(*box));
        QVERIFY(m_desktop->pressKeys(QStringLiteral("Return")));
        QVERIFY(kvane->state() == QProcess::NotRunning || kvane->waitForFinished(15000));
        const QString intoSecond = second.waitUntilQuiet();
        const QString received = first.waitUntilQuiet();
        QVERIFY2(flipPassword().startsWith(received) && received != flipPassword(),
                 qPrintable(received));
        QVERIFY2(intoSecond.isEmpty()
                     || (intoSecond.size() == 1 && flipPassword().startsWith(received + intoSecond)),
                 qPrintable(intoSecond));
    }

    // Keyvane started where no window is active (an empty workspace): nothing is typed, and
    // the user is told that no window had the focus.
    void noWindowActiveAtStart()
    {
        QVERIFY(m_desktop->swaymsg({QStringLiteral("workspace"), QStringLiteral("kv-empty")}).ok());
        QCOMPARE(m_desktop->focusedWindow(), WindowId(0));
        QProcess *kvane = startKeyvane(QStringLiteral("me"), QStringLiteral("never-typed"),
                                       QStringLiteral("{@USER@}  {TAB}  {@PASSWORD@}"));
        QVERIFY(kvane);
        unlockAndSend(QStringLiteral("no-window"));
        const auto box = m_desktop->waitForWindow(kStopTitle, Desktop::Match::Name, 15000);
        QVERIFY2(box, "no message about the missing focus");
        QVERIFY(m_desktop->screenshot(shotPath(QStringLiteral("no-window"))));
        QVERIFY(m_desktop->activate(*box));
        QVERIFY(m_desktop->pressKeys(QStringLiteral("Return")));
        QTRY_COMPARE_WITH_TIMEOUT(kvane->state(), QProcess::NotRunning, 15000);
        QVERIFY(m_desktop->swaymsg({QStringLiteral("workspace"), QStringLiteral("1")}).ok());
    }

    // The settings window comes up natively on Wayland, in front of the main window.
    void settingsWindowIsShown()
    {
        QProcess *kvane = startKeyvane(QStringLiteral("me"), QStringLiteral("pw"), {});
        QVERIFY(kvane);
        QVERIFY(m_desktop->waitForWindow(screen::kKeyvaneTitle));
        QVERIFY(m_desktop->typeText(QString::fromLatin1(kAdmin)));
        QVERIFY(m_desktop->pressKeys(QStringLiteral("Return")));
        QVERIFY(m_desktop->waitForWindow(screen::kMainTitle));
        QVERIFY(m_desktop->pressKeys(QStringLiteral("alt+s"))); // Setup
        if (m_desktop->waitForWindow(QStringLiteral("^Tip$"), Desktop::Match::Name, 1500))
            QVERIFY(m_desktop->pressKeys(QStringLiteral("Return")));
        QVERIFY(m_desktop->pressKeys(QStringLiteral("alt+s"))); // Settings & Defaults
        const auto settings = m_desktop->waitForWindow(QStringLiteral("^Settings and Defaults$"));
        QVERIFY2(settings, "no settings window");
        QCOMPARE(m_desktop->shellOf(*settings), QStringLiteral("xdg_shell"));
        QCOMPARE(m_desktop->focusedWindow(), *settings);
        QVERIFY(m_desktop->screenshot(shotPath(QStringLiteral("settings"))));
        kvane->terminate();
        QVERIFY(kvane->waitForFinished(10000));
    }

    // weston offers no virtual keyboard: the unsupported-system window says why, and no
    // message speaks of a window that had no focus.
    void compositorWithoutVirtualKeyboard()
    {
        const auto compositor = SwayDesktop::Compositor::Weston;
        std::unique_ptr<SwayDesktop> weston;
        if (SwayDesktop::missingTools(compositor).isEmpty())
            weston = std::make_unique<SwayDesktop>(compositor);
        KV_REQUIRE_WAYLAND(weston, compositor);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString program = copyProgram(folder, QStringLiteral(KV_KVANE_PATH));
        QVERIFY(!program.isEmpty());
        QProcess *kvane = weston->start(program, {});
        QVERIFY(kvane);
        QVERIFY2(weston->waitForWindow(QStringLiteral("^Unknown OS Error 32$"),
                                       Desktop::Match::Name, 15000),
                 "no unsupported-system window");
        QVERIFY(!weston->waitForWindow(kStopTitle, Desktop::Match::Name, 500));
        QVERIFY(weston->screenshot(shotPath(QStringLiteral("weston-unsupported"))));
        QVERIFY(kvane->state() == QProcess::Running);
    }

private:
    // A program folder with Keyvane and a password file of one entry; Keyvane started over
    // the focused window, as by its hotkey.
    QProcess *startKeyvane(const QString &user, const QString &password, const QString &script)
    {
        m_folder = std::make_unique<QTemporaryDir>();
        if (!m_folder->isValid())
            return nullptr;
        const QString program = copyProgram(*m_folder, QStringLiteral(KV_KVANE_PATH));
        kv::Holders h;
        h.txtAdmin = kAdmin;
        h.txtQuestion = "Pet?";
        h.lstDesc.push_back(kv::entryline::build(kv::Entry {
            "Mail", codePageBytes(user), codePageBytes(password), codePageBytes(script), {}, 'P'}));
        if (program.isEmpty() || !writePassFile(m_folder->filePath("Pw.kvn"), h).ok)
            return nullptr;
        return m_desktop->start(program, {});
    }

    // Waits for a box, types the answer into it, confirms.
    void answer(const QString &title, const QString &text)
    {
        QVERIFY2(m_desktop->waitForWindow(title, Desktop::Match::Name, 15000), qPrintable(title));
        if (!text.isEmpty())
            QVERIFY(m_desktop->typeText(text));
        QVERIFY(m_desktop->pressKeys(QStringLiteral("Return")));
    }

    // Unlocks with the user's keyboard and sends the one entry (Return on the list, Return
    // on "Send?").
    void unlockAndSend(const QString &shot)
    {
        const auto unlock = m_desktop->waitForWindow(screen::kKeyvaneTitle);
        QVERIFY2(unlock, "no password window");
        QVERIFY(m_desktop->screenshot(shotPath(QStringLiteral("password-") + shot)));
        QVERIFY(m_desktop->typeText(QString::fromLatin1(kAdmin)));
        QVERIFY(m_desktop->pressKeys(QStringLiteral("Return")));
        const auto main = m_desktop->waitForWindow(screen::kMainTitle);
        QVERIFY2(main, "no list window");
        QVERIFY(m_desktop->screenshot(shotPath(QStringLiteral("list-") + shot)));
        QVERIFY(m_desktop->pressKeys(QStringLiteral("Return")));
        const auto ask = m_desktop->waitForWindow(QStringLiteral("^Send\\?$"));
        QVERIFY2(ask, "no question before sending");
        QVERIFY(m_desktop->screenshot(shotPath(QStringLiteral("send-") + shot)));
        QVERIFY(m_desktop->pressKeys(QStringLiteral("Return")));
    }

    std::unique_ptr<SwayDesktop> m_desktop;
    std::unique_ptr<QTemporaryDir> m_folder;
};

QTEST_MAIN(TestSwayE2E)
#include "tst_sway_e2e.moc"
