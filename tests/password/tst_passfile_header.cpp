/*
 * Checks what can be read from a password file before its password is known: the leading lines,
 * the stored question and defaults, and recovery through the answer. It also covers moving a
 * damaged file aside. The files are built in temporary folders by passFile, in the old or the
 * protected format, or written byte by byte where the exact layout matters. The same expectations
 * are applied to both formats where they share a behaviour, and special cases such as a FIFO or a
 * read-only folder have their own tests.
 */
#include "core/platform/RandomSource.h"
#include "password/PassFileHeader.h"
#include "store/Cipher.h"
#include "store/FileKeys.h"
#include "store/FixedValues.h"
#include "store/Holders.h"
#include "store/LegacyPassFile.h"
#include "store/PassFile.h"
#include "support/FifoSwap.h"
#include "support/ReadOnlyFolder.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <iterator>
#include <random>

using namespace kv;
namespace fs = std::filesystem;

// QTest::addColumn and QFETCH carry the column through Qt's meta-type system. The macro has to
// stand outside any namespace and ahead of the first use of the type.
Q_DECLARE_METATYPE(std::vector<std::string>)

namespace
{

// Binary mode keeps CR and LF exactly as given. The stream is a temporary, so the file is flushed
// and closed when the statement ends and can be read at once.
void writeBytes(const fs::path &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, so comparing with non-empty content also
// notices a missing file.
std::string bytesOf(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The fixed seed repeats the same numbers in every run, which keeps the encrypted test files
// reproducible. The values lie from 0 up to but not including 1.
struct Seeded : RandomSource {
    std::mt19937 gen { 7 };
    double uniform() override { return std::uniform_real_distribution<>(0, 1)(gen); }
};

// A password file of either format with password "Secret1", question "Pet?" and, when an
// answer is given, recovery by it.
std::string passFile(bool isProtected, const std::string &answer)
{
    Holders h;
    h.txtAdmin = "Secret1";
    h.txtQuestion = "Pet?";
    // Left empty, the answer yields a protected file without recovery.
    h.txtAnswer = answer;
    h.txtDefaults = "101A00";
    Seeded random;
    if (!isProtected)
        return LegacyPassFileBytes(h, random);
    // The keys are made after the fields above are filled and before the bytes are built. The old
    // format returned earlier and needs none.
    MakeKeys(h);
    // If no bytes come back, the file is written empty and the caller's comparisons fail, instead
    // of an exception ending the test.
    return PassFileBytes(h).value_or(std::string());
}

} // namespace

class PassFileHeaderTest : public QObject
{
    Q_OBJECT
private slots:
    void leadingLines_data();
    void leadingLines();
    void missingFileHasNoLines();
    void defaultsNeedEightLines();
    void headerReadBeforeAnyPassword_data();
    void headerReadBeforeAnyPassword();
    void recovery_data();
    void recovery();
    void headerReadsNeverBlockOnFifo();
    void setAsideNeverReplaces();
    void setAsideFailureKeepsTheFile();
};

void PassFileHeaderTest::leadingLines_data()
{
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<std::vector<std::string>>("lines");

    using L = std::vector<std::string>;
    // Four lines are stored and three asked for, so "d" must not appear.
    QTest::newRow("CR LF, stops at the count")
        << std::string("a\r\nb\r\nc\r\nd\r\n") << L { "a", "b", "c" };
    // The last line has no line end and still counts.
    QTest::newRow("lone LF and CR end lines too") << std::string("a\nb\rc") << L { "a", "b", "c" };
    QTest::newRow("empty lines count") << std::string("\r\n\r\nz\r\n") << L { "", "", "z" };
    // A short file gives the lines it has, without padding up to the count.
    QTest::newRow("shorter file") << std::string("only\r\n") << L { "only" };
    // An existing empty file gives an empty list, whereas missingFileHasNoLines expects no value
    // at all.
    QTest::newRow("empty file") << std::string() << L {};
    // The 4095 letters put CR at byte 4096 and LF at byte 4097, so a reader working in blocks of
    // 4096 meets them in separate blocks. Taking them for two line ends would put an empty line
    // before "y".
    QTest::newRow("long first line, CR LF across a read block")
        << std::string(4095, 'x') + "\r\ny\r\nz\r\nw" << L { std::string(4095, 'x'), "y", "z" };
}

void PassFileHeaderTest::leadingLines()
{
    QFETCH(std::string, bytes);
    QFETCH(std::vector<std::string>, lines);
    QTemporaryDir dir;
    const fs::path file = fs::path(dir.path().toStdString()) / "Pw.kvn";
    writeBytes(file, bytes);
    const auto read = readLeadingLines(file, 3);
    // Ends the test here when there is no value, so the dereference below is reached with one.
    QVERIFY(read);
    QCOMPARE(*read, lines);
}

void PassFileHeaderTest::missingFileHasNoLines()
{
    QTemporaryDir dir;
    QVERIFY(!readLeadingLines(fs::path(dir.path().toStdString()) / "none", 3));
}

void PassFileHeaderTest::defaultsNeedEightLines()
{
    QTemporaryDir dir;
    const fs::path file = fs::path(dir.path().toStdString()) / "Pw.kvn";
    struct Seeded : RandomSource {
        std::mt19937 gen { 7 };
        double uniform() override { return std::uniform_real_distribution<>(0, 1)(gen); }
    } random;
    std::string bytes;
    // Seven lines are one too few: the defaults are the eighth line of the old format. What the
    // seven hold plays no part, so they use an arbitrary key.
    for (int i = 0; i < 7; ++i)
        bytes += EncryptText("x", "key", 0, random) + "\r\n";
    writeBytes(file, bytes);
    QVERIFY(!storedDefaults(file));

    // Rewrites the whole file with the eighth line added. That line is encrypted with the fixed
    // key rather than the user's password, which is why the defaults can be read before unlocking.
    writeBytes(file, bytes + EncryptText("101A00", fixed::kFixedKey, 0, random) + "\r\n");
    QCOMPARE(storedDefaults(file), std::optional<std::string>("101A00"));
}

void PassFileHeaderTest::headerReadBeforeAnyPassword_data()
{
    QTest::addColumn<bool>("isProtected");
    QTest::addColumn<std::string>("answer");
    QTest::newRow("old format") << false << std::string("Rex");
    QTest::newRow("protected, with recovery") << true << std::string("Rex");
    QTest::newRow("protected, no recovery") << true << std::string();
}

void PassFileHeaderTest::headerReadBeforeAnyPassword()
{
    QFETCH(bool, isProtected);
    QFETCH(std::string, answer);
    QTemporaryDir dir;
    const fs::path file = fs::path(dir.path().toStdString()) / "Pw.kvn";
    writeBytes(file, passFile(isProtected, answer));
    const auto header = readStoredHeader(file);
    QVERIFY(header);
    QCOMPARE(header->isProtected, isProtected);
    QCOMPARE(header->question, std::optional<std::string>("Pet?"));
    QCOMPARE(header->defaults, std::optional<std::string>("101A00"));
    // No column is needed for this: in these rows recovery exists exactly when an answer was
    // given.
    QCOMPARE(header->hasRecovery, !answer.empty());
    QCOMPARE(storedDefaults(file), std::optional<std::string>("101A00"));
}

void PassFileHeaderTest::recovery_data()
{
    QTest::addColumn<bool>("isProtected");
    QTest::addColumn<std::string>("storedAnswer");
    QTest::addColumn<std::string>("answer");
    // Carried as an int, so the enum needs no meta-type declaration of its own; the test casts the
    // actual result in the same way.
    QTest::addColumn<int>("result");
    using R = Recovery::Result;
    // Three rows for each of the two formats, and with the single row after the loop seven in all.
    for (const bool p : { false, true }) {
        const char *format = p ? "protected: " : "old format: ";
        QTest::addRow("%sright answer", format) << p << std::string("Rex") << std::string("Rex")
                                                << int(R::Recovered);
        QTest::addRow("%swrong answer", format) << p << std::string("Rex") << std::string("Max")
                                                << int(R::WrongAnswer);
        QTest::addRow("%sanswer in another case", format)
            << p << std::string("Rex") << std::string("rex") << int(R::WrongAnswer);
    }
    // With no answer stored, the result must be NoRecovery and not WrongAnswer, so the user is not
    // left trying answers that cannot work.
    QTest::newRow("protected: no recovery") << true << std::string() << std::string("Rex")
                                            << int(R::NoRecovery);
}

void PassFileHeaderTest::recovery()
{
    QFETCH(bool, isProtected);
    QFETCH(std::string, storedAnswer);
    QFETCH(std::string, answer);
    QFETCH(int, result);
    QTemporaryDir dir;
    const fs::path file = fs::path(dir.path().toStdString()) / "Pw.kvn";
    writeBytes(file, passFile(isProtected, storedAnswer));
    const Recovery recovery = recoverPassword(file, answer);
    QCOMPARE(int(recovery.result), result);
    // Any result other than Recovered must come with an empty password.
    QCOMPARE(recovery.password,
             std::string(result == int(Recovery::Result::Recovered) ? "Secret1" : ""));
}

// Opening a FIFO for reading normally waits until some process opens it for writing, so a plain
// open on such a name could hang the program before its window responds.
void PassFileHeaderTest::headerReadsNeverBlockOnFifo()
{
    QTemporaryDir dir;
    const fs::path file = fs::path(dir.path().toStdString()) / "Pw.kvn";
    // "I Forgot My Password" and the window's load read the header before any password.
    const auto read = [&] {
        // The results are dropped on purpose: while the file is being swapped either outcome is
        // possible, and what counts is that the calls return.
        readStoredHeader(file);
        readLeadingLines(file, 3);
        recoverPassword(file, "Rex");
    };
    for (const bool isProtected : { false, true }) {
        // The swap may leave a FIFO at the name.
        fs::remove(file);
        QVERIFY(test::readsNeverBlockOnSwappedFifo(file, passFile(isProtected, "Rex"), read, 200,
                                                   std::chrono::seconds(20)));
    }
    // mkfifo fails when the name is already taken, so whatever the loop left there goes first.
    fs::remove(file);
    // Mode 0600 lets the owner read, so the refusals below are due to the kind of file and not to
    // its permissions. Nothing here opens it for writing, so a waiting open would never return.
    QCOMPARE(::mkfifo(file.c_str(), 0600), 0);
    QVERIFY(!readStoredHeader(file));
    QCOMPARE(recoverPassword(file, "Rex").result, Recovery::Result::Unreadable);
}

void PassFileHeaderTest::setAsideNeverReplaces()
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    const fs::path file = folder / "Pw.kvn";
    // Takes the second name in advance, so the numbering has to step over it.
    writeBytes(folder / "Pw.kvn.damaged.2", "older copy");

    // The first copy gets the plain suffix; the second finds that taken and .2 as well, and
    // becomes .3; the third becomes .4.
    const std::vector<std::string> expected { "Pw.kvn.damaged", "Pw.kvn.damaged.3",
        "Pw.kvn.damaged.4" };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string content = "damaged " + std::to_string(i);
        // Written anew in each round, because the round before moved the file away. The differing
        // content shows that each copy holds its own round's file.
        writeBytes(file, content);
        const SetAsideResult result = setAsideDamagedFile(file);
        QCOMPARE(result.error, std::string());
        QCOMPARE(result.keptAs, std::optional<fs::path>(folder / expected[i]));
        QVERIFY(!fs::exists(file));
        QCOMPARE(bytesOf(*result.keptAs), content);
    }
    // Checked after all rounds, as a later move could still have overwritten an earlier copy.
    QCOMPARE(bytesOf(folder / "Pw.kvn.damaged.2"), std::string("older copy"));
    QCOMPARE(bytesOf(folder / "Pw.kvn.damaged"), std::string("damaged 0"));
}

void PassFileHeaderTest::setAsideFailureKeepsTheFile()
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    const fs::path file = folder / "Pw.kvn";
    writeBytes(file, "damaged");
    // Made after the file is written, because the folder refuses changes from here on.
    kv::test::ReadOnlyFolder readOnly(folder);
    // Some accounts, such as root on Unix systems, are not bound by folder permissions; the move
    // would then succeed and the test would prove nothing.
    if (!readOnly.active())
        QSKIP("this machine cannot make a folder refuse changes");

    const SetAsideResult result = setAsideDamagedFile(file);
    QVERIFY(!result.keptAs);
    QVERIFY(!result.error.empty());
    // A failed move must leave the original in place with its content unchanged, since it is the
    // user's one copy.
    QCOMPARE(bytesOf(file), std::string("damaged"));
}

QTEST_MAIN(PassFileHeaderTest)
#include "tst_passfile_header.moc"
