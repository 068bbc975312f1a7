/*
 * Connects the main window's script controls to the editing rules in editor::scripteditor. A
 * handler that changes the form takes a FormSnapshot, lets the rules work on it and commits it,
 * and only then sets the caret, the focus and the program button. An event filter on the script
 * box and the command list turns double-clicks and Space into insertCommand calls and holds back
 * keys the script box must not take. The program chooser is Program_frm unless another function
 * has been set.
 */
#include "editor/ScriptEditorHandlers.h"

#include "core/HelpTexts.h"
#include "core/MainLayout.h"
#include "core/Password_frm.h"
#include "editor/EditorView.h"
#include "editor/FormBinding.h"
#include "editor/ScriptEditor.h"
#include "send/Program_frm.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace kv
{

namespace
{

// One function shared by all instances, created on first use; while it is empty,
// openProgramChooser falls back to Program_frm.
std::function<void(Password_frm &)> &programChooser()
{
    static std::function<void(Password_frm &)> chooser;
    return chooser;
}

editor::scripteditor::Caret caretOf(const QPlainTextEdit *box)
{
    // selectionStart is the lower end whichever way the user dragged, so the length cannot be
    // negative: a drag from 9 back to 4 gives start 4, length 5.
    const QTextCursor cursor = box->textCursor();
    return { std::size_t(cursor.selectionStart()),
        std::size_t(cursor.selectionEnd() - cursor.selectionStart()) };
}

void setCaret(QPlainTextEdit *box, const editor::scripteditor::Caret &caret)
{
    QTextCursor cursor = box->textCursor();
    // characterCount includes the closing paragraph mark and is 1 for an empty document, so the
    // last position a cursor can take is one less.
    const int end = box->document()->characterCount() - 1;
    const int start = std::min(int(caret.start), end);
    cursor.setPosition(start);
    // The first setPosition moves the anchor too, this one only the cursor. A caret of 6 with
    // length 1 selects the character between 6 and 7.
    cursor.setPosition(std::min(start + int(caret.length), end), QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
}

} // namespace

ScriptEditorHandlers::ScriptEditorHandlers(Password_frm &form)
    : QObject(&form)
    , m_form(form)
{
    setObjectName(QStringLiteral("ScriptEditorHandlers"));
    connect(form.cmdAdvanced, &QPushButton::clicked, this, &ScriptEditorHandlers::advanced);
    connect(form.cmdDefault, &QPushButton::clicked, this, &ScriptEditorHandlers::defaultScript);
    connect(form.cmdProgram, &QPushButton::clicked, this, &ScriptEditorHandlers::editProgram);
    // Both are scroll areas: keys arrive at the widget, mouse events at its viewport, so each is
    // watched twice.
    for (QObject *watched : std::initializer_list<QObject *> { form.txtCommands,
             form.txtCommands->viewport(), form.lstChoices, form.lstChoices->viewport() })
        watched->installEventFilter(this);
    // Below the command list; it shows once the window is tall enough for it.
    form.Label6->show();
}

void ScriptEditorHandlers::setProgramChooser(std::function<void(Password_frm &)> chooser)
{
    programChooser() = std::move(chooser);
}

void ScriptEditorHandlers::openProgramChooser()
{
    if (programChooser())
        programChooser()(m_form);
    else
        Program_frm::showModal(m_form.holders(), &m_form);
}

void ScriptEditorHandlers::advanced()
{
    // A click that helpTest takes must not also switch the view, so it is asked before anything
    // else.
    if (helpTest(m_form.cmdAdvanced))
        return;
    if (editor::view::isScriptView(m_form)) {
        editor::view::showPlainView(m_form);
        return;
    }
    editor::FormSnapshot snapshot(m_form);
    // May replace the script and unlock it, but only in the snapshot, so the commit has to come
    // before the view is shown.
    const bool program = editor::scripteditor::enterScriptView(snapshot.form);
    snapshot.commit();
    editor::view::showScriptView(m_form, program);
    layout::moveTo(m_form.lblCopyright1, 2040, 6120);
    m_form.txtCommands->setFocus();
    m_form.txtCommands->moveCursor(QTextCursor::End);
}

void ScriptEditorHandlers::defaultScript()
{
    if (helpTest(m_form.cmdDefault))
        return;
    editor::FormSnapshot snapshot(m_form);
    editor::applyDefaultScript(snapshot.form);
    snapshot.commit();
    m_form.cmdProgram->hide();
}

void ScriptEditorHandlers::editProgram()
{
    // Only read here, to look for @PROGRAM@, and therefore not committed.
    editor::FormSnapshot snapshot(m_form);
    editor::WindowHost host;
    if (editor::scripteditor::mayEditProgram(snapshot.form, host))
        openProgramChooser();
}

void ScriptEditorHandlers::insertCommand(const QString &command)
{
    editor::FormSnapshot snapshot(m_form);
    // The script is rewritten as a whole: a character it cannot keep must go first.
    if (snapshot.holdsForeign(editor::FormBox::Script)) {
        editor::WindowHost().show(snapshot.refusal()->message);
        m_form.txtCommands->setFocus();
        return;
    }
    editor::scripteditor::Caret caret = caretOf(m_form.txtCommands);
    editor::WindowHost host;
    const editor::scripteditor::InsertResult result
        = editor::scripteditor::insertCommand(snapshot.form, caret, command.toStdString(), host);
    // Committed even after a refusal: the rules may already have unlocked the script or filled in
    // the default one before they turned down a second @PROGRAM@.
    snapshot.commit();
    if (!result.inserted)
        return;
    // The caret counts positions in the new script, so it can only be set once the commit has put
    // that text into the box.
    setCaret(m_form.txtCommands, caret);
    if (result.showProgramButton)
        m_form.cmdProgram->show();
    m_form.txtCommands->setFocus();
    // Opened last, because Program_frm is modal and the script, caret and focus should be in place
    // behind it.
    if (result.openProgramForm)
        openProgramChooser();
}

bool ScriptEditorHandlers::eventFilter(QObject *watched, QEvent *event)
{
    const bool list = watched == m_form.lstChoices || watched == m_form.lstChoices->viewport();
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == m_form.txtCommands) {
            // A script never holds a line break.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                return true;
            // Returning true swallows the key. A read-only box skips the test, so its keys go on
            // to the widget.
            return !m_form.txtCommands->isReadOnly()
                && editor::refuseForeignKey(key->text(), editor::FormBox::Script);
        }
        // Space is swallowed even with no current item; other keys, such as the arrows, keep their
        // usual effect in the list.
        if (watched == m_form.lstChoices && key->key() == Qt::Key_Space) {
            if (const QListWidgetItem *item = m_form.lstChoices->currentItem())
                insertCommand(item->text());
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonPress:
        // A press that helpTest does not take returns false and goes on to place the caret or
        // select an item.
        if (watched == m_form.txtCommands->viewport())
            return helpTest(m_form.txtCommands);
        return list && helpTest(m_form.lstChoices);
    case QEvent::MouseButtonDblClick:
        if (watched == m_form.lstChoices->viewport()) {
            if (const QListWidgetItem *item = m_form.lstChoices->currentItem())
                insertCommand(item->text());
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace kv
