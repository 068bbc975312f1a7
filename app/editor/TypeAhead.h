#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kv::editor
{

// The type-ahead search of the entry list. Keys typed in quick succession build a prefix that
// selects the first entry whose description starts with it (ignoring case); the key that began
// the run, typed again, cycles through the entries starting with it. The window owns the
// 500 ms timer: every key (re)starts it, and its firing is reported through timerFired().
class TypeAhead
{
public:
    // c is the key's character: capital letters for letter keys, digits for digit keys.
    // Returns the entry to select; the selection is unchanged when nothing matches. After
    // every key the window restarts its timer with a full 500 ms.
    std::optional<std::size_t> key(
        char c, const std::vector<std::string> &lines, std::optional<std::size_t> selected);
    // The timer ran out: the typed prefix is forgotten (the run's first key is kept) and the
    // window stops its timer.
    void timerFired() { m_typedPrefix.clear(); }

    const std::string &lastKey() const { return m_lastKey; }
    const std::string &typedPrefix() const { return m_typedPrefix; }

private:
    std::string m_lastKey;
    std::string m_typedPrefix;
};

} // namespace kv::editor
