#pragma once

#include "core/Form.h"

class QPlainTextEdit;
class QPushButton;

namespace kv {

struct Holders;

// The agreement window: the terms of use. While a first run is in progress (chkFistTimeSetup)
// it must be answered with "I &Agree" or "I &Disagree"; at any other time it is a plain viewer.
class Disclaimer_frm : public Form
{
    Q_OBJECT
public:
    // The window reads and writes the main window's state it is given.
    explicit Disclaimer_frm(Holders &holders, QWidget *parent = nullptr);

    // Shows the open agreement window, or creates and shows a new one (modeless).
    static Disclaimer_frm *showWindow(Holders &holders);
    // Our terms of use.
    static QString agreementText();

    QPlainTextEdit *Text1 = nullptr;
    QPushButton *cmdClose = nullptr;
    QPushButton *cmdDisagree = nullptr;
    QPushButton *cmdAgree = nullptr;

signals:
    // "I &Disagree": the user refused the terms on the first run. Emitted before the window
    // closes; the program ends.
    void disagreed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void agree();
    void disagree();

    Holders &m_holders;
    bool m_answered = false;
};

} // namespace kv
