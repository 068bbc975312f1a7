/*
 * Checks that files in the old line-based password format still load, and that a failed save keeps
 * the old file. For each test, init() makes a fresh temporary folder and scripted desktop. save()
 * builds old-format bytes and writes them through the platform's file services; loaded() reads
 * them with the current loader and checks its result code. Tests of damaged files write altered
 * bytes to the same path before loading. Those that depend on file rights, /proc or a small disk
 * skip themselves where the system cannot provide it.
 */
#include "core/platform/qt/QtFileServices.h"
#include "store/Cipher.h"
#include "store/EntryLine.h"
#include "store/FixedValues.h"
#include "store/Holders.h"
#include "store/LegacyPassFile.h"
#include "store/PassFile.h"
#include "support/FifoSwap.h"
#include "support/ReadOnlyFolder.h"
#include "support/ScriptedDesktop.h"
#include "support/SmallDisk.h"
#include "support/SampleHolders.h"
#include "support/TestText.h"

#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace kv;
using kv::test::cp;
using kv::test::sampleHolders;

namespace {

// Binary mode keeps the "\r\n" line ends as they are, since callers compare exact bytes. A file
// that cannot be opened gives an empty string.
std::string readBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A line counts only once its "\r\n" is found, so "a\r\nb" gives just "a" and an unterminated tail
// is dropped.
std::vector<std::string> lines(const std::string &bytes)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        result.push_back(bytes.substr(start, end - start));
    return result;
}


} // namespace

