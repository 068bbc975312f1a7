#pragma once

// Ends a yardstick window's run once the window system reports its window exposed, printing the
// time from main() to that moment (bench/window-timing measures from exec instead).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWindow>

#include <cstdio>

class ExposeWatch : public QObject {
public:
    explicit ExposeWatch(const QElapsedTimer &sinceMain) : m_sinceMain(sinceMain) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_done && event->type() == QEvent::Expose
            && static_cast<QWindow *>(watched)->isExposed()) {
            m_done = true;
            std::printf("exposed: %.1f ms after main()\n",
                        double(m_sinceMain.nsecsElapsed()) / 1e6);
            std::fflush(stdout);
            QCoreApplication::quit();
        }
        return false;
    }

private:
    const QElapsedTimer &m_sinceMain;
    bool m_done = false;
};
