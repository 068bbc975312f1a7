/*
 * Checks moving, sorting, deleting and loading entries in an in-memory list, with message boxes
 * caught by a fake host instead of shown. Test rows hold plain text and ints. Small helpers turn
 * them into encoded entry lines, and turn the resulting list back into descriptions and a row
 * number for comparison. A data slot supplies the rows, and its partner builds a fresh list,
 * queues the answer if a question is due, makes one call and then compares the list, the selection
 * and the boxes shown or the form filled.
 */
#include "EditorFakes.h"
#include "editor/ListOperations.h"
#include "store/EntryLine.h"
#include "support/TestText.h"

#include <QtTest>

using namespace kv;
using namespace kv::editor;
using kv::test::cp;

namespace
{

// Expected texts go through the same conversion as the input, because the editor's strings are
// byte strings in code page 1252 rather than UTF-8. An accented letter such as "ä" would otherwise
// compare unequal.
std::string u(const QString &s)
{
    return cp(s.toUtf8().constData());
}

// Just the description varies between lines made here; the other fields are fixed, so a test can
// identify an entry by its description alone.
std::string line(const QString &description)
{
    return entryline::build(Entry { u(description), "me", "pw", "{@USER@}", "", 'P' });
}

// A negative row means no selection. The test comes before the cast because -1 as std::size_t
// would become a huge index. The upper bound isn't checked, so rows must stay below the number of
// descriptions.
EntryList listOf(const QStringList &descriptions, int selected)
{
    EntryList list;
    for (const QString &d : descriptions)
        list.lines.push_back(line(d));
    if (selected >= 0)
        list.selected = std::size_t(selected);
    return list;
}

// Decodes the stored lines again, so a line damaged by a move or sort shows up as a wrong
// description, not just a wrong order.
QStringList descriptions(const EntryList &list)
{
    QStringList out;
    for (const std::string &l : list.lines)
        out << QString::fromStdString(cp1252::toUtf8(entryline::decode(l).description));
    return out;
}

// Reverses the convention of listOf(): an unset selection comes back as -1, so one int column can
// express both cases.
int selectedRow(const EntryList &list)
{
    return list.selected ? int(*list.selected) : -1;
}

// The values pass through the data table as int, and moves() casts them back.
enum class Op { Up, Down, Top, Bottom };

} // namespace

