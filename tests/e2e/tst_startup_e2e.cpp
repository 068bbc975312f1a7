// Starting and ending the real program on a private X desktop: the first run through the
// agreement and first-time setup, unlocking with a wrong then the right password, Escape in the
// password window, a file that needs no password, and the toolkit's messages from the start.
// Each journey copies Kvane into a fresh program folder, where it keeps its Pw.kvn.

#include "Journey.h"

#include "store/EntryLine.h"
#include "store/FixedValues.h"
#include "store/Holders.h"
#include "store/PassFile.h"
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

private:
    // Starts the program copied into the journey's folder.
    QProcess *startKvane();
    void writeFile(const std::string &key, const std::string &defaults);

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

    const QByteArray bytes = readAll(m_passFile);
    QCOMPARE(bytes.count("\r\n"), 8);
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

QTEST_MAIN(TestStartupE2E)
#include "tst_startup_e2e.moc"
