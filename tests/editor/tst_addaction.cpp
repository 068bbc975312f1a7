/*
 * Runs addToList against scripted forms and checks what it stores, what it shows and what it
 * leaves behind. The main test is a table: the row helpers fill one shared set of columns, and
 * decision reads them back by name, builds a form, an empty list and a FakeHost for the row, calls
 * addToList and compares. A row with an empty title expects no message; the outcome then picks
 * which checks on list and form apply. Two smaller tests cover where a line lands in a filled list
 * and the exact text of a stored line.
 */
#include "EditorFakes.h"
#include "editor/AddAction.h"
#include "store/EntryLine.h"
#include "support/TestText.h"

#include <QtTest>

using namespace kv;
using namespace kv::editor;
using kv::test::cp;

namespace
{

using Icon = Message::Icon;
using Buttons = Message::Buttons;

// The text passes through a C string, so a null character inside it would end it early. Expected
// and actual texts both go through cp, which keeps the two sides of a comparison in one encoding.
std::string u(const QString &s)
{
    return cp(s.toUtf8().constData());
}

// The default script when both a user ID and a password are given. The two blanks between items
// are the spacing that addToList also gives to scripts of the user's own.
const QString kFull = "{@USER@}  {TAB}  {@PASSWORD@}";
const QString kAddToList = "Add to List?";
// Message texts are compared whole, so line breaks (carriage return plus line feed), double blanks
// and spelling must match the rule's text exactly.
const QString kNoPasswordText = "You have used the  {@PASSWORD@}  variable but\r\n"
                                "you don't have a password filled in above.\r\n\r\n"
                                "Add a password above OR remove the {@PASSWORD@} variable.";
const QString kNoUserText = "You have used the  {@USER@}  variable but\r\n"
                            "you don't have a UserID filled in above.\r\n\r\n"
                            "Add a UserID above OR remove the {@USER@} variable.";
const QString kNoProgramText = "You have used the  {@PROGRAM@}  variable but\r\n"
                               "you haven't choosen a Program or Web Page.\r\n\r\n"
                               "Remove the {@PROGRAM@} variable OR\r\n"
                               "Select 'Edit @PROGRAM@' button to add one.";
const QString kAltText = "You have specified the {@ALT: @} command but didn't\r\n"
                         "supply a letter to be used with 'ALT'.\r\n\r\n"
                         "Example: to specify an  F  to be sent with ALT, you would do it this "
                         "way:\r\n\r\n     {@ALT:F@}";
// One text serves all three boxes, so in the yen rows it is the focus column that tells which box
// was refused. The sign separates fields in a stored line, as webTargetKeepsItsKind shows.
const QString kYenText = "You can't use a ¥ character";

} // namespace

// Qt Test runs the private slots and takes the rows of a test from the slot of the same name
// ending in _data. The static helpers stand outside the slots section, so they are not run as
// tests.
class TestAddAction : public QObject
{
    Q_OBJECT

