// The file writer every save goes through, on a real disk: what a save leaves behind, the
// system's reason when it cannot save, the check that the file is still the one expected, and
// writing in place where the folder refuses new files.

#include "core/platform/qt/QtFileServices.h"
#include "support/FileSizeLimit.h"
#include "support/ReadOnlyFile.h"
#include "support/ReadOnlyFolder.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

using namespace kv;
namespace fs = std::filesystem;

namespace {

std::string readBytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeBytes(const fs::path &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

unsigned modeOf(const fs::path &path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool isRegular(const fs::path &path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

QStringList entriesOf(const fs::path &folder)
{
    return QDir(QString::fromStdString(folder.string()))
        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
}

const std::string kOld("\x86\x87\x88\r\nold contents\r\n");

// Bytes that differ at every position from those of another pattern.
std::string pattern(std::size_t size, char first)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = char(first + i % 23);
    return bytes;
}

// Whether this process can reserve space on the disk of the folder (a preloaded library may
// stand for a file system that cannot).
bool canReserve(const fs::path &folder)
{
    const fs::path probe = folder / "reserve-probe";
    const int fd = ::open(probe.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const bool reserved = fd >= 0 && ::fallocate(fd, 0, 0, 4096) == 0;
    if (fd >= 0)
        ::close(fd);
    ::unlink(probe.c_str());
    return reserved;
}

} // namespace

class TestAtomicFile : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    fs::path m_folder;
    fs::path m_path;
    QtFileServices m_files;

private slots:
    void initTestCase() { ::umask(022); }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_folder = m_dir->path().toStdString();
        m_path = m_folder / "Pw.kvn";
    }

    // Whatever stood at the name, a save leaves an ordinary owner-only file there, and nothing
    // beside it. A link is replaced, never written through.
    void saveLeavesAPrivateOrdinaryFile_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("nothing") << "nothing";
        QTest::newRow("file 0644") << "0644";
        QTest::newRow("file 0666") << "0666";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to another file") << "link";
    }
    void saveLeavesAPrivateOrdinaryFile()
    {
        QFETCH(QString, before);
        const fs::path other = m_folder / "other.txt";
        if (before == "0644" || before == "0666") {
            writeBytes(m_path, kOld);
            QCOMPARE(::chmod(m_path.c_str(), before.toUInt(nullptr, 8)), 0);
        } else if (before == "fifo") {
            QCOMPARE(::mkfifo(m_path.c_str(), 0644), 0);
        } else if (before == "link") {
            writeBytes(other, kOld);
            fs::create_symlink(other, m_path);
        }
        const WriteResult result = m_files.writeFile(m_path, "new\r\n");
        QVERIFY2(result.ok, result.error.c_str());
        QVERIFY(isRegular(m_path));
        QCOMPARE(modeOf(m_path), 0600u);
        QCOMPARE(readBytes(m_path), std::string("new\r\n"));
        QCOMPARE(result.written, m_files.identify(m_path));
        if (before == "link") {
            QCOMPARE(readBytes(other), kOld);
            QCOMPARE(entriesOf(m_folder), QStringList({"other.txt", "Pw.kvn"}));
        } else {
            QCOMPARE(entriesOf(m_folder), QStringList({"Pw.kvn"}));
        }
    }

