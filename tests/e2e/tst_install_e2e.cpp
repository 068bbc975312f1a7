// The install journey on a private X desktop, as a new user makes it: the installer from the
// setup folder (agreement, hotkey "q", OK, no restart) puts Keyvane into ~/Kvane/ with its
// desktop entry and the hotkey listener; Ctrl+Alt+Q in another window then starts Keyvane for its
// first run, and later, with Caps Lock on, for a send into that window. Installing again keeps
// the password file. Home, data, config and runtime folders are fresh temporary ones.

#include "TargetWindow.h"
#include "XDesktop.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace kv::e2e;

namespace {

const QString kSetupTitle = QStringLiteral("^Keyvane Setup$");
const QString kMainTitle = QStringLiteral("^Keyvane  -  V\\. 1\\.52$");
const QString kAgreementTitle = QStringLiteral("^Keyvane  -  Version 1\\.52$");
constexpr const char *kPassword = "secret1";

// Centre of a control placed at left, top with width × height twips, in client pixels.
QPoint centre(int left, int top, int width, int height)
{
    return {(left + width / 2) / 15, (top + height / 2) / 15};
}
// The installer's windows.
const QPoint kSetupAgree = centre(6240, 5160, 1095, 375);
// The hotkey box's edit part, left of its drop-down arrow.
const QPoint kHotkeyBox = QPoint((240 + 5640) / 15 + 8, (2880 + 120 + 315 / 2) / 15);
const QPoint kSetupOK = centre(5640, 3720, 1095, 375);
// Keyvane's windows.
const QPoint kAgree = centre(5640, 5160, 1695, 375);
const QPoint kExit = centre(120, 2760, 735, 300);
const QPoint kSetup = centre(960, 2760, 735, 300);
const QPoint kClose = centre(5880, 120, 735, 300);
const QPoint kUserId = centre(3000, 3000, 1335, 285);
const QPoint kPass = centre(4440, 3000, 1335, 285);
const QPoint kFirstRow = QPoint(120 / 15 + 40, 120 / 15 + 8);

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

unsigned modeOf(const QString &path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777)
                                                                 : 0u;
}

} // namespace

class TestInstallE2E : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void installThenHotkeyStartsKeyvane();

private:
    // Runs the installer from the setup folder through agreement, hotkey letter, OK and No.
    void install(const QString &letter, const QString &shots);
    std::optional<WindowId> waitAndFocus(const QString &title, int ms = 10000);
    // Waits for a window of that title other than the one given.
    std::optional<WindowId> waitForOther(const QString &title, WindowId other);
    void answer(const QString &title, const QString &text);
    bool click(WindowId window, QPoint position);
    void type(const QString &text);
    void key(const QString &key);
    void confirmIfShown(const QString &title);
    void shoot(WindowId window, const QString &name);

    std::unique_ptr<XDesktop> m_desktop;
    QTemporaryDir m_user;
    QString m_home;
};

void TestInstallE2E::initTestCase()
{
    QVERIFY(m_user.isValid());
    // A fresh user: every program started from here (the installer, the listener it starts,
    // Keyvane started by the listener) sees only these folders.
    m_home = m_user.filePath(QStringLiteral("home"));
    const QString runtime = m_user.filePath(QStringLiteral("run"));
    for (const QString &folder : {m_home, runtime, m_user.filePath(QStringLiteral("data")),
                                  m_user.filePath(QStringLiteral("config"))})
        QVERIFY(QDir().mkpath(folder));
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", QFile::encodeName(m_home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_user.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_user.filePath(QStringLiteral("config"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    if (XDesktop::missingTools().isEmpty())
        m_desktop = std::make_unique<XDesktop>();
    KV_REQUIRE_DESKTOP(m_desktop);
    QDir().mkpath(QStringLiteral(KV_SCREENSHOT_DIR));
    for (const char *name : {"setup", "Kvane", "libvanecut.so", "kvhotkey", "Readme.txt"})
        QVERIFY2(QFile::exists(QStringLiteral(KV_SETUP_FOLDER "/") + QLatin1String(name)), name);
}

