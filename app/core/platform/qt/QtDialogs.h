#pragma once

#include "core/platform/Dialogs.h"

namespace kv {

class QtDialogs : public Dialogs {
public:
    MsgResult messageBox(const MessageBoxRequest &request) override;
    QString inputBox(const QString &prompt, const QString &title,
                     const QString &defaultText) override;
};

} // namespace kv
