#pragma once

#include "core/Form.h"

#include <array>
#include <cstddef>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kv
{

struct Holders;

// The program or web page an entry opens before its keystrokes are typed: the user picks a
// program file or types a web address. The window works on the main window's target holders
// (txtProgOrWeb, txtProgPath): the kind changes as soon as an option is clicked, the path when
// the window closes through "&Close".
class Program_frm : public Form
{
    Q_OBJECT
public:
    // The longest target path or address a stored entry line can carry (see EntryLine.h).
    static const std::size_t kMaxTargetLength;

    Program_frm(Holders &holders, QWidget *parent = nullptr);

    // Opens a new window for the holders, modal, and returns once it has closed.
    static void showModal(Holders &holders, QWidget *owner = nullptr);

    QGroupBox *fraProgOrWeb = nullptr;
    std::array<QRadioButton *, 2> optProgOrWeb {}; // 0 "Load a Program", 1 "Load a Web Page"
    QPushButton *cmdClose = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QPushButton *cmdClear = nullptr;
    QLineEdit *txtProgram = nullptr;
    QLabel *lblProgOrWeb = nullptr;

protected:
    // A close from the window manager is "&Close": the path or address typed is kept (or
    // refused with its message), not dropped.
    void closeEvent(QCloseEvent *event) override;

private:
    void onOptionClicked(int index);
    void onBrowse();
    void onClear();
    void onClose();
    bool refusedAddress(const QString &text) const;

    Holders &m_holders;
};

} // namespace kv
