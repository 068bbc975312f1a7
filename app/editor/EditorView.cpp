#include "editor/EditorView.h"

#include "core/Password_frm.h"
#include "core/platform/Platform.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kv::editor::view
{

namespace
{

const QString kAddCaption = QStringLiteral("&Add To List");
const QString kChangeCaption = QStringLiteral("O&K");
const QString kPlainCaption = QStringLiteral("Ad&vanced   >>>");
const QString kScriptCaption = QStringLiteral("Ad&vanced  <<<");

constexpr int kPlainHeight = 5335;
constexpr int kScriptHeight = 6900;

void setButtonColour(QPushButton *button, const QColor &colour)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, colour);
    button->setPalette(palette);
    button->setAutoFillBackground(true);
}

// The list and the controls that act on it; change state disables them all.
void setListControlsEnabled(Password_frm &w, bool enabled)
{
    for (QWidget *c : std::initializer_list<QWidget *> {
             w.lstDesc, w.cmdEdit, w.cmdDelete, w.cmdUP, w.cmdDown, w.cmdAlphabetize, w.cmdExit })
        c->setEnabled(enabled);
}

} // namespace

bool isChangeState(const Password_frm &w)
{
    return w.cmdAddToList->text() == kChangeCaption;
}

void showState(Password_frm &w, FormState state)
{
    const bool change = state == FormState::Change;
    w.cmdAddToList->setText(change ? kChangeCaption : kAddCaption);
    setButtonColour(w.cmdAddToList, change ? QColor(0x00, 0xC0, 0x00) : QColor(0xC0, 0xC0, 0xC0));
}

void enterChangeState(Password_frm &w)
{
    showState(w, FormState::Change);
    setListControlsEnabled(w, false);
    setCloseEnabled(w, false);
    w.cmdAddToList->setFocus();
}

void resetWindow(Password_frm &w)
{
    setCloseEnabled(w, true);
    focusBox(w, FormBox::Description);
    // A line break the toolkit still delivers to the description box is taken back; the box is
    // empty by the time the key arrives. Sent at once: the Enter that ran the action may still
    // be held, and waiting for it would freeze the window.
    platform().keys().send("{BKSP}", {.guard = nullptr, .waitForHeldKeys = false});
    showState(w, FormState::Add);
    setListControlsEnabled(w, true);
    w.cmdProgram->hide();
    closeGenerator();
}

void setCloseEnabled(Password_frm &w, bool enabled)
{
    w.cmdExit2->setEnabled(enabled);
    w.cmdDefaults->setEnabled(enabled);
}

bool isScriptView(const Password_frm &w)
{
    return w.cmdAdvanced->text() == kScriptCaption;
}

void showScriptView(Password_frm &w, bool programButton)
{
    w.setFormSizeTwips(w.formWidthTwips(), kScriptHeight);
    w.centreOnScreen();
    for (QWidget *c : std::initializer_list<QWidget *> {
             w.txtCommands, w.lstChoices, w.cmdDefault, w.Label5, w.Line1, w.Line2 })
        c->show();
    w.lblDirections->hide();
    w.cmdAdvanced->setText(kScriptCaption);
    w.cmdProgram->setVisible(programButton);
}

void showPlainView(Password_frm &w)
{
    w.setFormSizeTwips(w.formWidthTwips(), kPlainHeight);
    w.cmdAdvanced->setText(kPlainCaption);
    for (QWidget *c : std::initializer_list<QWidget *> {
             w.txtCommands, w.lstChoices, w.cmdDefault, w.cmdProgram, w.Label5, w.Line1, w.Line2 })
        c->hide();
    w.lblDirections->show();
}

QWidget *boxWidget(Password_frm &w, FormBox box)
{
    switch (box) {
    case FormBox::Description:
        return w.txtDescription;
    case FormBox::UserId:
        return w.txtUserID;
    case FormBox::Password:
        return w.txtPass;
    case FormBox::Script:
        return w.txtCommands;
    case FormBox::AddButton:
        break;
    }
    return w.cmdAddToList;
}

void focusBox(Password_frm &w, FormBox box)
{
    // The script box is hidden in the plain view; the focus then stays on the Add/OK button.
    QWidget *target = boxWidget(w, box);
    (target->isVisibleTo(&w) ? target : w.cmdAddToList)->setFocus();
}

void closeGenerator()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        if (window->objectName() == QLatin1String("Random_frm"))
            window->close();
}

} // namespace kv::editor::view
