/*
 * Drives the main window between its send and setup layouts by clicking its own buttons, then
 * checks what shows, where it stands, which message boxes came up and whether the password file
 * changed. Each test builds its own MainFixture and, but for the first-run one, writes a file of
 * flags and entries and starts unlocked before the first click. cmdSetup enters setup; cmdExit2
 * leaves it and saves, unless something refuses. The chkSend and chkSaveChanges holders tell the
 * mode apart: sending sets the first, setup the second. Boxes are read back from the fixture's
 * desk in the order they were shown, so an extra one fails a test as surely as a missing one.
 */
#include "MainFixture.h"

#include "settings/Tips_frm.h"

#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>

using namespace kv;
using namespace kv::test;

namespace
{

// Which controls each mode shows.
struct Shown {
    // The object name, by which the control is looked up at run time; a name that fits no widget
    // fails the check instead of the build.
    const char *control;
    bool inSend;
    bool inSetup;
};
const Shown kVisibility[] = {
    { "lstDesc", true, true },
    { "cmdHelp", true, true },
    { "lblCopyright1", true, true },
    { "cmdExit", true, false },
    { "cmdOK", true, false },
    { "cmdSetup", true, false },
    { "cmdUP", false, true },
    { "cmdDown", false, true },
    { "cmdEdit", false, true },
    { "cmdDelete", false, true },
    { "cmdAlphabetize", false, true },
    { "lblDescription", false, true },
    { "txtDescription", false, true },
    { "lblUserID", false, true },
    { "txtUserID", false, true },
    { "lblPass", false, true },
    { "txtPass", false, true },
    { "cmdAddToList", false, true },
    { "lblDirections", false, true },
    { "cmdExit2", false, true },
    { "cmdDefaults", false, true },
    { "chkShowTips", false, true },
    { "lblShowTips", false, true },
    { "cmdAdvanced", false, true },
    // The script editor stays folded away in both modes.
    { "txtCommands", false, false },
    { "lstChoices", false, false },
    { "cmdDefault", false, false },
    { "cmdProgram", false, false },
    { "Label5", false, false },
    { "Line1", false, false },
    { "Line2", false, false },
    { "lblSaving", false, false },
};

// A failed QVERIFY2 returns from this helper only: the failure is recorded and names the control,
// but the calling test goes on.
void checkVisibility(Password_frm &w, bool setup)
{
    for (const Shown &s : kVisibility) {
        auto *control = w.findChild<QWidget *>(QLatin1String(s.control));
        QVERIFY2(control, s.control);
        // isVisibleTo asks whether the control would show if the window did, so the answer does
        // not depend on the window being on screen.
        QVERIFY2(control->isVisibleTo(&w) == (setup ? s.inSetup : s.inSend), s.control);
    }
}

// Positions are written in twips and compared in pixels, so both sides go through the same
// rounding.
QPoint at(int left, int top)
{
    return { twips(left), twips(top) };
}

// The order counts, as the lists are compared item by item.
const QStringList kCommandWords
    = { "ENTER", "PAUSE", "TAB", "Text", "@USER@", "@PASSWORD@", "@PROGRAM@", "@MSG_BOX@",
          "@ALT: @", "UP", "DOWN", "LEFT", "RIGHT", "BKSP", "ESC", "HOME", "END", "PGDN", "PGUP" };

QStringList commandList(const Password_frm &w)
{
    QStringList items;
    for (int i = 0; i < w.lstChoices->count(); ++i)
        items << w.lstChoices->item(i)->text();
    return items;
}

} // namespace

class TestModes : public QObject
{
    Q_OBJECT
private slots:
    void setupAndCloseSwitchLayouts_data();
    void setupAndCloseSwitchLayouts();
    void setupTipOnlyForEmptyList_data();
    void setupTipOnlyForEmptyList();
    void closeRefusesHalfMadeEntry_data();
    void closeRefusesHalfMadeEntry();
    void closeRefusedWhileSettingsOpen();
    void closeFoldsScriptEditorFirst();
    void closeRemindsAfterStartWithoutSelection();
    void showTipsOpensAndCloses();
    void helpModeTestsHandlersFirst();
    void copyrightOpensAgreementInHelpModeOrOnDoubleClick();
};

