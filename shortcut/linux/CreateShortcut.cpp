// CreateShortcut on a freedesktop system: the shortcut is a desktop entry in the special
// folder's XDG place, written atomically (a private temporary file in the same folder, synced,
// then renamed over the old entry).

#include "vanecut.h"

#include "DesktopEntry.h"
#include "ExecLine.h"
#include "ShortcutResult.h"
#include "SpecialFolders.h"
#include "store/Cp1252.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace kv::shortcut;

constexpr std::string_view kLinkSuffix = ".lnk";
constexpr std::string_view kEntrySuffix = ".desktop";

bool endsWithNoCase(std::string_view text, std::string_view suffix)
{
    if (text.size() < suffix.size())
        return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != suffix[i])
            return false;
    return true;
}

// The entry's file name: "X.lnk" is written as "X.desktop", other names as they are.
std::string entryFileName(std::string_view linkName)
{
    if (endsWithNoCase(linkName, kLinkSuffix))
        return std::string(linkName.substr(0, linkName.size() - kLinkSuffix.size()))
            + std::string(kEntrySuffix);
    return std::string(linkName);
}

// The name shown in menus: the file name without its extension.
std::string displayName(const std::string &fileName)
{
    if (fileName.ends_with(kEntrySuffix) && fileName.size() > kEntrySuffix.size())
        return fileName.substr(0, fileName.size() - kEntrySuffix.size());
    return fileName;
}

bool isPlainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

int writeAll(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

// Writes the text as the folder's file `name`, replacing an older one. Returns 0 or errno;
// on failure no temporary file is left.
int replaceFile(const std::filesystem::path &folder, const std::string &name,
    const std::string &text, mode_t mode)
{
    std::string temporary = (folder / ".vanecut-XXXXXX").string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = writeAll(fd, text);
    if (error == 0 && ::fchmod(fd, mode) != 0)
        error = errno;
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), (folder / name).c_str()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temporary.c_str());
    return error;
}

int32_t createShortcut(int32_t folderId, const char *linkName, const char *target, const char *hotkey)
{
    const auto folder = specialFolder(folderId);
    if (!folder)
        return kFail;
    if (linkName == nullptr || target == nullptr || target[0] == '\0')
        return kInvalidArgument;

    const std::string fileName = entryFileName(kv::cp1252::toUtf8(linkName));
    if (!isPlainFileName(fileName) || !isWritableText(fileName))
        return kInvalidArgument;

    DesktopEntry entry;
    entry.name = displayName(fileName);
    // A relative target is taken from the current folder, as the shell resolves it at
    // creation; a desktop entry would otherwise look the name up in PATH.
    std::string program = kv::cp1252::toUtf8(target);
    if (program.front() != '/') {
        std::error_code error;
        program = std::filesystem::absolute(program, error).string();
        if (error)
            return fromErrno(error.value());
    }
    entry.exec = {program};
    if (hotkey != nullptr && hotkey[0] != '\0') {
        const auto key = static_cast<unsigned char>(hotkey[0]);
        if (key < 0x20 || key == 0x7F)
            return kInvalidArgument;
        entry.hotkey = kv::cp1252::toUtf8(std::string_view(hotkey, 1));
    }
    if (!isWritableText(program))
        return kInvalidArgument;

    if (fileName.size() > NAME_MAX || (*folder / fileName).string().size() >= PATH_MAX)
        return fromWin32(kErrorFilenameExcedRange);
    if (const int error = makeFolders(*folder))
        return fromErrno(error);
    // Launchers on a desktop must be executable for file managers to start them.
    const mode_t mode = (folderId & 0xFFFF) == kDesktop ? 0700 : 0600;
    if (const int error = replaceFile(*folder, fileName, formatDesktopEntry(entry), mode))
        return fromErrno(error);
    return kOk;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t CreateShortcut(
    int32_t folder, const char *linkName, const char *target, const char *hotkey)
{
    try {
        return createShortcut(folder, linkName, target, hotkey);
    } catch (const std::bad_alloc &) {
        return kOutOfMemory;
    } catch (...) {
        return kFail;
    }
}
