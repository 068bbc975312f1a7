// The entry list in the main window: Edit, Delete and its question, the moves, Alphabetize,
// the pop-up menus of both modes, double-click, the keys of the list with the type-ahead search,
// and the hint of an empty list.
#include "EditFormsFixture.h"

#include "core/EntryListModel.h"
#include "editor/FormBinding.h"
#include "send/SendSequence.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

using namespace kv;
using namespace kv::test;

namespace
{

// The entries share user ID and password and differ only in the description, so the order of the
// descriptions tells the order of the entries.
std::vector<std::string> entriesNamed(const QStringList &descriptions)
{
    std::vector<std::string> lines;
    for (const QString &d : descriptions)
        lines.push_back(entry(d.toUtf8().constData(), "u", "p"));
    return lines;
}

// Reads the descriptions back out of the encoded lines, in their order, so tests compare what is
// stored and not what the list paints.
QStringList descriptionsOf(const std::vector<std::string> &lines)
{
    QStringList list;
    for (const std::string &line : lines)
        list << editor::toQt(entryline::decode(line).description);
    return list;
}

// Gives null when the window has no action of that name. Callers use the result at once, so the
// name must match exactly.
QAction *action(Password_frm &w, const char *name)
{
    return w.findChild<QAction *>(QLatin1String(name));
}

// The point is in the coordinates of the list's viewport, which is also where the mouse helpers
// send their clicks.
QPoint rowCentre(Password_frm &w, int row)
{
    return w.lstDesc->visualRect(w.listModel().index(row)).center();
}

// Goes to the viewport because an item view gets its mouse events there, not on the outer frame.
void rightClick(Password_frm &w, QPoint at)
{
    QTest::mouseClick(w.lstDesc->viewport(), Qt::RightButton, Qt::NoModifier, at);
}

// Takes the text of each action in menu order without asking whether it is shown, so a separator
// or a hidden action would appear in the result too.
QStringList visibleMenuItems(const QMenu *menu)
{
    QStringList items;
    for (const QAction *a : menu->actions())
        items << a->text();
    return items;
}

// Swallows the focus events the list would get while it holds this filter.
class QuietFocus : public QObject
{
public:
    // Returning true keeps FocusIn from reaching the list, yet the focus itself still moves. Other
    // events pass. A test can so place the focus silently and then send a FocusIn with a reason of
    // its own choice.
    bool eventFilter(QObject *, QEvent *event) override
    {
        return event->type() == QEvent::FocusIn;
    }
};

} // namespace

// Each test builds a fresh window, works its real buttons, actions and keys, and then compares the
// stored lines, the selected row and the messages shown. Rows count from 0, and -1 means that
// nothing is selected.
class TestListForms : public QObject
{
    Q_OBJECT
private slots:
    void movesKeepOthersInOrder_data();
    void movesKeepOthersInOrder();
    void movesWithoutSelection_data();
    void movesWithoutSelection();
    void deleteAsksWithTheDescriptionsStart_data();
    void deleteAsksWithTheDescriptionsStart();
    void deleteRefusedWhileFormHoldsText_data();
    void deleteRefusedWhileFormHoldsText();
    void alphabetizeAsksFirst_data();
    void alphabetizeAsksFirst();
    void popUpMenuByMode_data();
    void popUpMenuByMode();
    void rightClickWithoutSelectionDoesNothing();
    void doubleClickInSetupModeEdits();
    void editWhileDescriptionTypedOnlyFocuses();
    void typeAheadKeys_data();
    void typeAheadKeys();
    void typeAheadPrefixAndCycle();
    void focusHintOnlyForEmptySendModeList_data();
    void focusHintOnlyForEmptySendModeList();
    void focusHintAtStartUpOnce();
    void noFocusHintAfterCloseFromScriptView();
    void enterAsksBeforeSending_data();
    void enterAsksBeforeSending();
    void listHelpByMode_data();
    void listHelpByMode();
};

