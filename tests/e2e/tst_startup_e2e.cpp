// Starting and ending the real program on a private X desktop: the first run through the
// agreement and first-time setup, unlocking with a wrong then the right password, Escape in the
// password window, a file that needs no password, and the toolkit's messages from the start.
// The protected file: made by a first run and sent from at the next start, converted from a file
// of an earlier build with its recovery answer, recovered, and refused when its header was
// changed (the new boxes are photographed into the screenshots folder).
// Each journey copies Kvane into a fresh program folder, where it keeps its Pw.kvn.

#include "Journey.h"
#include "TargetWindow.h"

#include "password/PassFileHeader.h"
#include "store/EntryLine.h"
#include "store/FixedValues.h"
#include "store/Holders.h"
#include "store/PassFile.h"
#include "store/ProtectedFormat.h"
#include "support/MuteSocket.h"
#include "support/ReadOnlyFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace kv::e2e;
using namespace kv::e2e::screen;

namespace
{

constexpr const char *kPassword = "secret1";

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

constexpr const char *kQuestion = "First pet?";
constexpr const char *kAnswer = "Rex";
// The startup password window's "I Forgot My Password".
const QPoint kForgot = centre(120, 720, 1815, 300);
// What the one entry of oneEntry() sends.
const QString kSent = QStringLiteral("alice\tS3cret!x");

// A list of one entry under the journeys' password, question and answer.
kv::Holders oneEntry()
{
    kv::Holders h;
    h.txtAdmin = kPassword;
    h.txtQuestion = kQuestion;
    h.txtAnswer = kAnswer;
    h.lstDesc.push_back(kv::entryline::build(
        {"Mail", "alice", "S3cret!x", "{@USER@}  {TAB}  {@PASSWORD@}", {}, 'P'}));
    return h;
}

// Reddish pixels of the Caps Lock line's maroon text in the password window's picture, within
// the strip between the password box and the buttons.
int capsLockLinePixels(const QString &png)
{
    const QImage image(png);
    const QRect strip(1080 / 15, 495 / 15, 1815 / 15, 225 / 15);
    int count = 0;
    for (int y = strip.top(); y <= strip.bottom() && y < image.height(); ++y)
        for (int x = strip.left(); x <= strip.right() && x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > c.green() + 40 && c.red() > c.blue() + 40;
        }
    return count;
}

} // namespace

class TestStartupE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstRunCreatesThePasswordFileAtExit();
    void wrongThenRightPasswordReachesTheMainWindow();
    void capsLockLineInThePasswordWindow();
    void escapeEndsWithoutTouchingTheFile();
    void fileWithoutPasswordOpensDirectly();
    void toolkitMessagesOfTheStartAreKept();
    void unlockedSecretsNeverReachACoreFile();
    void failedSaveNeverTrapsTheUser();
    void compositorThatNeverAnswersHoldsNoStart_data();
    void compositorThatNeverAnswersHoldsNoStart();
    void firstRunMakesAProtectedFileThatSends();
    void oldFileIsConvertedAndSends();
    void recoveryShowsThePassword();
    void changedHeaderIsRefused();

private:
    // Starts the program copied into the journey's folder.
    QProcess *startKvane();
    void writeFile(const std::string &key, const std::string &defaults);
    // The file in the program folder: protected, with or without a recovery slot, and opened
    // by the password.
    void verifyProtected(bool recovery);
    // Starts the program from the target window, unlocks and sends the one entry: the target
    // receives exactly the entry, and the program ends.
    void unlockAndSendInto(TargetWindow &target);

    std::unique_ptr<XDesktop> m_desktop;
    std::optional<Journey> m_journey;
    std::unique_ptr<QTemporaryDir> m_folder;
    QProcess *m_kvane = nullptr;
    QString m_passFile;
};

void TestStartupE2E::initTestCase()
{
    if (XDesktop::missingTools().isEmpty())
        m_desktop = std::make_unique<XDesktop>();
    KV_REQUIRE_DESKTOP(m_desktop);
    m_journey.emplace(*m_desktop);
    QDir().mkpath(QStringLiteral(KV_SCREENSHOT_DIR));
}

void TestStartupE2E::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(!copyProgram(*m_folder, QStringLiteral(KV_KVANE_PATH)).isEmpty());
    m_passFile = m_folder->filePath(QStringLiteral("Pw.kvn"));
}

