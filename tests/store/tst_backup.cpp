/*
 * Clicks the settings window's save button against a scripted desktop and checks what the user is
 * told and what ends up on disk. Each case builds its own BackupFixture, queues the file choice
 * and the answers to the coming questions, and only then clicks, because the handler runs through
 * its boxes inside that click. The boxes recorded since the fixture was ready are compared in
 * order. The written copy is then judged by loading it with a key, by its raw bytes, or by its
 * mode and link state.
 */
#include "password/PassFileHeader.h"
#include "support/DerivationWatch.h"
#include "core/HelpTexts.h"
#include "core/MainFixture.h"
#include "settings/Defaults_frm.h"
#include "support/ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>

#include <sys/stat.h>

#include <cerrno>

using namespace kv;
using namespace kv::test;

namespace {

// The path is the one the user chose: for a backup through a link the box names the link, not the
// file it leads to.
const msg::Box kFileSaved(const QString &path)
{
    return {QStringLiteral("Password file has been saved to:\n") + path,
            QStringLiteral("File Saved"), MsgIcon::Information};
}
// The default button is not part of this expectation; replaceQuestionDefaultsToNo checks it apart.
const msg::Box kReplace(const QString &path)
{
    return {path + QStringLiteral(" already exists.\nDo you want to replace this file?"),
            QStringLiteral("Replace File?"), MsgIcon::Question, MsgButtons::YesNo};
}
const msg::Box kCantReplace {QStringLiteral("You don't have permission to replace this file!"),
                             QStringLiteral("Can't Replace File"), MsgIcon::Exclamation};

// The main window unlocked from a file of two entries, in setup mode, with the settings window
// open; the user's next file choice is `target`.
struct BackupFixture {
    MainFixture f;
    QTemporaryDir elsewhere;
    // Members are initialised in declaration order, and each of these reads the one before: the
    // folder must exist before `target` is built from it, and `target` before `targetText`.
    std::filesystem::path target {elsewhere.path().toStdString() + "/Copy.kvn"};
    QString targetText = QString::fromStdString(target.string());
    // Set by the constructor; the fixture never deletes it.
    Defaults_frm *settings = nullptr;
    // Length of the desk's timeline once the constructor is done. shown() starts there, so boxes
    // from the start and the unlocking never count in a case.
    std::size_t mark = 0;

    BackupFixture()
    {
        f.writePassFile("100000", {"Bank", "Mail"});
        // A QVERIFY here would only leave the constructor, and the case would go on with
        // `settings` still null; qFatal ends the run instead.
        if (!f.startUnlocked())
            qFatal("the window did not start");
        f.main->cmdSetup->click();
        settings = Defaults_frm::showWindow(*f.main);
        mark = f.desk.timeline().size();
    }

