/*
 * Follows password entries from their stored line to the printed page, with a RecordingPrinter
 * that keeps the text, position and page of each line in place of a real printer. The tests build
 * up in steps: entryItems splits a line into three items, PrintWrapped sets one item on at most
 * two lines, and PrintPasswordList prints whole lists over several pages. Text is held in
 * Windows-1252, one byte per character, so string sizes can be compared directly with kFit, the
 * number of characters that fit on a line.
 */
#include "print/PrintingMod.h"
#include "store/EntryLine.h"
#include "support/RecordingPrinter.h"
#include "support/TestText.h"

#include <QtTest>

using namespace kv;
using kv::test::cp;
using kv::test::PrintedLine;
using kv::test::RecordingPrinter;

namespace {

constexpr int kH = RecordingPrinter::kLineHeight;
// Characters of the fake font that fit between the left and the right edge.
constexpr int kFit = (printing::kRight - printing::kLeft) / RecordingPrinter::kCharWidth;

// Converts the three texts from UTF-8 before building the line; the remaining fields are the same
// for each entry because the tests here do not vary them.
std::string entry(const char *description, const char *user, const char *password)
{
    return entryline::build({cp(description), cp(user), cp(password), "{@USER@}", {}, 'P'});
}

// The count must not be negative, as the cast would turn it into a huge size; the calls with kFit
// - 3 rely on kFit being at least 3.
std::string repeat(char c, int n)
{
    return std::string(std::size_t(n), c);
}

// A text of words "w0 w1 ..." long enough to fill several lines.
std::string words(int count)
{
    std::string text;
    // The space goes before each word except the first, so the text never ends in a space:
    // words(3) gives "w0 w1 w2".
    for (int i = 0; i < count; ++i)
        text += (i ? " w" : "w") + std::to_string(i);
    return text;
}

using Lines = std::vector<std::string>;

} // namespace

// Lets Lines be used as a column type in the test tables. It has to stand at global scope and
// before the class that uses it.
Q_DECLARE_METATYPE(Lines)

