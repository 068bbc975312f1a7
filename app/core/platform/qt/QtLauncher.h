#pragma once

#include "core/platform/Launcher.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace kv
{

// Programs start with QProcess (the program file itself, no arguments, no shell); addresses
// open through QDesktopServices, which hands the URL to the desktop's opener (xdg-open or the
// desktop's own service) as one argument.
class QtLauncher : public Launcher
{
public:
    bool startProgram(const std::filesystem::path &program) override;
    // NotFound when resolve() finds nothing, when the desktop has no handler for the URL's
    // scheme, or when the desktop's opener cannot be started: nothing was opened.
    OpenResult openAddress(const std::string &address) override;

    // What an address opens, as the shell's "open" would read it: a text starting with "www."
    // or "ftp." is a web or ftp address (a port after the host included); a text with a scheme
    // ("https:", "mailto:", ...) is that URL, a "file:" URL only when its file exists; anything
    // else is a file path, relative ones taken from the working folder, and resolves only when
    // the file exists. nullopt stands for "not found". Whether a handler exists for a scheme
    // is decided when the address is opened.
    static std::optional<QUrl> resolve(const QString &address, const QString &workingFolder);
};

} // namespace kv