void TestStartupE2E::cleanup()
{
    // A journey that failed half-way must not leave its windows in the next one's way.
    if (m_kvane && m_kvane->state() != QProcess::NotRunning) {
        m_kvane->kill();
        m_kvane->waitForFinished(5000);
    }
    m_kvane = nullptr;
    m_desktop->setLock(QStringLiteral("Caps_Lock"), false);
}

QProcess *TestStartupE2E::startKvane()
{
    m_kvane = m_desktop->start(m_folder->filePath(QStringLiteral("Kvane")), {});
    return m_kvane;
}

void TestStartupE2E::writeFile(const std::string &key, const std::string &defaults)
{
    kv::Holders h;
    h.txtAdmin = key;
    h.txtQuestion = "Question?";
    h.txtAnswer = "Answer";
    h.txtDefaults = defaults;
    h.lstDesc.push_back(kv::entryline::build({ "Bank", "me", "pw", "{@USER@}", {}, 'P' }));
    const kv::SaveResult saved = writePassFile(m_passFile, h);
    QVERIFY2(saved.ok, saved.error.c_str());
}

void TestStartupE2E::firstRunCreatesThePasswordFileAtExit()
{
    QProcess *kvane = startKvane();
    QVERIFY(kvane);
    m_journey->firstRun(QString::fromLatin1(kPassword));

    const auto main = m_desktop->waitForWindow(kMainTitle);
    QVERIFY(main);
    // The empty list, on taking the focus, points the user to Setup.
    if (m_desktop->waitForWindow(kKeyvaneTitle, XDesktop::Match::Name, 2000))
        m_journey->answer(kKeyvaneTitle, {});
    QVERIFY(!QFile::exists(m_passFile));
    m_journey->shoot(*main, QStringLiteral("send-mode"));
    QVERIFY(m_journey->click(*main, kExit));
    QVERIFY(Journey::finished(kvane));

    // The program's own file is protected, and opens with the password under the real key
    // derivation.
    QVERIFY(kv::protectedformat::looksProtected(readAll(m_passFile).toStdString()));
    kv::Holders back;
    back.txtPath = QFile::encodeName(m_passFile).toStdString();
    back.txtAdmin = kPassword;
    QCOMPARE(kv::LoadPassFile(back), kv::LoadResult::GoodPassword);
    QVERIFY(!back.chkOldFormat);
    struct stat st {
    };
    QCOMPARE(::stat(QFile::encodeName(m_passFile).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
}

void TestStartupE2E::wrongThenRightPasswordReachesTheMainWindow()
{
    writeFile(kPassword, "100000");
    QProcess *kvane = startKvane();
    QVERIFY(kvane);
    auto ask = m_journey->waitAndFocus(kKeyvaneTitle);
    QVERIFY(ask);
    QVERIFY(m_desktop->typeText(QStringLiteral("wrong11")));
    QVERIFY(m_desktop->pressKeys({ QStringLiteral("Return") }));
    const auto retry = m_journey->waitAndFocus(QStringLiteral("^Incorrect Password$"));
    QVERIFY(retry);
    QVERIFY(m_desktop->pressKeys({ QStringLiteral("Return") })); // Yes: try again

    ask = m_journey->waitAndFocus(kKeyvaneTitle);
    QVERIFY(ask);
    QVERIFY(m_desktop->typeText(QString::fromLatin1(kPassword)));
    m_journey->shoot(*ask, QStringLiteral("password-window"));
    QVERIFY(m_desktop->pressKeys({ QStringLiteral("Return") }));

    const auto main = m_journey->waitAndFocus(kMainTitle);
    QVERIFY(main);
    QVERIFY(m_journey->click(*main, kSetup));
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->geometry(*main)->width(), (7170 - 90) / 15, 5000);
    m_journey->shoot(*main, QStringLiteral("setup-mode"));
    QVERIFY(m_journey->click(*main, kClose));
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->geometry(*main)->width(), (3105 - 90) / 15, 5000);
    QVERIFY(m_journey->click(*main, kExit));
    QVERIFY(Journey::finished(kvane));
}