class TestPrintout : public QObject {
    Q_OBJECT
private slots:
    void entryItems_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("items");
        // The line travels as a QByteArray because it holds Windows-1252 bytes, which a QString
        // column would decode as UTF-8.
        const auto add = [](const char *name, const std::string &line, QStringList items) {
            QTest::newRow(name) << QByteArray::fromStdString(line) << items;
        };
        add("all fields", entry("Bank", "jo", "pw 1"),
            {"• Bank", "    UserID: jo", "    Password: pw 1"});
        // An empty field leaves the label without the space that otherwise follows its colon.
        add("empty user ID", entry("Mail", "", "s3cret"),
            {"• Mail", "    UserID:", "    Password: s3cret"});
        add("empty password", entry("Shop", "me", ""),
            {"• Shop", "    UserID: me", "    Password:"});
        add("western characters", entry("Café Ügé", "ßøñ", "€xÿ"),
            {"• Café Ügé", "    UserID: ßøñ", "    Password: €xÿ"});
        // This text was not made by entryline::build. Three items still come back, but the first
        // is empty, without even a bullet.
        add("damaged line: no fields", cp("• only a description"),
            {"", "    UserID:", "    Password:"});
    }
    void entryItems()
    {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, items);
        const auto got = printing::entryItems(line.toStdString());
        QStringList shown;
        // Converted back to UTF-8 so that the items can be compared with the readable texts of the
        // table.
        for (const std::string &item : got)
            shown << QString::fromStdString(cp1252::toUtf8(item));
        QCOMPARE(shown, items);
    }

    // One item, wrapped on at most two lines at the last space that fits; a word wider than the
    // line is cut where it would cross the right edge.
    void wrapped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<int>("right"); // the right edge
        const std::string twoLines = words(40); // "w0 ... w39": 149 characters
        // The search starts at index kFit, not kFit - 1, because a space there has exactly kFit
        // characters before it and is itself dropped. With room for 5, "w0 w1 w2" would break at
        // index 5 into "w0 w1" and "w2".
        const std::size_t firstBreak = twoLines.rfind(' ', kFit);
        QTest::newRow("fits") << "• short" << Lines {cp("• short")} << printing::kRight;
        QTest::newRow("empty: an empty line") << "" << Lines {""} << printing::kRight;
        // A right edge the fake font's characters meet exactly, kFit of them from the left.
        const int exactRight = printing::kLeft + kFit * RecordingPrinter::kCharWidth;
        // A text that ends exactly on the right edge still counts as fitting and is not broken.
        QTest::newRow("exactly the line's width")
            << QString::fromStdString(repeat('a', kFit)) << Lines {repeat('a', kFit)} << exactRight;
        // Once a word has to be cut, the piece must stay short of the edge, not meet it: of kFit +
        // 1 characters kFit - 1 go on the first line and 2 on the second.
        QTest::newRow("one character wider: cut to less than the width")
            << QString::fromStdString(repeat('a', kFit + 1))
            << Lines {repeat('a', kFit - 1), repeat('a', 2)} << exactRight;
        QTest::newRow("two words exactly the line's width")
            << QString::fromStdString(repeat('a', kFit - 3) + " bb")
            << Lines {repeat('a', kFit - 3) + " bb"} << exactRight;
        QTest::newRow("breaks after the last word that fits")
            << QString::fromStdString(twoLines)
            << Lines {twoLines.substr(0, firstBreak), twoLines.substr(firstBreak + 1)}
            << printing::kRight;
        const std::string threeLines = words(90);
        const std::size_t b1 = threeLines.rfind(' ', kFit);
        const std::string rest = threeLines.substr(b1 + 1);
        // This index counts from the start of rest, not of threeLines. What follows it is not
        // expected on paper at all.
        const std::size_t b2 = rest.rfind(' ', kFit);
        QTest::newRow("longer than two lines: cut after the second")
            << QString::fromStdString(threeLines)
            << Lines {threeLines.substr(0, b1), rest.substr(0, b2)} << printing::kRight;
        // The letter changes exactly where the cut is expected, so a cut one character off shows
        // in both lines. A full kFit characters fit here because kRight lies a little beyond them,
        // unlike exactRight.
        QTest::newRow("wide word: cut at the edge, goes on below")
            << QString::fromStdString(repeat('x', kFit) + repeat('y', 20))
            << Lines {repeat('x', kFit), repeat('y', 20)} << printing::kRight;
        QTest::newRow("wide word wider than two lines")
            << QString::fromStdString(repeat('z', 3 * kFit))
            << Lines {repeat('z', kFit), repeat('z', kFit)} << printing::kRight;
        // The break falls at the space after the label, which is dropped, while the four leading
        // spaces stay. The word is then cut to kFit, and its last 5 characters are not printed.
        QTest::newRow("label, then a wide word on the second line")
            << QString::fromStdString("    Password: " + repeat('p', kFit + 5))
            << Lines {"    Password:", repeat('p', kFit)} << printing::kRight;
    }
    void wrapped()
    {
        QFETCH(QString, text);
        QFETCH(Lines, lines);
        QFETCH(int, right);
        RecordingPrinter printer;
        printing::PrintWrapped(printer, printing::kLeft, 3000, right,
                               cp(text.toUtf8().constData()));
        QCOMPARE(printer.texts(), lines);
        // The second line, if there is one, starts at the same left edge, one line height below
        // the first.
        for (std::size_t i = 0; i < printer.lines().size(); ++i) {
            QCOMPARE(printer.lines()[i].x, printing::kLeft);
            QCOMPARE(printer.lines()[i].y, 3000 + int(i) * kH);
        }
    }

    void wrappedTopRaisedToMargin_data()
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("printedAt");
        QTest::newRow("page top") << 0 << printing::kTop;
        QTest::newRow("above the margin") << 719 << printing::kTop;
        QTest::newRow("at the margin") << printing::kTop << printing::kTop;
        QTest::newRow("below the margin") << 5000 << 5000;
    }
    void wrappedTopRaisedToMargin()
    {
        QFETCH(int, top);
        QFETCH(int, printedAt);
        RecordingPrinter printer;
        // Only the top is adjusted: the left position of 1000 is expected back unchanged.
        printing::PrintWrapped(printer, 1000, top, 5000, "item");
        QCOMPARE(printer.lines().size(), std::size_t(1));
        QCOMPARE(printer.lines()[0].y, printedAt);
        QCOMPARE(printer.lines()[0].x, 1000);
    }

    void oneEntryWithoutUserId()
    {
        RecordingPrinter printer;
        // The result is empty when all went well and holds an error otherwise, so the negation
        // means success.
        QVERIFY(!printing::PrintPasswordList(printer, {entry("Mail box", "", "pässword")}));
        QCOMPARE(printer.texts(),
                 (Lines {cp("• Mail box"), "    UserID:", cp("    Password: pässword")}));
        QCOMPARE(printer.lines()[0].y, printing::kTop);
        QCOMPARE(printer.lines()[1].y, printing::kTop + kH);
        QCOMPARE(printer.lines()[2].y, printing::kTop + 2 * kH);
        QCOMPARE(printer.pages(), 1);
    }

    // Many entries, some with two-line descriptions: every entry's lines in order, each page's
    // first line at the top margin, lines without gaps, no item starting below the break line,
    // and a page break only where the next item would have crossed it.
    void pages()
    {
        std::vector<std::string> list;
        Lines expected;
        std::vector<bool> itemStarts; // per expected line: the first line of its item
        // Adds an item's lines and marks only the first as a start, keeping expected and
        // itemStarts the same length.
        const auto item = [&](Lines lines) {
            for (std::size_t i = 0; i < lines.size(); ++i) {
                expected.push_back(lines[i]);
                itemStarts.push_back(i == 0);
            }
        };
        for (int i = 0; i < 200; ++i) {
            // Entries 3, 10, 17 and so on get the long description, 29 of the 200. That makes 629
            // lines, and page breaks meet items of both heights.
            const std::string description = i % 7 == 3 ? words(40) : "Entry " + std::to_string(i);
            list.push_back(entry(description.c_str(), ("user" + std::to_string(i)).c_str(),
                                 ("pw" + std::to_string(i)).c_str()));
            const std::string bulleted = cp("• ") + description;
            // Searched in the text with its bullet, whose two extra characters shift the place of
            // the break.
            const std::size_t cut = bulleted.rfind(' ', kFit);
            if (int(bulleted.size()) <= kFit)
                item({bulleted});
            else
                item({bulleted.substr(0, cut), bulleted.substr(cut + 1)});
            item({"    UserID: user" + std::to_string(i)});
            item({"    Password: pw" + std::to_string(i)});
        }
        RecordingPrinter printer;
        QVERIFY(!printing::PrintPasswordList(printer, list));
        // A mismatch ends the test here, so the loop below can use the same index for the printed
        // lines and itemStarts.
        QCOMPARE(printer.texts(), expected);
        // Without a second page the checks of page breaks below would never run.
        QVERIFY(printer.pages() > 1);

        const auto &lines = printer.lines();
        // An item may need two lines, so room for two is asked for even when it has one. This is
        // the lowest position at which an item may start.
        const int lowestItemTop = printing::kPageBreak - 2 * kH;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const PrintedLine &line = lines[i];
            QCOMPARE(line.x, printing::kLeft);
            // Second lines are left out, since they may lie one line height lower than an item may
            // start.
            if (itemStarts[i])
                QVERIFY2(line.y <= lowestItemTop, line.text.c_str());
            if (i == 0 || lines[i - 1].page != line.page) {
                QCOMPARE(line.y, printing::kTop);
                if (i > 0) // the item would not have fitted at the foot of the page before
                    QVERIFY(lines[i - 1].y + kH > lowestItemTop);
            } else {
                QCOMPARE(line.y, lines[i - 1].y + kH);
            }
        }
        // The last line stands on the last page, so no empty page is added at the end.
        QCOMPARE(lines.back().page, printer.pages());
    }

    // A page that cannot be started stops the printout with the error; the pages before stay.
    void pageFailureStopsWithError()
    {
        RecordingPrinter printer;
        // The first page works and the start of the second fails. The 100 entries, 300 lines in
        // all, have to overflow one page for this to happen.
        printer.failNewPageAt(2);
        std::vector<std::string> list(100, entry("Same", "u", "p"));
        const auto error = printing::PrintPasswordList(printer, list);
        QVERIFY(error);
        QCOMPARE(printing::printErrorMessage(*error),
                 std::string("Printer error. Error 482 occured in module Reports, procedure "
                             "SummaryRptLines."));
        QVERIFY(!printer.lines().empty());
        QCOMPARE(printer.lines().back().page, 1);
        // Fewer than the full 300 lines show that printing really stopped at the failure.
        QVERIFY(printer.lines().size() < list.size() * 3);
    }

    // A line that cannot be printed ends its item only; the list goes on.
    void itemFailureEndsItemOnly()
    {
        RecordingPrinter printer;
        printer.failPrinting("broken");
        // Only the password line of the first entry contains "broken". It is missing from the
        // output, the second entry is printed whole, and the call still reports success.
        QVERIFY(!printing::PrintPasswordList(
            printer, {entry("first", "u1", "broken"), entry("second", "u2", "p2")}));
        QCOMPARE(printer.texts(),
                 (Lines {cp("• first"), "    UserID: u1", cp("• second"), "    UserID: u2",
                         "    Password: p2"}));
    }
};

// No window or screen is needed, as the recording printer does the work of a real one.
QTEST_GUILESS_MAIN(TestPrintout)
#include "tst_printout.moc"
