/*
 * Checks how the first lines of a password file are read and how a damaged file is moved out of
 * the way, using files in a temporary folder. The line rows feed raw bytes with various line ends
 * and ask for three lines. The stored defaults must be found only once an eighth line is there.
 * The set-aside tests check that each damaged file gets a free name with its content intact, and
 * that a failure leaves it where it was.
 */
#include "core/platform/RandomSource.h"
#include "password/PassFileHeader.h"
#include "store/Cipher.h"
#include "store/FixedValues.h"
#include "support/ReadOnlyFolder.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <iterator>
#include <random>

using namespace kv;
namespace fs = std::filesystem;

Q_DECLARE_METATYPE(std::vector<std::string>)

namespace
{

// Binary mode keeps the line ends exactly as given. The stream is a temporary, so the file is
// closed by the end of the statement and can be read at once.
void writeBytes(const fs::path &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string bytesOf(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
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
    void setAsideNeverReplaces();
    void setAsideFailureKeepsTheFile();
};

void PassFileHeaderTest::leadingLines_data()
{
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<std::vector<std::string>>("lines");

    using L = std::vector<std::string>;
    // Four lines are in the file but three are asked for, so "d" must not come back.
    QTest::newRow("CR LF, stops at the count")
        << std::string("a\r\nb\r\nc\r\nd\r\n") << L { "a", "b", "c" };
    QTest::newRow("lone LF and CR end lines too") << std::string("a\nb\rc") << L { "a", "b", "c" };
    QTest::newRow("empty lines count") << std::string("\r\n\r\nz\r\n") << L { "", "", "z" };
    QTest::newRow("shorter file") << std::string("only\r\n") << L { "only" };
    // An empty file gives an empty list, which differs from a missing file, for which no list is
    // returned.
    QTest::newRow("empty file") << std::string() << L {};
    // The CR is byte 4096 and the LF byte 4097, so a reader taking 4096-byte blocks meets them in
    // different blocks. If it took them as two line ends, an empty line would appear before "y".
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
    // A fixed seed, so the encrypted lines are the same on each run.
    struct Seeded : RandomSource {
        std::mt19937 gen { 7 };
        double uniform() override { return std::uniform_real_distribution<>(0, 1)(gen); }
    } random;
    std::string bytes;
    // Seven lines, one short of the line that holds the defaults.
    for (int i = 0; i < 7; ++i)
        bytes += EncryptText("x", "key", 0, random) + "\r\n";
    writeBytes(file, bytes);
    QVERIFY(!storedDefaults(file));

    writeBytes(file, bytes + EncryptText("101A00", fixed::kFixedKey, 0, random) + "\r\n");
    QCOMPARE(storedDefaults(file), std::optional<std::string>("101A00"));
}

void PassFileHeaderTest::setAsideNeverReplaces()
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    const fs::path file = folder / "Pw.kvn";
    // Only number 2 is taken. The first damaged file gets the plain name, the second skips 2 and
    // gets 3, and the third gets 4.
    writeBytes(folder / "Pw.kvn.damaged.2", "older copy");

    const std::vector<std::string> expected { "Pw.kvn.damaged", "Pw.kvn.damaged.3",
        "Pw.kvn.damaged.4" };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string content = "damaged " + std::to_string(i);
        writeBytes(file, content);
        const SetAsideResult result = setAsideDamagedFile(file);
        QCOMPARE(result.error, std::string());
        QCOMPARE(result.keptAs, std::optional<fs::path>(folder / expected[i]));
        QVERIFY(!fs::exists(file));
        QCOMPARE(bytesOf(*result.keptAs), content);
    }
    QCOMPARE(bytesOf(folder / "Pw.kvn.damaged.2"), std::string("older copy"));
    QCOMPARE(bytesOf(folder / "Pw.kvn.damaged"), std::string("damaged 0"));
}

void PassFileHeaderTest::setAsideFailureKeepsTheFile()
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    const fs::path file = folder / "Pw.kvn";
    writeBytes(file, "damaged");
    // The file has to be written before this, since the folder then refuses changes.
    kv::test::ReadOnlyFolder readOnly(folder);
    if (!readOnly.active())
        QSKIP("this machine cannot make a folder refuse changes");

    const SetAsideResult result = setAsideDamagedFile(file);
    QVERIFY(!result.keptAs);
    QVERIFY(!result.error.empty());
    QCOMPARE(bytesOf(file), std::string("damaged"));
}

QTEST_MAIN(PassFileHeaderTest)
#include "tst_passfile_header.moc"
