#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;

namespace kv
{

class Password_frm;

// The keystroke script editor in the main window: the Advanced button that switches between
// the plain and the script view, "De&fault", "Edit  @PROGRAM@", and the command list whose
// items a double-click or Space inserts into the script box.
class ScriptEditorHandlers : public QObject
{
    Q_OBJECT
public:
    explicit ScriptEditorHandlers(Password_frm &form);

    // Inserts a command of the list at the caret of the script box.
    void insertCommand(const QString &command);

    // Replaces the program chooser (Program_frm, modal, over the window's target holders) that
    // the "Edit  @PROGRAM@" button and the "@PROGRAM@" command open; an empty one restores it.
    static void setProgramChooser(std::function<void(Password_frm &)> chooser);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void advanced();
    void defaultScript();
    void editProgram();
    void openProgramChooser();

    Password_frm &m_form;
};

} // namespace kv
