// The settings window with the real program: settings chosen there, a no-password start and a
// changed password all survive the exit and shape the next start.

#include "Journey.h"

#include "store/EntryLine.h"
#include "store/Holders.h"
#include "store/PassFile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv::e2e;
using namespace kv::e2e::screen;

namespace
{

// The anchors matter: without the closing $ the pattern would also match the "Settings and
// Defaults still open.." message that minimisedComesBackWhenCalled answers.
const QString kSettingsTitle = QStringLiteral("^Settings and Defaults$");
constexpr const char *kPassword = "secret1";

// Main window.
// Settings window: check boxes by their box, options inside their frames.
const QPoint kLongList = centre(120, 750, 240, 255);
const QPoint kNoPassword = centre(120, 1020, 240, 255);
const QPoint kLargeDescription = centre(120, 1290, 240, 255);
// Third column, fourth row of the skin options: x = 120 + 120 + 2 * 660 = 1560, y = 1620 + 270 + 3
// * 375 = 3015. Option 11 comes back as the hex digit B in the saved defaults and as ImageB.bmp on
// screen.
const QPoint kSkin11 = centre(120 + 120 + 2 * 660, 1620 + 270 + 3 * 375, 580, 325);
// Four rows of 300 below the first option, y = 3120; counted from zero it is option 4, the 4 in
// "110B41".
const QPoint kMaroon = centre(2400 + 180, 1620 + 300 + 4 * 300, 400, 255);
const QPoint kChangePass = centre(2295, 4050, 2040, 345);
const QPoint kOK = centre(2295, 4890, 2040, 375);
// Startup password window.
const QPoint kForgot = centre(120, 720, 1815, 300);

} // namespace

// Each test gets a fresh folder with the program and a two-entry password file from init(), then
// runs one pattern: startKvane(), openSettings(), clicks in the settings window, closeAndExit().
// Results are checked from outside, by reading the written file with readFile() or by starting the
// program again on the same folder. The desktop and journey are shared by the tests, while folder
// and process belong to one test.
class TestSettingsE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void chosenSettingsShapeTheNextStart();
    void startWithoutPassword();
    void changedPassword();
    void closedByTheWindowManagerKeepsTheChoices();
    void minimisedComesBackWhenCalled();

private:
    QProcess *startKvane();
    // Unlocks (when a password is given), enters setup mode and opens the settings window.
    std::optional<WindowId> openSettings(const QString &password, WindowId *main);
    // Closes setup mode and exits; the program ends and the file is written.
    void closeAndExit(WindowId main, bool longList = false);
    // "E&xit" in send mode ends the program.
    void exitFromSendMode(WindowId main, bool longList = false);
    kv::Holders readFile(const std::string &password);

    std::unique_ptr<XDesktop> m_desktop;
    // Built on *m_desktop, so it is declared after it and destroyed before it.
    std::optional<Journey> m_journey;
    std::unique_ptr<QTemporaryDir> m_folder;
    // The latest run only. cleanup() kills no other, so a test must see one run end before it
    // starts the next.
    QProcess *m_kvane = nullptr;
};

void TestSettingsE2E::initTestCase()
{
    if (XDesktop::missingTools().isEmpty())
        m_desktop = std::make_unique<XDesktop>();
    // Must stand before the first dereference: m_desktop is still null when tools are missing.
    KV_REQUIRE_DESKTOP(m_desktop);
    m_journey.emplace(*m_desktop);
    QDir().mkpath(QStringLiteral(KV_SCREENSHOT_DIR));
}

void TestSettingsE2E::init()
{
    // Replacing the pointer deletes the previous test's folder; cleanup() has already stopped a
    // program still running from it.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(!copyProgram(*m_folder, QStringLiteral(KV_KVANE_PATH)).isEmpty());
    kv::Holders h;
    h.txtAdmin = kPassword;
    h.txtQuestion = "Question?";
    h.txtAnswer = "Answer";
    // Two entries, so that startWithoutPassword can tell by the count that the list survived a
    // rewrite of the file.
    for (const char *d : { "Bank", "Mail" })
        h.lstDesc.push_back(kv::entryline::build({ d, "me", "pw", "{@USER@}", {}, 'P' }));
    const kv::SaveResult saved = writePassFile(m_folder->filePath(QStringLiteral("Pw.kvn")), h);
    QVERIFY2(saved.ok, saved.error.c_str());
}