void TestListForms::movesKeepOthersInOrder_data()
{
    // Holds the object name of a button or of a menu action; the test finds out which of the two
    // it is.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("selectedAfter");
    const QStringList abcd = { "A", "B", "C", "D" };
    QTest::newRow("up") << "cmdUP" << 2 << QStringList { "A", "C", "B", "D" } << 1;
    // At the edge of the list a move changes neither order nor selection, and the test also
    // expects no message.
    QTest::newRow("up at the top") << "cmdUP" << 0 << abcd << 0;
    QTest::newRow("down") << "cmdDown" << 1 << QStringList { "A", "C", "B", "D" } << 2;
    QTest::newRow("down at the bottom") << "cmdDown" << 3 << abcd << 3;
    // C leaves row 2 for row 0 while A, B and D keep their order. Swapping it with A would give C,
    // B, A, D.
    QTest::newRow("to top") << "mnuToTop" << 2 << QStringList { "C", "A", "B", "D" } << 0;
    QTest::newRow("to top at the top") << "mnuToTop" << 0 << abcd << 0;
    QTest::newRow("to bottom") << "mnuToBottom" << 1 << QStringList { "A", "C", "D", "B" } << 3;
    QTest::newRow("to bottom at the bottom") << "mnuToBottom" << 3 << abcd << 3;
}

void TestListForms::movesKeepOthersInOrder()
{
    QFETCH(QString, how);
    QFETCH(int, selected);
    QFETCH(QStringList, order);
    QFETCH(int, selectedAfter);
    SetupWindow s(entriesNamed({ "A", "B", "C", "D" }));
    s.w.selectEntry(selected);
    // The search is limited to push buttons, so it gives null for the name of a menu action and
    // the other branch triggers that action.
    if (auto *button = s.w.findChild<QPushButton *>(how))
        button->click();
    else
        action(s.w, how.toLatin1().constData())->trigger();
    QCOMPARE(descriptionsOf(s.lines()), order);
    // The selection follows the moved entry to its new row, so pressing the button again would
    // move the same entry on.
    QCOMPARE(s.w.currentEntry(), selectedAfter);
    QCOMPARE(s.shown(), QStringList());
}

void TestListForms::movesWithoutSelection_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("says");
    // Without a selection the two buttons explain themselves, while the two menu commands stay
    // silent. In neither case may the order change.
    QTest::newRow("up") << "cmdUP" << true;
    QTest::newRow("down") << "cmdDown" << true;
    QTest::newRow("to top") << "mnuToTop" << false;
    QTest::newRow("to bottom") << "mnuToBottom" << false;
}

void TestListForms::movesWithoutSelection()
{
    QFETCH(QString, how);
    QFETCH(bool, says);
    SetupWindow s(entriesNamed({ "A", "B" }));
    // Clears the selection explicitly, so the test doesn't rely on what a new window selects.
    s.w.selectEntry(-1);
    if (auto *button = s.w.findChild<QPushButton *>(how))
        button->click();
    else
        action(s.w, how.toLatin1().constData())->trigger();
    QCOMPARE(descriptionsOf(s.lines()), QStringList({ "A", "B" }));
    QCOMPARE(s.shown(),
        says ? QStringList { box("Select a File", MsgIcon::Information, MsgButtons::OK,
            "You must select an item to move.") }
             : QStringList());
}

void TestListForms::deleteAsksWithTheDescriptionsStart_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("shownAs");
    const QString longText = QStringLiteral("Savings account at the corner bank");
    // The question shows the first 25 characters: "Savings account at the co" is exactly that
    // long, blanks included.
    QTest::newRow("long, button, Yes")
        << longText << "cmdDelete" << int(MsgResult::Yes) << "Savings account at the co";
    QTest::newRow("long, button, No")
        << longText << "cmdDelete" << int(MsgResult::No) << "Savings account at the co";
    // A description shorter than the limit is shown whole, and the question still puts " ..."
    // after it.
    QTest::newRow("short, menu, Yes") << "Bank"
                                      << "mnuDelete" << int(MsgResult::Yes) << "Bank";
    // The x is character 24 and a blank is character 25. The cut text ends in that blank, which
    // must go, or there would be two blanks before the dots.
    QTest::newRow("blank at 25, Delete key, Yes")
        << "Twenty-four characters x and more"
        << "key" << int(MsgResult::Yes) << "Twenty-four characters x";
}

