// The entry form in the main window: add and change state, the Add/OK action's messages and
// focus, the form reset, the keys of the three boxes and the generator's openers.
#include "EditFormsFixture.h"

#include "editor/Random_frm.h"
#include "support/ReadOnlyFolder.h"

#include <QLabel>

using namespace kv;
using namespace kv::test;

namespace
{

// Every control change state disables; everything else stays as it was.
const QStringList kChangeDisabled = { "lstDesc", "cmdEdit", "cmdDelete", "cmdUP", "cmdDown",
    "cmdAlphabetize", "cmdExit", "cmdExit2", "cmdDefaults" };

// Looks at direct children only and sorts the names, so the result does not depend on the order in
// which the controls were created. A child also counts as disabled when the whole window is.
QStringList disabledControls(const Password_frm &w)
{
    QStringList names;
    for (const QWidget *c : w.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!c->isEnabled())
            names << c->objectName();
    names.sort();
    return names;
}

// Takes a copy, so the constant list stays as written. Needed because disabledControls returns its
// names in sorted order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Reads the colour set in the palette, not painted pixels, so it does not depend on the style in
// use.
QColor buttonColour(const QPushButton *b)
{
    return b->palette().color(QPalette::Button);
}

// True when the window is back in its starting add state: boxes and held target empty, script
// locked, every direct child enabled, generator closed, focus in the description. The entry list
// and the messages are not part of it, so callers check those themselves. It gives a single yes or
// no, so a failing test does not say which part was off.
bool formIsReset(const SetupWindow &s)
{
    const Password_frm &w = s.w;
    return w.txtDescription->toPlainText().isEmpty() && w.txtUserID->text().isEmpty()
        && w.txtPass->text().isEmpty() && s.script().isEmpty() && w.txtCommands->isReadOnly()
        && w.cmdAddToList->text() == QLatin1String("&Add To List")
        && buttonColour(w.cmdAddToList) == QColor(0xC0, 0xC0, 0xC0) && disabledControls(w).isEmpty()
        && w.cmdProgram->isHidden() && w.holders().txtProgPath.empty()
        && w.holders().txtProgOrWeb == "P" && !IsFormLoaded(QStringLiteral("Random_frm"))
        && w.focusWidget() == w.txtDescription;
}

// Gives null when no child has that name, so a misspelt name in a data row shows up as a null
// widget in the test.
QWidget *named(Password_frm &w, const QString &name)
{
    return w.findChild<QWidget *>(name);
}

} // namespace

// Every test function builds its own SetupWindow, and Qt Test calls the function once per row, so
// each row starts with a new window.
class TestEntryForms : public QObject
{
    Q_OBJECT
private slots:
    void typedEntryIsAddedAndFormReset_data();
    void typedEntryIsAddedAndFormReset();
    void formStartsInAddStateWithCentredCaptions();
    void changeStateDisablesListedControlsUntilOK();
    void editThenOKKeepsTheEntryExactly_data();
    void editThenOKKeepsTheEntryExactly();
    void refusalsFocusTheOffendingBox_data();
    void refusalsFocusTheOffendingBox();
    void discardPathsResetTheForm_data();
    void discardPathsResetTheForm();
    void readOnlyFolderRefusesEveryAdd();
    void escapeInEachBox_data();
    void escapeInEachBox();
    void startedEntryLocksCloseAndSettings();
    void closeRefusesEntryStartedWithoutDescription();
    void defaultScriptFollowsTypingOneKeyBehind();
    void foreignCharactersAreRefusedNamingTheBox_data();
    void foreignCharactersAreRefusedNamingTheBox();
    void generatorOpeners_data();
    void generatorOpeners();
    void helpClicksOnBoxesExplainOnly_data();
    void helpClicksOnBoxesExplainOnly();
};

