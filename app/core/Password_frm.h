#pragma once

#include "core/Form.h"
#include "store/Holders.h"

class QCheckBox;
class QFrame;
class QLabel;
class QListView;
class QListWidget;
class QMenu;
class QPushButton;
class QTextEdit;
class QLineEdit;
class QTimer;

namespace kv {

class EntryListModel;

// The main window and the keeper of the program's run-time state. Exactly one exists while the
// program runs; every other window reaches the state through instance()->holders().
//
// Controls are public, under the names the rest of the program knows them by (member name and
// objectName alike), so the windows and handlers of other rooms can reach them as they need.
class Password_frm : public Form {
    Q_OBJECT
public:
    explicit Password_frm(QWidget *parent = nullptr);
    ~Password_frm() override;

    // The main window of this run, or nullptr when none exists.
    static Password_frm *instance();

    // The run-time state. lstDesc holds the entry lines; after changing it directly, call
    // refreshList() so the list shows the new contents.
    Holders &holders() { return m_holders; }
    const Holders &holders() const { return m_holders; }
    void refreshList();

    // The selected entry (index into holders().lstDesc), -1 when none is selected.
    int currentEntry() const;
    void selectEntry(int index);

    // The start-up sequence. True: the window is shown in send mode and the program goes on.
    // False: the run ended during start-up (the window is closed; the caller returns without
    // entering the event loop).
    bool load();

    // Ends the program: closes the main window, which closes the other windows of the program.
    // Leaves the exit routine's save to the caller (see cmdExit).
    void endProgram();
    // True once endProgram() was called or the window was closed.
    bool programEnded() const { return m_ended; }

    // Switch between the compact send layout and the editing setup layout.
    void HideSetup();
    void ShowSetup();

    // Writes the password file when a save is pending. True when nothing was pending or the
    // file was written; false when the write failed (the user was told; chkSaveChanges stays 1
    // so nothing is lost).
    bool saveIfPending();

    // The exit routine: the pending save, the installer temporary folder cleanup, end of the
    // program. Returns false (and the program goes on) when the save failed and the user chose
    // to stay.
    bool exitProgram();

    // Applies the Defaults string in holders().txtDefaults to the window.
    void applyDefaults();

    // Help mode: the "?" button toggles it; handlers with a help text show it instead of acting.
    bool helpMode() const { return m_helpMode; }
    void setHelpMode(bool on);

    // Visible controls.
    QListView *lstDesc = nullptr;
    QPushButton *cmdExit = nullptr;
    QPushButton *cmdSetup = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdHelp = nullptr;
    QLabel *lblCopyright1 = nullptr;
    QPushButton *cmdUP = nullptr;
    QPushButton *cmdDown = nullptr;
    QPushButton *cmdEdit = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdAlphabetize = nullptr;
    QPushButton *cmdDefaults = nullptr;
    QCheckBox *chkShowTips = nullptr;
    QLabel *lblShowTips = nullptr;
    QPushButton *cmdExit2 = nullptr;
    QLabel *lblDescription = nullptr;
    QLabel *lblUserID = nullptr;
    QLabel *lblPass = nullptr;
    QTextEdit *txtDescription = nullptr;
    QLineEdit *txtUserID = nullptr;
    QLineEdit *txtPass = nullptr;
    QLabel *lblRandom = nullptr;
    QPushButton *cmdAddToList = nullptr;
    QLabel *lblDirections = nullptr;
    // The keystroke script editor.
    QPushButton *cmdAdvanced = nullptr;
    QPushButton *cmdDefault = nullptr;
    QPushButton *cmdProgram = nullptr;
    QTextEdit *txtCommands = nullptr;
    QListWidget *lstChoices = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QFrame *Line1 = nullptr;
    QFrame *Line2 = nullptr;
    // Non-visual members and hidden controls.
    QTimer *Timer1 = nullptr;
    QMenu *mnuSendMode = nullptr;
    QMenu *mnuEditMode = nullptr;
    QLabel *lblSaving = nullptr;
    QFrame *Border1 = nullptr;

    EntryListModel &listModel() { return *m_model; }

private:
    Holders m_holders;
    EntryListModel *m_model = nullptr;
    bool m_helpMode = false;
    bool m_ended = false;
};

} // namespace kv
