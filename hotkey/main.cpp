// kvhotkey: the resident Ctrl+Alt hotkey listener of the user's desktop entries, and the query
// of its state for one entry (used by the installer).
//
//   kvhotkey                                    serve the display in DISPLAY
//   kvhotkey --status NAME.desktop [--timeout MS]  wait for NAME's state, exit 0/2/3/4

#include "HotkeyListener.h"
#include "SpecialFolders.h"
#include "StatusQuery.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr int kDefaultTimeoutMs = 3000;
constexpr int kUsage = 64;

int usage()
{
    std::fputs("usage: kvhotkey [--status NAME.desktop [--timeout MS]]\n", stderr);
    return kUsage;
}

} // namespace

int main(int argc, char **argv)
{
    const auto folder = kv::shortcut::applicationsFolder();
    if (!folder) {
        std::fputs("kvhotkey: the home folder is unknown\n", stderr);
        return 1;
    }
    if (argc == 1)
        return kv::hotkey::HotkeyListener(*folder).run();

    if (argc < 3 || std::strcmp(argv[1], "--status") != 0)
        return usage();
    int timeoutMs = kDefaultTimeoutMs;
    if (argc == 5 && std::strcmp(argv[3], "--timeout") == 0) {
        const std::string_view text = argv[4];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), timeoutMs);
        if (error != std::errc() || end != text.data() + text.size() || timeoutMs < 0)
            return usage();
    } else if (argc != 3) {
        return usage();
    }
    return kv::hotkey::queryStatus(folder->string(), argv[2], timeoutMs);
}