void TestEntryForms::typedEntryIsAddedAndFormReset_data()
{
    // Names the control that gets the Enter key, except for cmdAddToList, which is clicked. The
    // rows also vary the fields: both, user ID only, password only.
    QTest::addColumn<QString>("enterIn");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("Enter in description") << "txtDescription"
                                          << "me"
                                          << "pw";
    QTest::newRow("Enter in user ID") << "txtUserID"
                                      << "me"
                                      << "";
    QTest::newRow("Enter in password") << "txtPass"
                                       << ""
                                       << "pw";
    QTest::newRow("Add button") << "cmdAddToList"
                                << "me"
                                << "pw";
    // The default button takes an Enter that no control of the form takes itself.
    QTest::newRow("Enter on the Show Tips box") << "chkShowTips"
                                                << "me"
                                                << "pw";
}

void TestEntryForms::typedEntryIsAddedAndFormReset()
{
    QFETCH(QString, enterIn);
    QFETCH(QString, user);
    QFETCH(QString, password);
    // The entry already in the list shows that the new one is appended after it and selected, at
    // index 1, and that the old line is untouched.
    SetupWindow s({ entry("Old", "u", "p") });
    s.fill(QStringLiteral("Bank"), user, password);
    QVERIFY2(!s.w.txtCommands->isReadOnly(), "typing after a description unlocks the script");
    if (enterIn == QLatin1String("cmdAddToList"))
        s.w.cmdAddToList->click();
    else
        s.press(named(s.w, enterIn), Qt::Key_Return);

    const std::vector<std::string> expected = { entry("Old", "u", "p"),
        entry("Bank", user.toUtf8().constData(), password.toUtf8().constData()) };
    // The whole lines are compared, so the default script that fits the filled fields is checked
    // along with them.
    QCOMPARE(s.lines(), expected);
    QCOMPARE(s.w.currentEntry(), 1);
    QVERIFY(formIsReset(s));
    QCOMPARE(s.shown(), QStringList());
    // The reset's Backspace does not wait for the Enter that may still be held.
    QCOMPARE(s.keysSent(), QStringList { "{BKSP} (at once)" });
    // The probe left nothing behind in the program folder.
    QCOMPARE(QDir(s.f.dir.path()).entryList(QDir::Files), QStringList { "Pw.kvn" });
}

void TestEntryForms::formStartsInAddStateWithCentredCaptions()
{
    SetupWindow s;
    QCOMPARE(s.w.cmdAddToList->text(), QStringLiteral("&Add To List"));
    QCOMPARE(buttonColour(s.w.cmdAddToList), QColor(0xC0, 0xC0, 0xC0));
    // The colour above is only a palette entry; this checks that the button's background is filled
    // from the palette too.
    QVERIFY(s.w.cmdAddToList->autoFillBackground());
    QVERIFY2(s.w.cmdAddToList->isDefault(), "the window's default button");
    QFont captionFont = classicDialogFont(8.25);
    captionFont.setBold(true);
    for (const QLabel *caption : {s.w.lblDescription, s.w.lblUserID, s.w.lblPass}) {
        // Tests the one flag, because the alignment value may carry a vertical flag as well and a
        // plain comparison would then fail.
        QVERIFY2(caption->alignment() & Qt::AlignHCenter, qPrintable(caption->objectName()));
        QCOMPARE(caption->font(), captionFont);
    }
}

