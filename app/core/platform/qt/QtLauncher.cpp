#include "core/platform/qt/QtLauncher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace kv
{

bool QtLauncher::startProgram(const std::filesystem::path &program)
{
    // The path is the program itself, never a command line for a shell.
    return QProcess::startDetached(
        QFile::decodeName(QByteArray::fromStdString(program.native())), {});
}

OpenResult QtLauncher::openAddress(const std::string &address)
{
    const auto url
        = resolve(QString::fromStdString(address), QCoreApplication::applicationDirPath());
    if (!url)
        return OpenResult::NotFound;
    return QDesktopServices::openUrl(*url) ? OpenResult::Opened : OpenResult::Failed;
}

std::optional<QUrl> QtLauncher::resolve(const QString &address, const QString &workingFolder)
{
    if (address.trimmed().isEmpty())
        return std::nullopt;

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

    const QFileInfo file(QDir(workingFolder), address);
    if (!file.exists())
        return std::nullopt;
    return QUrl::fromLocalFile(file.absoluteFilePath());
}

} // namespace kv
