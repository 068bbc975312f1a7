// Setup mode with the real program: after a first run the user enters setup mode, types two
// entries into the entry form (one with the default script, one whose script is built from the
// command list in the script view), closes setup mode and exits; the file holds both entries
// exactly as typed, and the next start sends the second into the window that had the focus.

#include "Journey.h"
#include "TargetWindow.h"

#include "send/ScriptLanguage.h"
#include "store/EntryLine.h"
#include "store/Holders.h"
#include "store/PassFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

using namespace kv::e2e;
using namespace kv::e2e::screen;

namespace
{

constexpr const char *kPassword = "secret1";

const QPoint kAdd = screen::centre(5880, 3000, 1095, 300);
const QPoint kAdvanced = screen::centre(120, 4440, 2055, 300);
// The first item of the command list ("ENTER").
const QPoint kFirstCommand = QPoint(5280 / 15 + 30, 4080 / 15 + 8);

} // namespace

class TestSetupE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void typedEntriesReachTheFile();
    void twoRunsOnOneFolderLoseNoEntry();

private:
    std::unique_ptr<XDesktop> m_desktop;
    std::optional<Journey> m_journey;
};

void TestSetupE2E::initTestCase()
{
    if (XDesktop::missingTools().isEmpty())
        m_desktop = std::make_unique<XDesktop>();
    KV_REQUIRE_DESKTOP(m_desktop);
    m_journey.emplace(*m_desktop);
    QDir().mkpath(QStringLiteral(KV_SCREENSHOT_DIR));
}

void TestSetupE2E::typedEntriesReachTheFile()
{
    const Journey &j = *m_journey;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = copyProgram(folder, QStringLiteral(KV_KVANE_PATH));
    QVERIFY(!program.isEmpty());

    // First run: agreement, password, question and answer.
    QProcess *kvane = m_desktop->start(program, {});
    QVERIFY(kvane);
    const auto main = j.firstRunIntoSetupMode(QString::fromLatin1(kPassword));
    QVERIFY(main);

    // The first entry: Enter in the password box adds it with the default script.
    j.addEntry(*main, QStringLiteral("Bank"), QStringLiteral("me"), QStringLiteral("pw1"));

    // The second: the script view's default script, then ENTER from the command list by Space.
    j.type(QStringLiteral("Mail"));
    QVERIFY(j.click(*main, kUserId));
    j.type(QStringLiteral("box"));
    QVERIFY(j.click(*main, kPass));
    j.type(QStringLiteral("pw2"));
    QVERIFY(j.click(*main, kAdvanced));
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->geometry(*main)->height(), (6900 - 375) / 15, 5000);
    // The script box holds the default script with the caret at its end; the first command
    // goes there.
    QVERIFY(j.click(*main, kFirstCommand));
    j.key(QStringLiteral("space"));
    j.shoot(*main, QStringLiteral("setup-script-view"));
    QVERIFY(j.click(*main, kAdd));

    j.leaveSetupMode(*main);
    QVERIFY(j.click(*main, kExit));
    QVERIFY(Journey::finished(kvane));

    // What the next start reads.
    kv::Holders h;
    h.txtPath = folder.filePath(QStringLiteral("Pw.kvn")).toStdString();
    h.txtAdmin = kPassword;
    QVERIFY(QFile::exists(QString::fromStdString(h.txtPath.string())));
    QCOMPARE(int(kv::LoadPassFile(h)), int(kv::LoadResult::GoodPassword));
    const std::vector<std::string> expected = {
        kv::entryline::build({ "Bank", "me", "pw1", "{@USER@}  {TAB}  {@PASSWORD@}", {}, 'P' }),
        kv::entryline::build(
            { "Mail", "box", "pw2", "{@USER@}  {TAB}  {@PASSWORD@}  {ENTER}", {}, 'P' }),
    };
    QCOMPARE(h.lstDesc, expected);

    // Next start, from the target window: unlock, pick "Mail" by its first letter, Enter, and
    // confirm the prompt to send.
    TargetWindow target(*m_desktop);
    QVERIFY(target.isReady());
    kvane = m_desktop->start(program, {});
    QVERIFY(kvane);
    j.unlockAndSend(QString::fromLatin1(kPassword), QStringLiteral("m"));
    QCOMPARE(target.waitForText(QStringLiteral("box\tpw2\n")), QStringLiteral("box\tpw2\n"));
    QVERIFY(Journey::finished(kvane));
}