void TestSettingsE2E::cleanup()
{
    // Only a test that stopped early leaves the program running; a complete one has already seen
    // it exit.
    if (m_kvane && m_kvane->state() != QProcess::NotRunning) {
        m_kvane->kill();
        m_kvane->waitForFinished(5000);
    }
    m_kvane = nullptr;
}

QProcess *TestSettingsE2E::startKvane()
{
    m_kvane = m_desktop->start(m_folder->filePath(QStringLiteral("Kvane")), {});
    return m_kvane;
}

// Returns the settings window, or nothing as soon as one step fails. An empty password means that
// no startup window is expected. *main is written only once setup mode has been clicked, and the
// main window is left in setup mode.
std::optional<WindowId> TestSettingsE2E::openSettings(const QString &password, WindowId *main)
{
    if (!password.isEmpty()) {
        const auto unlock = m_journey->waitAndFocus(kKeyvaneTitle);
        if (!unlock || !m_desktop->typeText(password)
            || !m_desktop->pressKeys({ QStringLiteral("Return") }))
            return std::nullopt;
    }
    const auto window = m_journey->waitAndFocus(kMainTitle);
    if (!window || !m_journey->click(*window, kSetup))
        return std::nullopt;
    *main = *window;
    // Gives the main window time to change to its setup layout, where the settings button is.
    QTest::qWait(300);
    if (!m_journey->click(*window, kSettings))
        return std::nullopt;
    return m_journey->waitAndFocus(kSettingsTitle);
}

// Needs the main window in setup mode and the settings window gone, since Close is refused while
// that is open. longList must match the setting now in force, because it decides the height and
// button position expected afterwards.
void TestSettingsE2E::closeAndExit(WindowId main, bool longList)
{
    QVERIFY(m_desktop->activate(main));
    QVERIFY(m_journey->click(main, kClose));
    // Send mode is recognised by its narrow width, (3105 - 90) / 15 = 201 pixels.
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->geometry(main)->width(), (3105 - 90) / 15, 5000);
    exitFromSendMode(main, longList);
}

void TestSettingsE2E::exitFromSendMode(WindowId main, bool longList)
{
    // The buttons sit under the list, which the long list makes taller.
    const QPoint exit(kExit.x(), ((longList ? 5760 : 2760) + 150) / 15);
    // Waits for the final height before clicking, or the click could land where the button is not
    // yet. Long list: height (6900 - 375) / 15 = 435, button at y = (5760 + 150) / 15 = 394. Short
    // list: 3650 / 15 = 243 in whole pixels, button at 194.
    QTRY_COMPARE_WITH_TIMEOUT(
        m_desktop->geometry(main)->height(), ((longList ? 6900 : 4025) - 375) / 15, 5000);
    QVERIFY(m_desktop->activate(main));
    QTest::qWait(300);
    QVERIFY(m_journey->click(main, exit));
    // The picture is taken before the comparison below, which leaves the function when it fails.
    if (!Journey::finished(m_kvane))
        m_desktop->screenshot(QStringLiteral(KV_SCREENSHOT_DIR "/settings-e2e-no-exit.png"));
    QCOMPARE(m_kvane->state(), QProcess::NotRunning);
}

// Reads the file as the program would, with path and password set before the load. A load that
// fails empties the list, so a wrong password shows up as zero entries.
kv::Holders TestSettingsE2E::readFile(const std::string &password)
{
    kv::Holders h;
    h.txtPath = m_folder->filePath(QStringLiteral("Pw.kvn")).toStdString();
    h.txtAdmin = password;
    const bool good = kv::LoadPassFile(h) == kv::LoadResult::GoodPassword;
    if (!good)
        h.lstDesc.clear();
    return h;
}

