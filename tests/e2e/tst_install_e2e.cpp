// The install journey on a private X desktop, as a new user makes it: the installer from the
// setup folder (agreement, hotkey "q", OK, no restart) puts Keyvane into ~/Kvane/ with its
// desktop entry and the hotkey listener; Ctrl+Alt+Q in another window then starts Keyvane for its
// first run, and later, with Caps Lock on, for a send into that window. Installing again keeps
// the password file. Home, data, config and runtime folders are fresh temporary ones.

#include "Journey.h"
#include "TargetWindow.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace kv::e2e;
using namespace kv::e2e::screen;

namespace {

const QString kSetupTitle = QStringLiteral("^Keyvane Setup$");
constexpr const char *kPassword = "secret1";

// The installer's windows.
const QPoint kSetupAgree = centre(6240, 5160, 1095, 375);
// The hotkey box's edit part, left of its drop-down arrow.
const QPoint kHotkeyBox = QPoint((240 + 5640) / 15 + 8, (2880 + 120 + 315 / 2) / 15);
const QPoint kSetupOK = centre(5640, 3720, 1095, 375);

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

    std::unique_ptr<XDesktop> m_desktop;
    std::optional<Journey> m_journey;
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
    m_journey.emplace(*m_desktop);
    QDir().mkpath(QStringLiteral(KV_SCREENSHOT_DIR));
    for (const char *name : {"setup", "Kvane", "libkvprint.so", "libkvwayland.so", "libvanecut.so",
                             "kvhotkey", "Readme.txt"})
        QVERIFY2(QFile::exists(QStringLiteral(KV_SETUP_FOLDER "/") + QLatin1String(name)), name);
}

void TestInstallE2E::install(const QString &letter, const QString &shots)
{
    const Journey &j = *m_journey;
    QProcess *setup = m_desktop->start(QStringLiteral(KV_SETUP_FOLDER "/setup"), {});
    QVERIFY(setup);
    const auto agreement = j.waitAndFocus(kSetupTitle);
    QVERIFY(agreement);
    j.shoot(*agreement, shots + QStringLiteral("-agreement"));
    QVERIFY(j.click(*agreement, kSetupAgree));

    const auto window = j.waitForOther(kSetupTitle, *agreement);
    QVERIFY(window);
    QVERIFY(j.click(*window, kHotkeyBox));
    j.key(QStringLiteral("ctrl+a"));
    j.type(letter);
    j.shoot(*window, shots + QStringLiteral("-window"));
    QVERIFY(j.click(*window, kSetupOK));

    const auto done = j.waitAndFocus(QStringLiteral("^Setup Complete$"), 30000);
    QVERIFY2(done, "the installer's last box did not come");
    j.shoot(*done, shots + QStringLiteral("-complete"));
    j.key(QStringLiteral("Return"));
    QVERIFY(Journey::finished(setup));
    QCOMPARE(setup->exitCode(), 0);
}

void TestInstallE2E::installThenHotkeyStartsKeyvane()
{
    const Journey &j = *m_journey;
    install(QStringLiteral("q"), QStringLiteral("install"));
    if (QTest::currentTestFailed())
        return;

    // The files, in a folder private to the user; the entries; the listener holding Ctrl+Alt+Q.
    const QString folder = m_home + QStringLiteral("/Kvane");
    QCOMPARE(modeOf(folder), 0700u);
    QVERIFY(QFileInfo(folder + QStringLiteral("/Kvane")).isExecutable());
    QVERIFY(QFileInfo(folder + QStringLiteral("/kvhotkey")).isExecutable());
    QVERIFY(QFile::exists(folder + QStringLiteral("/libkvprint.so")));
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
    j.key(QStringLiteral("ctrl+alt+q"));
    QVERIFY2(m_desktop->waitForWindow(kAgreementTitle, XDesktop::Match::Name, 15000),
             "Ctrl+Alt+Q did not bring up Keyvane");
    j.firstRun(QString::fromLatin1(kPassword));
    QVERIFY(!QFile::exists(library));
    const auto main = m_desktop->waitForWindow(kMainTitle);
    QVERIFY(main);
    j.confirmIfShown(kKeyvaneTitle);

    // One entry, then exit: the password file is written into the install folder.
    j.enterSetupMode(*main);
    j.addEntry(*main, QStringLiteral("Bank"), QStringLiteral("me"), QStringLiteral("pw1"));
    j.leaveSetupMode(*main);
    QVERIFY(j.click(*main, kExit));
    const QString passFile = folder + QStringLiteral("/Pw.kvn");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(passFile), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_desktop->waitForWindow(kMainTitle, XDesktop::Match::Name, 200),
                             10000);

    // The next start, from the target with Caps Lock on: the hotkey still works, and the send
    // types exactly the entry.
    QVERIFY(target.activate());
    QVERIFY(m_desktop->setLock(QStringLiteral("Caps_Lock"), true));
    j.key(QStringLiteral("ctrl+alt+q"));
    const auto unlock = j.waitAndFocus(kKeyvaneTitle, 15000);
    QVERIFY2(unlock, "Ctrl+Alt+Q with Caps Lock on did not bring up Keyvane");
    // The password is typed as the user would, with Caps Lock off again.
    QVERIFY(m_desktop->setLock(QStringLiteral("Caps_Lock"), false));
    QVERIFY(m_desktop->typeText(QString::fromLatin1(kPassword)));
    j.key(QStringLiteral("Return"));
    const auto again = j.waitAndFocus(kMainTitle);
    QVERIFY(again);
    // The send itself happens with Caps Lock on again.
    QVERIFY(m_desktop->setLock(QStringLiteral("Caps_Lock"), true));
    QVERIFY(j.click(*again, kFirstRow));
    j.key(QStringLiteral("Return"));
    j.answer(QStringLiteral("^Send\\?$"), {});
    QCOMPARE(target.waitForText(QStringLiteral("me\tpw1")), QStringLiteral("me\tpw1"));
    QVERIFY(m_desktop->setLock(QStringLiteral("Caps_Lock"), false));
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
