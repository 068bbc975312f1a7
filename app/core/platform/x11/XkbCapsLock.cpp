#include "core/platform/x11/XkbCapsLock.h"

#include <QCoreApplication>

#include <X11/XKBlib.h>
#include <xcb/xcb.h>

namespace kv::x11 {

namespace {

// Where a state notification carries its locked modifiers: after the type, the XKB event type,
// the sequence number, the time, the device and three other modifier bytes.
constexpr int kLockedModsAt = 12;

} // namespace

XkbCapsLock::XkbCapsLock(Display *display)
    : m_display(display)
{
}

XkbCapsLock::~XkbCapsLock()
{
    if (m_started && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool XkbCapsLock::start()
{
    if (m_started)
        return m_firstEvent >= 0;
    m_started = true;
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!m_display
        || !XkbQueryExtension(m_display, &opcode, &m_firstEvent, &error, &major, &minor)) {
        m_firstEvent = -1;
        return false;
    }
    // The toolkit selects the state notifications for its own keyboard handling already;
    // selecting the lock changes as well costs nothing and does not depend on that.
    XkbSelectEventDetails(m_display, XkbUseCoreKbd, XkbStateNotify, XkbModifierLockMask,
                          XkbModifierLockMask);
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
    return true;
}

std::optional<bool> XkbCapsLock::readState()
{
    XkbStateRec state {};
    if (XkbGetState(m_display, XkbUseCoreKbd, &state) != Success)
        return std::nullopt;
    return (state.locked_mods & LockMask) != 0;
}

std::optional<bool> XkbCapsLock::capsLocked()
{
    if (!m_started && start())
        m_locked = readState();
    return m_locked;
}

bool XkbCapsLock::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (m_firstEvent < 0 || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // Every XKB event shares one code; the second byte says which (XkbStateNotify), and the
    // locked modifiers are at their fixed place in it.
    if ((event->response_type & 0x7F) != m_firstEvent || event->pad0 != XkbStateNotify)
        return false;
    const auto *bytes = reinterpret_cast<const unsigned char *>(event);
    const bool locked = (bytes[kLockedModsAt] & LockMask) != 0;
    if (m_locked != locked) {
        m_locked = locked;
        emit changed();
    }
    return false;
}

} // namespace kv::x11
