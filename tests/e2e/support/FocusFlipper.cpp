/*
 * Runs the focus-flipper script as a child of the desktop and reads single lines from its output:
 * the constructor blocks until "ready", wait() until the closing count.
 */
#include "FocusFlipper.h"

#include <QDeadlineTimer>
#include <QProcess>

namespace kv::e2e {

namespace {

QString readLine(QProcess *process, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // A script that dies ends the wait at once; readLine() then gives what is left, or nothing.
    while (!process->canReadLine() && process->state() == QProcess::Running
           && !deadline.hasExpired())
        process->waitForReadyRead(int(deadline.remainingTime()));
    return QString::fromUtf8(process->readLine()).trimmed();
}

} // namespace

QString flipPassword()
{
    return QStringLiteral("Fl1pped-focus:never-into=the/second!w1nd");
}

FocusFlipper::FocusFlipper(Desktop &desktop, Kind kind, WindowId first, WindowId second,
                           int flips, int intervalMs)
    : m_process(desktop.start(QStringLiteral(KV_FOCUS_FLIPPER),
                              {kind == Kind::Sway ? QStringLiteral("sway") : QStringLiteral("x11"),
                               QString::number(first), QString::number(second),
                               QString::number(flips), QString::number(intervalMs)},
                              Desktop::Output::Pipe))
{
    m_ready = m_process && readLine(m_process, 10000) == QLatin1String("ready");
}

int FocusFlipper::wait(int timeoutMs)
{
    if (!m_ready)
        return 0;
    const QString done = readLine(m_process, timeoutMs);
    m_process->waitForFinished(2000);
    // The prefix is eight characters long, so "flipped 12" gives 12; a timeout or another line
    // gives 0.
    return done.startsWith(QLatin1String("flipped ")) ? done.mid(8).toInt() : 0;
}

} // namespace kv::e2e