// Caps Lock on when the password window opens: the line under the box says so, and goes when
// the user presses Caps Lock (the X server's lock state, followed while the window is open).
void TestStartupE2E::capsLockLineInThePasswordWindow()
{
    writeFile(kPassword, "100000");
    QVERIFY(m_desktop->setLock(QStringLiteral("Caps_Lock"), true));
    QProcess *kvane = startKvane();
    QVERIFY(kvane);
    const auto ask = m_journey->waitAndFocus(kKeyvaneTitle);
    QVERIFY(ask);
    const QString on = QStringLiteral(KV_SCREENSHOT_DIR "/password-caps-lock.png");
    m_journey->shoot(*ask, QStringLiteral("password-caps-lock"));
    QVERIFY2(capsLockLinePixels(on) > 20, "no Caps Lock line under the box");

    // The user presses Caps Lock in the box.
    QVERIFY(m_desktop->pressKeys({QStringLiteral("Caps_Lock")}));
    QVERIFY(!m_desktop->lockIsOn(QStringLiteral("Caps_Lock")));
    const QString off = QStringLiteral(KV_SCREENSHOT_DIR "/password-caps-lock-off.png");
    QTRY_VERIFY_WITH_TIMEOUT(
        (m_journey->shoot(*ask, QStringLiteral("password-caps-lock-off")), capsLockLinePixels(off) == 0),
        5000);
    QVERIFY(m_desktop->typeText(QString::fromLatin1(kPassword)));
    QVERIFY(m_desktop->pressKeys({QStringLiteral("Return")}));
    const auto main = m_journey->waitAndFocus(kMainTitle);
    QVERIFY(main);
    QVERIFY(m_journey->click(*main, kExit));
    QVERIFY(Journey::finished(kvane));
}

void TestStartupE2E::escapeEndsWithoutTouchingTheFile()
{
    writeFile(kPassword, "100000");
    const QByteArray before = readAll(m_passFile);
    QProcess *kvane = startKvane();
    QVERIFY(kvane);
    QVERIFY(m_journey->waitAndFocus(kKeyvaneTitle));
    QVERIFY(m_desktop->pressKeys({ QStringLiteral("Escape") }));
    QVERIFY(Journey::finished(kvane));
    QCOMPARE(kvane->exitCode(), 0);
    QCOMPARE(readAll(m_passFile), before);
}

void TestStartupE2E::fileWithoutPasswordOpensDirectly()
{
    writeFile(std::string(kv::fixed::kNoPasswordKey), "101000");
    QProcess *kvane = startKvane();
    QVERIFY(kvane);
    const auto main = m_journey->waitAndFocus(kMainTitle);
    QVERIFY(main);
    QVERIFY2(!m_desktop->waitForWindow(kKeyvaneTitle, XDesktop::Match::Name, 500),
             "no password window");
    QVERIFY(m_journey->click(*main, kExit));
    QVERIFY(Journey::finished(kvane));
}

// Started as a user starts it, with the toolkit's platform left to its default (the journeys
// name it), the program asks for X11 with a windowless fallback and checks afterwards which one
// started. Its window shows, and the toolkit's messages while it started, held until then, are
// passed on: none is lost.
void TestStartupE2E::toolkitMessagesOfTheStartAreKept()
{
    writeFile(kPassword, "100000");
    QProcessEnvironment environment = m_desktop->environment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
    QProcess kvane;
    kvane.setProcessEnvironment(environment);
    kvane.start(m_folder->filePath(QStringLiteral("Kvane")), {});
    QVERIFY(m_journey->waitAndFocus(kKeyvaneTitle));
    QVERIFY(m_desktop->pressKeys({QStringLiteral("Escape")}));
    QVERIFY(Journey::finished(&kvane));
    // The X11 platform plugin is loaded while the toolkit starts, and says so (it says so
    // again at the end, as it is unloaded).
    const QString messages = QString::fromLocal8Bit(kvane.readAllStandardError());
    QVERIFY2(messages.contains(QStringLiteral("libqxcb.so\" loaded library")),
             qPrintable(messages.left(2000)));
}