class TestPassFile : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::filesystem::path m_path;
    std::unique_ptr<test::ScriptedDesktop> m_desktop;

    // These cases are about the old format, which earlier builds wrote line by line: the files
    // are made as those builds made them, and read by today's loader.
    SaveResult save(const Holders &h, const std::filesystem::path &path)
    {
        return m_desktop->platform().files().writeFile(
            path, LegacyPassFileBytes(h, m_desktop->platform().random()));
    }
    // The key goes in through txtAdmin and the loader fills the same object. An empty path stands
    // for m_path. After an unexpected result the holders are still returned, so the caller's own
    // checks run too.
    Holders loaded(const std::string &key, LoadResult expected,
                   const std::filesystem::path &path = {})
    {
        Holders h;
        h.txtPath = path.empty() ? m_path : path;
        h.txtAdmin = key;
        const LoadResult result = LoadPassFile(h);
        if (result != expected)
            qWarning("load gave %s", loadResultText(result).data());
        // On failure QCOMPARE leaves the enclosing function with a bare return, which a function
        // returning Holders cannot contain. The lambda gives it a void function to leave.
        [&] { QCOMPARE(int(result), int(expected)); }();
        return h;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_path = std::filesystem::path(m_dir->path().toStdString()) / "Pw.kvn";
        m_desktop = std::make_unique<test::ScriptedDesktop>(m_dir->path().toStdString());
    }
    void cleanup()
    {
        // The desktop was built on the folder's path, so it goes before the folder is deleted.
        m_desktop.reset();
        m_dir.reset();
    }

    void roundTripOfEveryHolderAndEntry()
    {
        const Holders h = sampleHolders();
        QVERIFY(save(h, m_path).ok);
        const auto fileLines = lines(readBytes(m_path));
        // Eight lines come before the entries, so the sample's three entries make 11 lines.
        QCOMPARE(fileLines.size(), std::size_t(8 + h.lstDesc.size()));
        // The range leaves out CR (13) and LF (10), so encrypted text cannot break a line. The
        // cast is needed because a plain char may be signed, and these bytes would then compare as
        // negative.
        for (const auto &line : fileLines)
            for (char c : line)
                QVERIFY(static_cast<unsigned char>(c) >= 134
                        && static_cast<unsigned char>(c) <= 233);

        const Holders back = loaded("Secret1", LoadResult::GoodPassword);
        QCOMPARE(back.txtQuestion, h.txtQuestion);
        QCOMPARE(back.txtDefaults, h.txtDefaults);
        QCOMPARE(back.reserved, h.reserved);
        QCOMPARE(back.lstDesc, h.lstDesc);
        // Line 2 is the admin password under the answer, with 50 salt characters.
        QCOMPARE(back.txtEncryptedAdmin, fileLines[1]);
        // Two input characters become three output characters, rounded up: 7 password and 50 salt
        // characters make 57, and (3 * 57 + 1) / 2 = 86.
        QCOMPARE(int(fileLines[1].size()), (3 * (7 + 50) + 1) / 2);
        QCOMPARE(DecryptText(back.txtEncryptedAdmin, "Rex", 50), std::string("Secret1"));
    }

    void encryptedAdminLineKeptWhenNoAnswerWasTyped()
    {
        QVERIFY(save(sampleHolders(), m_path).ok);
        Holders h = loaded("Secret1", LoadResult::GoodPassword);
        // The load brings back the encrypted line but not the answer it was made with, so the next
        // save cannot encrypt it afresh. It has to write the line it read, or recovery would be
        // lost.
        QVERIFY(h.txtAnswer.empty());
        const std::string asRead = h.txtEncryptedAdmin;
        QVERIFY(save(h, m_path).ok);
        QCOMPARE(lines(readBytes(m_path))[1], asRead);
    }

    void twoSavesDifferButLoadEqual()
    {
        const Holders h = sampleHolders();
        const auto second = m_path.parent_path() / "second.kvn";
        QVERIFY(save(h, m_path).ok);
        QVERIFY(save(h, second).ok);
        QVERIFY(readBytes(m_path) != readBytes(second));
        const Holders a = loaded("Secret1", LoadResult::GoodPassword);
        const Holders b = loaded("Secret1", LoadResult::GoodPassword, second);
        QCOMPARE(a.lstDesc, b.lstDesc);
        QCOMPARE(a.txtQuestion, b.txtQuestion);
        QCOMPARE(a.txtDefaults, b.txtDefaults);
    }

    void shortFilesKeepTheDefaults()
    {
        // Only the verification line: no entries, empty question, default Defaults string.
        std::ofstream(m_path, std::ios::binary)
            << EncryptText(fixed::kVerificationPhrase, "pw12", 0, m_desktop->platform().random())
            << "\r\n";
        // The temporary stream above closes at the end of its statement, so the bytes are in the
        // file before this load.
        const Holders h = loaded("pw12", LoadResult::GoodPassword);
        QVERIFY(h.lstDesc.empty());
        QVERIFY(h.txtQuestion.empty());
        QCOMPARE(h.txtDefaults, std::string("100000"));
    }

    void emptyTenthLineIsCorruptAfterTheFirstEntry()
    {
        Holders h = sampleHolders();
        QVERIFY(save(h, m_path).ok);
        std::string bytes = readBytes(m_path);
        auto fileLines = lines(bytes);
        // Indexes 0 to 7 are the lines before the entries and 8 is the first entry, so index 9 is
        // the second. The load must stop there and keep one entry of three.
        fileLines[9].clear();
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        for (const auto &line : fileLines)
            out << line << "\r\n";
        // The stream lives until the end of the test, so without this close the load could miss
        // bytes still in its buffer.
        out.close();
        const Holders back = loaded("Secret1", LoadResult::CorruptFile);
        QCOMPARE(back.lstDesc.size(), std::size_t(1));
        QCOMPARE(back.lstDesc[0], h.lstDesc[0]);
        QCOMPARE(back.txtDefaults, h.txtDefaults);
    }

    void wrongKeyOrUnreadableFileIsBadPassword()
    {
        QVERIFY(save(sampleHolders(), m_path).ok);
        const Holders wrong = loaded("secret1", LoadResult::BadPassword);
        QVERIFY(wrong.lstDesc.empty());
        QVERIFY(wrong.txtEncryptedAdmin.empty());
        loaded("Secret1\n", LoadResult::BadPassword);

        // Unreadable: a file that cannot be opened at all.
        const auto unreadable = m_path.parent_path() / "unreadable.kvn";
        std::filesystem::copy_file(m_path, unreadable);
        std::filesystem::permissions(unreadable, std::filesystem::perms::none);
        // Root, for one, can open a file whatever its permission bits say, and then the unreadable
        // case cannot be set up.
        if (std::ifstream(unreadable).is_open())
            QSKIP("running with rights that read any file");
        loaded("Secret1", LoadResult::BadPassword, unreadable);
    }

    // What stands at the name is checked on the opened file: a FIFO swapped in again and again
    // never blocks the start, and a file whose read fails is unreadable, with the reason.
    void fileSwappedForAFifoNeverBlocksTheLoad()
    {
        QVERIFY(save(sampleHolders(), m_path).ok);
        const std::string bytes = readBytes(m_path);
        // The result is not checked, since a load may meet either the file or the FIFO. What
        // matters is that it returns: a plain open of a FIFO for reading waits for a writer.
        const auto load = [this] {
            Holders h;
            h.txtPath = m_path;
            h.txtAdmin = "Secret1";
            LoadPassFile(h);
        };
        QVERIFY2(test::readsNeverBlockOnSwappedFifo(m_path, bytes, load, 200000),
                 "a load stayed blocked on the FIFO");
    }
    void failingReadIsUnreadable()
    {
        if (!std::filesystem::exists("/proc/self/mem"))
            QSKIP("this system has no /proc/self/mem");
        // The link can be opened, but reading from its start touches address 0, which is not
        // mapped, so the kernel answers EIO. This tests a failed read apart from a failed open.
        std::filesystem::create_symlink("/proc/self/mem", m_path);
        Holders h;
        h.txtPath = m_path;
        h.txtAdmin = "Secret1";
        std::string reason;
        QCOMPARE(int(LoadPassFile(h, &reason)), int(LoadResult::BadPassword));
        QCOMPARE(QString::fromStdString(reason), QString::fromLatin1(std::strerror(EIO)));
    }

    void missingFileOrFolderLoadsNothing()
    {
        loaded("x", LoadResult::GoodPassword);
        std::filesystem::create_directory(m_path);
        const Holders h = loaded("x", LoadResult::GoodPassword);
        QVERIFY(h.lstDesc.empty());
        QCOMPARE(h.txtDefaults, std::string("100000"));
        Holders noKey;
        // txtAdmin stays empty here, and the missing key decides the result even though a folder
        // stands at the path.
        noKey.txtPath = m_path;
        QCOMPARE(int(LoadPassFile(noKey)), int(LoadResult::NoKey));
    }

    void manyLinesAreNotAWrongPassword()
    {
        // Far past what a 16-bit line counter could count.
        Holders h;
        h.txtAdmin = "k";
        // 33000 entries exceed 32767, the largest signed 16-bit value.
        h.lstDesc.assign(33000, entryline::build({"e", "u", "p", "{@USER@}", "", 'P'}));
        QVERIFY(save(h, m_path).ok);
        QCOMPARE(loaded("k", LoadResult::GoodPassword).lstDesc.size(), std::size_t(33000));
    }

    void newFileIsOwnerOnly()
    {
        QVERIFY(save(sampleHolders(), m_path).ok);
        const auto perms = std::filesystem::status(m_path).permissions();
        // The mask keeps the nine read, write and execute bits, so the expected mode is 0600.
        QCOMPARE(int(perms & std::filesystem::perms::all),
                 int(std::filesystem::perms::owner_read | std::filesystem::perms::owner_write));
    }

    void saveIntoReadOnlyFolderFailsAndKeepsTheOldFile()
    {
        QVERIFY(save(sampleHolders(), m_path).ok);
        const std::string before = readBytes(m_path);
        // The first save must come before the folder is locked, or there would be no old file to
        // keep.
        test::ReadOnlyFolder guard(m_path.parent_path());
        if (!guard.active())
            QSKIP("cannot make a folder read-only here");
        Holders changed = sampleHolders();
        changed.lstDesc.pop_back();
        const SaveResult result = save(changed, m_path);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.find(m_path.string()) != std::string::npos, result.error.c_str());
        QCOMPARE(readBytes(m_path), before);
        QCOMPARE(loaded("Secret1", LoadResult::GoodPassword).lstDesc.size(), std::size_t(3));
    }

    void saveInterruptedPartWayKeepsTheOldFile()
    {
        // A disk that fills while the new file is written.
        const std::filesystem::path folder = m_path.parent_path() / "small";
        std::filesystem::create_directory(folder);
        test::SmallDisk disk(folder, 64);
        if (!disk.active())
            QSKIP(disk.why().c_str());
        const std::filesystem::path path = folder / "Pw.kvn";
        QVERIFY(save(sampleHolders(), path).ok);
        const std::string before = readBytes(path);
        // The old file is written while there is room; filling the disk afterwards makes the
        // second save run out of space.
        QVERIFY(disk.fill());
        Holders changed = sampleHolders();
        changed.txtAdmin = "Other";
        const SaveResult result = save(changed, path);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.find("No space left") != std::string::npos, result.error.c_str());
        QCOMPARE(readBytes(path), before);
        loaded("Secret1", LoadResult::GoodPassword, path);
        // Nothing half-written is left beside it.
        int files = 0;
        // Each regular file adds 1, so a leftover temporary file would raise the total to 3.
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            files += entry.is_regular_file();
        QCOMPARE(files, 2); // the file and the disk's filler
    }
};

QTEST_GUILESS_MAIN(TestPassFile)
#include "tst_passfile.moc"
