#pragma once

#include "core/platform/Dialogs.h"
#include "core/platform/EventPump.h"
#include "core/platform/FileServices.h"
#include "core/platform/ProgramFolder.h"
#include "core/platform/RandomSource.h"

#include <QString>

namespace kv {

// The desktop services every window uses, gathered in one place. The real program installs
// the Qt/X11 implementations; tests install the scripted desktop. Services that later windows
// need (keystroke sender, launcher, file and printer dialogs) join this bundle beside these.
class Platform {
public:
    struct Services {
        EventPump *events = nullptr;
        Dialogs *dialogs = nullptr;
        RandomSource *random = nullptr;
        FileServices *files = nullptr;
        ProgramFolder *folder = nullptr;
    };

    explicit Platform(const Services &services, QString programTitle);

    EventPump &events() const { return *m_services.events; }
    Dialogs &dialogs() const { return *m_services.dialogs; }
    RandomSource &random() const { return *m_services.random; }
    FileServices &files() const { return *m_services.files; }
    ProgramFolder &folder() const { return *m_services.folder; }

    // A message box; an empty title shows the program's own title.
    MsgResult msgBox(const QString &text, MsgButtons buttons = MsgButtons::OK,
                     MsgIcon icon = MsgIcon::None, const QString &title = {},
                     bool secondIsDefault = false) const;
    QString inputBox(const QString &prompt, const QString &title = {},
                     const QString &defaultText = {}) const;
    const QString &programTitle() const { return m_programTitle; }

private:
    Services m_services;
    QString m_programTitle;
};

// The platform of this process. Set once by main() (or a test) before any window exists.
Platform &platform();
void setPlatform(Platform *platform);

} // namespace kv
