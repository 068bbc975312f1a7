#pragma once

#include "core/Form.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kv::installer {

// The installer's first window: the licence agreement. "I &Agree" goes on to the setup window;
// "I &Disagree" ends the installer. These two are its only ways out.
class Disclaimer_frm : public Form {
    Q_OBJECT
public:
    explicit Disclaimer_frm(QWidget *parent = nullptr);

    // The licence the installer shows.
    static QString licenceText();

    QPlainTextEdit *Text1 = nullptr;
    QPushButton *cmdClose = nullptr;
    QPushButton *cmdAgree = nullptr;
    QLabel *Picture1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void agree();

    bool m_answered = false;
};

} // namespace kv::installer