// The two rows differ in the second flag alone: "110000" makes the window taller for sending, 6900
// twips against 4025, and the list with it, 5310 against 2370.
void TestModes::setupAndCloseSwitchLayouts_data()
{
    QTest::addColumn<QString>("defaults");
    QTest::addColumn<int>("sendHeight");
    QTest::addColumn<int>("buttonsTop");
    QTest::addColumn<int>("copyrightTop");
    QTest::addColumn<int>("listHeight");
    QTest::newRow("compact") << "100000" << 4025 << 2760 << 3240 << 2370;
    QTest::newRow("long list") << "110000" << 6900 << 5760 << 6100 << 5310;
}

void TestModes::setupAndCloseSwitchLayouts()
{
    QFETCH(QString, defaults);
    QFETCH(int, sendHeight);
    QFETCH(int, buttonsTop);
    QFETCH(int, copyrightTop);
    QFETCH(int, listHeight);
    MainFixture f;
    f.writePassFile(defaults.toStdString(), { "One" });
    QVERIFY(f.startUnlocked());
    Password_frm &w = *f.main;
    checkVisibility(w, false);

    w.cmdSetup->click();
    QVERIFY(!w.holders().chkSend);
    QVERIFY(w.holders().chkSaveChanges);
    checkVisibility(w, true);
    // The setup sizes are the same for both rows. With the long list this means that the list
    // shrinks from 5310 to 2370 twips on entering and has to grow back on closing.
    QCOMPARE(w.formWidthTwips(), 7170);
    QCOMPARE(w.formHeightTwips(), 5335);
    QCOMPARE(w.cmdHelp->pos(), at(6720, 120));
    // At 6120 twips the label lies below the form's height of 5335. The table still counts it as
    // shown, because isVisibleTo does not look at whether a control is inside the window.
    QCOMPARE(w.lblCopyright1->pos(), at(2040, 6120));
    QCOMPARE(w.lstDesc->height(), twips(2370));
    // bottom() is the last pixel row of the control, top + height - 1, so a control that ends
    // exactly at the window's edge still passes.
    QVERIFY2(w.cmdAddToList->geometry().bottom() < w.height(), "the entry form fits");
    QVERIFY2(w.cmdAdvanced->geometry().bottom() < w.height(), "the Advanced button fits");
    QCOMPARE(commandList(w), kCommandWords);
    QVERIFY2(!w.cmdUP->icon().isNull() && !w.cmdDown->icon().isNull(), "the moves show arrows");

    w.cmdExit2->click();
    QVERIFY(w.holders().chkSend);
    QVERIFY(!w.holders().chkSaveChanges);
    checkVisibility(w, false);
    QCOMPARE(w.formWidthTwips(), 3105);
    QCOMPARE(w.formHeightTwips(), sendHeight);
    QCOMPARE(w.cmdHelp->pos(), at(2640, buttonsTop));
    QCOMPARE(w.cmdExit->pos(), at(120, buttonsTop));
    QCOMPARE(w.lblCopyright1->pos(), at(120, copyrightTop));
    QCOMPARE(w.lstDesc->height(), twips(listHeight));

    // A second visit refills the command list rather than adding to it.
    w.cmdSetup->click();
    QCOMPARE(commandList(w), kCommandWords);
}

void TestModes::setupTipOnlyForEmptyList_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("tip");
    QTest::newRow("empty list") << 0 << true;
    QTest::newRow("one entry") << 1 << false;
}

void TestModes::setupTipOnlyForEmptyList()
{
    QFETCH(int, entries);
    QFETCH(bool, tip);
    MainFixture f;
    f.writePassFile(
        "100000", entries ? std::vector<std::string> { "One" } : std::vector<std::string> {});
    QVERIFY(f.startUnlocked());
    // The start-up's own boxes (an empty list's hint, once the window has the focus) first.
    QCoreApplication::processEvents();
    // Marks the end of the start-up's part of the timeline. Counting from here leaves only the
    // boxes of the Setup click: the tip with 0 entries, none with 1.
    const std::size_t started = f.desk.timeline().size();
    f.main->cmdSetup->click();
    QCOMPARE(boxesShown(f.desk, started), tip ? boxes({ msg::kTip }) : QStringList());
}

void TestModes::closeRefusesHalfMadeEntry_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("description") << "txtDescription";
    QTest::newRow("user ID") << "txtUserID";
    QTest::newRow("password") << "txtPass";
}

