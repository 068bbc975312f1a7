#pragma once

#include "core/Form.h"

class QLabel;
class QPushButton;

namespace kv {

// The unsupported-system window: tells the user which systems the program works on. The
// start-up sequence shows it modal and ends the program when it closes.
class UnknownOS_frm : public Form
{
    Q_OBJECT
public:
    explicit UnknownOS_frm(QWidget *parent = nullptr);

    // Shows a new window modal and returns once the user has closed it.
    static void showModal();

    QLabel *Picture1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *lblWeb = nullptr;
    QLabel *Label5 = nullptr;
    // Why this desktop cannot be served, where the sender can tell; absent otherwise.
    QLabel *lblReason = nullptr;
    QPushButton *cmdOK = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace kv
