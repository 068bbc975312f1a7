// Reads back what vanecut.dll writes, through the shell link interface: lnkcheck PATH\vanecut.dll
// Prints one line per check and exits 1 when any failed.

#include <windows.h>

#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using CreateShortcutFn = int32_t(__stdcall *)(int32_t, const char *, const char *, const char *);

// Only ever counted up, by check(). main turns it into the exit code at the very end, so a failed
// check does not stop the later ones.
int g_failures = 0;

// Records the outcome and returns either way; a caller whose next steps depend on the result must
// test it again itself, as main does for the bound function.
void check(bool ok, const char *what, const std::string &detail = {})
{
    std::printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", what, detail.empty() ? "" : ": ", detail.c_str());
    if (!ok)
        ++g_failures;
}

std::string hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

// The defaults stand for a link that could not be read. A hotkey of 0 is also the right answer for
// a link without one, so only loaded tells the two apart.
struct Link {
    bool loaded = false;
    std::string target;
    WORD hotkey = 0;
};

// COM must already be initialised on the calling thread. Failures at any step come back as loaded
// == false, and the interfaces obtained are released on the way out.
Link readLink(const std::string &path)
{
    Link result;
    IShellLinkA *link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
            reinterpret_cast<void **>(&link))))
        return result;
    IPersistFile *file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))) {
        WCHAR wide[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
        if (SUCCEEDED(file->Load(wide, STGM_READ))) {
            char target[MAX_PATH] = {};
            // SLGP_RAWPATH asks for the path as stored in the link. The buffer starts zeroed, so
            // result.target is a valid, possibly empty string even when GetPath fails.
            result.loaded = SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH))
                && SUCCEEDED(link->GetHotkey(&result.hotkey));
            result.target = target;
        }
        file->Release();
    }
    link->Release();
    return result;
}

// Ignores case, since Windows paths that differ only in case normally name the same file.
bool sameText(const std::string &a, const std::string &b)
{
    return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: lnkcheck PATH\\vanecut.dll\n", stderr);
        return 2;
    }
    HMODULE library = LoadLibraryA(argv[1]);
    // A library that did not load and an export that was not found both end as null, so the one
    // check below covers both.
    const auto create = library
        ? reinterpret_cast<CreateShortcutFn>(
              reinterpret_cast<void *>(GetProcAddress(library, "CreateShortcut")))
        : nullptr;
    check(create != nullptr, "CreateShortcut bound by its undecorated name");
    if (!create)
        return 1;

    char programs[MAX_PATH] = {};
    check(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PROGRAMS, nullptr, 0, programs)),
        "Start-menu programs folder", programs);
    const std::string linkPath = std::string(programs) + "\\Keyvane.lnk";
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    char dll[MAX_PATH] = {};
    GetModuleFileNameA(library, dll, MAX_PATH);
    // readLink needs COM here in main. The library's own CoInitialize and CoUninitialize nest
    // inside this pair and leave it standing.
    CoInitialize(nullptr);

    struct Case {
        const char *what;
        const char *target;
        const char *hotkey;
        // The link's hotkey word: modifiers in the high byte, key in the low one. Ctrl (0x02) +
        // Alt (0x04) gives 0x06 and 'P' is 0x50, hence 0x0650.
        WORD expected;
    };
    // Order matters, because the cases all write the same Keyvane.lnk. The empty hotkey after "P"
    // shows that the old key is not carried over, and the last case changes both target and key to
    // prove replacement.
    const Case cases[] = {
        {"hotkey \"P\"", self, "P", 0x0650},
        {"empty hotkey", self, "", 0},
        {"hotkey \"PQ\" uses its first character", self, "PQ", 0x0650},
        {"second call replaces the first", dll, "Q", 0x0651},
    };
    for (const auto &c : cases) {
        const int32_t result = create(2, "Keyvane.lnk", c.target, c.hotkey);
        check(result == S_OK, c.what, "result " + hex(static_cast<uint32_t>(result)));
        const Link link = readLink(linkPath);
        check(link.loaded, "  Keyvane.lnk read back", linkPath);
        check(sameText(link.target, c.target), "  target", link.target);
        check(link.hotkey == c.expected, "  hotkey", hex(link.hotkey));
    }

    const std::string invalidPath = std::string(programs) + "\\Invalid.lnk";
    const int32_t invalid = create(0x00FF, "Invalid.lnk", self, "P");
    check(invalid == static_cast<int32_t>(E_FAIL), "invalid folder gives E_FAIL",
        hex(static_cast<uint32_t>(invalid)));
    // Looks in the current folder too, where a bare link name would land if the folder path were
    // left out.
    check(GetFileAttributesA(invalidPath.c_str()) == INVALID_FILE_ATTRIBUTES
            && GetFileAttributesA("Invalid.lnk") == INVALID_FILE_ATTRIBUTES,
        "  and creates no file");

    // 300 + 4 = 304 characters already exceed MAX_PATH (260) whatever the length of the programs
    // folder.
    const std::string longName = std::string(300, 'k') + ".lnk";
    const int32_t tooLong = create(2, longName.c_str(), self, "P");
    check(tooLong == static_cast<int32_t>(HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE)),
        "path longer than 260 bytes", hex(static_cast<uint32_t>(tooLong)));

    CoUninitialize();
    std::printf("%s\n", g_failures == 0 ? "all checks passed" : "some checks FAILED");
    return g_failures == 0 ? 0 : 1;
}