void TestListForms::deleteAsksWithTheDescriptionsStart()
{
    QFETCH(QString, description);
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(QString, shownAs);
    // The second entry is the one deleted, so the test would notice if the wrong row went.
    SetupWindow s(entriesNamed({ "Keep", description }));
    s.w.selectEntry(1);
    // The answer is queued before the deletion starts, because the question comes up while the
    // key, click or action is being handled.
    s.f.desk.answer(MsgResult(answer));
    if (how == QLatin1String("key"))
        s.press(s.w.lstDesc, Qt::Key_Delete);
    else if (auto *button = s.w.findChild<QPushButton *>(how))
        button->click();
    else
        action(s.w, how.toLatin1().constData())->trigger();

    msg::Box question { "Do you want to Delete this entry:\n\n" + shownAs + " ...",
        QStringLiteral("Delete Entry?"), MsgIcon::Question, MsgButtons::YesNo, true };
    QCOMPARE(s.shown(), QStringList { kv::test::described(question) });
    const bool yes = MsgResult(answer) == MsgResult::Yes;
    const QStringList left = yes ? QStringList { "Keep" } : QStringList { "Keep", description };
    QCOMPARE(descriptionsOf(s.lines()), left);
    // After Yes nothing is selected, so a second Delete can't hit the entry that moved up. After
    // No the row stays selected.
    QCOMPARE(s.w.currentEntry(), yes ? -1 : 1);
}

void TestListForms::deleteRefusedWhileFormHoldsText_data()
{
    QTest::addColumn<QString>("boxName");
    QTest::newRow("description") << "txtDescription";
    QTest::newRow("user ID") << "txtUserID";
    QTest::newRow("password") << "txtPass";
}

void TestListForms::deleteRefusedWhileFormHoldsText()
{
    QFETCH(QString, boxName);
    SetupWindow s(entriesNamed({ "A", "B" }));
    s.w.selectEntry(0);
    // One character typed into any of the three boxes is enough to block the deletion, even with
    // an entry selected.
    QTest::keyClicks(s.w.findChild<QWidget *>(boxName), QStringLiteral("x"));
    s.w.cmdDelete->click();
    // The list of messages must hold this one alone, so the delete question may not come up before
    // or after the refusal. The wording is the same whichever box holds the text.
    QCOMPARE(s.shown(),
        QStringList { box("Can't Delete Now", MsgIcon::Exclamation, MsgButtons::OK,
            "You can't Delete the selected item from the list\n"
            "when a Password Description is being entered or edited") });
    QCOMPARE(descriptionsOf(s.lines()), QStringList({ "A", "B" }));
}

void TestListForms::alphabetizeAsksFirst_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("button, Yes") << "cmdAlphabetize" << int(MsgResult::Yes)
                                 << QStringList { "Alpha", "beta", "gamma" };
    QTest::newRow("menu, Yes") << "mnuAlphabetize" << int(MsgResult::Yes)
                               << QStringList { "Alpha", "beta", "gamma" };
    // No must leave both the unsorted order and the selected row alone.
    QTest::newRow("button, No") << "cmdAlphabetize" << int(MsgResult::No)
                                << QStringList { "beta", "Alpha", "gamma" };
}

