#pragma once

class QWidget;

namespace kv {

class Password_frm;

// "Print Password &File" (cmdPrint) of the settings window: prints the main window's entry list
// (description, user ID and password of every entry, in clear) on a printer the user picks.
class PrintButton {
public:
    // The click. cmdPrint's own window decides help mode; cmdClose, the settings window's OK
    // button, has the focus afterwards (nullptr: none to give it to).
    static void click(Password_frm &main, QWidget *cmdPrint, QWidget *cmdClose);

    // The page set-up of every printout: Letter, portrait, "Times New Roman" 10 pt.
    static const char *const kFontName;
    static constexpr double kFontSize = 10;
};

} // namespace kv
