/*
 * Drives the settings window through its own controls and checks the effect on the main window, on
 * Holders and on the boxes shown. Skin, text colour and large description act on the main window
 * at the click, while the settings string is written when the window is left through OK. Replies
 * to boxes are queued on the scripted desktop before the click that brings the boxes up. The
 * window may still exist just after OK, so tests that need it gone wait for that while events are
 * processed.
 */
#include "SettingsFixture.h"
#include "core/Disclaimer_frm.h"
#include "core/ToolkitColour.h"
#include "settings/DefaultsString.h"
#include "store/FileKeys.h"
#include "support/DerivationWatch.h"
#include "store/FixedValues.h"
#include "support/WindowManager.h"

#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace kv;
using namespace kv::test;

namespace
{

// The admin password that stands for no-password mode. Tests pass it to the fixture to start in
// that mode and compare against it after OK.
const std::string kNoPassword(fixed::kNoPasswordKey);

QString boxTitles(const ScriptedDesktop &desk)
{
    // Titles are enough here to tell the boxes and their order apart. The result is empty when no
    // box was shown, which the tests use to prove silence.
    QStringList titles;
    for (const DesktopEvent &e : desk.timeline())
        if (e.kind == DesktopEvent::Kind::MessageBox || e.kind == DesktopEvent::Kind::InputBox)
            titles << e.title;
    return titles.join(QStringLiteral(" | "));
}

// Returns the index of the first checked button, or -1 when none is checked. The parameter is a
// template so that the skin and colour groups can both be passed.
int selected(const auto &group)
{
    for (std::size_t n = 0; n < group.size(); ++n)
        if (group[n]->isChecked())
            return int(n);
    return -1;
}

QString checks(const Defaults_frm &w)
{
    // The order is that of the "checks" column, not of the settings string, where skin and colour
    // stand between no password and large description.
    QString s;
    for (const QCheckBox *box :
        { w.chkPromtToSend, w.chkLargePassList, w.chkNoPassword, w.chkLargeDescription })
        s += box->isChecked() ? u'1' : u'0';
    return s;
}

} // namespace

// Each test, and each row of one, builds its own SettingsFixture. The fixture's destructor deletes
// the forms still open, so FindForm() can't return a window left by an earlier run.
class SettingsWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void opensAndWritesBack_data();
    void opensAndWritesBack();
    void clicksApplyAtOnce();
    void helpModeClicks_data();
    void helpModeClicks();
    void helpButtonTogglesSilently();
    void noPassword_data();
    void noPassword();
    void noPasswordWarning();
    void noPasswordKeysKept();
    void doorsToOtherWindows();
    void windowManagerCloseIsOK_data();
    void windowManagerCloseIsOK();
    void minimisedWindowComesBack_data();
    void minimisedWindowComesBack();
};

void SettingsWindowTest::opensAndWritesBack_data()
{
    QTest::addColumn<QString>("defaults");
    QTest::addColumn<QString>("checks"); // prompt, long list, no password, large description
    // Skin and colour are the indexes of the checked radio buttons, so skin code "B" is expected
    // as 11.
    QTest::addColumn<int>("skin");
    QTest::addColumn<int>("colour");
    QTest::addColumn<QString>("written");

    QTest::newRow("default") << "100000"
                             << "1000" << 0 << 0 << "100000";
    QTest::newRow("empty") << ""
                           << "1000" << 0 << 0 << "100000";
    QTest::newRow("everything set") << "111B41"
                                    << "1111" << 11 << 4 << "111B41";
    QTest::newRow("skin A, white") << "010A20"
                                   << "0100" << 10 << 2 << "010A20";
    // A missing or odd no-password position asked for the password at start: the box stays
    // clear, and OK keeps the startup password.
    QTest::newRow("short string") << "0"
                                  << "0100" << 0 << 0 << "010000";
    QTest::newRow("two characters") << "10"
                                    << "1000" << 0 << 0 << "100000";
    QTest::newRow("odd characters") << "x0Zb9?"
                                    << "1000" << 0 << 0 << "100000";
    // The bad colour falls back to 0, but the last position is still read, so the box for the
    // large description is ticked.
    QTest::newRow("large description, odd colour") << "1004x1"
                                                   << "1001" << 4 << 0 << "100401";
}