void TestListForms::alphabetizeAsksFirst()
{
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(QStringList, order);
    SetupWindow s(entriesNamed({ "beta", "Alpha", "gamma" }));
    // "gamma" is in row 2 before and after sorting. If the selection were merely kept, it would
    // still be 2, so the -1 expected after Yes shows that it is really cleared.
    s.w.selectEntry(2);
    s.f.desk.answer(MsgResult(answer));
    if (auto *button = s.w.findChild<QPushButton *>(how))
        button->click();
    else
        action(s.w, how.toLatin1().constData())->trigger();
    QCOMPARE(s.shown(),
        QStringList { box("Alphabetize?", MsgIcon::Question, MsgButtons::YesNo,
            "Do you want to Alphabetize all entries?") });
    QCOMPARE(descriptionsOf(s.lines()), order);
    QCOMPARE(s.w.currentEntry(), MsgResult(answer) == MsgResult::Yes ? -1 : 2);
}

void TestListForms::popUpMenuByMode_data()
{
    QTest::addColumn<bool>("sendMode");
    QTest::addColumn<bool>("overEntry");
    QTest::addColumn<QStringList>("items");
    const QStringList send = { "Send", "Edit" };
    const QStringList setup = { "Edit", "Delete", "Alphabetize List", "Move.." };
    QTest::newRow("send mode, over an entry") << true << true << send;
    QTest::newRow("setup mode, over an entry") << false << true << setup;
    // In setup mode the menu opens even where there is no entry under the mouse, and it offers the
    // same items.
    QTest::newRow("setup mode, below the entries") << false << false << setup;
}

void TestListForms::popUpMenuByMode()
{
    QFETCH(bool, sendMode);
    QFETCH(bool, overEntry);
    QFETCH(QStringList, items);
    SetupWindow s(entriesNamed({ "A", "B", "C" }));
    // Leaving setup mode through this button brings up send mode. The check after it makes sure
    // the switch took place before the menus are compared.
    if (sendMode)
        s.w.cmdExit2->click();
    QCOMPARE(s.w.holders().chkSend, sendMode);
    s.w.selectEntry(0);
    // 200 pixels below the last row should be empty space. The next line confirms it, so taller
    // rows would fail there and not with a puzzling result further down.
    const QPoint at = overEntry ? rowCentre(s.w, 2) : rowCentre(s.w, 2) + QPoint(0, 200);
    QVERIFY(overEntry == s.w.lstDesc->indexAt(at).isValid());
    rightClick(s.w, at);

    QMenu *menu = sendMode ? s.w.mnuSendMode : s.w.mnuEditMode;
    QMenu *other = sendMode ? s.w.mnuEditMode : s.w.mnuSendMode;
    // Waits for the menu to appear instead of expecting it as soon as the click returns.
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(!other->isVisible());
    QCOMPARE(visibleMenuItems(menu), items);
    // A right click on an entry selects it first, here row 2 in place of row 0, so the menu acts
    // on the entry under the mouse. Below the entries the old selection stays.
    QCOMPARE(s.w.currentEntry(), overEntry ? 2 : 0);
    // Closes the menu so that it isn't still open when the window is destroyed at the end of the
    // test.
    menu->hide();
}

void TestListForms::rightClickWithoutSelectionDoesNothing()
{
    SetupWindow s(entriesNamed({ "A", "B" }));
    // The click lands on a real entry, but with nothing selected before it, it neither opens the
    // menu nor selects that entry.
    s.w.selectEntry(-1);
    rightClick(s.w, rowCentre(s.w, 1));
    // A menu that doesn't come can't be waited for, so the event loop gets 50 ms in which a late
    // one would show up.
    QTest::qWait(50);
    QVERIFY(!s.w.mnuEditMode->isVisible());
    QCOMPARE(s.w.currentEntry(), -1);
}

