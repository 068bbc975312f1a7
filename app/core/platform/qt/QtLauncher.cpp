#include "core/platform/qt/QtLauncher.h"

#include "core/platform/qt/PathText.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char **environ;

namespace kv
{

QtLauncher::QtLauncher(std::chrono::milliseconds openerAnswer)
    : m_openerAnswer(openerAnswer)
{
}

bool QtLauncher::startProgram(const std::filesystem::path &program)
{
    // The path is the program itself, never a command line for a shell.
    return QProcess::startDetached(pathText(program), {});
}

namespace
{

// False only when the desktop's opener says plainly that nothing handles the URL's scheme. Web
// and file addresses always have a way to open (the opener falls back on known browsers and on
// the file's type), and where the opener cannot be asked, the open itself tells.
bool schemeHasHandler(const QUrl &url)
{
    static const QStringList alwaysHandled
        = { QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
              QStringLiteral("file") };
    if (alwaysHandled.contains(url.scheme()))
        return true;
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
        { QStringLiteral("query"), QStringLiteral("default"),
            QStringLiteral("x-scheme-handler/") + url.scheme() });
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit
        || query.exitCode() != 0)
        return true;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

// Runs the opener with the URL as its one argument and waits, handling window events, until it
// exits or the time is up. True when it exited with status 0 or is still running (then it is
// left to run: it may be the parent of the browser it started, and its status is not wanted).
bool runOpener(const QString &opener, const QUrl &url, std::chrono::milliseconds answer)
{
    const QByteArray program = QFile::encodeName(opener);
    const QByteArray argument = url.toEncoded();
    char *argv[] = { const_cast<char *>(program.constData()),
        const_cast<char *>(argument.constData()), nullptr };
    pid_t pid = -1;
    if (posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ) != 0)
        return false;

    int status = 0;
    pid_t ended = 0;
    const auto exited = [&] {
        do
            ended = waitpid(pid, &status, WNOHANG);
        while (ended < 0 && errno == EINTR);
        return ended != 0;
    };
    if (!exited()) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (exited())
                loop.quit();
        });
        QTimer::singleShot(answer, &loop, &QEventLoop::quit);
        poll.start(10);
        loop.exec();
        if (ended == 0)
            return true;
    }
    return ended == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

OpenResult QtLauncher::openAddress(const std::string &address)
{
    const auto url
        = resolve(QString::fromStdString(address), QCoreApplication::applicationDirPath());
    // An address nothing can open is "not found": it must never count as opened, or the keys
    // meant for the page would go to whatever has the focus.
    if (!url || !schemeHasHandler(*url))
        return OpenResult::NotFound;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    const bool opened = opener.isEmpty() ? QDesktopServices::openUrl(*url)
                                         : runOpener(opener, *url, m_openerAnswer);
    return opened ? OpenResult::Opened : OpenResult::NotFound;
}

std::optional<QUrl> QtLauncher::resolve(const QString &address, const QString &workingFolder)
{
    if (address.trimmed().isEmpty())
        return std::nullopt;

    // A bare host first: in "www.example.com:8080/login" the text before the colon is a host
    // with a port, not a scheme.
    static const QRegularExpression host(
        QStringLiteral("^(www|ftp)\\."), QRegularExpression::CaseInsensitiveOption);
    if (const auto match = host.match(address); match.hasMatch()) {
        const QString guessed = match.captured(1).toLower() == QLatin1String("ftp")
            ? QStringLiteral("ftp://")
            : QStringLiteral("http://");
        const QUrl url(guessed + address, QUrl::TolerantMode);
        if (!url.isValid() || url.host().isEmpty())
            return std::nullopt;
        return url;
    }

    // Two letters at least, so that a drive ("C:") is not taken for a scheme.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    if (const auto match = scheme.match(address); match.hasMatch()) {
        const QUrl url(address, QUrl::TolerantMode);
        if (!url.isValid())
            return std::nullopt;
        if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
            return std::nullopt;
        return url;
    }

    const QFileInfo file(QDir(workingFolder), address);
    if (!file.exists())
        return std::nullopt;
    return QUrl::fromLocalFile(file.absoluteFilePath());
}

} // namespace kv
