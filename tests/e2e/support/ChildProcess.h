#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QProcess;

namespace kv::e2e {

// Starts a child of a test desktop (a server, a tool, a program under test) with this
// environment: its standard error goes to the test's, its standard input and output are pipes
// only when piped is set, and it dies with the test process, so a crashed test leaves nothing
// behind. nullptr when it could not start.
std::unique_ptr<QProcess> startChild(const QString &program, const QStringList &args,
                                     const QProcessEnvironment &environment, bool piped);

// The environment for the Wayland clients of a test desktop. Under the sanitizers they record
// whole allocation stacks: the leaks of Qt's Wayland client that scripts/lsan.supp names are
// then recognised (the fast unwinder stops in libwayland-client, which has no frame pointers).
QProcessEnvironment withWholeStacks(QProcessEnvironment environment);

// Stops the children still running, the last started first (clients before their servers):
// asked to end, then killed when they do not within three seconds.
void stopChildren(std::vector<std::unique_ptr<QProcess>> &children);

} // namespace kv::e2e
