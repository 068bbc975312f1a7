#pragma once

#include <cstdint>
#include <string>

// The HRESULT values CreateShortcut returns, how a failing file operation's errno becomes one,
// and a description a user can read (for the installer's message).
namespace kv::shortcut {

inline constexpr int32_t kOk = 0;
inline constexpr int32_t kFail = static_cast<int32_t>(0x80004005);
inline constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057);
inline constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x8007000E);

// HRESULT_FROM_WIN32: facility 7, severity bit set.
constexpr int32_t fromWin32(uint32_t code)
{
    return code == 0 ? kOk : static_cast<int32_t>((code & 0xFFFF) | 0x80070000u);
}

inline constexpr uint32_t kErrorPathNotFound = 3;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorDiskFull = 112;
inline constexpr uint32_t kErrorFilenameExcedRange = 206;

// The HRESULT of a file operation that failed with this errno; E_FAIL for errors Windows has
// no counterpart for.
int32_t fromErrno(int error);

// "access denied (0x80070005)" and the like; the number alone for codes not known here.
std::string describe(int32_t result);

} // namespace kv::shortcut
