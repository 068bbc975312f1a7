#pragma once

#include <cstdint>
#include <optional>

namespace kv::kde {

// The keyboard layout in effect on KDE Plasma (Wayland), as KWin tells it over D-Bus: the index
// of the layout among the keymap's groups. KWin answers only where the user has more than one
// layout; nullopt then, or when it does not answer.
std::optional<std::uint32_t> kwinActiveLayout();

} // namespace kv::kde
