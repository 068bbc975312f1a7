#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QProcess;

namespace kv::e2e {

// A window as the desktop names it: an X window id (xdotool), or a sway container id.
using WindowId = unsigned long;

// What a journey needs of any desktop to start programs, find their windows and focus them:
// the private X desktop and the sway desktop both offer it.
class Desktop {
public:
    virtual ~Desktop() = default;

    enum class Output { Discard, Pipe };
    // Starts a program on this desktop; it is owned by the desktop and stopped at tear-down
    // unless it ended earlier. nullptr when it could not start. Its standard error goes to the
    // test's; its standard input and output are pipes only when asked for.
    virtual QProcess *start(const QString &program, const QStringList &args,
                            Output output = Output::Discard)
        = 0;

    enum class Match { Name, Class };
    // Waits for a visible window whose name (title) or class (app id) matches the regular
    // expression.
    virtual std::optional<WindowId> waitForWindow(const QString &pattern, Match by = Match::Name,
                                                  int timeoutMs = 10000) const = 0;
    // Raises and focuses the window and waits until it has the keyboard focus.
    virtual bool activate(WindowId window, int timeoutMs = 5000) const = 0;
};

} // namespace kv::e2e
