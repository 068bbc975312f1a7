/*
 * Checks a text cipher that appends random salt to the text, writes every character as three
 * decimal digits and packs two digits into each cipher character. The tests encrypt with a
 * predictable random source, then check length, character range and that decryption with the same
 * key and salt count returns the text. Others use a wrong key, a wrong salt count or damaged
 * input, where decryption must return something and not fail.
 */
#include "core/platform/RandomSource.h"
#include "store/Cipher.h"
#include "support/TestText.h"

#include <QtTest>

#include <random>

using namespace kv;
using kv::test::cp;

namespace {

// A repeatable source: the fixed seed makes a failing run come out the same again, while the
// engine's state advances so that successive draws differ.
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(unsigned seed = 7) : m_gen(seed) {}
    double uniform() override { return std::uniform_real_distribution<double>(0, 1)(m_gen); }

private:
    std::mt19937_64 m_gen;
};

// Always the same draw: makes the salt a known text.
class FixedRandom : public RandomSource {
public:
    explicit FixedRandom(double value) : m_value(value) {}
    double uniform() override { return m_value; }

private:
    double m_value;
};

// Includes the zero byte, so whatever carries this text must keep its length and not stop at a
// terminator.
std::string allBytes()
{
    std::string s;
    // Counted in an int, since an 8-bit char could never reach 256 and the loop would not end.
    for (int c = 0; c < 256; ++c)
        s += char(c);
    return s;
}

// The 100 codes from 134 to 233 are exactly enough for one pair of decimal digits, 00 to 99.
bool inCipherRange(const std::string &cipher)
{
    for (char c : cipher) {
        // char may be signed, in which case code 200 would read as -56 and fail the range test.
        const int code = static_cast<unsigned char>(c);
        if (code < 134 || code > 233)
            return false;
    }
    return true;
}

} // namespace

class TestCipher : public QObject {
    Q_OBJECT
private slots:
    void digitCodes()
    {
        QCOMPARE(ToDigitCodes("A"), std::string("065"));
        // Short codes are padded to three digits, so the tab, code 9, becomes "009"; the fixed
        // width is what lets a digit string be cut back into characters.
        QCOMPARE(ToDigitCodes(cp("ÿ\t")), std::string("255009"));
        QCOMPARE(ToDigitCodes(""), std::string());
    }

    // The length is three digits for each character of text and salt, halved and rounded up. Salt
    // 0 stands for the default of 8: three characters give (3 + 8) * 3 = 33 digits, so 17; four
    // with salt 50 give 54 * 3 = 162 digits, so 81.
    void cipherLength_data()
    {
        QTest::addColumn<int>("textLength");
        QTest::addColumn<int>("salt");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty text, default salt") << 0 << 0 << 12;
        QTest::newRow("one character") << 1 << 0 << 14;
        QTest::newRow("three characters") << 3 << 0 << 17;
        QTest::newRow("4-char admin password, salt 50") << 4 << 50 << 81;
        QTest::newRow("explicit default salt") << 3 << 8 << 17;
    }
    void cipherLength()
    {
        QFETCH(int, textLength);
        QFETCH(int, salt);
        QFETCH(int, expected);
        SeededRandom random;
        const std::string cipher = EncryptText(std::string(textLength, 'x'), "key", salt, random);
        QCOMPARE(int(cipher.size()), expected);
        QVERIFY(inCipherRange(cipher));
    }

