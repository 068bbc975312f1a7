// kv_keysdriver: drives a keystroke sender and its focus guard from a journey, one command per
// line on standard input, one answer line per command on standard output.
//
//   available       -> yes | no
//   send <text>     -> ok | refused | stopped   (text in UTF-8, handed on as code-page bytes;
//                                        stopped: the guarded sender saw the focus go)
//   guard on|off    -> ok               (later sends are handed the guard, or not)
//   remember        -> ok               (the guard's remember)
//   restore         -> ok               (the guard's restore)
//   remembered      -> yes | no         (the guard's stillThere)
//   nowindow        -> yes | no         (rememberedNoWindow)
//   ownwindow       -> yes | no         (rememberedOwnWindow)
//   title           -> the title | -    (rememberedTitle, UTF-8; "-" when none is known)
//   begin <texts>   -> ok | the refusal (beginSend for a send of these texts, separated by tabs;
//                                        line breaks of the message as "|")
//   end             -> ok               (endSend)
//
// The X11 sender and guard use the display in $DISPLAY; with --wayland, the virtual keyboard
// sender and the foreign-toplevel guard use the compositor in $WAYLAND_DISPLAY; with --portal
// it is the desktop portal's sender on the session bus (its restore token in the file given
// after --portal, if any), guarded by KWin's active window on KDE and by none elsewhere.

#include "core/platform/NoFocusGuard.h"
#include "core/platform/kde/KWinFocusGuard.h"
#include "core/platform/kde/KWinKeyboardLayout.h"
#include "core/platform/portal/PortalKeystrokeSender.h"
#include "core/platform/wayland/CompositorConnection.h"
#include "core/platform/wayland/SeatKeymap.h"
#include "core/platform/wayland/ToplevelFocusGuard.h"
#include "core/platform/wayland/VirtualKeyboardSender.h"
#include "core/platform/x11/X11Connection.h"
#include "core/platform/x11/X11FocusGuard.h"
#include "core/platform/x11/X11KeystrokeSender.h"
#include "store/Cp1252.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The sender and the guard of the mode, with what they share.
struct Typing {
    std::unique_ptr<QCoreApplication> app;
    // The X connection the program's toolkit would hold: the guard's start questions go over
    // it, as the program's do, instead of over a connection made for each.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> toolkit {nullptr,
                                                                          &xcb_disconnect};
    std::unique_ptr<kv::x11::X11Connection> x11;
    std::unique_ptr<kv::FocusGuard> guard;
    std::unique_ptr<kv::KeystrokeSender> sender;
};

void makePortal(Typing &typing, int argc, char **argv)
{
    typing.app = std::make_unique<QCoreApplication>(argc, argv);
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    const bool kde = desktop.contains(QLatin1String("KDE"));
    if (kde)
        typing.guard = std::make_unique<kv::kde::KWinFocusGuard>();
    else
        typing.guard = std::make_unique<kv::NoFocusGuard>();
    typing.sender = std::make_unique<kv::portal::PortalKeystrokeSender>(
        kv::portal::PortalKeystrokeSender::Settings {
            .tokenFile = argc > 2 ? argv[2] : "",
            .focusKnown = kde,
            .readKeymap = [] { return kv::wayland::SeatKeymap::read(std::string()); },
            .activeLayout = kde ? std::function(kv::kde::kwinActiveLayout) : nullptr,
            .lastLayoutForShortcutsOnly = desktop.contains(QLatin1String("GNOME")),
            .capsLocked = {}}); // no window of its own sees a key
}

Typing makeTyping(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    Typing typing;
    if (mode == "--portal") {
        makePortal(typing, argc, argv);
    } else if (mode == "--wayland") {
        const char *display = std::getenv("WAYLAND_DISPLAY");
        const auto connection
            = std::make_shared<kv::wayland::CompositorConnection>(display ? display : "");
        typing.guard = std::make_unique<kv::wayland::ToplevelFocusGuard>(connection,
                                                                         "kv_keysdriver");
        typing.sender = std::make_unique<kv::wayland::VirtualKeyboardSender>(connection);
    } else {
        typing.toolkit.reset(xcb_connect(nullptr, nullptr));
        typing.x11 = std::make_unique<kv::x11::X11Connection>(std::string(), typing.toolkit.get());
        typing.guard = std::make_unique<kv::x11::X11FocusGuard>(*typing.x11);
        typing.sender = std::make_unique<kv::x11::X11KeystrokeSender>(*typing.x11);
    }
    return typing;
}

// The refusal of beginSend for the tab-separated texts, or of a text outside the code page.
std::string begin(kv::KeystrokeSender &sender, const std::string &argument)
{
    std::vector<std::string> texts;
    for (std::size_t at = 0; at <= argument.size();) {
        const std::size_t tab = std::min(argument.find('\t', at), argument.size());
        const auto bytes = kv::cp1252::fromUtf8(argument.substr(at, tab - at));
        if (!bytes)
            return "not in the code page";
        texts.push_back(*bytes);
        at = tab + 1;
    }
    return sender.beginSend(texts);
}

} // namespace

int main(int argc, char **argv)
{
    Typing typing = makeTyping(argc, argv);
    kv::KeystrokeSender &sender = *typing.sender;
    kv::FocusGuard &guard = *typing.guard;
    kv::KeystrokeSender::Options options;
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
        if (command == "available") {
            std::cout << (sender.available() ? "yes" : "no");
        } else if (command == "send") {
            const auto bytes = kv::cp1252::fromUtf8(argument);
            const auto sent = bytes ? sender.send(*bytes, options)
                                    : kv::KeystrokeSender::Sent::NotTaken;
            std::cout << (sent == kv::KeystrokeSender::Sent::All         ? "ok"
                              : sent == kv::KeystrokeSender::Sent::FocusLost ? "stopped"
                                                                             : "refused");
        } else if (command == "guard") {
            options.guard = argument == "on" ? &guard : nullptr;
            std::cout << "ok";
        } else if (command == "begin") {
            std::string refusal = begin(sender, argument);
            for (char &c : refusal)
                c = c == '\n' ? '|' : c;
            std::cout << (refusal.empty() ? "ok" : refusal);
        } else if (command == "end") {
            sender.endSend();
            std::cout << "ok";
        } else if (command == "remember") {
            guard.remember();
            std::cout << "ok";
        } else if (command == "restore") {
            guard.restore();
            std::cout << "ok";
        } else if (command == "remembered") {
            std::cout << (guard.stillThere() ? "yes" : "no");
        } else if (command == "nowindow") {
            std::cout << (guard.rememberedNoWindow() ? "yes" : "no");
        } else if (command == "ownwindow") {
            std::cout << (guard.rememberedOwnWindow() ? "yes" : "no");
        } else if (command == "title") {
            std::string title = guard.rememberedTitle();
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
