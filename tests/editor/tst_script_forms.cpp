// The keystroke script editor in the main window: the two views, the command list's inserted
// texts and caret, its messages, "De&fault" and "Edit  @PROGRAM@".
#include "EditFormsFixture.h"

#include "editor/ScriptEditorHandlers.h"

#include <QFrame>
#include <QLabel>

using namespace kv;
using namespace kv::test;

namespace
{

// Object names that findChild looks up when the view opens and again when it folds. cmdProgram is
// left out because its visibility depends on the script, so it is checked separately.
const char *const kScriptControls[]
    = { "txtCommands", "lstChoices", "cmdDefault", "Label5", "Line1", "Line2" };

// Positions are given in twips while QWidget::pos() is in pixels, so both numbers are converted
// before the comparison.
QPoint at(int left, int top)
{
    return { twips(left), twips(top) };
}

// Matches the whole item text, so "Text" does not find an item that merely contains it. Returns
// null when nothing matches, which insert() checks.
QListWidgetItem *command(Password_frm &w, const QString &text)
{
    const auto found = w.lstChoices->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.front();
}

// Inserts a command as the user does: a double-click on it, or Space on the current item.
void insert(Password_frm &w, const QString &text, bool space = false)
{
    // A failed QVERIFY2 returns from this helper only, so the calling test still runs its own
    // checks, with nothing inserted.
    QListWidgetItem *item = command(w, text);
    QVERIFY2(item, qPrintable(text));
    w.lstChoices->setCurrentItem(item);
    // Space acts on the current item, which is why that is set first. The double-click goes to the
    // viewport because visualItemRect() answers in viewport coordinates.
    if (space)
        QTest::keyClick(w.lstChoices, Qt::Key_Space);
    else
        QTest::mouseDClick(w.lstChoices->viewport(), Qt::LeftButton, Qt::NoModifier,
            w.lstChoices->visualItemRect(item).center());
}

// Unlocks the box first, because opening the view without a description leaves it read-only and an
// insert into a locked, empty box can be refused. The caret counts characters from 0 and must not
// exceed the script's length. It is set after the text, since setPlainText resets the cursor, and
// through setTextCursor, since textCursor() returns a copy.
void setScript(Password_frm &w, const QString &script, int caret)
{
    w.txtCommands->setReadOnly(false);
    w.txtCommands->setPlainText(script);
    QTextCursor cursor = w.txtCommands->textCursor();
    cursor.setPosition(caret);
    w.txtCommands->setTextCursor(cursor);
}

} // namespace

class TestScriptForms : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test and each data row. The choosers installed below capture a local counter
    // by reference, so one left in place would write to a variable that no longer exists.
    void cleanup() { ScriptEditorHandlers::setProgramChooser({}); }
    void advancedSwitchesViews_data();
    void advancedSwitchesViews();
    void insertedTextAndCaret_data();
    void insertedTextAndCaret();
    void altItemIsCompletedByTyping();
    void refusals_data();
    void refusals();
    void enterIsSwallowedInTheScript();
    void defaultButtonRestoresDefaultScript();
    void editProgramButtonOpensChooserOnlyWithProgramItem_data();
    void editProgramButtonOpensChooserOnlyWithProgramItem();
    void closeFoldsTheEditorAndReturnsToSendMode();
};

void TestScriptForms::advancedSwitchesViews_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("programButton");
    // With a description present, the default script is built from the filled-in fields: user ID
    // and password give both items with {TAB} between them, parted by two blanks. The typed
    // {ENTER} is lost.
    QTest::newRow("described: default script replaces the typed one")
        << "Bank"
        << "{ENTER}"
        << "{@USER@}  {TAB}  {@PASSWORD@}" << false;
    // An empty description keeps the script but locks the box, and the program item in it makes
    // cmdProgram visible.
    QTest::newRow("no description: script kept, program button shown")
        << ""
        << "{@PROGRAM@}  {@MSG_BOX@}"
        << "{@PROGRAM@}  {@MSG_BOX@}" << true;
}