    // Answers to the questions that follow the file choice must be queued before this call, since
    // the click does not return until the handler is done. Clicking cmdSave without chooseFile
    // meets a cancelled dialog.
    void backUp()
    {
        f.desk.chooseFile({true, targetText, 1});
        settings->cmdSave->click();
    }
    QStringList shown() const { return boxesShown(f.desk, mark); }
    // The backup as the next start would read it with this key.
    Holders load(const std::string &key = MainFixture::kPassword) const
    {
        // A load that fails, or that reports a good password for a path with no file, gives the
        // one line "<not loaded>". A failure therefore differs from an empty list as well as from
        // the entries expected.
        Holders h;
        h.txtPath = target;
        h.txtAdmin = key;
        if (LoadPassFile(h) != LoadResult::GoodPassword || !std::filesystem::exists(target))
            h.lstDesc = {"<not loaded>"};
        return h;
    }
};

// A file that cannot be opened gives the same empty string as a file of no bytes.
std::string bytesOf(const std::filesystem::path &path)
{
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

} // namespace

// There is no shared init or cleanup: the fixture is a local of each case, so the rows of a data
// table never see each other's files.
class TstBackup : public QObject {
    Q_OBJECT
private slots:
    void newCopyHoldsWhatIsInMemory();
    void chooserSettingsAndCancel();
    void replaceQuestionDefaultsToNo();
    void replaceYesWritesTheNewCopyWhole();
    void targetThatMayNotBeReplaced_data();
    void targetThatMayNotBeReplaced();
    void failedWriteIsReportedAndOldFileKept_data();
    void failedWriteIsReportedAndOldFileKept();
    void noPasswordCopyOpensWithTheNoPasswordKey();
    void linkIsWrittenThroughToItsFile_data();
    void linkIsWrittenThroughToItsFile();
    void backupOntoTheProgramsOwnFileIsASave_data();
    void backupOntoTheProgramsOwnFileIsASave();
    void helpModeOnlyExplains();
};

// Memory and disk are made to differ first: three entries in the window, two in the password file.
// A copy taken from the file instead of from memory would come back one entry short.
void TstBackup::newCopyHoldsWhatIsInMemory()
{
    BackupFixture b;
    // An entry typed in this run: the file beside the program does not hold it yet.
    QTest::keyClicks(b.f.main->txtDescription, QStringLiteral("Shop"));
    QTest::keyClicks(b.f.main->txtUserID, QStringLiteral("buyer"));
    QTest::keyClicks(b.f.main->txtPass, QStringLiteral("cart"));
    b.f.main->cmdAddToList->click();
    QCOMPARE(b.f.holders().lstDesc.size(), std::size_t(3));

    {
        // Written in the protected format under the run's own keys: nothing is derived.
        DerivationWatch watch;
        b.backUp();
        QCOMPARE(watch.derivations(), 0);
    }
    QCOMPARE(b.shown(), boxes({kFileSaved(b.targetText)}));
    const auto header = readStoredHeader(b.target);
    QVERIFY(header && header->isProtected && header->hasRecovery);
    QCOMPARE(b.load().lstDesc, b.f.holders().lstDesc);
    QCOMPARE(b.load().txtQuestion, b.f.holders().txtQuestion);
    // The program's own file still holds its two entries, so making a backup has not saved it.
    Holders beside;
    QCOMPARE(b.f.reload(beside), LoadResult::GoodPassword);
    QCOMPARE(beside.lstDesc.size(), std::size_t(2));
    // Private to the user, like the password file.
    struct stat st { };
    QCOMPARE(::stat(b.target.c_str(), &st), 0);
    // The mask drops the file type bits: a regular file's 0100600 becomes 0600, read and write for
    // the owner alone.
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
}

void TstBackup::chooserSettingsAndCancel()
{
    BackupFixture b;
    b.settings->cmdSave->click(); // the dialog is cancelled
    // The desk keeps the request even though the dialog was cancelled, so its settings can be read
    // afterwards.
    const FileDialogRequest &asked = b.f.desk.lastFileDialog();
    QCOMPARE(asked.title, QStringLiteral("Select Backup Location"));
    QCOMPARE(asked.filter, QStringLiteral("Password File (*.kvn)|*.kvn|All Files (*.*)|*.*"));
    QCOMPARE(asked.fileName, QStringLiteral("Pw.kvn"));
    QCOMPARE(asked.defaultExt, QStringLiteral("KVN"));
    QCOMPARE(asked.initialDir, QStringLiteral("C:\\"));
    QVERIFY2(!asked.save && !asked.fileMustExist && !asked.overwritePrompt,
             "a name of a file that does not exist yet may be typed; the handler asks itself");
    QCOMPARE(asked.owner, static_cast<QWidget *>(b.settings));
    QCOMPARE(b.shown(), QStringList());
    QVERIFY(!std::filesystem::exists(b.target));
}

void TstBackup::replaceQuestionDefaultsToNo()
{
    BackupFixture b;
    // The temporary QFile closes at the end of the statement and leaves an empty file behind,
    // which is enough to raise the question.
    QVERIFY(QFile(b.targetText).open(QIODevice::WriteOnly));
    b.backUp(); // the question is left to its default button
    const auto boxesShown = b.f.desk.messageBoxes();
    QCOMPARE(b.shown(), boxes({kReplace(b.targetText)}));
    QVERIFY2(boxesShown.back().secondIsDefault, "No is the default button");
    QCOMPARE(bytesOf(b.target), std::string());
}

// The old text is no password file, so the final load succeeds only if the new copy took its place
// entirely.
void TstBackup::replaceYesWritesTheNewCopyWhole()
{
    BackupFixture b;
    {
        QFile old(b.targetText);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older backup");
    }
    b.f.desk.answer(MsgResult::Yes);
    b.backUp();
    QCOMPARE(b.shown(), boxes({kReplace(b.targetText), kFileSaved(b.targetText)}));
    QCOMPARE(b.load().lstDesc, b.f.holders().lstDesc);
}

void TstBackup::targetThatMayNotBeReplaced_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("a folder at the path") << true;
    QTest::newRow("a file in a folder the user may not write") << false;
}

