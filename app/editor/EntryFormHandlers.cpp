/*
 * Connects the entry form's widgets to the editing rules. The Add button and the event filter both
 * lead to the same pattern: take a FormSnapshot of the window, let a rule work on its form, then
 * commit it. Each method takes its own snapshot, so one must be committed before another method
 * that reads the window is called. A key press passes through boxKey, which may go on to
 * openGenerator or addToList; double clicks go to openGenerator directly.
 */
#include "editor/EntryFormHandlers.h"

#include "core/HelpTexts.h"
#include "core/Password_frm.h"
#include "editor/EditorView.h"
#include "editor/FormBinding.h"
#include "editor/Random_frm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kv
{

using editor::BoxKey;
using editor::FormBox;

namespace
{

BoxKey classify(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ctrl+Enter puts a line break into the description box; the Add/OK action removes a
        // trailing one.
        return event->modifiers() & Qt::ControlModifier ? BoxKey::Other : BoxKey::Enter;
    case Qt::Key_Backspace:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    // Tab and Shift+Tab move the focus; they never reach a box.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return BoxKey::Passive;
    case Qt::Key_F1:
        return BoxKey::F1;
    case Qt::Key_Escape:
    case Qt::Key_Pause:
        return BoxKey::Escape;
    default:
        return BoxKey::Other;
    }
}

bool isLeftPress(const QEvent *event, QEvent::Type type)
{
    // The type is tested first because the cast is valid only for mouse events.
    return event->type() == type
        && static_cast<const QMouseEvent *>(event)->button() == Qt::LeftButton;
}

} // namespace

EntryFormHandlers::EntryFormHandlers(Password_frm &form)
    : QObject(&form)
    , m_form(form)
{
    setObjectName(QStringLiteral("EntryFormHandlers"));
    connect(form.cmdAddToList, &QPushButton::clicked, this, &EntryFormHandlers::addToList);
    // A text edit receives its keys itself but its mouse presses through the viewport, so both are
    // watched. The label is watched for double clicks.
    for (QObject *watched : std::initializer_list<QObject *> { form.txtDescription,
             form.txtDescription->viewport(), form.txtUserID, form.txtPass, form.lblRandom })
        watched->installEventFilter(this);
    // Under the password box; the setup layout's width brings it into view.
    form.lblRandom->show();
}

void EntryFormHandlers::addToList()
{
    if (helpTest(m_form.cmdAddToList))
        return;
    editor::FormSnapshot snapshot(m_form);
    // Text that cannot be stored in the code page stops the action before any rule runs or the
    // list is read.
    if (const auto refusal = snapshot.refusal()) {
        editor::WindowHost().show(refusal->message);
        editor::view::focusBox(m_form, refusal->box);
        return;
    }
    editor::EntryList list = editor::readList(m_form);
    editor::WindowHost host;
    const editor::AddResult result = editor::addToList(snapshot.form, list, host);
    // Done for every outcome, since the rules may have changed the form even when they stopped: a
    // trimmed description or a new default script must show in the boxes.
    snapshot.commit();
    // The list was a working copy, so without a stored entry the window's list needs no update.
    if (result.outcome == editor::AddOutcome::Stored)
        editor::writeList(m_form, list);
    // Stored and Discarded both end the entry; after Stopped the window stays in its state so that
    // the user can correct the form.
    if (result.outcome != editor::AddOutcome::Stopped)
        editor::view::resetWindow(m_form);
    // Comes after the reset, which moves the focus too, so the result has the last word.
    editor::view::focusBox(m_form, result.focus);
}

void EntryFormHandlers::openGenerator()
{
    // Only read here, so it is not committed.
    editor::FormSnapshot snapshot(m_form);
    if (const auto refusal = editor::generatorRefusal(snapshot.form)) {
        editor::WindowHost().show(*refusal);
        editor::view::focusBox(m_form, FormBox::Description);
        return;
    }
    Random_frm::open(m_form);
}

bool EntryFormHandlers::boxKey(FormBox box, QKeyEvent *event)
{
    // Checked before classification, so a refused key neither changes the form nor starts an
    // action.
    if (editor::refuseForeignKey(event->text(), box))
        return true;
    const BoxKey key = classify(event);
    editor::FormSnapshot snapshot(m_form);
    const editor::BoxKeyEffect effect = editor::boxKeyDown(snapshot.form, box, key);
    // Must precede the calls below: openGenerator and addToList read the window again and would
    // otherwise miss what the key changed.
    snapshot.commit();
    // An unset value means the key has no say, and the buttons stay as they are.
    if (effect.closeEnabled)
        editor::view::setCloseEnabled(m_form, *effect.closeEnabled);
    if (effect.openGenerator)
        openGenerator();
    if (effect.runAddAction)
        addToList();
    // A new snapshot is needed because addToList may have emptied or changed the boxes; committing
    // the first one again would bring the old text back.
    editor::FormSnapshot after(m_form);
    editor::afterBoxKey(after.form, box);
    after.commit();
    // Esc and Pause are done with here; other keys go on to the box.
    return effect.swallow || key == BoxKey::Escape;
}

bool EntryFormHandlers::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == m_form.txtDescription)
            return boxKey(FormBox::Description, key);
        if (watched == m_form.txtUserID)
            return boxKey(FormBox::UserId, key);
        if (watched == m_form.txtPass)
            return boxKey(FormBox::Password, key);
        // Keys seen by the viewport or the label go on unhandled.
        return false;
    }
    if (isLeftPress(event, QEvent::MouseButtonPress)) {
        // In help mode a click explains the box; otherwise it does nothing special.
        QWidget *control = watched == m_form.txtDescription->viewport()
            ? m_form.txtDescription
            : qobject_cast<QWidget *>(watched);
        // True swallows the click when help took it; otherwise the box receives it and places its
        // cursor as usual.
        return control && helpTest(control);
    }
    if (isLeftPress(event, QEvent::MouseButtonDblClick)
        && (watched == m_form.txtPass || watched == m_form.lblRandom)) {
        openGenerator();
        // Swallowed, so the password box does not also select its text.
        return true;
    }
    return false;
}

} // namespace kv
