// CreateShortcut as a caller sees it: the real libvanecut.so bound by name, with HOME and the
// XDG variables pointed into a temporary folder.

#include "DesktopEntry.h"
#include "ShortcutResult.h"
#include "support/ReadOnlyFolder.h"

#include <QtTest>

#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "vanecut.h"

namespace fs = std::filesystem;
using kv::shortcut::DesktopEntry;

namespace {

// The failure values have the top bit set and would be negative as int32_t. They are kept unsigned
// here: create() casts the library's result to match, and resultInWords() casts back for
// describe().
constexpr uint32_t kOk = 0;
constexpr uint32_t kFail = 0x80004005;
constexpr uint32_t kInvalidArg = 0x80070057;
constexpr uint32_t kAccessDenied = 0x80070005;
constexpr uint32_t kPathNotFound = 0x80070003;
constexpr uint32_t kNameTooLong = 0x800700CE;

// A file that cannot be opened gives an empty string, the same as an empty file. Binary mode keeps
// the bytes as they are on disk.
std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every file below the folder, relative to it.
QStringList filesBelow(const fs::path &folder)
{
    QStringList files;
    std::error_code error;
    // With the error_code forms, a missing or unreadable folder ends the loop instead of throwing,
    // and the list is then empty or holds what was found so far. Folders are walked but not
    // listed, so an empty one does not show in the result.
    for (fs::recursive_directory_iterator it(folder, error), end; it != end; it.increment(error))
        if (!it->is_directory())
            files << QString::fromStdString(fs::relative(it->path(), folder).string());
    // The order of a directory walk is unspecified; sorting lets two lists be compared directly.
    files.sort();
    return files;
}

} // namespace

// The library is loaded once for the whole run, while the home folder is new for each data row.
// The tests go through create() and then look at the files below home().
class TestCreateShortcut : public QObject {
    Q_OBJECT
private:
    void *m_library = nullptr;
    // Points into m_library, so it may be called only between initTestCase and cleanupTestCase.
    CreateShortcutFn m_create = nullptr;
    std::unique_ptr<QTemporaryDir> m_home;

    fs::path home() const { return m_home->path().toStdString(); }
    // The texts go over as NUL-terminated bytes. constData() of a default QByteArray points to an
    // empty string, so the "empty target" row passes "" and not a null pointer.
    uint32_t create(int32_t folder, const QByteArray &name, const QByteArray &target,
        const QByteArray &hotkey) const
    {
        return static_cast<uint32_t>(
            m_create(folder, name.constData(), target.constData(), hotkey.constData()));
    }

private slots:
    void initTestCase()
    {
        // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test.
        // RTLD_LOCAL keeps the library's symbols from being used to resolve those of libraries
        // loaded later.
        m_library = dlopen(KV_VANECUT_PATH, RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(m_library, dlerror());
        // The lookup is by the plain name, so the function must be exported without C++ name
        // mangling.
        m_create = reinterpret_cast<CreateShortcutFn>(dlsym(m_library, "CreateShortcut"));
        QVERIFY(m_create);
    }

    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        // The library takes its folders from the environment, so this keeps the entries out of the
        // real home. Clearing the XDG variables drops the caller's own settings and also what an
        // earlier xdgPlaces row has set.
        qputenv("HOME", m_home->path().toUtf8());
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }

