#pragma once

// Ends a yardstick window's run once the window system reports its window exposed, printing the
// time from main() to that moment (bench/window-timing measures from exec instead). With stay,
// the window stays up: on Wayland it is exposed before the compositor shows it, and a timer
// that waits for it to be shown ends it itself.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWindow>

#include <cstdio>

class ExposeWatch : public QObject {
public:
    explicit ExposeWatch(const QElapsedTimer &sinceMain, bool stay = false)
        : m_sinceMain(sinceMain)
        , m_stay(stay)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_done && event->type() == QEvent::Expose
            && static_cast<QWindow *>(watched)->isExposed()) {
            m_done = true;
            std::printf("exposed: %.1f ms after main()\n",
                        double(m_sinceMain.nsecsElapsed()) / 1e6);
            std::fflush(stdout);
            if (!m_stay)
                QCoreApplication::quit();
        }
        return false;
    }

private:
    const QElapsedTimer &m_sinceMain;
    bool m_stay;
    bool m_done = false;
};
