// The cheapest possible Qt Widgets window: shows an empty QWidget and exits as soon as the window
// system reports it exposed. It is the yardstick for Keyvane's own start-up times; it prints the
// time from main() to exposed (bench/window-timing measures from exec).

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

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

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    QApplication app(argc, argv);
    QWidget window;
    window.resize(320, 200);
    window.setWindowTitle("bare_window");
    window.winId(); // creates the native window so its expose events can be watched
    ExposeWatch watch(sinceMain);
    window.windowHandle()->installEventFilter(&watch);
    window.show();
    return app.exec();
}
