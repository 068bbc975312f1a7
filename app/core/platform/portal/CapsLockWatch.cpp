#include "core/platform/portal/CapsLockWatch.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace kv::portal {

namespace {

// The key events' native modifiers are the keymap's modifier mask, in which Lock is always the
// second of the real modifiers.
constexpr quint32 kLockMask = 1u << 1;

} // namespace

CapsLockWatch::CapsLockWatch()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool CapsLockWatch::eventFilter(QObject *, QEvent *event)
{
    // A release carries the state the key left behind: the Caps Lock key's own release has the
    // new lock state.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        const bool locked = (key->nativeModifiers() & kLockMask) != 0;
        if (key->nativeScanCode() != 0 && m_locked != locked) {
            m_locked = locked;
            emit changed();
        }
    }
    return false;
}

} // namespace kv::portal
