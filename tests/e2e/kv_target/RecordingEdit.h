#pragma once

#include <QPlainTextEdit>
#include <QStringList>

// A multi-line text box that also keeps a log of every key pressed in it, one line per key
// press in portable key-sequence notation ("F5", "Alt+F", "Return"); presses of bare modifier
// keys are left out of the log. Alt and Ctrl combinations are logged but insert nothing.
class RecordingEdit : public QPlainTextEdit
{
public:
    explicit RecordingEdit(QWidget *parent = nullptr);

    const QStringList &keyLog() const { return m_keyLog; }
    void clearAll();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    QStringList m_keyLog;
};