    static void columns()
    {
        // Rows stream their values in exactly this order, and Qt Test checks each value's type
        // against its column. Enums therefore travel as int and are cast back in decision.
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<int>("answer"); // -1: the message's default button
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("focus");
        QTest::addColumn<QString>("title"); // empty: no message
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("text");
        // decision reads these last three for a Stored outcome; rows with another outcome leave
        // them empty.
        QTest::addColumn<QString>("keys"); // stored keystrokes
        QTest::addColumn<QString>("keptTarget"); // stored target path
        QTest::addColumn<QString>("keptDescription"); // stored description
    }
    // For entries accepted without a message whose description is kept as typed: d serves as both
    // input and expected result.
    static void stored(const char *name, const QString &d, const QString &user, const QString &pass,
        const QString &script, const QString &keys, const QString &target = {},
        const QString &keptTarget = {})
    {
        storedAs(name, d, d, user, pass, script, keys, target, keptTarget);
    }
    // Takes the kept description separately, for rows where storing may drop a line break from its
    // end.
    static void storedAs(const char *name, const QString &d, const QString &keptDescription,
                         const QString &user, const QString &pass, const QString &script,
                         const QString &keys, const QString &target = {},
                         const QString &keptTarget = {})
    {
        // The empty title makes decision expect no message, so the zeros for icon and buttons are
        // mere fillers that are not read. Focus is the description box because a stored entry
        // leaves a fresh form.
        QTest::newRow(name) << d << user << pass << script << target << true << -1
                            << int(AddOutcome::Stored) << int(FormBox::Description) << QString()
                            << 0 << 0 << QString() << keys << keptTarget << keptDescription;
    }
    // For input that stops with a plain OK message. The title must not be empty, or decision would
    // expect silence instead.
    static void refused(const char *name, const QString &d, const QString &user,
        const QString &pass, const QString &script, FormBox focus, const QString &title,
        const QString &text, Icon icon = Icon::Exclamation, const QString &target = {})
    {
        QTest::newRow(name) << d << user << pass << script << target << true << -1
                            << int(AddOutcome::Stopped) << int(focus) << title << int(icon)
                            << int(Buttons::OK) << text << QString() << QString() << QString();
    }
    static void asked(const char *name, const QString &d, const QString &user, const QString &pass,
        Answer answer, AddOutcome outcome, FormBox focus, const QString &text)
    {
        // The script is {ENTER}, which names neither user ID nor password, so the question about
        // the empty fields is all that can come up. Outcome and focus are parameters because they
        // depend on the answer: Cancel discards, OK returns to the form.
        QTest::newRow(name) << d << user << pass << "{ENTER}" << QString() << true << int(answer)
                            << int(outcome) << int(focus) << kAddToList << int(Icon::Information)
                            << int(Buttons::OKCancel) << text << QString() << QString()
                            << QString();
    }

private slots:
    void decision_data()
    {
        // The columns must exist before the first row is added.
        columns();
        // Each pair sits on a limit and one past it: 500 characters pass and 501 are refused for
        // the description, 40 and 41 for the user ID and the password.
        const QString d500(500, 'd'), d501(501, 'd'), f40(40, 'f'), f41(41, 'f');

        stored("500-character description", d500, "u", "", "", "{@USER@}");
        refused("501-character description", d501, "u", "", "", FormBox::Description,
            "Description too Long",
            "You have 501 characters in your description.\r\n\r\n"
            "You can't have a Description greater than 500 characters");
        stored("40-character user ID and password", "Bank", f40, f40, "", kFull);
        refused("41-character user ID", "Bank", f41, "p", "", FormBox::UserId, "User ID too Long",
            "You have 41 characters in your User ID.\r\n\r\n"
            "You can't have a User ID greater than 40 characters.");
        refused("41-character password", "Bank", "u", f41, "", FormBox::Password,
            "Password too Long",
            "You have 41 characters in your Password.\r\n\r\n"
            "You can't have a Password greater than 40 characters.");
        refused("yen in the description", "Ba¥nk", "u", "p", "", FormBox::Description,
            "Invalid Character", kYenText);
        refused("yen in the user ID", "Bank", "¥u", "p", "", FormBox::UserId, "Invalid Character",
            kYenText);
        refused("yen in the password", "Bank", "u", "p¥", "", FormBox::Password,
            "Invalid Character", kYenText);
        // This password has 42 characters and a yen sign, so both rules apply. Expecting the yen
        // message fixes the order: the character check comes before the length check.
        refused("yen wins over the length", "Bank", "u", f41 + "¥", "", FormBox::Password,
            "Invalid Character", kYenText);

        // An empty script is filled in from the fields that hold something: one item for one
        // field, kFull for both.
        stored("default script, user ID only", "Bank", "u", "", "", "{@USER@}");
        stored("default script, both", "Bank", "u", "p", "", kFull);
        stored("default script, password only", "Bank", "", "p", "", "{@PASSWORD@}");
        // A script that is just a default, or a lone item for the empty field, is replaced to suit
        // the filled field instead of being refused.
        stored("user ID only, full default shrinks", "Bank", "u", "", kFull, "{@USER@}");
        stored("user ID only, password item alone", "Bank", "u", "", "{@PASSWORD@}", "{@USER@}");
        refused("user ID only, small-letter password item", "Bank", "u", "",
            "{@password@}  {ENTER}", FormBox::Script, "No Password", kNoPasswordText);
        // Same script as kFull but for its letters, yet it is refused. Recognising a default heeds
        // case, while the search for an item without a value does not.
        refused("user ID only, full default in small letters", "Bank", "u", "",
            "{@user@}  {tab}  {@password@}", FormBox::Script, "No Password", kNoPasswordText);
        stored("password only, user item alone", "Bank", "", "p", "{@USER@}", "{@PASSWORD@}");
        // The extra {ENTER} makes this the user's own script, so it is refused, not replaced as in
        // the row above.
        refused("password only, user item with more", "Bank", "", "p", "{@USER@}  {ENTER}",
            FormBox::Script, "No Password", kNoUserText);
        // With both fields filled, a lone user or password item counts as a half-finished default
        // and grows to kFull. Anything more, such as the {ENTER} two rows down, is left alone.
        stored("both, script typed before the password", "Bank", "u", "p", "{@USER@}", kFull);
        stored("both, password item alone", "Bank", "u", "p", "{@PASSWORD@}", kFull);
        stored("both, own script kept", "Bank", "u", "p", "{@PASSWORD@}  {ENTER}",
            "{@PASSWORD@}  {ENTER}");

        // The item is in small letters, which shows that this search ignores case too.
        refused("program item without a target", "Bank", "u", "p", "{@program@}  {TAB}",
            FormBox::Script, "No Program or Web Page entered", kNoProgramText);
        stored("program item with its target", "Ed", "u", "p", "{@PROGRAM@}  {@USER@}",
            "{@PROGRAM@}  {@USER@}", "/usr/bin/ed", "/usr/bin/ed");
        // The path is kept only when the script uses it. The lone {@USER@} also grows to the full
        // default here, since both fields are filled.
        stored("target dropped without a program item", "Ed", "u", "p", "{@USER@}",
            "{@USER@}  {TAB}  {@PASSWORD@}", "/usr/bin/ed", "");
        refused("ALT item with a blank", "Bank", "u", "p", "{@USER@}  {@ALT: @}", FormBox::Script,
            "Incorrect use of {@ALT: @}", kAltText);
        refused("ALT item with nothing, small letters", "Bank", "u", "p", "{@alt:@}",
            FormBox::Script, "Incorrect use of {@ALT: @}", kAltText);
        stored("ALT item with its letter", "Bank", "u", "p", "{@ALT:F@}", "{@ALT:F@}");

        // Gaps of zero, one and five blanks between a closing and an opening brace all become two.
        stored("spacing: touching, one blank, five blanks", "Bank", "u", "p", "{A}{B} {C}     {D}",
            "{A}  {B}  {C}  {D}");
        stored("spacing: outer blanks trimmed", "Bank", "u", "p", "  {ENTER}  ", "{ENTER}");
        // Here x stands between the braces, so the gap is not one between two items and no blank
        // is added or removed.
        stored(
            "spacing: a blank before text is left alone", "Bank", "u", "p", "{A} x{B}", "{A} x{B}");
        // The script has 200 characters: a brace, 198 letters and a brace. The first 148 are the
        // opening brace and 147 letters, so the closing brace is lost. The other fields are at
        // their limits in the same row.
        stored("keystrokes cut to 148", d500, f40, f40, "{" + QString(198, 'k') + "}",
               "{" + QString(147, 'k'));
        storedAs("one trailing line break removed", "Bank\r\n", "Bank", "u", "", "", "{@USER@}");
        // One pair of carriage return and line feed goes, not every break at the end: of two
        // pairs, the first stays in the stored description.
        storedAs("only the last of two line breaks removed", "Bank\r\n\r\n", "Bank\r\n", "u", "",
                 "", "{@USER@}");
        storedAs("a line break inside is kept", "Bank\r\nmain", "Bank\r\nmain", "u", "", "",
                 "{@USER@}");

        asked("empty description, OK", "", "u", "p", Answer::OK, AddOutcome::Stopped,
            FormBox::Description,
            "You need to enter a Description.\r\n\r\n"
            "Choose OK to Continue or Cancel to Discard changes.");
        asked("empty description, Cancel", "", "u", "p", Answer::Cancel, AddOutcome::Discarded,
            FormBox::Description,
            "You need to enter a Description.\r\n\r\n"
            "Choose OK to Continue or Cancel to Discard changes.");
        // The trailing line break is removed before the test for emptiness, so this counts as no
        // description.
        asked("description only a line break", "\r\n", "u", "p", Answer::OK, AddOutcome::Stopped,
            FormBox::Description,
            "You need to enter a Description.\r\n\r\n"
            "Choose OK to Continue or Cancel to Discard changes.");
        // OK leads to the user ID box, the first of the two empty ones. Cancel, in the next row,
        // clears the form and so ends at the description.
        asked("neither user ID nor password, OK", "Bank", "", "", Answer::OK, AddOutcome::Stopped,
            FormBox::UserId,
            "You need a User ID and/or Password\r\n\r\n"
            "Choose OK to Continue or Cancel to Discard changes");
        asked("neither user ID nor password, Cancel", "Bank", "", "", Answer::Cancel,
            AddOutcome::Discarded, FormBox::Description,
            "You need a User ID and/or Password\r\n\r\n"
            "Choose OK to Continue or Cancel to Discard changes");

        // Written out because the helpers fix writable to true. The description is empty as well,
        // so the row also shows that the write check comes first: its message is the only one, and
        // the question about the description is not asked.
        QTest::newRow("folder not writable")
            << ""
            << "u"
            << "p"
            << ""
            << "" << false << -1 << int(AddOutcome::Discarded) << int(FormBox::Description)
            << "No Write Permission" << int(Icon::Critical) << int(Buttons::OK)
            << "You don't have write permission at the "
               "location\r\nyour Keyvane program is "
               "located.\r\n\r\nYour changes will not be "
               "saved."
            << QString() << QString() << QString();
    }

