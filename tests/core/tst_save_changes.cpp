// Saving the password file on the way out: a save that cannot be made never traps the user,
// and a file changed behind the program's back (another run saved it, a link was planted) is
// never written through without the user's word.

#include "MainFixture.h"

#include "core/SaveChanges.h"
#include "support/FileSizeLimit.h"
#include "support/ReadOnlyFile.h"
#include "support/ReadOnlyFolder.h"
#include "support/SmallDisk.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

using namespace kv;
using namespace kv::test;
namespace fs = std::filesystem;

namespace {

// The three ways out that trigger a save: the Exit button, closing setup mode, and the end of a
// send.
enum class Way { Exit, CloseSetup, Send };

// The file's bytes; empty where no ordinary file stands.
std::string readBytes(const fs::path &path)
{
    // Some tests put a folder at this path, which cannot be read as a stream. Returning nothing
    // lets before and after still be compared.
    if (!fs::is_regular_file(path))
        return {};
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Loads the file into fresh Holders with the fixture's password, so the result reflects what is on
// the disk and not what a running window holds. The placeholder for a failed load matches no
// expected list, so the comparison fails with a readable text.
std::vector<std::string> descriptionsIn(const fs::path &path)
{
    Holders h;
    h.txtPath = path;
    h.txtAdmin = MainFixture::kPassword;
    if (LoadPassFile(h) != LoadResult::GoodPassword)
        return {"(does not load)"};
    std::vector<std::string> names;
    for (const std::string &line : h.lstDesc)
        names.push_back(entryline::decode(line).description);
    return names;
}

// Apart from the description, all entries are alike, so the tests can tell them apart by
// description alone.
std::string entryNamed(const std::string &description)
{
    return entryline::build({description, "u", "p", "{@USER@}", {}, 'P'});
}

// The window may be gone or merely finished; both count as ended. The null test must come first,
// because programEnded() needs a living window.
bool ended(const MainFixture &f)
{
    // Carries out pending deleteLater() calls now, so that a window already on its way out is seen
    // as null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return f.main.isNull() || f.main->programEnded();
}

// Puts the entry straight into the list instead of typing it into the setup boxes. It does not set
// chkSaveChanges itself: entering setup does that, and the test of failed saves sets it by hand.
void addEntry(MainFixture &f, const std::string &description)
{
    f.holders().lstDesc.push_back(entryNamed(description));
    f.main->refreshList();
}

void leave(MainFixture &f, Way way)
{
    switch (way) {
    case Way::Exit:
        f.main->cmdExit->click();
        break;
    case Way::CloseSetup:
        f.main->cmdExit2->click();
        break;
    case Way::Send:
        // A send needs a chosen entry, so row 0 must exist before this way is used.
        f.main->selectEntry(0);
        f.main->cmdOK->click();
        break;
    }
}

std::vector<fs::path> copiesIn(const fs::path &folder)
{
    std::vector<fs::path> copies;
    // rfind with start position 0 can match only at the beginning of the name, so this is a plain
    // prefix test.
    for (const auto &entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("Pw-copy-", 0) == 0)
            copies.push_back(entry.path());
    return copies;
}

} // namespace

// Each test starts a window on a folder of its own, changes the list, then disturbs the file or
// the folder, and only then leaves. The disturbance comes after the start wherever the start
// itself has to succeed.
class TestSaveChanges : public QObject {
    Q_OBJECT
private slots:
    void init();
    void failedSaveLetsTheUserGoOnWithoutSaving_data();
    void failedSaveLetsTheUserGoOnWithoutSaving();
    void changedFileIsNeverWrittenThrough_data();
    void changedFileIsNeverWrittenThrough();
    void twoRunsOnOneFolderLoseNoEntry();
    void usersOwnLinkKeepsWorking();
    void whateverHeldTheNameBecomesAPrivateFile_data();
    void whateverHeldTheNameBecomesAPrivateFile();
    void readOnlyFolderSavesInPlace();
    void failedInPlaceSaveTellsWhatBecameOfTheFile_data();
    void failedInPlaceSaveTellsWhatBecameOfTheFile();
    void savesClearLeftoversOfKilledSaves();

private:
    // A member, so the folder lasts as long as the test object and XDG_RUNTIME_DIR stays valid for
    // all tests.
    QTemporaryDir m_runtime;
};

// QtTest runs this before each test and each data row. Under umask 022 a file created with mode
// 0666 ends up as 0644, so the 0600 that later checks expect has to come from the saving code.
void TestSaveChanges::init()
{
    QVERIFY(m_runtime.isValid());
    // Keeps whatever the program puts in the runtime folder out of the tester's own session.
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    ::umask(022);
}

void TestSaveChanges::failedSaveLetsTheUserGoOnWithoutSaving_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("way");
    // The way travels as an int because the enum is not registered as a metatype.
    QTest::newRow("folder in the way, Exit") << "folder" << int(Way::Exit);
    QTest::newRow("read-only folder, Close") << "read-only folder" << int(Way::CloseSetup);
    QTest::newRow("read-only file, end of a send") << "read-only file" << int(Way::Send);
    QTest::newRow("full disk, Exit") << "full disk" << int(Way::Exit);
    QTest::newRow("full disk, Close") << "full disk" << int(Way::CloseSetup);
    QTest::newRow("full disk, end of a send") << "full disk" << int(Way::Send);
}

