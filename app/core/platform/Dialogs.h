#pragma once

#include <QString>

namespace kv {

// YesNoCancel: Cancel is always the default (and what Escape answers), the way back from a
// choice that could cost the user data.
enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Information, Exclamation, Critical, Question };
enum class MsgResult { OK, Cancel, Yes, No };

struct MessageBoxRequest {
    QString text;  // may hold line breaks
    QString title; // empty: the program's own title
    MsgButtons buttons = MsgButtons::OK;
    MsgIcon icon = MsgIcon::None;
    bool secondIsDefault = false;
};

// Modal message and input boxes.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The title arrives already resolved (never empty).
    virtual MsgResult messageBox(const MessageBoxRequest &request) = 0;
    // Returns the typed text, or an empty text when cancelled.
    virtual QString inputBox(const QString &prompt, const QString &title,
                             const QString &defaultText) = 0;
};

} // namespace kv
