/*
 * Checks where the installer's temporary folder lies and what the cleanup may delete from it. init
 * points XDG_RUNTIME_DIR at a private folder, so the path that InstallerTempFolder derives from
 * it, and the deletions of ClearInstallerTemp, stay inside that folder. The cleanup tests then lay
 * out files, links or foreign owners there, run the cleanup and look at what remains. The old
 * value of the variable is put back after every row.
 */
#include "core/InstallerTemp.h"

#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace kv::installer;

namespace {

// What stands under the library's name before the cleanup runs.
enum class Library { None, File, SymlinkToFile, Folder };

// Creates or overwrites the file with one byte. The parent folder must exist; a failure to open is
// not reported here.
void touch(const fs::path &path)
{
    std::ofstream(path) << "x";
}

} // namespace

Q_DECLARE_METATYPE(Library)

class TestInstallerTemp : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_runtime.isValid());
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        // qgetenv gives an empty array both for an unset and for an empty variable, so a separate
        // flag is needed to restore the right one of the two.
        m_hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        // The private folder is shared by all rows, so what the previous row left is cleared
        // first. remove_all accepts a missing path and removes a symlink itself, not its target.
        fs::remove_all(base() / "KVNTemp");
        fs::remove_all(base() / "elsewhere");
    }
    void cleanup()
    {
        if (m_hadRuntime)
            qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

    void folderFollowsRuntimeDir_data()
    {
        QTest::addColumn<QByteArray>("runtime");
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("expected");
        // The fallback lies in a folder shared by all users, so the user id is part of its name:
        // id 1000 gives /tmp/KVNTemp-1000.
        const QString fallback = QStringLiteral("/tmp/KVNTemp-%1").arg(::getuid());
        QTest::newRow("runtime dir")
            << QByteArray("/run/user/1000") << true << QStringLiteral("/run/user/1000/KVNTemp");
        QTest::newRow("unset") << QByteArray() << false << fallback;
        QTest::newRow("empty") << QByteArray() << true << fallback;
        // Only an absolute path counts; a relative one is treated as if the variable were unset.
        QTest::newRow("relative") << QByteArray("run/user") << true << fallback;
    }
    void folderFollowsRuntimeDir()
    {
        QFETCH(QByteArray, runtime);
        QFETCH(bool, set);
        QFETCH(QString, expected);
        if (set)
            qputenv("XDG_RUNTIME_DIR", runtime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
        // Only the path is computed and compared; this test creates none of these folders.
        QCOMPARE(QString::fromStdString(InstallerTempFolder().string()), expected);
    }

    // What the installer may have left, and what must survive the cleanup.
    void clearsOnlyWhatIsOurs_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<Library>("library");
        QTest::addColumn<bool>("otherFile");
        QTest::addColumn<bool>("libraryRemains");
        QTest::addColumn<bool>("folderRemains");
        QTest::newRow("library copy only") << true << Library::File << false << false << false;
        // The library is removed, but the folder still holds notes.txt and so has to stay.
        QTest::newRow("other files keep the folder")
            << true << Library::File << true << false << true;
        QTest::newRow("empty folder") << true << Library::None << false << false << false;
        QTest::newRow("nothing left behind") << false << Library::None << false << false << false;
        // The link itself is expected to remain, not just its target, and with it the folder that
        // holds it.
        QTest::newRow("symlink is not followed")
            << true << Library::SymlinkToFile << false << true << true;
        QTest::newRow("folder under the library's name")
            << true << Library::Folder << false << true << true;
    }
    void clearsOnlyWhatIsOurs()
    {
        QFETCH(bool, folder);
        QFETCH(Library, library);
        QFETCH(bool, otherFile);
        QFETCH(bool, libraryRemains);
        QFETCH(bool, folderRemains);

        const fs::path temp = InstallerTempFolder();
        // Makes sure the path lies in the private folder before anything is created or deleted
        // there.
        QCOMPARE(temp, base() / "KVNTemp");
        const fs::path lib = temp / kShortcutLibraryName;
        const fs::path target = base() / "elsewhere" / "keep.so";
        fs::create_directories(target.parent_path());
        touch(target);
        if (folder)
            fs::create_directory(temp);
        switch (library) {
        case Library::None:
            break;
        case Library::File:
            touch(lib);
            break;
        case Library::SymlinkToFile:
            fs::create_symlink(target, lib);
            break;
        case Library::Folder:
            fs::create_directory(lib);
            break;
        }
        if (otherFile)
            touch(temp / "notes.txt");

        ClearInstallerTemp();

        // symlink_status looks at the link itself. Plain exists would follow it and so report on
        // the target instead.
        QCOMPARE(fs::exists(fs::symlink_status(lib)), libraryRemains);
        QCOMPARE(fs::exists(temp), folderRemains);
        QVERIFY(fs::is_regular_file(target)); // whatever a link points to is never touched
        if (otherFile)
            QVERIFY(fs::exists(temp / "notes.txt"));
    }

    void folderThatIsASymlinkIsLeftAlone()
    {
        const fs::path real = base() / "elsewhere";
        fs::create_directories(real);
        touch(real / kShortcutLibraryName);
        // The library here is an ordinary file, reachable through the link. A cleanup that looked
        // only at the file would delete it from the folder the link points to.
        fs::create_directory_symlink(real, InstallerTempFolder());

        ClearInstallerTemp();

        QVERIFY(fs::is_symlink(InstallerTempFolder()));
        QVERIFY(fs::is_regular_file(real / kShortcutLibraryName));
    }

    // Owned by another user: only root can set this up for real.
    void foreignFilesAreLeftAlone_data()
    {
        QTest::addColumn<bool>("foreignFolder");
        QTest::newRow("library of another user") << false;
        QTest::newRow("folder of another user") << true;
    }
    void foreignFilesAreLeftAlone()
    {
        QFETCH(bool, foreignFolder);
        // Giving a file to another user needs root, so an ordinary run reports these rows as
        // skipped, not passed.
        if (::getuid() != 0)
            QSKIP("making a file of another user needs root");
        const fs::path temp = InstallerTempFolder();
        fs::create_directory(temp);
        touch(temp / kShortcutLibraryName);
        const uid_t nobody = 65534;
        // Just one of the two changes owner. With the foreign folder the library inside still
        // belongs to root, so leaving it alone must follow from the folder's owner.
        const fs::path foreign = foreignFolder ? temp : temp / kShortcutLibraryName;
        QCOMPARE(::chown(foreign.c_str(), nobody, nobody), 0);

        ClearInstallerTemp();

        QVERIFY(fs::is_regular_file(temp / kShortcutLibraryName));
        QVERIFY(fs::is_directory(temp));
    }

private:
    fs::path base() const { return fs::path(m_runtime.path().toStdString()); }

    // One folder for the whole run, deleted with the test object.
    QTemporaryDir m_runtime;
    QByteArray m_savedRuntime;
    bool m_hadRuntime = false;
};

QTEST_GUILESS_MAIN(TestInstallerTemp)
#include "tst_installer_temp.moc"