void SettingsWindowTest::opensAndWritesBack()
{
    QFETCH(QString, defaults);
    QFETCH(QString, checks);
    QFETCH(int, skin);
    QFETCH(int, colour);
    QFETCH(QString, written);

    SettingsFixture f;
    // The state has to be recorded after the settings are applied and before the window opens, so
    // prepare() is used here and the button is clicked separately.
    f.prepare(defaults.toStdString());
    const std::string skinBefore = f.holders().txtSkin;
    const QColor labelBefore = f.main->lblPass->palette().color(QPalette::WindowText);
    const QColor listBefore = f.main->lstDesc->palette().color(QPalette::Text);
    const QRect descriptionBefore = f.main->txtDescription->geometry();
    f.main->cmdDefaults->click();
    Defaults_frm *w = SettingsFixture::settings();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Settings and Defaults"));
    // Opening it changes nothing on the main window, whatever the string holds.
    QCOMPARE(f.holders().txtSkin, skinBefore);
    QCOMPARE(f.main->lblPass->palette().color(QPalette::WindowText), labelBefore);
    QCOMPARE(f.main->lstDesc->palette().color(QPalette::Text), listBefore);
    QCOMPARE(f.main->txtDescription->geometry(), descriptionBefore);
    // The fetched variable of the same name hides the helper function, so the call needs the
    // leading "::".
    QCOMPARE(::checks(*w), checks);
    QCOMPARE(selected(w->Option1), skin);
    QCOMPARE(selected(w->Option2), colour);
    // Every skin button shows its picture, at the size the skin tiles with.
    for (int n = 1; n < 12; ++n)
        QVERIFY2(!w->Option1[std::size_t(n)]->icon().isNull(), qPrintable(QString::number(n)));

    // OK is pressed with nothing changed, so what is written shows only how the string was read:
    // "1004x1" comes back as "100401".
    w->cmdClose->click();
    QCOMPARE(QString::fromStdString(f.holders().txtDefaults), written);
    // The window may go only when events are processed, so this waits and doesn't check at once.
    QTRY_VERIFY(!SettingsFixture::settings());
    QCOMPARE(boxTitles(f.desk), QString());
    // Checked "no password" replaces the admin password at OK, without a question, and makes
    // the keys for it.
    QCOMPARE(f.holders().txtAdmin == kNoPassword, checks[2] == u'1');
    // The third character of checks is the no-password box. When it is clear, the password stays
    // and no keys are made.
    QCOMPARE(f.holders().keys != nullptr && keysFit(f.holders()), checks[2] == u'1');
}

