#pragma once

#include "core/Form.h"

#include <array>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace kv
{

// The tips window: six short topics, one shown at a time, picked with option buttons. Opened
// and closed through the main window's "Show Tips Screen"; it does not keep the user from the
// main window. Whenever it closes, the main window's description box gets the focus.
class Tips_frm : public Form
{
    Q_OBJECT
public:
    explicit Tips_frm(QWidget *parent = nullptr);

    // The text of topic 0 to 5, its lines joined by line breaks.
    static QString topicText(int topic);

    QPushButton *cmdClose = nullptr;
    QGroupBox *Frame1 = nullptr;
    std::array<QRadioButton *, 6> Option1 {};
    QLabel *Label1 = nullptr;
    QPlainTextEdit *txtTips = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showSelectedTopic();
    void onCloseClicked();
};

} // namespace kv