void TestSettingsE2E::chosenSettingsShapeTheNextStart()
{
    QVERIFY(startKvane());
    WindowId main = 0;
    const auto settings = openSettings(QString::fromLatin1(kPassword), &main);
    QVERIFY(settings);
    QVERIFY(m_journey->click(*settings, kSkin11));
    QVERIFY(m_journey->click(*settings, kMaroon));
    QVERIFY(m_journey->click(*settings, kLongList));
    QVERIFY(m_journey->click(*settings, kLargeDescription));
    m_journey->shoot(*settings, QStringLiteral("settings-window"));
    m_journey->shoot(main, QStringLiteral("skinned-setup-mode"));
    QVERIFY(m_journey->click(*settings, kOK));
    // Each probe looks for 100 ms, repeated for up to 5 s until the window is gone; Close would be
    // refused before that.
    QTRY_VERIFY_WITH_TIMEOUT(!m_desktop->waitForWindow(kSettingsTitle, XDesktop::Match::Name, 100),
        5000);
    closeAndExit(main, true);
    // The second digit is the long list, B the skin, 4 the colour and the last 1 the large
    // description. closedByTheWindowManagerKeepsTheChoices leaves the last box alone and gets 0
    // there.
    QCOMPARE(readFile(kPassword).txtDefaults, std::string("110B41"));

    // The next start: the long list and the skin.
    QVERIFY(startKvane());
    m_journey->answer(kKeyvaneTitle, QString::fromLatin1(kPassword));
    const auto again = m_journey->waitAndFocus(kMainTitle);
    QVERIFY(again);
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->geometry(*again)->height(), (6900 - 375) / 15, 5000);
    m_journey->shoot(*again, QStringLiteral("skinned-send-mode"));
    const QImage shown(QStringLiteral(KV_SCREENSHOT_DIR "/skinned-send-mode.png"));
    // The bitmap is taken as 125 by 118 pixels. Point (127, 2) lies past the first tile and must
    // equal tile pixel (127 % 125, 2) = (2, 2).
    const QImage tile(QStringLiteral(KV_SOURCE_DIR "/resources/skins/ImageB.bmp"));
    QVERIFY(!shown.isNull() && !tile.isNull());
    // The window's top-left corner shows the tile's, and the tile repeats after its width.
    for (const QPoint p : { QPoint(2, 2), QPoint(3, 5), QPoint(127, 2) })
        QCOMPARE(QColor(shown.pixel(p)), QColor(tile.pixel(p.x() % 125, p.y() % 118)));
    exitFromSendMode(*again, true);
}

void TestSettingsE2E::startWithoutPassword()
{
    QVERIFY(startKvane());
    WindowId main = 0;
    auto settings = openSettings(QString::fromLatin1(kPassword), &main);
    QVERIFY(settings);
    QVERIFY(m_journey->click(*settings, kNoPassword));
    // Ticked, the box comes with its warning beside OK.
    m_journey->shoot(*settings, QStringLiteral("settings-no-password-warning"));
    QVERIFY(m_journey->click(*settings, kOK));
    closeAndExit(main);

    // No password window: the main window comes up directly.
    QVERIFY(startKvane());
    settings = openSettings({}, &main);
    QVERIFY(settings);
    QVERIFY(!m_desktop->waitForWindow(kKeyvaneTitle, XDesktop::Match::Name, 200));
    // Unchecking asks for a new password, question and answer.
    QVERIFY(m_journey->click(*settings, kNoPassword));
    QVERIFY(m_journey->click(*settings, kOK));
    m_journey->answer(QStringLiteral("^Enter Password$"), QStringLiteral("fresh42"));
    m_journey->answer(kKeyvaneTitle, {});
    m_journey->answer(QStringLiteral("^Password Recovery$"), {}); // the question as it was
    m_journey->answer(QStringLiteral("^Answer to Question$"), QStringLiteral("Fresh answer"));
    closeAndExit(main);
    const kv::Holders h = readFile("fresh42");
    QCOMPARE(h.txtDefaults, std::string("100000"));
    QCOMPARE(h.txtQuestion, std::string("Question?"));
    QCOMPARE(h.lstDesc.size(), std::size_t(2));
}

