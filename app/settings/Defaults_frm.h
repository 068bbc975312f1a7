#pragma once

#include "core/Form.h"

#include <array>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace kv {

class Password_frm;

// The settings window: shows the Defaults string as check boxes and option buttons, applies
// skin, list colour and description size to the main window as soon as they are clicked, and
// writes the string back on "&OK". It is also the door to the backup, the import, the printout,
// the password change and the agreement text.
//
// Controls are public under their own names (member and objectName); the two option groups
// share one name per group, the index being the place in the array.
class Defaults_frm : public Form {
    Q_OBJECT
public:
    explicit Defaults_frm(Password_frm &main);

    // Shows the open settings window, or creates and shows a new one (modeless).
    static Defaults_frm *showWindow(Password_frm &main);

    Password_frm &mainWindow() { return m_main; }

    QPushButton *cmdClose = nullptr;
    QPushButton *cmdHelp = nullptr;
    QCheckBox *chkPromtToSend = nullptr;
    QCheckBox *chkLargePassList = nullptr;
    QCheckBox *chkNoPassword = nullptr;
    QCheckBox *chkLargeDescription = nullptr;
    // Shown while chkNoPassword is ticked: what that choice gives away.
    QLabel *lblNoPasswordWarning = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdImport = nullptr;
    QPushButton *cmdChangePass = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdLicenseAgree = nullptr;
    QGroupBox *Frame1 = nullptr;
    std::array<QToolButton *, 12> Option1 {};
    QGroupBox *Frame2 = nullptr;
    std::array<QRadioButton *, 5> Option2 {};
    QLabel *Picture1 = nullptr;

protected:
    // A close from the window manager is "&OK": the choices shown, some of them already applied
    // to the main window, are written back rather than thrown away.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void connectHandlers();
    void load();
    // Selects an option and runs its click handler, as setting its value does.
    void setSkinOption(int index);
    void setColourOption(int index);

    void onCheckClicked(QCheckBox *box);
    void onSkinClicked(int index);
    void onColourClicked(int index);
    void onHelpClicked();
    void onLicenseClicked();
    void onChangePassClicked();
    void onOkClicked();
    // "&OK" outside help mode: the Defaults string (and a new password) from the controls, then
    // the window closes.
    void writeBack();
    // OK in no-password mode with the box unchecked: a new password, question and answer. False
    // when the user declined: the window stays in no-password mode.
    bool askNewPassword();
    // A help branch of an option group: true when the window was in help mode (the click is
    // taken back to the remembered option).
    bool optionHelp(QWidget *option, int remembered, void (Defaults_frm::*reselect)(int));

    Password_frm &m_main;
    // The admin password as it was when the window opened (kept out of any widget).
    std::string m_txtPass;
    // The guard that keeps the help branch of the option groups from running twice.
    bool m_chkHelp = true;
    char m_rememberedSkin = '0';
    int m_rememberedColour = 0;
};

} // namespace kv
