/*
 * Starts the recording program on the given desktop, finds its window by title and focuses it;
 * m_window stays set only if all of that succeeds.
 */
#include "TargetWindow.h"

#include <QProcess>
#include <QRegularExpression>

namespace kv::e2e {

TargetWindow::TargetWindow(Desktop &desktop, const QString &title, const QString &platform,
                           Title kind)
    : TargetRecording(title, kind)
    , m_desktop(desktop)
{
    QStringList args = arguments();
    if (!platform.isEmpty())
        args << QStringLiteral("-platform") << platform;
    QProcess *process = m_desktop.start(QStringLiteral(KV_TARGET_PATH), args);
    setProcess(process);
    if (!isRunning())
        return;
    // Escaped and anchored, "kv_target" becomes "^kv_target$", so a longer title containing it is
    // no match.
    m_window = m_desktop.waitForWindow(QLatin1Char('^') + QRegularExpression::escape(this->title())
                                           + QLatin1Char('$'),
                                       Desktop::Match::Name, 30000);
    // Without focus the window is forgotten, so isReady() is false and window() gives 0.
    if (m_window && !activate())
        m_window.reset();
}

bool TargetWindow::activate() const
{
    return m_window && m_desktop.activate(*m_window);
}

} // namespace kv::e2e
