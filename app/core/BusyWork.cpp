#include "core/BusyWork.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMetaObject>

#include <exception>
#include <thread>

namespace kv {

namespace {

// Turns away the window manager's close requests: a window closed (and deleted) under the caller
// while it waits for the work would leave the caller in a window that is gone. The user may
// close it again once the work is done.
class CloseRequestsTurnedAway : public QObject {
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Close || !event->spontaneous())
            return false;
        event->ignore();
        return true;
    }
};

} // namespace

void runWhileBusy(const std::function<void()> &work)
{
    CloseRequestsTurnedAway closes;
    QCoreApplication::instance()->installEventFilter(&closes);
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QEventLoop loop;
    std::exception_ptr failure;
    // The loop is told to end through its own queue, so an end that comes before exec() starts
    // still ends it.
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    QGuiApplication::restoreOverrideCursor();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace kv
