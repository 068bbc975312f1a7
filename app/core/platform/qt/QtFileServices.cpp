#include "core/platform/qt/QtFileServices.h"

#include "core/platform/posix/AtomicFile.h"
#include "core/platform/posix/ReadFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

QString toQt(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

} // namespace

bool QtFileServices::pathExists(const std::filesystem::path &path)
{
    return QFileInfo::exists(toQt(path));
}

bool QtFileServices::isOrdinaryFile(const std::filesystem::path &path)
{
    return QFileInfo(toQt(path)).isFile();
}

bool QtFileServices::removeFile(const std::filesystem::path &path)
{
    return QFile::remove(toQt(path));
}

bool QtFileServices::mayReplace(const std::filesystem::path &path)
{
    const QFileInfo info(toQt(path));
    if (!info.exists() && !info.isSymLink())
        return true;
    // The new file takes the old one's place in its folder, so the folder must take it too.
    // access() asks the system itself, which also knows immutable files and read-only mounts.
    return info.isFile() && ::access(path.c_str(), W_OK) == 0
        && ::access(QFile::encodeName(info.absolutePath()).constData(), W_OK) == 0;
}

FileContents QtFileServices::readFile(const std::filesystem::path &path, std::size_t maxBytes)
{
    return posix::readRegularFile(path, maxBytes);
}

FileIdentity QtFileServices::identify(const std::filesystem::path &path)
{
    return posix::identifyPath(path);
}

FileOrigin QtFileServices::origin(const std::filesystem::path &path)
{
    return posix::originOf(path);
}

// QSaveFile is not used: it writes through a symbolic link, keeps an existing file's mode, and
// its error text can lose the system's reason (a full disk showed "Unknown error").
WriteResult QtFileServices::writeFile(const std::filesystem::path &path, std::string_view bytes,
                                      const FileIdentity *expected, unsigned permissions)
{
    return posix::writeFileAtomically(path, bytes, expected, permissions);
}

int QtFileServices::removeLeftovers(const std::filesystem::path &path)
{
    return posix::removeLeftovers(path);
}

} // namespace kv