void TestListForms::doubleClickInSetupModeEdits()
{
    // The second entry has a script of its own, which is what makes the script view open along
    // with the form.
    SetupWindow s({ entry("A", "u", "p"), entry("Bank", "me", "pw", "{@USER@}  {ENTER}") });
    s.w.selectEntry(1);
    QTest::mouseDClick(s.w.lstDesc->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(s.w, 1));
    // The button reads "O&K" while an entry is being changed and "&Add To List" otherwise, so its
    // text tells which state the form is in.
    QCOMPARE(s.w.cmdAddToList->text(), QStringLiteral("O&K"));
    QCOMPARE(s.w.txtDescription->toPlainText(), QStringLiteral("Bank"));
    QCOMPARE(s.script(), QStringLiteral("{@USER@}  {ENTER}"));
    QCOMPARE(s.w.focusWidget(), s.w.txtDescription);
    // Not the default script: the script view opens with the window taller.
    QCOMPARE(s.w.formHeightTwips(), 6900);
    // Asks whether the box would be visible with its window shown, so the check doesn't depend on
    // the window being on screen.
    QVERIFY(s.w.txtCommands->isVisibleTo(&s.w));
}

void TestListForms::editWhileDescriptionTypedOnlyFocuses()
{
    SetupWindow s(entriesNamed({ "A" }));
    s.w.selectEntry(0);
    // Text in the description makes Edit refuse to load the selected entry; otherwise "A" would
    // replace what was typed.
    s.w.txtDescription->setPlainText(QStringLiteral("typing"));
    // Help mode is on so that the order of the tests in Edit can be seen. If help were looked at
    // first, it would show a message and use up the mode; here both must stay as they are.
    s.w.setHelpMode(true);
    // Moves the focus away from the description, so that finding it there afterwards proves that
    // Edit put it back.
    s.w.lstDesc->setFocus();
    s.w.cmdEdit->click();
    QCOMPARE(s.w.focusWidget(), s.w.txtDescription);
    QCOMPARE(s.w.txtDescription->toPlainText(), QStringLiteral("typing"));
    QCOMPARE(s.shown(), QStringList());
    QVERIFY2(s.w.helpMode(), "the description test comes before the help test");
}

void TestListForms::typeAheadKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("keycode"); // X keycode; 0: an event a program made
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selected"); // starting from "@home"
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    // The search goes by first letter and ignores case: from "@home" in row 2, A finds "Alpha" in
    // row 0 with or without Shift.
    QTest::newRow("letter") << int(Qt::Key_A) << none << 38 << "a" << 0;
    QTest::newRow("letter with Shift") << int(Qt::Key_A) << shift << 38 << "A" << 0;
    QTest::newRow("digit") << int(Qt::Key_2) << none << 11 << "2" << 1;
    // The typed @ would match "@home" and leave the selection in row 2. Going by keycode 11, the
    // key of the digit 2, finds "2fa code" in row 1.
    QTest::newRow("Shift+2 is still 2, not @") << int(Qt::Key_At) << shift << 11 << "@" << 1;
    // On this layout the unshifted key types a letter, but keycode 11 still makes it the digit 2.
    // Keycode 10 in the next row likewise makes & the digit 1.
    QTest::newRow("AZERTY 2 key (e acute)") << int(Qt::Key_Eacute) << none << 11 << "\u00e9" << 1;
    QTest::newRow("AZERTY 1 key (ampersand)") << int(Qt::Key_Ampersand) << none << 10 << "&" << 5;
    QTest::newRow("0 key") << int(Qt::Key_0) << none << 19 << "0" << 6;
    // Without a keycode there is no physical key to go by, so the key value itself has to supply
    // the digit.
    QTest::newRow("digit made by a program") << int(Qt::Key_1) << none << 0 << "1" << 5;
    // ";x" is in row 4 and could be found. That the selection stays in row 2 shows that this key
    // doesn't search; the same goes for "[box]" in row 3.
    QTest::newRow("semicolon searches for nothing")
        << int(Qt::Key_Semicolon) << none << 47 << ";" << 2;
    QTest::newRow("bracket searches for nothing")
        << int(Qt::Key_BracketLeft) << none << 34 << "[" << 2;
    // Keycode 87 isn't in the row of digits above the letters, so here too the key value decides,
    // and "1st" in row 5 is found.
    QTest::newRow("keypad digit is a digit")
        << int(Qt::Key_1) << int(Qt::KeypadModifier) << 87 << "1" << 5;
}

