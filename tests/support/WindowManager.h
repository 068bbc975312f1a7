#pragma once

#include <QApplication>
#include <QCloseEvent>
#include <QtTest>

namespace kv::test {

// What the window manager's close button sends a window: a spontaneous close event (one the
// program did not ask for). sendEvent() would clear the flag, so the event is delivered
// through notify(). Returns whether the window accepted it.
inline bool closeFromWindowManager(QWidget *window)
{
    QCloseEvent fromWindowManager;
    QSpontaneKeyEvent::setSpontaneous(&fromWindowManager);
    qApp->notify(window, &fromWindowManager);
    return fromWindowManager.isAccepted();
}

} // namespace kv::test