// Clicks cmdAdvanced twice, to open the view and then to fold it. The fields are filled before the
// first click because the default script is made from them at that moment.
void TestScriptForms::advancedSwitchesViews()
{
    QFETCH(QString, description);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, programButton);
    SetupWindow s;
    s.w.txtDescription->setPlainText(description);
    s.w.txtUserID->setText(QStringLiteral("me"));
    s.w.txtPass->setText(QStringLiteral("pw"));
    s.w.txtCommands->setPlainText(before);

    s.w.cmdAdvanced->click();
    QCOMPARE(s.w.formHeightTwips(), 6900);
    QCOMPARE(s.w.formWidthTwips(), 7170);
    // isVisibleTo() tells whether a control would show once the window does, so the check does not
    // depend on the window being on screen.
    for (const char *name : kScriptControls)
        QVERIFY2(s.w.findChild<QWidget *>(name)->isVisibleTo(&s.w), name);
    QVERIFY(s.w.lblDirections->isHidden());
    QCOMPARE(s.w.cmdProgram->isVisibleTo(&s.w), programButton);
    QCOMPARE(s.w.cmdAdvanced->text(), QStringLiteral("Ad&vanced  <<<"));
    QCOMPARE(s.w.lblCopyright1->pos(), at(2040, 6120));
    QCOMPARE(s.script(), after);
    QCOMPARE(s.w.txtCommands->isReadOnly(), description.isEmpty());
    QCOMPARE(s.w.focusWidget(), s.w.txtCommands);
    // The caret waits behind the last item, at 29 for the default script of the first row (8 + 2 +
    // 5 + 2 + 12).
    QCOMPARE(s.w.txtCommands->textCursor().position(), after.size());
    QVERIFY2(s.w.lstChoices->geometry().bottom() < s.w.height(), "the command list fits");

    s.w.cmdAdvanced->click();
    QCOMPARE(s.w.formHeightTwips(), 5335);
    for (const char *name : kScriptControls)
        QVERIFY2(s.w.findChild<QWidget *>(name)->isHidden(), name);
    QVERIFY(s.w.cmdProgram->isHidden());
    QVERIFY(s.w.lblDirections->isVisibleTo(&s.w));
    QCOMPARE(s.w.cmdAdvanced->text(), QStringLiteral("Ad&vanced   >>>"));
    // Folding only hides the editor; the script stays as it was when the view was open.
    QCOMPARE(s.script(), after);
}

// selStart and selLength describe the selection after the insert; length 0 is a bare caret. The
// chooser column covers two effects that go together: the program chooser opens once and
// cmdProgram appears.
void TestScriptForms::insertedTextAndCaret_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("space");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<bool>("chooser");
    QTest::newRow("ENTER into an empty box")
        << ""
        << ""
        << "" << 0 << "ENTER" << false << "{ENTER}" << 7 << 0 << false;
    // The empty script first becomes the 29-character default, then the item follows after two
    // blanks: 29 + 2 + 7 = 38. The caret stops there, before the two closing blanks.
    QTest::newRow("ENTER after the default script, by Space")
        << "me"
        << "pw"
        << "" << 0 << "ENTER" << true << "{@USER@}  {TAB}  {@PASSWORD@}  {ENTER}  " << 38 << 0
        << false;
    QTest::newRow("ENTER before {TAB}")
        << ""
        << ""
        << "{TAB}" << 0 << "ENTER" << false << "{ENTER}  {TAB}" << 7 << 0 << false;
    // The word Text is a placeholder and is left selected so that typing replaces it: 5 + 2 blanks
    // + 1 brace puts the selection at 8, with length 4.
    QTest::newRow("Text between two items")
        << ""
        << ""
        << "{TAB}  {ENTER}" << 5 << "Text" << false << "{TAB}  {Text}  {ENTER}" << 8 << 4 << false;
    QTest::newRow("Text at the start") << ""
                                       << ""
                                       << "" << 0 << "Text" << false << "{Text}" << 1 << 4 << false;
    QTest::newRow("ALT at the start")
        << ""
        << ""
        << "" << 0 << "@ALT: @" << false << "{@ALT: @}" << 6 << 1 << false;
    // Only the blank inside the item is selected: 5 + 2 + the 6 characters of "{@ALT:" gives 13.
    QTest::newRow("ALT after an item")
        << ""
        << ""
        << "{TAB}" << 5 << "@ALT: @" << false << "{TAB}  {@ALT: @}  " << 13 << 1 << false;
    // One insert adds two items: 8 + 2 + 11 + 2 + 11 = 34, the end of the message box item.
    QTest::newRow("PROGRAM after an item brings its message box")
        << "me"
        << ""
        << "{@USER@}" << 8 << "@PROGRAM@" << false << "{@USER@}  {@PROGRAM@}  {@MSG_BOX@}  " << 34
        << 0 << true;
    // The message box already standing behind the caret is used, so no second one is added, and
    // the caret moves past it to 11 + 2 + 11 = 24.
    QTest::newRow("PROGRAM just before a message box")
        << ""
        << ""
        << "{@MSG_BOX@}" << 0 << "@PROGRAM@" << false << "{@PROGRAM@}  {@MSG_BOX@}" << 24 << 0
        << true;
    // The three blanks before the caret shrink to the usual two. {PGDN} ends at 13, and the caret
    // goes to 15, the end of the text.
    QTest::newRow("PGDN after a blank-padded item")
        << ""
        << ""
        << "{TAB}   " << 8 << "PGDN" << false << "{TAB}  {PGDN}  " << 15 << 0 << false;
}