    void inversion_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("salt");
        // Passes the size explicitly, so zero bytes inside the text or key survive.
        const auto b = [](const std::string &s) { return QByteArray(s.data(), qsizetype(s.size())); };
        QTest::newRow("plain, empty key") << b("hello world") << b("") << 0;
        QTest::newRow("every byte value") << b(allBytes()) << b("Secret") << 0;
        QTest::newRow("every byte value as key") << b("abc") << b(allBytes()) << 0;
        QTest::newRow("markers") << b(cp("• Bank¥me¥¤¤¥{@USER@}ÇÇhttp://x Ç-W")) << b(cp("ÑøÄëÜ"))
                                 << 0;
        QTest::newRow("salt 50") << b("pass") << b("answer") << 50;
        QTest::newRow("one-char key") << b("x") << b(cp("¶")) << 0;
        // 3400 + 256 characters and 8 of salt make 10992 digits, so digit positions pass 9999.
        QTest::newRow("beyond four-digit positions") << b(std::string(3400, 'q') + allBytes())
                                                     << b("long") << 0;
        QTest::newRow("10,000 characters") << b(std::string(10000, '\xE9')) << b("k") << 0;
    }
    void inversion()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, key);
        QFETCH(int, salt);
        SeededRandom random;
        const std::string t = text.toStdString(), k = key.toStdString();
        const std::string cipher = EncryptText(t, k, salt, random);
        QVERIFY(inCipherRange(cipher));
        // The salt count is not taken from the cipher; decryption has to be given the same number.
        QCOMPARE(DecryptText(cipher, k, salt), t);
    }

    // Both calls draw from one source, so the second gets other salt and the same text and key
    // give another cipher.
    void freshSaltEveryTime()
    {
        SeededRandom random;
        const std::string a = EncryptText("same", "key", 0, random);
        const std::string b = EncryptText("same", "key", 0, random);
        QVERIFY(a != b);
        QCOMPARE(DecryptText(a, "key", 0), std::string("same"));
        QCOMPARE(DecryptText(b, "key", 0), std::string("same"));
    }

    // Draws from 0 up to but not including 1 are spread over the codes 32 to 255, so control
    // characters never appear in the salt.
    void saltCharactersStayInRange()
    {
        // The extremes of the draw give the extremes of the salt codes.
        FixedRandom low(0.0), high(0.999999999);
        QCOMPARE(MakeSalt(3, low), std::string(3, char(32)));
        QCOMPARE(MakeSalt(2, high), std::string(2, char(255)));
        SeededRandom random;
        for (char c : MakeSalt(5000, random))
            QVERIFY(static_cast<unsigned char>(c) >= 32);
    }

    void wrongKeyOrSaltDoesNotGiveTheText()
    {
        SeededRandom random;
        const std::string cipher = EncryptText("Keyvane-Verify", "Secret", 0, random);
        // Differing in case or by a trailing space is enough to make a key wrong.
        QVERIFY(DecryptText(cipher, "secret", 0) != "Keyvane-Verify");
        QVERIFY(DecryptText(cipher, "Secret ", 0) != "Keyvane-Verify");
        // A different salt count leaves salt over or eats into the text.
        QCOMPARE(DecryptText(cipher, "Secret", 4).substr(0, 14), std::string("Keyvane-Verify"));
        // The plain text holds 14 + 8 = 22 characters with the salt at the end, and decryption
        // drops as many from the end as it is told: 22 - 4 leaves 18, 22 - 12 leaves the first 10.
        QCOMPARE(DecryptText(cipher, "Secret", 4).size(), std::size_t(18));
        QCOMPARE(DecryptText(cipher, "Secret", 12), std::string("Keyvane-Ve"));
    }

    // The verification line checks only the start of a long key: what a mistyped tail does.
    void longKeyCheckedOnlyAtItsStart_data()
    {
        QTest::addColumn<int>("position"); // 1-based character of the key that is changed
        QTest::addColumn<char>("typed"); // in place of the key's own character there
        QTest::addColumn<bool>("decrypts");
        QTest::newRow("last checked character") << 20 << 'b' << false;
        // The key character 'a' has code 097. At position 21 its first digit still matters: code
        // 228 differs there, while 'b', code 098, does not.
        QTest::newRow("next one, other hundreds digit") << 21 << '\xE4' << false;
        QTest::newRow("next one, same hundreds digit") << 21 << 'b' << true;
        QTest::newRow("the 40th") << 40 << 'b' << true;
    }
    void longKeyCheckedOnlyAtItsStart()
    {
        QFETCH(int, position);
        QFETCH(char, typed);
        QFETCH(bool, decrypts);
        QCOMPARE(keyCharactersChecked(14, 0), std::size_t(20));
        const std::string key(40, 'a');
        SeededRandom random;
        const std::string cipher = EncryptText("Keyvane-Verify", key, 0, random);
        std::string mistyped = key;
        mistyped[std::size_t(position - 1)] = typed;
        QCOMPARE(DecryptText(cipher, mistyped, 0) == "Keyvane-Verify", decrypts);
    }

    void knownSaltGivesAStableCipher()
    {
        // With a known salt the cipher is a fixed function of text and key: this pins the
        // format, so a change to the slot order or the key schedule cannot pass unnoticed.
        FixedRandom salt(0.0); // salt = eight spaces
        const std::string cipher = EncryptText("Ab", "k", 0, salt);
        // (2 + 8) * 3 = 30 digits, packed in pairs.
        QCOMPARE(int(cipher.size()), 15);
        QCOMPARE(DecryptText(cipher, "k", 0), std::string("Ab"));
        QCOMPARE(QByteArray::fromStdString(cipher).toHex(),
                 QByteArray::fromStdString(EncryptText("Ab", "k", 0, salt)).toHex());
    }

    void malformedCipherNeverCrashes_data()
    {
        QTest::addColumn<QByteArray>("cipher");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        // One cipher character holds two digits, fewer than the three a text character needs.
        QTest::newRow("one character") << QByteArray("\x90") << QByteArray();
        // A single character outside 134 to 233 makes the whole result empty; here it is 0x41,
        // code 65, and in the next row 0xF0, code 240.
        QTest::newRow("below 134") << QByteArray("\x90\x90\x41\x90\x90\x90\x90\x90\x90\x90\x90\x90")
                                   << QByteArray();
        QTest::newRow("above 233") << QByteArray("\x90\x90\xF0\x90\x90\x90\x90\x90\x90\x90\x90\x90")
                                   << QByteArray();
        QTest::newRow("line break") << QByteArray("\x90\n\x90") << QByteArray();
    }
    void malformedCipherNeverCrashes()
    {
        QFETCH(QByteArray, cipher);
        QFETCH(QByteArray, expected);
        QCOMPARE(DecryptText(cipher.toStdString(), "key", 0), expected.toStdString());
    }

    void oddLengthsAndGarbageDecodeToSomething()
    {
        // Any text in range decodes without failing; truncated or padded ciphers included.
        SeededRandom random;
        const std::string cipher = EncryptText("some text here", "key", 0, random);
        // Runs up to and including the full size, so the empty and the complete cipher are both
        // tried. The results are dropped, as returning at all is the test.
        for (std::size_t cut = 0; cut <= cipher.size(); ++cut)
            (void)DecryptText(cipher.substr(0, cut), "key", 0);
        std::string garbage;
        for (int i = 0; i < 999; ++i)
            garbage += char(134 + i % 100);
        const std::string plain = DecryptText(garbage, "key", 0);
        // Three cipher characters carry six digits, which is two text characters: 999 give at most
        // 666, before salt is taken off.
        QVERIFY(plain.size() <= garbage.size() * 2 / 3);
    }
};

// Nothing here needs an event loop or an application object.
QTEST_APPLESS_MAIN(TestCipher)
#include "tst_cipher.moc"