void TestEntryForms::changeStateDisablesListedControlsUntilOK()
{
    // The entry to change is the middle one, so replacing it in place can be told from appending
    // or from touching a neighbour.
    SetupWindow s(
        { entry("First", "a", "b"), entry("Second", "me", "old"), entry("Third", "c", "d") });
    s.w.selectEntry(1);
    s.w.cmdEdit->click();

    QCOMPARE(s.w.cmdAddToList->text(), QStringLiteral("O&K"));
    QCOMPARE(buttonColour(s.w.cmdAddToList), QColor(0x00, 0xC0, 0x00));
    // Compares the full set, so a control disabled by mistake fails the test just as a missing one
    // does.
    QCOMPARE(disabledControls(s.w), sorted(kChangeDisabled));
    QCOMPARE(s.w.focusWidget(), s.w.cmdAddToList);
    QCOMPARE(s.w.txtDescription->toPlainText(), QStringLiteral("Second"));
    QCOMPARE(s.w.txtUserID->text(), QStringLiteral("me"));
    QCOMPARE(s.w.txtPass->text(), QStringLiteral("old"));
    QVERIFY(!s.w.txtCommands->isReadOnly());

    // Esc changes nothing in change state.
    s.press(s.w.txtPass, Qt::Key_Escape);
    // In add state the same key empties the boxes, as escapeInEachBox shows.
    QCOMPARE(s.w.txtPass->text(), QStringLiteral("old"));

    s.w.txtPass->clear();
    s.type(s.w.txtPass, QStringLiteral("new"));
    s.press(s.w.txtPass, Qt::Key_Return);
    const std::vector<std::string> expected
        = { entry("First", "a", "b"), entry("Second", "me", "new"), entry("Third", "c", "d") };
    QCOMPARE(s.lines(), expected);
    // The changed entry keeps its place and stays the current one.
    QCOMPARE(s.w.currentEntry(), 1);
    // The reset check demands that no control is disabled, so it also proves that all nine listed
    // ones are usable again.
    QVERIFY(formIsReset(s));
}

// Characters the text boxes could change on the way (a no-break space, code 160).
void TestEntryForms::editThenOKKeepsTheEntryExactly_data()
{
    // QPlainTextEdit::toPlainText returns a no-break space as an ordinary one. Code that read the
    // boxes that way would alter an entry nobody touched.
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("script");
    QTest::newRow("no-break space in the description")
        << QStringLiteral("Bank\u00A0Login") << QStringLiteral("{@USER@}  {TAB}  {@PASSWORD@}");
    QTest::newRow("no-break space in the script")
        << QStringLiteral("Bank") << QStringLiteral("{@USER@}  {a\u00A0b}  {@PASSWORD@}");
}

void TestEntryForms::editThenOKKeepsTheEntryExactly()
{
    QFETCH(QString, description);
    QFETCH(QString, script);
    // The same line is the starting content and the expected result: opening an entry and
    // confirming it without typing must give it back unchanged.
    const std::string line = entry(
        description.toUtf8().constData(), "me", "pw", script.toUtf8().constData());
    SetupWindow s({ line });
    s.w.selectEntry(0);
    s.w.cmdEdit->click();
    s.w.cmdAddToList->click();
    QCOMPARE(s.shown(), QStringList());
    QCOMPARE(s.lines(), std::vector<std::string> { line });
}

void TestEntryForms::refusalsFocusTheOffendingBox_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Builds the expected record of a warning. The texts use plain line feeds here, while the
    // rule's own tests in tst_addaction.cpp expect a carriage return before each.
    const auto warn = [](const char *title, const QString &text) {
        return box(title, MsgIcon::Exclamation, MsgButtons::OK, text);
    };
    QTest::newRow("yen in description")
        << QString::fromUtf8("Bank¥") << "me"
        << "pw"
        << "" << warn("Invalid Character", QString::fromUtf8("You can't use a ¥ character"))
        << "txtDescription";
    QTest::newRow("501-character description")
        << QString(501, 'd') << "me"
        << "pw"
        << ""
        << warn("Description too Long",
               "You have 501 characters in your description.\n\n"
               "You can't have a Description greater than 500 characters")
        << "txtDescription";
    QTest::newRow("41-character user ID")
        << "Bank" << QString(41, 'u') << "pw"
        << ""
        << warn("User ID too Long",
               "You have 41 characters in your User ID.\n\n"
               "You can't have a User ID greater than 40 characters.")
        << "txtUserID";
    QTest::newRow("yen in password")
        << "Bank"
        << "me" << QString::fromUtf8("p¥w") << ""
        << warn("Invalid Character", QString::fromUtf8("You can't use a ¥ character")) << "txtPass";
    // Nothing sets a target path in this test, so the program item has nothing to stand for and
    // the script box gets the focus.
    QTest::newRow("program item without a target")
        << "Bank"
        << "me"
        << "pw"
        << "{@PROGRAM@}  {@USER@}"
        << warn("No Program or Web Page entered",
               "You have used the  {@PROGRAM@}  variable but\n"
               "you haven't choosen a Program or Web Page.\n\n"
               "Remove the {@PROGRAM@} variable OR\n"
               "Select 'Edit @PROGRAM@' button to add one.")
        << "txtCommands";
}