void TestScriptForms::insertedTextAndCaret()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, script);
    QFETCH(int, caret);
    QFETCH(QString, item);
    QFETCH(bool, space);
    QFETCH(QString, result);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(bool, chooser);
    int chooserOpened = 0;
    ScriptEditorHandlers::setProgramChooser([&](Password_frm &) { ++chooserOpened; });
    SetupWindow s;
    // Opened while the description is still empty, so the view puts in no default script.
    // setScript() then unlocks the box and sets the row's script and caret.
    s.w.cmdAdvanced->click();
    s.w.txtUserID->setText(user);
    s.w.txtPass->setText(password);
    setScript(s.w, script, caret);

    insert(s.w, item, space);
    QCOMPARE(s.script(), result);
    const QTextCursor cursor = s.w.txtCommands->textCursor();
    QCOMPARE(cursor.selectionStart(), selStart);
    QCOMPARE(cursor.selectionEnd() - cursor.selectionStart(), selLength);
    QCOMPARE(s.w.focusWidget(), s.w.txtCommands);
    QCOMPARE(chooserOpened, chooser ? 1 : 0);
    QCOMPARE(s.w.cmdProgram->isVisibleTo(&s.w), chooser);
    // An insert that succeeds shows no message at all.
    QCOMPARE(s.shown(), QStringList());
}

void TestScriptForms::altItemIsCompletedByTyping()
{
    SetupWindow s;
    s.w.cmdAdvanced->click();
    s.type(s.w.txtDescription, QStringLiteral("Bank"));
    s.type(s.w.txtUserID, QStringLiteral("me"));
    setScript(s.w, QStringLiteral("{@USER@}"), 8);
    // Leaves "{@USER@}  {@ALT: @}  " with the blank at 16 selected, so the next key replaces it
    // instead of being added beside it.
    insert(s.w, QStringLiteral("@ALT: @"));
    QTest::keyClicks(s.w.txtCommands, QStringLiteral("F"));
    QCOMPARE(s.script(), QStringLiteral("{@USER@}  {@ALT:F@}  "));
    s.w.cmdAddToList->click();
    QCOMPARE(s.shown(), QStringList());
    // The stored script has lost the two closing blanks that the editor still shows.
    const std::vector<std::string> expected = { entry("Bank", "me", "", "{@USER@}  {@ALT:F@}") };
    QCOMPARE(s.lines(), expected);
}

void TestScriptForms::refusals_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("unlocked");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("message");
    // Line breaks are a plain \n here, while the tests of insertCommand expect \r\n in the same
    // messages.
    const auto warn = [](const char *title, const char *text) {
        return box(title, MsgIcon::Exclamation, MsgButtons::OK, QString::fromUtf8(text));
    };
    QTest::newRow("locked, nothing typed")
        << "" << false << "ENTER"
        << warn("Nothing to Edit",
               "You need to Select an item from the List above to edit\n"
               "or type in a description before you can add any of\n"
               "these Keystrokes.");
    // The lower-case item counts as a program item too, so a second one is refused although the
    // box is unlocked.
    QTest::newRow("second program item")
        << "{@program@}  {@MSG_BOX@}" << true << "@PROGRAM@"
        << warn("@PROGRAM@ already used!",
               "You already have a @PROGRAM@ variable.\nOnly one is allowed.");
}

