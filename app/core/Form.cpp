#include "core/Form.h"

#include "core/FocusHandOver.h"
#include "core/MainLayout.h"

#include <QCloseEvent>
#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace kv {

Form::Form(const QString &name, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    // An accepted close deletes the object, so a form must be created with new and not used after
    // it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
}

void Form::setFixedDialogLook(const QString &title, int widthTw, int heightTw)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(title);
    // Disclaimer_frm's 7440 by 5655 twips come out as 496 by 377 pixels.
    setFixedSize(twips(widthTw), twips(heightTw));
    setFormLook();
}

void Form::setFormLook()
{
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(grey);
    setAutoFillBackground(true);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    setFont(arial);
}

void setTextColour(QWidget *control, const QColor &colour)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    control->setPalette(palette);
}

QPushButton *Form::addButton(const char *name, const QString &caption, int left, int top, int width,
                             int height)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    layout::place(button, left, top, width, height);
    return button;
}

QPlainTextEdit *Form::addReadingBox(const char *name, const QString &text, int left, int top,
                                    int width, int height)
{
    auto *box = new QPlainTextEdit(this);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette white = box->palette();
    white.setColor(QPalette::Base, Qt::white);
    box->setPalette(white);
    box->setPlainText(text);
    layout::place(box, left, top, width, height);
    return box;
}

void Form::moveToScreenCentre()
{
    // With no screen the window stays where it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Form::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Read only after the base handler has run. An override that ignores the event and returns
    // early leaves the form counted as open.
    if (event->isAccepted())
        m_closed = true;
}

void Form::leaveForNext()
{
    if (m_closed)
        return;
    m_closed = true;
    handover::keepLeaving(this);
}

bool Form::runWayOutOnWindowManagerClose(QCloseEvent *event, std::function<void()> wayOut)
{
    // A close() called by the program is not spontaneous, so the way out can close the window
    // without being turned back here.
    if (!event->spontaneous())
        return false;
    event->ignore();
    // Not from inside the close event: the way out closes the window itself, and it may ask the
    // user first (pumping events meanwhile). A second request while it runs, or after the window
    // closed, does nothing.
    QMetaObject::invokeMethod(
        this,
        [this, wayOut = std::move(wayOut)] {
            if (m_closed || m_leaving)
                return;
            // The way out may close the form, and events pumped meanwhile may delete it, so the
            // flag is reset only if the object still exists.
            const QPointer<Form> self(this);
            m_leaving = true;
            wayOut();
            if (self)
                m_leaving = false;
        },
        Qt::QueuedConnection);
    return true;
}

void bringToFront(QWidget *window)
{
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

QFont classicDialogFont(qreal pointSize)
{
    static const bool present
        = QFontDatabase::families().contains(QStringLiteral("MS Sans Serif"), Qt::CaseInsensitive);
    QFont font(present ? QStringLiteral("MS Sans Serif") : QStringLiteral("Arial"));
    font.setPointSizeF(pointSize);
    return font;
}

} // namespace kv
