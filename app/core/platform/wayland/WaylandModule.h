#pragma once

#include "core/platform/FocusGuard.h"
#include "core/platform/KeystrokeSender.h"
#include "core/platform/wayland/SeatKeymap.h"

#include <filesystem>
#include <optional>
#include <string>

namespace kv::wayland_module {

// The Wayland sender and the compositor's globals are built as a module of their own, beside
// the program, loaded on a Wayland session only: the Wayland client library stays out of every
// start on X11, where it would only delay the first window.
inline constexpr char kFileName[] = "libkvwayland.so";

// The module's entry points, exported under these names.
// Asks the compositor of the display ("" for the default) which globals it offers; false when
// the display cannot be reached.
inline constexpr char kGlobalsName[] = "kvWaylandGlobals";
using Globals = bool (*)(const char *display, bool *virtualKeyboard, bool *foreignToplevels);
// Makes the virtual-keyboard sender (see VirtualKeyboardSender) and, into *guard, the
// foreign-toplevel focus guard (see ToplevelFocusGuard) that shares its connection to the
// compositor. The caller owns both, and may delete them in either order.
inline constexpr char kMakeSenderName[] = "kvMakeWaylandSender";
using MakeSender = KeystrokeSender *(*)(const char *display, const char *ownAppId,
                                        FocusGuard **guard);
// Reads the keymap the compositor hands its clients now (see SeatKeymap), for the portal's
// sender; false when there is none.
inline constexpr char kReadKeymapName[] = "kvReadSeatKeymap";
using ReadKeymap = bool (*)(const char *display, wayland::SeatKeymap *seat);

struct Module {
    Globals globals = nullptr;
    MakeSender makeSender = nullptr;
    ReadKeymap readKeymap = nullptr;
    // Why the module could not be loaded; empty when it was.
    std::string error;
};

// The module in the program folder, loaded at the first call and kept for the process.
const Module &load(const std::filesystem::path &programFolder);

// The compositor's live keymap of the display ("" for the default), read through the module;
// nullopt when the module cannot be loaded or the keymap cannot be read.
std::optional<wayland::SeatKeymap> readSeatKeymap(const std::filesystem::path &programFolder,
                                                  const std::string &display);

} // namespace kv::wayland_module
