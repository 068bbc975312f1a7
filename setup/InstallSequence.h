#pragma once

#include "core/platform/hotkey/HotkeyRegistrar.h"
#include "core/platform/qt/PrintModule.h"
#include "core/platform/wayland/WaylandModule.h"

#include <QString>
#include <QStringList>

#include <filesystem>

#include <sys/types.h>

namespace kv::installer {

class Setup1_frm;

// What OK in the setup window does: checks the hotkey letter, copies the program, its print
// module and its companions from the setup folder into the install folder (and the shortcut
// library into the private temporary folder), makes the desktop entry with the hotkey through
// the library's CreateShortcut, has the session's hotkey registrar register the key, and ends
// the installer with a box that says whether the key works now (a restart is offered only where
// the key comes with the next session). Any file that cannot be copied ends the install at once
// with the error's number and description.
class InstallSequence {
public:
    explicit InstallSequence(Setup1_frm &form);
    void run();

    // Payload file names in the setup folder (and in the install folder).
    static constexpr const char *kProgram = "Kvane";
    static constexpr const char *kPrintModule = print_module::kFileName;
    static constexpr const char *kWaylandModule = wayland_module::kFileName;
    static constexpr const char *kListener = "kvhotkey";
    static constexpr const char *kReadme = "Readme.txt";
    // The desktop entries the library writes ("*.lnk" becomes "*.desktop").
    static constexpr const char *kShortcut = "Keyvane.lnk";
    static constexpr const char *kShortcutEntry = "Keyvane.desktop";
    // The library's special folder of the applications menu.
    static constexpr int kProgramsFolder = 2;

private:
    // An install step that failed: the number and description the user is shown.
    struct Stop {
        int number;
        QString description;
    };

    void progress(int percent);
    void wait(int ms);
    void copy(const char *name, const std::filesystem::path &target, mode_t mode);
    // Makes the desktop entry and has the session's registrar register its key; what went
    // wrong goes to m_hotkey.
    void makeShortcuts(const QString &hotkey);
    void finish(const QString &hotkey);
    void stop(const Stop &failure);

    Setup1_frm &m_form;
    std::filesystem::path m_setupFolder;
    std::filesystem::path m_installFolder;
    HotkeyRegistration m_hotkey; // how the hotkey came out, for the last box
};

} // namespace kv::installer