void TestEntryForms::refusalsFocusTheOffendingBox()
{
    QFETCH(QString, description);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, script);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    SetupWindow s;
    s.w.cmdAdvanced->click();
    // The texts are set directly, so no key press has a chance to refuse them and the Add button
    // has to judge them.
    s.w.txtDescription->setPlainText(description);
    s.w.txtUserID->setText(user);
    s.w.txtPass->setText(password);
    // Typing would have unlocked the script box; as nothing is typed here, the test does it.
    s.w.txtCommands->setReadOnly(false);
    s.w.txtCommands->setPlainText(script);
    s.w.cmdAddToList->click();
    QCOMPARE(s.shown(), QStringList { message });
    QCOMPARE(s.w.focusWidget(), named(s.w, focus));
    QVERIFY(s.lines().empty());
    // A refusal must leave the typed text in place for correction.
    QCOMPARE(s.w.txtDescription->toPlainText(), description);
    QCOMPARE(s.w.txtPass->text(), password);
}

void TestEntryForms::discardPathsResetTheForm_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("message");
    // Tells whether the answer throws the form away: Cancel does, OK keeps it and moves to the box
    // that needs filling.
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QString>("focus");
    const auto ask = [](const QString &text) {
        return box("Add to List?", MsgIcon::Information, MsgButtons::OKCancel, text);
    };
    const QString noDescription = QStringLiteral(
        "You need to enter a Description.\n\nChoose OK to Continue or Cancel to Discard changes.");
    const QString noFields = QStringLiteral("You need a User ID and/or Password\n\n"
                                            "Choose OK to Continue or Cancel to Discard changes");
    QTest::newRow("no description, Cancel")
        << ""
        << "me" << int(MsgResult::Cancel) << ask(noDescription) << true << "txtDescription";
    QTest::newRow("no description, OK")
        << ""
        << "me" << int(MsgResult::OK) << ask(noDescription) << false << "txtDescription";
    QTest::newRow("no user ID or password, Cancel")
        << "Bank"
        << "" << int(MsgResult::Cancel) << ask(noFields) << true << "txtDescription";
    // The description is already there, so OK leads to the user ID. The Cancel rows end at the
    // description, where a reset form has its focus.
    QTest::newRow("no user ID or password, OK")
        << "Bank"
        << "" << int(MsgResult::OK) << ask(noFields) << false << "txtUserID";
}

void TestEntryForms::discardPathsResetTheForm()
{
    QFETCH(QString, description);
    QFETCH(QString, user);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(bool, reset);
    QFETCH(QString, focus);
    SetupWindow s;
    // Gives the reset something to clear that is not in a box: formIsReset requires the held path
    // to be empty.
    s.w.holders().txtProgPath = "/usr/bin/true";
    s.w.txtDescription->setPlainText(description);
    s.w.txtUserID->setText(user);
    // Opened so that the test can see a reset close it and the OK answer leave it open.
    Random_frm::open(s.w);
    // Must be set before the click, because the question is asked and answered while the click is
    // being handled.
    s.f.desk.answer(MsgResult(answer));
    s.w.cmdAddToList->click();
    QCOMPARE(s.shown(), QStringList { message });
    QVERIFY(s.lines().empty());
    // In the OK rows the form cannot pass as reset: the target path is still held and the
    // generator is still open.
    QCOMPARE(formIsReset(s), reset);
    QCOMPARE(s.w.focusWidget(), named(s.w, focus));
    if (!reset) {
        QCOMPARE(s.w.txtUserID->text(), user);
        QVERIFY(IsFormLoaded(QStringLiteral("Random_frm")));
    }
}

