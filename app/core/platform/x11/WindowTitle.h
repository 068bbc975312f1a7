#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::x11 {

// How an X window's title property is encoded: _NET_WM_NAME is UTF8_STRING; WM_NAME is
// STRING (ISO 8859-1) or COMPOUND_TEXT, and rarely anything else.
enum class TitleEncoding { Utf8, Latin1, CompoundText, Other };

// The title as UTF-8. Compound text is read where it stays in its initial Latin-1 set (no
// escape sequence, which would switch to another character set); otherwise, and for any other
// encoding, the title is unknown (empty). Bytes after a NUL (a list of texts) are not part of
// the title.
std::string titleText(TitleEncoding encoding, std::string_view bytes);

// The longest title read, in bytes; a longer one is cut (only to match entries against it).
inline constexpr std::size_t kTitleLimit = 4096;

} // namespace kv::x11
