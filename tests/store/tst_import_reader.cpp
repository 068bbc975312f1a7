/*
 * Checks how the bytes of a password file and a typed password become a list of entries, with no
 * window and no file on disk. passFileBytes builds such a file in memory: a verification line that
 * decides whether the password fits, seven header lines, then the entry lines. The tests hand
 * these bytes to ReadImportFile and compare its status, its entries and its count of skipped
 * lines. The last test feeds single lines to the rule check, entryline::isAcceptable, to pin its
 * limits.
 */
#include "store/Cipher.h"
#include "store/EntryLine.h"
#include "store/FixedValues.h"
#include "store/ImportReader.h"
#include "support/SplitMixRandom.h"
#include "support/TestText.h"

#include <QtTest>

using namespace kv;
using kv::test::cp;

namespace {

// The bytes of a password file: the verification line under the key, seven header lines, then
// the given stored lines (list-form entry lines have their pad dropped) under the key.
std::string passFileBytes(std::string_view key, const std::vector<std::string> &storedLines)
{
    fuzz::SplitMixRandom random;
    std::string bytes = EncryptText(fixed::kVerificationPhrase, key, 0, random) + "\r\n";
    // The header lines, 2 to 8, are encrypted under the fixed key and not under the file's own.
    // They must neither be listed nor be counted as skipped.
    for (int header = 2; header <= 8; ++header)
        bytes += EncryptText("header", fixed::kFixedKey, 0, random) + "\r\n";
    for (const std::string &stored : storedLines)
        bytes += EncryptText(stored, key, 0, random) + "\r\n";
    return bytes;
}

// Gives the list form with its pad. A test passes it through entryline::toStored before encryption
// and compares the result of the read with the padded form again.
std::string entry(const std::string &description)
{
    return entryline::build({description, "user", "pass", "{@USER@}", {}, 'P'});
}

} // namespace

class TstImportReader : public QObject {
    Q_OBJECT
private slots:
    void readsEntriesInFileOrderSkippingTheHeader();
    void passwordDecides_data();
    void passwordDecides();
    void damagedAndRefusedLinesAreSkipped();
    void entryLineRules_data();
    void entryLineRules();
};

// The second entry has an empty user ID, non-ASCII text and a target, so the comparison covers
// more than plain fields. A skipped count of 0 shows that the seven header lines aren't taken for
// damaged entries.
void TstImportReader::readsEntriesInFileOrderSkippingTheHeader()
{
    const std::vector<std::string> lines = {
        entry("First"),
        entryline::build({cp("Zweite Bank ¤"), "", cp("pässword"), "{@PASSWORD@}",
                          "C:\\Programs\\bank.exe", 'P'}),
        entry("Third"),
    };
    std::vector<std::string> stored;
    for (const std::string &line : lines)
        stored.push_back(entryline::toStored(line));
    const ImportRead read = ReadImportFile(passFileBytes("OtherPw", stored), "OtherPw");
    QCOMPARE(read.status, ImportRead::Status::Listed);
    // Exactly the list form the loader builds, pad included.
    QCOMPARE(read.entryLines, lines);
    QCOMPARE(read.skipped, std::size_t(0));
}

void TstImportReader::passwordDecides_data()
{
    QTest::addColumn<QByteArray>("fileKey");
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<bool>("listed");
    QTest::newRow("right password") << QByteArray("OtherPw") << QByteArray("OtherPw") << true;
    QTest::newRow("another letter case") << QByteArray("OtherPw") << QByteArray("otherpw") << false;
    QTest::newRow("empty box, password file") << QByteArray("OtherPw") << QByteArray() << false;
    // The key is given with its length, so the copy doesn't depend on a terminating NUL.
    QTest::newRow("empty box, no-password file")
        << QByteArray(fixed::kNoPasswordKey.data(), qsizetype(fixed::kNoPasswordKey.size()))
        << QByteArray() << true;
    // A typed password is not ignored when the file has none: it is a mismatch like any other.
    QTest::newRow("password typed for a no-password file")
        << QByteArray(fixed::kNoPasswordKey.data(), qsizetype(fixed::kNoPasswordKey.size()))
        << QByteArray("OtherPw") << false;
}

// A refused password must leave the entry list empty as well as set the status, so a caller can't
// pick up entries by mistake.
void TstImportReader::passwordDecides()
{
    QFETCH(QByteArray, fileKey);
    QFETCH(QByteArray, typed);
    QFETCH(bool, listed);
    const std::string bytes
        = passFileBytes(fileKey.toStdString(), {entryline::toStored(entry("Only"))});
    const ImportRead read = ReadImportFile(bytes, typed.toStdString());
    QCOMPARE(read.status, listed ? ImportRead::Status::Listed : ImportRead::Status::Unrecognized);
    QCOMPARE(read.entryLines.size(), listed ? std::size_t(1) : std::size_t(0));
}

