#pragma once

#include "Desktop.h"
#include "FocusFlipper.h"

#include <QString>

class QProcess;

namespace kv::e2e
{

// The keystroke sender in its own process on the desktop (kv_keysdriver), spoken to one
// command line at a time.
class KeysDriver
{
public:
    // args: the driver's, e.g. {"--wayland"} for the virtual keyboard sender.
    explicit KeysDriver(Desktop &desktop, const QStringList &args = {});
    bool isReady() const { return m_process != nullptr; }

    // Sends a command and waits for its answer line ("" when none came).
    QString command(const QString &line, int timeoutMs = 60000);
    // Sends a command without waiting; collect the answer with answer().
    void post(const QString &line);
    QString answer(int timeoutMs = 60000);

private:
    QProcess *m_process = nullptr;
};

class TargetWindow;

// A 40-character password (repeated as asked) typed by the guarded sender into the first window
// while the focus flips to the second at its first key and back and forth every 20 ms, in as
// many runs as asked.
//
// keyInFlight: the desktop gives a client no way to make its look at the focus and its key one
// step (Wayland), so the one key sent after the last look may reach the second window when the
// compositor moved the focus in between; it must be exactly the next character, and nothing
// after it. Without it, the second window must receive nothing.
struct FlipRuns {
    int stopped = 0; // the sender stopped, and the second window received nothing
    int stoppedAfterKeyInFlight = 0; // the sender stopped; the key in flight reached the second
    int whole = 0; // the flips came after the last key: all of it typed
    QString failure; // what went wrong in the first run that failed; empty when none did
};
FlipRuns typeWhileTheFocusFlips(Desktop &desktop, KeysDriver &driver, FocusFlipper::Kind kind,
                                const TargetWindow &first, const TargetWindow &second, int runs,
                                int repeats = 1, bool keyInFlight = false);

} // namespace kv::e2e
