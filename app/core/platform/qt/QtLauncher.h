#pragma once

#include "core/platform/Launcher.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace kv
{

// Programs start with QProcess (the program file itself, no arguments, no shell); addresses
// open through the desktop's opener, xdg-open found on PATH, with the URL as its one argument
// (where there is no xdg-open, through QDesktopServices, which then starts a known browser).
class QtLauncher : public Launcher
{
public:
    // How long an open waits for the opener's exit status. A failing xdg-open says so within a
    // fraction of a second; one that is still running by then is running the handler it chose
    // in the foreground (on desktops without a service of their own it waits for the browser
    // to end), so it has opened the address.
    static constexpr std::chrono::milliseconds kOpenerAnswer { 3000 };

    explicit QtLauncher(std::chrono::milliseconds openerAnswer = kOpenerAnswer);

    bool startProgram(const std::filesystem::path &program) override;
    // NotFound when resolve() finds nothing, when the desktop has no handler for the URL's
    // scheme, when the opener cannot be started, or when it ends with a failure status (xdg-open
    // exits non-zero when it finds no handler or the handler fails): nothing was opened. Window
    // events are handled while it waits for the opener; an opener still running after
    // openerAnswer counts as opened and is left running.
    OpenResult openAddress(const std::string &address) override;

    // What an address opens, as the shell's "open" would read it: a text starting with "www."
    // or "ftp." is a web or ftp address (a port after the host included); a text with a scheme
    // ("https:", "mailto:", ...) is that URL, a "file:" URL only when its file exists; anything
    // else is a file path, relative ones taken from the working folder, and resolves only when
    // the file exists. nullopt stands for "not found". Whether a handler exists for a scheme
    // is decided when the address is opened.
    static std::optional<QUrl> resolve(const QString &address, const QString &workingFolder);

private:
    std::chrono::milliseconds m_openerAnswer;
};

} // namespace kv