void TestSaveChanges::failedSaveLetsTheUserGoOnWithoutSaving()
{
    QFETCH(QString, fault);
    QFETCH(int, way);
    const Way out = Way(way);
    MainFixture f;
    std::unique_ptr<SmallDisk> disk;
    std::unique_ptr<ReadOnlyFolder> folder;
    std::unique_ptr<ReadOnlyFile> file;
    // A refused write can be reported with either code, depending on how the system denies it, so
    // both are accepted unless a branch below sets a more exact one.
    QStringList reasons {QString::fromLatin1(std::strerror(EACCES)),
                         QString::fromLatin1(std::strerror(EPERM))};
    // A folder under the file's name leaves nothing to load, so the program goes through
    // first-time setup, and the save later fails with EISDIR.
    if (fault == "folder") {
        fs::create_directory(f.passFile);
        f.answerFirstTimeSetup();
        QVERIFY(f.main->load());
        reasons = QStringList {QString::fromLatin1(std::strerror(EISDIR))};
    } else if (fault == "read-only folder") {
        // No password file is written beforehand. With one in place the save could fall back to
        // writing it in place, as readOnlyFolderSavesInPlace shows, and would not fail.
        f.answerFirstRun();
        QVERIFY(f.main->load());
    } else {
        if (fault == "full disk") {
            // Must be active before writePassFile, so that the password file itself lies on the
            // small disk.
            disk = std::make_unique<SmallDisk>(f.folder, 64);
            if (!disk->active())
                QSKIP(disk->why().c_str());
            reasons = QStringList {QString::fromLatin1(std::strerror(ENOSPC))};
        }
        f.writePassFile("100000", {"One"});
        QVERIFY(f.startUnlocked());
    }
    // Only this way starts from setup mode; Exit and Send leave from the send layout.
    if (out == Way::CloseSetup)
        f.main->cmdSetup->click();
    // The long description makes the new contents larger than the old, so they do not fit in the
    // space the old file takes up.
    addEntry(f, std::string(400, 'N'));
    // Without this flag, leaving from the send layout would have nothing to save and no failure to
    // show.
    f.holders().chkSaveChanges = true;
    // The faults are switched on only now, so the start, the load and the edit above run
    // undisturbed.
    if (fault == "read-only folder") {
        folder = std::make_unique<ReadOnlyFolder>(f.folder);
        if (!folder->active())
            QSKIP("this system cannot make a folder refuse new files");
    } else if (fault == "read-only file") {
        file = std::make_unique<ReadOnlyFile>(f.passFile);
        if (!file->active())
            QSKIP("this system cannot make a file refuse writes");
    } else if (disk) {
        QVERIFY(disk->fill());
    }
    const std::string before = readBytes(f.passFile);
    const std::size_t entries = f.holders().lstDesc.size();
    // A first run shows boxes of its own, so the checks below count from here instead of from
    // zero.
    const qsizetype boxesBefore = qsizetype(f.desk.messageBoxes().size());

    // No, the default: the program stays, with the changes held and the file as it was.
    leave(f, out);
    auto shown = f.desk.messageBoxes();
    QCOMPARE(qsizetype(shown.size()), boxesBefore + 1);
    const DesktopEvent box = shown.back();
    // Built with an empty reason, since the system's wording is checked separately. The second
    // argument selects the wording for a close that returns to the send layout.
    const msg::Box expected = msg::saveFailed(
        QStringLiteral("Could not save %1: ").arg(QString::fromStdString(f.passFile.string())),
        out == Way::CloseSetup);
    QCOMPARE(box.title, expected.title);
    QCOMPARE(box.buttons, MsgButtons::YesNo);
    QVERIFY(box.secondIsDefault);
    QCOMPARE(box.icon, MsgIcon::Critical);
    // Keeps the text up to and including the first colon and blank, that is "Could not save
    // <path>: ", which is the part before the reason.
    const QString head = expected.text.left(expected.text.indexOf(QStringLiteral(": ")) + 2);
    QVERIFY2(box.text.startsWith(head), qPrintable(box.text));
    bool named = false;
    for (const QString &reason : reasons)
        named = named || box.text.contains(reason);
    QVERIFY2(named, qPrintable(box.text));
    // strerror gives this text for a number it does not know, so its presence would mean that the
    // real error code was lost on the way.
    QVERIFY(!box.text.contains(QStringLiteral("Unknown error")));
    QVERIFY2(!ended(f), "No keeps the program");
    QVERIFY(f.holders().chkSaveChanges);
    // A refused Exit or Send stays in the send layout, and a refused Close stays in setup.
    QCOMPARE(f.holders().chkSend, out != Way::CloseSetup);
    QCOMPARE(readBytes(f.passFile), before);

    // Yes: out without saving, the old file exactly as it was. Leaving setup mode keeps the
    // changes pending, so the exit asks again before they are dropped.
    f.desk.answer(MsgResult::Yes);
    leave(f, out);
    if (out == Way::CloseSetup) {
        QVERIFY(!ended(f));
        QVERIFY(f.holders().chkSend);
        QVERIFY(f.holders().chkSaveChanges);
        // The unsaved entry is still held in memory, so the user can yet save it from the send
        // layout.
        QCOMPARE(f.holders().lstDesc.size(), entries);
        const std::size_t shownSoFar = f.desk.messageBoxes().size();
        f.desk.answer(MsgResult::Yes);
        f.main->cmdExit->click();
        // Exactly one more box: the exit asks once about the changes that are still pending, and
        // the second Yes drops them.
        QCOMPARE(f.desk.messageBoxes().size(), shownSoFar + 1);
        QCOMPARE(f.desk.messageBoxes().back().title, expected.title);
    }
    QVERIFY(ended(f));
    QCOMPARE(readBytes(f.passFile), before);
}

