#pragma once

#include "core/platform/SessionKind.h"

#include <optional>
#include <string>
#include <vector>

namespace kv {

// The toolkit ends the process with an abort when it can open no display. Where its platform is
// left to its default (QT_QPA_PLATFORM unset, no Wayland display named), the program asks for
// X11 with a windowless platform behind it, which always starts, and finds out afterwards
// whether the display opened. Asking the display server first would cost a connection of its
// own on every start. The toolkit's messages during its start are held meanwhile: passed on
// when the display opened, dropped for the one line that says why when it did not.
//
// Use: beforeStart(); the toolkit's application object made from argc() and argv(); then
// afterStart(). One check at a time. Both programs start through it; program names the one
// that starts in its lines.
class DisplayCheck {
public:
    DisplayCheck(int argc, char **argv, std::string program = "Keyvane");
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck &) = delete;
    DisplayCheck &operator=(const DisplayCheck &) = delete;

    // One line for the user when it is plain before the start that no window can be shown
    // (DISPLAY unset where X11 is the platform); nullopt when the program may go on. Holds the
    // toolkit's messages from here on when it goes on.
    std::optional<std::string> beforeStart();

    // The arguments to start the toolkit with: the program's own, and the platform choice.
    // Both stay valid as long as the check.
    int &argc() { return m_argc; }
    char **argv() { return m_argv.data(); }

    // After the toolkit's start: one line for the user when the display could not be opened,
    // else nullopt. Passes the held messages on, or drops them.
    std::optional<std::string> afterStart();

    // Writes the line, where there is one, to standard error; true when there was one, and the
    // program then ends with status 1.
    static bool refuses(const std::optional<std::string> &line);

private:
    void release(bool passHeldOn);

    std::string m_program;
    SessionFacts m_facts;
    bool m_fallback = false;
    bool m_holding = false;
    int m_argc;
    std::vector<char *> m_argv;
};

} // namespace kv
