#include "EntryScan.h"

#include "DesktopEntry.h"
#include "HotkeyStatus.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::hotkey {

namespace {

constexpr std::size_t kMaxEntrySize = 64 * 1024;

// The entry file's text, or why it cannot be had. A file of another type is no entry at all
// (an empty text with no reason). Only the user's own entries are read: a file of another
// user, even reached through a link of the user's, says what that user wants started.
std::string readEntry(const std::filesystem::path &path, std::string &problem)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENXIO)
            problem = std::string("it cannot be read (") + std::strerror(errno) + ")";
        return {};
    }
    std::string text;
    struct stat info { };
    bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (regular && info.st_uid != ::geteuid()) {
        problem = "it belongs to another user";
        regular = false;
    }
    for (char block[4096]; regular;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            problem = std::string("it cannot be read (") + std::strerror(errno) + ")";
        else if (text.size() + static_cast<std::size_t>(got) > kMaxEntrySize)
            problem = "it is larger than 64 KiB"; // or never ends, as some system files
        else if (got > 0)
            text.append(block, static_cast<std::size_t>(got));
        if (got <= 0 || !problem.empty())
            break;
    }
    ::close(fd);
    return problem.empty() ? text : std::string();
}

bool isProgramFile(const std::string &path)
{
    // Folders can pass the X_OK test as well, so the file type is checked too.
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)
        && ::access(path.c_str(), X_OK) == 0;
}

// The desktop-entry rule for Exec's program: a full path as it is, a bare name looked up in
// PATH (its empty and relative parts name no folder the listener can vouch for).
std::optional<std::string> programPath(const std::string &program, std::string &problem)
{
    if (program.empty())
        return std::nullopt;
    if (program.front() == '/')
        return program;
    if (program.find('/') != std::string::npos) {
        problem = "its program " + program + " is a relative path";
        return std::nullopt;
    }
    const char *path = std::getenv("PATH");
    for (std::string_view rest = path ? path : ""; !rest.empty();) {
        // Without a colon substr takes the whole rest, so the last part needs no special case. For
        // /usr/bin:bin:/opt the folders tried are /usr/bin and /opt.
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (folder.empty() || folder.front() != '/')
            continue;
        const std::string candidate = std::string(folder) + "/" + program;
        if (isProgramFile(candidate))
            return candidate;
    }
    problem = "its program " + program + " is not found in PATH";
    return std::nullopt;
}

} // namespace

std::vector<ScannedEntry> scanEntries(const std::filesystem::path &folder)
{
    std::vector<ScannedEntry> entries;
    std::error_code error;
    // The error code forms do not throw: a listing that fails part-way ends the loop and keeps the
    // entries found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const auto &path = it->path();
        if (path.extension() != ".desktop")
            continue;
        ScannedEntry entry;
        entry.fileName = path.filename().string();
        // Taken before the read, so a file changed in between carries the older stamp and does not
        // pass as read in its new state.
        const auto stamp = fileStamp(path.string());
        if (!stamp)
            continue; // gone since the listing
        entry.stamp = *stamp;
        const std::string text = readEntry(path, entry.problem);
        if (const auto parsed = shortcut::parseDesktopEntry(text)) {
            if (const auto program = programPath(parsed->exec.front(), entry.problem)) {
                entry.exec = parsed->exec;
                entry.exec.front() = *program;
            }
            // A hidden entry keeps its program but gets no key, so it counts as one without a
            // hotkey.
            if (!parsed->hidden)
                entry.key = parsed->hotkey;
        }
        entries.push_back(std::move(entry));
    }
    // Folder order is not defined, and the listener gives a key wanted twice to the first entry,
    // so sorting makes the winner the same on each scan.
    std::sort(entries.begin(), entries.end(),
              [](const ScannedEntry &a, const ScannedEntry &b) { return a.fileName < b.fileName; });
    return entries;
}

} // namespace kv::hotkey
