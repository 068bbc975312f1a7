#include "EntryScan.h"

#include "DesktopEntry.h"
#include "HotkeyStatus.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace kv::hotkey {

namespace {

constexpr std::uintmax_t kMaxEntrySize = 64 * 1024;

} // namespace

std::vector<ScannedEntry> scanEntries(const std::filesystem::path &folder)
{
    std::vector<ScannedEntry> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const auto &path = it->path();
        if (path.extension() != ".desktop")
            continue;
        ScannedEntry entry;
        entry.fileName = path.filename().string();
        const auto stamp = fileStamp(path.string());
        if (!stamp)
            continue; // gone since the listing
        entry.stamp = *stamp;
        std::error_code statError;
        if (std::filesystem::is_regular_file(path, statError)
            && std::filesystem::file_size(path, statError) <= kMaxEntrySize && !statError) {
            std::ifstream in(path, std::ios::binary);
            const std::string text {
                std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (const auto parsed = shortcut::parseDesktopEntry(text)) {
                entry.exec = parsed->exec;
                if (!parsed->hidden)
                    entry.key = parsed->hotkey;
            }
        }
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(),
        [](const ScannedEntry &a, const ScannedEntry &b) { return a.fileName < b.fileName; });
    return entries;
}

} // namespace kv::hotkey
