#pragma once

#include "core/platform/CapsLockState.h"

namespace kv::portal {

// Whether Caps Lock was on at the last key that reached a window of this program, as the
// desktop reported it with that key. On a Wayland desktop no program can read the keyboard's
// state otherwise; the user who unlocked Keyvane and picked an entry by keyboard has told it.
// Unknown until the first key.
class CapsLockWatch : public CapsLockState {
public:
    // Watches every key event of the application, for as long as it lives.
    CapsLockWatch();

    std::optional<bool> capsLocked() override { return m_locked; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<bool> m_locked;
};

} // namespace kv::portal
