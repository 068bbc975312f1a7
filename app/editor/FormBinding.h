#pragma once

#include "editor/AddAction.h"
#include "editor/EntryForm.h"
#include "editor/EntryList.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace kv
{
class Password_frm;
}

// Between the main window's controls and the editing rules: the rules work on code-page
// bytes, the window on the toolkit's texts.
namespace kv::editor
{

// Code-page bytes as the window shows them.
QString toQt(std::string_view bytes);
// A box's text as code-page bytes, with "?" in place of a character the code page cannot
// hold: good only for telling whether a box is empty or for showing it, never for storing.
std::string lossyBytes(const QString &text);

// Typing a character the code page cannot hold into a box is refused where it happens: the
// message names the box and the key must not reach it. True when the key was refused.
bool refuseForeignKey(const QString &typed, FormBox box);

// The entry form as the window holds it, read once; commit() writes back only what the rules
// changed, so a box is never overwritten with its own lossy reading.
class FormSnapshot
{
public:
    explicit FormSnapshot(Password_frm &w);

    EntryForm form;

    // The first box (in the form's order) holding a character the code page cannot hold,
    // with the message that refuses it. Rules that store or rewrite a box check this first.
    struct Refusal {
        FormBox box;
        Message message;
    };
    std::optional<Refusal> refusal() const;
    bool holdsForeign(FormBox box) const;

    void commit();

private:
    Password_frm &m_w;
    EntryForm m_read;
    std::optional<Refusal> m_refusal;
    bool m_foreign[4] = {};
};

// The entry list and its selection, and back.
EntryList readList(Password_frm &w);
void writeList(Password_frm &w, const EntryList &list);

// Shows the rules' messages through the platform's dialogs, and proves the program folder
// writable for the Add/OK action.
class WindowHost : public AddActionHost
{
public:
    Answer show(const Message &message) override;
    // Creates a file of a fresh, unique name in the program folder (never an existing file),
    // writes a line, closes it, checks it is there and deletes it.
    bool probeWrite() override;
};

} // namespace kv::editor