void TestEntryForms::readOnlyFolderRefusesEveryAdd()
{
    SetupWindow s;
    ReadOnlyFolder readOnly(s.f.folder);
    // Folder permissions may not bind the account running the tests, as with an administrator, so
    // the test is skipped rather than failed.
    if (!readOnly.active())
        QSKIP("this system cannot make a folder refuse new files");
    // The second round shows that the form can be filled again after a refusal and that the folder
    // is tested anew, with its own message each time.
    for (int attempt = 0; attempt < 2; ++attempt) {
        s.fill(QStringLiteral("Bank"), QStringLiteral("me"), QStringLiteral("pw"));
        s.w.cmdAddToList->click();
        QVERIFY(formIsReset(s));
    }
    const QString refused = box("No Write Permission", MsgIcon::Critical, MsgButtons::OK,
        "You don't have write permission at the location\n"
        "your Keyvane program is located.\n\n"
        "Your changes will not be saved.");
    // Exactly one message per attempt. The parentheses keep the comma in the braces from splitting
    // the macro's arguments.
    QCOMPARE(s.shown(), QStringList({ refused, refused }));
    QVERIFY(s.lines().empty());
}

void TestEntryForms::escapeInEachBox_data()
{
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<Qt::Key>("key");
    // Whether the script box becomes read-only again. Only the rows for the description box do
    // that; from the user ID or the password it stays open.
    QTest::addColumn<bool>("locks");
    QTest::newRow("Esc in description") << "txtDescription" << Qt::Key_Escape << true;
    QTest::newRow("Pause in description") << "txtDescription" << Qt::Key_Pause << true;
    QTest::newRow("Esc in user ID") << "txtUserID" << Qt::Key_Escape << false;
    QTest::newRow("Esc in password") << "txtPass" << Qt::Key_Escape << false;
}

void TestEntryForms::escapeInEachBox()
{
    QFETCH(QString, boxName);
    QFETCH(Qt::Key, key);
    QFETCH(bool, locks);
    SetupWindow s;
    s.fill(QStringLiteral("Bank"), QStringLiteral("me"), QStringLiteral("pw"));
    // These two checks make sure that filling the form disabled the close button and produced a
    // script. Without them the checks after the key could pass on a form that had never changed.
    QVERIFY(!s.w.cmdExit2->isEnabled());
    QVERIFY(!s.script().isEmpty());
    s.press(named(s.w, boxName), key);
    QVERIFY(s.w.txtDescription->toPlainText().isEmpty());
    QVERIFY(s.w.txtUserID->text().isEmpty());
    QVERIFY(s.w.txtPass->text().isEmpty());
    QVERIFY(s.script().isEmpty());
    QCOMPARE(s.w.txtCommands->isReadOnly(), locks);
    QVERIFY(s.w.cmdExit2->isEnabled());
    QVERIFY(s.w.cmdDefaults->isEnabled());
}

void TestEntryForms::startedEntryLocksCloseAndSettings()
{
    SetupWindow s;
    // The first key finds the description empty; only the second starts the entry.
    s.type(s.w.txtDescription, QStringLiteral("B"));
    // The key is handled before its letter reaches the box, so at B the description still counts
    // as empty. At a it holds B, and the entry counts as started.
    QVERIFY(s.w.cmdExit2->isEnabled());
    QVERIFY(s.w.txtCommands->isReadOnly());
    s.type(s.w.txtDescription, QStringLiteral("a"));
    QVERIFY(!s.w.cmdExit2->isEnabled());
    QVERIFY(!s.w.cmdDefaults->isEnabled());
    QVERIFY(!s.w.txtCommands->isReadOnly());
    // Backspace, arrows and Shift leave the lock as it is.
    s.press(s.w.txtDescription, Qt::Key_Backspace);
    s.press(s.w.txtDescription, Qt::Key_Left);
    // The Backspace took off the a, so the box still holds B and the close button stays disabled.
    QVERIFY(!s.w.cmdExit2->isEnabled());
}

