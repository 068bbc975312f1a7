#pragma once

#include "core/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::installer {

// The setup window: the install folder, the hotkey letter, and OK, which installs.
class Setup1_frm : public Form {
    Q_OBJECT
public:
    explicit Setup1_frm(QWidget *parent = nullptr);

    // Sets txtPath (with its tool tip) and txtJustPath to the folder, given with its final "/".
    void setInstallFolder(const QString &folder);
    // Creates the folder with its missing parents, private to the user (see
    // CreateInstallFolder). Returns 0 or the errno of why the folder cannot be used.
    int CreateNewDirectory(const QString &path);

    QWidget *Frame1 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *cmdChangeLocation = nullptr;
    QLineEdit *txtPath = nullptr;
    QLineEdit *txtJustPath = nullptr;
    QWidget *Frame2 = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *cboHotkey = nullptr;
    QPushButton *cmdExit = nullptr;
    QLabel *lblProgress = nullptr;
    QPushButton *cmdOK = nullptr;

    // The designed size (twips) of the client area.
    static constexpr int kWidth = 6975;
    static constexpr int kHeight = 4305;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void cmdChangeLocation_Click();
    void cmdExit_Click();
    void cmdOK_Click();
    bool askAbort();

    bool m_installing = false;
    bool m_leaving = false;
};

} // namespace kv::installer