std::optional<WindowId> TestInstallE2E::waitAndFocus(const QString &title, int ms)
{
    const auto window = m_desktop->waitForWindow(title, XDesktop::Match::Name, ms);
    if (window && !m_desktop->activate(*window))
        return std::nullopt;
    return window;
}

std::optional<WindowId> TestInstallE2E::waitForOther(const QString &title, WindowId other)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        const auto window = m_desktop->waitForWindow(title, XDesktop::Match::Name, 1000);
        if (window && *window != other && m_desktop->activate(*window))
            return window;
        QTest::qWait(100);
    }
    return std::nullopt;
}

void TestInstallE2E::answer(const QString &title, const QString &text)
{
    const auto box = waitAndFocus(title);
    QVERIFY2(box, qPrintable(title));
    if (!text.isEmpty())
        QVERIFY(m_desktop->typeText(text));
    QVERIFY(m_desktop->pressKeys({QStringLiteral("Return")}));
}

bool TestInstallE2E::click(WindowId window, QPoint position)
{
    m_desktop->run(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
    const bool clicked = m_desktop->click(window, position);
    QTest::qWait(150);
    return clicked;
}

void TestInstallE2E::type(const QString &text)
{
    QVERIFY(m_desktop->typeText(text));
    QTest::qWait(150);
}

void TestInstallE2E::key(const QString &key)
{
    QVERIFY(m_desktop->pressKeys({key}));
    QTest::qWait(150);
}

void TestInstallE2E::confirmIfShown(const QString &title)
{
    if (const auto box = waitAndFocus(title, 1500)) {
        QVERIFY(m_desktop->pressKeys({QStringLiteral("Return")}));
        QTest::qWait(200);
    }
}

void TestInstallE2E::shoot(WindowId window, const QString &name)
{
    QTest::qWait(300); // let the window finish painting
    const QString png = QStringLiteral(KV_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
    const auto shot = m_desktop->run(QStringLiteral("import"),
                                     {QStringLiteral("-window"), QString::number(window), png});
    QVERIFY2(shot.ok(), shot.err.constData());
}

void TestInstallE2E::install(const QString &letter, const QString &shots)
{
    QProcess *setup = m_desktop->start(QStringLiteral(KV_SETUP_FOLDER "/setup"), {});
    QVERIFY(setup);
    const auto agreement = waitAndFocus(kSetupTitle);
    QVERIFY(agreement);
    shoot(*agreement, shots + QStringLiteral("-agreement"));
    QVERIFY(click(*agreement, kSetupAgree));

    const auto window = waitForOther(kSetupTitle, *agreement);
    QVERIFY(window);
    QVERIFY(click(*window, kHotkeyBox));
    key(QStringLiteral("ctrl+a"));
    type(letter);
    shoot(*window, shots + QStringLiteral("-window"));
    QVERIFY(click(*window, kSetupOK));

    const auto done = waitAndFocus(QStringLiteral("^Setup Complete$"), 30000);
    QVERIFY2(done, "the installer's last question did not come");
    shoot(*done, shots + QStringLiteral("-complete"));
    key(QStringLiteral("alt+n"));
    QVERIFY(setup->state() == QProcess::NotRunning || setup->waitForFinished(10000));
    QCOMPARE(setup->exitCode(), 0);
}

void TestInstallE2E::installThenHotkeyStartsKeyvane()
{
    install(QStringLiteral("q"), QStringLiteral("install"));
    if (QTest::currentTestFailed())
        return;

    // The files, in a folder private to the user; the entries; the listener holding Ctrl+Alt+Q.
    const QString folder = m_home + QStringLiteral("/Kvane");
    QCOMPARE(modeOf(folder), 0700u);
    QVERIFY(QFileInfo(folder + QStringLiteral("/Kvane")).isExecutable());
    QVERIFY(QFileInfo(folder + QStringLiteral("/kvhotkey")).isExecutable());
    QVERIFY(QFile::exists(folder + QStringLiteral("/Readme.txt")));
    QVERIFY(QFile::exists(m_user.filePath(QStringLiteral("data/applications/Keyvane.desktop"))));
    QVERIFY(QFile::exists(m_user.filePath(QStringLiteral("config/autostart/kvhotkey.desktop"))));
    const auto listening
        = m_desktop->run(folder + QStringLiteral("/kvhotkey"),
                         {QStringLiteral("--status"), QStringLiteral("Keyvane.desktop"),
                          QStringLiteral("--timeout"), QStringLiteral("3000")});
    QVERIFY2(listening.ok(), listening.err.constData());
    const QString library = m_user.filePath(QStringLiteral("run/KVNTemp/libvanecut.so"));
    QVERIFY(QFile::exists(library));

    // First run, from the hotkey: the agreement, then the first-time setup.
    TargetWindow target(*m_desktop);
    QVERIFY(target.isReady());
    key(QStringLiteral("ctrl+alt+q"));
    const auto agreement = waitAndFocus(kAgreementTitle, 15000);
    QVERIFY2(agreement, "Ctrl+Alt+Q did not bring up Keyvane");
    QVERIFY(click(*agreement, kAgree));
    answer(QStringLiteral("^First Time Setup - Enter Password$"), QString::fromLatin1(kPassword));
    QVERIFY(!QFile::exists(library));
    answer(QStringLiteral("^Keyvane$"), {});
    answer(QStringLiteral("^Password Recovery$"), QStringLiteral("Question?"));
    answer(QStringLiteral("^Answer to Question$"), QStringLiteral("Answer"));
    const auto main = m_desktop->waitForWindow(kMainTitle);
    QVERIFY(main);
    confirmIfShown(QStringLiteral("^Keyvane$"));

    // One entry, then exit: the password file is written into the install folder.
    QVERIFY(m_desktop->activate(*main));
    QVERIFY(click(*main, kSetup));
    answer(QStringLiteral("^Tip$"), {});
    QVERIFY(m_desktop->activate(*main));
    type(QStringLiteral("Bank"));
    QVERIFY(click(*main, kUserId));
    type(QStringLiteral("me"));
    QVERIFY(click(*main, kPass));
    type(QStringLiteral("pw1"));
    key(QStringLiteral("Return"));
    QVERIFY(click(*main, kClose));
    confirmIfShown(QStringLiteral("^Read Carefully Please$"));
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->geometry(*main)->width(), (3105 - 90) / 15, 5000);
    QVERIFY(click(*main, kExit));
    const QString passFile = folder + QStringLiteral("/Pw.kvn");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(passFile), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_desktop->waitForWindow(kMainTitle, XDesktop::Match::Name, 200),
                             10000);

    // The next start, from the target with Caps Lock on: the hotkey still works, and the send
    // types exactly the entry.
    QVERIFY(target.activate());
    QVERIFY(m_desktop->setLock(QStringLiteral("Caps_Lock"), true));
    key(QStringLiteral("ctrl+alt+q"));
    const auto unlock = waitAndFocus(QStringLiteral("^Keyvane$"), 15000);
    QVERIFY2(unlock, "Ctrl+Alt+Q with Caps Lock on did not bring up Keyvane");
    // The password is typed as the user would, with Caps Lock off again.
    QVERIFY(m_desktop->setLock(QStringLiteral("Caps_Lock"), false));
    QVERIFY(m_desktop->typeText(QString::fromLatin1(kPassword)));
    key(QStringLiteral("Return"));
    const auto again = waitAndFocus(kMainTitle);
    QVERIFY(again);
    QVERIFY(click(*again, kFirstRow));
    key(QStringLiteral("Return"));
    answer(QStringLiteral("^Send\\?$"), {});
    QCOMPARE(target.waitForText(QStringLiteral("me\tpw1")), QStringLiteral("me\tpw1"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_desktop->waitForWindow(kMainTitle, XDesktop::Match::Name, 200),
                             10000);

    // Installing again over it keeps the password file byte for byte.
    const QByteArray before = readAll(passFile);
    QVERIFY(!before.isEmpty());
    install(QStringLiteral("q"), QStringLiteral("reinstall"));
    QCOMPARE(readAll(passFile), before);
    QCOMPARE(modeOf(passFile), 0600u);
}

QTEST_MAIN(TestInstallE2E)
#include "tst_install_e2e.moc"
