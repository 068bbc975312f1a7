#pragma once

#include "Desktop.h"

#include <QString>

class QProcess;

namespace kv::e2e {

// Takes the keyboard focus back and forth between two windows once the first one receives its
// first key (the focus-flipper script): to the second at once, back INTERVAL ms later, and so
// on. On sway the first window must be a kv_target whose title counts its keys.
class FocusFlipper {
public:
    enum class Kind { Sway, X11 };
    FocusFlipper(Desktop &desktop, Kind kind, WindowId first, WindowId second, int flips,
                 int intervalMs);
    // Watching for the first key.
    bool isReady() const { return m_ready; }
    // Waits until it is done: the number of flips made, 0 when no key arrived.
    int wait(int timeoutMs = 30000);

private:
    QProcess *m_process = nullptr;
    bool m_ready = false;
};

// The 40-character password the journeys type while the focus flips.
QString flipPassword();

} // namespace kv::e2e
