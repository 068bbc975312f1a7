#pragma once

#include "core/Form.h"
#include "store/Holders.h"

#include <filesystem>

class QCheckBox;
class QCloseEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace kv
{

class EntryListModel;

// The main window and the keeper of the program's run-time state. Exactly one exists while the
// program runs; every other window reaches the state through instance()->holders().
//
// Controls are public, under the names the rest of the program knows them by (member name and
// objectName alike), so the windows and handlers of other rooms can reach them as they need.
class Password_frm : public Form
{
    Q_OBJECT
public:
    // When the window builds its controls and attaches its handlers: at once, or when the
    // start-up sequence first needs them (once the password was taken, or before first-run
    // setup). Until then the controls are null. The program starts this way, so its password
    // window shows without paying for a main window that nobody sees yet.
    enum class Controls { Now, WhenNeeded };

    explicit Password_frm(QWidget *parent = nullptr, Controls controls = Controls::Now);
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

    // Ends the program without saving: closes the main window, which closes the other windows
    // of the program. During load() the window closes when the start-up sequence returns.
    void endProgram();
    // True once endProgram() was called or the window was closed.
    bool programEnded() const { return m_ended; }

    // Switch between the compact send layout and the editing setup layout.
    void HideSetup();
    void ShowSetup();

    // The exit routine ("E&xit"; also run by "&Close" and at the end of a send): the pending
    // save, then in setup mode back to send mode, otherwise the installer's leftovers cleared and
    // the program ended. A save that fails, or a password file changed since it was loaded,
    // puts the choice to the user (see SaveChanges). False when the user chose to stay: the
    // window keeps its mode and the changes are held.
    bool exitProgram();

    // Applies the Defaults string in holders().txtDefaults to the window.
    void applyDefaults();
    // The settings the Defaults string and the settings window apply at once: the skin code in
    // txtSkin with its label colours (the window repaints; '\0' for no code at all), the entry
    // list's text colour (colour code 0 to 4), and the size of the setup-mode description box.
    void setSkin(char code);
    void setListColour(int code);
    void setLargeDescription(bool large);

    // Help mode is the window's pointer (see HelpTexts.h); "?" toggles it.
    bool helpMode() const;
    void setHelpMode(bool on);

    // The window's outer size in twips, as the layouts give it; the window keeps its place.
    void setFormSizeTwips(int width, int height);
    int formWidthTwips() const { return m_widthTw; }
    int formHeightTwips() const { return m_heightTw; }
    // Centres the window on the screen.
    void centreOnScreen();
    // The default path of the password file: the program folder and "Pw.kvn".
    static std::filesystem::path defaultPassFilePath();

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
    QPlainTextEdit *txtDescription = nullptr;
    QLineEdit *txtUserID = nullptr;
    QLineEdit *txtPass = nullptr;
    QLabel *lblRandom = nullptr;
    QPushButton *cmdAddToList = nullptr;
    QLabel *lblDirections = nullptr;
    // The keystroke script editor.
    QPushButton *cmdAdvanced = nullptr;
    QPushButton *cmdDefault = nullptr;
    QPushButton *cmdProgram = nullptr;
    QPlainTextEdit *txtCommands = nullptr;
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

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildWindow();
    void connectHandlers();
    void layoutSendMode();
    void applyLabelColours(bool skin);
    void closeOtherWindows();
    bool runAgreement();
    void openAgreementWindow();
    void openTipsWindow();
    void onHelpClicked();
    void onExitClicked();
    void onSetupClicked();
    void onCloseSetupClicked();
    void onDefaultsClicked();
    void onShowTipsChanged(int state);
    void onShowTipsLabelClicked();
    void onCopyrightClicked(bool doubleClick);

    Holders m_holders;
    EntryListModel *m_model = nullptr;
    int m_widthTw = 0;
    int m_heightTw = 0;
    bool m_loading = false;
    bool m_ended = false;
};

} // namespace kv