    void createShortcut_data()
    {
        QTest::addColumn<int>("folder");
        QTest::addColumn<QByteArray>("linkName"); // code-page bytes
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("hotkey");
        // Qt Test checks a value's type against its column, and a bare literal counts as QString.
        // That is why byte columns are given QByteArray("P") and the program column
        // QString(kvane).
        QTest::addColumn<uint>("result");
        QTest::addColumn<QString>("file"); // below HOME; empty: nothing may be created
        QTest::addColumn<QString>("program"); // UTF-8
        QTest::addColumn<QString>("key");

        // Only a text to store: no test creates this program, and the call must succeed all the
        // same.
        const QByteArray kvane = "/home/user/Kvane/Kvane";
        const QString apps = ".local/share/applications/";
        QTest::newRow("programs") << 2 << QByteArray("Keyvane.lnk") << kvane << QByteArray("P")
                                  << kOk << apps + "Keyvane.desktop" << QString(kvane) << "P";
        // 0x7FFF0002 & 0xFFFF is 2, so this must act exactly like the "programs" row.
        QTest::newRow("only low 16 bits") << 0x7FFF0002 << QByteArray("Keyvane.lnk") << kvane
                                          << QByteArray("P") << kOk << apps + "Keyvane.desktop"
                                          << QString(kvane) << "P";
        QTest::newRow("desktop") << 0 << QByteArray("Keyvane.lnk") << kvane << QByteArray("P")
                                 << kOk << "Desktop/Keyvane.desktop" << QString(kvane) << "P";
        QTest::newRow("startup") << 7 << QByteArray("kvhotkey.lnk") << kvane << QByteArray("")
                                 << kOk << ".config/autostart/kvhotkey.desktop" << QString(kvane)
                                 << "";
        QTest::newRow("empty hotkey") << 2 << QByteArray("Keyvane.lnk") << kvane << QByteArray("")
                                      << kOk << apps + "Keyvane.desktop" << QString(kvane) << "";
        // A longer hotkey is not an error: PQ is cut to P.
        QTest::newRow("long hotkey: first character") << 2 << QByteArray("Keyvane.lnk") << kvane
                                                      << QByteArray("PQ") << kOk
                                                      << apps + "Keyvane.desktop"
                                                      << QString(kvane) << "P";
        // The bytes are read as in Windows-1252, where 0x80 is the euro sign and 0xE9 is é, and
        // are stored as UTF-8. The row also shows that .LNK is recognised in capitals and that a
        // hotkey outside A to Z is accepted.
        QTest::newRow("code-page texts") << 2 << QByteArray("Caf\xe9.LNK") << QByteArray("/opt/\x80uro/K\xe4se")
                                         << QByteArray("\xe9") << kOk << apps + "Café.desktop"
                                         << "/opt/€uro/Käse" << "é";
        // A space is a hotkey of its own and must not be trimmed to the empty one above.
        QTest::newRow("space hotkey") << 2 << QByteArray("Keyvane.lnk") << kvane << QByteArray(" ")
                                      << kOk << apps + "Keyvane.desktop" << QString(kvane) << " ";
        // Characters that are special to a shell or to the Exec line, which must come back
        // unchanged. The tab is allowed in a target, although the escape character in a later row
        // is refused, and so is a tab as the hotkey.
        const QByteArray odd = "/home/u/My Progs/\"q\" $HOME `x` 100%f \\b;&|*?#()<>~'=\t.exe";
        QTest::newRow("odd target") << 2 << QByteArray("Keyvane.lnk") << odd << QByteArray("P")
                                    << kOk << apps + "Keyvane.desktop" << QString(odd) << "P";
        QTest::newRow("odd link name") << 2 << QByteArray(" My key (1) $x.lnk") << kvane
                                       << QByteArray("K") << kOk << apps + " My key (1) $x.desktop"
                                       << QString(kvane) << "K";
        // Only a .lnk ending is exchanged for .desktop; a name without it is used as given.
        QTest::newRow("other extension kept") << 2 << QByteArray("Keyvane") << kvane
                                              << QByteArray("P") << kOk << apps + "Keyvane"
                                              << QString(kvane) << "P";

        // The low 16 bits decide here too: 0x7FFF0005 is folder 5 and -1 is folder 65535, and
        // neither is known.
        for (const int folder : {1, 5, 26, 0x7FFF0005, -1})
            QTest::addRow("invalid folder %x", folder) << folder << QByteArray("Keyvane.lnk")
                                                        << kvane << QByteArray("P") << kFail
                                                        << QString() << QString() << QString();
        // The link name must be a single file name: one with a slash or "..", an empty one or one
        // with a control character is refused. Percent-encoding keeps the row titles printable.
        for (const QByteArray &name : {QByteArray("../Keyvane.lnk"), QByteArray("a/b.lnk"),
                 QByteArray(".."), QByteArray(""), QByteArray("Key\x01vane.lnk")})
            QTest::addRow("link name %s", name.toPercentEncoding().constData())
                << 2 << name << kvane << QByteArray("P") << kInvalidArg << QString() << QString()
                << QString();
        QTest::newRow("control character in target") << 2 << QByteArray("Keyvane.lnk")
                                                     << QByteArray("/opt/a\x1b[2J") << QByteArray("P")
                                                     << kInvalidArg << QString() << QString() << QString();
        QTest::newRow("empty target") << 2 << QByteArray("Keyvane.lnk") << QByteArray()
                                      << QByteArray("P") << kInvalidArg << QString() << QString()
                                      << QString();
        QTest::newRow("control character hotkey") << 2 << QByteArray("Keyvane.lnk") << kvane
                                                  << QByteArray("\t") << kInvalidArg << QString()
                                                  << QString() << QString();
        // The limit applies to the name that is written, not the one passed in: 248 + 4 bytes of
        // .lnk is only 252, but 248 + 8 bytes of .desktop is 256, one over the 255 a Linux file
        // name may have.
        QTest::newRow("file name of 256 bytes") << 2 << QByteArray(248, 'k') + ".lnk" << kvane
                                                << QByteArray("P") << kNameTooLong << QString()
                                                << QString() << QString();
        // 247 + 8 is exactly 255 and must work. A temporary file named by lengthening this name
        // would no longer fit.
        QTest::newRow("file name of 255 bytes") << 2 << QByteArray(247, 'k') + ".lnk" << kvane
                                                << QByteArray("P") << kOk
                                                << apps + QString(247, 'k') + ".desktop"
                                                << QString(kvane) << "P";
    }

