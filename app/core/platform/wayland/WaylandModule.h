#pragma once

#include "core/platform/FocusGuard.h"
#include "core/platform/KeystrokeSender.h"
#include "core/platform/posix/CheckedModule.h"
#include "core/platform/wayland/SeatKeymap.h"
#include "core/platform/wayland/WaylandModuleAbi.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace kv::wayland_module {

// The Wayland sender and the compositor's globals are built as a module of their own, beside
// the program, loaded on a Wayland session only: the Wayland client library stays out of every
// start on X11, where it would only delay the first window. Its boundary is the plain C table
// of WaylandModuleAbi.h.
inline constexpr char kFileName[] = "libkvwayland.so";

// What the compositor offers of the globals this program uses.
struct Offers {
    bool virtualKeyboard = false;
    bool foreignToplevels = false;
};

// What Module::makeSenderAndGuard makes.
struct SenderAndGuard {
    std::unique_ptr<KeystrokeSender> sender;
    std::unique_ptr<FocusGuard> guard;
};

// A Wayland module file, loaded through the checked loader (posix/CheckedModule) and used only
// when its table is of this program's version. A module that was used stays loaded for the
// process: the objects it makes and the libraries it brought may outlive this object.
class Module {
public:
    explicit Module(const std::filesystem::path &path);
    Module(const Module &) = delete;
    Module &operator=(const Module &) = delete;

    // The module's checked table; null when the module was refused.
    const kv_wayland_module *table() const { return m_table; }
    // Why the module was refused, for the unsupported-system window: names the file and says
    // what to do. Empty when it was loaded.
    const std::string &error() const { return m_error; }

    // The compositor's globals of the display ("" for the default); nullopt when the module
    // was refused or the display cannot be reached or does not answer in time.
    std::optional<Offers> globals(const std::string &display) const;
    // The compositor's live keymap of the display ("" for the default); nullopt when the module
    // was refused or the keymap cannot be read.
    std::optional<wayland::SeatKeymap> readSeatKeymap(const std::string &display) const;
    // The virtual-keyboard sender and the foreign-toplevel focus guard (see
    // VirtualKeyboardSender and ToplevelFocusGuard in the module) of the display ("" for the
    // default), sharing one connection to its compositor; they may go in either order. Both
    // null when the module was refused; std::bad_alloc when the module could not make them.
    SenderAndGuard makeSenderAndGuard(const std::string &display,
                                      const std::string &ownAppId) const;

private:
    std::string checkTable();

    posix::CheckedModule m_library;
    const kv_wayland_module *m_table = nullptr;
    std::string m_error;
};

// The module in the program folder, loaded at the first call and kept for the process.
const Module &load(const std::filesystem::path &programFolder);

// The compositor's live keymap of the display ("" for the default), read through the module;
// nullopt when the module cannot be loaded or the keymap cannot be read.
std::optional<wayland::SeatKeymap> readSeatKeymap(const std::filesystem::path &programFolder,
                                                  const std::string &display);

} // namespace kv::wayland_module
