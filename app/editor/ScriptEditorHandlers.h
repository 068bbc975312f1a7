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

    // Opens the program chooser modal for the entry in the form; set by the window that owns
    // the chooser. Without one, the "Edit  @PROGRAM@" button and the "@PROGRAM@" command open
    // nothing.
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
