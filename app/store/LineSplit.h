#pragma once

#include <cstddef>
#include <string_view>

namespace kv {

// Calls visit(number, line) for each line of the bytes, numbered from 1, until it returns false.
// Lines end at CR LF, CR or LF; a terminator at the very end opens no further line. Returns
// false when visit stopped the walk.
template <typename Visit>
bool forEachLine(std::string_view bytes, Visit visit)
{
    std::size_t start = 0;
    std::size_t number = 0;
    while (start < bytes.size()) {
        std::size_t end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        const std::size_t lineEnd = end;
        if (end == bytes.size())
            end = std::string_view::npos;
        if (!visit(++number, bytes.substr(start, lineEnd - start)))
            return false;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n')
            ++start;
    }
    return true;
}

} // namespace kv