    void createShortcut()
    {
        QFETCH(int, folder);
        QFETCH(QByteArray, linkName);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, hotkey);
        QFETCH(uint, result);
        QFETCH(QString, file);
        QFETCH(QString, program);
        QFETCH(QString, key);

        QCOMPARE(create(folder, linkName, target, hotkey), result);
        // Rows without a file are the refused calls, which must leave no file anywhere below HOME.
        if (file.isEmpty()) {
            QCOMPARE(filesBelow(home()), QStringList());
            return;
        }
        // The whole home is compared, so a stray temporary or a second entry fails the test as
        // well.
        QCOMPARE(filesBelow(home()), QStringList{file});
        const fs::path path = home() / file.toStdString();
        // Reading the entry back checks that quoting and unquoting agree; the exact spelling on
        // disk is left to execSpelling().
        const auto entry = kv::shortcut::parseDesktopEntry(readFile(path));
        QVERIFY(entry);
        // One element only: a path with spaces must stay a single program and not turn into a
        // program with arguments.
        QCOMPARE(entry->exec, std::vector<std::string>{program.toStdString()});
        QCOMPARE(QString::fromStdString(entry->hotkey), key);
        QVERIFY(!entry->hidden);

        struct stat info {};
        QCOMPARE(::stat(path.c_str(), &info), 0);
        // The mask removes the file type and keeps the permission bits. An entry on the desktop
        // (folder 0) is also executable for its owner; the others are 0600.
        QCOMPARE(info.st_mode & 07777, folder == 0 ? 0700u : 0600u);
        QCOMPARE(::stat(path.parent_path().c_str(), &info), 0);
        QCOMPARE(info.st_mode & 07777, 0700u); // created private

