#pragma once

#include "core/platform/CapsLockState.h"

#include <QAbstractNativeEventFilter>

typedef struct _XDisplay Display;

namespace kv::x11 {

// Caps Lock from the X server's keyboard state (XkbGetState), followed through the XKB state
// notifications that arrive on the toolkit's own connection. Nothing is asked before the first
// question, so the program's first window is never kept waiting for it.
class XkbCapsLock : public CapsLockState, public QAbstractNativeEventFilter {
public:
    // display: the toolkit's Xlib display (it outlives this object); null: never known.
    explicit XkbCapsLock(Display *display);
    ~XkbCapsLock() override;

    std::optional<bool> capsLocked() override;
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    bool start();
    std::optional<bool> readState();

    Display *m_display;
    bool m_started = false;
    int m_firstEvent = -1; // XKB's event code on the connection; -1 without XKB
    std::optional<bool> m_locked;
};

} // namespace kv::x11
