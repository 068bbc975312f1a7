/*
 * Checks the protected password file format in memory, from key making to loading and import. Most
 * tests take the sample holders, let MakeKeys() prepare their keys, turn them into bytes with
 * fileOf() and pass those, whole or damaged, to load(). The key derivation is a replaceable
 * function: init() installs a cheap one that counts its calls, so thousands of loads stay quick
 * and a test can show whether a derivation ran. The byte offsets shared by the damage tests hold
 * only for a file with both key slots.
 */
#include "store/EntryLine.h"
#include "store/FileKeys.h"
#include "store/FixedValues.h"
#include "store/Holders.h"
#include "store/ImportReader.h"
#include "store/KeyDerivation.h"
#include "store/LegacyPassFile.h"
#include "store/PassFile.h"
#include "store/ProtectedFormat.h"
#include "support/CheapKeyDerivation.h"
#include "support/SplitMixRandom.h"
#include "support/SampleHolders.h"
#include "support/TestText.h"

#include <QtTest>

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>

using namespace kv;
using kv::test::cp;
using kv::test::sampleHolders;

namespace {

// Counts the derivations run, so a test can tell that one ran, or that none did.
std::atomic<int> g_derivations { 0 };
// Has the signature replaceKeyDerivation() expects and passes the work and its result on
// unchanged. The counter is not reset between tests, so they compare it with a value taken just
// before the step they measure.
bool countedDerivation(std::string_view password, const unsigned char *salt,
                       const KdfParams &params, unsigned char *out)
{
    ++g_derivations;
    return testing::cheapKeyDerivation(password, salt, params, out);
}


// The holders are const, so keys made during the save are not handed back to the caller. A failure
// ends the whole run through qFatal, because QVERIFY cannot be used in a function that returns a
// string.
std::string fileOf(const Holders &h)
{
    std::string error;
    const auto bytes = PassFileBytes(h, &error);
    if (!bytes)
        qFatal("no file: %s", error.c_str());
    return *bytes;
}

struct Loaded {
    LoadResult result;
    Holders holders;
    std::string reason;
};
// The password must be in txtAdmin before the call, since the loader reads it from the holders it
// fills. NoKey is only a starting value and is overwritten by the loader's result.
Loaded load(std::string_view bytes, const std::string &password)
{
    Loaded loaded { LoadResult::NoKey, {}, {} };
    loaded.holders.txtAdmin = password;
    loaded.result = LoadPassFileBytes(bytes, loaded.holders, &loaded.reason);
    return loaded;
}

// The holders a load fills, side by side.
void compareContents(const Holders &a, const Holders &b)
{
    // A failing QCOMPARE returns from this helper only. The test is marked as failed, but the
    // caller carries on with its next line.
    QCOMPARE(a.txtQuestion, b.txtQuestion);
    QCOMPARE(a.txtDefaults, b.txtDefaults);
    QCOMPARE(a.reserved, b.reserved);
    QCOMPARE(a.lstDesc, b.lstDesc);
}

// Nothing of a refused file reached the holders.
bool nothingLoaded(const Holders &h)
{
    // The comparison is with a fresh Holders rather than with empty strings, because a field such
    // as txtDefaults starts with a value of its own.
    const Holders fresh;
    return h.lstDesc.empty() && h.txtQuestion == fresh.txtQuestion
        && h.txtDefaults == fresh.txtDefaults && h.reserved == fresh.reserved && !h.keys;
}

// Where the fields of a file with both slots lie (docs/password-file.md).
constexpr std::size_t kSlot1 = 14, kSlot1Salt = 26, kSlot1End = 114, kSlot2Flag = 114;
// Slot 1 starts at 14 with 12 bytes of cost, then a 16-byte salt at 26, a 24-byte nonce at 42 and
// the 48-byte encrypted key at 66, which ends at 114. The flag byte stands there, and slot 2 takes
// the 324 bytes from 115 up to 439. Both end offsets are exclusive. A change of layout has to be
// made here and in layoutIsTheDocumentedOne().
constexpr std::size_t kSlot2 = 115, kSlot2End = 439;

using Results = std::set<LoadResult>;

} // namespace