void TestListForms::typeAheadKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, keycode);
    QFETCH(QString, text);
    QFETCH(int, selected);
    // For each character a row types there is an entry that begins with it, apart from the
    // accented letter and the ampersand, so a wrong reading of a key ends in a visibly wrong row.
    SetupWindow s(entriesNamed({"Alpha", "2fa code", "@home", "[box]", ";x", "1st", "0day"}));
    s.w.selectEntry(2);
    // Built by hand because the test needs to set the native keycode, which the usual key helpers
    // take no argument for.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), quint32(keycode), 0, 0,
                    text);
    QApplication::sendEvent(s.w.lstDesc, &press);
    QCOMPARE(s.w.currentEntry(), selected);
}

void TestListForms::typeAheadPrefixAndCycle()
{
    SetupWindow s(entriesNamed({ "apple", "Bank", "boat", "Brick", "brown", "cat" }));
    s.w.selectEntry(0);
    QCOMPARE(s.w.Timer1->interval(), 500);
    s.press(s.w.lstDesc, Qt::Key_B);
    QCOMPARE(s.w.currentEntry(), 1);
    // Comes within the 500 ms of the timer, so B and R together search for "br". That passes over
    // "boat" and lands on "Brick" in row 3.
    s.press(s.w.lstDesc, Qt::Key_R);
    QCOMPARE(s.w.currentEntry(), 3);
    QVERIFY(s.w.Timer1->isActive());
    // Once the timer ran out, B again cycles on from the selected entry, wrapping to the top.
    QTRY_VERIFY(!s.w.Timer1->isActive());
    // The old letters are forgotten by now, so B starts afresh and goes on from "Brick" to "brown"
    // in row 4. Shift makes no difference.
    s.press(s.w.lstDesc, Qt::Key_B, Qt::ShiftModifier);
    QCOMPARE(s.w.currentEntry(), 4);
    // No wait comes before this key, yet it isn't taken as a search for "bb". It goes on past
    // "cat" and "apple" to "Bank" in row 1.
    s.press(s.w.lstDesc, Qt::Key_B);
    QCOMPARE(s.w.currentEntry(), 1);
    // A key that matches nothing keeps the selection.
    QTRY_VERIFY(!s.w.Timer1->isActive());
    s.press(s.w.lstDesc, Qt::Key_Z);
    QCOMPARE(s.w.currentEntry(), 1);
    QCOMPARE(s.shown(), QStringList());
}

void TestListForms::focusHintOnlyForEmptySendModeList_data()
{
    QTest::addColumn<bool>("sendMode");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QList<int>>("reasons"); // how the list gets the focus, one after another
    QTest::addColumn<int>("hints");
    const QList<int> tab { Qt::TabFocusReason };
    // The hint needs send mode, an empty list and a focus that didn't come from the window being
    // activated. Each of the other rows changes one of these and expects no hint.
    QTest::newRow("send mode, empty") << true << true << tab << 1;
    QTest::newRow("send mode, entries") << true << false << tab << 0;
    QTest::newRow("setup mode, empty") << false << true << tab << 0;
    QTest::newRow("the window activated again") << true << true
                                                << QList<int> { Qt::ActiveWindowFocusReason } << 0;
}

