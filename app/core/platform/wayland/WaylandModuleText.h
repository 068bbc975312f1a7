#pragma once

#include <cstddef>
#include <string>

namespace kv::wayland_module {

// A kv_wayland_text_sink that appends the module's text to the std::string it is given.
inline void appendText(void *text, const char *bytes, std::size_t length)
{
    static_cast<std::string *>(text)->append(bytes, length);
}

} // namespace kv::wayland_module
