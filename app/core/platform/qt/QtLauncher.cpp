#include "core/platform/qt/QtLauncher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace kv {

bool QtLauncher::startProgram(const std::filesystem::path &program)
{
    // The path is the program itself, never a command line for a shell.
    return QProcess::startDetached(QString::fromStdString(program.string()), {});
}

OpenResult QtLauncher::openAddress(const std::string &address)
{
    const QUrl url = QUrl::fromUserInput(QString::fromStdString(address));
    if (!url.isValid() || url.isEmpty())
        return OpenResult::NotFound;
    return QDesktopServices::openUrl(url) ? OpenResult::Opened : OpenResult::NotFound;
}

} // namespace kv