// The user says Yes in both rows, so the refusal comes after the question and not in place of it.
void TstBackup::targetThatMayNotBeReplaced()
{
    QFETCH(bool, folder);
    BackupFixture b;
    // Declared after the fixture and so destroyed before it, while the temporary folder it guards
    // still exists.
    std::unique_ptr<ReadOnlyFolder> guard;
    if (folder) {
        std::filesystem::create_directory(b.target);
    } else {
        // The file has to be written before the guard is made; afterwards the folder takes no new
        // files.
        std::ofstream(b.target) << "kept";
        guard = std::make_unique<ReadOnlyFolder>(b.target.parent_path());
        if (!guard->active())
            QSKIP("no way to make a folder read-only here");
    }
    b.f.desk.answer(MsgResult::Yes);
    b.backUp();
    QCOMPARE(b.shown(), boxes({kReplace(b.targetText), kCantReplace}));
    if (!folder)
        QCOMPARE(bytesOf(b.target), std::string("kept"));
}

void TstBackup::failedWriteIsReportedAndOldFileKept_data()
{
    QTest::addColumn<bool>("oldFile");
    QTest::newRow("disk full while replacing an old backup") << true;
    QTest::newRow("a folder that refuses new files") << false;
}

// One row arms a full disk for the next save over an old backup, the other has a folder that takes
// no new file. Only the first has something to replace, so only it is asked.
void TstBackup::failedWriteIsReportedAndOldFileKept()
{
    QFETCH(bool, oldFile);
    BackupFixture b;
    std::unique_ptr<ReadOnlyFolder> guard;
    if (oldFile) {
        std::ofstream(b.target, std::ios::binary) << "the older backup";
        b.f.desk.answer(MsgResult::Yes);
        b.f.desk.failNextSave(ENOSPC);
    } else {
        guard = std::make_unique<ReadOnlyFolder>(b.target.parent_path());
        if (!guard->active())
            QSKIP("no way to make a folder read-only here");
    }
    b.backUp();
    QStringList shown = b.shown();
    // With the question taken off, both rows are left with the failure box alone and share the
    // checks below.
    if (oldFile)
        QCOMPARE(shown.takeFirst(), described(kReplace(b.targetText)));
    QCOMPARE(shown.size(), 1);
    // The path and the reason; never "File Saved".
    QVERIFY2(shown[0].startsWith(
                 QStringLiteral("[Backup Failed] icon %1").arg(int(MsgIcon::Exclamation)))
                 && shown[0].contains(b.targetText),
             qPrintable(shown[0]));
    if (oldFile) {
        QVERIFY2(shown[0].contains("No space left on device"), qPrintable(shown[0]));
        QCOMPARE(bytesOf(b.target), std::string("the older backup"));
    } else {
        QVERIFY(!std::filesystem::exists(b.target));
    }
}

void TstBackup::noPasswordCopyOpensWithTheNoPasswordKey()
{
    BackupFixture b;
    // The key is changed in memory only, before the backup: the copy is written under it, and the
    // password the fixture started with must no longer open that copy.
    b.f.holders().txtAdmin = std::string(fixed::kNoPasswordKey);
    b.backUp();
    QCOMPARE(b.shown(), boxes({kFileSaved(b.targetText)}));
    QCOMPARE(b.load(std::string(fixed::kNoPasswordKey)).lstDesc, b.f.holders().lstDesc);
    QCOMPARE(b.load().lstDesc, std::vector<std::string> {"<not loaded>"});
}

// A backup place that is a link (to a stick, say) updates the file the link leads to, written
// whole in that file's folder; the link stays a link.
void TstBackup::linkIsWrittenThroughToItsFile_data()
{
    QTest::addColumn<bool>("fileThere");
    QTest::newRow("link to an older backup") << true;
    QTest::newRow("link to a file not made yet") << false;
}

