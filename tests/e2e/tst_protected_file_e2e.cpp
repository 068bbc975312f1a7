// The protected password file with the real program on a private X desktop: a first run makes
// one and the next start sends from it; a file of an earlier build is converted with its
// recovery answer and sends, and the next start opens the protected file; recovery shows the
// password; a header changed by one byte is refused with its own message. The new boxes are
// photographed into the screenshots folder.

#include "Journey.h"
#include "TargetWindow.h"

#include "password/PassFileHeader.h"
#include "store/EntryLine.h"
#include "store/Holders.h"
#include "store/PassFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

#include <sys/stat.h>

using namespace kv::e2e;
using namespace kv::e2e::screen;

namespace {

constexpr const char *kPassword = "Tr0ub4dor&3";
constexpr const char *kQuestion = "First pet?";
constexpr const char *kAnswer = "Rex";
// The startup password window's "I Forgot My Password".
const QPoint kForgot = centre(120, 720, 1815, 300);

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

kv::Holders oneEntry()
{
    kv::Holders h;
    h.txtAdmin = kPassword;
    h.txtQuestion = kQuestion;
    h.txtAnswer = kAnswer;
    h.lstDesc.push_back(kv::entryline::build({"Mail", "alice", "S3cret!x", "{@USER@}  {TAB}  "
                                              "{@PASSWORD@}", {}, 'P'}));
    return h;
}

} // namespace

class TestProtectedFileE2E : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstRunMakesAProtectedFileThatSends();
    void oldFileIsConvertedAndSends();
    void recoveryShowsThePassword();
    void changedHeaderIsRefused();

private:
    QProcess *startKvane();
    // The file at the program folder: protected, with or without a recovery slot, and opened
    // by the password.
    void verifyProtected(bool recovery);
    // Picks the only entry of the list window and sends it (Return, then "Send?").
    void sendFirstEntry(WindowId main);

    std::unique_ptr<XDesktop> m_desktop;
    std::optional<Journey> m_journey;
    std::unique_ptr<QTemporaryDir> m_folder;
    QProcess *m_kvane = nullptr;
    QString m_passFile;
};

void TestProtectedFileE2E::initTestCase()
{
    if (XDesktop::missingTools().isEmpty())
        m_desktop = std::make_unique<XDesktop>();
    KV_REQUIRE_DESKTOP(m_desktop);
    m_journey.emplace(*m_desktop);
    QDir().mkpath(QStringLiteral(KV_SCREENSHOT_DIR));
}

void TestProtectedFileE2E::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(!copyProgram(*m_folder, QStringLiteral(KV_KVANE_PATH)).isEmpty());
    m_passFile = m_folder->filePath(QStringLiteral("Pw.kvn"));
}

void TestProtectedFileE2E::cleanup()
{
    if (m_kvane && m_kvane->state() != QProcess::NotRunning) {
        m_kvane->kill();
        m_kvane->waitForFinished(5000);
    }
    m_kvane = nullptr;
}

QProcess *TestProtectedFileE2E::startKvane()
{
    m_kvane = m_desktop->start(m_folder->filePath(QStringLiteral("Kvane")), {});
    return m_kvane;
}

void TestProtectedFileE2E::verifyProtected(bool recovery)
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

void TestProtectedFileE2E::sendFirstEntry(WindowId main)
{
    QVERIFY(m_desktop->activate(main));
    QVERIFY(m_journey->click(main, kFirstRow));
    m_journey->key(QStringLiteral("Return"));
    m_journey->answer(QStringLiteral("^Send\\?$"), {});
}

void TestProtectedFileE2E::firstRunMakesAProtectedFileThatSends()
{
    const Journey &j = *m_journey;
    QProcess *kvane = startKvane();
    QVERIFY(kvane);
    j.firstRun(QString::fromLatin1(kPassword));
    const auto main = m_desktop->waitForWindow(kMainTitle);
    QVERIFY(main);
    j.confirmIfShown(kKeyvaneTitle);
    j.enterSetupMode(*main);
    j.addEntry(*main, QStringLiteral("Mail"), QStringLiteral("alice"), QStringLiteral("S3cret!x"));
    j.leaveSetupMode(*main);
    QVERIFY(j.click(*main, kExit));
    QVERIFY(Journey::finished(kvane));
    verifyProtected(true);

    TargetWindow target(*m_desktop);
    QVERIFY(target.isReady());
    QVERIFY(startKvane());
    j.unlockAndSend(QString::fromLatin1(kPassword), QStringLiteral("m"));
    QCOMPARE(target.waitForText(QStringLiteral("alice\tS3cret!x")),
             QStringLiteral("alice\tS3cret!x"));
    QVERIFY(Journey::finished(m_kvane));
}

void TestProtectedFileE2E::oldFileIsConvertedAndSends()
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
    sendFirstEntry(*main);
    QCOMPARE(target.waitForText(QStringLiteral("alice\tS3cret!x")),
             QStringLiteral("alice\tS3cret!x"));
    QVERIFY(Journey::finished(m_kvane));
    // The send ended the program through its save: the file is converted, with recovery.
    verifyProtected(true);
    const kv::Recovery recovered
        = kv::recoverPassword(QFile::encodeName(m_passFile).toStdString(), kAnswer);
    QCOMPARE(int(recovered.result), int(kv::Recovery::Result::Recovered));
    QCOMPARE(recovered.password, std::string(kPassword));

    // The next start opens the protected file without a word about converting.
    target.clear();
    target.activate();
    QVERIFY(startKvane());
    j.unlockAndSend(QString::fromLatin1(kPassword), QStringLiteral("m"));
    QCOMPARE(target.waitForText(QStringLiteral("alice\tS3cret!x")),
             QStringLiteral("alice\tS3cret!x"));
    QVERIFY(Journey::finished(m_kvane));
}

void TestProtectedFileE2E::recoveryShowsThePassword()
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

void TestProtectedFileE2E::changedHeaderIsRefused()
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

QTEST_MAIN(TestProtectedFileE2E)
#include "tst_protected_file_e2e.moc"
