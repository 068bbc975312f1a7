#pragma once

#include "core/Form.h"

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace kv
{

class Password_frm;

// "Generate Random Password": a modeless window of the entry form that makes a password of 5
// to 12 characters from the class chosen and puts it into the form's password box, asking
// first when that box already holds one. Closes after delivering, on "&Cancel" and on its
// close box.
class Random_frm : public Form
{
    Q_OBJECT
public:
    explicit Random_frm(Password_frm &owner);

    // Shows the window for the main window's entry form: the one already open, or a new one
    // (which starts with "&Letters only" selected).
    static Random_frm *open(Password_frm &owner);

    QGroupBox *Frame1 = nullptr;
    std::array<QRadioButton *, 3> Option1 {};
    QLabel *Label1 = nullptr;
    // cmdLength[n] is the button for n characters, 5 to 12.
    std::array<QPushButton *, 13> cmdLength {};
    QPushButton *cmdCancel = nullptr;

private:
    void generate(int length);

    Password_frm &m_owner;
};

} // namespace kv