void TstBackup::linkIsWrittenThroughToItsFile()
{
    QFETCH(bool, fileThere);
    BackupFixture b;
    QTemporaryDir stick;
    const std::filesystem::path real = stick.path().toStdString() + "/Backup.kvn";
    if (fileThere)
        std::ofstream(real, std::ios::binary) << "the older backup";
    std::filesystem::create_symlink(real, b.target);
    // A link to a file not made yet leads to nothing that could be replaced: nothing is asked.
    if (fileThere)
        b.f.desk.answer(MsgResult::Yes);
    b.backUp();
    // Both rows expect the link's own path in the boxes, though the bytes go to the file behind
    // it.
    QCOMPARE(b.shown(),
             fileThere ? boxes({kReplace(b.targetText), kFileSaved(b.targetText)})
                       : boxes({kFileSaved(b.targetText)}));
    QVERIFY(std::filesystem::is_symlink(b.target));
    QCOMPARE(b.load().lstDesc, b.f.holders().lstDesc);
    // Hidden and system entries are listed too, so a working file left behind by the write would
    // show up here.
    QCOMPARE(QDir(stick.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList {"Backup.kvn"});
    struct stat st { };
    QCOMPARE(::lstat(real.c_str(), &st), 0);
    // In the first row the older file was made by ofstream with the usual umask mode, often 0644;
    // 0600 shows that the old mode is not carried over.
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
}

// A backup whose place is the program's own password file (by its name or through a link) is
// a save of it: another run's save there is not overwritten without the save's question, and
// the file written is recorded, so the next Close asks nothing about it.
void TstBackup::backupOntoTheProgramsOwnFileIsASave_data()
{
    QTest::addColumn<bool>("viaLink");
    QTest::addColumn<bool>("otherRunSaved");
    QTest::newRow("by its name") << false << false;
    QTest::newRow("through a link") << true << false;
    QTest::newRow("after another run's save, go back") << false << true;
}

void TstBackup::backupOntoTheProgramsOwnFileIsASave()
{
    QFETCH(bool, viaLink);
    QFETCH(bool, otherRunSaved);
    BackupFixture b;
    if (viaLink)
        std::filesystem::create_symlink(b.f.passFile, b.target);
    else
        b.targetText = QString::fromStdString(b.f.passFile.string());
    if (otherRunSaved) {
        // Plays the other run: it loads the file into holders of its own, adds an entry and writes
        // it back without the window knowing.
        Holders other;
        QCOMPARE(b.f.reload(other), LoadResult::GoodPassword);
        other.lstDesc.push_back(entryline::build({"Theirs", "u", "p", "{@USER@}", {}, 'P'}));
        QVERIFY(SavePassFile(b.f.passFile, other, b.f.desk.platform().files())
                    .ok);
    }
    // Taken after the other run's save, so an unchanged file means that "Theirs" is still in it.
    const std::string before = b.f.fileBytes();
    b.f.holders().lstDesc.push_back(entryline::build({"Mine", "u", "p", "{@USER@}", {}, 'P'}));
    b.f.desk.answer(MsgResult::Yes); // replace the file
    // Answers are used in the order queued: Yes goes to the replace question, Cancel to the one
    // about the changed file.
    if (otherRunSaved)
        b.f.desk.answer(MsgResult::Cancel); // the changed file: go back
    b.backUp();
    QStringList shown = b.shown();
    QCOMPARE(shown.takeFirst(), described(kReplace(b.targetText)));
    if (otherRunSaved) {
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith(QStringLiteral("[Password File Changed]")),
                 qPrintable(shown[0]));
        QCOMPARE(b.f.fileBytes(), before);
        return;
    }
    QCOMPARE(shown, boxes({kFileSaved(b.targetText)}));
    Holders written;
    QCOMPARE(b.f.reload(written), LoadResult::GoodPassword);
    QCOMPARE(written.lstDesc, b.f.holders().lstDesc);
    QCOMPARE(std::filesystem::is_symlink(b.target), viaLink);

    // The settings window is closed first and a new mark taken, so that only boxes raised by the
    // exit button are counted.
    QVERIFY(b.settings->close());
    const std::size_t mark = b.f.desk.timeline().size();
    b.f.main->cmdExit2->click();
    QCOMPARE(boxesShown(b.f.desk, mark).join("|"), QString());
    QVERIFY(b.f.holders().chkSend);
}

void TstBackup::helpModeOnlyExplains()
{
    BackupFixture b;
    // backUp() queues a file choice as usual, but in help mode the click shows the explanation
    // instead, and the pointer is back to normal after that one click.
    setHelpPointer(b.settings, true);
    b.backUp();
    QCOMPARE(b.shown(),
             boxes({{QStringLiteral("Opens up a save dialog box to allow you to\nbackup your "
                                    "password file."),
                     QStringLiteral("Help for backup password file"), MsgIcon::Information}}));
    QVERIFY(!isHelpPointer(b.settings));
    QVERIFY(!std::filesystem::exists(b.target));
}

QTEST_MAIN(TstBackup)
#include "tst_backup.moc"