void TestScriptForms::refusals()
{
    QFETCH(QString, script);
    QFETCH(bool, unlocked);
    QFETCH(QString, item);
    QFETCH(QString, message);
    int chooserOpened = 0;
    ScriptEditorHandlers::setProgramChooser([&](Password_frm &) { ++chooserOpened; });
    SetupWindow s;
    s.w.cmdAdvanced->click();
    // Set directly and not through setScript(), which would unlock the box and spoil the locked
    // row.
    s.w.txtCommands->setPlainText(script);
    s.w.txtCommands->setReadOnly(!unlocked);
    insert(s.w, item);
    QCOMPARE(s.shown(), QStringList { message });
    QCOMPARE(s.script(), script);
    QCOMPARE(chooserOpened, 0);
}

// Return and the keypad's Enter are separate keys in Qt, so both are pressed. The x must land
// right behind {TAB}, which shows that no line break went in and that other keys still work. The
// empty list shows that Enter did not add an entry either.
void TestScriptForms::enterIsSwallowedInTheScript()
{
    SetupWindow s;
    s.w.cmdAdvanced->click();
    setScript(s.w, QStringLiteral("{TAB}"), 5);
    QTest::keyClick(s.w.txtCommands, Qt::Key_Return);
    QTest::keyClick(s.w.txtCommands, Qt::Key_Enter);
    QTest::keyClicks(s.w.txtCommands, QStringLiteral("x"));
    QCOMPARE(s.script(), QStringLiteral("{TAB}x"));
    QVERIFY(s.lines().empty());
}

void TestScriptForms::defaultButtonRestoresDefaultScript()
{
    SetupWindow s;
    s.w.cmdAdvanced->click();
    s.w.txtUserID->setText(QStringLiteral("me"));
    s.w.holders().txtProgPath = "/usr/bin/true";
    // Only the user ID is filled in, so the default is the single item {@USER@}, without {TAB} or
    // a password item.
    setScript(s.w, QStringLiteral("{@PROGRAM@}  {@MSG_BOX@}"), 0);
    // Shown by hand, as setScript() bypasses the insert that would reveal it; otherwise the
    // isHidden() check below could pass without the button having been hidden.
    s.w.cmdProgram->show();
    s.w.cmdDefault->click();
    QCOMPARE(s.script(), QStringLiteral("{@USER@}"));
    QVERIFY(s.w.cmdProgram->isHidden());
    // The default script drops the program item but leaves the chosen path in place.
    QCOMPARE(s.w.holders().txtProgPath, std::string("/usr/bin/true"));
}

void TestScriptForms::editProgramButtonOpensChooserOnlyWithProgramItem_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("opens");
    // Mixed case on purpose: the item is recognised whatever its case.
    QTest::newRow("with the item") << "{@Program@}" << true;
    QTest::newRow("without") << "{@USER@}" << false;
}

void TestScriptForms::editProgramButtonOpensChooserOnlyWithProgramItem()
{
    QFETCH(QString, script);
    QFETCH(bool, opens);
    int chooserOpened = 0;
    ScriptEditorHandlers::setProgramChooser([&](Password_frm &) { ++chooserOpened; });
    SetupWindow s;
    s.w.cmdAdvanced->click();
    setScript(s.w, script, 0);
    s.w.cmdProgram->click();
    QCOMPARE(chooserOpened, opens ? 1 : 0);
    // Exactly one thing happens on a click: the chooser opens without a message, or the message
    // appears and the chooser stays shut.
    QCOMPARE(s.shown(),
        opens ? QStringList()
              : QStringList { box("Can't find @PROGRAM@", MsgIcon::Exclamation, MsgButtons::OK,
                  "You must have a @PROGRAM@ variable in your commands.\n\n"
                  "Make sure you have one and that it's formatted like this:\n"
                  "{@PROGRAM@}") });
}

void TestScriptForms::closeFoldsTheEditorAndReturnsToSendMode()
{
    SetupWindow s({ entry("Bank", "me", "pw") });
    s.w.cmdAdvanced->click();
    s.w.cmdExit2->click();
    QVERIFY(s.w.holders().chkSend);
    // Lower than the 5335 of a folded editor in setup mode, so this height shows that the window
    // left that mode and did not just fold the view.
    QCOMPARE(s.w.formHeightTwips(), 4025);
    QCOMPARE(s.w.cmdAdvanced->text(), QStringLiteral("Ad&vanced   >>>"));
    QVERIFY(s.w.txtCommands->isHidden());
}

// Builds a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestScriptForms)
#include "tst_script_forms.moc"
