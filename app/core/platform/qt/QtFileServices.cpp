#include "core/platform/qt/QtFileServices.h"

#include "core/platform/posix/AtomicFile.h"

#include <QFileInfo>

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
                                      const FileIdentity *expected)
{
    return posix::writeFileAtomically(path, bytes, expected);
}

} // namespace kv
