// Keyvane on a Wayland desktop of the wlroots family: real sway headless with Xwayland, the
// user's keyboard a virtual keyboard with a real layout. Keyvane types through the
// compositor's virtual keyboard (also into an X program that reads key positions), guards the
// focus through its foreign toplevels, and on a compositor that offers no virtual keyboard
// (weston) explains why it cannot work.

#include "FocusFlipper.h"
#include "Journey.h"
#include "KeysDriver.h"
#include "SwayDesktop.h"
#include "TargetWindow.h"

#include "core/platform/wayland/WaylandModule.h"
#include "password/PassFileHeader.h"
#include "store/EntryLine.h"
#include "store/Holders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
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

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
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

    // A file of an earlier build is unlocked, converted with its recovery answer and sends; the
    // next start opens the protected file it became and sends again.
    void oldFileIsConvertedAndSends()
    {
        TargetWindow target(*m_desktop, QStringLiteral("kv_target"), QStringLiteral("wayland"));
        QVERIFY(target.isReady());
        QProcess *kvane = startKeyvane(QStringLiteral("me"), QStringLiteral("Pw-old1"),
                                       QStringLiteral("{@USER@}  {TAB}  {@PASSWORD@}"), true);
        QVERIFY(kvane);
        QVERIFY(m_desktop->waitForWindow(screen::kKeyvaneTitle));
        QVERIFY(m_desktop->typeText(QString::fromLatin1(kAdmin)));
        QVERIFY(m_desktop->pressKeys(QStringLiteral("Return")));
        answer(QStringLiteral("^Password File Protection$"), {});
        answer(QStringLiteral("^Password Recovery$"), QStringLiteral("Rex"));
        QVERIFY2(m_desktop->waitForWindow(screen::kMainTitle), "no list window");
        QVERIFY(m_desktop->pressKeys(QStringLiteral("Return")));
        answer(QStringLiteral("^Send\\?$"), {});
        QVERIFY(kvane->state() == QProcess::NotRunning || kvane->waitForFinished(60000));
        QCOMPARE(target.waitForText(QStringLiteral("me\tPw-old1")), QStringLiteral("me\tPw-old1"));
        const std::string path = QFile::encodeName(m_folder->filePath("Pw.kvn")).toStdString();
        const auto header = kv::readStoredHeader(path);
        QVERIFY2(header && header->isProtected && header->hasRecovery, "converted, with recovery");

        target.clear();
        target.activate();
        kvane = m_desktop->start(m_folder->filePath(QStringLiteral("Kvane")), {});
        QVERIFY(kvane);
        unlockAndSend(QStringLiteral("converted"));
        QVERIFY(kvane->state() == QProcess::NotRunning || kvane->waitForFinished(60000));
        QCOMPARE(target.waitForText(QStringLiteral("me\tPw-old1")), QStringLiteral("me\tPw-old1"));
    }

    // An X program under Xwayland that takes a key's position for its meaning, as a browser's
    // page does (kv_keycodes): every character comes from a character key and every named key
    // from its own; nothing arrives as Alt, Escape or a function key, and nothing is refused.
    void typesByKeyPositionUnderXwayland()
    {
        QTemporaryDir logs;
        QVERIFY(logs.isValid());
        const QString log = logs.filePath(QStringLiteral("keys"));
        const QString title = QStringLiteral("kv_keycodes-%1").arg(QCoreApplication::applicationPid());
        QProcess *client = m_desktop->start(QStringLiteral(KV_KEYCODES_PATH),
                                            {QStringLiteral("--title"), title,
                                             QStringLiteral("--out"), log});
        QVERIFY(client);
        const auto stop = qScopeGuard([client] {
            client->kill();
            client->waitForFinished(3000);
        });
        const auto window = m_desktop->waitForWindow(QLatin1Char('^') + title + QLatin1Char('$'),
                                                     Desktop::Match::Name, 30000);
        QVERIFY2(window, "no key-position client");
        QCOMPARE(m_desktop->shellOf(*window), QStringLiteral("xwayland"));
        QVERIFY(m_desktop->activate(*window));

        const QString all = passwordCharacters();
        QProcess *kvane
            = startKeyvane(QStringLiteral("me"), all,
                           QStringLiteral("{@USER@}  {TAB}  {@PASSWORD@}  {ENTER}  {@ALT:f@}"));
        QVERIFY(kvane);
        unlockAndSend(QStringLiteral("keycodes"));
        QVERIFY(kvane->state() == QProcess::NotRunning || kvane->waitForFinished(60000));
        QCOMPARE(kvane->exitCode(), 0);

        const QString expected = QStringLiteral("me\t") + all + QStringLiteral("\n");
        QString text;
        QStringList refused, alt;
        const auto read = [&] {
            text.clear();
            refused.clear();
            alt.clear();
            for (const QByteArray &line : readAll(log).split('\n')) {
                const QList<QByteArray> parts = line.split(' ');
                const char kind = line.isEmpty() ? 0 : line.at(0);
                const char32_t cp = parts.size() > 1 ? char32_t(parts[1].toUInt(nullptr, 16)) : 0;
                if (kind == 'C')
                    text += QString::fromUcs4(&cp, 1);
                else if (line == "K Tab")
                    text += u'\t';
                else if (line == "K Enter")
                    text += u'\n';
                else if (kind == 'A')
                    alt << QString::fromUcs4(&cp, 1);
                else if (kind == 'X')
                    refused << QString::fromLatin1(line);
            }
            return text == expected && !alt.isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(read() || !refused.isEmpty(), 10000);
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(u' ')));
        QVERIFY2(text == expected, describeDifference(text, expected).constData());
        QCOMPARE(alt, QStringList {QStringLiteral("f")});
    }

    // Chromium under Xwayland, as Debian runs it on sway: its page sees every key where a
    // keyboard has it (a character from a character key, Tab and Enter from their own) and its
    // box receives the entry exactly. The page itself checks and says so in its title.
    void typesIntoChromiumUnderXwayland()
    {
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (chromium.isEmpty())
            QSKIP("chromium is not installed");
        const QString all = passwordCharacters();
        const QString expected = QStringLiteral("me\t") + all + QStringLiteral("\n");
        QTemporaryDir browser;
        QVERIFY(browser.isValid());
        const QString page = browser.filePath(QStringLiteral("page.html"));
        QVERIFY(writeChromiumPage(page, expected));
        QProcess *process = m_desktop->start(
            chromium, {QStringLiteral("--no-sandbox"), QStringLiteral("--ozone-platform=x11"),
                       QStringLiteral("--user-data-dir=") + browser.filePath(QStringLiteral("profile")),
                       QStringLiteral("--no-first-run"), QStringLiteral("--no-default-browser-check"),
                       QStringLiteral("--disable-gpu"), QStringLiteral("--password-store=basic"),
                       QStringLiteral("--app=file://") + page});
        QVERIFY(process);
        const auto stop = qScopeGuard([process] {
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(3000);
            }
        });
        const auto window = m_desktop->waitForWindow(QStringLiteral("^kvpage typing 0 0 "),
                                                     Desktop::Match::Name, 60000);
        QVERIFY2(window, "Chromium did not show the page");
        QCOMPARE(m_desktop->shellOf(*window), QStringLiteral("xwayland"));
        QVERIFY(m_desktop->activate(*window));

        QProcess *kvane = startKeyvane(QStringLiteral("me"), all,
                                       QStringLiteral("{@USER@}  {TAB}  {@PASSWORD@}  {ENTER}"));
        QVERIFY(kvane);
        unlockAndSend(QStringLiteral("chromium"));
        QVERIFY(kvane->state() == QProcess::NotRunning || kvane->waitForFinished(60000));
        QCOMPARE(kvane->exitCode(), 0);
        const bool done = m_desktop
                              ->waitForWindow(QStringLiteral("^kvpage done$"),
                                              Desktop::Match::Name, 15000)
                              .has_value();
        QVERIFY(m_desktop->screenshot(shotPath(QStringLiteral("chromium"))));
        if (!done) {
            static const QRegularExpression title(QStringLiteral("\"(kvpage [^\"]*)\""));
            const auto seen = title.match(QString::fromUtf8(
                m_desktop->swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")}).out));
            QFAIL(qPrintable(QStringLiteral("the page says: ") + seen.captured(1)));
        }
    }

    // The entry that the target's title names comes up selected, native Wayland window or
    // Xwayland one alike, and Send types that entry; a title that names none leaves the first.
    void preselectsTheEntryTheTitleNames_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        const QString mail = QStringLiteral("Inbox – Example Mail – Browser");
        QTest::newRow("Wayland target") << "wayland" << mail << "mail-user\tmail-pw";
        QTest::newRow("Xwayland target") << "xcb" << mail << "mail-user\tmail-pw";
        QTest::newRow("title names no entry") << "wayland" << "kv_target" << "bank-user\tbank-pw";
    }
    void preselectsTheEntryTheTitleNames()
    {
        QFETCH(QString, platform);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        TargetWindow target(*m_desktop, title, platform);
        QVERIFY(target.isReady());
        const std::string script = "{@USER@}  {TAB}  {@PASSWORD@}";
        QProcess *kvane = startKeyvane({{"Bank", "bank-user", "bank-pw", script, {}, 'P'},
                                        {"Example Mail", "mail-user", "mail-pw", script, {}, 'P'}});
        QVERIFY(kvane);
        unlockAndSend(QStringLiteral("preselect-") + QTest::currentDataTag());
        QVERIFY(kvane->state() == QProcess::NotRunning || kvane->waitForFinished(60000));
        QCOMPARE(target.waitForText(expected), expected);
    }

    // Setup under sway binds Ctrl+Alt+Q in a file of its own, included from the user's
    // configuration, and gives the binding to the running sway: the key over a Wayland window
    // starts the installed Keyvane at once, natively on Wayland, for its first run.
    void installThenHotkeyStartsKeyvane()
    {
        const QString home = m_desktop->userHome();
        TargetWindow target(*m_desktop, QStringLiteral("kv_target"), QStringLiteral("wayland"));
        QVERIFY(target.isReady());
        install({}, QStringLiteral("setup"));
        if (QTest::currentTestFailed())
            return;

        const QString program = home + QStringLiteral("/Kvane/Kvane");
        const QString own = home + QStringLiteral("/.config/sway/keyvane.conf");
        QVERIFY2(readAll(own).contains("\nbindsym Ctrl+Alt+q exec /'"
                                       + QFile::encodeName(program).mid(1) + "'\n"),
                 readAll(own).constData());
        QCOMPARE(readAll(home + QStringLiteral("/.config/sway/config"))
                     .count("\ninclude /'" + QFile::encodeName(own).mid(1) + "'\n"),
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

    // Setup where the install folder's path holds a comma, a command, quotes, spaces and one of
    // the user's sway variables, and the configuration's folder is named like a command: the
    // key starts the installed Keyvane at once, and so does the same key of a new login's sway
    // that reads the configuration Setup wrote; no command in a path ever runs.
    void hostilePathsAreTakenLiterally()
    {
        const QString base = m_desktop->userHome();
        const QString home = base + QStringLiteral("/a,b;c $(id>KVPWNED) 'q' \"$mod\"");
        const QString configHome = base + QStringLiteral("/c$(id>KVPWNED),d");
        const QString config = configHome + QStringLiteral("/sway/config");
        const QByteArray users = "# the user's own\nset $mod Mod4\n";
        const QProcessEnvironment paths = userPaths(home, configHome, users);
        if (QTest::currentTestFailed())
            return;

        TargetWindow target(*m_desktop, QStringLiteral("kv_target"), QStringLiteral("wayland"));
        QVERIFY(target.isReady());
        install(paths, QStringLiteral("hostile"));
        if (QTest::currentTestFailed())
            return;
        const QString program = home + QStringLiteral("/Kvane/Kvane");
        QVERIFY(QFileInfo(program).isExecutable());
        const QByteArray written = readAll(config);
        QVERIFY2(written.startsWith(users) && written.contains("\ninclude "), written.constData());

        QVERIFY(target.activate());
        startsKeyvane(*m_desktop, program, QStringLiteral("hostile-live"));
        if (QTest::currentTestFailed())
            return;

        // A new login: sway reads the user's configuration as Setup left it.
        SwayDesktop login(SwayDesktop::Compositor::Sway, written);
        QVERIFY2(login.isReady(), qPrintable(login.error()));
        QVERIFY2(pwned().isEmpty(), qPrintable(pwned().join(u' ')));
        TargetWindow other(login, QStringLiteral("kv_target"), QStringLiteral("wayland"));
        QVERIFY(other.isReady());
        startsKeyvane(login, program, QStringLiteral("hostile-login"));
        QVERIFY2(pwned().isEmpty(), qPrintable(pwned().join(u' ')));
    }

    // The user's only sway configuration is i3's (~/.i3/config): Setup adds its line there and
    // makes no other, so at the next login sway, looking for its configuration itself, still
    // reads the user's, and the key starts Keyvane there.
    void i3ConfigurationStaysInForce()
    {
        const QString home = m_desktop->userHome() + QStringLiteral("/i3-user");
        const QString i3 = home + QStringLiteral("/.i3/config");
        const QByteArray users = SwayDesktop::ownLines() + "# the user's own\nset $mod Mod4\n";
        QVERIFY(QDir().mkpath(home + QStringLiteral("/.i3")));
        QVERIFY(writeFile(i3, users));
        QVERIFY(m_desktop->giveToUser(home));
        QProcessEnvironment paths;
        paths.insert(QStringLiteral("HOME"), home);
        paths.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        install(paths, QStringLiteral("i3"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(readAll(i3).startsWith(users) && readAll(i3).contains("\ninclude "),
                 readAll(i3).constData());
        QVERIFY(!QFile::exists(home + QStringLiteral("/.config/sway/config")));

        const auto login = SwayDesktop::login(home);
        QVERIFY2(login->isReady(), qPrintable(login->error()));
        TargetWindow target(*login, QStringLiteral("kv_target"), QStringLiteral("wayland"));
        QVERIFY(target.isReady());
        startsKeyvane(*login, home + QStringLiteral("/Kvane/Kvane"), QStringLiteral("i3-login"));
    }

    // An install folder whose path sway cannot take as it is (a backslash): Setup binds nothing,
    // changes nothing of the user's configuration, and says why in its last box.
    void pathSwayCannotHoldIsRefused()
    {
        const QString base = m_desktop->userHome();
        const QString home = base + QStringLiteral("/back\\slash");
        const QString configHome = base + QStringLiteral("/refused-config");
        const QString config = configHome + QStringLiteral("/sway/config");
        const QByteArray users = "set $mod Mod4\n";
        const QProcessEnvironment paths = userPaths(home, configHome, users);
        if (QTest::currentTestFailed())
            return;
        install(paths, QStringLiteral("refused"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QFileInfo(home + QStringLiteral("/Kvane/Kvane")).isExecutable());
        QCOMPARE(readAll(config), users);
        QVERIFY(!QFile::exists(configHome + QStringLiteral("/sway/keyvane.conf")));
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

    // A Wayland module in a program folder other users can write may have been planted: it is
    // never loaded, and the unsupported-system window says why instead of a password window.
    void moduleInAFolderOthersCanWriteIsRefused()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString program = copyProgram(folder, QStringLiteral(KV_KVANE_PATH));
        QVERIFY(!program.isEmpty());
        QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::Permissions(0x7777)));
        startsOnlyTheUnsupportedSystemWindow(program, QStringLiteral("planted-module"));
    }

    // A Wayland module of another version (left by an older install, say) is never called
    // into: the unsupported-system window says so, naming the file, instead of a password
    // window.
    void moduleOfAnotherVersionIsRefused()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString program = copyProgram(folder, QStringLiteral(KV_KVANE_PATH));
        QVERIFY(!program.isEmpty());
        const QString module = folder.filePath(QLatin1String(kv::wayland_module::kFileName));
        QVERIFY(QFile::remove(module));
        QVERIFY(QFile::copy(QStringLiteral(KV_OTHERABI_MODULE_PATH), module));
        startsOnlyTheUnsupportedSystemWindow(program, QStringLiteral("other-version-module"));
    }

private:
    // Keyvane started from program shows its unsupported-system window and no password window;
    // the window is screenshot as shot.
    void startsOnlyTheUnsupportedSystemWindow(const QString &program, const QString &shot)
    {
        QProcess *kvane = m_desktop->start(program, {});
        QVERIFY(kvane);
        QVERIFY2(m_desktop->waitForWindow(QStringLiteral("^Unknown OS Error 32$"),
                                          Desktop::Match::Name, 15000),
                 "no unsupported-system window");
        QVERIFY(!m_desktop->waitForWindow(screen::kKeyvaneTitle, Desktop::Match::Name, 500));
        QVERIFY(m_desktop->screenshot(shotPath(shot)));
        kvane->terminate();
        QVERIFY(kvane->waitForFinished(10000));
    }

    // A page that keeps what it receives in a box and checks every key's position (the DOM's
    // code) against its character, as pages that handle keys themselves do; its title tells:
    // "kvpage typing <received> <matching> missing <code points> extra <code points>", "kvpage done", or "kvpage refused <code:key>...".
    static bool writeChromiumPage(const QString &path, const QString &expected)
    {
        QStringList codePoints;
        for (const char32_t c : expected.toUcs4())
            codePoints << QString::number(c);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QStringLiteral(R"(<!doctype html><html><head><meta charset="utf-8">
<title>kvpage waiting</title></head><body><textarea id="box" autofocus></textarea><script>
const expected = String.fromCodePoint(%1);
const box = document.getElementById('box');
const refused = [];
const characterKey = /^(Digit\d|Key[A-Z]|Minus|Equal|BracketLeft|BracketRight|Semicolon|Quote|Backquote|Backslash|Comma|Period|Slash|IntlBackslash|Space)$/;
const modifierKey = /^(ShiftLeft|ShiftRight|AltLeft|AltRight|ControlLeft|ControlRight)$/;
function show() {
  const got = box.value;
  let state;
  if (refused.length) state = 'refused ' + refused.join(' ');
  else if (got === expected) state = 'done';
  else {
    let i = 0;
    while (i < got.length && got[i] === expected[i]) ++i;
    const hex = t => [...t].map(c => c.codePointAt(0).toString(16)).join(',');
    const missing = [...expected].filter(c => !got.includes(c)).join('');
    const extra = [...got].filter(c => !expected.includes(c)).join('');
    state = 'typing ' + got.length + ' ' + i + ' missing ' + hex(missing) + ' extra ' + hex(extra);
  }
  document.title = 'kvpage ' + state;
}
box.addEventListener('keydown', e => {
  if ([...e.key].length === 1) { if (!characterKey.test(e.code)) refused.push(e.code + ':' + e.key); }
  else if (e.key === 'Tab') { if (e.code !== 'Tab') refused.push(e.code + ':Tab'); e.preventDefault(); box.setRangeText('	', box.selectionStart, box.selectionEnd, 'end'); }
  else if (e.key === 'Enter') { if (e.code !== 'Enter') refused.push(e.code + ':Enter'); }
  else if (['Shift', 'AltGraph', 'Alt', 'Control'].includes(e.key)) { if (!modifierKey.test(e.code)) refused.push(e.code + ':' + e.key); }
  else refused.push(e.code + ':' + e.key);
  setTimeout(show, 0);
});
box.addEventListener('input', show);
show();
</script></body></html>)")
                       .arg(codePoints.join(u','))
                       .toUtf8());
        return file.flush();
    }

    // Runs the setup of the build's setup folder as the desktop's user with the environment's
    // overrides, driven with the keys: "I Agree", hotkey Q, OK, and OK in its last box, which is
    // shot as shot-complete.
    void install(const QProcessEnvironment &overrides, const QString &shot)
    {
        const QString setupFolder = m_desktop->userHome() + QStringLiteral("/Setup");
        if (!QFile::exists(setupFolder + QStringLiteral("/setup"))) {
            QVERIFY(QDir().mkpath(setupFolder));
            for (const char *name : {"setup", "Kvane", "libkvprint.so", "libkvwayland.so",
                                     "libvanecut.so", "kvhotkey", "Readme.txt"})
                QVERIFY2(QFile::copy(QStringLiteral(KV_SETUP_FOLDER "/") + QLatin1String(name),
                                     setupFolder + QLatin1Char('/') + QLatin1String(name)),
                         name);
            QVERIFY(m_desktop->giveToUser(setupFolder));
        }
        QProcess *setup
            = m_desktop->startAsUser(setupFolder + QStringLiteral("/setup"), {}, overrides);
        QVERIFY(setup);
        QVERIFY2(m_desktop->waitForWindow(kSetupTitle, Desktop::Match::Name, 15000),
                 "no installer");
        QVERIFY(m_desktop->screenshot(shotPath(shot + QStringLiteral("-agreement"))));
        QVERIFY(m_desktop->pressKeys(QStringLiteral("alt+a")));
        // The setup window: the hotkey box is the second stop from the first control.
        QTest::qWait(1000);
        QVERIFY(m_desktop->pressKeys(QStringLiteral("Tab")));
        QVERIFY(m_desktop->pressKeys(QStringLiteral("Tab")));
        QVERIFY(m_desktop->pressKeys(QStringLiteral("ctrl+a")));
        QVERIFY(m_desktop->typeText(QStringLiteral("q")));
        QVERIFY(m_desktop->screenshot(shotPath(shot + QStringLiteral("-window"))));
        QVERIFY(m_desktop->pressKeys(QStringLiteral("alt+o")));
        QVERIFY2(m_desktop->waitForWindow(QStringLiteral("^Setup Complete$"), Desktop::Match::Name,
                                          30000),
                 "the installer's last box did not come");
        QVERIFY(m_desktop->screenshot(shotPath(shot + QStringLiteral("-complete"))));
        QVERIFY(m_desktop->pressKeys(QStringLiteral("Return")));
        QVERIFY(setup->state() == QProcess::NotRunning || setup->waitForFinished(10000));
        QCOMPARE(setup->exitCode(), 0);
    }

    // A home folder and a configuration folder of the desktop's user, the latter with a sway
    // configuration of the user's; the environment that makes Setup use them.
    QProcessEnvironment userPaths(const QString &home, const QString &configHome,
                                  const QByteArray &users)
    {
        QProcessEnvironment paths;
        [&] {
            QVERIFY(QDir().mkpath(home) && QDir().mkpath(configHome + QStringLiteral("/sway")));
            QVERIFY(writeFile(configHome + QStringLiteral("/sway/config"), users));
            QVERIFY(m_desktop->giveToUser(home) && m_desktop->giveToUser(configHome));
        }();
        paths.insert(QStringLiteral("HOME"), home);
        paths.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        return paths;
    }

    // Ctrl+Alt+Q on the desktop starts the program at that path for its first run, which is then
    // declined ("I Disagree").
    void startsKeyvane(SwayDesktop &desktop, const QString &program, const QString &shot)
    {
        QVERIFY(desktop.pressKeys(QStringLiteral("ctrl+alt+q")));
        const auto agreement
            = desktop.waitForWindow(screen::kAgreementTitle, Desktop::Match::Name, 15000);
        QVERIFY(desktop.screenshot(shotPath(shot)));
        QVERIFY2(agreement, "Ctrl+Alt+Q did not start Keyvane");
        QVERIFY2(processOf(program) != 0, "the running Keyvane is not the installed one");
        QVERIFY(desktop.pressKeys(QStringLiteral("alt+d")));
        QTRY_COMPARE_WITH_TIMEOUT(processOf(program), 0, 10000);
    }

    // The files a command in a path would have made, wherever it ran.
    QStringList pwned() const
    {
        QStringList found;
        // sway and what it starts work in the test's folder; an include runs where its file is.
        for (const QString &folder : {QDir::currentPath(), m_desktop->userHome()}) {
            QDirIterator files(folder, {QStringLiteral("KVPWNED")}, QDir::Files | QDir::Hidden,
                               QDirIterator::Subdirectories);
            while (files.hasNext())
                found << files.next();
        }
        return found;
    }

    // A program folder with Keyvane and a password file of one entry; Keyvane started over
    // the focused window, as by its hotkey.
    QProcess *startKeyvane(const QString &user, const QString &password, const QString &script,
                           bool oldFormat = false)
    {
        return startKeyvane({kv::Entry {"Mail", codePageBytes(user), codePageBytes(password),
                                        codePageBytes(script), {}, 'P'}},
                            oldFormat);
    }
    // The same with these entries; an old-format file (of an earlier build) when oldFormat.
    QProcess *startKeyvane(const std::vector<kv::Entry> &entries, bool oldFormat = false)
    {
        m_folder = std::make_unique<QTemporaryDir>();
        if (!m_folder->isValid())
            return nullptr;
        const QString program = copyProgram(*m_folder, QStringLiteral(KV_KVANE_PATH));
        kv::Holders h;
        h.txtAdmin = kAdmin;
        h.txtQuestion = "Pet?";
        h.txtAnswer = "Rex";
        for (const kv::Entry &entry : entries)
            h.lstDesc.push_back(kv::entryline::build(entry));
        const QString file = m_folder->filePath("Pw.kvn");
        if (program.isEmpty()
            || !(oldFormat ? writeOldPassFile(file, h) : writePassFile(file, h)).ok)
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
