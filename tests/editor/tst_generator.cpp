/*
 * Checks password generation in three steps: turning one draw into a whole number, building a
 * password out of many draws, and putting the result into the password box. Chance enters through
 * a RandomSource, so the tests decide it. Scripted draws fix the exact password and the place of
 * each repair, while a seeded engine yields hundreds of passwords for checks on the whole
 * character set. Scripted draws must be queued in the order the generator takes them: characters
 * first, then the repair digit, then the repair special.
 */
#include "EditorFakes.h"
#include "editor/PasswordGenerator.h"

#include <QtTest>

#include <random>
#include <set>

using namespace kv;
using namespace kv::editor;
using namespace kv::editor::generator;

namespace
{

// A seeded source for the statistical checks; the program itself uses the secure one.
class SeededRandom : public RandomSource
{
public:
    double uniform() override { return m_dist(m_engine); }

private:
    // The fixed seed makes repeated runs draw the same numbers, so a failure can be reproduced.
    // The standard fixes the engine's sequence but not the distribution's arithmetic, so another
    // standard library may give other passwords.
    std::mt19937_64 m_engine { 20261215 };
    std::uniform_real_distribution<double> m_dist { 0.0, 1.0 };
};

const std::string kLetters = "abcdefghijklmnopqrstuvwxyz";
const std::string kDigits = "0123456789";
// These characters lie within the codes 33 to 122 that the generator draws from. The repair range
// 35 to 38 covers four of them: #, $, % and &.
const std::string kSpecials = "!#$%&*.<>@^";

} // namespace

class TestGenerator : public QObject
{
    Q_OBJECT
private slots:
    void randomVal_data()
    {
        QTest::addColumn<double>("draw");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("expected");
        QTest::newRow("zero gives the low end") << 0.0 << 33 << 122 << 33;
        // The range 33 to 122 has 90 values. The draw times 90 is just under 90, its integer part
        // is 89, and 33 + 89 gives 122.
        QTest::newRow("just below one gives the high end") << 0.999999999 << 33 << 122 << 122;
        // 0.49 times the 10 values is 4.9, which must give 4; rounding would give 5 and make the
        // two ends of the range less likely than the rest.
        QTest::newRow("integer part, not rounding") << 0.49 << 0 << 9 << 4;
        QTest::newRow("middle") << 0.5 << 0 << 9 << 5;
        // 1.0 times 4 values is 4, and 35 + 4 would be 39, one past the end. The result has to be
        // held at 38.
        QTest::newRow("a source returning 1.0 stays in range") << 1.0 << 35 << 38 << 38;
    }
    void randomVal()
    {
        QFETCH(double, draw);
        QFETCH(int, low);
        QFETCH(int, high);
        QFETCH(int, expected);
        test::ScriptedRandom random;
        random.draws.push_back(draw);
        QCOMPARE(RandomVal(random, low, high), expected);
    }

    // Many passwords per class: every character is allowed, every allowed character turns up,
    // and the repairs hold.
    void classes_data()
    {
        QTest::addColumn<int>("charClass");
        QTest::addColumn<QString>("allowed");
        QTest::newRow("letters only") << 0 << QString::fromStdString(kLetters);
        QTest::newRow("letters and digits") << 1 << QString::fromStdString(kLetters + kDigits);
        QTest::newRow("with specials")
            << 2 << QString::fromStdString(kLetters + kDigits + kSpecials);
    }
    void classes()
    {
        QFETCH(int, charClass);
        QFETCH(QString, allowed);
        const std::string allowedSet = allowed.toStdString();
        SeededRandom random;
        std::set<char> seen;
        for (int run = 0; run < 400; ++run) {
            // The run number walks through the lengths from the minimum to the maximum, both
            // included, and then starts again.
            const int length = kMinLength + run % (kMaxLength - kMinLength + 1);
            const std::string pw = generate(random, CharClass(charClass), length);
            QCOMPARE(int(pw.size()), length);
            for (char c : pw) {
                QVERIFY2(allowedSet.find(c) != std::string::npos, pw.c_str());
                seen.insert(c);
            }
            // A digit is promised only for this class. With specials the repair may overwrite the
            // only digit, as a row of the repairs table shows, so there only a special is checked.
            if (charClass == 1)
                QVERIFY2(pw.find_first_of(kDigits) != std::string::npos, pw.c_str());
            if (charClass == 2)
                QVERIFY2(pw.find_first_of(kSpecials) != std::string::npos, pw.c_str());
        }
        // Equal sets mean that no allowed character is out of reach of the draws. With the fixed
        // seed this doesn't pass one time and fail the next.
        QCOMPARE(seen, std::set<char>(allowedSet.begin(), allowedSet.end()));
    }

