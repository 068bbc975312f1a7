// CreateShortcut on Windows: a shell link (.lnk) written through the shell link object, exactly
// as the installer expects it there. Exported undecorated through vanecut.def.

#include <windows.h>

#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdint>
#include <cstring>

namespace {

// Hotkey modifiers of the shell link: Ctrl+Alt in the high byte.
constexpr WORD kCtrlAlt = (HOTKEYF_CONTROL | HOTKEYF_ALT) << 8;

// Steps 7 to 11: the link object, its target and hotkey, saved at the full path.
HRESULT saveLink(const char *fullPath, const char *target, const char *hotkey)
{
    IShellLinkA *link = nullptr;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
        IID_IShellLinkA, reinterpret_cast<void **>(&link));
    if (FAILED(result))
        return result;
    result = link->SetPath(target);
    if (SUCCEEDED(result) && hotkey[0] != '\0')
        result = link->SetHotkey(static_cast<WORD>(kCtrlAlt + static_cast<unsigned char>(hotkey[0])));
    if (SUCCEEDED(result)) {
        IPersistFile *file = nullptr;
        result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file));
        if (SUCCEEDED(result)) {
            WCHAR widePath[MAX_PATH];
            if (MultiByteToWideChar(CP_ACP, 0, fullPath, -1, widePath, MAX_PATH) == 0)
                result = HRESULT_FROM_WIN32(GetLastError());
            else
                result = file->Save(widePath, TRUE);
            file->Release();
        }
    }
    link->Release();
    return result;
}

} // namespace

// Folder path, "\" and link name must fit in MAX_PATH bytes with the terminating NUL; a longer
// one returns HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE) and creates nothing.
extern "C" int32_t __stdcall CreateShortcut(
    int32_t folder, const char *linkName, const char *target, const char *hotkey)
{
    if (linkName == nullptr || target == nullptr || hotkey == nullptr)
        return E_INVALIDARG;
    IMalloc *allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)))
        return E_FAIL;
    LPITEMIDLIST items = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, folder & 0xFFFF, &items))) {
        allocator->Release();
        return E_FAIL;
    }
    char fullPath[MAX_PATH] = {};
    const bool found = SHGetPathFromIDListA(items, fullPath);
    allocator->Free(items);
    allocator->Release();
    if (!found)
        return E_FAIL;

    size_t length = std::strlen(fullPath);
    const bool needsSeparator = length == 0 || fullPath[length - 1] != '\\';
    if (length + (needsSeparator ? 1 : 0) + std::strlen(linkName) + 1 > MAX_PATH)
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    if (needsSeparator)
        fullPath[length++] = '\\';
    std::strcpy(fullPath + length, linkName);

    CoInitialize(nullptr);
    const HRESULT result = saveLink(fullPath, target, hotkey);
    CoUninitialize();
    return result;
}
