// The two layouts of the main window (send mode and setup mode), the Defaults string's effect on
// the window, and the handlers that switch between the modes.
#include "core/Password_frm.h"

#include "core/Globals.h"
#include "core/HelpTexts.h"
#include "core/MainLayout.h"
#include "core/ToolkitColour.h"
#include "core/platform/Platform.h"
#include "editor/EditorView.h"
#include "editor/ScriptEditor.h"
#include "settings/DefaultsString.h"
#include "settings/Defaults_frm.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kv
{

// Sets the window size and the vertical places only; left edges are not touched. With the long
// list, the list ends at 120 + 5310 = 5430 and the buttons start at 5760; otherwise it ends at
// 2490 and they start at 2760. A Defaults string too short for this position gives the normal
// height.
void Password_frm::layoutSendMode()
{
    using namespace layout;
    const bool longList = defaultsAt(m_holders.txtDefaults, 2) == '1';
    const int buttonsTop = longList ? 5760 : 2760;
    setFormSizeTwips(kSendWidth, longList ? kLongListHeight : kSendHeight);
    for (QWidget *b : { static_cast<QWidget *>(cmdExit), static_cast<QWidget *>(cmdSetup),
             static_cast<QWidget *>(cmdOK), static_cast<QWidget *>(cmdHelp) })
        setTop(b, buttonsTop);
    setTop(lblCopyright1, longList ? 6100 : 3240);
    setHeight(lstDesc, longList ? 5310 : 2370);
}

void Password_frm::HideSetup()
{
    layoutSendMode();
    // Centring works from the size just stored by layoutSendMode, so it has to come second.
    centreOnScreen();
    // The script editor's own controls are not in this list. onCloseSetupClicked therefore leaves
    // the script view before the window returns to send mode.
    for (QWidget *c :
        std::initializer_list<QWidget *> { cmdUP, cmdDown, cmdEdit, cmdDelete, cmdAlphabetize,
            lblDescription, txtDescription, lblUserID, txtUserID, lblPass, txtPass, cmdAddToList,
            lblDirections, cmdExit2, cmdDefaults, chkShowTips, lblShowTips, cmdAdvanced, Border1 })
        c->hide();
    for (QWidget *c : { static_cast<QWidget *>(lstDesc), static_cast<QWidget *>(cmdHelp),
             static_cast<QWidget *>(lblCopyright1), static_cast<QWidget *>(cmdExit),
             static_cast<QWidget *>(cmdOK), static_cast<QWidget *>(cmdSetup) })
        c->show();
    // ShowSetup moved these two sideways as well, and layoutSendMode restored only their tops, so
    // their left edges are put back here.
    lblCopyright1->move(twips(120), lblCopyright1->y());
    cmdHelp->move(twips(2640), cmdHelp->y());
}

void Password_frm::ShowSetup()
{
    setFormSizeTwips(layout::kSetupWidth, layout::kSetupHeight);
    centreOnScreen();
    layout::moveTo(cmdHelp, 6720, 120);
    // Top 6120 lies below the 4960 twips of client height, so the line is out of sight unless the
    // window is made taller.
    layout::moveTo(lblCopyright1, 2040, 6120);
    for (QWidget *c : { static_cast<QWidget *>(cmdExit), static_cast<QWidget *>(cmdOK),
             static_cast<QWidget *>(cmdSetup) })
        c->hide();
    // Border1 is left out on purpose of focus: the event filter shows it when chkShowTips gains
    // the focus.
    for (QWidget *c : std::initializer_list<QWidget *> { lstDesc, cmdHelp, lblCopyright1, cmdUP,
             cmdDown, cmdEdit, cmdDelete, cmdAlphabetize, lblDescription, txtDescription, lblUserID,
             txtUserID, lblPass, txtPass, cmdAddToList, lblDirections, cmdExit2, cmdDefaults,
             chkShowTips, lblShowTips, cmdAdvanced })
        c->show();
    layout::showListButtonIcons(*this);
}

// The colours without a skin repeat those given when the controls were built, so going back to no
// skin restores the first look. lblShowTips differs: it then follows the application's palette.
void Password_frm::applyLabelColours(bool skin)
{
    const QColor lightGrey(224, 224, 224);
    for (QWidget *l : { lblPass, lblUserID, lblDescription })
        setTextColour(l, skin ? QColor(Qt::white) : QColor(Qt::black));
    setTextColour(lblShowTips,
        skin ? QColor(Qt::white) : QApplication::palette().color(QPalette::WindowText));
    for (QWidget *l : { lblDirections, Label5, Label6 })
        setTextColour(l, skin ? lightGrey : QColor(0, 0, 255));
    setTextColour(lblRandom, skin ? lightGrey : QColor(Qt::white));
    setTextColour(lblCopyright1, skin ? lightGrey : QColor(0x80, 0x80, 0x80));
    for (QWidget *l : { Line1, Line2 })
        setTextColour(l, skin ? lightGrey : QColor(0x40, 0x40, 0x40));
}

void Password_frm::setSkin(char code)
{
    // A Defaults string too short to hold a skin code ('\0') leaves txtSkin empty, which is not
    // "0": light labels, and no picture to tile.
    m_holders.txtSkin = code ? std::string(1, code) : std::string();
    applyLabelColours(code != '0');
    // Only schedules the repaint; paintEvent then reads the new code from txtSkin.
    update();
}

// Expects a code from 0 to 4; applyDefaults checks the range before calling. Changing a copy of
// the list's palette keeps its grey background.
void Password_frm::setListColour(int code)
{
    QPalette palette = lstDesc->palette();
    palette.setColor(QPalette::Text, toolkitColour(listColour(code)));
    lstDesc->setPalette(palette);
}

// The large box ends at 3000 + 1275 = 4275 and would cover lblDirections at 3600, so the label
// moves down to 5520, which is below the visible part of the setup layout.
void Password_frm::setLargeDescription(bool large)
{
    layout::setTop(lblDirections, large ? 5520 : 3600);
    layout::setHeight(txtDescription, large ? 1275 : 555);
}

// Characters outside the accepted range, including the '\0' of a string that is too short, leave
// the list colour and the description size as they are. The skin has no such check and is always
// set. As an example, '3' at position 5 becomes colour code 3. The send-mode sizes applied here
// are replaced when ShowSetup runs.
void Password_frm::applyDefaults()
{
    const std::string &defaults = m_holders.txtDefaults;
    setSkin(defaultsAt(defaults, 4));
    if (const char colour = defaultsAt(defaults, 5); colour >= '0' && colour <= '4')
        setListColour(colour - '0');
    layoutSendMode();
    if (const char large = defaultsAt(defaults, 6); large == '0' || large == '1')
        setLargeDescription(large == '1');
}

void Password_frm::onSetupClicked()
{
    // True means the click was used up by help mode, so the button's normal action must not
    // follow. The other handlers begin the same way.
    if (helpTest(cmdSetup))
        return;
    // A long list would reach down to 5430 and cover the entry form that starts at 2760.
    // layoutSendMode brings the long height back when setup closes.
    layout::setHeight(lstDesc, 2370);
    ShowSetup();
    // A false chkSend marks setup mode: closeEvent then refuses a close request from the window
    // manager.
    m_holders.chkSend = false;
    // Entering setup mode always writes the file when it is closed.
    m_holders.chkSaveChanges = true;
    // Pending events may run other handlers, so the layout and both flags are set before this
    // point.
    platform().events().pumpEvents();
    txtDescription->setFocus();

    // Setup can be opened repeatedly in one run; without clearing, the commands would be listed
    // again each time.
    lstChoices->clear();
    for (const std::string_view command : editor::scripteditor::kCommands)
        lstChoices->addItem(QString::fromLatin1(command.data(), qsizetype(command.size())));

    if (m_holders.lstDesc.empty())
        platform().msgBox(QStringLiteral("For Tips on how to use Keyvane,\n"
                                         "Click on  'Show Tips Screen'  checkbox at the right"),
            MsgButtons::OK, MsgIcon::Information, QStringLiteral("Tip"));
}

// The checks that can refuse come before the save, and each refusal leaves the window in setup
// mode. Once lblSaving is shown, every way out has to hide it again.
void Password_frm::onCloseSetupClicked()
{
    if (helpTest(cmdExit2))
        return;
    if (QWidget *settings = FindForm(QStringLiteral("Defaults_frm"))) {
        platform().msgBox(QStringLiteral("Please close the Settings and Defaults form first."),
            MsgButtons::OK, MsgIcon::Exclamation,
            QStringLiteral("Settings and Defaults still open.."));
        bringToFront(settings);
        return;
    }
    lblSaving->show();
    lblSaving->raise();
    // Gives the saving notice a chance to be drawn before the work that follows keeps the event
    // loop busy.
    platform().events().pumpEvents();
    if (QWidget *random = FindForm(QStringLiteral("Random_frm")))
        random->close();

    // Any text left in one of the three fields counts as an unfinished entry, even a single space,
    // and stops the closing so that it is not lost.
    if (!txtDescription->toPlainText().isEmpty() || !txtUserID->text().isEmpty()
        || !txtPass->text().isEmpty()) {
        platform().msgBox(QStringLiteral("You have started a Description, UserID and Password but\n"
                                         "haven't added it to the list"),
            MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Incomplete Entry"));
        lblSaving->hide();
        cmdAddToList->setFocus();
        return;
    }
    if (editor::view::isScriptView(*this)) {
        // click() runs the button's handlers before it returns, so the script view has been dealt
        // with by the time exitProgram is called.
        cmdAdvanced->click();
        lstDesc->setFocus();
    }
    // A save that failed was reported by the exit routine; the window stays in setup mode with
    // the changes held, so the user can try again.
    if (!exitProgram() || !m_holders.chkSend) {
        lblSaving->hide();
        return;
    }
    // Reached only when the exit routine succeeded and the window is back in send mode.
    if (m_holders.chkFirstTimeSetup)
        platform().msgBox(
            QStringLiteral(
                "**********   IMPORTANT   **********\n"
                "\n"
                "Always open Keyvane by pressing:  Ctrl Alt P\n"
                "and NOT from the Start menu or desktop icon. (assuming you chose P as the "
                "shortcut)\n"
                "\n"
                "Place your cursor in the program or web page where you want to send your "
                "password to\n"
                "Press:   Ctrl Alt P   (assuming you chose P as the shortcut)\n"
                "Select the password you want and press:  'Send'\n"
                "\n"
                "If you start Keyvane from the Start menu,\n"
                "the focus will not be on your program or web page and\n"
                "Keyvane will not function correctly."),
            MsgButtons::OK, MsgIcon::Information, QStringLiteral("Read Carefully Please"));
    lblSaving->hide();
}

void Password_frm::onDefaultsClicked()
{
    if (helpTest(cmdDefaults))
        return;
    Defaults_frm::showWindow(*this);
}

void Password_frm::onShowTipsLabelClicked()
{
    // Changing the box emits its stateChanged signal, so onShowTipsChanged does the rest just as
    // for a click on the box itself.
    chkShowTips->setChecked(!chkShowTips->isChecked());
}

void Password_frm::onShowTipsChanged(int state)
{
    if (helpTest(chkShowTips)) {
        // The help test took the click back; the box's handler has run again for value 0.
        return;
    }
    if (state == Qt::Checked) {
        openTipsWindow();
    } else {
        // The tips window may already be gone, so the lookup can give null.
        if (QWidget *tips = FindForm(QStringLiteral("Tips_frm")))
            tips->close();
        txtDescription->setFocus();
    }
}

// Qt delivers a double click as a press followed by the double-click event. Outside help mode the
// press does nothing and the second event opens the agreement; in help mode the first press opens
// it and ends help mode.
void Password_frm::onCopyrightClicked(bool doubleClick)
{
    if (doubleClick) {
        openAgreementWindow();
    } else if (helpMode()) {
        setHelpMode(false);
        openAgreementWindow();
    }
}

} // namespace kv
