#pragma once

#include <cstddef>
#include <string_view>

namespace kv
{

// The password file's lines: they end in CR LF, CR or LF, and a terminator at the very end
// opens no further line. Calls visit(number, line) for each line in order, numbered from 1,
// until visit returns false. Returns false when visit stopped it.
template <typename Visit>
bool forEachLine(std::string_view bytes, Visit visit)
{
    std::size_t start = 0;
    std::size_t number = 0;
    while (start < bytes.size()) {
        std::size_t end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        if (!visit(++number, bytes.substr(start, end - start)))
            return false;
        if (end == bytes.size())
            break;
        start = end + 1;
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n')
            ++start;
    }
    return true;
}

} // namespace kv
