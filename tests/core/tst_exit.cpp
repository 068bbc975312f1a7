/*
 * Clicks the main window's exit and close buttons and checks what they leave behind: the bytes of
 * the password file, the message boxes, the installer's folder and the other windows. Each test
 * builds its own MainFixture, puts a file in place or answers the first run, starts the program
 * and clicks. Results are judged through ended() and by reading the file back into a separate
 * Holders, so that what counts is the disk and not the program's memory. The runtime folder is
 * shared by all the tests.
 */
#include "MainFixture.h"

#include "core/InstallerTemp.h"
#include "store/ProtectedFormat.h"

#include <QCheckBox>

#include <sys/stat.h>

#include <cerrno>

using namespace kv;
using namespace kv::test;

namespace
{

// True once the main window is deleted or reports its end. Deferred deletions are delivered by
// hand because no event loop runs between the click and the check; the null test comes first so
// that a deleted window is not dereferenced.
bool ended(const MainFixture &f)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return f.main.isNull() || f.main->programEnded();
}

// Records the order in which windows receive their close.
struct CloseOrder : QObject {
    QStringList names;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            names << watched->objectName();
        // False lets the close go on to the window; true would swallow it and the window would
        // stay open.
        return false;
    }
};

} // namespace

class TestExit : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void exitInSendModeLeavesFileUnchanged();
    void closeThenExitWritesOnce();
    void deletedFileIsRewrittenAtExit();
    void firstRunExitCreatesPrivateFile();
    void failedSaveIsReportedAndNothingLost_data();
    void failedSaveIsReportedAndNothingLost();
    void helpClickOnExitOnlyExplains();
    void exitClearsInstallerLeftovers_data();
    void exitClearsInstallerLeftovers();
    void endingClosesOtherWindowsInOrder();

private:
    // One folder for the whole run: what a test leaves in it is still there for the next.
    QTemporaryDir m_runtime;
};

void TestExit::init()
{
    // The installer's temporary folder lives in the runtime folder: give each test its own.
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
}

void TestExit::exitInSendModeLeavesFileUnchanged()
{
    MainFixture f;
    f.writePassFile("110000", { "One", "Two" });
    const std::string before = f.fileBytes();
    QVERIFY(f.startUnlocked());
    f.main->cmdExit->click();
    QVERIFY(ended(f));
    // Equal bytes mean no write took place at all, since even a save of the same data would be
    // salted anew.
    QCOMPARE(f.fileBytes(), before);
}

void TestExit::closeThenExitWritesOnce()
{
    MainFixture f;
    f.writePassFile("100000", { "One" });
    const std::string before = f.fileBytes();
    QVERIFY(f.startUnlocked());
    f.main->cmdSetup->click();
    f.main->cmdExit2->click();
    // Every write salts afresh, so a second write would change the bytes again.
    const std::string afterClose = f.fileBytes();
    QVERIFY(afterClose != before);
    f.main->cmdExit->click();
    QVERIFY(ended(f));
    QCOMPARE(f.fileBytes(), afterClose);
    Holders reread;
    QCOMPARE(f.reload(reread), LoadResult::GoodPassword);
    QCOMPARE(reread.lstDesc.size(), std::size_t(1));
}

void TestExit::deletedFileIsRewrittenAtExit()
{
    MainFixture f;
    f.writePassFile("100A20", { "One", "Two" });
    QVERIFY(f.startUnlocked());
    // Nothing was changed in the program, so the missing file alone must make Exit write; the
    // contents checked below can only come from memory.
    std::filesystem::remove(f.passFile);
    f.main->cmdExit->click();
    QVERIFY(ended(f));
    Holders reread;
    QCOMPARE(f.reload(reread), LoadResult::GoodPassword);
    QCOMPARE(reread.txtDefaults, std::string("100A20"));
    QCOMPARE(reread.lstDesc.size(), std::size_t(2));
    QCOMPARE(reread.txtQuestion, std::string("Question?"));
}

void TestExit::firstRunExitCreatesPrivateFile()
{
    MainFixture f;
    // The answers have to be in place before load(), which needs them when there is no password
    // file.
    f.answerFirstRun();
    QVERIFY(f.main->load());
    f.main->cmdExit->click();
    QVERIFY(ended(f));
    QVERIFY(protectedformat::looksProtected(f.fileBytes()));
    struct stat st {
    };
    QCOMPARE(::stat(f.passFile.c_str(), &st), 0);
    // The mask drops the file type bits: a regular file with mode 0100600 gives 0600, readable and
    // writable by its owner alone.
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    Holders reread;
    QCOMPARE(f.reload(reread), LoadResult::GoodPassword);
    QCOMPARE(reread.txtQuestion, std::string("Question?"));
    QCOMPARE(reread.txtDefaults, std::string("100000"));
    QVERIFY(!reread.chkOldFormat);
}

