/*
 * Runs the listener program as a separate process and reads its answer from the way it ends. A
 * status query blocks its caller in a local event loop, then the exit code becomes the state
 * through stateOf, and standard error becomes the message. The result starts out as Failed, so an
 * early return needs to fill in no more than the message.
 */
#include "core/platform/hotkey/QtListenerClient.h"

#include "core/platform/qt/PathText.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace kv {

bool QtListenerClient::start(const std::filesystem::path &listener)
{
    return QProcess::startDetached(pathText(listener), {});
}

HotkeyStatus::State QtListenerClient::stateOf(int exitStatus)
{
    switch (exitStatus) {
    case 0:
        return HotkeyStatus::State::Grabbed;
    case 2:
        return HotkeyStatus::State::HeldElsewhere;
    case 3:
        return HotkeyStatus::State::NoListener;
    case 4:
        return HotkeyStatus::State::NoEntry;
    default:
        return HotkeyStatus::State::Failed;
    }
}

HotkeyStatus QtListenerClient::status(const std::filesystem::path &listener,
                                      const std::string &entry, int timeoutMs)
{
    QProcess query;
    query.setProgram(pathText(listener));
    query.setArguments({QStringLiteral("--status"), QString::fromStdString(entry),
                        QStringLiteral("--timeout"), QString::number(timeoutMs)});
    query.setProcessChannelMode(QProcess::ForwardedOutputChannel);

    // The query runs while the installer's window keeps handling its events; a listener that
    // hangs past its own timeout is given a few seconds more, then stopped.
    QEventLoop loop;
    QObject::connect(&query, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&query, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // With a timeout of 5000 ms the query is stopped after 10 seconds.
    QTimer::singleShot(timeoutMs + 5000, &loop, &QEventLoop::quit);
    query.start();
    // A start that fails at once has already sent its signal, and quit() does nothing to a loop
    // that is not running yet: entering it now would wait for the timer.
    if (query.state() != QProcess::NotRunning)
        loop.exec();

    HotkeyStatus result;
    if (query.state() != QProcess::NotRunning) {
        query.kill();
        query.waitForFinished(1000);
        result.message = "the hotkey listener did not answer";
        return result;
    }
    if (query.error() == QProcess::FailedToStart) {
        result.message
            = "the hotkey listener could not be started: " + query.errorString().toStdString();
        return result;
    }
    result.message = QString::fromLocal8Bit(query.readAllStandardError()).trimmed().toStdString();
    // The exit code means nothing after a crash, so stateOf is asked about a normal exit alone.
    result.state = query.exitStatus() == QProcess::NormalExit ? stateOf(query.exitCode())
                                                              : HotkeyStatus::State::Failed;
    if (result.message.empty() && result.state == HotkeyStatus::State::Failed)
        result.message = "the hotkey listener failed";
    return result;
}

} // namespace kv
