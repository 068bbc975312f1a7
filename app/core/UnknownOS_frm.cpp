#include "core/UnknownOS_frm.h"

#include "core/MainLayout.h"
#include "core/SystemCheck.h"
#include "send/HyperlinkLabel.h"

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace kv {

namespace {

// Where users read about the program. The program has no web site of its own yet, so this is a
// reserved name that can never lead to someone else's site; it is the one place to change.
constexpr const char *kProductWebAddress = "www.keyvane.example";

// Four lines of the window's text, for the longest reason a sender gives.
constexpr int kReasonHeight = 900;

QLabel *label(QWidget *parent, const char *name, const QString &caption)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

UnknownOS_frm::UnknownOS_frm(QWidget *parent)
    : Form(QStringLiteral("UnknownOS_frm"), parent)
{
    // Where the sender can tell why this desktop cannot be served (a Wayland desktop that
    // lets no program type), the reason stands under the list and the rest moves down.
    const QString reason = UnsupportedReason();
    const int down = reason.isEmpty() ? 0 : kReasonHeight + 120;
    // The designed size holds the controls with their margins: it is the client area here.
    setFixedDialogLook(QStringLiteral("Unknown OS Error 32"), 5205, 2250 + down);

    Picture1 = label(this, "Picture1", {});
    Picture1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(twips(495)));
    layout::place(Picture1, 120, 120, 495, 495);
    Label1 = label(this, "Label1",
        QStringLiteral("Keyvane was designed to work on the following operating systems:"));
    Label1->setWordWrap(true);
    layout::place(Label1, 840, 240, 4215, 495);
    // The systems this build supports; the label grows to the window's right edge so the
    // longer list fits on two lines.
    Label2 = label(this, "Label2", SupportedSystemsText());
    Label2->setWordWrap(true);
    layout::place(Label2, 1320, 720, 3765, 375);
    if (!reason.isEmpty()) {
        lblReason = label(this, "lblReason", reason);
        lblReason->setWordWrap(true);
        layout::place(lblReason, 840, 1200, 4215, kReasonHeight);
    }
    Label3 = label(this, "Label3", QStringLiteral("Go to:"));
    layout::place(Label3, 840, 1200 + down, 495, 255);
    lblWeb = label(this, "lblWeb", QLatin1String(kProductWebAddress));
    QPalette blue = lblWeb->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    lblWeb->setPalette(blue);
    QFont underlined = lblWeb->font();
    underlined.setUnderline(true);
    lblWeb->setFont(underlined);
    lblWeb->setCursor(Qt::PointingHandCursor);
    lblWeb->installEventFilter(this);
    layout::place(lblWeb, 1440, 1200 + down, 1935, 255);
    Label5 = label(this, "Label5", QStringLiteral("for more information."));
    layout::place(Label5, 3480, 1200 + down, 1575, 255);

    cmdOK = new QPushButton(QStringLiteral("&Ok"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    layout::place(cmdOK, 2040, 1680 + down, 1095, 375);
    connect(cmdOK, &QPushButton::clicked, this, &QWidget::close);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void UnknownOS_frm::showModal()
{
    auto *window = new UnknownOS_frm;
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    loop.exec();
}

bool UnknownOS_frm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblWeb && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        HyperlinkLabel(lblWeb, HyperlinkOpen, this);
        return true;
    }
    return Form::eventFilter(watched, event);
}

} // namespace kv
