#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kv::editor
{

// The entry list as the rules see it: entry lines in display order and the one selected entry
// (single selection).
struct EntryList {
    std::vector<std::string> lines;
    std::optional<std::size_t> selected;

    bool operator==(const EntryList &) const = default;
};

} // namespace kv::editor
