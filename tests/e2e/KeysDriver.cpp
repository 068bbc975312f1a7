/*
 * Talks to the sender process in lines over its pipes. command() is post() followed by answer(),
 * so a posted line's answer must be collected before the next command, or answers pair with the
 * wrong lines. Without a process, posting does nothing and answers are empty.
 */
#include "KeysDriver.h"

#include <QDeadlineTimer>
#include <QProcess>

namespace kv::e2e
{

KeysDriver::KeysDriver(XDesktop &desktop)
    : m_process(desktop.start(QStringLiteral(KV_KEYSDRIVER_PATH), {}, XDesktop::Output::Pipe))
{
}

void KeysDriver::post(const QString &line)
{
    if (m_process)
        m_process->write(line.toUtf8() + '\n');
}

QString KeysDriver::answer(int timeoutMs)
{
    if (!m_process)
        return {};
    QDeadlineTimer deadline(timeoutMs);
    // One wait may bring only part of a line, so it repeats, all rounds sharing one deadline.
    while (!m_process->canReadLine()) {
        if (deadline.hasExpired() || m_process->state() != QProcess::Running
            || !m_process->waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    return QString::fromUtf8(m_process->readLine()).trimmed();
}

QString KeysDriver::command(const QString &line, int timeoutMs)
{
    post(line);
    return answer(timeoutMs);
}

} // namespace kv::e2e