class TestProtectedFile : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls these two around each test and each data row. cleanup() puts back the cheap
    // derivation, not the real Argon2id one.
    void init() { replaceKeyDerivation(&countedDerivation); }
    void cleanup() { replaceKeyDerivation(&testing::cheapKeyDerivation); }

    // Qt Test calls the _data function first, then runs the test of the same name once per row. An
    // empty answer means the file is made without a recovery slot.
    void roundTripOfEveryHolderAndEntry_data()
    {
        QTest::addColumn<std::string>("password");
        QTest::addColumn<std::string>("answer");
        QTest::newRow("password and recovery") << std::string("Secret1") << std::string("Rex");
        QTest::newRow("no recovery") << std::string("Secret1") << std::string();
        QTest::newRow("no-password key") << std::string(fixed::kNoPasswordKey) << std::string();
    }
    void roundTripOfEveryHolderAndEntry()
    {
        QFETCH(std::string, password);
        QFETCH(std::string, answer);
        Holders h = sampleHolders();
        h.txtAdmin = password;
        h.txtAnswer = answer;
        QCOMPARE(MakeKeys(h), std::string());
        const std::string file = fileOf(h);
        QVERIFY(protectedformat::looksProtected(file));
        // Nothing of the contents is in the clear but the question and the Defaults string.
        QVERIFY(file.find("only-pass") == std::string::npos);
        QVERIFY(file.find("example.com") == std::string::npos);

        Loaded back = load(file, password);
        QCOMPARE(back.result, LoadResult::GoodPassword);
        compareContents(back.holders, h);
        QVERIFY(!back.holders.chkOldFormat);
        QVERIFY(back.holders.txtEncryptedAdmin.empty());
        // The keys that come back from the load must fit the password just used, or the next save
        // would have to derive new ones.
        QVERIFY(keysFit(back.holders));
        QCOMPARE(hasRecovery(back.holders), !answer.empty());
        // Saved again with the keys read, it is the same file but for its fresh nonce.
        const int before = g_derivations;
        Loaded again = load(fileOf(back.holders), password);
        QCOMPARE(g_derivations - before, 1); // the load's own; the save ran none
        QCOMPARE(again.result, LoadResult::GoodPassword);
        compareContents(again.holders, h);
        // The load was given the password but no answer, so the recovery slot cannot be rebuilt.
        // It has to be carried over unchanged; without recovery, both sides are empty.
        QCOMPARE(again.holders.keys->recoverySlot, h.keys->recoverySlot);
    }

    void oldFileConvertsByteForByte_data()
    {
        QTest::addColumn<std::string>("answer");
        QTest::addColumn<bool>("recovers");
        // The answer is compared with case, so "rex" does not open a line made with "Rex".
        // Conversion still succeeds then, only without recovery.
        QTest::newRow("right answer") << std::string("Rex") << true;
        QTest::newRow("answer in other case") << std::string("rex") << false;
        QTest::newRow("no answer") << std::string() << false;
    }
    void oldFileConvertsByteForByte()
    {
        QFETCH(std::string, answer);
        QFETCH(bool, recovers);
        const Holders original = sampleHolders();
        // The fixed seed gives the same old file for each row, so only the answer differs between
        // them.
        fuzz::SplitMixRandom random(7);
        const std::string oldFile = LegacyPassFileBytes(original, random);

        Loaded old = load(oldFile, "Secret1");
        QCOMPARE(old.result, LoadResult::GoodPassword);
        QVERIFY(old.holders.chkOldFormat);
        QVERIFY(!old.holders.keys);
        // The old line is the only thing an answer can be tested against, and MakeKeys() clears it
        // below. So this check has to come first, and only an answer that fits is put into
        // txtAnswer.
        QCOMPARE(oldRecoveryAnswerFits(old.holders, answer), recovers);
        if (recovers)
            old.holders.txtAnswer = answer;
        QCOMPARE(MakeKeys(old.holders), std::string());
        QVERIFY(old.holders.txtEncryptedAdmin.empty());
        QCOMPARE(hasRecovery(old.holders), recovers);

        const std::string converted = fileOf(old.holders);
        Loaded back = load(converted, "Secret1");
        QCOMPARE(back.result, LoadResult::GoodPassword);
        QVERIFY(!back.holders.chkOldFormat);
        compareContents(back.holders, original);
        QCOMPARE(back.holders.keys->recoverySlot.has_value(), recovers);
        // The old recovery line is not carried into the new file in any form.
        const std::string oldLine = oldFile.substr(oldFile.find("\r\n") + 2, 60);
        // The 60 characters start after the first "\r\n", at the old recovery line. That line is
        // 86 characters long for this 7-character password, so the piece searched for lies wholly
        // inside it.
        QVERIFY(converted.find(oldLine) == std::string::npos);
    }

    // The file opened by hand, field by field as docs/password-file.md gives it, with nothing
    // but libsodium: files written today must open in every later build.
    void layoutIsTheDocumentedOne()
    {
        Holders h = sampleHolders();
        QCOMPARE(MakeKeys(h), std::string());
        const std::string file = fileOf(h);
        const auto *bytes = reinterpret_cast<const unsigned char *>(file.data());
        // Numbers are stored with the lowest byte first: 00 00 01 00 reads as 65536. Each byte is
        // widened before the shift, because a byte of 128 or more moved up by 24 bits would not
        // fit a signed int.
        const auto u32 = [&](std::size_t at) {
            return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8
                | std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
        };
        const auto u16 = [&](std::size_t at) { return std::size_t(bytes[at] | bytes[at + 1] << 8); };
        // The first byte, 0x89 or 137, could also begin an old file, whose characters run from 134
        // to 233. The second, 'K' or 75, could not, so two bytes are enough to tell the formats
        // apart.
        QCOMPARE(file.substr(0, 8), std::string("\x89KVN\r\n\x1A\n"));
        QCOMPARE(u16(8), std::size_t(1));
        const std::size_t headerLength = u32(10);
        // The three numbers are memory in KiB, passes and lanes, in that order, and must equal the
        // cost chosen for new passwords.
        const KdfParams cost { u32(14), u32(18), u32(22) };
        QCOMPARE(cost, measuredKdfParams());

        // Slot 1: the file key under the key derived from the password.
        unsigned char k1[32];
        // This must be the same cheap function that init() wraps, or k1 would not open the slot.
        // Calling it directly leaves the counter alone.
        QVERIFY(testing::cheapKeyDerivation("Secret1", bytes + 26, cost, k1));
        // The slot's extra authenticated data is 39 bytes: the signature and version (10), the
        // slot number (1), then cost and salt (28). The header length at 10 to 13 is not part of
        // it, so it is left out here.
        std::string ad1 = file.substr(0, 10) + '\x01' + file.substr(14, 12 + 16);
        unsigned char fileKey[32];
        // The 48 bytes are the 32-byte file key and a 16-byte tag. The call returns 0 only when
        // the tag fits the key, the nonce at 42 and the extra data.
        QCOMPARE(crypto_aead_xchacha20poly1305_ietf_decrypt(
                     fileKey, nullptr, nullptr, bytes + 66, 48,
                     reinterpret_cast<const unsigned char *>(ad1.data()), ad1.size(), bytes + 42, k1),
                 0);

        // The texts, the body nonce and the header's MAC.
        QCOMPARE(bytes[114], 1);
        // Slot 2 is present and ends here. Each text follows as a two-byte length and its bytes,
        // so where the second text and the nonce begin depends on the lengths before them.
        const std::size_t q = 439;
        QCOMPARE(file.substr(q + 2, u16(q)), h.txtQuestion);
        const std::size_t d = q + 2 + u16(q);
        QCOMPARE(file.substr(d + 2, u16(d)), h.txtDefaults);
        const std::size_t nonceAt = d + 2 + u16(d);
        // A 24-byte nonce and a 32-byte MAC close the header, with nothing after them before the
        // body.
        QCOMPARE(nonceAt + 24 + 32, headerLength);
        // Derives a 32-byte key from the file key by keyed BLAKE2b over an empty message, as
        // libsodium's crypto_kdf does: the number goes into the salt and the context into the
        // personal field. Only the salt's first byte is set, which is enough for numbers below
        // 256, and the context must have eight characters.
        const auto subkey = [&](std::uint64_t id, const char *context, unsigned char *out) {
            unsigned char salt[16] = { static_cast<unsigned char>(id) };
            unsigned char personal[16] = {};
            std::memcpy(personal, context, 8);
            crypto_generichash_blake2b_salt_personal(out, 32, nullptr, 0, fileKey, 32, salt,
                                                     personal);
        };
        unsigned char macKey[32];
        unsigned char mac[32];
        subkey(1, "KvnHeadr", macKey);
        // The MAC covers the header up to its own 32 bytes.
        crypto_generichash(mac, 32, bytes, headerLength - 32, macKey, 32);
        QVERIFY(std::memcmp(mac, bytes + headerLength - 32, 32) == 0);

        // The body: reserved values, the entry count, the stored lines, zeros.
        unsigned char bodyKey[32];
        subkey(2, "KvnBody_", bodyKey);
        // The 16 bytes taken off are the cipher's tag. What remains is the padded text, in whole
        // blocks of 4096 bytes.
        std::vector<unsigned char> plain(file.size() - headerLength - 16);
        QCOMPARE(plain.size() % 4096, std::size_t(0));
        // The whole header, MAC included, is the extra data here, so a body cannot be joined to
        // another header.
        QCOMPARE(crypto_aead_xchacha20poly1305_ietf_decrypt(
                     plain.data(), nullptr, nullptr, bytes + headerLength,
                     file.size() - headerLength, bytes, headerLength, bytes + nonceAt, bodyKey),
                 0);
        std::size_t at = 0;
        // Reads one text with a four-byte length and moves on past it: from 0, a length of 5 gives
        // bytes 4 to 8 and leaves the position at 9. The calls must therefore follow the stored
        // order.
        const auto text = [&] {
            const std::uint32_t size = std::uint32_t(plain[at]) | std::uint32_t(plain[at + 1]) << 8
                | std::uint32_t(plain[at + 2]) << 16 | std::uint32_t(plain[at + 3]) << 24;
            const std::string value(reinterpret_cast<const char *>(plain.data()) + at + 4, size);
            at += 4 + size;
            return value;
        };
        for (const std::string &value : h.reserved)
            QCOMPARE(text(), value);
        // The count takes four bytes, lowest first. For the few sample entries the first byte
        // holds all of it.
        QCOMPARE(plain[at], h.lstDesc.size());
        at += 4;
        for (const std::string &entryLine : h.lstDesc)
            QCOMPARE(text(), entryline::toStored(entryLine));
        QVERIFY(std::all_of(plain.begin() + std::ptrdiff_t(at), plain.end(),
                            [](unsigned char c) { return c == 0; }));
    }

    void wrongPasswordLoadsNothing_data()
    {
        QTest::addColumn<std::string>("password");
        QTest::newRow("another") << std::string("Secret2");
        QTest::newRow("other case") << std::string("secret1");
        QTest::newRow("longer") << std::string("Secret1x");
        QTest::newRow("no-password key") << std::string(fixed::kNoPasswordKey);
    }
    void wrongPasswordLoadsNothing()
    {
        QFETCH(std::string, password);
        Holders h = sampleHolders();
        QCOMPARE(MakeKeys(h), std::string());
        const Loaded wrong = load(fileOf(h), password);
        QCOMPARE(wrong.result, LoadResult::BadPassword);
        // A wrong password is an ordinary outcome and comes without a reason text, unlike a
        // refused file.
        QVERIFY(wrong.reason.empty());
        QVERIFY(nothingLoaded(wrong.holders));
    }

    void twoSavesHaveFreshNoncesAndBothLoad()
    {
        Holders h = sampleHolders();
        QCOMPARE(MakeKeys(h), std::string());
        const std::string a = fileOf(h);
        const std::string b = fileOf(h);
        const auto header = protectedformat::readHeader(a);
        QCOMPARE(header.status, protectedformat::HeaderRead::Status::Read);
        const auto other = protectedformat::readHeader(b);
        QVERIFY(header.header.bodyNonce != other.header.bodyNonce);
        QCOMPARE(a.size(), b.size());
        // Only the parts after the header are compared, since the headers already differ in their
        // nonce. The bodies must differ too, although the contents and keys are the same.
        QVERIFY(a.substr(header.header.length) != b.substr(header.header.length));
        for (const std::string &file : { a, b }) {
            Loaded back = load(file, "Secret1");
            QCOMPARE(back.result, LoadResult::GoodPassword);
            compareContents(back.holders, h);
        }
    }

    void sizeShowsNeitherCountNorLength()
    {
        Holders few = sampleHolders();
        few.lstDesc.resize(1);
        Holders more = sampleHolders();
        // This makes four entries against one. Both still fit the same number of 4096-byte blocks,
        // so the padding has to bring them to the same size.
        more.lstDesc.push_back(entryline::build({ "Mail", "me", "x", "{@PASSWORD@}", "", 'P' }));
        QCOMPARE(MakeKeys(few), std::string());
        QCOMPARE(MakeKeys(more), std::string());
        QCOMPARE(fileOf(few).size(), fileOf(more).size());
        const auto header = protectedformat::readHeader(fileOf(few));
        // Each fileOf() call builds a new file, but a fresh nonce changes no length, so the header
        // length read from one fits another.
        QCOMPARE((fileOf(few).size() - header.header.length - 16) % 4096, std::size_t(0));
    }

    void entryWithoutMarkerKeepsTheOnesBefore()
    {
        Holders h = sampleHolders();
        // The bad entry goes in at index 1, and the file is then sealed as usual. Its MAC and tag
        // therefore fit and only reading the entry fails, so the one entry before it is kept,
        // whereas a damaged file loads nothing.
        h.lstDesc.insert(h.lstDesc.begin() + 1, "no field markers here");
        QCOMPARE(MakeKeys(h), std::string());
        const Loaded back = load(fileOf(h), "Secret1");
        QCOMPARE(back.result, LoadResult::CorruptFile);
        QCOMPARE(back.holders.lstDesc, std::vector<std::string>(h.lstDesc.begin(),
                                                                 h.lstDesc.begin() + 1));
    }

    void everyByteFlippedIsRefused()
    {
        Holders h = sampleHolders();
        QCOMPARE(MakeKeys(h), std::string());
        const std::string file = fileOf(h);
        const std::size_t headerLength = protectedformat::readHeader(file).header.length;
        const std::size_t questionLength = h.txtQuestion.size();
        // The question starts after its two-byte length at 439, so the length of the Defaults
        // string comes right behind it.
        const std::size_t defaultsAt = kSlot2End + 2 + questionLength;
        // What each part of the file gives when one of its bytes changes.
        const auto expected = [&](std::size_t at) -> Results {
            if (at < 2) // no longer begins as a protected file: read as an old one
                return { LoadResult::BadPassword };
            if (at < 8 || (at >= 10 && at < kSlot1) || at == kSlot2Flag)
                return { LoadResult::CorruptFile };
            if (at < 10) // the version: a format this build cannot read
                return { LoadResult::BadPassword };
            // A flip of 0x80 in the top memory byte asks for at least 2^31 KiB, far over the
            // limit, and is refused. A small change that stays within the limits derives a
            // different key, which does not open the slot.
            if (at < kSlot1Salt) // slot 1's cost: another key, or refused before deriving
                return { LoadResult::BadPassword, LoadResult::ParametersRefused };
            if (at < kSlot1End)
                return { LoadResult::BadPassword };
            if (at == kSlot2End || at == kSlot2End + 1 || at == defaultsAt
                || at == defaultsAt + 1) // the texts' lengths
                return { LoadResult::CorruptFile, LoadResult::HeaderChanged };
            // The password still opens slot 1 here and yields the right file key. The damage shows
            // only when the header's MAC is checked.
            if (at < headerLength) // slot 2, the texts, the body's nonce, the header's MAC
                return { LoadResult::HeaderChanged };
            return { LoadResult::CorruptFile };
        };
        for (std::size_t at = 0; at < file.size(); ++at) {
            // The lowest and the highest bit of each byte are tried, so a number changes once by a
            // little and once by a lot.
            for (const unsigned char flip : { 0x01, 0x80 }) {
                std::string damaged = file;
                damaged[at] = char(damaged[at] ^ flip);
                const Loaded back = load(damaged, "Secret1");
                if (!expected(at).count(back.result))
                    QFAIL(qPrintable(QStringLiteral("byte %1 ^ %2 gave %3")
                                         .arg(at)
                                         .arg(flip)
                                         .arg(int(back.result))));
                if (!nothingLoaded(back.holders))
                    QFAIL(qPrintable(QStringLiteral("byte %1 ^ %2 loaded something").arg(at)));
            }
        }
    }

    void everyCutIsRefused()
    {
        Holders h = sampleHolders();
        QCOMPARE(MakeKeys(h), std::string());
        const std::string file = fileOf(h);
        // The lengths run from one byte to one short of the whole file. A cut inside the body
        // leaves the header whole and the password right, yet it must still count as damage.
        for (std::size_t length = 1; length < file.size(); ++length) {
            const Loaded back = load(std::string_view(file).substr(0, length), "Secret1");
            // One byte is no protected file yet: it is read as an old one, and the password
            // does not open it.
            const LoadResult expected
                = length == 1 ? LoadResult::BadPassword : LoadResult::CorruptFile;
            if (back.result != expected || !nothingLoaded(back.holders))
                QFAIL(qPrintable(QStringLiteral("cut at %1 gave %2")
                                     .arg(length)
                                     .arg(int(back.result))));
        }
    }

    void hostileParametersRefusedBeforeDeriving_data()
    {
        QTest::addColumn<quint32>("memoryKiB");
        QTest::addColumn<quint32>("passes");
        QTest::addColumn<quint32>("lanes");
        QTest::addColumn<QString>("reason");
        // The floor is 64 MiB, or 65536 KiB, so the first row asks for 64512 KiB, which is 63 MiB.
        const quint32 floor = kMinKdfMemoryKiB;
        QTest::newRow("memory below the floor") << floor - 1024 << 3u << 1u << "at least 64 MiB";
        QTest::newRow("no memory") << 0u << 3u << 1u << "at least 64 MiB";
        QTest::newRow("memory above 4 GiB") << (kMaxKdfMemoryKiB + 1024) << 3u << 1u
                                            << "at most 4096 MiB";
        QTest::newRow("all the memory") << 0xFFFFFFFFu << 3u << 1u << "at most 4096 MiB";
        QTest::newRow("two passes") << floor << 2u << 1u << "at least 3 are required";
        QTest::newRow("endless passes") << floor << 0xFFFFFFFFu << 1u << "at most 64";
        // Each number is within its own limit here, but 2 GiB of memory over 64 passes is 128 GiB
        // of work, so the limit on the product must catch it.
        QTest::newRow("too much work") << (kMaxKdfMemoryKiB / 2) << 64u << 1u << "in all";
        QTest::newRow("no lanes") << floor << 3u << 0u << "1 to 16";
        QTest::newRow("many lanes") << floor << 3u << 17u << "1 to 16";
    }
    void hostileParametersRefusedBeforeDeriving()
    {
        QFETCH(quint32, memoryKiB);
        QFETCH(quint32, passes);
        QFETCH(quint32, lanes);
        QFETCH(QString, reason);
        Holders h = sampleHolders();
        QCOMPARE(MakeKeys(h), std::string());
        std::string file = fileOf(h);
        // Overwrites slot 1's cost in the file's own byte order: for 65536, n = 2 gives 65536 >>
        // 16 = 1 and the other three bytes are 0. The header's MAC no longer fits either, but the
        // refusal has to come before any key exists to check it with.
        for (int n = 0; n < 4; ++n) {
            file[kSlot1 + std::size_t(n)] = char((memoryKiB >> (8 * n)) & 0xFF);
            file[kSlot1 + 4 + std::size_t(n)] = char((passes >> (8 * n)) & 0xFF);
            file[kSlot1 + 8 + std::size_t(n)] = char((lanes >> (8 * n)) & 0xFF);
        }
        const int before = g_derivations;
        const Loaded back = load(file, "Secret1");
        QCOMPARE(back.result, LoadResult::ParametersRefused);
        QVERIFY2(QString::fromStdString(back.reason).contains(reason), back.reason.c_str());
        // An unchanged count shows that the numbers were judged before the derivation was called,
        // so a file cannot make the program take the memory it asks for.
        QCOMPARE(g_derivations.load(), before);
        QVERIFY(nothingLoaded(back.holders));
        // The same parameters, asked for directly, are refused before anything is taken.
        unsigned char salt[kKdfSaltBytes] = {};
        unsigned char out[kDerivedKeyBytes];
        std::string error;
        QVERIFY(!deriveKey("x", salt, { memoryKiB, passes, lanes }, out, &error));
        QCOMPARE(g_derivations.load(), before);
    }

    void realArgon2idIsTheStandardOne()
    {
        // libsodium's own Argon2id has one lane: with one lane both must agree exactly.
        const unsigned char salt[kKdfSaltBytes] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
        unsigned char ours[kDerivedKeyBytes];
        unsigned char reference[kDerivedKeyBytes];
        // argon2idDerive() is called directly, so the replacement made by init() plays no part and
        // this test does the full 64 MiB of work.
        QVERIFY(argon2idDerive("pass word", salt, { kMinKdfMemoryKiB, 3, 1 }, ours));
        // libsodium takes the memory in bytes, hence the factor 1024, and the password length
        // without its closing zero: "pass word" has 9 characters.
        QCOMPARE(crypto_pwhash(reference, sizeof reference, "pass word", 9, salt, 3,
                               std::size_t(kMinKdfMemoryKiB) * 1024, crypto_pwhash_ALG_ARGON2ID13),
                 0);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(ours), sizeof ours),
                 QByteArray(reinterpret_cast<char *>(reference), sizeof reference));
        // The lanes are part of the derivation.
        QVERIFY(argon2idDerive("pass word", salt, { kMinKdfMemoryKiB, 3, 2 }, ours));
        QVERIFY(QByteArray(reinterpret_cast<char *>(ours), sizeof ours)
                != QByteArray(reinterpret_cast<char *>(reference), sizeof reference));
    }

    void newPasswordsCostAtLeastTheFloor()
    {
        const KdfParams cost = measuredKdfParams();
        // An empty string means the cost is accepted. A measured cost outside the limits would
        // give files that the loader itself refuses.
        QCOMPARE(kdfParamsRefusal(cost), std::string());
        QVERIFY(cost.memoryKiB >= kMinKdfMemoryKiB && cost.passes >= kMinKdfPasses);
        QCOMPARE(kdfParamsRefusal(noPasswordKdfParams()), std::string());
    }

    void keysOfAnOlderPasswordGiveNoRecovery()
    {
        Holders h = sampleHolders();
        QCOMPARE(MakeKeys(h), std::string());
        const auto withAnswer = h.keys;
        // The same password again keeps its recovery slot; another password drops it.
        h.txtAnswer.clear();
        // With the answer cleared the slot cannot be made anew, so MakeKeys() must keep the one it
        // has while the password stays the same.
        QCOMPARE(MakeKeys(h), std::string());
        QCOMPARE(h.keys->recoverySlot, withAnswer->recoverySlot);
        h.txtAdmin = "Another1";
        // Changing txtAdmin alone makes the keys stale. New keys without an answer can have no
        // recovery slot, and keeping the old one would offer recovery for a password no longer in
        // use.
        QVERIFY(!keysFit(h));
        QCOMPARE(MakeKeys(h), std::string());
        QVERIFY(!h.keys->recoverySlot);
        QVERIFY(!hasRecovery(h));
    }

    void saveWithoutKeysMakesThemForItsPassword()
    {
        Holders h = sampleHolders();
        h.keys.reset();
        // The save makes the keys itself from txtAdmin and txtAnswer, so the sample's answer still
        // gives the file a recovery slot.
        const Loaded back = load(fileOf(h), "Secret1");
        QCOMPARE(back.result, LoadResult::GoodPassword);
        QVERIFY(back.holders.keys->recoverySlot);
        // Keys made for another password are not used for this one.
        Holders changed = back.holders;
        // The holders still carry the keys of "Secret1". The save must notice that they do not fit
        // and make new ones, or the old password would go on opening the file.
        changed.txtAdmin = "Changed1";
        QCOMPARE(load(fileOf(changed), "Changed1").result, LoadResult::GoodPassword);
        QCOMPARE(load(fileOf(changed), "Secret1").result, LoadResult::BadPassword);
    }

    void importReadsProtectedFiles()
    {
        Holders h = sampleHolders();
        QCOMPARE(MakeKeys(h), std::string());
        const std::string file = fileOf(h);
        const ImportRead read = ReadImportFile(file, "Secret1");
        QCOMPARE(read.status, ImportRead::Status::Listed);
        QCOMPARE(read.entryLines, h.lstDesc);
        // A wrong password gives Unrecognized, while a file that opens but was changed gives
        // Refused with a reason.
        QCOMPARE(ReadImportFile(file, "secret1").status, ImportRead::Status::Unrecognized);
        std::string changed = file;
        // Offset 441 is the question's first character, just past its two-byte length. The layout
        // still reads correctly, so only the header's MAC can reveal the change.
        changed[kSlot2End + 2] ^= 1; // the question
        const ImportRead refused = ReadImportFile(changed, "Secret1");
        QCOMPARE(refused.status, ImportRead::Status::Refused);
        QVERIFY(refused.entryLines.empty());
        QVERIFY(!refused.reason.empty());
        // A file kept without a startup password opens with an empty box.
        h.txtAdmin = std::string(fixed::kNoPasswordKey);
        // The keys in h were made for "Secret1", so this save makes new ones for the no-password
        // key. The importer has to take the empty password as standing for that key.
        QCOMPARE(ReadImportFile(fileOf(h), "").status, ImportRead::Status::Listed);
    }
};

// The test runs without a GUI application object. The .moc include below is needed because a class
// with Q_OBJECT is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestProtectedFile)
#include "tst_protected_file.moc"
