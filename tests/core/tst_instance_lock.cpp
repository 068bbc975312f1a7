// The lock every running Keyvane holds in the private runtime folder: a second Keyvane learns
// that the first runs, and nothing else (a file left by a killed run, a program the first one
// started, a link or FIFO in the lock's place) makes it believe so, or is followed.

#include "core/platform/posix/InstanceLock.h"
#include "core/platform/posix/UserFolders.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using kv::posix::InstanceLock;
namespace fs = std::filesystem;

namespace {

fs::path pathOf(const QTemporaryDir &dir)
{
    return fs::path(dir.path().toStdString());
}

// lstat looks at the name itself, so a link to a regular file counts as a link and gives false. A
// missing path gives false too.
bool isRegularFile(const fs::path &path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

class TestInstanceLock : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and every data row. Replacing the optional's value deletes the folder
    // of the row before, so no row sees a file or a changed mode left by another. Mode 0700 is
    // what the lock asks of its folder; 0755 is refused below.
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner
                                                         | QFile::ExeOwner));
        m_file = pathOf(*m_dir) / InstanceLock::kFileName;
    }

    void othersAreSeenWhileTheyRun()
    {
        // The optional lets the test drop the lock at a chosen moment with reset(), and in_place
        // builds the lock inside it, without a copy or a move.
        std::optional<InstanceLock> first(std::in_place, pathOf(*m_dir));
        QVERIFY(first->held());
        QVERIFY(!first->othersRunning());
        QVERIFY(isRegularFile(m_file));
        QCOMPARE(fs::status(m_file).permissions() & fs::perms::all, fs::perms::owner_read
                                                                          | fs::perms::owner_write);
        {
            // The second lock is held as well: finding another Keyvane does not make taking the
            // lock fail. So held() and othersRunning() answer separate questions, and a caller has
            // to ask both.
            const InstanceLock second(pathOf(*m_dir));
            QVERIFY(second.held());
            QVERIFY(second.othersRunning());
        }
        // The second lock ended with its block, so this drops the last one. The third must then
        // find nobody, whatever the earlier two left in the folder.
        first.reset();
        const InstanceLock third(pathOf(*m_dir));
        QVERIFY(third.held());
        QVERIFY(!third.othersRunning());
    }

    // A Keyvane killed while it runs leaves its file but no lock.
    void aKilledRunLeavesNoLiveLock()
    {
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        // The child is a copy of the whole test process. It leaves by _exit alone, since returning
        // would run the remaining tests a second time, and it reports through the pipe because a
        // QVERIFY there would count in the copy only.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const InstanceLock held(pathOf(*m_dir));
            const char ok = held.held() ? 'y' : 'n';
            if (::write(ready[1], &ok, 1) != 1)
                ::_exit(1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char ok = 0;
        // Waits until the child has tried to take the lock, so the check below cannot come too
        // early. The parent has closed its own writing end: if the child dies first, read returns
        // 0 and the test fails instead of hanging.
        QCOMPARE(::read(ready[0], &ok, 1), ssize_t(1));
        ::close(ready[0]);
        QCOMPARE(ok, 'y');
        // The lock made here is a temporary that ends with the statement, so it cannot be the one
        // found by the check after the kill.
        QVERIFY(InstanceLock(pathOf(*m_dir)).othersRunning());
        ::kill(child, SIGKILL);
        // SIGKILL runs no destructor in the child, and kill returns without waiting for its death.
        // Once waitpid has returned, the kernel has closed the child's files, so the next check
        // does not race with it.
        QCOMPARE(::waitpid(child, nullptr, 0), child);
        QVERIFY(fs::exists(m_file));
        QVERIFY(!InstanceLock(pathOf(*m_dir)).othersRunning());
    }

    // A program Keyvane starts (a target) outlives it without keeping the lock.
    void startedProgramsDoNotKeepTheLock()
    {
        std::optional<InstanceLock> keyvane(std::in_place, pathOf(*m_dir));
        QVERIFY(keyvane->held());
        QProcess program;
        program.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
        QVERIFY(program.waitForStarted());
        keyvane.reset();
        // Taken while sleep still runs: an open lock file inherited by that program could
        // otherwise keep the lock alive after Keyvane's own is gone. The program is ended before
        // the checks because a failed QVERIFY returns at once.
        const InstanceLock next(pathOf(*m_dir));
        program.kill();
        program.waitForFinished();
        QVERIFY(next.held());
        QVERIFY(!next.othersRunning());
    }

    // Whatever stands in the file's place is never followed or waited on; it is replaced by a
    // file of the user's own.
    void somethingElseInItsPlace_data()
    {
        QTest::addColumn<QString>("thing");
        QTest::newRow("a link to another file") << "link";
        QTest::newRow("a dangling link") << "dangling";
        QTest::newRow("a FIFO") << "fifo";
        QTest::newRow("a folder") << "folder";
    }
    void somethingElseInItsPlace()
    {
        QFETCH(QString, thing);
        QTemporaryDir elsewhere;
        const fs::path victim = pathOf(elsewhere) / "victim";
        {
            QFile f(QString::fromStdString(victim.string()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        // Mode 0604 differs from the 0600 of a lock file, so a change of permissions made through
        // the link would show in the last comparison.
        QVERIFY(QFile::setPermissions(QString::fromStdString(victim.string()),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        if (thing == "link")
            fs::create_symlink(victim, m_file);
        if (thing == "dangling")
            fs::create_symlink(pathOf(elsewhere) / "missing", m_file);
        // Nobody has the other end of this FIFO open, so a plain blocking open for reading or for
        // writing would wait here without end.
        if (thing == "fifo")
            QCOMPARE(::mkfifo(m_file.c_str(), 0600), 0);
        if (thing == "folder")
            fs::create_directory(m_file);

        const InstanceLock lock(pathOf(*m_dir));
        QVERIFY(lock.held());
        QVERIFY(!lock.othersRunning());
        QVERIFY(isRegularFile(m_file));
        // Opening a dangling link with the create flag would make the file it points to; its
        // absence shows that the link was replaced and not followed.
        QVERIFY(!fs::exists(pathOf(elsewhere) / "missing"));
        QFile f(QString::fromStdString(victim.string()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
        QCOMPARE(fs::status(victim).permissions() & fs::perms::all,
                 fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    }

    // Only a folder of the user's that no one else can enter holds the lock.
    void folderMustBePrivate_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("others may enter") << "0755";
        QTest::newRow("a link to a private folder") << "link";
        QTest::newRow("missing") << "missing";
        QTest::newRow("not set") << "unset";
    }
    void folderMustBePrivate()
    {
        QFETCH(QString, folder);
        // Starts as the good private folder, and each row spoils one thing: its mode, the way it
        // is reached, its existence, or whether there is a path at all.
        std::optional<fs::path> path = pathOf(*m_dir);
        if (folder == "0755")
            QCOMPARE(::chmod(m_dir->path().toLocal8Bit().constData(), 0755), 0);
        QTemporaryDir links;
        if (folder == "link") {
            // The folder behind the link has mode 0700 and would do by itself, so the refusal is
            // owed to the link alone.
            path = pathOf(links) / "runtime";
            fs::create_directory_symlink(pathOf(*m_dir), *path);
        }
        if (folder == "missing")
            path = pathOf(*m_dir) / "missing";
        if (folder == "unset")
            path.reset();
        const InstanceLock lock(path);
        QVERIFY(!lock.held());
        QVERIFY(!lock.othersRunning());
        // Looks in the real folder, where a file made through the link would also have landed.
        QVERIFY(!fs::exists(m_file));
    }

    void runtimeFolderIsAbsolute_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absolute") << QByteArray("/run/user/1000") << "/run/user/1000";
        QTest::newRow("relative") << QByteArray("run/user") << "";
        QTest::newRow("empty") << QByteArray("") << "";
    }
    void runtimeFolderIsAbsolute()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", value);
        const auto folder = kv::posix::runtimeFolder();
        // Put back before the comparison, since a failed QCOMPARE returns from the function and
        // would leave the row's value to later tests.
        qputenv("XDG_RUNTIME_DIR", before);
        // No folder is turned into an empty string, so one column can expect both outcomes:
        // "run/user" gives "", "/run/user/1000" gives itself.
        QCOMPARE(folder ? QString::fromStdString(folder->string()) : QString(), expected);
    }

private:
    std::optional<QTemporaryDir> m_dir;
    fs::path m_file;
};

QTEST_GUILESS_MAIN(TestInstanceLock)
#include "tst_instance_lock.moc"
