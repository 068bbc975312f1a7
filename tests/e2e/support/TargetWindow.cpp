#include "TargetWindow.h"

#include <QProcess>
#include <QRegularExpression>

namespace kv::e2e {

TargetWindow::TargetWindow(XDesktop &desktop, const QString &title)
    : TargetRecording(title)
    , m_desktop(desktop)
{
    QProcess *process = m_desktop.start(QStringLiteral(KV_TARGET_PATH), arguments());
    setProcess(process);
    if (!isRunning())
        return;
    m_window = m_desktop.waitForWindow(QLatin1Char('^') + QRegularExpression::escape(this->title())
                                           + QLatin1Char('$'),
                                       XDesktop::Match::Name, 30000);
    if (m_window && !activate())
        m_window.reset();
}

bool TargetWindow::activate() const
{
    return m_window && m_desktop.activate(*m_window);
}

} // namespace kv::e2e
