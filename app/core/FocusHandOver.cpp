#include "core/FocusHandOver.h"

#include "core/Form.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace kv::handover {

namespace {

// How often showInPlace() asks again while the new window has no focus: a compositor may take
// the first request before the new window is mapped, when it cannot give it the focus yet.
constexpr int kAskAgainMs = 100;

bool hasFocus(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle && QGuiApplication::focusWindow() == handle;
}

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

// A leaving window's keeper, its child (it goes with the window). The window already counts as
// closed for the program: a key or click that reached it now would act on a window the program
// has left behind (a second OK, a second agreement). A message box shown meanwhile takes the
// active window, this one, for its parent: the window stays while such a box is open, since
// closing it would take the box with it.
class Leaving : public QObject {
public:
    explicit Leaving(Form *window)
        : QObject(window)
        , m_window(window)
    {
        qApp->installEventFilter(this);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *now) {
            if (!m_handingOver && now && now != m_window->windowHandle() && !hasChildWindow())
                closeWindow();
        });
        m_unclaimed.setSingleShot(true);
        connect(&m_unclaimed, &QTimer::timeout, this, [this] {
            if (hasChildWindow())
                m_unclaimed.start(kUnclaimedMs);
            else
                closeWindow();
        });
        m_unclaimed.start(kUnclaimedMs);
    }

    // showInPlace() closes the window itself, once its own wait is over.
    void handingOver()
    {
        m_handingOver = true;
        m_unclaimed.stop();
    }

    Form *window() const { return m_window; }

    void closeWindow()
    {
        m_unclaimed.stop();
        m_window->close();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!isInput(event->type()) || !watched->isWidgetType())
            return false;
        return static_cast<QWidget *>(watched)->window() == m_window;
    }

private:
    bool hasChildWindow() const
    {
        const auto windows = QApplication::topLevelWidgets();
        for (const QWidget *w : windows)
            if (w != m_window && w->isVisible() && w->parentWidget()
                && w->parentWidget()->window() == m_window)
                return true;
        return false;
    }

    Form *m_window;
    QTimer m_unclaimed;
    bool m_handingOver = false;
};

// The keeper of the window leaving now; at most one window leaves at a time.
QPointer<Leaving> s_keeper;

} // namespace

void keepLeaving(Form *window)
{
    if (s_keeper && s_keeper->window() == window)
        return;
    if (s_keeper)
        s_keeper->closeWindow();
    s_keeper = new Leaving(window);
}

void showInPlace(QWidget *next)
{
    const QPointer<Leaving> keeper = s_keeper;
    if (!keeper || keeper->window() == next) {
        next->show();
        return;
    }
    keeper->handingOver();
    const QPointer<QWidget> shown(next);
    bringToFront(next);
    if (!hasFocus(next)) {
        QEventLoop loop;
        const auto check = [&loop, &shown, &keeper] {
            if (!shown || !keeper || hasFocus(shown))
                loop.quit();
        };
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &loop, check);
        QObject::connect(next, &QObject::destroyed, &loop, &QEventLoop::quit);
        QObject::connect(keeper, &QObject::destroyed, &loop, &QEventLoop::quit);
        QTimer askAgain;
        QObject::connect(&askAgain, &QTimer::timeout, &loop, [&shown] {
            if (shown && !hasFocus(shown))
                shown->activateWindow();
        });
        askAgain.start(kAskAgainMs);
        QTimer::singleShot(kActivationMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (keeper)
        keeper->closeWindow();
}

void replace(Form *leaving, QWidget *next)
{
    leaving->leaveForNext();
    showInPlace(next);
}

} // namespace kv::handover