// One of the three boxes gets an "x" and the other two stay empty, which makes the entry half
// made. Close must then change nothing: same mode, same controls, same bytes in the file.
void TestModes::closeRefusesHalfMadeEntry()
{
    QFETCH(QString, box);
    MainFixture f;
    f.writePassFile("100000", { "One" });
    QVERIFY(f.startUnlocked());
    const std::string before = f.fileBytes();
    Password_frm &w = *f.main;
    w.cmdSetup->click();
    QWidget *typed = w.findChild<QWidget *>(box);
    // The boxes are not all of one class, and the text is set by a different method in each, so
    // the type is found out at run time.
    if (auto *plain = qobject_cast<QPlainTextEdit *>(typed))
        plain->setPlainText(QStringLiteral("x"));
    else
        qobject_cast<QLineEdit *>(typed)->setText(QStringLiteral("x"));

    w.cmdExit2->click();
    // The file has an entry, so entering setup brought no tip and the refusal is the only box.
    QCOMPARE(boxesShown(f.desk), boxes({ msg::kIncompleteEntry }));
    QVERIFY(w.lblSaving->isHidden());
    QVERIFY(!w.holders().chkSend);
    checkVisibility(w, true);
    QCOMPARE(f.fileBytes(), before);
}

void TestModes::closeRefusedWhileSettingsOpen()
{
    MainFixture f;
    f.writePassFile("100000", { "One" });
    QVERIFY(f.startUnlocked());
    const std::string before = f.fileBytes();
    f.main->cmdSetup->click();
    // A bare form with the settings window's name is enough to be taken for it here, so the test
    // needs none of that window's contents.
    auto *settings = new Form(QStringLiteral("Defaults_frm"));
    settings->show();

    f.main->cmdExit2->click();
    QCOMPARE(boxesShown(f.desk), boxes({ msg::kSettingsStillOpen }));
    QVERIFY(!f.holders().chkSend);
    QVERIFY(f.main->lblSaving->isHidden());
    QCOMPARE(f.fileBytes(), before);

    // With the form gone the same click goes through. Nothing was edited, so the changed bytes
    // show that Close writes the file anyway.
    settings->close();
    f.main->cmdExit2->click();
    QVERIFY(f.holders().chkSend);
    QVERIFY(f.fileBytes() != before);
}

void TestModes::closeFoldsScriptEditorFirst()
{
    MainFixture f;
    f.writePassFile("100000", { "One" });
    QVERIFY(f.startUnlocked());
    Password_frm &w = *f.main;
    w.cmdSetup->click();
    // The script editor is unfolded; its own Advanced handler folds it.
    w.cmdAdvanced->setText(QStringLiteral("Ad&vanced  <<<"));
    // Starts as true so that the test also fails if Close never clicks the Advanced button.
    bool savedWhenFolded = true;
    QObject::connect(w.cmdAdvanced, &QPushButton::clicked, [&] {
        // chkSaveChanges is set throughout setup and cleared by the time Close is done. Finding it
        // still set here means that the folding came first.
        savedWhenFolded = !w.holders().chkSaveChanges;
        w.cmdAdvanced->setText(QStringLiteral("Ad&vanced   >>>"));
    });
    w.cmdExit2->click();
    QCOMPARE(w.cmdAdvanced->text(), QStringLiteral("Ad&vanced   >>>"));
    QVERIFY2(!savedWhenFolded, "folded before the save");
    QVERIFY(w.holders().chkSend);
}

void TestModes::closeRemindsAfterStartWithoutSelection()
{
    MainFixture f;
    f.answerFirstRun();
    // load() is called directly, with no password file written before, so the program goes through
    // its first run with the answers prepared above.
    QVERIFY(f.main->load());
    f.main->cmdSetup->click();
    f.main->cmdExit2->click();
    // The boxes of the whole run in order. The tip in the middle belongs to the Setup click, as
    // the new list is still empty. The reminder does not stop the close from leaving a password
    // file behind.
    QCOMPARE(
        boxesShown(f.desk), boxes({ msg::kRecoveryExplained, msg::kTip, msg::kReadCarefully }));
    QVERIFY(f.main->lblSaving->isHidden());
    QVERIFY(std::filesystem::exists(f.passFile));
}

