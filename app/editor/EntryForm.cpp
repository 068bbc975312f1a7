/*
 * Holds the rules of the entry form as plain functions on EntryForm, free of any widget. The
 * caller copies its boxes into the form, runs a rule and copies the result back; messages and key
 * effects are returned as data for the caller to carry out. boxKeyDown runs first for a key, then
 * the caller performs the effect, then afterBoxKey may fill an empty script.
 */
#include "editor/EntryForm.h"

#include "editor/EditorText.h"
#include "send/ScriptLanguage.h"
#include "store/Cp1252.h"

namespace kv::editor
{

bool EntryForm::hasText() const
{
    return !description.empty() || !userId.empty() || !password.empty();
}

void RemoveCarriage(EntryForm &form)
{
    std::string &d = form.description;
    if (d.empty() || d.back() != '\n')
        return;
    // Only one break goes: "Bank\r\n\r\n" becomes "Bank\r\n". A lone CR at the end stays, as the
    // LF is looked for first.
    d.pop_back();
    if (!d.empty() && d.back() == '\r')
        d.pop_back();
}

bool isAdvanced(const EntryForm &form)
{
    if (form.userId.empty() && form.password.empty())
        return false;
    // Both sides are put in capitals, so a default typed in small letters is still plain.
    // Differences in blanks do count.
    return text::upper(form.script) != text::upper(DefaultScript(form.userId, form.password));
}

void applyDefaultScript(EntryForm &form)
{
    form.script = DefaultScript(form.userId, form.password);
}

std::string applySpacingRule(std::string_view script)
{
    std::string s(script);
    // Each pass ends when its pattern no longer occurs. A replacement never creates the
    // pattern before its own position, so every search resumes where the last one matched.
    for (std::size_t at = s.find("}{"); at != std::string::npos; at = s.find("}{", at))
        s.insert(at + 1, "  ");
    // Together with the first pass, "}{" and "} {" both become "}  {".
    for (std::size_t at = s.find("} {"); at != std::string::npos; at = s.find("} {", at))
        s.insert(at + 1, " ");
    // Takes out one blank at a time and searches again from the same brace, so five blanks shrink
    // to four, three and then two.
    for (std::size_t at = s.find("}   "); at != std::string::npos; at = s.find("}   ", at))
        s.erase(at + 1, 1);
    return s;
}

void resetForm(EntryForm &form)
{
    form = EntryForm {};
}

namespace
{

const char *boxName(FormBox box)
{
    switch (box) {
    case FormBox::Description:
        return "Description";
    case FormBox::UserId:
        return "User ID";
    case FormBox::Password:
        return "Password";
    case FormBox::Script:
    case FormBox::AddButton:
        break;
    }
    return "keystroke script";
}

} // namespace

BoxText encodeBoxText(std::string_view utf8, FormBox box)
{
    BoxText result;
    // One of bytes and refusal is set, not both. Empty input that converts gives an empty string,
    // which still counts as a result.
    result.bytes = cp1252::fromUtf8(utf8);
    if (!result.bytes) {
        result.refusal = Message { "Invalid Character",
            std::string("Your ") + boxName(box)
                + " holds a character that Keyvane can't store.\r\n\r\n"
                  "Use only the letters, digits and signs of the Western (Windows-1252) "
                  "character set.",
            Message::Icon::Exclamation, Message::Buttons::OK };
    }
    return result;
}

BoxKeyEffect boxKeyDown(EntryForm &form, FormBox box, BoxKey key)
{
    BoxKeyEffect effect;
    // Returns before the switch, so opening the generator leaves the script lock and the close
    // buttons alone. In the other boxes F1 is treated like an ordinary key.
    if (key == BoxKey::F1 && box == FormBox::Password) {
        effect.openGenerator = true;
        return effect;
    }
    switch (key) {
    case BoxKey::Enter:
        effect.swallow = true;
        effect.runAddAction = true;
        break;
    case BoxKey::Passive:
        break;
    case BoxKey::Escape:
        // In change state Escape does nothing, so the entry being edited is not wiped.
        if (form.state == FormState::Add) {
            form.description.clear();
            form.userId.clear();
            form.password.clear();
            form.script.clear();
            if (box == FormBox::Description)
                form.scriptLocked = true;
            effect.closeEnabled = true;
        }
        break;
    case BoxKey::F1:
    case BoxKey::Other:
        // The description is looked at before this key reaches its box.
        if (!form.description.empty()) {
            // Typing "ab" into an empty description: at "a" it is still empty and nothing happens;
            // at "b" it holds "a", so the script is unlocked and closing is barred.
            form.scriptLocked = false;
            effect.closeEnabled = false;
        }
        break;
    }
    return effect;
}

void afterBoxKey(EntryForm &form, FormBox box)
{
    // A script that already has text is left alone, which protects the user's own script and, in
    // change state, that of the edited entry.
    if ((box == FormBox::UserId || box == FormBox::Password) && form.state == FormState::Add
        && form.script.empty())
        applyDefaultScript(form);
}

std::optional<Message> generatorRefusal(const EntryForm &form)
{
    if (!form.description.empty())
        return std::nullopt;
    return Message { "Description?", "Please enter a Description first.",
        Message::Icon::Exclamation, Message::Buttons::OK };
}

} // namespace kv::editor