void TestExit::failedSaveIsReportedAndNothingLost_data()
{
    QTest::addColumn<bool>("setupMode");
    QTest::newRow("Close in setup mode") << true;
    QTest::newRow("Exit in send mode after a first run") << false;
}

void TestExit::failedSaveIsReportedAndNothingLost()
{
    QFETCH(bool, setupMode);
    MainFixture f;
    std::string before;
    if (setupMode) {
        f.writePassFile("100000", { "One" });
        before = f.fileBytes();
        QVERIFY(f.startUnlocked());
        f.main->cmdSetup->click();
    } else {
        f.answerFirstRun();
        QVERIFY(f.main->load());
    }
    // Starting may already have shown boxes, so only those after this count are compared.
    const qsizetype boxesBefore = f.desk.messageBoxes().size();
    // Fails one save only, which is why the second click below can succeed without any reset.
    f.desk.failNextSave(ENOSPC);
    (setupMode ? f.main->cmdExit2 : f.main->cmdExit)->click();

    const QStringList shown = boxesShown(f.desk).mid(boxesBefore);
    const QString reason = QStringLiteral("Could not save %1: No space left on device")
                               .arg(QString::fromStdString(f.passFile.string()));
    QCOMPARE(shown, boxes({ msg::saveFailed(reason, setupMode) }));
    QVERIFY2(!ended(f), "the program goes on");
    // The change mark must outlive the failure, or the next click would find nothing to save.
    QVERIFY(f.holders().chkSaveChanges);
    QCOMPARE(f.holders().chkSend, !setupMode);
    QVERIFY(f.main->lblSaving->isHidden());
    // In the first-run row before is still empty, so the failed save must not leave a partial file
    // either.
    QCOMPARE(f.fileBytes(), before);

    // Once the cause is gone the same button saves.
    (setupMode ? f.main->cmdExit2 : f.main->cmdExit)->click();
    QVERIFY(f.fileBytes() != before);
    Holders reread;
    QCOMPARE(f.reload(reread), LoadResult::GoodPassword);
    // Close saves and keeps the program running, while Exit ends it: setupMode true expects false
    // here.
    QCOMPARE(ended(f), !setupMode);
}

void TestExit::helpClickOnExitOnlyExplains()
{
    MainFixture f;
    f.writePassFile("100000", { "One" });
    QVERIFY(f.startUnlocked());
    f.main->cmdHelp->click();
    f.main->cmdExit->click();
    QCOMPARE(boxesShown(f.desk), boxes({ msg::kHelpExit }));
    QVERIFY(!ended(f));
    // Help covers a single click, so the second one on the same button really exits.
    f.main->cmdExit->click();
    QVERIFY(ended(f));
}

void TestExit::exitClearsInstallerLeftovers_data()
{
    QTest::addColumn<bool>("otherFile");
    QTest::newRow("only the library copy: folder goes") << false;
    // This row stays last: its other.txt remains in the shared runtime folder and would keep the
    // folder alive in the row above.
    QTest::newRow("other files: folder stays") << true;
}

void TestExit::exitClearsInstallerLeftovers()
{
    QFETCH(bool, otherFile);
    const std::filesystem::path temp = installer::InstallerTempFolder();
    std::filesystem::create_directory(temp);
    std::filesystem::permissions(temp, std::filesystem::perms::owner_all);
    // The temporary stream closes at the end of the statement, so the file is complete before Exit
    // looks for it.
    std::ofstream(temp / installer::kShortcutLibraryName) << "library";
    if (otherFile)
        std::ofstream(temp / "other.txt") << "keep";

    MainFixture f;
    f.writePassFile("100000", {});
    QVERIFY(f.startUnlocked());
    f.main->cmdExit->click();
    QVERIFY(ended(f));
    QVERIFY(!std::filesystem::exists(temp / installer::kShortcutLibraryName));
    // The library copy goes in both rows, but the folder goes only when nothing else is in it.
    QCOMPARE(std::filesystem::exists(temp), otherFile);
}

void TestExit::endingClosesOtherWindowsInOrder()
{
    MainFixture f;
    f.writePassFile("100000", {});
    QVERIFY(f.startUnlocked());
    CloseOrder order;
    const QStringList names
        = { "Random_frm", "Program_frm", "Disclaimer_frm", "Defaults_frm", "Tips_frm" };
    for (const QString &name : names) {
        auto *window = new Form(name);
        window->installEventFilter(&order);
        window->show();
    }
    f.main->cmdExit->click();
    QVERIFY(ended(f));
    // The reverse of the order in which they were opened: Random_frm came first and closes last.
    QCOMPARE(order.names,
        QStringList({ "Tips_frm", "Defaults_frm", "Disclaimer_frm", "Program_frm", "Random_frm" }));
    for (const QString &name : names)
        QVERIFY2(!IsFormLoaded(name), qPrintable(name));
}

QTEST_MAIN(TestExit)
#include "tst_exit.moc"