void TestModes::showTipsOpensAndCloses()
{
    MainFixture f;
    f.writePassFile("100000", { "One" });
    QVERIFY(f.startUnlocked());
    Password_frm &w = *f.main;
    w.cmdSetup->click();
    // Asks anew at each call, so it follows the window as it opens and closes.
    const auto tipsOpen = [] { return IsFormLoaded(QStringLiteral("Tips_frm")); };

    w.chkShowTips->click();
    QVERIFY(tipsOpen());
    w.chkShowTips->click();
    QVERIFY(!tipsOpen());
    // A click on the label toggles the box.
    QTest::mouseClick(w.lblShowTips, Qt::LeftButton);
    QVERIFY(w.chkShowTips->isChecked());
    QVERIFY(tipsOpen());
    // A second, separate click (two quick ones make a double-click, which the label ignores).
    QTest::mouseClick(w.lblShowTips, Qt::LeftButton, {}, {},
                      QApplication::doubleClickInterval() + 50);
    QVERIFY(!w.chkShowTips->isChecked());
    QVERIFY(!tipsOpen());

    // In help mode the click shows the help text and is taken back.
    w.cmdHelp->click();
    w.chkShowTips->click();
    QCOMPARE(boxesShown(f.desk), boxes({ msg::kHelpShowTips }));
    // The click had already checked the box before its handler ran, so help mode has to uncheck it
    // again; otherwise the box would claim an open tips window.
    QVERIFY(!w.chkShowTips->isChecked());
    QVERIFY(!tipsOpen());
    QVERIFY(!w.helpMode());

    // Ending the program closes the tips window too.
    w.chkShowTips->click();
    QVERIFY(tipsOpen());
    w.endProgram();
    QVERIFY(!tipsOpen());
}

void TestModes::helpModeTestsHandlersFirst()
{
    MainFixture f;
    f.writePassFile("100000", { "One" });
    QVERIFY(f.startUnlocked());
    Password_frm &w = *f.main;

    w.cmdHelp->click();
    QVERIFY(w.helpMode());
    QCOMPARE(w.cursor().shape(), Qt::WhatsThisCursor);
    w.cmdHelp->click();
    QVERIFY2(!w.helpMode(), "a second ? leaves help mode silently");
    QVERIFY(f.desk.messageBoxes().empty());

    w.cmdHelp->click();
    // In help mode the click explains Setup and does not enter it. That one click also ends help
    // mode, so the same click repeated below does switch.
    w.cmdSetup->click();
    QVERIFY(w.holders().chkSend);
    QVERIFY(!w.helpMode());
    w.cmdSetup->click();
    QVERIFY(!w.holders().chkSend);

    // Each explained click uses help mode up, so the ? is pressed again for every button.
    for (QPushButton *b : { w.cmdDefaults, w.cmdExit2 }) {
        w.cmdHelp->click();
        b->click();
    }
    QVERIFY2(!w.holders().chkSend, "the help click on Close did not close");
    // One box for each click made in help mode. The real Setup click between them adds none,
    // because the list has an entry.
    QCOMPARE(boxesShown(f.desk), boxes({ msg::kHelpSetup, msg::kHelpDefaults, msg::kHelpClose }));
}

void TestModes::copyrightOpensAgreementInHelpModeOrOnDoubleClick()
{
    MainFixture f;
    f.writePassFile("100000", { "One" });
    QVERIFY(f.startUnlocked());
    Password_frm &w = *f.main;
    // Looks the window up at every call, so it gives null again once the agreement is closed.
    const auto viewer = [] { return MainFixture::findWindow<Disclaimer_frm>("Disclaimer_frm"); };

    QTest::mouseClick(w.lblCopyright1, Qt::LeftButton);
    QVERIFY2(!viewer(), "a plain click does nothing");

    w.cmdHelp->click();
    QTest::mouseClick(w.lblCopyright1, Qt::LeftButton);
    QVERIFY(viewer());
    // Opened from here the agreement is only for reading: it offers Close and hides Agree.
    QVERIFY(!viewer()->cmdClose->isHidden());
    QVERIFY(viewer()->cmdAgree->isHidden());
    QVERIFY(!w.helpMode());
    QVERIFY(f.desk.messageBoxes().empty());
    // Closed first, so that the window found after the double-click can only be a new one. Help
    // mode is off by now, which leaves the double-click as its sole cause.
    viewer()->close();

    QTest::mouseDClick(w.lblCopyright1, Qt::LeftButton);
    QVERIFY(viewer());
}

// The tests create widgets, so they need the full application object and not the guiless one.
QTEST_MAIN(TestModes)
#include "tst_modes.moc"
