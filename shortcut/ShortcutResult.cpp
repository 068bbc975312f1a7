/*
 * Turns errno values into HRESULTs and HRESULTs into text by searching two constant tables from
 * the top. Each code the first table can produce has a row in the second, so a new errno row with
 * a new code needs a description too, or users see the bare number.
 */
#include "ShortcutResult.h"

#include <cerrno>
#include <cstdio>

namespace kv::shortcut {

namespace {

// win32 holds the plain Windows code; fromWin32 makes it an HRESULT at lookup.
struct ErrnoCode {
    int error;
    uint32_t win32;
};

// The Windows error the same failure gives there.
constexpr ErrnoCode kErrnoCodes[] = {
    {EACCES, kErrorAccessDenied},
    {EPERM, kErrorAccessDenied},
    {EISDIR, kErrorAccessDenied},   // writing over a folder is refused as access denied there
    {ENOENT, kErrorPathNotFound},
    {ENOTDIR, kErrorPathNotFound},
    {ELOOP, kErrorPathNotFound},
    {ENOSPC, kErrorDiskFull},
    {EDQUOT, 1295},                 // ERROR_DISK_QUOTA_EXCEEDED
    {ENAMETOOLONG, kErrorFilenameExcedRange},
    {EROFS, 19},                    // ERROR_WRITE_PROTECT
    {EIO, 29},                      // ERROR_WRITE_FAULT
    {EMFILE, 4},                    // ERROR_TOO_MANY_OPEN_FILES
    {ENFILE, 4},
    {EBUSY, 32},                    // ERROR_SHARING_VIOLATION
    {ETXTBSY, 32},
    {EFBIG, 223},                   // ERROR_FILE_TOO_LARGE
    {EXDEV, 17},                    // ERROR_NOT_SAME_DEVICE
};

// Here result is the complete HRESULT, and text has no number, since describe adds it.
struct Description {
    int32_t result;
    const char *text;
};

constexpr Description kDescriptions[] = {
    {kOk, "success"},
    {kFail, "the folder could not be found"},
    {kInvalidArgument, "the name, target or hotkey cannot be held by a shortcut"},
    {kOutOfMemory, "out of memory"},
    {fromWin32(kErrorAccessDenied), "access denied"},
    {fromWin32(kErrorPathNotFound), "path not found"},
    {fromWin32(kErrorDiskFull), "the disk is full"},
    {fromWin32(1295), "the disk quota is exceeded"},
    {fromWin32(kErrorFilenameExcedRange), "the file name or path is too long"},
    {fromWin32(19), "the medium is read-only"},
    {fromWin32(29), "the device cannot be written"},
    {fromWin32(4), "too many open files"},
    {fromWin32(32), "the file is in use"},
    {fromWin32(223), "the file is too large"},
    {fromWin32(17), "the file cannot be moved to another disk"},
};

} // namespace

// EACCES gives code 5 and so 0x80070005. Several errnos share a code, so the way back is not
// unique. An error of 0 is in no row and gives kFail: callers must test for success themselves.
int32_t fromErrno(int error)
{
    if (error == ENOMEM)
        return kOutOfMemory;
    for (const auto &entry : kErrnoCodes)
        if (entry.error == error)
            return fromWin32(entry.win32);
    return kFail;
}

std::string describe(int32_t result)
{
    // The number takes 11 bytes: "0x", eight digits and the closing null.
    char number[16];
    std::snprintf(number, sizeof number, "0x%08X", static_cast<uint32_t>(result));
    for (const auto &entry : kDescriptions)
        if (entry.result == result)
            return std::string(entry.text) + " (" + number + ")";
    return std::string("error ") + number;
}

} // namespace kv::shortcut
