#include "setup/LibraryAutostart.h"

#include "DesktopEntry.h"
#include "ShortcutResult.h"
#include "SpecialFolders.h"
#include "core/InstallerTemp.h"
#include "core/platform/posix/ReadFile.h"
#include "core/platform/qt/PathText.h"
#include "setup/ShortcutLibrary.h"
#include "store/Cp1252.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace kv::installer {

namespace {

constexpr std::size_t kMaxEntry = 1 << 16;

} // namespace

std::optional<QString> LibraryAutostart::make(const std::filesystem::path &listener)
{
    const ShortcutLibrary library(InstallerTempFolder() / kShortcutLibraryName);
    if (!library.isBound())
        return QString::fromStdString(library.error());
    // The library takes Western code-page texts.
    const auto listenerText = cp1252::fromUtf8(listener.string());
    if (!listenerText)
        return QStringLiteral("the install folder's name has characters a shortcut cannot hold");
    const std::int32_t made
        = library.createShortcut(shortcut::kStartup, kLinkName, *listenerText, "");
    if (made != shortcut::kOk)
        return QString::fromStdString(shortcut::describe(made));
    return std::nullopt;
}

QString LibraryAutostart::remove()
{
    const auto folder = shortcut::autostartFolder();
    if (!folder)
        return {};
    const std::filesystem::path entry = *folder / kEntryName;
    // Only an ordinary file of the user's own at the name, never a link's target.
    const FileContents read
        = posix::readRegularFile(entry, kMaxEntry, {.refuseLinks = true, .ownedByUser = true});
    switch (read.status) {
    case FileContents::Status::Missing:
        return {};
    case FileContents::Status::Read:
        break;
    case FileContents::Status::NotAFile:
    case FileContents::Status::TooLarge:
        return QStringLiteral("%1 is not the hotkey listener's autostart entry, and stays.")
            .arg(pathText(entry));
    case FileContents::Status::Failed:
        return QStringLiteral("%1 cannot be read as the hotkey listener's autostart entry (%2), "
                              "and stays.")
            .arg(pathText(entry), QString::fromStdString(read.error));
    }
    const auto parsed = shortcut::parseDesktopEntry(read.bytes);
    const std::string listenerName = std::filesystem::path(kEntryName).stem().string();
    if (!parsed || parsed->exec.size() != 1
        || std::filesystem::path(parsed->exec.front()).filename() != listenerName)
        return QStringLiteral("%1 starts another program than the hotkey listener, and stays.")
            .arg(pathText(entry));
    if (::unlink(entry.c_str()) != 0)
        return QStringLiteral("%1 cannot be removed: %2")
            .arg(pathText(entry), QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

} // namespace kv::installer