void TestListForms::focusHintAtStartUpOnce()
{
    MainFixture f;
    f.writePassFile("100000", {});
    QVERIFY(f.startUnlocked());
    // Counts by text only, so other boxes shown during start-up don't disturb the result.
    const auto hints = [&f] {
        int count = 0;
        for (const auto &b : f.desk.messageBoxes())
            count += b.text == QLatin1String("Click on setup to enter your passwords");
        return count;
    };
    // The window's first activation at start-up, in send mode with no entries.
    QTRY_COMPARE(hints(), 1);
    // The hint moves the focus to the setup button, so the list has to be given the focus again
    // before the second half of the test.
    QCOMPARE(f.main->focusWidget(), f.main->cmdSetup);
    // The window comes back after a box closed, with the focus in the list: no hint again.
    QuietFocus quiet;
    f.main->lstDesc->installEventFilter(&quiet);
    // The filter swallows the event of this focus change. Otherwise the list would react to it,
    // and not only to the activation sent below.
    f.main->lstDesc->setFocus();
    f.main->lstDesc->removeEventFilter(&quiet);
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(f.main->lstDesc, &back);
    // Lets anything posted by the focus event run, so a hint that comes with a delay would still
    // be counted.
    QCoreApplication::processEvents();
    QCOMPARE(hints(), 1);
}

void TestListForms::focusHintOnlyForEmptySendModeList()
{
    QFETCH(bool, sendMode);
    QFETCH(bool, empty);
    QFETCH(QList<int>, reasons);
    QFETCH(int, hints);
    // The list is either empty or holds one entry, which is enough to suppress the hint.
    SetupWindow s(empty ? std::vector<std::string> {} : entriesNamed({ "A" }));
    if (sendMode)
        s.w.cmdExit2->click();
    QCoreApplication::processEvents(); // what leaving setup mode showed is not counted
    const std::size_t before = s.shown().size();
    for (const int reason : reasons) {
        // The focus moves to the list without a word; the event below tells how it came.
        QuietFocus quiet;
        s.w.lstDesc->installEventFilter(&quiet);
        s.w.lstDesc->setFocus();
        s.w.lstDesc->removeEventFilter(&quiet);
        QFocusEvent focus(QEvent::FocusIn, Qt::FocusReason(reason));
        // This event reaches the list because the filter is already removed. It is the only
        // FocusIn the list sees in this round, with the reason taken from the table.
        QApplication::sendEvent(s.w.lstDesc, &focus);
        QCoreApplication::processEvents();
    }
    const QStringList shown = s.shown().mid(int(before));
    const QString hint = box("Keyvane", MsgIcon::Information, MsgButtons::OK,
        "Click on setup to enter your passwords");
    // Builds a list with as many copies of the hint as the row expects; with 0 it is empty, and
    // then no message at all is allowed.
    QCOMPARE(shown, QStringList(hints, hint));
    // The hint hands the focus to "&Setup"; a focus that gave none leaves it in the list.
    QCOMPARE(s.w.focusWidget(),
        hints == reasons.size() ? static_cast<QWidget *>(s.w.cmdSetup) : s.w.lstDesc);
}

// Close with the script editor unfolded puts the focus in the list while the window is still
// in its wide setup layout: no hint then, even though the list is empty once send mode shows.
void TestListForms::noFocusHintAfterCloseFromScriptView()
{
    // Built without entries, so the list will be empty once send mode shows, which is otherwise
    // the case for a hint.
    SetupWindow s;
    s.w.activateWindow();
    // Focus events depend on the window being active, so the test waits for that before it moves
    // the focus.
    QVERIFY(QTest::qWaitForWindowActive(&s.w));
    s.w.cmdAdvanced->click();
    // Makes sure the script editor is really open; closing from the folded view would take a
    // different path and prove nothing here.
    QVERIFY(s.w.lstChoices->isVisible());
    s.w.cmdExit2->click();
    QVERIFY(s.w.holders().chkSend);
    // A hint put off until the event loop runs gets its chance now, before the messages are
    // counted.
    QCoreApplication::processEvents();
    QCOMPARE(s.w.focusWidget(), s.w.lstDesc);
    const QStringList shown = s.shown();
    QCOMPARE(shown.filter(QStringLiteral("Click on setup")), QStringList());
    // Closing does show one other message. Finding it proves that messages are being recorded, so
    // the missing hint isn't just an empty log.
    QCOMPARE(shown.filter(QStringLiteral("Read Carefully Please")).size(), 1);
}