void TestSettingsE2E::changedPassword()
{
    QVERIFY(startKvane());
    WindowId main = 0;
    const auto settings = openSettings(QString::fromLatin1(kPassword), &main);
    QVERIFY(settings);
    QVERIFY(m_journey->click(*settings, kChangePass));
    m_journey->answer(QStringLiteral("^Enter Password$"), QStringLiteral("changed9"));
    m_journey->answer(kKeyvaneTitle, {});
    const auto question = m_journey->waitAndFocus(QStringLiteral("^Password Recovery$"));
    QVERIFY(question);
    // Selects the old question so that the typed one replaces it; startWithoutPassword skips this
    // and keeps the old text.
    QVERIFY(m_desktop->pressKeys({ QStringLiteral("ctrl+a") }));
    m_journey->answer(QStringLiteral("^Password Recovery$"), QStringLiteral("New question?"));
    m_journey->answer(QStringLiteral("^Answer to Question$"), QStringLiteral("New answer"));
    m_journey->answer(QStringLiteral("^Password Changed$"), {});
    QVERIFY(m_desktop->activate(*settings));
    QVERIFY(m_journey->click(*settings, kOK));
    closeAndExit(main);

    // The old password is refused.
    QVERIFY(startKvane());
    m_journey->answer(kKeyvaneTitle, QString::fromLatin1(kPassword));
    m_journey->answer(QStringLiteral("^Incorrect Password$"), {}); // Yes: try again
    // Recovery with the new answer fills in the new password, which opens the program.
    const auto unlock = m_journey->waitAndFocus(kKeyvaneTitle);
    QVERIFY(unlock);
    QVERIFY(m_journey->click(*unlock, kForgot));
    // The prompt is not waited for by title. Keys go to whichever window has the focus, so the
    // pause lets the prompt take it first.
    QTest::qWait(800);
    QVERIFY(m_desktop->typeText(QStringLiteral("New answer")));
    QVERIFY(m_desktop->pressKeys({ QStringLiteral("Return") }));
    m_journey->answer(QStringLiteral("^Password Recovery$"), {});
    QVERIFY(m_desktop->activate(*unlock));
    // Return alone, with nothing typed: the program opens only if recovery filled in the new
    // password.
    QVERIFY(m_desktop->pressKeys({ QStringLiteral("Return") }));
    const auto opened = m_desktop->waitForWindow(kMainTitle);
    QVERIFY(opened);
    // The file was written when the previous run exited, so it can be read while this one is still
    // open.
    QCOMPARE(readFile("changed9").txtQuestion, std::string("New question?"));
    exitFromSendMode(*opened);
}

// The window manager's close button on the settings window, which offers one although the
// window asks for none: the choices shown are written back as by OK, and survive the exit.
void TestSettingsE2E::closedByTheWindowManagerKeepsTheChoices()
{
    QVERIFY(startKvane());
    WindowId main = 0;
    const auto settings = openSettings(QString::fromLatin1(kPassword), &main);
    QVERIFY(settings);
    QVERIFY(m_journey->click(*settings, kSkin11));
    QVERIFY(m_journey->click(*settings, kMaroon));
    QVERIFY(m_journey->click(*settings, kLongList));
    QVERIFY(m_desktop->closeWindow(*settings));
    QTRY_VERIFY_WITH_TIMEOUT(!m_desktop->waitForWindow(kSettingsTitle, XDesktop::Match::Name, 100),
                             5000);
    m_journey->shoot(main, QStringLiteral("settings-closed-by-window-manager"));
    // The long list is the send layout Close leads to.
    closeAndExit(main, true);
    QCOMPARE(readFile(kPassword).txtDefaults, std::string("110B40"));
}

// Minimised settings window: Close on the main window tells the user to close it first and
// brings it back; so does "Settings & Defaults".
void TestSettingsE2E::minimisedComesBackWhenCalled()
{
    QVERIFY(startKvane());
    WindowId main = 0;
    const auto settings = openSettings(QString::fromLatin1(kPassword), &main);
    QVERIFY(settings);
    QVERIFY(m_desktop->minimiseWindow(*settings));
    // Must be seen to vanish first; otherwise the later wait for it to be viewable could succeed
    // before anything had brought it back.
    QTRY_VERIFY_WITH_TIMEOUT(!m_desktop->isViewable(*settings), 5000);

    QVERIFY(m_desktop->activate(main));
    QVERIFY(m_journey->click(main, kClose));
    m_journey->answer(QStringLiteral("^Settings and Defaults still open\\.\\.$"), {});
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop->isViewable(*settings), 5000);
    // Being viewable is not enough: the window must also have the focus, so the user can go on in
    // it at once.
    QVERIFY(m_desktop->waitForFocus(*settings));
    m_journey->shoot(*settings, QStringLiteral("settings-back-after-close"));

    QVERIFY(m_desktop->minimiseWindow(*settings));
    QTRY_VERIFY_WITH_TIMEOUT(!m_desktop->isViewable(*settings), 5000);
    // The refused Close left the main window in setup mode, so its settings button is still there
    // to click.
    QVERIFY(m_desktop->activate(main));
    QVERIFY(m_journey->click(main, kSettings));
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop->isViewable(*settings), 5000);
    QVERIFY(m_desktop->waitForFocus(*settings));

    // Closes the settings window for good, so that the Close in closeAndExit() goes through this
    // time.
    QVERIFY(m_journey->click(*settings, kOK));
    QTRY_VERIFY_WITH_TIMEOUT(!m_desktop->waitForWindow(kSettingsTitle, XDesktop::Match::Name, 100),
                             5000);
    closeAndExit(main);
}

QTEST_MAIN(TestSettingsE2E)
#include "tst_settings_e2e.moc"