// Three lines must be skipped and counted: one without a separator, one with a target a character
// too long, and one that isn't cipher text. The good entries around them keep their order.
void TstImportReader::damagedAndRefusedLinesAreSkipped()
{
    const std::string tooLongTarget(entryline::kMaxTargetLength + 1, 't');
    std::string bytes
        = passFileBytes("pw12",
                        {entryline::toStored(entry("Good 1")), "no separator at all",
                         entryline::toStored(entryline::build(
                             {"Long target", "u", "p", "{@PROGRAM@}", tooLongTarget, 'P'})),
                         entryline::toStored(entry("Good 2"))});
    // A line that is not cipher text at all, then one more good entry.
    fuzz::SplitMixRandom random;
    // The explicit length is needed because a C string would end at the first NUL. Two NULs, seven
    // letters, the 0xFF byte and the literal's own terminator make 11.
    bytes += std::string("\0\0garbage\xff", 11) + "\r\n";
    // This last line has no line break after it and must still be read.
    bytes += EncryptText(entryline::toStored(entry("Good 3")), "pw12", 0, random);
    const ImportRead read = ReadImportFile(bytes, "pw12");
    QCOMPARE(read.status, ImportRead::Status::Listed);
    QCOMPARE(read.entryLines,
             (std::vector<std::string> {entry("Good 1"), entry("Good 2"), entry("Good 3")}));
    QCOMPARE(read.skipped, std::size_t(3));
}

void TstImportReader::entryLineRules_data()
{
    QTest::addColumn<std::string>("line");
    QTest::addColumn<bool>("acceptable");
    const std::string pad(entryline::kPadLength, ' ');
    // As a string of its own, the hex escape can't run on into a following letter such as "d".
    const std::string yen = "\xA5";
    // Used where the line can come from entryline::build. Most of the broken lines below are put
    // together by hand, so that the broken part reaches the check exactly as written.
    const auto built = [](std::string description, std::string user, std::string password,
                          std::string keys, std::string target = {}) {
        return entryline::build({std::move(description), std::move(user), std::move(password),
                                 std::move(keys), std::move(target), 'W'});
    };
    QTest::newRow("ordinary") << built("Bank", "me", "pw", "{@USER@}") << true;
    // The largest accepted line: 500 + 40 + 40 characters leave room for 148 keystrokes, together
    // with a target at its own limit. The row "keystrokes over the budget" has 149 and must fail.
    QTest::newRow("longest fields")
        << built(std::string(500, 'd'), std::string(40, 'u'), std::string(40, 'p'),
                 std::string(148, 'k'), std::string(entryline::kMaxTargetLength, 't'))
        << true;
    QTest::newRow("user ID only") << built("Bank", "me", "", "{@USER@}") << true;
    QTest::newRow("description of 501")
        << "\x95 " + std::string(501, 'd') + pad + yen + "u" + yen + "p" + yen + "k" << false;
    QTest::newRow("user ID of 41")
        << "\x95 D" + pad + yen + std::string(41, 'u') + yen + "p" + yen + "k" << false;
    QTest::newRow("password of 41")
        << "\x95 D" + pad + yen + "u" + yen + std::string(41, 'p') + yen + "k" << false;
    // An empty field is written as the marker "\xA4\xA4". One such field is fine, as in "user ID
    // only", but not both.
    QTest::newRow("neither user ID nor password")
        << "\x95 D" + pad + yen + "\xA4\xA4" + yen + "\xA4\xA4" + yen + "k" << false;
    // Two separators side by side are refused, because an empty field has to carry its marker.
    QTest::newRow("empty field without its marker")
        << "\x95 D" + pad + yen + "" + yen + "p" + yen + "k" << false;
    // The third separator is present here but nothing follows it; "missing third separator" below
    // ends after the password.
    QTest::newRow("no keystrokes") << "\x95 D" + pad + yen + "u" + yen + "p" + yen << false;
    QTest::newRow("keystrokes over the budget") << "\x95 " + std::string(500, 'd') + pad + yen
            + std::string(40, 'u') + yen + std::string(40, 'p') + yen
            + std::string(149, 'k') << false;
    QTest::newRow("target over the limit") << built(
        "Bank", "me", "pw", "{@PROGRAM@}", std::string(entryline::kMaxTargetLength + 1, 't'))
                                           << false;
    QTest::newRow("line break in the description")
        << "\x95 Two\r\nlines" + pad + yen + "u" + yen + "p" + yen + "k" << false;
    QTest::newRow("line break in the password")
        << "\x95 D" + pad + yen + "u" + yen + "p\nq" + yen + "k" << false;
    QTest::newRow("no bullet") << "D" + pad + yen + "u" + yen + "p" + yen + "k" << false;
    QTest::newRow("empty description")
        << "\x95 " + pad + yen + "u" + yen + "p" + yen + "k" << false;
    QTest::newRow("missing third separator") << "\x95 D" + pad + yen + "u" + yen + "p" << false;
    // One space fewer than kPadLength is enough to refuse the line.
    QTest::newRow("short pad") << "\x95 D" + pad.substr(1) + yen + "u" + yen + "p" + yen + "k"
                               << false;
}

void TstImportReader::entryLineRules()
{
    QFETCH(std::string, line);
    QFETCH(bool, acceptable);
    QCOMPARE(entryline::isAcceptable(line), acceptable);
}

// These tests only call functions on strings, so they run without an application object.
QTEST_APPLESS_MAIN(TstImportReader)
#include "tst_import_reader.moc"
