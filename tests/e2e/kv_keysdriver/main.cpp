// kv_keysdriver: drives a keystroke sender from a journey, one command per line on
// standard input, one answer line per command on standard output.
//
//   available       -> yes | no
//   send <text>     -> ok | refused | stopped   (text in UTF-8, handed on as code-page bytes;
//                                        stopped: the guarded sender saw the focus go)
//   guard on|off    -> ok               (setFocusGuarded)
//   remember        -> ok               (rememberFocus)
//   restore         -> ok               (restoreFocus)
//   remembered      -> yes | no         (focusIsRemembered)
//   nowindow        -> yes | no         (rememberedNoWindow)
//   ownwindow       -> yes | no         (rememberedOwnWindow)
//   title           -> the title | -    (rememberedTitle, UTF-8; "-" when none is known)
//   begin <texts>   -> ok | the refusal (beginSend for a send of these texts, separated by tabs;
//                                        line breaks of the message as "|")
//   end             -> ok               (endSend)
//
// The X11 sender uses the display in $DISPLAY; with --wayland, the virtual keyboard sender uses
// the compositor in $WAYLAND_DISPLAY; with --portal it is the desktop portal's sender on the
// session bus (its restore token in the file given after --portal, if any), guarded by KWin's
// active window on KDE.

#include "core/platform/portal/KWinFocusGuard.h"
#include "core/platform/portal/KWinKeyboardLayout.h"
#include "core/platform/portal/PortalKeystrokeSender.h"
#include "core/platform/wayland/SeatKeymap.h"
#include "core/platform/wayland/VirtualKeyboardSender.h"
#include "core/platform/x11/X11KeystrokeSender.h"
#include "store/Cp1252.h"

#include <QCoreApplication>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<kv::KeystrokeSender> owned;
    std::unique_ptr<kv::portal::KWinFocusGuard> guard;
    if (mode == "--portal") {
        app = std::make_unique<QCoreApplication>(argc, argv);
        const bool kde = qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("KDE"));
        if (kde)
            guard = std::make_unique<kv::portal::KWinFocusGuard>();
        owned = std::make_unique<kv::portal::PortalKeystrokeSender>(
            kv::portal::PortalKeystrokeSender::Options {
                .tokenFile = argc > 2 ? argv[2] : "",
                .guard = guard.get(),
                .readKeymap = [] { return kv::wayland::SeatKeymap::read(std::string()); },
                .activeLayout = kde ? std::function(kv::portal::kwinActiveLayout) : nullptr,
                .lastLayoutForShortcutsOnly
                = qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("GNOME")),
                .capsLocked = {}}); // no window of its own sees a key
    } else if (mode == "--wayland") {
        const char *display = std::getenv("WAYLAND_DISPLAY");
        owned = std::make_unique<kv::wayland::VirtualKeyboardSender>(display ? display : "",
                                                                     "kv_keysdriver");
    } else {
        owned = std::make_unique<kv::x11::X11KeystrokeSender>(std::string());
    }
    kv::KeystrokeSender &sender = *owned;
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
        if (command == "available") {
            std::cout << (sender.available() ? "yes" : "no");
        } else if (command == "send") {
            const auto bytes = kv::cp1252::fromUtf8(argument);
            const bool sent = bytes && sender.sendKeys(*bytes);
            std::cout << (sent ? "ok" : sender.stoppedForFocus() ? "stopped" : "refused");
        } else if (command == "guard") {
            sender.setFocusGuarded(argument == "on");
            std::cout << "ok";
        } else if (command == "begin") {
            std::vector<std::string> texts;
            std::string refusal;
            for (std::size_t at = 0; at <= argument.size() && refusal.empty();) {
                const std::size_t tab = std::min(argument.find('\t', at), argument.size());
                const auto bytes = kv::cp1252::fromUtf8(argument.substr(at, tab - at));
                if (bytes)
                    texts.push_back(*bytes);
                else
                    refusal = "not in the code page";
                at = tab + 1;
            }
            if (refusal.empty())
                refusal = sender.beginSend(texts);
            for (char &c : refusal)
                c = c == '\n' ? '|' : c;
            std::cout << (refusal.empty() ? "ok" : refusal);
        } else if (command == "end") {
            sender.endSend();
            std::cout << "ok";
        } else if (command == "remember") {
            sender.rememberFocus();
            std::cout << "ok";
        } else if (command == "restore") {
            sender.restoreFocus();
            std::cout << "ok";
        } else if (command == "remembered") {
            std::cout << (sender.focusIsRemembered() ? "yes" : "no");
        } else if (command == "nowindow") {
            std::cout << (sender.rememberedNoWindow() ? "yes" : "no");
        } else if (command == "ownwindow") {
            std::cout << (sender.rememberedOwnWindow() ? "yes" : "no");
        } else if (command == "title") {
            std::string title = sender.rememberedTitle();
            for (char &c : title)
                c = c == '\n' ? ' ' : c;
            std::cout << (title.empty() ? "-" : title);
        } else {
            std::cout << "unknown command";
        }
        std::cout << std::endl;
    }
    return 0;
}
