/*
 * Creates the three editing handlers for a window and finds them again through the window's list
 * of child objects, so no separate pointer is kept.
 */
#include "editor/EditorHandlers.h"

#include "core/Password_frm.h"
#include "editor/EditorView.h"
#include "editor/EntryFormHandlers.h"
#include "editor/ListHandlers.h"
#include "editor/ScriptEditorHandlers.h"

namespace kv
{

EditorHandlers::EditorHandlers(Password_frm &form)
    : QObject(&form)
    , m_entryForm(new EntryFormHandlers(form))
    , m_list(new ListHandlers(form))
    , m_scriptEditor(new ScriptEditorHandlers(form))
{
    // of searches for this exact name; without it attach would build a second set.
    setObjectName(QStringLiteral("EditorHandlers"));
    // The form starts in add state, in its colour as well as its caption.
    editor::view::showState(form, editor::FormState::Add);
}

EditorHandlers::~EditorHandlers()
{
    // EntryFormHandlers is also a child of the window; deleting it here removes it from that list
    // first.
    delete m_scriptEditor;
    delete m_list;
    delete m_entryForm;
}

EditorHandlers *EditorHandlers::attach(Password_frm &form)
{
    if (EditorHandlers *attached = of(form))
        return attached;
    return new EditorHandlers(form);
}

EditorHandlers *EditorHandlers::of(Password_frm &form)
{
    return form.findChild<EditorHandlers *>(
        QStringLiteral("EditorHandlers"), Qt::FindDirectChildrenOnly);
}

} // namespace kv