void TestEntryForms::closeRefusesEntryStartedWithoutDescription()
{
    SetupWindow s;
    // Without a description, typing a user ID does not disable the close button, so it is the
    // click itself that has to refuse.
    s.type(s.w.txtUserID, QStringLiteral("me"));
    QVERIFY2(s.w.cmdExit2->isEnabled(), "no description: the lock does not apply");
    s.w.cmdExit2->click();
    QCOMPARE(s.shown(), boxes({ msg::kIncompleteEntry }));
    // The refused close leaves chkSend unset, and the focus goes to the button that would finish
    // the entry.
    QVERIFY(!s.w.holders().chkSend);
    QCOMPARE(s.w.focusWidget(), s.w.cmdAddToList);
}

void TestEntryForms::defaultScriptFollowsTypingOneKeyBehind()
{
    SetupWindow s;
    s.type(s.w.txtDescription, QStringLiteral("Bank"));
    s.type(s.w.txtUserID, QStringLiteral("m"));
    // The script is worked out before the typed key is in the box. At m the user ID is still
    // empty, so there is no script yet; at e the box holds m, which gives {@USER@}.
    QCOMPARE(s.script(), QString());
    s.type(s.w.txtUserID, QStringLiteral("e"));
    QCOMPARE(s.script(), QStringLiteral("{@USER@}"));
    s.type(s.w.txtPass, QStringLiteral("pw"));
    // The script is no longer empty, so it is not rewritten while typing ...
    QCOMPARE(s.script(), QStringLiteral("{@USER@}"));
    s.press(s.w.txtPass, Qt::Key_Return);
    // ... and the Add/OK action completes it.
    const std::vector<std::string> expected = { entry("Bank", "me", "pw") };
    // The lone user item grows to the full default once both fields are filled, the same rule as
    // the row "both, script typed before the password" in tst_addaction.cpp.
    QCOMPARE(s.lines(), expected);
}

void TestEntryForms::foreignCharactersAreRefusedNamingTheBox_data()
{
    QTest::addColumn<QString>("boxName");
    // The name the message uses for the box, which differs from the control's own name.
    QTest::addColumn<QString>("named");
    QTest::newRow("description") << "txtDescription"
                                 << "Description";
    QTest::newRow("user ID") << "txtUserID"
                             << "User ID";
    QTest::newRow("password") << "txtPass"
                              << "Password";
}

void TestEntryForms::foreignCharactersAreRefusedNamingTheBox()
{
    QFETCH(QString, boxName);
    QFETCH(QString, named);
    SetupWindow s;
    s.fill(QStringLiteral("Bank"), QStringLiteral("me"), QStringLiteral("pw"));
    // The leading colons are needed because the fetched variable of the same name hides the helper
    // function.
    QWidget *target = ::named(s.w, boxName);
    // The description is a multi-line box and the other two are line edits, so the cast is reached
    // only for a real QLineEdit.
    const QString before = target == s.w.txtDescription ? s.w.txtDescription->toPlainText()
                                                        : qobject_cast<QLineEdit *>(target)->text();
    const QString refused = box("Invalid Character", MsgIcon::Exclamation, MsgButtons::OK,
        "Your " + named
            + " holds a character that Keyvane can't store.\n\n"
              "Use only the letters, digits and signs of the Western (Windows-1252) character "
              "set.");

    // Typed: refused at the key, the box keeps what it held.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("ж"));
    // The event is made by hand because the letter travels as text, with no key code of its own.
    // sendEvent handles it before returning and does not take ownership, so a local event is fine.
    QApplication::sendEvent(target, &typed);
    const QString after = target == s.w.txtDescription ? s.w.txtDescription->toPlainText()
                                                       : qobject_cast<QLineEdit *>(target)->text();
    QCOMPARE(after, before);
    QCOMPARE(s.shown(), QStringList { refused });

    // Pasted: refused by the Add/OK action, nothing stored.
    if (auto *line = qobject_cast<QLineEdit *>(target))
        line->setText(QString::fromUtf8("жж"));
    else
        s.w.txtDescription->setPlainText(QString::fromUtf8("Bank ж"));
    // Only this box holds foreign letters and the other two keep valid text, so the message and
    // the focus must both point here.
    s.w.cmdAddToList->click();
    // The second message has the same wording as the first: the check at the key and the check on
    // adding tell the user the same thing.
    QCOMPARE(s.shown(), QStringList({ refused, refused }));
    QCOMPARE(s.w.focusWidget(), target);
    QVERIFY(s.lines().empty());
}