    // A save that cannot be made says why in the system's words, and leaves the old file
    // exactly as it was with nothing half-written beside it.
    void failureGivesTheRealReasonAndKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("reasons"); // one of them must be named
        QTest::newRow("folder in the way")
            << "folder" << QStringList {QString::fromLatin1(std::strerror(EISDIR))};
        const QStringList denied {QString::fromLatin1(std::strerror(EACCES)),
                                  QString::fromLatin1(std::strerror(EPERM))};
        QTest::newRow("read-only folder, no file yet") << "read-only folder" << denied;
        QTest::newRow("read-only file") << "read-only file" << denied;
        QTest::newRow("full disk")
            << "full disk" << QStringList {QString::fromLatin1(std::strerror(ENOSPC))};
    }
    void failureGivesTheRealReasonAndKeepsTheOldFile()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, reasons);
        std::unique_ptr<test::SmallDisk> disk;
        std::unique_ptr<test::ReadOnlyFolder> folder;
        std::unique_ptr<test::ReadOnlyFile> file;
        if (fault == "folder") {
            fs::create_directory(m_path);
        } else if (fault == "read-only folder") {
            folder = std::make_unique<test::ReadOnlyFolder>(m_folder);
            if (!folder->active())
                QSKIP("this system cannot make a folder refuse new files");
        } else if (fault == "read-only file") {
            writeBytes(m_path, kOld);
            file = std::make_unique<test::ReadOnlyFile>(m_path);
            if (!file->active())
                QSKIP("this system cannot make a file refuse writes");
        } else {
            disk = std::make_unique<test::SmallDisk>(m_folder, 64);
            if (!disk->active())
                QSKIP(disk->why().c_str());
            writeBytes(m_path, kOld);
            QVERIFY(disk->fill());
        }
        const QStringList before = entriesOf(m_folder);

        const WriteResult result = m_files.writeFile(m_path, std::string(20000, 'n'));
        QVERIFY(!result.ok);
        QCOMPARE(result.path, m_path);
        const QString error = QString::fromStdString(result.error);
        QVERIFY2(error.startsWith("Could not save " + QString::fromStdString(m_path.string())),
                 qPrintable(error));
        bool named = false;
        for (const QString &reason : reasons)
            named = named || error.contains(reason);
        QVERIFY2(named, qPrintable(error));
        QVERIFY2(!error.contains("Unknown error"), qPrintable(error));
        QCOMPARE(entriesOf(m_folder), before);
        if (fault != "folder" && fault != "read-only folder")
            QCOMPARE(readBytes(m_path), kOld);
    }

    // With an expected identity the file is replaced only while it is still that very file.
    void expectedFileIsCheckedBeforeReplacing_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("written");
        QTest::newRow("unchanged") << "nothing" << true;
        QTest::newRow("replaced by another save") << "replaced" << false;
        QTest::newRow("changed in place") << "appended" << false;
        QTest::newRow("replaced by a link") << "link" << false;
        QTest::newRow("removed") << "removed" << false;
    }
    void expectedFileIsCheckedBeforeReplacing()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, written);
        writeBytes(m_path, kOld);
        const FileIdentity expected = m_files.identify(m_path);
        const fs::path other = m_folder / "other.txt";
        writeBytes(other, "someone else's");
        if (meanwhile == "replaced") {
            writeBytes(m_folder / "next", "another run's save");
            fs::rename(m_folder / "next", m_path);
        } else if (meanwhile == "appended") {
            std::ofstream(m_path, std::ios::binary | std::ios::app) << "more";
        } else if (meanwhile == "link") {
            fs::remove(m_path);
            fs::create_symlink(other, m_path);
        } else if (meanwhile == "removed") {
            fs::remove(m_path);
        }
        const std::string before = readBytes(m_path);

        const WriteResult result = m_files.writeFile(m_path, "mine", &expected);
        QCOMPARE(result.ok, written);
        QCOMPARE(readBytes(m_path), written ? std::string("mine") : before);
        QCOMPARE(readBytes(other), std::string("someone else's"));
        if (!written)
            QCOMPARE(result.errorCode, 0);
    }

    // Where nothing stood, a file that appears before the rename is never replaced.
    void whereNothingStoodNothingIsOverwritten()
    {
        const FileIdentity nothing = m_files.identify(m_path);
        QCOMPARE(nothing.kind, FileIdentity::Kind::None);
        QVERIFY(m_files.writeFile(m_path, "first", &nothing).ok);
        QVERIFY(!m_files.writeFile(m_path, "second", &nothing).ok);
        QCOMPARE(readBytes(m_path), std::string("first"));
    }

    // A folder that refuses new files, over a file the user may still write: the expected file
    // is written in place (made private on the way); anything else still fails.
    void readOnlyFolderFallsBackToWritingInPlace_data()
    {
        QTest::addColumn<bool>("expectSame");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("the expected file") << true << true << QByteArray("short");
        QTest::newRow("the expected file, emptied") << true << true << QByteArray();
        QTest::newRow("no expected file given") << false << false << QByteArray("short");
    }
    void readOnlyFolderFallsBackToWritingInPlace()
    {
        QFETCH(bool, expectSame);
        QFETCH(bool, written);
        QFETCH(QByteArray, contents);
        writeBytes(m_path, kOld + kOld);
        QCOMPARE(::chmod(m_path.c_str(), 0644), 0);
        const FileIdentity expected = m_files.identify(m_path);
        test::ReadOnlyFolder folder(m_folder);
        if (!folder.active())
            QSKIP("this system cannot make a folder refuse new files");
        const WriteResult result
            = m_files.writeFile(m_path, contents.toStdString(), expectSame ? &expected : nullptr);
        QCOMPARE(result.ok, written);
        QCOMPARE(readBytes(m_path), written ? contents.toStdString() : kOld + kOld);
        QCOMPARE(modeOf(m_path), written ? 0600u : 0644u);
        if (written) {
            QCOMPARE(result.written.inode, expected.inode);
            QCOMPARE(result.written, m_files.identify(m_path));
        }
    }

    // Writing in place that cannot be finished leaves the old bytes, whether the disk could
    // reserve the new size first or not (run once as it is and once with reservation refused),
    // and the result says what became of the file and what stands there now.
    void inPlaceWriteThatCannotFinishKeepsTheOldBytes_data()
    {
        QTest::addColumn<int>("oldSize");
        QTest::addColumn<int>("newSize");
        QTest::newRow("new contents past the limit") << 3000 << 6000;
        QTest::newRow("limit inside the old file") << 6000 << 6000;
        QTest::newRow("shorter contents, limit inside the old file") << 6000 << 5000;
    }
    void inPlaceWriteThatCannotFinishKeepsTheOldBytes()
    {
        QFETCH(int, oldSize);
        QFETCH(int, newSize);
        const bool reservationExpected = !std::getenv("KV_EXPECT_NO_RESERVATION");
        QCOMPARE(canReserve(m_folder), reservationExpected);
        const std::string old = pattern(std::size_t(oldSize), 'a');
        writeBytes(m_path, old);
        const FileIdentity expected = m_files.identify(m_path);
        test::ReadOnlyFolder folder(m_folder);
        if (!folder.active())
            QSKIP("this system cannot make a folder refuse new files");
        WriteResult result;
        {
            test::FileSizeLimit limit(4096);
            QVERIFY(limit.active());
            result = m_files.writeFile(m_path, pattern(std::size_t(newSize), 'A'), &expected);
        }
        QVERIFY(!result.ok);
        QVERIFY2(result.error.find(std::strerror(EFBIG)) != std::string::npos,
                 result.error.c_str());
        QCOMPARE(readBytes(m_path), old);
        QVERIFY(result.oldFile != WriteResult::OldFile::MayBeDamaged);
        QVERIFY(result.keptAt.empty());
        // Whatever the attempt did to the file's time (a refused reservation may change it too),
        // the result names the file as it is now.
        QCOMPARE(result.written, m_files.identify(m_path));
    }

    // The temporary copies that killed saves leave beside the file are removed, however far
    // the save got; nothing else is: not a file of a look-alike name, however much it looks
    // like a password file, nor a copy's name on other contents, nor a running save's file,
    // nor anything of another kind or owner.
    void leftoversOfKilledSavesAreRemoved()
    {
        const std::string lineFormat = kOld;
        const std::string magic("\x89KVN\r\n\x1a\n", 8);
        const std::string protectedFormat = magic + pattern(300, '\0');
        const fs::path other = m_folder / "other.txt";
        writeBytes(other, kOld);
        writeBytes(m_path, kOld);
        const std::vector<std::pair<std::string, std::string>> removed {
            {".Pw.kvn.kvsave-Ab3xYz.tmp", lineFormat},
            {".Pw.kvn.kvsave-000000.tmp", protectedFormat},
            {".Pw.kvn.kvsave-k1LLed.tmp", ""}, // killed before its first byte
            {".Pw.kvn.kvsave-cut001.tmp", magic.substr(0, 5)},
            {".Pw.kvn.kvsave-cut002.tmp", lineFormat.substr(0, 2)},
            {".Pw.kvn.kvsave-cut003.tmp", lineFormat.substr(0, 4)}, // cut between CR and LF
        };
        for (const auto &[name, bytes] : removed)
            writeBytes(m_folder / name, bytes);
        // Names a user may give a file of their own: each holds a whole password file.
        QStringList kept {".Pw.kvn.backup",           ".Pw.kvn.OLD123",
                          ".Pw.kvn.2024v1",           ".Pw.kvn.Ab3xYz",
                          ".Pw.kvn.kvsave-Ab3xYz",    ".Pw.kvn.kvsave-Ab3xYz.tmp~",
                          ".Pw.kvn.kvsave-Ab3xY.tmp", ".Pw.kvn.kvsave-Ab3x-z.tmp",
                          "Pw.kvn.kvsave-Ab3xYz.tmp", ".Other.kvn.kvsave-Ab3xYz.tmp"};
        for (const QString &name : kept)
            writeBytes(m_folder / name.toStdString(),
                       name.contains("Ab3") ? protectedFormat : lineFormat);
        // A copy's name on contents that are not a password file's.
        const std::vector<std::pair<std::string, std::string>> otherContents {
            {".Pw.kvn.kvsave-notes1.tmp", "someone's notes\n"},
            {".Pw.kvn.kvsave-crlf01.tmp", "\r\n" + lineFormat},
            {".Pw.kvn.kvsave-bytes1.tmp", std::string("\x86\x87\x85\r\n", 5)},
            {".Pw.kvn.kvsave-nocrlf.tmp", std::string("\x86\x87\x88\n", 4)},
            {".Pw.kvn.kvsave-magic1.tmp", "\x89KVN\r\n\x1a\r"},
        };
        for (const auto &[name, bytes] : otherContents) {
            writeBytes(m_folder / name, bytes);
            kept << QString::fromStdString(name);
        }
        const QStringList unsafe {".Pw.kvn.kvsave-Held01.tmp", ".Pw.kvn.kvsave-Link01.tmp",
                                  ".Pw.kvn.kvsave-Fifo01.tmp", ".Pw.kvn.kvsave-Dir001.tmp",
                                  ".Pw.kvn.kvsave-Theirs.tmp", ".Pw.kvn.kvsave-Hard01.tmp"};
        for (const QString &name : unsafe) {
            const fs::path at = m_folder / name.toStdString();
            if (name.contains("Link01"))
                fs::create_symlink(other, at);
            else if (name.contains("Fifo01"))
                QCOMPARE(::mkfifo(at.c_str(), 0600), 0);
            else if (name.contains("Dir001"))
                fs::create_directory(at);
            else if (name.contains("Hard01"))
                fs::create_hard_link(other, at);
            else
                writeBytes(at, lineFormat);
            kept << name;
        }
        // Only root can give a file away; elsewhere that case is left out.
        if (::chown((m_folder / ".Pw.kvn.kvsave-Theirs.tmp").c_str(), 65534, 65534) != 0) {
            fs::remove(m_folder / ".Pw.kvn.kvsave-Theirs.tmp");
            kept.removeAll(".Pw.kvn.kvsave-Theirs.tmp");
        }
        const int running
            = ::open((m_folder / ".Pw.kvn.kvsave-Held01.tmp").c_str(), O_RDONLY | O_CLOEXEC);
        QVERIFY(running >= 0);
        QCOMPARE(::flock(running, LOCK_EX), 0);

        QCOMPARE(m_files.removeLeftovers(m_path), int(removed.size()));
        ::close(running);
        for (const auto &[name, bytes] : removed)
            QVERIFY2(!fs::exists(m_folder / name), name.c_str());
        for (const QString &name : kept)
            QVERIFY2(fs::symlink_status(m_folder / name.toStdString()).type()
                         != fs::file_type::not_found,
                     qPrintable(name));
        QCOMPARE(readBytes(other), kOld);
        QCOMPARE(readBytes(m_path), kOld);
    }

    // Saves killed at any moment: the file is always one whole version, and what each kill
    // left beside it is taken for a leftover and removed.
    void copiesOfSavesKilledMidwayAreRemoved()
    {
        const std::string first = kOld + pattern(8 << 20, 'a');
        const std::string second = kOld + pattern(8 << 20, 'A');
        writeBytes(m_path, first);
        int leftBehind = 0;
        for (int round = 0; round < 40 && leftBehind < 3; ++round) {
            const pid_t saver = ::fork();
            QVERIFY(saver >= 0);
            if (saver == 0) {
                for (int i = 0;; ++i)
                    m_files.writeFile(m_path, i % 2 ? first : second);
            }
            // Killed once its next copy is there, or a little later.
            for (int look = 0; look < 2000 && entriesOf(m_folder).size() < 2; ++look)
                ::usleep(100);
            ::usleep(useconds_t(round % 4) * 500);
            ::kill(saver, SIGKILL);
            ::waitpid(saver, nullptr, 0);
            const QStringList copies = entriesOf(m_folder).filter(QStringLiteral(".kvsave-"));
            QVERIFY2(copies.size() <= 1, qPrintable(copies.join(' ')));
            QCOMPARE(m_files.removeLeftovers(m_path), int(copies.size()));
            QCOMPARE(entriesOf(m_folder), QStringList {"Pw.kvn"});
            const std::string now = readBytes(m_path);
            QVERIFY(now == first || now == second);
            leftBehind += int(copies.size());
        }
        QVERIFY2(leftBehind > 0, "no save was caught with its copy beside the file");
    }

    // A link leads to its final file; a link whose file is missing still names where it goes.
    void originFollowsLinksToTheirFile()
    {
        const fs::path real = m_folder / "real" / "store.kvn";
        fs::create_directory(real.parent_path());
        fs::create_symlink("real/store.kvn", m_folder / "hop");
        fs::create_symlink("hop", m_path);
        FileOrigin origin = m_files.origin(m_path);
        QVERIFY(origin.viaLink);
        QCOMPARE(origin.resolved, fs::canonical(real.parent_path()) / "store.kvn");
        QCOMPARE(origin.identity.kind, FileIdentity::Kind::None);
        writeBytes(real, kOld);
        origin = m_files.origin(m_path);
        QCOMPARE(origin.identity, m_files.identify(real));
        QCOMPARE(m_files.origin(real).viaLink, false);
    }
};

QTEST_MAIN(TestAtomicFile)
#include "tst_atomic_file.moc"
