#include "core/BusyWork.h"
#include "support/WindowManager.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace kv;
using namespace kv::test;

class BusyWorkTest : public QObject {
    Q_OBJECT
private slots:
    // While the work runs, this thread keeps serving its events under a wait cursor; the work
    // runs elsewhere, and its result comes back once it ended.
    void eventsGoOnUnderAWaitCursor()
    {
        std::atomic<bool> released {false};
        Qt::CursorShape seen = Qt::ArrowCursor;
        int ticks = 0;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (const QCursor *cursor = QGuiApplication::overrideCursor())
                seen = cursor->shape();
            if (++ticks == 3)
                released = true;
        });
        timer.start();
        const std::thread::id self = std::this_thread::get_id();
        const auto result = whileBusy([&] {
            // Waits (a bounded time) for this thread's timer to fire while the work runs.
            for (int ms = 0; !released && ms < 5000; ++ms)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return released && std::this_thread::get_id() != self ? 42 : -1;
        });
        QCOMPARE(result, 42);
        QVERIFY(ticks >= 3);
        QCOMPARE(seen, Qt::WaitCursor);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // The window manager's close button is turned away while the work runs (its caller would go
    // on in a window that is gone), and reaches the window again afterwards.
    void windowsStayWhileTheWorkRuns()
    {
        QWidget window;
        window.show();
        bool accepted = true;
        runWhileBusy([&] {
            QMetaObject::invokeMethod(
                &window, [&] { accepted = closeFromWindowManager(&window); },
                Qt::BlockingQueuedConnection);
        });
        QVERIFY(!accepted);
        QVERIFY(closeFromWindowManager(&window));
    }

    // A work that ends before the wait began, and one that fails: the caller goes on, the
    // cursor back as it was.
    void quickAndFailingWork()
    {
        QCOMPARE(whileBusy([] { return std::string("done"); }), std::string("done"));
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 runWhileBusy([] { throw std::runtime_error("no"); }));
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

QTEST_MAIN(BusyWorkTest)
#include "tst_busy_work.moc"