void TestEntryForms::generatorOpeners_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("described");
    QTest::addColumn<bool>("opens");
    // Each way of opening gives two rows, six in all: refused without a description, opened with
    // one.
    for (const char *how :
        { "F1 in password", "double-click in password", "double-click on label" }) {
        // addRow formats the row name like printf, which keeps the names distinct inside the loop.
        QTest::addRow("%s, no description", how) << how << false << false;
        QTest::addRow("%s, described", how) << how << true << true;
    }
}

void TestEntryForms::generatorOpeners()
{
    QFETCH(QString, how);
    QFETCH(bool, described);
    QFETCH(bool, opens);
    SetupWindow s;
    if (described)
        s.type(s.w.txtDescription, QStringLiteral("Bank"));
    // The F1 test has to come first: "F1 in password" also ends with "password" and would
    // otherwise be taken for a double-click.
    if (how.startsWith(QLatin1String("F1")))
        s.press(s.w.txtPass, Qt::Key_F1);
    else if (how.endsWith(QLatin1String("password")))
        QTest::mouseDClick(s.w.txtPass, Qt::LeftButton);
    else
        QTest::mouseDClick(s.w.lblRandom, Qt::LeftButton);
    QCOMPARE(IsFormLoaded(QStringLiteral("Random_frm")), opens);
    if (!opens) {
        // The refusal explains what is missing, and the focus goes to the box that has to be
        // filled first.
        QCOMPARE(s.shown(),
            QStringList { box("Description?", MsgIcon::Exclamation, MsgButtons::OK,
                "Please enter a Description first.") });
        QCOMPARE(s.w.focusWidget(), s.w.txtDescription);
    } else {
        QCOMPARE(s.shown(), QStringList());
    }
}

void TestEntryForms::helpClicksOnBoxesExplainOnly_data()
{
    QTest::addColumn<QString>("control");
    // Only the title is checked, not the help text, so that text can change without breaking this
    // test.
    QTest::addColumn<QString>("title");
    QTest::newRow("description") << "txtDescription"
                                 << "Help for Description";
    QTest::newRow("user ID") << "txtUserID"
                             << "Help for UserID";
    QTest::newRow("password") << "txtPass"
                              << "Help for Password";
    QTest::newRow("random label") << "lblRandom"
                                  << "Random Password Generator";
    QTest::newRow("add button") << "cmdAddToList"
                                << "Help for Add Button";
}

void TestEntryForms::helpClicksOnBoxesExplainOnly()
{
    QFETCH(QString, control);
    QFETCH(QString, title);
    SetupWindow s;
    // With these two fields a normal click on the Add button would store an entry. That gives the
    // check for an empty list at the end its meaning.
    s.w.txtDescription->setPlainText(QStringLiteral("Bank"));
    s.w.txtUserID->setText(QStringLiteral("me"));
    s.w.setHelpMode(true);
    QWidget *target = named(s.w, control);
    // A click goes where each kind of control receives it: a button is clicked directly, a
    // QPlainTextEdit gets mouse events on its viewport, and anything else takes them itself.
    if (auto *button = qobject_cast<QPushButton *>(target))
        button->click();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(target))
        QTest::mouseClick(plain->viewport(), Qt::LeftButton);
    else
        QTest::mouseClick(target, Qt::LeftButton);
    const QStringList shown = s.shown();
    // Checked before front() is called, which needs a non-empty list. It also rules out a second
    // message from the control's normal action.
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.front().startsWith("[" + title + "]"), qPrintable(shown.front()));
    // One click uses up help mode, so the next click acts normally again.
    QVERIFY(!s.w.helpMode());
    QVERIFY2(s.lines().empty(), "nothing was added");
    QCOMPARE(s.w.txtDescription->toPlainText(), QStringLiteral("Bank"));
}

// Unlike the rule tests, these create real widgets, so they need the application object that
// QTEST_MAIN sets up.
QTEST_MAIN(TestEntryForms)
#include "tst_entry_forms.moc"
