#pragma once

#include "core/platform/x11/KeyboardMap.h"

#include <optional>
#include <utility>
#include <vector>

namespace kv::notation {
struct Stroke;
}

namespace kv::x11 {

// Where each stroke of a text is typed, decided before any key moves: on the key of the
// current layout that produces its symbol (the stroke's alternative where the symbol has
// none), else on a spare keycode lent the symbol for the stroke.
class StrokePlan {
public:
    struct Planned {
        KeyboardMap::Placement placement;
        KeySym borrowed = NoSymbol; // put on a spare key for this stroke
        bool alt = false;
    };
    // A run of strokes that share one borrowing of the spare keys: their symbols are lent in
    // one update, and within the run a keycode keeps its meaning, so a client that reads the
    // map late still reads the right one.
    struct Run {
        std::size_t begin = 0;
        std::size_t end = 0; // one past the run's last stroke
        std::vector<std::pair<KeyCode, KeySym>> borrowed; // empty: the run borrows nothing
    };

    // nullopt when a stroke cannot be typed: no key has its symbol and there is no spare key,
    // or it holds Alt where no key holds the Alt modifier (altKey 0).
    static std::optional<StrokePlan> make(const KeyboardMap &map,
                                          const std::vector<notation::Stroke> &strokes,
                                          KeyCode altKey);

    // The run that starts at stroke `begin`: as long as its symbols fit the spare keys. Gives
    // its borrowing strokes their spare key.
    Run runFrom(std::size_t begin);
    std::size_t size() const { return m_strokes.size(); }
    const Planned &operator[](std::size_t i) const { return m_strokes[i]; }

private:
    std::vector<Planned> m_strokes;
    std::vector<KeyCode> m_spare;
};

} // namespace kv::x11