    void repairs_data()
    {
        QTest::addColumn<int>("charClass");
        QTest::addColumn<QString>("drawn"); // characters drawn from 33 to 122, rejected ones too
        QTest::addColumn<int>("digit"); // the repair digit drawn; -1 none
        QTest::addColumn<int>("special"); // the repair code drawn; -1 none
        QTest::addColumn<QString>("expected");
        // Letters only: A, 1, ! and Z are thrown away, so nine draws leave the five characters of
        // "abcde".
        QTest::newRow("rejected draws are drawn again") << 0 << "A1a!bcZde" << -1 << -1 << "abcde";
        // The digit's value also picks its place: 3 replaces the second character, while 5 in the
        // next row replaces the fourth.
        QTest::newRow("digit 0 to 4 goes 2nd") << 1 << "abcde" << 3 << -1 << "a3cde";
        QTest::newRow("digit 5 to 9 goes 4th") << 1 << "abcdef" << 5 << -1 << "abc5ef";
        QTest::newRow("a drawn digit needs no repair") << 1 << "abcd9" << -1 << -1 << "abcd9";
        // Both repairs in turn: "abcdef" has no digit, so 9 goes fourth, then code 35, which is #,
        // goes fifth and gives "abc9#f".
        QTest::newRow("special goes 5th after the digit") << 2 << "abcdef" << 9 << 35 << "abc9#f";
        QTest::newRow("digit 4 and special") << 2 << "abcde" << 4 << 38 << "a4cd&";
        // The drawn 7 counts as a digit, so no repair digit is taken. Code 37, which is %, then
        // lands on the fifth place and the password ends without a digit.
        QTest::newRow("special may overwrite the only digit")
            << 2 << "abcd7" << -1 << 37 << "abcd%";
        // The drawn < already counts as a special, so only the digit is repaired: 0 replaces the
        // second character.
        QTest::newRow("a drawn special needs no repair") << 2 << "ab<de" << 0 << -1 << "a0<de";
    }
    void repairs()
    {
        QFETCH(int, charClass);
        QFETCH(QString, drawn);
        QFETCH(int, digit);
        QFETCH(int, special);
        QFETCH(QString, expected);
        test::ScriptedRandom random;
        // Each character is queued with the range it is drawn from. The order of these three steps
        // is the generator's own order; a repair that isn't expected has nothing queued.
        for (const QChar c : drawn)
            random.willReturn(c.unicode(), 33, 122);
        if (digit >= 0)
            random.willReturn(digit, 0, 9);
        if (special >= 0)
            random.willReturn(special, 35, 38);
        // The length comes from the expected password, not from the drawn text, which may be
        // longer because of rejected characters.
        const std::string pw = generate(random, CharClass(charClass), int(expected.size()));
        QCOMPARE(pw, expected.toStdString());
        QVERIFY(random.draws.empty()); // every scripted draw was taken, and no more
    }

    void deliver_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("asked");
        QTest::newRow("empty box takes it at once") << "" << -1 << "newpw" << false;
        QTest::newRow("Yes replaces") << "old" << int(Answer::Yes) << "newpw" << true;
        QTest::newRow("No keeps") << "old" << int(Answer::No) << "old" << true;
    }
    void deliver()
    {
        QFETCH(QString, current);
        QFETCH(int, answer);
        QFETCH(QString, expected);
        QFETCH(bool, asked);
        std::string box = current.toStdString();
        test::FakeHost host;
        // An answer is queued only for rows that expect the question. For an empty box the test
        // checks below that nothing was shown.
        if (answer >= 0)
            host.answers.push_back(Answer(answer));
        // Qualified because the slot of the same name hides the function here. The box is changed
        // in place, and on No it keeps its old text.
        generator::deliver(box, "newpw", host);
        QCOMPARE(box, expected.toStdString());
        QCOMPARE(host.shown.size(), std::size_t(asked ? 1 : 0));
        if (asked)
            QCOMPARE(host.shown[0],
                (Message { "Replace Current Password?",
                    "The password is currently: old\r\n\r\n"
                    "Do you want to replace it with the following new password?\r\n"
                    "newpw",
                    Message::Icon::Question, Message::Buttons::YesNo }));
    }
};

QTEST_APPLESS_MAIN(TestGenerator)
#include "tst_generator.moc"