// A Wayland display left in the environment whose compositor takes the connection and never
// answers (hung, or stopped): the program and the installer each still show their first window
// on the X display, after the compositor's time is up.
void TestStartupE2E::compositorThatNeverAnswersHoldsNoStart_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("firstWindow");
    QTest::newRow("Kvane") << QString() << kKeyvaneTitle;
    QTest::newRow("setup") << QStringLiteral(KV_SETUP_FOLDER "/setup")
                           << QStringLiteral("^Keyvane Setup$");
}
void TestStartupE2E::compositorThatNeverAnswersHoldsNoStart()
{
    QFETCH(QString, program);
    QFETCH(QString, firstWindow);
    writeFile(kPassword, "100000");
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    const kv::test::MuteSocket mute(runtime.filePath(QStringLiteral("wayland-9")).toStdString(),
                                    false);
    QVERIFY(mute.listening());
    QProcessEnvironment environment = m_desktop->environment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-9"));
    QProcess started;
    started.setProcessEnvironment(environment);
    started.start(program.isEmpty() ? m_folder->filePath(QStringLiteral("Kvane")) : program, {});
    QVERIFY(started.waitForStarted());
    const auto window = m_desktop->waitForWindow(firstWindow, Desktop::Match::Name, 20000);
    QVERIFY2(window, "no first window: the start waits on the compositor");
    started.kill();
    started.waitForFinished(10000);
}

// A crash after the unlock, with core files allowed by whoever started the program, writes no
// core file: the program drops its core limit to zero and becomes non-dumpable at once.
void TestStartupE2E::unlockedSecretsNeverReachACoreFile()
{
    const rlimit unlimited { RLIM_INFINITY, RLIM_INFINITY };
    rlimit saved {};
    QCOMPARE(::getrlimit(RLIMIT_CORE, &saved), 0);
    if (::setrlimit(RLIMIT_CORE, &unlimited) != 0)
        QSKIP("core files cannot be allowed here, so their absence would prove nothing");
    writeFile(kPassword, "100000");
    QProcess *kvane = startKvane();
    ::setrlimit(RLIMIT_CORE, &saved);
    QVERIFY(kvane);
    QVERIFY(m_journey->waitAndFocus(kKeyvaneTitle));
    QVERIFY(m_desktop->typeText(QString::fromLatin1(kPassword)));
    QVERIFY(m_desktop->pressKeys({ QStringLiteral("Return") }));
    QVERIFY(m_journey->waitAndFocus(kMainTitle));

    const QString proc = QStringLiteral("/proc/%1/").arg(kvane->processId());
    const QString limits = QString::fromLatin1(readAll(proc + QStringLiteral("limits")));
    static const QRegularExpression coreLine(QStringLiteral("Max core file size +(\\S+) +(\\S+)"));
    const QRegularExpressionMatch core = coreLine.match(limits);
    QVERIFY2(core.hasMatch(), qPrintable(limits));
    QCOMPARE(core.captured(1), QStringLiteral("0"));
    QCOMPARE(core.captured(2), QStringLiteral("0"));

    const QString cwd = QFileInfo(proc + QStringLiteral("cwd")).symLinkTarget();
    const QStringList before = QDir(cwd).entryList({ QStringLiteral("core*") }, QDir::Files);
    // SIGABRT, as a failed assertion or std::terminate() gives: a signal that dumps core, and
    // one the sanitizer build leaves to the kernel (it reports a SIGSEGV itself and exits).
    QVERIFY(::kill(pid_t(kvane->processId()), SIGABRT) == 0);
    QVERIFY(Journey::finished(kvane));
    QCOMPARE(kvane->exitStatus(), QProcess::CrashExit);
    QCOMPARE(QDir(cwd).entryList({ QStringLiteral("core*") }, QDir::Files), before);
    QCOMPARE(QDir(m_folder->path()).entryList({ QStringLiteral("core*") }, QDir::Files),
        QStringList());
}