// Two runs on one folder, each adding an entry: the first to close saves; the second is told the
// file changed and keeps its entry in a copy beside it. No entry is lost.
void TestSetupE2E::twoRunsOnOneFolderLoseNoEntry()
{
    const Journey &j = *m_journey;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = copyProgram(folder, QStringLiteral(KV_KVANE_PATH));
    QVERIFY(!program.isEmpty());
    const std::filesystem::path passFile = folder.filePath(QStringLiteral("Pw.kvn")).toStdString();
    kv::Holders h;
    h.txtAdmin = kPassword;
    h.lstDesc.push_back(kv::entryline::build({ "One", "u", "p", "{@USER@}", {}, 'P' }));
    const kv::SaveResult saved = writePassFile(folder.filePath(QStringLiteral("Pw.kvn")), h);
    QVERIFY2(saved.ok, saved.error.c_str());

    QProcess *first = m_desktop->start(program, {});
    QVERIFY(first);
    j.answer(kKeyvaneTitle, QString::fromLatin1(kPassword));
    const auto firstMain = j.windowOf(first, kMainTitle);
    QVERIFY(firstMain);
    QProcess *second = m_desktop->start(program, {});
    QVERIFY(second);
    j.answer(kKeyvaneTitle, QString::fromLatin1(kPassword));
    const auto secondMain = j.windowOf(second, kMainTitle);
    QVERIFY(secondMain);

    j.enterSetupMode(*firstMain);
    j.addEntry(*firstMain, QStringLiteral("Alpha"), QStringLiteral("id"), QStringLiteral("pw"));
    QVERIFY(j.click(*firstMain, kClose));
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->geometry(*firstMain)->width(), kListWidth, 5000);

    j.enterSetupMode(*secondMain);
    j.addEntry(*secondMain, QStringLiteral("Beta"), QStringLiteral("id"), QStringLiteral("pw"));
    QVERIFY(j.click(*secondMain, kClose));
    const auto changed = j.waitAndFocus(QStringLiteral("^Password File Changed$"));
    if (!changed)
        m_desktop->screenshot(QStringLiteral(KV_SCREENSHOT_DIR "/two-runs-failed.png"));
    QVERIFY2(changed, "the second run is told");
    j.shoot(*changed, QStringLiteral("password-file-changed"));
    j.key(QStringLiteral("alt+y")); // a copy beside it
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->geometry(*secondMain)->width(), kListWidth, 5000);

    const std::pair<QProcess *, WindowId> runs[] = { { first, *firstMain }, { second, *secondMain } };
    for (const auto &[run, main] : runs) {
        QVERIFY(m_desktop->activate(main));
        QVERIFY(j.click(main, kExit));
        QVERIFY(Journey::finished(run));
    }

    const auto descriptions = [](const std::filesystem::path &path) {
        kv::Holders read;
        read.txtPath = path;
        read.txtAdmin = kPassword;
        QStringList names;
        if (kv::LoadPassFile(read) == kv::LoadResult::GoodPassword)
            for (const std::string &line : read.lstDesc)
                names << QString::fromStdString(kv::entryline::decode(line).description);
        return names;
    };
    QCOMPARE(descriptions(passFile), QStringList({ "One", "Alpha" }));
    const QStringList copies
        = QDir(folder.path()).entryList({ QStringLiteral("Pw-copy-*.kvn") }, QDir::Files);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(descriptions(folder.filePath(copies.first()).toStdString()),
        QStringList({ "One", "Beta" }));
}

QTEST_MAIN(TestSetupE2E)
#include "tst_setup_e2e.moc"
