/*
 * Checks the text form of a password entry in its two shapes: the full line, with padding after
 * the description, and the stored line without it. Entries are built into a line, converted to the
 * stored shape and back, and decoded again, and each step must lose nothing. Further tests cover
 * the length limit on the keystroke script, damaged lines and scripts that contain the target
 * marker.
 */
#include "store/EntryLine.h"
#include "support/TestText.h"

#include <QtTest>

using namespace kv;
using kv::test::cp;

Q_DECLARE_METATYPE(std::string)

class TestEntryLine : public QObject {
    Q_OBJECT
private slots:
    void layout_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("stored"); // expected stored line, UTF-8
        // The stored order is bullet, description, user, password and script, with "¥" between the
        // fields.
        QTest::newRow("both fields") << "Bank" << "me" << "pw" << "{@USER@}" << "" << "P"
                                     << "• Bank¥me¥pw¥{@USER@}";
        // An empty user or password is written as "¤¤", and decoding must turn that back into an
        // empty field.
        QTest::newRow("empty user") << "Mail" << "" << "secret" << "{@PASSWORD@}" << "" << "P"
                                    << "• Mail¥¤¤¥secret¥{@PASSWORD@}";
        QTest::newRow("empty password") << "Mail" << "u" << "" << "{@USER@}" << "" << "P"
                                        << "• Mail¥u¥¤¤¥{@USER@}";
        // A target follows the script after "ÇÇ" and ends with "Ç-" and its kind letter.
        QTest::newRow("program target") << "Ed" << "u" << "p" << "{@PROGRAM@}" << "/usr/bin/ed"
                                        << "P" << "• Ed¥u¥p¥{@PROGRAM@}ÇÇ/usr/bin/edÇ-P";
        QTest::newRow("web target") << "Web" << "u" << "p" << "k" << "http://a.example/x?y=1"
                                    << "W" << "• Web¥u¥p¥kÇÇhttp://a.example/x?y=1Ç-W";
    }
    void layout()
    {
        QFETCH(QString, description);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, keys);
        QFETCH(QString, path);
        QFETCH(QString, kind);
        QFETCH(QString, stored);
        // Turns the table's UTF-8 text into the single-byte characters the entry code works on,
        // where "¥" is the one byte 0xA5.
        const auto u = [](const QString &s) { return cp(s.toUtf8().constData()); };
        const Entry entry{u(description), u(user), u(password), u(keys), u(path),
                          kind.toLatin1().at(0)};
        const std::string line = entryline::build(entry);

        // Exactly 65 spaces stand between the description and the first "¥"; none when stored.
        const std::size_t yen = line.find('\xA5');
        QCOMPARE(line.substr(yen - 65, 65), std::string(65, ' '));
        // Together with the line above this proves exactly 65 spaces: a longer run would put a
        // space here too.
        QVERIFY(line[yen - 66] != ' ');
        QCOMPARE(entryline::toStored(line), u(stored));
        // value() throws when the stored line is rejected, so a refusal fails the test as well.
        QCOMPARE(entryline::fromStored(u(stored)).value(), line);
        QCOMPARE(entryline::decode(line), entry);
        // The marker character appears exactly when there is a target.
        QCOMPARE(line.find('\xC7') == std::string::npos, path.isEmpty());
    }

    // The rows fit one shared budget of 728 characters: 500 + 40 + 40 leaves 148 for the script.
    // An empty user still takes two for its placeholder, so 500 + 2 + 40 leaves 186. With 4 + 2 +
    // 2 the whole script of 600 fits.
    void keystrokesCutToTheBudget_data()
    {
        QTest::addColumn<int>("descLen");
        QTest::addColumn<int>("userLen");
        QTest::addColumn<int>("passLen");
        QTest::addColumn<int>("keptKeys");
        QTest::newRow("500/40/40 keeps 148") << 500 << 40 << 40 << 148;
        QTest::newRow("empty fields count as two") << 500 << 0 << 40 << 186;
        QTest::newRow("short entry keeps its whole script") << 4 << 2 << 2 << 600;
    }
    void keystrokesCutToTheBudget()
    {
        QFETCH(int, descLen);
        QFETCH(int, userLen);
        QFETCH(int, passLen);
        QFETCH(int, keptKeys);
        // The script is longer than the first two rows allow, so there the cut must happen.
        Entry entry{std::string(descLen, 'd'), std::string(userLen, 'u'),
                    std::string(passLen, 'p'), std::string(600, 'k'), "/bin/true", 'P'};
        const Entry decoded = entryline::decode(entryline::build(entry));
        QCOMPARE(int(decoded.keystrokes.size()), keptKeys);
        // The target is added beyond the budget and survives the cut.
        QCOMPARE(decoded.targetPath, std::string("/bin/true"));
        QCOMPARE(decoded.description, entry.description);
    }

    void damagedStoredLine()
    {
        QVERIFY(!entryline::fromStored("").has_value());
        // Without any "¥" there is no place to put the padding back, so the line is rejected and
        // not guessed at.
        QVERIFY(!entryline::fromStored(cp("• no separator")).has_value());
        // Truncated entry lines decode to what they hold without failing.
        const Entry e = entryline::decode(cp("• x") + std::string(65, ' ') + cp("¥only"));
        QCOMPARE(e.description, std::string("x"));
        QCOMPARE(e.userId, std::string("only"));
        QVERIFY(e.password.empty() && e.keystrokes.empty());
        QCOMPARE(entryline::decode("").description, std::string());
    }

    void markerLookalikesInTheScriptStayScript()
    {
        // A script that merely contains "ÇÇ" but no kind suffix has no target.
        const Entry e{"d", "u", "p", cp("{a}ÇÇ{b}"), "", 'P'};
        QCOMPARE(entryline::decode(entryline::build(e)), e);
    }
};

QTEST_APPLESS_MAIN(TestEntryLine)
#include "tst_entryline.moc"