// A Pw.kvn that refuses writes: "&Close" and the window manager's close each report the
// failure and ask; No (the default, Return) stays, Yes goes on; the file is never touched.
void TestStartupE2E::failedSaveNeverTrapsTheUser()
{
    writeFile(kPassword, "100000");
    const QByteArray before = readAll(m_passFile);
    kv::test::ReadOnlyFile readOnly(m_passFile.toStdString());
    if (!readOnly.active())
        QSKIP("this system cannot make a file refuse writes");
    QProcess *kvane = startKvane();
    QVERIFY(kvane);
    QVERIFY(m_journey->waitAndFocus(kKeyvaneTitle));
    QVERIFY(m_desktop->typeText(QString::fromLatin1(kPassword)));
    QVERIFY(m_desktop->pressKeys({ QStringLiteral("Return") }));
    const auto main = m_journey->waitAndFocus(kMainTitle);
    QVERIFY(main);
    QVERIFY(m_journey->click(*main, kSetup));
    const int setupWidth = (7170 - 90) / 15;
    const int sendWidth = (3105 - 90) / 15;
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->geometry(*main)->width(), setupWidth, 5000);

    const QString failedTitle = QStringLiteral("^Passwords Not Saved$");
    const auto answerFailure = [&](const QString &key, const QString &shot) {
        const auto box = m_journey->waitAndFocus(failedTitle);
        QVERIFY2(box, "the failure is reported");
        if (!shot.isEmpty())
            m_journey->shoot(*box, shot);
        QVERIFY(m_desktop->pressKeys({ key }));
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_desktop->waitForWindow(failedTitle, XDesktop::Match::Name, 100), 5000);
    };
    // "&Close": No stays in setup mode, Yes goes back to send mode.
    QVERIFY(m_journey->click(*main, kClose));
    answerFailure(QStringLiteral("Return"), QStringLiteral("save-failed-close"));
    QVERIFY(m_desktop->activate(*main));
    QCOMPARE(m_desktop->geometry(*main)->width(), setupWidth);
    QVERIFY(m_journey->click(*main, kClose));
    answerFailure(QStringLiteral("alt+y"), {});
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->geometry(*main)->width(), sendWidth, 5000);

    // The window manager's close: the changes are still pending, so it asks again.
    QVERIFY(m_desktop->activate(*main));
    QVERIFY(m_desktop->pressKeys({ QStringLiteral("alt+F4") }));
    answerFailure(QStringLiteral("Return"), QStringLiteral("save-failed-exit"));
    QVERIFY2(!kvane->waitForFinished(500), "No keeps the program");
    QVERIFY(m_desktop->activate(*main));
    QVERIFY(m_desktop->pressKeys({ QStringLiteral("alt+F4") }));
    answerFailure(QStringLiteral("alt+y"), {});
    QVERIFY(Journey::finished(kvane));
    QCOMPARE(kvane->exitStatus(), QProcess::NormalExit);
    QCOMPARE(readAll(m_passFile), before);
}

