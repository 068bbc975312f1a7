#pragma once

#include "core/platform/Dialogs.h"

namespace kv {

class QtDialogs : public Dialogs {
public:
    MsgResult messageBox(const MessageBoxRequest &request) override;
    QString inputBox(const QString &prompt, const QString &title,
                     const QString &defaultText) override;

    // The width a window needs for its title bar to show this title whole: the title in the
    // bold face window managers use, and room for the window icon and the bar's buttons.
    static int titleBarWidth(const QString &title);
};

} // namespace kv
