/*
 * Runs the keystroke script rules on plain data, without a window: a test fills an EntryForm,
 * calls one editor function and compares the form, the caret and the messages collected by a
 * FakeHost. insertCommand changes form and caret in place and reports the outcome in an
 * InsertResult. enterScriptView decides between the default script and the existing one, and
 * mayEditProgram decides whether the program item can be edited. Form and host are made anew for
 * each row, so no state passes from one to the next.
 */
#include "EditorFakes.h"
#include "editor/ScriptEditor.h"
#include "support/TestText.h"

#include <QtTest>

using namespace kv;
using namespace kv::editor;
using namespace kv::editor::scripteditor;

// Qt Test runs a slot once for each row of the slot with the same name plus _data.
// programButtonNeedsTheItem has no such partner and runs once.
class TestScriptEditor : public QObject
{
    Q_OBJECT
private slots:
    // selStart and selLength give the expected caret after the insert, counted in characters from
    // 0. programForm is true just for the rows that insert @PROGRAM@.
    void insert_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<bool>("programForm");

        // What an empty script turns into when both user and password are known: 8 + 2 + 5 + 2 +
        // 12 = 29 characters.
        const QString full = "{@USER@}  {TAB}  {@PASSWORD@}";
        QTest::newRow("ENTER into an empty box") << ""
                                                 << "" << false << "" << 0 << "ENTER"
                                                 << "{ENTER}" << 7 << 0 << false;
        // The form starts locked, yet the insert succeeds because a user has been typed: the
        // default script comes first and the lock is released. The caret is at 29 + 2 + 7 = 38,
        // before the closing blanks.
        QTest::newRow("ENTER after the default script")
            << "u"
            << "p" << true << "" << 0 << "ENTER" << full + "  {ENTER}  " << 38 << 0 << false;
        // An item at the very start gets blanks behind it only, and the caret stays at its closing
        // brace, at 7.
        QTest::newRow("ENTER at the start") << ""
                                            << "" << false << "{TAB}" << 0 << "ENTER"
                                            << "{ENTER}  {TAB}" << 7 << 0 << false;
        // The two blanks already in front of {B} serve as the gap and are not doubled: 3 + 2 + 6 =
        // 11.
        QTest::newRow("between two items") << ""
                                           << "" << false << "{A}  {B}" << 3 << "PGDN"
                                           << "{A}  {PGDN}  {B}" << 11 << 0 << false;
        QTest::newRow("Text at the start") << ""
                                           << "" << false << "" << 0 << "Text"
                                           << "{Text}" << 1 << 4 << false;
        // The placeholder word is selected without its braces, so it starts at 5 + 2 + 1 = 8.
        // Behind another item the new one also gets two closing blanks, which an empty box does
        // not.
        QTest::newRow("Text after an item") << ""
                                            << "" << false << "{TAB}" << 5 << "Text"
                                            << "{TAB}  {Text}  " << 8 << 4 << false;
        // "{@ALT:" takes 6 characters, so the blank to be replaced is at 6.
        QTest::newRow("ALT at the start") << ""
                                          << "" << false << "" << 0 << "@ALT: @"
                                          << "{@ALT: @}" << 6 << 1 << false;
        QTest::newRow("ALT after an item") << ""
                                           << "" << false << "{TAB}" << 5 << "@ALT: @"
                                           << "{TAB}  {@ALT: @}  " << 13 << 1 << false;
        // A message box inserted by itself needs no program form, unlike the one that comes with
        // @PROGRAM@.
        QTest::newRow("MSG_BOX") << ""
                                 << "" << false << "{TAB}" << 5 << "@MSG_BOX@"
                                 << "{TAB}  {@MSG_BOX@}  " << 18 << 0 << false;
        // The caret passes both new items: 5 + 2 + 11 + 2 + 11 = 31.
        QTest::newRow("PROGRAM brings its message box")
            << ""
            << "" << false << "{TAB}" << 5 << "@PROGRAM@"
            << "{TAB}  {@PROGRAM@}  {@MSG_BOX@}  " << 31 << 0 << true;
        QTest::newRow("PROGRAM into an empty box") << ""
                                                   << "" << false << "" << 0 << "@PROGRAM@"
                                                   << "{@PROGRAM@}  {@MSG_BOX@}" << 24 << 0 << true;
        // With the caret at 9 the search covers positions 8 to 27, and the message box at 9 to 19
        // lies wholly inside, so it is reused. In the next row the caret is at 3 and the search
        // covers 2 to 21, but the box runs from 13 to 23. It is cut off, does not count, and a
        // second one is added.
        QTest::newRow("PROGRAM just before a message box")
            << ""
            << "" << false << "{ENTER}  {@MSG_BOX@}" << 9 << "@PROGRAM@"
            << "{ENTER}  {@PROGRAM@}  {@MSG_BOX@}" << 33 << 0 << true;
        // The 20 characters looked at begin with the one just before the caret.
        QTest::newRow("message box past the 20 characters")
            << ""
            << "" << false << "{A}" + QString(10, ' ') + "{@MSG_BOX@}" << 3 << "@PROGRAM@"
            << "{A}  {@PROGRAM@}  {@MSG_BOX@}  {@MSG_BOX@}" << 29 << 0 << true;
        // Here more items follow the reused message box, and the caret goes past the blanks behind
        // it as well: 11 + 2 + 11 + 2 = 26, just before {ENTER}.
        QTest::newRow("PROGRAM at the start before a message box")
            << ""
            << "" << false << "{@MSG_BOX@}  {ENTER}  {TAB}  {ESC}" << 0 << "@PROGRAM@"
            << "{@PROGRAM@}  {@MSG_BOX@}  {ENTER}  {TAB}  {ESC}" << 26 << 0 << true;
        // The three blanks become two. {UP} ends at 9 and the caret is expected at 11, the end of
        // the text.
        QTest::newRow("blanks before the caret are trimmed") << ""
                                                             << "" << false << "{A}   " << 6 << "UP"
                                                             << "{A}  {UP}  " << 11 << 0 << false;
    }
    void insert()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, locked);
        QFETCH(QString, script);
        QFETCH(int, caret);
        QFETCH(QString, command);
        QFETCH(QString, expected);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(bool, programForm);

        EntryForm form;
        form.userId = user.toStdString();
        form.password = password.toStdString();
        form.scriptLocked = locked;
        form.script = script.toStdString();
        // Start and length; a length of 0 means that nothing is selected before the insert.
        Caret at { std::size_t(caret), 0 };
        test::FakeHost host;

        const InsertResult result = insertCommand(form, at, command.toStdString(), host);
        QVERIFY(host.shown.empty());
        // The first flag says that the insert took place; the other two are set together for a
        // program item.
        QCOMPARE(result, (InsertResult { true, programForm, programForm }));
        QCOMPARE(form.script, expected.toStdString());
        QCOMPARE(at, (Caret { std::size_t(selStart), std::size_t(selLength) }));
        // Holds for the row that began locked too: a successful insert leaves the script open for
        // typing.
        QVERIFY(!form.scriptLocked);
        if (command == "@ALT: @") {
            // Typing a letter over the selection completes the item.
            form.script.replace(at.start, at.length, "F");
            QVERIFY(form.script.find("{@ALT:F@}") != std::string::npos);
        }
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("scriptAfter");
        // Same lock as in the default script row of insert_data, but no user is typed, so there is
        // nothing to build a script from and the insert is refused.
        QTest::newRow("nothing typed yet")
            << "" << true << ""
            << "ENTER"
            << "Nothing to Edit"
            << "You need to Select an item from the List above to edit\r\n"
               "or type in a description before you can add any of\r\n"
               "these Keystrokes."
            << "";
        // The existing item is found despite its different case. The form is unlocked, so the item
        // alone causes the refusal.
        QTest::newRow("second program item")
            << "" << false << "{@Program@}  {@MSG_BOX@}"
            << "@PROGRAM@"
            << "@PROGRAM@ already used!"
            << "You already have a @PROGRAM@ variable.\r\nOnly one is allowed."
            << "{@Program@}  {@MSG_BOX@}";
    }
    void refusals()
    {
        QFETCH(QString, user);
        QFETCH(bool, locked);
        QFETCH(QString, script);
        QFETCH(QString, command);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, scriptAfter);
        EntryForm form;
        form.userId = user.toStdString();
        form.scriptLocked = locked;
        form.script = script.toStdString();
        Caret at { 0, 0 };
        test::FakeHost host;
        const InsertResult result = insertCommand(form, at, command.toStdString(), host);
        // A refusal returns the default result and leaves script and caret untouched, with exactly
        // one message shown.
        QCOMPARE(result, InsertResult {});
        QCOMPARE(host.shown.size(), std::size_t(1));
        QCOMPARE(host.shown[0],
            (Message { title.toStdString(), text.toStdString(), Message::Icon::Exclamation,
                Message::Buttons::OK }));
        QCOMPARE(form.script, scriptAfter.toStdString());
        QCOMPARE(at, Caret {});
    }

    void scriptView_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("scriptAfter");
        QTest::addColumn<bool>("lockedAfter");
        QTest::addColumn<bool>("programButton");
        // The test sets only the user ID, so the default is {@USER@} alone. The program item
        // disappears with the old script, hence no program button.
        QTest::newRow("add state with a description: default replaces")
            << false << "Bank"
            << "{@PROGRAM@}  {ENTER}"
            << "{@USER@}" << false << false;
        // A user ID is set in this row as well; the missing description is what keeps the script
        // and locks it.
        QTest::newRow("add state, nothing typed") << false << ""
                                                  << "{@program@}"
                                                  << "{@program@}" << true << true;
        // In the change state even a filled-in description does not bring the default script, and
        // the box starts locked.
        QTest::newRow("change state keeps the script") << true << "Bank"
                                                       << "{@PROGRAM@}  {ENTER}"
                                                       << "{@PROGRAM@}  {ENTER}" << true << true;
    }
    void scriptView()
    {
        QFETCH(bool, change);
        QFETCH(QString, description);
        QFETCH(QString, script);
        QFETCH(QString, scriptAfter);
        QFETCH(bool, lockedAfter);
        QFETCH(bool, programButton);
        EntryForm form;
        form.description = description.toStdString();
        form.userId = "u";
        form.script = script.toStdString();
        form.state = change ? FormState::Change : FormState::Add;
        // The return value says whether the program button is to be shown; script and lock are
        // changed in the form itself.
        QCOMPARE(enterScriptView(form), programButton);
        QCOMPARE(form.script, scriptAfter.toStdString());
        QCOMPARE(form.scriptLocked, lockedAfter);
    }

    void programButtonNeedsTheItem()
    {
        EntryForm form;
        form.script = "{@Program@}  {@MSG_BOX@}";
        test::FakeHost host;
        QVERIFY(mayEditProgram(form, host));
        QVERIFY(host.shown.empty());

        // Without the second @ this is not a program item. The host is the one used above, still
        // empty, so the single message must come from this call.
        form.script = "{@PROGRAM}";
        QVERIFY(!mayEditProgram(form, host));
        QCOMPARE(host.shown.size(), std::size_t(1));
        QCOMPARE(host.shown[0],
            (Message { "Can't find @PROGRAM@",
                "You must have a @PROGRAM@ variable in your "
                "commands.\r\n\r\nMake sure you have one and that "
                "it's formatted like this:\r\n{@PROGRAM@}",
                Message::Icon::Exclamation, Message::Buttons::OK }));
    }
};

// No application object is created, since these tests use neither widgets nor an event loop.
QTEST_APPLESS_MAIN(TestScriptEditor)
#include "tst_scripteditor.moc"
