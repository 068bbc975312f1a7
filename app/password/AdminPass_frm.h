#pragma once

#include "core/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv
{

class Password_frm;

// The startup password window. Its one output is holders().txtAdmin: OK copies the first 40
// typed characters there and closes; the close box leaves it unchanged. The window never checks
// the password itself; the unlock cycle does, by loading the file.
//
// The user can also end the whole run from here (Escape, or OK on an empty box for the second
// time in the run); the window then emits endProgramRequested() before it closes and leaves the
// ending itself to whoever opened it.
class AdminPass_frm : public Form
{
    Q_OBJECT
public:
    explicit AdminPass_frm(Password_frm &main);

    // The window's load: reads the Defaults string of the file at txtPath. When no password is
    // required (and the caller allows it: false once the file did not open so) it sets txtAdmin
    // to the no-password key and closes the window before it is ever shown; otherwise a skin
    // code turns the label white.
    void load(bool mayOpenWithoutPassword = true);

    QLabel *Label1 = nullptr;
    QLineEdit *txtAdminPass = nullptr;
    QPushButton *cmdForgot = nullptr;
    QPushButton *cmdOK = nullptr;
    QLabel *Image1 = nullptr; // hidden: holds the skin's background tile, empty without a skin
    // "Caps Lock is on", under the password box while the box has the focus and Caps Lock is
    // on (where the session lets the state be known).
    QLabel *lblCapsLock = nullptr;

signals:
    void endProgramRequested();
    // OK put a password into txtAdmin; the window closes right after its receivers return.
    void passwordGiven();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cmdOK_Click();
    void cmdForgot_Click();
    void updateCapsLockLine();
    void endProgram();
    // OK presses on an empty box so far in this run (kept with the main window, which lives
    // exactly as long as the run).
    int emptyPresses() const;
    void setEmptyPresses(int count);

    Password_frm &m_main;
};

} // namespace kv
