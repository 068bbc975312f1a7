#pragma once

#include "core/platform/CapsLockState.h"
#include "core/platform/Dialogs.h"
#include "core/platform/EventPump.h"
#include "core/platform/FileDialogs.h"
#include "core/platform/FileServices.h"
#include "core/platform/FocusGuard.h"
#include "core/platform/FolderBrowser.h"
#include "core/platform/KeystrokeSender.h"
#include "core/platform/Launcher.h"
#include "core/platform/Printers.h"
#include "core/platform/ProgramFolder.h"
#include "core/platform/RandomSource.h"
#include "core/platform/SessionKind.h"
#include "core/platform/SystemRestart.h"
#include "core/platform/hotkey/HotkeyRegistrar.h"

#include <QString>

namespace kv {

// The desktop services every window uses, gathered in one place. The real program installs
// the implementations its session was decided to get; tests install the scripted desktop.
class Platform {
public:
    struct Services {
        EventPump *events = nullptr;
        Dialogs *dialogs = nullptr;
        RandomSource *random = nullptr;
        FileServices *files = nullptr;
        ProgramFolder *folder = nullptr;
        KeystrokeSender *keys = nullptr;
        // The window the keys are meant for (see FocusGuard.h).
        FocusGuard *focus = nullptr;
        Launcher *launcher = nullptr;
        FileDialogs *fileDialogs = nullptr;
        // The installer's services.
        FolderBrowser *folderBrowser = nullptr;
        SystemRestart *restart = nullptr;
        // How this session's desktop gets the hotkey (makeHotkeyRegistrar); set by setup.
        HotkeyRegistrar *hotkey = nullptr;
        // The printout.
        Printers *printers = nullptr;
        // The session's kind (see SessionKind.h); none stands for an X11 session.
        const Session *session = nullptr;
        // Caps Lock for the keys typed into our windows; none where it cannot be known.
        CapsLockState *capsLock = nullptr;
    };

    explicit Platform(const Services &services, QString programTitle);

    // All the services, e.g. to build a platform that swaps one of them.
    const Services &services() const { return m_services; }
    EventPump &events() const { return *m_services.events; }
    Dialogs &dialogs() const { return *m_services.dialogs; }
    RandomSource &random() const { return *m_services.random; }
    FileServices &files() const { return *m_services.files; }
    ProgramFolder &folder() const { return *m_services.folder; }
    // The services below are present wherever the program runs; a build that lacks one fails
    // loudly at its first use rather than pretending to work.
    KeystrokeSender &keys() const { return *required(m_services.keys); }
    FocusGuard &focus() const { return *required(m_services.focus); }
    Launcher &launcher() const { return *required(m_services.launcher); }
    FileDialogs &fileDialogs() const { return *required(m_services.fileDialogs); }
    Printers &printers() const { return *required(m_services.printers); }
    FolderBrowser &folderBrowser() const { return *required(m_services.folderBrowser); }
    SystemRestart &restart() const { return *required(m_services.restart); }
    HotkeyRegistrar &hotkey() const { return *required(m_services.hotkey); }
    // How this session types, guards the focus and registers the hotkey.
    const Session &session() const;
    // Null where the lock state cannot be known.
    CapsLockState *capsLock() const { return m_services.capsLock; }

    // A message box; an empty title shows the program's own title.
    MsgResult msgBox(const QString &text, MsgButtons buttons = MsgButtons::OK,
                     MsgIcon icon = MsgIcon::None, const QString &title = {},
                     bool secondIsDefault = false) const;
    QString inputBox(const QString &prompt, const QString &title = {},
                     const QString &defaultText = {}) const;
    const QString &programTitle() const { return m_programTitle; }

private:
    template <typename T>
    static T *required(T *service)
    {
        if (!service)
            missingService();
        return service;
    }
    [[noreturn]] static void missingService();

    Services m_services;
    QString m_programTitle;
};

// The platform of this process. Set once by main() (or a test) before any window exists.
Platform &platform();
void setPlatform(Platform *platform);

} // namespace kv
