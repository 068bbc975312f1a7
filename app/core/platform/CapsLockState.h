#pragma once

#include <QObject>

#include <optional>

namespace kv {

// Whether Caps Lock is on for the keys the user types into Keyvane's own windows, read the way
// the session allows (the XKB lock state on X11, the modifiers of the program's own key events
// on Wayland).
class CapsLockState : public QObject {
    Q_OBJECT
public:
    // On now; nullopt while it cannot be known (on Wayland until a key reached one of our
    // windows).
    virtual std::optional<bool> capsLocked() = 0;

signals:
    // The state may have changed: ask capsLocked() again.
    void changed();
};

} // namespace kv