void TestStartupE2E::verifyProtected(bool recovery)
{
    const std::filesystem::path path = QFile::encodeName(m_passFile).toStdString();
    const auto header = kv::readStoredHeader(path);
    QVERIFY2(header && header->isProtected, "the file is written in the protected format");
    QCOMPARE(header->hasRecovery, recovery);
    struct stat st { };
    QCOMPARE(::stat(path.c_str(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    kv::Holders saved;
    saved.txtPath = path;
    saved.txtAdmin = kPassword;
    QCOMPARE(kv::LoadPassFile(saved), kv::LoadResult::GoodPassword);
    QCOMPARE(saved.lstDesc.size(), std::size_t(1));
}

void TestStartupE2E::unlockAndSendInto(TargetWindow &target)
{
    target.clear();
    target.activate();
    QVERIFY(startKvane());
    m_journey->unlockAndSend(QString::fromLatin1(kPassword), QStringLiteral("m"));
    QCOMPARE(target.waitForText(kSent), kSent);
    QVERIFY(Journey::finished(m_kvane));
}

void TestStartupE2E::firstRunMakesAProtectedFileThatSends()
{
    const Journey &j = *m_journey;
    QProcess *kvane = startKvane();
    QVERIFY(kvane);
    const auto main = j.firstRunIntoSetupMode(QString::fromLatin1(kPassword));
    QVERIFY(main);
    j.addEntry(*main, QStringLiteral("Mail"), QStringLiteral("alice"), QStringLiteral("S3cret!x"));
    j.leaveSetupMode(*main);
    QVERIFY(j.click(*main, kExit));
    QVERIFY(Journey::finished(kvane));
    verifyProtected(true);

    TargetWindow target(*m_desktop);
    QVERIFY(target.isReady());
    unlockAndSendInto(target);
}

void TestStartupE2E::oldFileIsConvertedAndSends()
{
    const Journey &j = *m_journey;
    QVERIFY(writeOldPassFile(m_passFile, oneEntry()).ok);
    TargetWindow target(*m_desktop);
    QVERIFY(target.isReady());
    QVERIFY(startKvane());
    j.answer(kKeyvaneTitle, QString::fromLatin1(kPassword));
    const auto told = j.waitAndFocus(QStringLiteral("^Password File Protection$"));
    QVERIFY2(told, "the user is told about the conversion");
    j.shoot(*told, QStringLiteral("conversion-told"));
    j.key(QStringLiteral("Return"));
    const auto asked = j.waitAndFocus(QStringLiteral("^Password Recovery$"));
    QVERIFY2(asked, "the recovery answer is asked for");
    j.shoot(*asked, QStringLiteral("conversion-answer"));
    j.type(QString::fromLatin1(kAnswer));
    j.key(QStringLiteral("Return"));
    const auto main = j.waitAndFocus(kMainTitle);
    QVERIFY(main);
    QVERIFY(j.click(*main, kFirstRow));
    j.key(QStringLiteral("Return"));
    j.answer(QStringLiteral("^Send\\?$"), {});
    QCOMPARE(target.waitForText(kSent), kSent);
    QVERIFY(Journey::finished(m_kvane));
    // The send ended the program through its save: the file is converted, with recovery.
    verifyProtected(true);
    const kv::Recovery recovered
        = kv::recoverPassword(QFile::encodeName(m_passFile).toStdString(), kAnswer);
    QCOMPARE(int(recovered.result), int(kv::Recovery::Result::Recovered));
    QCOMPARE(recovered.password, std::string(kPassword));

    // The next start opens the protected file without a word about converting.
    unlockAndSendInto(target);
}

void TestStartupE2E::recoveryShowsThePassword()
{
    const Journey &j = *m_journey;
    QVERIFY(writePassFile(m_passFile, oneEntry()).ok);
    QVERIFY(startKvane());
    const auto window = j.waitAndFocus(kKeyvaneTitle);
    QVERIFY(window);
    QVERIFY(j.click(*window, kForgot));
    // The question's box bears the program's title too: the window of that title that is not
    // the password window.
    std::optional<WindowId> asked;
    for (int tries = 0; !asked && tries < 100; ++tries) {
        const auto found = m_desktop->run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
             kKeyvaneTitle});
        for (const QByteArray &line : found.out.split('\n'))
            if (const WindowId id = line.trimmed().toULong(); id != 0 && id != *window)
                asked = id;
        if (!asked)
            QTest::qWait(100);
    }
    QVERIFY2(asked && m_desktop->activate(*asked), "the question is asked");
    j.shoot(*asked, QStringLiteral("recovery-question"));
    j.type(QString::fromLatin1(kAnswer));
    j.key(QStringLiteral("Return"));
    const auto shown = j.waitAndFocus(QStringLiteral("^Password Recovery$"));
    QVERIFY2(shown, "the password is shown");
    j.shoot(*shown, QStringLiteral("recovery-password-shown"));
    j.key(QStringLiteral("Return"));
    // The password was filled in: OK alone unlocks.
    QVERIFY(m_desktop->activate(*window));
    j.key(QStringLiteral("Return"));
    const auto main = j.waitAndFocus(kMainTitle);
    QVERIFY2(main, "the recovered password unlocks");
    QVERIFY(j.click(*main, kExit));
    QVERIFY(Journey::finished(m_kvane));
}

void TestStartupE2E::changedHeaderIsRefused()
{
    const Journey &j = *m_journey;
    QVERIFY(writePassFile(m_passFile, oneEntry()).ok);
    QByteArray bytes = readAll(m_passFile);
    const qsizetype at = bytes.indexOf(kQuestion);
    QVERIFY(at > 0);
    bytes[at] = 'f'; // "first pet?"
    {
        QFile changed(m_passFile);
        QVERIFY(changed.open(QIODevice::WriteOnly));
        changed.write(bytes);
    }
    QVERIFY(startKvane());
    j.answer(kKeyvaneTitle, QString::fromLatin1(kPassword));
    const auto refused = j.waitAndFocus(QStringLiteral("^Password File Changed$"));
    QVERIFY2(refused, "the changed header is told");
    j.shoot(*refused, QStringLiteral("header-changed"));
    j.key(QStringLiteral("Return"));
    QVERIFY(Journey::finished(m_kvane));
    QVERIFY(!m_desktop->waitForWindow(kMainTitle, XDesktop::Match::Name, 500));
    QCOMPARE(readAll(m_passFile), bytes);
}

QTEST_MAIN(TestStartupE2E)
#include "tst_startup_e2e.moc"