    void decision()
    {
        QFETCH(QString, description);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, script);
        QFETCH(QString, target);
        QFETCH(bool, writable);
        QFETCH(int, answer);
        QFETCH(int, outcome);
        QFETCH(int, focus);
        QFETCH(QString, title);

        EntryForm form { u(description), u(user), u(password), u(script), false, u(target) };
        // addToList changes the form it is given, so the typed values are kept here for the checks
        // below.
        const EntryForm before = form;
        EntryList list;
        test::FakeHost host;
        host.writable = writable;
        // With -1 the queue stays empty and FakeHost answers with the message's default button.
        if (answer >= 0)
            host.answers.push_back(Answer(answer));

        const AddResult result = addToList(form, list, host);
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(int(result.focus), focus);

        if (title.isEmpty()) {
            QVERIFY(host.shown.empty());
        } else {
            QFETCH(int, icon);
            QFETCH(int, buttons);
            QFETCH(QString, text);
            // QCOMPARE leaves the function on failure, so the element below is read only when it
            // exists.
            QCOMPARE(host.shown.size(), std::size_t(1));
            // The extra parentheses keep the commas inside the braces from being taken as further
            // macro arguments.
            QCOMPARE(host.shown[0],
                (Message { u(title), u(text), Icon(icon), Buttons(buttons), false }));
        }

