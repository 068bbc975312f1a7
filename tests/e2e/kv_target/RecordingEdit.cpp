#include "RecordingEdit.h"

#include <QKeyEvent>
#include <QKeySequence>

RecordingEdit::RecordingEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
    // Tab and Enter are text here: they must land in the box, not move the focus.
    setTabChangesFocus(false);
}

void RecordingEdit::clearAll()
{
    clear();
    m_keyLog.clear();
}

void RecordingEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        break;
    default:
        m_keyLog << QKeySequence(event->keyCombination()).toString(QKeySequence::PortableText)
                + (event->isAutoRepeat() ? QStringLiteral(" (repeat)") : QString());
    }
    // Alt and Ctrl combinations are commands in a real program, never text: keep them out of
    // the box so the text shows only what was typed.
    if (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
        return;
    QPlainTextEdit::keyPressEvent(event);
}
