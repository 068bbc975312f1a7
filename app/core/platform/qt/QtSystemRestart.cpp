#include "core/platform/qt/QtSystemRestart.h"

#include <QProcess>
#include <QStandardPaths>

namespace kv {

bool QtSystemRestart::restart(std::string &why)
{
    const QString systemctl = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    if (systemctl.isEmpty()) {
        why = "this system has no systemctl to ask for a restart";
        return false;
    }
    // The program with one fixed argument, never a shell.
    if (!QProcess::startDetached(systemctl, {QStringLiteral("reboot")})) {
        why = "systemctl could not be started";
        return false;
    }
    return true;
}

} // namespace kv
