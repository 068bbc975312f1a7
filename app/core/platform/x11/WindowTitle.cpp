#include "core/platform/x11/WindowTitle.h"

#include <algorithm>

namespace kv::x11 {

std::string titleText(TitleEncoding encoding, std::string_view bytes)
{
    bytes = bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
    switch (encoding) {
    case TitleEncoding::Utf8:
        return std::string(bytes);
    case TitleEncoding::CompoundText:
        if (bytes.find('\x1b') != std::string_view::npos)
            return {};
        [[fallthrough]];
    case TitleEncoding::Latin1: {
        std::string out;
        out.reserve(bytes.size() * 2);
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80) {
                out += c;
            } else {
                out += char(0xC0 | (byte >> 6));
                out += char(0x80 | (byte & 0x3F));
            }
        }
        return out;
    }
    case TitleEncoding::Other:
        break;
    }
    return {};
}

} // namespace kv::x11