void SettingsWindowTest::clicksApplyAtOnce()
{
    SettingsFixture f;
    Defaults_frm *w = f.open("100000");
    QVERIFY(w);
    Password_frm &m = *f.main;

    // The index becomes a one-character skin code: 11 is stored as "B". The labels must change
    // with the skin, without OK.
    w->Option1[11]->click();
    QCOMPARE(f.holders().txtSkin, std::string("B"));
    QCOMPARE(m.lblPass->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(m.lblShowTips->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(m.lblDirections->palette().color(QPalette::WindowText), QColor(224, 224, 224));
    w->Option1[0]->click();
    QCOMPARE(f.holders().txtSkin, std::string("0"));
    QCOMPARE(m.lblPass->palette().color(QPalette::WindowText), QColor(Qt::black));
    // Going back to skin 0 returns this label to the application's own text colour, so the test
    // compares with the palette and not with a fixed black.
    QCOMPARE(m.lblShowTips->palette().color(QPalette::WindowText),
        QApplication::palette().color(QPalette::WindowText));
    QCOMPARE(m.lblDirections->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(m.Line1->palette().color(QPalette::WindowText), QColor(0x40, 0x40, 0x40));
    // Leaves skin A chosen for the string checked at the end.
    w->Option1[10]->click();

    // The loop ends on code 4, which is the colour expected in the final string. The expected
    // value goes through toolkitColour() because listColour() gives a system colour for code 3.
    for (int code = 0; code < 5; ++code) {
        w->Option2[std::size_t(code)]->click();
        QCOMPARE(m.lstDesc->palette().color(QPalette::Text),
            toolkitColour(listColour(code)));
    }

    // Switched on, off and on again to show that the layout returns to its first state: the
    // directions move down from 3600 to 5520 twips and the description grows from 555 to 1275. It
    // ends switched on.
    w->chkLargeDescription->click();
    QCOMPARE(m.lblDirections->y(), twips(5520));
    QCOMPARE(m.txtDescription->height(), twips(1275));
    w->chkLargeDescription->click();
    QCOMPARE(m.lblDirections->y(), twips(3600));
    QCOMPARE(m.txtDescription->height(), twips(555));
    w->chkLargeDescription->click();

    // Prompt and long list wait for OK.
    w->chkPromtToSend->click();
    w->chkLargePassList->click();
    // The string is still the old one even for skin, colour and large description, which the main
    // window already shows.
    QCOMPARE(f.holders().txtDefaults, std::string("100000"));
    w->cmdClose->click();
    // Prompt off, long list on, password still required, skin A, colour 4, large description on.
    QCOMPARE(f.holders().txtDefaults, std::string("010A41"));
}

void SettingsWindowTest::helpModeClicks_data()
{
    // The names are object names, apart from "Option1(n)" and "Option2(n)", which the test turns
    // into an index into the button group.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("title");

    QTest::newRow("clear check box") << "chkLargePassList"
                                     << "Help for enable long password screen";
    // Ticked and clear boxes both have a row, because the click must be undone in either
    // direction.
    QTest::newRow("checked check box") << "chkPromtToSend" << "Help for prompt to send..";
    QTest::newRow("large description") << "chkLargeDescription"
                                       << "Help for large description area";
    QTest::newRow("no password") << "chkNoPassword" << "Help for Don't require a password";
    QTest::newRow("another skin") << "Option1(11)" << "Help for Skins";
    // Skin 5 is the one the window opens with. A click on a radio button that is already checked
    // changes nothing, but it must still bring up its help.
    QTest::newRow("the chosen skin") << "Option1(5)" << "Help for Skins";
    QTest::newRow("another colour") << "Option2(2)" << "Help for Text Color";
    QTest::newRow("OK") << "cmdClose" << "Help for Close Button";
    QTest::newRow("change password") << "cmdChangePass" << "Help for Change Password";
    QTest::newRow("license") << "cmdLicenseAgree" << "Help for License Agreement Button";
}

void SettingsWindowTest::helpModeClicks()
{
    QFETCH(QString, control);
    QFETCH(QString, title);

    SettingsFixture f;
    // Skin 5, colour 0, and a "4" in the last position, which leaves the large description off.
    Defaults_frm *w = f.open("100504");
    QVERIFY(w);
    QAbstractButton *target = nullptr;
    // The prefix has 8 characters, so "Option1(11)" leaves "11)", and dropping the last character
    // gives index 11.
    if (control.startsWith(QStringLiteral("Option1(")))
        target = w->Option1[std::size_t(control.mid(8).chopped(1).toInt())];
    else if (control.startsWith(QStringLiteral("Option2(")))
        target = w->Option2[std::size_t(control.mid(8).chopped(1).toInt())];
    else
        target = w->findChild<QAbstractButton *>(control);
    // A name that matches no button gives null and stops the row here.
    QVERIFY(target);
    const QString before = checks(*w);
    const QColor listBefore = f.main->lstDesc->palette().color(QPalette::Text);
    const int directionsBefore = f.main->lblDirections->y();

    w->cmdHelp->click();
    QVERIFY(isHelpPointer(w));
    // The help pointer belongs to the settings window alone.
    QVERIFY(!isHelpPointer(f.main));
    target->click();

    QCOMPARE(boxTitles(f.desk), title);
    // Help mode ends with the one click it explains.
    QVERIFY(!isHelpPointer(w));
    // A check box or radio button has already switched when its click is reported, so the window
    // must put the former state back.
    QCOMPARE(checks(*w), before);
    QCOMPARE(selected(w->Option1), 5);
    QCOMPARE(selected(w->Option2), 0);
    QCOMPARE(f.holders().txtSkin, std::string("5"));
    QCOMPARE(f.main->lstDesc->palette().color(QPalette::Text), listBefore);
    QCOMPARE(f.main->lblDirections->y(), directionsBefore);
    // OK would have written the last position as "0". The "4" still in place shows that the click
    // on OK in help mode wrote nothing.
    QCOMPARE(f.holders().txtDefaults, std::string("100504"));
    QCOMPARE(f.holders().txtAdmin, std::string("secret1"));
    QVERIFY(SettingsFixture::settings());
    QVERIFY(!FindForm(QStringLiteral("Disclaimer_frm")));

    // Out of help mode the next click acts again.
    w->Option1[11]->click();
    QCOMPARE(f.holders().txtSkin, std::string("B"));
}

void SettingsWindowTest::helpButtonTogglesSilently()
{
    SettingsFixture f;
    Defaults_frm *w = f.open("100000");
    // The second click leaves help mode without showing help for the help button itself, and the
    // next click on a box acts as usual.
    w->cmdHelp->click();
    w->cmdHelp->click();
    QVERIFY(!isHelpPointer(w));
    w->chkLargePassList->click();
    QVERIFY(w->chkLargePassList->isChecked());
    QCOMPARE(boxTitles(f.desk), QString());
}

void SettingsWindowTest::noPassword_data()
{
    QTest::addColumn<QString>("defaults");
    QTest::addColumn<QString>("admin");
    // One reply for each input box. Messages that only inform need no entry.
    QTest::addColumn<QStringList>("typed"); // "<shown>" accepts what the box shows
    QTest::addColumn<QString>("boxes");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("newAdmin");
    QTest::addColumn<QString>("newQuestion");
    QTest::addColumn<QString>("newAnswer");

    // Latin-1 maps each byte to one character and back, so the key survives the trip through
    // QString. UTF-8 could change bytes above 127.
    const QString key = QString::fromLatin1(kNoPassword.c_str());
    QTest::newRow("checked: the password is replaced at once")
        << "100000" << "secret1" << QStringList() << "" << "101000" << key << "Old question?" << "";
    // The admin password is a real one although the flag says none is needed, so there is nothing
    // to replace and no box appears.
    QTest::newRow("unchecked outside no-password mode: only the flag")
        << "101000" << "secret1" << QStringList() << "" << "100000" << "secret1"
        << "Old question?" << "";
    // An empty reply gives up the change: the flag goes back to "1" and the key stays, so the
    // string and the password still agree.
    QTest::newRow("unchecked in no-password mode, empty password keeps it")
        << "101000" << key << QStringList { "" } << "Enter Password" << "101000" << key
        << "Old question?" << "";
    // 3 and 41 characters are refused and asked again, as in ChangePassword. The list ends with
    // the answer box, as no closing message is expected here.
    QTest::newRow("unchecked in no-password mode, new password")
        << "101000" << key << QStringList { "abc", QString(41, u'x'), "abcd", "<shown>", "Rex" }
        << "Enter Password | Password too Short | Enter Password | Password too Long | "
           "Enter Password | Keyvane | Password Recovery | Answer to Question"
        << "100000" << "abcd" << "Old question?" << "Rex";
    // An empty question or answer is asked again without the "Cancel Changes?" box. The question
    // takes three boxes for "", 81 characters and "Dog?", with the refusal before the third.
    QTest::newRow("empty and long question and answer are asked again")
        << "101000" << key
        << QStringList {QString(40, u'p'), "", QString(81, u'q'), "Dog?", "", QString(81, u'a'),
                        QString(80, u'a')}
        << "Enter Password | Keyvane | Password Recovery | Password Recovery | Question too Long | "
           "Password Recovery | Answer to Question | Answer to Question | Answer too Long | "
           "Answer to Question"
        << "100000" << QString(40, u'p') << "Dog?" << QString(80, u'a');
    // Cancel gives the same empty reply.
    QTest::newRow("cancelled question and answer are asked again")
        << "101000" << key << QStringList {"abcd", "", "Pet?", "", "Rex"}
        << "Enter Password | Keyvane | Password Recovery | Password Recovery | "
           "Answer to Question | Answer to Question"
        << "100000"
        << "abcd"
        << "Pet?"
        << "Rex";
}

void SettingsWindowTest::noPassword()
{
    QFETCH(QString, defaults);
    QFETCH(QString, admin);
    QFETCH(QStringList, typed);
    QFETCH(QString, boxes);
    QFETCH(QString, written);
    QFETCH(QString, newAdmin);
    QFETCH(QString, newQuestion);
    QFETCH(QString, newAnswer);

    SettingsFixture f;
    Defaults_frm *w = f.open(defaults.toStdString(), admin.toLatin1().toStdString());
    QVERIFY(w);
    for (const QString &t : typed)
        t == QStringLiteral("<shown>") ? f.desk.acceptShown() : f.desk.type(t);
    // The tick alone asks nothing. The questions come at OK, so the replies are already waiting by
    // then.
    w->chkNoPassword->click();
    DerivationWatch watch;
    w->cmdClose->click();

    QCOMPARE(boxTitles(f.desk), boxes);
    // Keys are derived exactly when OK changes the password, and allShown() must be false when
    // nothing is derived.
    QCOMPARE(watch.allShown(), newAdmin != admin);
    QCOMPARE(QString::fromStdString(f.holders().txtDefaults), written);
    QCOMPARE(QString::fromLatin1(f.holders().txtAdmin.c_str()), newAdmin);
    QCOMPARE(QString::fromStdString(f.holders().txtQuestion), newQuestion);
    QCOMPARE(QString::fromStdString(f.holders().txtAnswer), newAnswer);
    // A password that OK puts in place comes with its keys; an unchanged one derives nothing.
    if (newAdmin != admin)
        QVERIFY(f.holders().keys && keysFit(f.holders()));
    else
        QVERIFY(!f.holders().keys);
    // The explanation before the question has another title, so it is not checked here.
    for (const DesktopEvent &e : f.desk.timeline())
        if (e.title == QStringLiteral("Password Recovery"))
            QCOMPARE(e.defaultText, QStringLiteral("Old question?"));
    QCOMPARE(f.desk.pendingAnswers(), 0);
}

// While the no-password box is ticked the window says what it gives away, whole and clear of the
// other controls.
void SettingsWindowTest::noPasswordWarning()
{
    SettingsFixture f;
    // Both the flag and the key are set, so the window opens in no-password mode with the box
    // ticked.
    Defaults_frm *w = f.open("101000", kNoPassword);
    QVERIFY(w);
    QLabel *warning = w->lblNoPasswordWarning;
    QVERIFY(warning->isVisible());
    QCOMPARE(warning->text(), QStringLiteral("Anyone who has your Password file can read it."));
    // Works out the room the text takes when wrapped to the label's width. A label cuts off text
    // that doesn't fit without any sign, so the size has to be compared.
    const QRect needed = warning->fontMetrics().boundingRect(
        warning->contentsRect(), Qt::TextWordWrap | int(warning->alignment()), warning->text());
    QVERIFY2(warning->contentsRect().contains(needed), "the whole text shows");
    QVERIFY(w->rect().contains(warning->geometry()));
    // Only direct children are compared, because geometry() is relative to the parent and would
    // mean something else for a nested widget.
    for (const QWidget *control : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (control != warning && control->isVisible())
            QVERIFY2(!control->geometry().intersects(warning->geometry()),
                     qPrintable(control->objectName()));

    w->chkNoPassword->click();
    QVERIFY(!warning->isVisible());
    // A help-mode click takes itself back, and the warning follows the box.
    w->cmdHelp->click();
    // The box is clear at this point. The click in help mode must not leave it ticked or bring the
    // warning back.
    w->chkNoPassword->click();
    QVERIFY(!w->chkNoPassword->isChecked());
    QVERIFY(!warning->isVisible());
    w->chkNoPassword->click();
    QVERIFY(warning->isVisible());
    w->cmdClose->click();
    // Waits until the old window is gone, so that the next open() can't find it in place of a new
    // one.
    QTRY_VERIFY(!SettingsFixture::settings());

    Defaults_frm *protectedOne = f.open("100000");
    QVERIFY(protectedOne);
    QVERIFY(!protectedOne->lblNoPasswordWarning->isVisible());
}

// OK in no-password mode, the box still ticked, keeps the keys the run has: no derivation at
// every visit to the settings.
void SettingsWindowTest::noPasswordKeysKept()
{
    SettingsFixture f;
    f.prepare("101000", kNoPassword);
    // The fixture starts without keys, so they are made here, after prepare() has set the password
    // they must fit.
    QCOMPARE(MakeKeys(f.holders()), std::string());
    const auto keys = f.holders().keys;
    f.main->cmdDefaults->click();
    Defaults_frm *w = SettingsFixture::settings();
    QVERIFY(w && w->chkNoPassword->isChecked());
    // Created after MakeKeys(), so that derivation is not counted.
    DerivationWatch watch;
    w->cmdClose->click();
    QCOMPARE(watch.derivations(), 0);
    // Compares the stored pointers: OK must keep the same keys, not replace them with equal ones.
    QCOMPARE(f.holders().keys, keys);
}

void SettingsWindowTest::doorsToOtherWindows()
{
    SettingsFixture f;
    Defaults_frm *w = f.open("100000");
    QVERIFY(w);
    // A second click on the main window's button shows the same window.
    f.main->cmdDefaults->click();
    // Counts visible top-level windows, since FindForm() returns a single one and would not reveal
    // a duplicate.
    int open = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        open += qobject_cast<Defaults_frm *>(top) && top->isVisible() ? 1 : 0;
    QCOMPARE(open, 1);

    w->cmdLicenseAgree->click();
    auto *agreement = qobject_cast<Disclaimer_frm *>(FindForm(QStringLiteral("Disclaimer_frm")));
    QVERIFY(agreement);
    // Opened from here the agreement is for reading only: it offers Close and hides the button to
    // agree. isHidden() reads the button's own state, which doesn't depend on the window being on
    // screen.
    QVERIFY(!agreement->cmdClose->isHidden());
    QVERIFY(agreement->cmdAgree->isHidden());
    // Modeless: the settings window still answers.
    w->Option1[3]->click();
    QCOMPARE(f.holders().txtSkin, std::string("3"));

    // New password, question and answer, queued first because the whole change runs inside the
    // click.
    for (const char *t : { "newpass", "Pet?", "Rex" })
        f.desk.type(QString::fromLatin1(t));
    w->cmdChangePass->click();
    // The new password is in Holders at once, before OK is pressed in the settings window.
    QCOMPARE(f.holders().txtAdmin, std::string("newpass"));
    // The cast gives both sides the same type, which QCOMPARE needs.
    QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->cmdClose));
}

void SettingsWindowTest::windowManagerCloseIsOK_data()
{
    QTest::addColumn<bool>("helpMode");
    QTest::newRow("choices written back") << false;
    // No help text for the close button: the window leaves as OK leaves it.
    QTest::newRow("in help mode too") << true;
}

// The window has no close box, but window managers offer one: it is the window's way out, OK.
void SettingsWindowTest::windowManagerCloseIsOK()
{
    QFETCH(bool, helpMode);
    SettingsFixture f;
    Defaults_frm *w = f.open("100000");
    QVERIFY(w);
    // Skin B, colour 4 and the long list give "110B40" from "100000"; the other positions keep
    // their values.
    w->Option1[11]->click();
    w->Option2[4]->click();
    w->chkLargePassList->click();
    if (helpMode)
        w->cmdHelp->click();
    // The close request itself returns false. The window takes its OK path and disappears
    // afterwards, so the next check waits.
    QVERIFY(!closeFromWindowManager(w));
    QTRY_VERIFY(!SettingsFixture::settings());
    QCOMPARE(f.holders().txtDefaults, std::string("110B40"));
    QCOMPARE(boxTitles(f.desk), QString());
    // A second close before the first was handled asks nothing twice.
    Defaults_frm *again = f.open("101000", kNoPassword);
    QVERIFY(again);
    // Unticking the box in no-password mode makes OK ask for a password, so a close handled twice
    // would show a second box.
    again->chkNoPassword->click();
    f.desk.type(QString());
    closeFromWindowManager(again);
    closeFromWindowManager(again);
    QTRY_VERIFY(!SettingsFixture::settings());
    // Lets a second close that is still pending run before the boxes are counted.
    QCoreApplication::processEvents();
    QCOMPARE(boxTitles(f.desk), QStringLiteral("Enter Password"));
    // The empty reply kept no-password mode, so the string is what it was at opening.
    QCOMPARE(f.holders().txtDefaults, std::string("101000"));
}

void SettingsWindowTest::minimisedWindowComesBack_data()
{
    QTest::addColumn<QString>("through");
    // Both buttons are on the main window and must bring the minimised settings window back, each
    // for its own reason.
    QTest::newRow("Close on the main window") << "cmdExit2";
    QTest::newRow("Settings & Defaults") << "cmdDefaults";
}

void SettingsWindowTest::minimisedWindowComesBack()
{
    QFETCH(QString, through);
    SettingsFixture f;
    Defaults_frm *w = f.open("100000");
    QVERIFY(w);
    w->showMinimized();
    // Minimising may take effect only after the window system has answered, so the state is
    // awaited before the click.
    QTRY_VERIFY(w->isMinimized());
    f.main->findChild<QPushButton *>(through)->click();
    QVERIFY(!w->isMinimized());
    QVERIFY(w->isVisible());
    // The same window must return, not a newly made one that would have lost choices not yet
    // written.
    QCOMPARE(SettingsFixture::settings(), w);
    // Close told the user to close the settings first, and the window stayed in setup mode.
    QCOMPARE(boxTitles(f.desk),
             through == QLatin1String("cmdExit2")
                 ? QStringLiteral("Settings and Defaults still open..")
                 : QString());
    // This button belongs to setup mode, so its being visible shows that the main window did not
    // leave that mode.
    QVERIFY(f.main->cmdDefaults->isVisible());
}

QTEST_MAIN(SettingsWindowTest)
#include "tst_settings_window.moc"