class TestListOperations : public QObject
{
    Q_OBJECT
private slots:
    void moves_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("expectedSelected");
        QTest::addColumn<bool>("warned"); // "Select a File"
        const QStringList abcd { "A", "B", "C", "D" };
        // C at row 2 trades places with B at row 1, and the selection follows C to row 1.
        QTest::newRow("up swaps") << int(Op::Up) << 2 << QStringList { "A", "C", "B", "D" } << 1
                                  << false;
        QTest::newRow("up on the first") << int(Op::Up) << 0 << abcd << 0 << false;
        QTest::newRow("up to the first")
            << int(Op::Up) << 1 << QStringList { "B", "A", "C", "D" } << 0 << false;
        QTest::newRow("down swaps")
            << int(Op::Down) << 1 << QStringList { "A", "C", "B", "D" } << 2 << false;
        QTest::newRow("down on the last") << int(Op::Down) << 3 << abcd << 3 << false;
        QTest::newRow("down to the last")
            << int(Op::Down) << 2 << QStringList { "A", "B", "D", "C" } << 3 << false;
        // Up and down without a selection must tell the user, while the top and bottom rows
        // further down expect silence in the same situation.
        QTest::newRow("up without selection") << int(Op::Up) << -1 << abcd << -1 << true;
        QTest::newRow("down without selection") << int(Op::Down) << -1 << abcd << -1 << true;
        // This is a shift, not a swap: C goes from row 2 to row 0, while A and B each slide down
        // one and keep their order.
        QTest::newRow("to top") << int(Op::Top) << 2 << QStringList { "C", "A", "B", "D" } << 0
                                << false;
        QTest::newRow("to top from the top") << int(Op::Top) << 0 << abcd << 0 << false;
        QTest::newRow("to bottom")
            << int(Op::Bottom) << 1 << QStringList { "A", "C", "D", "B" } << 3 << false;
        QTest::newRow("to bottom from the bottom") << int(Op::Bottom) << 3 << abcd << 3 << false;
        QTest::newRow("to top without selection") << int(Op::Top) << -1 << abcd << -1 << false;
        QTest::newRow("to bottom without selection")
            << int(Op::Bottom) << -1 << abcd << -1 << false;
    }
    void moves()
    {
        QFETCH(int, op);
        QFETCH(int, selected);
        QFETCH(QStringList, expected);
        QFETCH(int, expectedSelected);
        QFETCH(bool, warned);

        EntryList list = listOf({ "A", "B", "C", "D" }, selected);
        test::FakeHost host;
        switch (Op(op)) {
        case Op::Up:
            // The local variable list doesn't hide the namespace of that name, because a name
            // before :: is looked up among namespaces and types, not variables.
            list::moveUp(list, host);
            break;
        case Op::Down:
            list::moveDown(list, host);
            break;
        case Op::Top:
            list::moveToTop(list);
            break;
        case Op::Bottom:
            list::moveToBottom(list);
            break;
        }
        QCOMPARE(descriptions(list), expected);
        QCOMPARE(selectedRow(list), expectedSelected);
        if (warned) {
            // QCOMPARE leaves the function when it fails, so this size check also guards the
            // access to shown[0] below.
            QCOMPARE(host.shown.size(), std::size_t(1));
            // The extra parentheses keep the commas inside the braces from being read as further
            // macro arguments.
            QCOMPARE(host.shown[0],
                (Message { "Select a File", "You must select an item to move.",
                    Message::Icon::Information, Message::Buttons::OK }));
        } else {
            QVERIFY(host.shown.empty());
        }
    }

    void alphabetize_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("expectedSelected");
        // The list starts with row 1 selected, so the expected -1 shows that sorting drops the
        // selection. Answering No, as in the next row, keeps it at 1.
        QTest::newRow("ignores case")
            << QStringList { "beta", "Alpha", "gamma" } << int(Answer::Yes)
            << QStringList { "Alpha", "beta", "gamma" } << -1;
        QTest::newRow("No keeps the order")
            << QStringList { "beta", "Alpha", "gamma" } << int(Answer::No)
            << QStringList { "beta", "Alpha", "gamma" } << 1;
        // Ignoring case, "bank" is a prefix of the other two and comes first. At the fifth
        // character a space sorts before "e", which puts "Bank A" ahead of "Bankers".
        QTest::newRow("shorter description first")
            << QStringList { "Bankers", "bank", "Bank A" } << int(Answer::Yes)
            << QStringList { "bank", "Bank A", "Bankers" } << -1;
        // With É folded to é, the second letters decide: b, c, t. Comparing raw bytes would put
        // both capitals first and give "Éb", "Étude", "éclair".
        QTest::newRow("accented capitals fold too")
            << QStringList { "éclair", "Étude", "Éb" } << int(Answer::Yes)
            << QStringList { "Éb", "éclair", "Étude" } << -1;
    }
    void alphabetize()
    {
        QFETCH(QStringList, entries);
        QFETCH(int, answer);
        QFETCH(QStringList, expected);
        QFETCH(int, expectedSelected);
        EntryList list = listOf(entries, 1);
        test::FakeHost host;
        host.answers.push_back(Answer(answer));
        list::alphabetize(list, host);
        QCOMPARE(descriptions(list), expected);
        QCOMPARE(selectedRow(list), expectedSelected);
        QCOMPARE(host.shown.size(), std::size_t(1));
        QCOMPARE(host.shown[0],
            (Message { "Alphabetize?", "Do you want to Alphabetize all entries?",
                Message::Icon::Question, Message::Buttons::YesNo }));
    }

    void remove_data()
    {
        QTest::addColumn<QString>("formText"); // what the entry form holds
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("expectedSelected");
        const QString question = "Do you want to Delete this entry:\r\n\r\n";
        const QString longDesc = "Abcdefghijklmnopqrstuvwxyz0123";
        const QStringList all { "Bank", longDesc, "Mail" };
        // The dots follow the description even when nothing was cut off, as with the four letters
        // of "Bank".
        QTest::newRow("Yes removes")
            << "" << 0 << int(Answer::Yes) << "Delete Entry?" << question + "Bank ..."
            << QStringList { longDesc, "Mail" } << -1;
        QTest::newRow("No keeps") << "" << 0 << int(Answer::No) << "Delete Entry?"
                                  << question + "Bank ..." << all << 0;
        // The description has 30 characters, 26 letters and 4 digits. The question shows the first
        // 25, ending at "y".
        QTest::newRow("25-character cut")
            << "" << 1 << int(Answer::Yes) << "Delete Entry?"
            << question + "Abcdefghijklmnopqrstuvwxy ..." << QStringList { "Bank", "Mail" } << -1;
        // An answer of -1 means that no question is expected, so remove() queues none. The text
        // goes into the form's password field, which shows that a filled field other than the
        // description also blocks deleting.
        QTest::newRow("form holds text") << "x" << 0 << -1 << "Can't Delete Now"
                                         << "You can't Delete the selected item from the list\r\n"
                                            "when a Password Description is being entered or edited"
                                         << all << 0;
        QTest::newRow("nothing selected") << "" << -1 << -1 << "Select a File"
                                          << "You must select an item to Delete." << all << -1;
    }
    void remove()
    {
        QFETCH(QString, formText);
        QFETCH(int, selected);
        QFETCH(int, answer);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QFETCH(int, expectedSelected);

        // Must match the list named all in remove_data(), or the rows that expect no change will
        // fail.
        EntryList list = listOf({ "Bank", "Abcdefghijklmnopqrstuvwxyz0123", "Mail" }, selected);
        EntryForm form;
        form.password = u(formText);
        test::FakeHost host;
        if (answer >= 0)
            host.answers.push_back(Answer(answer));
        list::deleteSelected(list, form, host);

        QCOMPARE(descriptions(list), expected);
        QCOMPARE(selectedRow(list), expectedSelected);
        QCOMPARE(host.shown.size(), std::size_t(1));
        QCOMPARE(host.shown[0].title, u(title));
        QCOMPARE(host.shown[0].text, u(text));
        if (title == "Delete Entry?") {
            QCOMPARE(host.shown[0].icon, Message::Icon::Question);
            QCOMPARE(host.shown[0].buttons, Message::Buttons::YesNo);
            QVERIFY(host.shown[0].secondIsDefault); // No is the default
        }
    }

    void edit_data()
    {
        QTest::addColumn<QString>("formDescription");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("scriptView");
        QTest::addColumn<bool>("programButton");
        // A script made up of just the password token, here in lower case, leaves the script view
        // closed. The next row adds {ENTER} after the token, and that is enough to open it.
        QTest::newRow("default script") << "" << 1 << "{@password@}"
                                        << "" << true << false << false;
        QTest::newRow("own script opens the script view") << "" << 1 << "{@PASSWORD@}  {ENTER}"
                                                          << "" << true << true << false;
        QTest::newRow("program target") << "" << 1 << "{@program@}  {@MSG_BOX@}"
                                        << "/usr/bin/ed" << true << true << true;
        // A description already in the form stops the load, so that a half-typed entry isn't
        // overwritten.
        QTest::newRow("description being typed") << "Half" << 1 << "{@USER@}"
                                                 << "" << false << false << false;
        QTest::newRow("nothing selected") << "" << -1 << "{@USER@}"
                                          << "" << false << false << false;
    }
    void edit()
    {
        QFETCH(QString, formDescription);
        QFETCH(int, selected);
        QFETCH(QString, script);
        QFETCH(QString, target);
        QFETCH(bool, loaded);
        QFETCH(bool, scriptView);
        QFETCH(bool, programButton);

        const Entry entry { u("Bänk"), "", "pw", u(script), u(target), 'W' };
        EntryList list = listOf({ "A", "B" }, selected);
        // The entry under test replaces "B", so a row that expects a load has to select row 1.
        list.lines[1] = entryline::build(entry);
        EntryForm form;
        form.description = u(formDescription);
        // Preset so that a load which clears or overwrites the path of an entry without a target
        // is noticed at the end.
        form.targetPath = "/kept";
        const EntryForm before = form;

        const list::EditResult result = list::editSelected(list, form);
        QCOMPARE(result, (list::EditResult { loaded, scriptView, programButton }));
        if (!loaded) {
            // A refused load must leave the whole form as it was, not just the description.
            QCOMPARE(form, before);
            return;
        }
        QCOMPARE(form.state, FormState::Change);
        QVERIFY(!form.scriptLocked);
        QCOMPARE(form.description, entry.description);
        QCOMPARE(form.userId, std::string()); // stored as "¤¤"
        QCOMPARE(form.password, entry.password);
        QCOMPARE(form.script, entry.keystrokes);
        // An entry without a target leaves the form's target holders alone.
        QCOMPARE(form.targetPath, target.isEmpty() ? std::string("/kept") : entry.targetPath);
        // The stored kind is 'W' in every row, so 'P' here can't come from the entry; it is what
        // the form held before the load.
        QCOMPARE(form.targetKind, target.isEmpty() ? 'P' : 'W');
    }
};

// No application object is created. That is enough here because the tests use plain data and a
// fake host, with no widgets.
QTEST_APPLESS_MAIN(TestListOperations)
#include "tst_listoperations.moc"
