#pragma once

#include <QString>

namespace kv {

enum class MsgButtons { OK, OKCancel, YesNo };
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
