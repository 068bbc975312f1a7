/*
 * Checks a file dialog record that shows its dialog when the chosen name is read, and the Qt
 * service that carries out such a request. The record tests run on a Platform whose file dialog
 * service stores each request and replies from a queue: they set properties, read FileName(), then
 * inspect what was asked and what the record holds afterwards. The later tests call QtFileDialogs
 * directly for its start folder, its name filters and its verdict on a typed name, and the last
 * one drives a real QFileDialog through timers. The queue and the request list are shared state,
 * emptied before each test row.
 */
#include "core/platform/qt/QtFileDialogs.h"
#include "store/CFileDialog.h"
#include "support/ScriptedDesktop.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <deque>

using namespace kv;

namespace
{

// Keeps every request and answers from a queue (an unanswered dialog is cancelled).
class RecordingFileDialogs : public FileDialogs
{
public:
    // The request is stored before the reply is chosen, so a cancelled showing is recorded too.
    // Requests stay in the order shown: front() is the first since init(), back() the latest.
    FileDialogAnswer showFileDialog(const FileDialogRequest &request) override
    {
        requests.push_back(request);
        if (answers.empty())
            return {};
        // Copied out before pop_front(), which destroys the element a reference would point to.
        const FileDialogAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::vector<FileDialogRequest> requests;
    std::deque<FileDialogAnswer> answers;
};

// An accepted answer with the first filter selected. Filter indexes count from 1: the real dialog
// test expects 2 for its second filter.
FileDialogAnswer chosen(const QString &path)
{
    return FileDialogAnswer { true, path, 1 };
}

// Creates an empty file, or empties an existing one; the QFile destructor closes it. A failed
// QVERIFY records the failure and leaves this helper, not the test that called it.
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

} // namespace

class TestCFileDialog : public QObject
{
    Q_OBJECT
public:
    TestCFileDialog()
        : m_desktop(std::filesystem::path(QDir::tempPath().toStdString()))
    {
    }

private:
    test::ScriptedDesktop m_desktop;
    // Declared before m_platform, which is given its address: members are destroyed in reverse
    // order, so the recorder outlives the platform.
    RecordingFileDialogs m_files;
    std::unique_ptr<Platform> m_platform;
    // Becomes HOME for the whole run, which gives startFolder() a known home directory to compare
    // with.
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        // The scripted desktop with the file dialog service swapped for a recorder.
        Platform &p = m_desktop.platform();
        // The change is made to a copy, so the desktop's own platform keeps its file dialog
        // service while all other services are shared with the new one.
        Platform::Services services = p.services();
        services.fileDialogs = &m_files;
        m_platform = std::make_unique<Platform>(services, p.programTitle());
        // setPlatform() gets a bare pointer, so the platform is held in a member and not in a
        // local of this function.
        setPlatform(m_platform.get());
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toLocal8Bit());
    }
    // Qt Test calls this before every test function and every data row. Without it an unused
    // answer would leak into the next test: modeSetsTheDefaultFlags, for one, leaves its answer in
    // the queue.
    void init()
    {
        m_files.requests.clear();
        m_files.answers.clear();
    }

    // The record's flags as the dialog sees them, for the program's three uses and the defaults.
    void flagsReachTheDialog_data()
    {
        // 1 opens a file, 2 saves one.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("flags"); // -1: left as the mode set it
        QTest::addColumn<QString>("mask");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("fileMustExist");
        QTest::addColumn<bool>("pathMustExist");
        QTest::addColumn<bool>("overwritePrompt");
        QTest::addColumn<bool>("createPrompt");
        QTest::addColumn<QString>("filter");
        // A mask is a list of caption and pattern pairs, all separated by bars; this one holds two
        // pairs.
        const QString kvn = "Password File (*.kvn)|*.kvn|All Files (*.*)|*.*";
        // Setting 0x80004 replaces the open mode's default 0x8180C, so none of the four checks or
        // prompts is left.
        QTest::newRow("backup: any name accepted")
            << 1 << 0x80004 << kvn << false << false << false << false << false << kvn;
        // Differs from the row above by 0x1000 alone, yet both pathMustExist and fileMustExist
        // come out true: demanding the file implies demanding its folder.
        QTest::newRow("import: file must exist")
            << 1 << 0x81004 << kvn << false << true << true << false << false << kvn;
        // An empty mask does not reach the service as empty; it is replaced by the All Files
        // entry.
        QTest::newRow("open defaults")
            << 1 << -1 << "" << false << true << true << false << false << "All Files (*.*)";
        QTest::newRow("save defaults")
            << 2 << -1 << "*.txt" << true << false << true << true << true << "*.txt";
        QTest::newRow("flags 0 stand for the mode's default")
            << 2 << 0 << "" << true << false << true << true << true << "All Files (*.*)";
    }
    void flagsReachTheDialog()
    {
        QFETCH(int, mode);
        QFETCH(int, flags);
        QFETCH(QString, mask);
        CFileDialog dialog;
        // The mode has to come before the flags, because setting it overwrites them with the
        // mode's defaults.
        dialog.setDialogMode(mode);
        if (flags >= 0)
            dialog.setFlags(flags);
        dialog.setMask(mask);
        dialog.setPath("C:\\");
        dialog.setExtension("KVN");
        dialog.setTitle("Select Password File");
        dialog.setFileName("Pw.kvn");
        // Reading the name is what shows the dialog. No answer is queued, so the result is empty
        // and the record is cleared; the checks below therefore look at the recorded request and
        // not at the dialog object.
        QCOMPARE(dialog.FileName(), QString());

        // A failed comparison returns here, so front() below is not reached with an empty list.
        QCOMPARE(m_files.requests.size(), std::size_t(1));
        const FileDialogRequest &r = m_files.requests.front();
        QTEST(r.save, "save");
        QTEST(r.fileMustExist, "fileMustExist");
        QTEST(r.pathMustExist, "pathMustExist");
        QTEST(r.overwritePrompt, "overwritePrompt");
        QTEST(r.createPrompt, "createPrompt");
        QTEST(r.filter, "filter");
        // The record passes the folder on as it was set. Turning "C:\" into a folder of this
        // system is left to QtFileDialogs::startFolder().
        QCOMPARE(r.initialDir, QString("C:\\"));
        QCOMPARE(r.defaultExt, QString("KVN"));
        QCOMPARE(r.title, QString("Select Password File"));
        QCOMPARE(r.fileName, QString("Pw.kvn"));
    }

    // Setting a mode replaces the flags and does not add to them. 0x8280E holds the bits 0x2000
    // and 0x2, and both are gone once mode 1 gives 0x8180C.
    void modeSetsTheDefaultFlags()
    {
        CFileDialog dialog;
        dialog.setFlags(0x80004);
        dialog.setDialogMode(2);
        QCOMPARE(dialog.Flags(), 0x8280E);
        dialog.setDialogMode(1);
        QCOMPARE(dialog.Flags(), 0x8180C);
        // Neither open nor save: no flags, and reading the name shows nothing.
        dialog.setDialogMode(3);
        QCOMPARE(dialog.Flags(), 0);
        // Queued so that a dialog shown by mistake would return this name: an empty result then
        // means that no dialog was shown, not that one was cancelled.
        m_files.answers.push_back(chosen("/tmp/x"));
        QCOMPARE(dialog.FileName(), QString());
        QVERIFY(m_files.requests.empty());
    }

    // The chosen path is split at its last slash, which stays with the folder. The title keeps the
    // extension, and the extension is stored without its dot.
    void choiceFillsTheRecord_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("extension");
        QTest::newRow("extension") << "/home/u/keys/Pw.kvn"
                                   << "/home/u/keys/"
                                   << "Pw.kvn"
                                   << "kvn";
        // The dot in the folder name must not count, and only the part after the last dot of the
        // file name is the extension: "gz", not "tar.gz".
        QTest::newRow("last dot counts") << "/a.b/file.tar.gz"
                                         << "/a.b/"
                                         << "file.tar.gz"
                                         << "gz";
        QTest::newRow("no extension") << "/usr/bin/firefox"
                                      << "/usr/bin/"
                                      << "firefox"
                                      << "";
        // A dot with nothing after it gives an empty extension, while the title keeps the dot.
        QTest::newRow("trailing dot") << "/x/name."
                                      << "/x/"
                                      << "name."
                                      << "";
    }
    void choiceFillsTheRecord()
    {
        QFETCH(QString, path);
        CFileDialog dialog;
        dialog.setDialogMode(1);
        // A value that differs from every expected one, so the rows without an extension prove
        // that a choice overwrites the old value with an empty one.
        dialog.setExtension("EXE");
        m_files.answers.push_back(chosen(path));
        // This has to come first, since the three properties below are filled by the showing it
        // triggers.
        QCOMPARE(dialog.FileName(), path);
        QTEST(dialog.Path(), "folder");
        QTEST(dialog.FileTitle(), "title");
        QTEST(dialog.Extension(), "extension");
        // The next showing proposes the chosen file and opens in its folder.
        dialog.FileName();
        // The queue is empty by now, so the second showing is cancelled and clears the record; its
        // request was stored before that and still holds the proposal.
        QCOMPARE(m_files.requests.back().fileName, path);
        QTEST(m_files.requests.back().initialDir, "folder");
    }

    // A cancel wipes everything the caller had set except the mode. The first half sets each
    // property to a non-default value so that the clearing can be seen.
    void cancelClearsTheRecord()
    {
        // Never shown; its address alone is compared.
        QWidget owner;
        CFileDialog dialog;
        dialog.setDialogMode(2);
        dialog.setFlags(0x80004);
        dialog.setFileName("Pw.kvn");
        dialog.setPath("C:\\");
        dialog.setExtension("KVN");
        dialog.setMask("Password File (*.kvn)|*.kvn");
        dialog.setTitle("Select Backup Location");
        dialog.setHwndOwner(&owner);
        QCOMPARE(dialog.FileName(), QString()); // no answer queued: cancelled
        // The request kept the owner, although the record has dropped it by the time this runs.
        QCOMPARE(m_files.requests.front().owner, &owner);

        // The mode survives, which is why the second showing below is still a save dialog.
        QCOMPARE(dialog.DialogMode(), 2);
        // Zero does not mean "no checks" at the next showing: it stands for the mode's default
        // flags.
        QCOMPARE(dialog.Flags(), 0);
        QCOMPARE(dialog.Path(), QString());
        QCOMPARE(dialog.FileTitle(), QString());
        QCOMPARE(dialog.Extension(), QString());
        QCOMPARE(dialog.mask(), QString());
        QCOMPARE(dialog.Title(), QString());
        QCOMPARE(dialog.hwndOwner(), nullptr);

        // Shown again, the cleared record asks with the mode's defaults and nothing else.
        dialog.FileName();
        // Taken after the second showing, because a push into the vector may move its elements and
        // leave an older reference dangling.
        const FileDialogRequest &again = m_files.requests.back();
        QVERIFY(again.save && again.overwritePrompt && again.createPrompt);
        QCOMPARE(again.fileName, QString());
        QCOMPARE(again.title, QString());
        QCOMPARE(again.filter, QString("All Files (*.*)"));
    }

    // An owner that was never set and an owner explicitly set to none are two different states:
    // the first falls back to the active window, the second sends a null owner.
    void ownerDefaultsToTheActiveWindow()
    {
        QWidget active;
        active.show();
        QApplication::setActiveWindow(&active);
        // Activation may arrive through the event loop, so the check is repeated until it holds or
        // times out.
        QTRY_COMPARE(QApplication::activeWindow(), &active);

        CFileDialog dialog;
        // No mode is set here, so a new record must already be in a mode that shows a dialog;
        // otherwise back() would read an empty list.
        dialog.FileName();
        QCOMPARE(m_files.requests.back().owner, &active);
        dialog.setNoOwner();
        dialog.FileName();
        QCOMPARE(m_files.requests.back().owner, nullptr);
    }

    // The real dialog's decisions on an accepted name.
    void checksOnAccept_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("typed"); // relative to a folder with have.kvn, prog, sub/
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("path");
        // The default extension is added before the check, so the refused path is "gone.KVN" and
        // not the typed "gone".
        QTest::newRow("import: missing file refused") << false << 0x81004 << "KVN"
                                                      << "gone"
                                                      << "refuse"
                                                      << "gone.KVN";
        // "have" with "KVN" would give "have.KVN", which does not exist where case counts. The
        // file found on disk, "have.kvn", decides the spelling of the result.
        QTest::newRow("import: extension added in the case on disk") << false << 0x81004 << "KVN"
                                                                     << "have"
                                                                     << "accept"
                                                                     << "have.kvn";
        // Nothing on disk matches, so the extension is added in the case it was given.
        QTest::newRow("backup: missing file accepted") << false << 0x80004 << "KVN"
                                                       << "new"
                                                       << "accept"
                                                       << "new.KVN";
        // The typed name is an existing file, so "EXE" is not added.
        QTest::newRow("program: name without extension kept when it exists")
            << false << 0x81004 << "EXE"
            << "prog"
            << "accept"
            << "prog";
        QTest::newRow("open defaults: missing folder refused") << false << 0x8180C << ""
                                                               << "nowhere/x"
                                                               << "refuse"
                                                               << "nowhere/x";
        QTest::newRow("save defaults: existing file asks to replace") << true << 0x8280E << ""
                                                                      << "have.kvn"
                                                                      << "ask"
                                                                      << "have.kvn";
        // The folder sub/ exists, so the path check passes and the missing file leads to the
        // create question.
        QTest::newRow("save defaults: new file asks to create") << true << 0x8280E << ""
                                                                << "sub/new.kvn"
                                                                << "ask"
                                                                << "sub/new.kvn";
        // The same existing file as in the replace row; without the prompt flags it is accepted
        // with no question.
        QTest::newRow("save without prompts") << true << 0x80004 << ""
                                              << "have.kvn"
                                              << "accept"
                                              << "have.kvn";
    }
    void checksOnAccept()
    {
        QFETCH(bool, save);
        QFETCH(int, flags);
        QFETCH(QString, ext);
        QFETCH(QString, typed);
        QFETCH(QString, verdict);
        QFETCH(QString, path);
        QTemporaryDir dir;
        touch(dir.filePath("have.kvn"));
        touch(dir.filePath("prog"));
        QVERIFY(QDir(dir.path()).mkdir("sub"));

        FileDialogRequest r;
        r.save = save;
        r.defaultExt = ext;
        r.fileMustExist = flags & CFileDialog::FileMustExist;
        // Follows the rule from the import row above: 0x81004 has no bit of its own for the path,
        // but FileMustExist switches the path check on as well.
        r.pathMustExist = flags & (CFileDialog::PathMustExist | CFileDialog::FileMustExist);
        r.overwritePrompt = flags & CFileDialog::OverwritePrompt;
        r.createPrompt = flags & CFileDialog::CreatePrompt;
        // check() decides without showing anything, so each verdict can be tested without a
        // window.
        const auto v = QtFileDialogs::check(r, dir.filePath(typed));
        // Indexed by the verdict's enum value, so this order must match the enum: 0 accept, 1
        // refuse, 2 ask.
        const QString kinds[] = { "accept", "refuse", "ask" };
        QCOMPARE(kinds[int(v.kind)], verdict);
        QCOMPARE(v.path, dir.filePath(path));
        // A refusal or a question carries a text for the user, an accepted name carries none.
        QCOMPARE(v.message.isEmpty(), verdict == "accept");
        // The text starts with the completed path, for example ".../gone.KVN" when "gone" was
        // typed.
        if (!v.message.isEmpty())
            QVERIFY(v.message.startsWith(dir.filePath(path)));
    }

    void startFolder_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("expected"); // "home", "current" or "same"
        QTest::newRow("C:\\ is home") << "C:\\"
                                      << "home";
        // The drive counts in lower case and without its backslash too.
        QTest::newRow("drive letter in any case") << "c:"
                                                  << "home";
        QTest::newRow("empty") << ""
                               << "current";
        QTest::newRow("missing folder") << "/no/such/folder"
                                        << "current";
        QTest::newRow("existing folder") << QDir::tempPath() << "same";
    }
    void startFolder()
    {
        QFETCH(QString, initial);
        QFETCH(QString, expected);
        // The words from the table become real paths here; "same" falls through to the folder that
        // was passed in.
        const QString want = expected == "home" ? m_home.path()
            : expected == "current"             ? QDir::currentPath()
                                                : initial;
        QCOMPARE(QtFileDialogs::startFolder(initial), want);
    }

    // Which of a few names each offered filter lists, and under which caption.
    void filtersOffered_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("offered"); // "caption: listed names"
        // Matching below is case-sensitive, so "SETUP.EXE" is listed for "*.exe" only if the
        // filter offers more than the pattern as written. Likewise "*.*" must be widened, as
        // "prog" has no dot.
        QTest::newRow("pairs; *.* lists names without a dot")
            << "Program File (*.exe)|*.exe|All Files (*.*)|*.*"
            << QStringList { "Program File (*.exe): SETUP.EXE a.exe",
                   "All Files (*.*): SETUP.EXE a.exe b.txt prog" };
        // Semicolons separate the patterns of one entry; the result must separate them with
        // spaces.
        QTest::newRow("several patterns")
            << "Docs|*.txt;*.exe" << QStringList { "Docs: SETUP.EXE a.exe b.txt" };
        QTest::newRow("text without a bar is one entry")
            << "*.txt" << QStringList { "*.txt: b.txt" };
        QTest::newRow("lone caption names its patterns")
            << "Text (*.txt)" << QStringList { "Text (*.txt): b.txt" };
        QTest::newRow("lone caption without patterns lists all")
            << "Anything" << QStringList { "Anything: SETUP.EXE a.exe b.txt prog" };
        QTest::newRow("empty offers All Files")
            << "" << QStringList { "All Files (*.*): SETUP.EXE a.exe b.txt prog" };
    }
    void filtersOffered()
    {
        QFETCH(QString, mask);
        const QStringList names { "SETUP.EXE", "a.exe", "b.txt", "prog" };
        // The first group is greedy and the second may hold no parentheses, so a caption such as
        // "Program File (*.exe)" stays whole and the patterns come from the last pair.
        static const QRegularExpression qtFilter("^(.*) \\(([^()]*)\\)$");
        QStringList offered;
        for (const QString &filter : QtFileDialogs::nameFilters(mask)) {
            // Read the way QFileDialog reads it: patterns in the last parentheses, matched
            // case-sensitively as on this system's file names.
            const auto m = qtFilter.match(filter);
            QVERIFY2(m.hasMatch(), qPrintable(filter));
            QStringList listed;
            for (const QString &name : names)
                for (const QString &pattern : m.captured(2).split(' ', Qt::SkipEmptyParts))
                    if (QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive)
                            .match(name)
                            .hasMatch()) {
                        listed << name;
                        // A name that fits several patterns of one filter is listed once.
                        break;
                    }
            offered << m.captured(1) + ": " + listed.join(' ');
        }
        QTEST(offered, "offered");
    }

    // The real dialog: which files each filter lists, then a refused and an accepted name.
    void realDialogListsAndChooses()
    {
        QTemporaryDir dir;
        for (const char *name : { "Pw.kvn", "OLD.KVN", "notes.txt", "prog" })
            touch(dir.filePath(name));

        FileDialogRequest r;
        r.title = "Select Password File";
        r.filter = "Password File (*.kvn)|*.kvn|All Files (*.*)|*.*";
        r.initialDir = dir.path();
        r.defaultExt = "KVN";
        r.fileMustExist = r.pathMustExist = true;

        // Findings are collected inside the timer callback and compared after the dialog has
        // closed.
        QStringList listedPerFilter[2];
        QString refusal;
        bool stayedOpen = false;
        // Finds the view by the object name Qt's own dialog gives it. Rows are counted below the
        // root index, which is the folder on display.
        auto listed = [](QFileDialog *d) {
            auto *view = d->findChild<QListView *>("listView");
            QStringList names;
            for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i)
                names << view->model()->index(i, 0, view->rootIndex()).data().toString();
            // Sorting by character code makes the result independent of the view's order; capitals
            // come first, so "Pw.kvn" stands before "notes.txt".
            names.sort();
            return names;
        };
        // Must be scheduled before showFileDialog(), which blocks until the dialog closes; the
        // callback then runs inside the dialog's event loop.
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(d);
            QCOMPARE(d->windowTitle(), QString("Select Password File"));
            // The folder is read in the background, so the row count is polled until the two
            // matching files have appeared.
            QTRY_COMPARE(listed(d).size(), 2);
            listedPerFilter[0] = listed(d);
            // This filter stays selected until the end, hence the filter index 2 in the answer.
            d->selectNameFilter(d->nameFilters().at(1));
            QTRY_COMPARE(listed(d).size(), 4);
            listedPerFilter[1] = listed(d);

            auto *edit = d->findChild<QLineEdit *>("fileNameEdit");
            edit->setText("missing");
            // Scheduled before accept(), because the message box opened there blocks until
            // something closes it.
            QTimer::singleShot(0, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                QVERIFY(box);
                refusal = box->text();
                box->accept();
            });
            // accept() is protected in QFileDialog but public in QDialog; being virtual, the call
            // through the base still runs the dialog's own version.
            static_cast<QDialog *>(d)->accept();
            stayedOpen = d->isVisible();
            // "Pw" is completed to "Pw.kvn" from the default extension "KVN" and the spelling on
            // disk; this second accept() closes the dialog.
            edit->setText("Pw");
            static_cast<QDialog *>(d)->accept();
        });
        const FileDialogAnswer answer = QtFileDialogs().showFileDialog(r);

        QCOMPARE(listedPerFilter[0], QStringList({ "OLD.KVN", "Pw.kvn" }));
        QCOMPARE(listedPerFilter[1], QStringList({ "OLD.KVN", "Pw.kvn", "notes.txt", "prog" }));
        QVERIFY(stayedOpen);
        QVERIFY(refusal.contains("File not found."));
        QVERIFY(answer.accepted);
        QCOMPARE(answer.fileName, dir.filePath("Pw.kvn"));
        QCOMPARE(answer.filterIndex, 2);
    }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestCFileDialog)
#include "tst_cfiledialog.moc"
