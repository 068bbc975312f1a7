#pragma once

#include <cstdint>

// The shortcut library's one export. Callers link it or bind it by name at run time
// (dlopen + dlsym("CreateShortcut"), cast to CreateShortcutFn).
//
// folder:   special-folder identifier; only the low 16 bits count. 2: the user's applications
//           (programs menu), 0: the desktop, 7: the programs started at login. Anything else
//           gives E_FAIL and creates nothing.
// linkName: file name of the shortcut inside that folder, e.g. "Keyvane.lnk" (written as
//           "Keyvane.desktop"). A plain file name: no "/", not "." or "..".
// target:   full path of the program the shortcut starts.
// hotkey:   its first character becomes the Ctrl+Alt hotkey; an empty text means none.
// Texts are single-byte Western code-page (1252) strings.
//
// The result is an HRESULT (see ShortcutResult.h for names and descriptions): 0 (S_OK) on
// success; 0x80004005 (E_FAIL) when the folder is unknown or cannot be found; 0x80070057
// (E_INVALIDARG) for a text a shortcut cannot hold; 0x800700CE when the file name is longer
// than 255 bytes or the whole path longer than 4095 bytes (in UTF-8); 0x8007xxxx with the
// matching Windows error code when a file operation fails (0x80070005 access denied,
// 0x80070003 path not found, 0x80070070 disk full, ...). On failure nothing is left behind
// except folders that were created on the way.
extern "C" int32_t CreateShortcut(
    int32_t folder, const char *linkName, const char *target, const char *hotkey);

using CreateShortcutFn = int32_t (*)(int32_t, const char *, const char *, const char *);
