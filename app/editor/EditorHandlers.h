#pragma once

#include <QObject>

namespace kv
{

class EntryFormHandlers;
class ListHandlers;
class Password_frm;
class ScriptEditorHandlers;

// Setup-mode editing attached to the main window: the entry form, the entry list and the
// keystroke script editor. One lives as a child of the window.
class EditorHandlers : public QObject
{
    Q_OBJECT
public:
    // Attaches the handlers to the window once; later calls return the ones attached.
    static EditorHandlers *attach(Password_frm &form);
    // The handlers attached to the window; nullptr when none are.
    static EditorHandlers *of(Password_frm &form);
    // Takes the three handlers (and their event filters) with it.
    ~EditorHandlers() override;

    EntryFormHandlers &entryForm() { return *m_entryForm; }
    ListHandlers &list() { return *m_list; }
    ScriptEditorHandlers &scriptEditor() { return *m_scriptEditor; }

private:
    explicit EditorHandlers(Password_frm &form);

    EntryFormHandlers *m_entryForm;
    ListHandlers *m_list;
    ScriptEditorHandlers *m_scriptEditor;
};

} // namespace kv
