// kv_keysdriver: drives a keystroke sender from a journey, one command per line on
// standard input, one answer line per command on standard output.
//
//   available       -> yes | no
//   send <text>     -> ok | refused     (text in UTF-8, handed on as code-page bytes)
//   remember        -> ok               (rememberFocus)
//   restore         -> ok               (restoreFocus)
//   remembered      -> yes | no         (focusIsRemembered)
//   nowindow        -> yes | no         (rememberedNoWindow)
//   ownwindow       -> yes | no         (rememberedOwnWindow)
//
// The X11 sender uses the display in $DISPLAY; with --wayland, the virtual keyboard sender
// uses the compositor in $WAYLAND_DISPLAY.

#include "core/platform/wayland/VirtualKeyboardSender.h"
#include "core/platform/x11/X11KeystrokeSender.h"
#include "store/Cp1252.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

int main(int argc, char **argv)
{
    std::unique_ptr<kv::KeystrokeSender> made;
    if (argc > 1 && std::strcmp(argv[1], "--wayland") == 0) {
        const char *display = std::getenv("WAYLAND_DISPLAY");
        made = std::make_unique<kv::wayland::VirtualKeyboardSender>(display ? display : "",
                                                                    "kv_keysdriver");
    } else {
        made = std::make_unique<kv::x11::X11KeystrokeSender>(std::string());
    }
    kv::KeystrokeSender &sender = *made;
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
        if (command == "available") {
            std::cout << (sender.available() ? "yes" : "no");
        } else if (command == "send") {
            const auto bytes = kv::cp1252::fromUtf8(argument);
            std::cout << (bytes && sender.sendKeys(*bytes) ? "ok" : "refused");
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
        } else {
            std::cout << "unknown command";
        }
        std::cout << std::endl;
    }
    return 0;
}
