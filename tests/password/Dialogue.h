#pragma once

#include "PasswordMessages.h"
#include "support/ScriptedDesktop.h"

#include <QMetaType>
#include <QStringList>

#include <vector>

namespace kv::test
{

// One box of a conversation with the program: what it must show, and the user's reply.
struct Step {
    DesktopEvent event;
    MsgResult button = MsgResult::OK;
};
using Dialogue = std::vector<Step>;

inline Step shows(const msg::Box &box, MsgResult button = MsgResult::OK)
{
    Step s { desktopEvent(DesktopEvent::Kind::MessageBox, box.text, box.title), button };
    s.event.icon = box.icon;
    s.event.buttons = box.buttons;
    s.event.secondIsDefault = box.secondIsDefault;
    s.event.answer = buttonName(button);
    return s;
}

inline Step asks(const msg::Prompt &prompt, const QString &typed)
{
    Step s { desktopEvent(DesktopEvent::Kind::InputBox, prompt.text, prompt.title) };
    s.event.answer = typed;
    return s;
}

// One conversation followed by another.
inline Dialogue operator+(Dialogue a, const Dialogue &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Queues the user's replies of the conversation.
inline void script(ScriptedDesktop &desk, const Dialogue &dialogue)
{
    for (const Step &s : dialogue) {
        if (s.event.kind == DesktopEvent::Kind::InputBox)
            desk.type(s.event.answer);
        else
            desk.answer(s.button);
    }
}

// Boxes as one readable line each, so a mismatch shows the box that differs.
inline QString describe(const DesktopEvent &e)
{
    if (e.kind == DesktopEvent::Kind::InputBox)
        return QStringLiteral("input [%1] \"%2\" -> \"%3\"").arg(e.title, e.text, e.answer);
    return QStringLiteral("box [%1] icon %2 buttons %3%4 \"%5\" -> %6")
        .arg(e.title)
        .arg(int(e.icon))
        .arg(int(e.buttons))
        .arg(e.secondIsDefault ? QStringLiteral(" (second default)") : QString())
        .arg(e.text, e.answer);
}

inline QStringList describe(const Dialogue &dialogue)
{
    QStringList lines;
    for (const Step &s : dialogue)
        lines << describe(s.event);
    return lines;
}

// The boxes the program showed, in order.
inline QStringList shownBoxes(const ScriptedDesktop &desk)
{
    QStringList lines;
    for (const DesktopEvent &e : desk.timeline())
        if (e.kind == DesktopEvent::Kind::InputBox || e.kind == DesktopEvent::Kind::MessageBox)
            lines << describe(e);
    return lines;
}

} // namespace kv::test

Q_DECLARE_METATYPE(kv::test::Dialogue)