        // An independent reader must accept the file too.
        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        // The check is left out where the tool is not installed, and for the row whose file has no
        // .desktop ending.
        if (!validator.isEmpty() && path.extension() == ".desktop") {
            QProcess check;
            check.start(validator, {QString::fromStdString(path.string())});
            QVERIFY(check.waitForFinished());
            QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
        }
    }

    // The Exec line as the desktop entry rules spell it: quoted, the four special characters
    // backslash-escaped, "%" doubled, then backslashes doubled once more as a string value.
    void execSpelling()
    {
        // The path's single backslash shows the steps: quoting makes it two and the string rule
        // four, which the C++ literal below writes as eight. The quote mark becomes \" and then
        // \\" in the file.
        QCOMPARE(create(2, "Keyvane.lnk", "/a b/c\"d$e\\f%g`h", "P"), kOk);
        const std::string text = readFile(home() / ".local/share/applications/Keyvane.desktop");
        // The line breaks at both ends make this match the whole line, so nothing may stand before
        // or after the quoted path.
        QVERIFY2(text.find("\nExec=\"/a b/c\\\\\"d\\\\$e\\\\\\\\f%%g\\\\`h\"\n") != std::string::npos,
            text.c_str());
        // The file holds the full key combination, while parseDesktopEntry() gives back only the
        // letter.
        QVERIFY2(text.find("\nX-Keyvane-Hotkey=Ctrl+Alt+P\n") != std::string::npos, text.c_str());
        QVERIFY2(text.find("\nName=Keyvane\n") != std::string::npos, text.c_str());
    }

    void secondCallReplacesFirst()
    {
        QCOMPARE(create(2, "Keyvane.lnk", "/old/Kvane", "P"), kOk);
        // The empty hotkey matters: the P of the first call must disappear, which shows that the
        // entry is written anew and not merged with the old one.
        QCOMPARE(create(2, "Keyvane.lnk", "/new/Kvane", ""), kOk);
        const fs::path folder = home() / ".local/share/applications";
        QCOMPARE(filesBelow(folder), QStringList{"Keyvane.desktop"}); // no temporary left
        const auto entry = kv::shortcut::parseDesktopEntry(readFile(folder / "Keyvane.desktop"));
        QVERIFY(entry);
        QCOMPARE(entry->exec, std::vector<std::string>{"/new/Kvane"});
        QCOMPARE(entry->hotkey, std::string());
    }

    void xdgPlaces_data()
    {
        QTest::addColumn<int>("folder");
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value"); // "~" stands for HOME
        QTest::addColumn<QByteArray>("userDirs"); // contents of user-dirs.dirs
        QTest::addColumn<QString>("file");

        QTest::newRow("XDG_DATA_HOME") << 2 << QByteArray("XDG_DATA_HOME") << QByteArray("~/data")
                                       << QByteArray() << "data/applications/K.desktop";
        // A relative value must count as unset, so the entry goes to the default place below HOME.
        QTest::newRow("relative XDG_DATA_HOME ignored") << 2 << QByteArray("XDG_DATA_HOME")
                                                        << QByteArray("data") << QByteArray()
                                                        << ".local/share/applications/K.desktop";
        QTest::newRow("XDG_CONFIG_HOME") << 7 << QByteArray("XDG_CONFIG_HOME") << QByteArray("~/cfg")
                                         << QByteArray() << "cfg/autostart/K.desktop";
        // Here $HOME is left for the library to expand, and the comment line and the space in the
        // folder name must not disturb it.
        QTest::newRow("user-dirs desktop") << 0 << QByteArray() << QByteArray()
                                           << QByteArray("# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreib tisch\"\n")
                                           << "Schreib tisch/K.desktop";
        // The ~ is replaced by the test before the file is written, so the library reads an
        // absolute path.
        QTest::newRow("user-dirs absolute desktop") << 0 << QByteArray() << QByteArray()
                                                    << QByteArray("XDG_DESKTOP_DIR=\"~/abs/Desk\"\n")
                                                    << "abs/Desk/K.desktop";
    }

    void xdgPlaces()
    {
        QFETCH(int, folder);
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, userDirs);
        QFETCH(QString, file);
        const QByteArray homePath = m_home->path().toUtf8();
        // Rows with no variable leave the environment as init() set it and rely on user-dirs.dirs
        // alone.
        if (!variable.isEmpty())
            qputenv(variable.constData(), value.replace("~", homePath));
        if (!userDirs.isEmpty()) {
            QVERIFY(fs::create_directories(home() / ".config"));
            // The unnamed stream is closed at the end of this statement, so the text is on disk
            // before create() reads it.
            std::ofstream(home() / ".config/user-dirs.dirs") << userDirs.replace("~", homePath).toStdString();
        }
        QCOMPARE(create(folder, "K.lnk", "/opt/K", "K"), kOk);
        QVERIFY(fs::is_regular_file(home() / file.toStdString()));
    }

    // Hostile surroundings: the result names the failure and nothing is half-written.
    void fileFailures_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<uint>("result");
        QTest::newRow("read-only folder") << "readonly" << kAccessDenied;
        QTest::newRow("file where the folder should be") << "file-folder" << kPathNotFound;
        // A folder already has the entry's name, so the file cannot take its place; this is
        // reported like a refused write.
        QTest::newRow("folder where the entry should be") << "folder-entry" << kAccessDenied;
    }

    void fileFailures()
    {
        QFETCH(QString, setup);
        QFETCH(uint, result);
        const fs::path share = home() / ".local/share";
        const fs::path apps = share / "applications";
        QVERIFY(fs::create_directories(share));
        std::unique_ptr<kv::test::ReadOnlyFolder> guard;
        if (setup == "readonly") {
            fs::create_directory(apps);
            guard = std::make_unique<kv::test::ReadOnlyFolder>(apps);
            // Some users, root for one, can write whatever the permission bits say. The failure
            // cannot be provoked then, so the row is skipped.
            if (!guard->active())
                QSKIP("cannot make a folder read-only here");
        } else if (setup == "file-folder") {
            // A plain file takes the name of the applications folder, so no entry can be created
            // below it.
            std::ofstream(apps) << "not a folder";
        } else {
            QVERIFY(fs::create_directories(apps / "Keyvane.desktop"));
        }
        // Taken after the obstacle is set up, since in the "file-folder" row the obstacle is
        // itself a file and belongs in the list.
        const QStringList before = filesBelow(home());
        QCOMPARE(create(2, "Keyvane.lnk", "/opt/Kvane", "P"), result);
        // Ends the read-only state before the files are listed again. If the comparison above
        // fails, the guard still goes when the test returns, ahead of the removal of the temporary
        // home.
        guard.reset();
        QCOMPARE(filesBelow(home()), before);
    }

    // A symbolic link at the entry's name is replaced, never written through.
    void symlinkAtEntryIsReplaced()
    {
        const fs::path apps = home() / ".local/share/applications";
        QVERIFY(fs::create_directories(apps));
        const fs::path victim = home() / "victim";
        std::ofstream(victim) << "keep";
        fs::create_symlink(victim, apps / "Keyvane.desktop");
        QCOMPARE(create(2, "Keyvane.lnk", "/opt/Kvane", "P"), kOk);
        // Both checks are needed: the first shows that the link's target was not written to, the
        // second that the name now belongs to a file of its own.
        QCOMPARE(readFile(victim), std::string("keep"));
        QVERIFY(!fs::is_symlink(apps / "Keyvane.desktop"));
    }

    // What the installer tells the user: words first, the number for reference.
    void resultInWords_data()
    {
        QTest::addColumn<uint>("result");
        QTest::addColumn<QString>("words");
        QTest::newRow("access denied") << kAccessDenied << "access denied (0x80070005)";
        QTest::newRow("path not found") << kPathNotFound << "path not found (0x80070003)";
        QTest::newRow("disk full") << 0x80070070u << "the disk is full (0x80070070)";
        QTest::newRow("name too long") << kNameTooLong << "the file name or path is too long (0x800700CE)";
        // The same value that createShortcut() expects for unknown folder numbers, so its words
        // speak of the folder.
        QTest::newRow("folder unknown") << kFail << "the folder could not be found (0x80004005)";
        // A code without words of its own gives just the number, as eight hexadecimal digits and
        // without brackets.
        QTest::newRow("unknown code") << 0x8007FFFFu << "error 0x8007FFFF";
    }

    void resultInWords()
    {
        QFETCH(uint, result);
        QFETCH(QString, words);
        // The cast makes failure values negative, as in 0x80070005, yet the text must show the
        // unsigned form.
        QCOMPARE(QString::fromStdString(kv::shortcut::describe(static_cast<int32_t>(result))), words);
    }

    void cleanupTestCase()
    {
        // Null if dlopen failed, and then there is nothing to close. m_create must not be called
        // after this.
        if (m_library)
            dlclose(m_library);
    }
};

// A QCoreApplication is enough, as no test here opens a window, so the tests also run without a
// display.
QTEST_GUILESS_MAIN(TestCreateShortcut)
#include "tst_createshortcut.moc"