void TestListForms::enterAsksBeforeSending_data()
{
    QTest::addColumn<bool>("sendMode");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("edits");
    // In setup mode Yes doesn't type anything: the entry goes into the form for changing, as the
    // checks on button text, description and sent keys show.
    QTest::newRow("setup mode, Yes: the entry is loaded for change")
        << false << int(MsgResult::Yes) << true;
    QTest::newRow("setup mode, No") << false << int(MsgResult::No) << false;
    QTest::newRow("send mode, No: nothing is typed") << true << int(MsgResult::No) << false;
}

void TestListForms::enterAsksBeforeSending()
{
    QFETCH(bool, sendMode);
    QFETCH(int, answer);
    QFETCH(bool, edits);
    SetupWindow s(entriesNamed({ "A", "B" }));
    // Connects the sending part to the window before Enter is pressed.
    SendSequence::attach(s.w);
    if (sendMode)
        s.w.cmdExit2->click();
    s.w.selectEntry(1);
    // Leaving setup mode may show messages of its own, so only those after this point are
    // compared.
    const std::size_t before = s.shown().size();
    s.f.desk.answer(MsgResult(answer));
    s.press(s.w.lstDesc, Qt::Key_Return);
    QCOMPARE(s.shown().mid(int(before)),
        QStringList { box("Send?", MsgIcon::Question, MsgButtons::YesNo,
            "Send this entry now?\n\n( This prompt to send can be turned off under settings. )") });
    // With Yes in setup mode the button reads "O&K" and the description is "B", the selected
    // entry. In the other rows the form stays empty and ready for adding.
    QCOMPARE(
        s.w.cmdAddToList->text(), edits ? QStringLiteral("O&K") : QStringLiteral("&Add To List"));
    QCOMPARE(s.w.txtDescription->toPlainText(), edits ? QStringLiteral("B") : QString());
    // None of the rows may send a key or end the program, whatever the answer was.
    QCOMPARE(s.keysSent(), QStringList());
    QVERIFY(!s.w.programEnded());
}

void TestListForms::listHelpByMode_data()
{
    QTest::addColumn<bool>("sendMode");
    QTest::addColumn<QString>("startsWith");
    QTest::newRow("send mode") << true << "Place Cursor in your program";
    QTest::newRow("setup mode") << false << "Double click selection to Edit";
}

void TestListForms::listHelpByMode()
{
    QFETCH(bool, sendMode);
    QFETCH(QString, startsWith);
    SetupWindow s(entriesNamed({ "A", "B" }));
    if (sendMode)
        s.w.cmdExit2->click();
    s.w.selectEntry(0);
    const std::size_t before = s.shown().size();
    // With help mode on, the next click asks for an explanation and must not do its usual work.
    s.w.setHelpMode(true);
    rightClick(s.w, rowCentre(s.w, 1));
    const QStringList shown = s.shown().mid(int(before));
    QCOMPARE(shown.size(), 1);
    // The quote mark in front ties the phrase to the start of a quoted text, so finding it
    // somewhere in the middle isn't enough.
    QVERIFY2(shown.front().contains("\"" + startsWith), qPrintable(shown.front()));
    // Help mode lasts for one question only and is off again after the click.
    QVERIFY(!s.w.helpMode());
    // The click was on row 1, yet row 0 stays selected and no menu opens, so help is dealt with
    // before the selection and the menu.
    QCOMPARE(s.w.currentEntry(), 0);
    QVERIFY(!s.w.mnuSendMode->isVisible() && !s.w.mnuEditMode->isVisible());
}

QTEST_MAIN(TestListForms)
#include "tst_list_forms.moc"
