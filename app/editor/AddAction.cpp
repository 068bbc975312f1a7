/*
 * Decides whether a filled-in entry form may go into the list, and puts it there. addToList runs
 * its checks in a fixed order: write probe, description, presence of a user ID or password, their
 * contents, then the script. A failed check returns early, either through stop, which keeps the
 * form for correction, or through discard, which empties it; two of the checks let the user
 * choose. After the last check the script is respaced, composeLine builds the line and store
 * places it by the form's state. The reset comes last because those steps still read the form.
 */
#include "editor/AddAction.h"

#include "editor/EditorText.h"
#include "send/ScriptLanguage.h"
#include "store/Cp1252.h"
#include "store/EntryLine.h"

namespace kv::editor
{

namespace
{

using entryline::kDescriptionLimit;
using entryline::kFieldLimit;

// checkScript compares these byte for byte, blanks included, to tell a plain default from a script
// the user wrote. One blank more or less makes it the user's own.
constexpr std::string_view kFullDefault = "{@USER@}  {TAB}  {@PASSWORD@}";
constexpr std::string_view kUserOnly = "{@USER@}";
constexpr std::string_view kPasswordOnly = "{@PASSWORD@}";

Message warning(std::string title, std::string text)
{
    return Message { std::move(title), std::move(text), Message::Icon::Exclamation,
        Message::Buttons::OK };
}

Message invalidCharacter()
{
    // The text holds the character as its code-page byte. The blank after A5 also ends the hex
    // escape; a hex digit there would be read as part of it.
    return warning("Invalid Character", "You can't use a \xA5 character");
}

Message tooLong(const char *title, std::size_t count, const char *where, const char *limit)
{
    // The count is the size in bytes, which equals the characters because the code page uses one
    // byte for each.
    return warning(title,
        "You have " + std::to_string(count) + " characters in your " + where + ".\r\n\r\n" + limit);
}

AddResult stop(FormBox focus)
{
    return { AddOutcome::Stopped, focus };
}

AddResult discard(EntryForm &form)
{
    // The reset also returns the state to Add, so a change in progress is dropped and its list
    // line stays as it was.
    resetForm(form);
    return { AddOutcome::Discarded, FormBox::Description };
}

// A question whose Cancel discards the whole form.
bool continueOrDiscard(AddActionHost &host, std::string text)
{
    // Any answer other than OK counts as Cancel.
    return host.show(Message { "Add to List?", std::move(text), Message::Icon::Information,
               Message::Buttons::OKCancel })
        == Answer::OK;
}

// The script checks; a message means the action stops with the focus in the script box.
std::optional<Message> checkScript(EntryForm &form)
{
    // An empty script takes the default for the filled boxes and skips the remaining checks.
    if (form.script.empty()) {
        applyDefaultScript(form);
        return std::nullopt;
    }
    const bool hasUser = !form.userId.empty();
    const bool hasPassword = !form.password.empty();
    // Containment is tested in capitals; the exact comparisons respect case.
    if (hasUser && !hasPassword && text::containsInCapitals(form.script, kPasswordOnly)) {
        // A plain default is replaced silently, a script of the user's own is refused. With a user
        // ID, no password and the script "{@PASSWORD@}", the default is applied;
        // "{@PASSWORD@}{ENTER}" gets the warning, and so does "{@password@}", because this
        // comparison respects case.
        if (form.script != kFullDefault && form.script != kPasswordOnly)
            return warning("No Password",
                "You have used the  {@PASSWORD@}  variable but\r\n"
                "you don't have a password filled in above.\r\n\r\n"
                "Add a password above OR remove the {@PASSWORD@} variable.");
        applyDefaultScript(form);
    }
    // The mirror case: the script asks for a user ID but only the password is filled. At most one
    // of the two branches can run, as each needs the other's box empty.
    if (hasPassword && !hasUser && text::containsInCapitals(form.script, kUserOnly)) {
        if (form.script != kFullDefault && form.script != kUserOnly)
            return warning("No Password",
                "You have used the  {@USER@}  variable but\r\n"
                "you don't have a UserID filled in above.\r\n\r\n"
                "Add a UserID above OR remove the {@USER@} variable.");
        applyDefaultScript(form);
    }
    // Tested after the defaults are applied, so it judges the script that would be stored.
    if (!form.script.empty() && form.targetPath.empty()
        && text::containsInCapitals(form.script, "{@PROGRAM@}"))
        return warning("No Program or Web Page entered",
            "You have used the  {@PROGRAM@}  variable but\r\n"
            "you haven't choosen a Program or Web Page.\r\n\r\n"
            "Remove the {@PROGRAM@} variable OR\r\n"
            "Select 'Edit @PROGRAM@' button to add one.");
    if (text::containsInCapitals(form.script, "{@ALT: @}")
        || text::containsInCapitals(form.script, "{@ALT:@}"))
        return warning("Incorrect use of {@ALT: @}",
            "You have specified the {@ALT: @} command but didn't\r\n"
            "supply a letter to be used with 'ALT'.\r\n\r\n"
            "Example: to specify an  F  to be sent with ALT, you would do it this "
            "way:\r\n\r\n"
            "     {@ALT:F@}");
    return std::nullopt;
}

std::string composeLine(EntryForm &form)
{
    // The target is kept only while the script mentions it. This must come before the entry is
    // built, which reads targetPath. The test is looser than the one in checkScript: it matches
    // without the braces.
    if (!text::containsInCapitals(form.script, "@PROGRAM@"))
        form.targetPath.clear();
    // addToList has already refused longer texts, so the cuts change nothing on that path; they
    // keep the limits for the line itself. The script loses its outer blanks only here.
    const Entry entry { form.description.substr(0, kDescriptionLimit),
        form.userId.substr(0, kFieldLimit), form.password.substr(0, kFieldLimit),
        std::string(text::trimBlanks(form.script)), form.targetPath, form.targetKind };
    return entryline::build(entry);
}

// False when nothing was stored: a change whose entry is no longer selected has no place.
bool store(EntryList &list, FormState state, std::string line)
{
    if (state == FormState::Change) {
        // The selection may be absent or point past the end of the list, so both are tested before
        // it is used as an index.
        if (!list.selected || *list.selected >= list.lines.size())
            return false;
        list.lines[*list.selected] = std::move(line);
        return true;
    }
    list.lines.push_back(std::move(line));
    // The new entry becomes the selected one: added to a list of three, it gets index 3. The list
    // cannot be empty here, so the subtraction cannot wrap.
    list.selected = list.lines.size() - 1;
    return true;
}

} // namespace

AddResult addToList(EntryForm &form, EntryList &list, AddActionHost &host)
{
    // Asked before the form is looked at, so a folder that cannot be written to ends the action
    // whatever was typed.
    if (!host.probeWrite()) {
        host.show(Message { "No Write Permission",
            "You don't have write permission at the location\r\n"
            "your Keyvane program is located.\r\n\r\n"
            "Your changes will not be saved.",
            Message::Icon::Critical, Message::Buttons::OK });
        return discard(form);
    }

    // A description that is nothing but a line break counts as empty.
    EntryForm trimmed = form;
    // Works on a copy, so the form's own description stays untouched until the outcome is known.
    RemoveCarriage(trimmed);
    if (trimmed.description.empty()) {
        if (continueOrDiscard(host,
                "You need to enter a Description.\r\n\r\n"
                "Choose OK to Continue or Cancel to Discard changes.")) {
            // Drops a lone line break so that the user continues in a truly empty box; the other
            // boxes keep their text.
            form.description.clear();
            return stop(FormBox::Description);
        }
        return discard(form);
    }
    // From here on the form holds the description without its final line break, so the length
    // check does not count it.
    form.description = trimmed.description;

    if (form.description.find(cp1252::kYen) != std::string::npos) {
        host.show(invalidCharacter());
        return stop(FormBox::Description);
    }
    if (form.description.size() > kDescriptionLimit) {
        host.show(tooLong("Description too Long", form.description.size(), "description",
            "You can't have a Description greater than 500 characters"));
        return stop(FormBox::Description);
    }

    // One of the two is enough; the question appears only when both are empty.
    if (form.userId.empty() && form.password.empty()) {
        if (continueOrDiscard(host,
                "You need a User ID and/or Password\r\n\r\n"
                "Choose OK to Continue or Cancel to Discard changes"))
            return stop(FormBox::UserId);
        return discard(form);
    }

    // The value is a reference into the form, so no password copy is made and the table must not
    // outlive the form. The order of the rows decides which box gets the message and focus when
    // both are wrong.
    struct FieldCheck {
        const std::string &value;
        FormBox box;
        const char *title;
        const char *where;
        const char *limit;
    };
    const FieldCheck fields[] = {
        { form.userId, FormBox::UserId, "User ID too Long", "User ID",
            "You can't have a User ID greater than 40 characters." },
        { form.password, FormBox::Password, "Password too Long", "Password",
            "You can't have a Password greater than 40 characters." },
    };
    for (const FieldCheck &field : fields) {
        // At most one of the two can be empty at this point, and an empty one has nothing to
        // check.
        if (field.value.empty())
            continue;
        if (field.value.find(cp1252::kYen) != std::string::npos) {
            host.show(invalidCharacter());
            return stop(field.box);
        }
        if (field.value.size() > kFieldLimit) {
            host.show(tooLong(field.title, field.value.size(), field.where, field.limit));
            return stop(field.box);
        }
    }

    // Even without a refusal the script may have been replaced by the default, so the steps below
    // must read it afresh.
    if (const auto refusal = checkScript(form)) {
        host.show(*refusal);
        return stop(FormBox::Script);
    }
    // checkScript leaves a one-variable script alone when both boxes are filled. If "{@USER@}" was
    // set while only the user ID was there and a password followed, the script is brought up to
    // date here.
    if (!form.userId.empty() && !form.password.empty()
        && (form.script == kUserOnly || form.script == kPasswordOnly))
        applyDefaultScript(form);
    // Must run before composeLine so that the stored line has the even spacing.
    form.script = applySpacingRule(form.script);

    // The state is read here, before the reset below turns Change into Add.
    const bool stored = store(list, form.state, composeLine(form));
    resetForm(form);
    // A change that found no selected entry is reported as Discarded, with no message of its own.
    return { stored ? AddOutcome::Stored : AddOutcome::Discarded, FormBox::Description };
}

} // namespace kv::editor