void TestSaveChanges::changedFileIsNeverWrittenThrough_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("answer"); // "" for none: the default
    QTest::newRow("another save, go back (default)") << "another save"
                                                     << "";
    QTest::newRow("another save, copy beside") << "another save"
                                               << "Yes";
    QTest::newRow("another save, replace") << "another save"
                                           << "No";
    QTest::newRow("changed in place, go back") << "in place"
                                               << "Cancel";
    QTest::newRow("link planted, go back") << "link"
                                           << "";
    QTest::newRow("link planted, replace") << "link"
                                           << "No";
    QTest::newRow("removed: written anew without asking") << "removed"
                                                          << "";
}

void TestSaveChanges::changedFileIsNeverWrittenThrough()
{
    QFETCH(QString, change);
    QFETCH(QString, answer);
    MainFixture f;
    f.writePassFile("100000", {"One"});
    QVERIFY(f.startUnlocked());
    f.main->cmdSetup->click();
    addEntry(f, "Mine");

    const fs::path victim = f.folder / "victim.txt";
    std::ofstream(victim, std::ios::binary) << "not a password file";
    if (change == "another save") {
        Holders other;
        QCOMPARE(f.reload(other), LoadResult::GoodPassword);
        other.lstDesc.push_back(entryNamed("Theirs"));
        QVERIFY(
            SavePassFile(f.passFile, other, f.desk.platform().files())
                .ok);
    } else if (change == "in place") {
        std::ofstream(f.passFile, std::ios::binary | std::ios::app) << "x";
    } else if (change == "link") {
        fs::remove(f.passFile);
        fs::create_symlink(victim, f.passFile);
    } else {
        fs::remove(f.passFile);
    }
    const std::string theirs = f.fileBytes();
    if (answer == "Yes")
        f.desk.answer(MsgResult::Yes);
    else if (answer == "No")
        f.desk.answer(MsgResult::No);
    else if (answer == "Cancel")
        f.desk.answer(MsgResult::Cancel);

    f.main->cmdExit2->click();
    QCOMPARE(readBytes(victim), std::string("not a password file"));
    const auto shown = f.desk.messageBoxes();
    if (change == "removed") {
        QVERIFY(shown.empty());
        QCOMPARE(descriptionsIn(f.passFile), std::vector<std::string>({"One", "Mine"}));
        return;
    }
    QCOMPARE(shown.size(), std::size_t(1));
    const auto copies = copiesIn(f.folder);
    QCOMPARE(copies.size(), std::size_t(answer == "Yes" ? 1 : 0));
    const QString copy = answer == "Yes" ? QString::fromStdString(copies.front().string())
                                         : shown[0].text.section(QLatin1Char('\n'), 5, 5);
    QCOMPARE(described(shown[0]),
             described(msg::fileChanged(QString::fromStdString(f.passFile.string()), copy)));
    QVERIFY(copy.startsWith(QString::fromStdString((f.folder / "Pw-copy-").string())));

    if (answer.isEmpty() || answer == "Cancel") {
        QVERIFY(!f.holders().chkSend);
        QVERIFY(f.holders().chkSaveChanges);
        QCOMPARE(f.fileBytes(), theirs);
        QCOMPARE(fs::is_symlink(f.passFile), change == "link");
        return;
    }
    QVERIFY(f.holders().chkSend);
    QVERIFY(!f.holders().chkSaveChanges);
    if (answer == "Yes") {
        QCOMPARE(f.fileBytes(), theirs);
        QCOMPARE(descriptionsIn(copies.front()), std::vector<std::string>({"One", "Mine"}));
        struct stat st { };
        QCOMPARE(::stat(copies.front().c_str(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
    } else {
        QVERIFY(!fs::is_symlink(f.passFile));
        QCOMPARE(descriptionsIn(f.passFile), std::vector<std::string>({"One", "Mine"}));
        // The replaced file is now this run's own: the next save asks nothing.
        f.main->cmdSetup->click();
        f.main->cmdExit2->click();
        QCOMPARE(f.desk.messageBoxes().size(), std::size_t(1));
    }
}

// Two runs on one folder, each adding an entry: the second to save is asked, and its choice of a
// copy keeps both entries.
void TestSaveChanges::twoRunsOnOneFolderLoseNoEntry()
{
    MainFixture f;
    f.writePassFile("100000", {"One"});
    QVERIFY(f.startUnlocked());
    Holders second;
    // The second run needs its own record of the file as it stood when loaded. It is taken before
    // the load, so a change in between would show up as a difference instead of passing unnoticed.
    second.loadedFile = f.desk.platform().files().origin(f.passFile);
    QCOMPARE(f.reload(second), LoadResult::GoodPassword);

    f.main->cmdSetup->click();
    addEntry(f, "First run's");
    second.lstDesc.push_back(entryNamed("Second run's"));
    second.chkSaveChanges = true;
    // The second run has no window, so its save is called directly. It comes first and finds the
    // file as it was loaded.
    QCOMPARE(SaveChanges(second, SaveWay::Exit), SaveOutcome::Saved);
    QVERIFY2(f.desk.messageBoxes().empty(), "the first to save is not asked");

    // Yes asks for a copy beside the file, so the window's list does not overwrite the one just
    // saved.
    f.desk.answer(MsgResult::Yes);
    f.main->cmdExit2->click();
    QCOMPARE(f.desk.messageBoxes().size(), std::size_t(1));
    QCOMPARE(f.desk.messageBoxes()[0].title, QStringLiteral("Password File Changed"));
    // "One" was there before both runs and appears in both files; each new entry is in exactly one
    // of them.
    QCOMPARE(descriptionsIn(f.passFile), std::vector<std::string>({"One", "Second run's"}));
    const auto copies = copiesIn(f.folder);
    QCOMPARE(copies.size(), std::size_t(1));
    QCOMPARE(descriptionsIn(copies.front()), std::vector<std::string>({"One", "First run's"}));
}

void TestSaveChanges::usersOwnLinkKeepsWorking()
{
    MainFixture f;
    const fs::path store = f.folder / "store";
    fs::create_directory(store);
    f.writePassFile("100000", {"One"});
    fs::rename(f.passFile, store / "real.kvn");
    // The target is relative, so it resolves from the folder that holds the link.
    fs::create_symlink("store/real.kvn", f.passFile);
    QVERIFY(f.startUnlocked());
    // Two rounds, because the second save also depends on what the first one recorded: if that
    // record did not match the file behind the link, this Close would ask about a change.
    for (const std::string added : {"Two", "Three"}) {
        f.main->cmdSetup->click();
        addEntry(f, added);
        f.main->cmdExit2->click();
    }
    QVERIFY2(f.desk.messageBoxes().empty(), "no question, no failure");
    // The link must still be there, with the new contents in the file it points to.
    QVERIFY(fs::is_symlink(f.passFile));
    QCOMPARE(descriptionsIn(store / "real.kvn"), std::vector<std::string>({"One", "Two", "Three"}));
}

void TestSaveChanges::whateverHeldTheNameBecomesAPrivateFile_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("file 0644") << "0644";
}

void TestSaveChanges::whateverHeldTheNameBecomesAPrivateFile()
{
    QFETCH(QString, before);
    MainFixture f;
    if (before == "fifo") {
        // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would hang;
        // load() has to get past it and go on to first-time setup.
        QCOMPARE(::mkfifo(f.passFile.c_str(), 0644), 0);
        f.answerFirstTimeSetup();
        QVERIFY(f.main->load());
        addEntry(f, "One");
        f.main->cmdExit->click();
    } else {
        f.writePassFile("100000", {"One"});
        // Widened after writing, so the file starts out readable by others and the save has to
        // tighten it.
        QCOMPARE(::chmod(f.passFile.c_str(), 0644), 0);
        QVERIFY(f.startUnlocked());
        f.main->cmdSetup->click();
        f.main->cmdExit2->click();
    }
    struct stat st { };
    // lstat does not follow links, so a link to a regular file would not pass as one.
    QCOMPARE(::lstat(f.passFile.c_str(), &st), 0);
    QVERIFY(S_ISREG(st.st_mode));
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QCOMPARE(descriptionsIn(f.passFile), std::vector<std::string>({"One"}));
}

// A program folder that refuses new files, over a Pw.kvn the user may write: saved in place.
void TestSaveChanges::readOnlyFolderSavesInPlace()
{
    MainFixture f;
    f.writePassFile("100000", {"One"});
    QVERIFY(f.startUnlocked());
    f.main->cmdSetup->click();
    addEntry(f, "Two");
    // Made read-only after the start and the edit, so that only the save meets it. Declared after
    // the fixture, it is destroyed before the fixture.
    ReadOnlyFolder folder(f.folder);
    if (!folder.active())
        QSKIP("this system cannot make a folder refuse new files");
    f.main->cmdExit2->click();
    QVERIFY2(f.desk.messageBoxes().empty(), "saved without a word");
    QVERIFY(f.holders().chkSend);
    QCOMPARE(descriptionsIn(f.passFile), std::vector<std::string>({"One", "Two"}));
}

// A save in place that the disk stops half-way (a file-size limit stands for a full disk; this
// test also runs on a file system that cannot reserve space): the file keeps its old bytes, the
// message says what became of it, and the run's own attempt is not later blamed on someone else.
void TestSaveChanges::failedInPlaceSaveTellsWhatBecameOfTheFile_data()
{
    QTest::addColumn<int>("percent"); // the limit, in per cent of the old file's size
    // For an old file of 10000 bytes, 50 gives a limit of 5000, inside the old contents, and 101
    // gives 10100, just past their end.
    QTest::newRow("stopped inside the old file") << 50;
    QTest::newRow("stopped past the old file") << 101;
}

void TestSaveChanges::failedInPlaceSaveTellsWhatBecameOfTheFile()
{
    QFETCH(int, percent);
    MainFixture f;
    std::vector<std::string> many;
    for (int i = 0; i < 150; ++i)
        many.push_back("Entry number " + std::to_string(i));
    f.writePassFile("100000", many);
    QVERIFY(f.startUnlocked());
    f.main->cmdSetup->click();
    // Makes the new contents clearly longer than the old, so that the limit just past the old size
    // is reached as well.
    addEntry(f, std::string(3000, 'N'));
    const std::string before = f.fileBytes();
    // Refusing new files forces the save to write in place; otherwise it would build a separate
    // file and never touch the old one.
    ReadOnlyFolder folder(f.folder);
    if (!folder.active())
        QSKIP("this system cannot make a folder refuse new files");
    {
        // The inner block ends the limit right after the failed close, so that the second close
        // below can succeed.
        FileSizeLimit limit(before.size() * std::size_t(percent) / 100);
        QVERIFY(limit.active());
        f.main->cmdExit2->click(); // No, the default: stay in setup mode
    }
    QCOMPARE(f.fileBytes(), before);
    const auto shown = f.desk.messageBoxes();
    QCOMPARE(shown.size(), std::size_t(1));
    QCOMPARE(shown[0].title, QStringLiteral("Passwords Not Saved"));
    // EFBIG is what a write past a file-size limit reports, so the message must carry the real
    // cause.
    QVERIFY2(shown[0].text.contains(QString::fromLatin1(std::strerror(EFBIG))),
             qPrintable(shown[0].text));
    // The words match the file: never "damaged" for a whole file, and "not changed" only when
    // the save never wrote to it.
    const bool recorded
        = f.holders().loadedFile.identity == f.desk.platform().files().identify(f.passFile);
    QVERIFY2(shown[0].text.contains(QStringLiteral("The file on the disk was not changed."))
                 || shown[0].text.contains(
                     QStringLiteral("The file on the disk still holds its old contents.")),
             qPrintable(shown[0].text));
    // If the record were out of date, the next Close would take the run's own attempt for a
    // foreign change and ask about it.
    QVERIFY2(recorded, "the file as the failed attempt left it is this run's own");
    QVERIFY(!shown[0].text.contains(QStringLiteral("damaged")));

    // Once the disk takes the file, the next Close saves it without asking about a change.
    f.main->cmdExit2->click();
    // Still the one box from the failed attempt. The folder refuses new files to the end, so this
    // save also goes in place.
    QCOMPARE(f.desk.messageBoxes().size(), std::size_t(1));
    QVERIFY(f.holders().chkSend);
    QCOMPARE(descriptionsIn(f.passFile).size(), many.size() + 1);
}

// A copy a killed save left beside the file (complete, loadable, perhaps under an old password)
// is removed by the next save and at the next start; another program's file is not.
void TestSaveChanges::savesClearLeftoversOfKilledSaves()
{
    MainFixture f;
    f.writePassFile("100000", {"One"});
    // Both names share the prefix ".Pw.kvn." and differ in what follows, six characters against
    // five, and in content: one is a full copy of the password file, the other plain text.
    const fs::path killed = f.folder / ".Pw.kvn.k1LLed";
    const fs::path foreign = f.folder / ".Pw.kvn.notes";
    fs::copy_file(f.passFile, killed);
    std::ofstream(foreign) << "someone's notes";
    QVERIFY(f.startUnlocked());
    QVERIFY2(!fs::exists(killed), "removed at the start");
    // Put back because the start already removed the first one, so its absence below is the work
    // of the save.
    fs::copy_file(f.passFile, killed);
    f.main->cmdSetup->click();
    f.main->cmdExit2->click();
    QVERIFY2(!fs::exists(killed), "removed after the save");
    QVERIFY(fs::exists(foreign));
}

QTEST_MAIN(TestSaveChanges)
#include "tst_save_changes.moc"
