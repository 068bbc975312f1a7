/*
 * Launches and ends the helper processes of a test desktop. startChild hands back a process only
 * once it is running, the desktop keeps it in a vector in start order, and stopChildren walks that
 * vector backwards. withWholeStacks only edits an environment before startChild is given it.
 */
#include "ChildProcess.h"

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>

namespace kv::e2e {

std::unique_ptr<QProcess> startChild(const QString &program, const QStringList &args,
                                     const QProcessEnvironment &environment, bool piped)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(args);
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!piped) {
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardOutputFile(QProcess::nullDevice());
    }
    // Runs in the child between fork and exec. The setting outlives the exec, and the kernel sends
    // the signal when the thread that forked ends.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process->start();
    if (!process->waitForStarted(5000))
        return nullptr;
    return process;
}

QProcessEnvironment withWholeStacks(QProcessEnvironment environment)
{
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    if (!asan.isEmpty())
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           asan + QStringLiteral(":fast_unwind_on_malloc=0"));
    return environment;
}

void stopChildren(std::vector<std::unique_ptr<QProcess>> &children)
{
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QProcess &process = **it;
        if (process.state() == QProcess::NotRunning)
            continue;
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            // Collects the killed child, so that its QProcess is not destroyed while still
            // running.
            process.waitForFinished(3000);
        }
    }
}

} // namespace kv::e2e
