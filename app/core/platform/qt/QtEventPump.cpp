#include "core/platform/qt/QtEventPump.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace kv {

void QtEventPump::pumpEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtEventPump::waitMs(int ms)
{
    // A nested event loop sleeps in the system's wait until an event or the deadline arrives;
    // other windows keep working meanwhile.
    if (ms <= 0) {
        pumpEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::AllEvents);
}

namespace {

// Re-checks a wait's condition right after any window has handled a close.
class CloseWatcher : public QObject {
public:
    explicit CloseWatcher(std::function<void()> check) : m_check(std::move(check)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            QTimer::singleShot(0, this, m_check);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_check;
};

} // namespace

void QtEventPump::waitWhile(const std::function<bool()> &busy, int pollMs)
{
    if (!busy())
        return;
    QEventLoop loop;
    const auto check = [&] {
        if (!busy())
            loop.quit();
    };
    CloseWatcher watcher(check);
    QCoreApplication::instance()->installEventFilter(&watcher);
    QTimer poll;
    poll.setInterval(pollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, check);
    poll.start();
    loop.exec(QEventLoop::AllEvents);
    QCoreApplication::instance()->removeEventFilter(&watcher);
    pumpEvents();
}

std::uint32_t QtEventPump::tickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace kv
