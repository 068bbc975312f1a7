#pragma once

#include "core/Form.h"

#include <QPointer>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace kv {

class EntryListModel;
class Password_frm;

// The import window: asks for the password of another password file, lists that file's
// entries and appends the ones the user picks to the main window's entry list. It opens in its
// password layout and switches, once, to its list layout when the password proves right.
//
// Controls are public under their own names (member and objectName).
class PasswordImport_frm : public Form {
    Q_OBJECT
public:
    explicit PasswordImport_frm(Password_frm &main);

    // Makes the settings window's "&Import Passwords" run the import, its help branch included.
    static void attach(QPushButton *cmdImport, Password_frm &main);

    // The import: the user chooses a file, then this window opens for it; the settings window
    // stays hidden until the window closes. Returns when it has closed.
    static void run(Password_frm &main, QWidget *settings);

    // The items of lstEntries: entry lines in the list form, in file order.
    const std::vector<std::string> &entries() const { return m_lines; }
    bool inListLayout() const { return m_listLayout; }

    QLabel *lblEnterPassword = nullptr;
    QLineEdit *txtImportPassword = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QListView *lstEntries = nullptr;
    QPushButton *cmdAll = nullptr;
    QPushButton *cmdNone = nullptr;
    QPushButton *cmdFinished = nullptr;
    QLineEdit *txtImportPath = nullptr; // hidden: the file to import

private:
    void buildControls();
    void showListLayout();
    void centreOnScreen();
    void onOKClicked();
    void onFinishedClicked();
    // Says why the file is not listed ("Can't Import"; the wrong-password text by default), and
    // gives the password box the focus for another try.
    void refuse(const QString &why = {});

    QPointer<Password_frm> m_main;
    std::vector<std::string> m_lines;
    // Entry lines of the file left out by the entry-line rules (the final report counts them).
    std::size_t m_skipped = 0;
    EntryListModel *m_model = nullptr;
    bool m_listLayout = false;
};

} // namespace kv
