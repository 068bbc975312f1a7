/*
 * Talks to the driver process over its pipes and runs the typing trial in which the focus moves
 * away mid-send. Answers carry no mark of their command and are matched by order alone, so each
 * posted line needs its answer collected before the next command.
 */
#include "KeysDriver.h"

#include "TargetWindow.h"

#include <QDeadlineTimer>
#include <QProcess>

namespace kv::e2e
{

KeysDriver::KeysDriver(Desktop &desktop, const QStringList &args)
    : m_process(desktop.start(QStringLiteral(KV_KEYSDRIVER_PATH), args, Desktop::Output::Pipe))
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
    // A read may bring only part of a line, so the loop waits again under the same deadline. A
    // line already buffered is returned even when the process has ended.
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

FlipRuns typeWhileTheFocusFlips(Desktop &desktop, KeysDriver &driver, FocusFlipper::Kind kind,
                                const TargetWindow &first, const TargetWindow &second, int runs,
                                int repeats, bool keyInFlight)
{
    const QString password = flipPassword().repeated(repeats);
    QString keys;
    // Each character becomes a braced key of its own: "ab" is sent as "{a}{b}".
    for (const QChar c : password)
        keys += QLatin1Char('{') + c + QLatin1Char('}');
    FlipRuns result;
    for (int run = 1; run <= runs && result.failure.isEmpty(); ++run) {
        const auto fail = [&](const QString &why) {
            result.failure = QStringLiteral("run %1: %2").arg(run).arg(why);
        };
        // The first window must hold the focus before the guard remembers it below, and both must
        // be empty, since leftovers of an earlier run would count as keys of this one.
        if (!second.clear() || !first.activate() || !first.clear()) {
            fail(QStringLiteral("the targets did not answer"));
            break;
        }
        driver.command(QStringLiteral("remember"));
        driver.command(QStringLiteral("guard on"));
        // Started before the send, because it has to be watching when the first key arrives.
        FocusFlipper flipper(desktop, kind, first.window(), second.window(), 6, 20);
        if (!flipper.isReady()) {
            fail(QStringLiteral("the flipper did not start"));
            break;
        }
        const QString sent = driver.command(QStringLiteral("send ") + keys);
        const int flips = flipper.wait();
        const QString intoSecond = second.waitUntilQuiet();
        const QString intoFirst = first.waitUntilQuiet();
        // With password "abcd", "ab" in the first window and "c" in the second pass as a key in
        // flight if keyInFlight is set; "d" or "cd" fail. That run must also end in "stopped":
        // after "ok" the first window must hold the whole password.
        if (flips == 0)
            fail(QStringLiteral("no key reached the first window (the sender answered \"%1\")")
                     .arg(sent));
        else if (!intoSecond.isEmpty()
                 && !(keyInFlight && intoSecond.size() == 1
                      && password.startsWith(intoFirst + intoSecond)))
            fail(QStringLiteral("the second window received \"%1\"").arg(intoSecond));
        else if (!password.startsWith(intoFirst))
            fail(QStringLiteral("the first window received \"%1\"").arg(intoFirst));
        else if (sent == QLatin1String("stopped"))
            ++(intoSecond.isEmpty() ? result.stopped : result.stoppedAfterKeyInFlight);
        else if (sent == QLatin1String("ok") && intoFirst == password)
            ++result.whole;
        else
            fail(QStringLiteral("the sender answered \"%1\" after \"%2\"").arg(sent, intoFirst));
    }
    // Reached after a failed run too, so later sends through this driver are unguarded again.
    driver.command(QStringLiteral("guard off"));
    return result;
}

} // namespace kv::e2e