        switch (AddOutcome(outcome)) {
        case AddOutcome::Stored: {
            QFETCH(QString, keys);
            QFETCH(QString, keptTarget);
            QFETCH(QString, keptDescription);
            QCOMPARE(list.lines.size(), std::size_t(1));
            QCOMPARE(list.selected, std::optional<std::size_t>(0));
            // Decoding the line checks the fields without tying every row to the line's layout.
            const Entry entry = entryline::decode(list.lines[0]);
            QCOMPARE(entry.description, u(keptDescription));
            QCOMPARE(entry.keystrokes, u(keys));
            QCOMPARE(entry.targetPath, u(keptTarget));
            QCOMPARE(entry.userId, before.userId);
            QCOMPARE(entry.password, before.password);
            // A stored entry leaves the form equal to a new one, which is why the fields above are
            // compared with the copy.
            QCOMPARE(form, EntryForm {});
            break;
        }
        case AddOutcome::Stopped:
            // The user's typing stays for correction, and nothing reaches the list.
            QVERIFY(list.lines.empty());
            // Only a trailing line break of the description is gone.
            QCOMPARE(form.description,
                before.description.substr(0, before.description.find_last_not_of("\r\n") + 1));
            QCOMPARE(form.userId, before.userId);
            QCOMPARE(form.password, before.password);
            QCOMPARE(form.state, FormState::Add);
            QVERIFY(!form.scriptLocked);
            break;
        case AddOutcome::Discarded:
            QVERIFY(list.lines.empty());
            QCOMPARE(form, EntryForm {});
            break;
        }
    }

    void storesAnEntryLineInItsPlace_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("selected"); // -1: none
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("expectedSelected"); // -1: none
        // The first entry is selected, yet the new one goes to the end at index 3: adding ignores
        // the selection.
        QTest::newRow("add appends and selects")
            << int(FormState::Add) << 0 << QStringList { "A", "B", "C", "New" } << 3;
        QTest::newRow("change replaces in place")
            << int(FormState::Change) << 1 << QStringList { "A", "New", "C" } << 1;
        QTest::newRow("change at the end")
            << int(FormState::Change) << 2 << QStringList { "A", "B", "New" } << 2;
        // The entry being changed can no longer be found: nothing is stored.
        QTest::newRow("change without a selection")
            << int(FormState::Change) << -1 << QStringList { "A", "B", "C" } << -1;
    }
    void storesAnEntryLineInItsPlace()
    {
        QFETCH(int, state);
        QFETCH(int, selected);
        QFETCH(QStringList, expected);
        QFETCH(int, expectedSelected);

        // Uses the full default script because the form below leaves its script empty and has both
        // fields, so addToList fills in the same one. The stored line must then equal line("New").
        const auto line = [](const QString &d) {
            return entryline::build(
                Entry { u(d), "u", "p", "{@USER@}  {TAB}  {@PASSWORD@}", "", 'P' });
        };
        EntryList list;
        list.lines = { line("A"), line("B"), line("C") };
        if (selected >= 0)
            list.selected = std::size_t(selected);
        EntryForm form;
        form.description = "New";
        form.userId = "u";
        form.password = "p";
        form.state = FormState(state);
        test::FakeHost host;

        // A negative expectedSelected also stands for the case where nothing is stored.
        QCOMPARE(addToList(form, list, host).outcome,
            expectedSelected < 0 ? AddOutcome::Discarded : AddOutcome::Stored);
        std::vector<std::string> lines;
        for (const QString &d : expected)
            lines.push_back(line(d));
        QCOMPARE(list.lines, lines);
        QCOMPARE(list.selected,
            expectedSelected < 0 ? std::nullopt
                                 : std::optional<std::size_t>(expectedSelected));
        // The form goes back to add state in every row, even where the change found no entry to
        // replace, and no message tells the user.
        QCOMPARE(form.state, FormState::Add);
        QVERIFY(host.shown.empty());
    }

    void webTargetKeepsItsKind()
    {
        EntryForm form { "Web", "me", "pw", "{@PROGRAM@}  {@MSG_BOX@}  {@USER@}", false,
            "http://a.example/login", 'W' };
        EntryList list;
        test::FakeHost host;
        QCOMPARE(addToList(form, list, host).outcome, AddOutcome::Stored);
        // Compared as raw text to fix the layout. The mark, a blank and Web are 5 characters, and
        // 65 blanks bring the first part to 70. User ID, password and script follow, each after a
        // yen sign, then the target, with the kind W at the very end.
        QCOMPARE(list.lines[0],
            cp("• Web") + std::string(65, ' ')
                + cp("¥me¥pw¥{@PROGRAM@}  {@MSG_BOX@}  {@USER@}ÇÇhttp://a.example/"
                     "loginÇ-W"));
    }
};

// No application object is needed, since FakeHost takes the place of message boxes. The moc file
// is included below because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestAddAction)
#include "tst_addaction.moc"
