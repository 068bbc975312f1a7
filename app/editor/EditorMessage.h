#pragma once

#include <string>

namespace kv::editor
{

// A modal message the editing rules want shown, as plain data: the window turns it into a
// message box through the platform's dialogs. Texts are code-page bytes; "\r\n" is a line
// break. An empty title means the program's own title.
struct Message {
    enum class Icon { Information, Exclamation, Critical, Question };
    enum class Buttons { OK, OKCancel, YesNo };

    std::string title;
    std::string text;
    Icon icon = Icon::Information;
    Buttons buttons = Buttons::OK;
    bool secondIsDefault = false; // "No" (or "Cancel") is the default button

    bool operator==(const Message &) const = default;
};

enum class Answer { OK, Cancel, Yes, No };

// Where the rules show their messages and learn the user's answer.
class MessageHost
{
public:
    virtual ~MessageHost() = default;
    virtual Answer show(const Message &message) = 0;
};

} // namespace kv::editor
