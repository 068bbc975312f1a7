#include "core/platform/qt/QtFileServices.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

class SaveFileWriter : public AtomicWriter {
public:
    explicit SaveFileWriter(const std::filesystem::path &path) : m_file(toQt(path))
    {
        const bool isNew = !QFileInfo::exists(toQt(path));
        if (!m_file.open(QIODevice::WriteOnly)) {
            m_error = m_file.errorString().toStdString();
            if (m_error.empty())
                m_error = "the file cannot be created";
            return;
        }
        // QSaveFile gives an existing file's permissions to its replacement; a new file would
        // get the umask's, so it is narrowed to the owner before any byte is written.
        if (isNew && !m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            fail("its permissions cannot be set to owner-only");
    }

    bool write(std::string_view bytes) override
    {
        if (!m_error.empty())
            return false;
        if (m_file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
            fail(m_file.errorString().toStdString());
            return false;
        }
        return true;
    }

    bool commit() override
    {
        if (!m_error.empty())
            return false;
        if (!m_file.commit()) {
            m_error = m_file.errorString().toStdString();
            if (m_error.empty())
                m_error = "the new file cannot replace the old one";
            return false;
        }
        return true;
    }

    std::string errorString() const override { return m_error; }

private:
    void fail(const std::string &reason)
    {
        m_error = reason.empty() ? "write failed" : reason;
        m_file.cancelWriting();
    }

    QSaveFile m_file;
    std::string m_error;
};

} // namespace

bool QtFileServices::pathExists(const std::filesystem::path &path)
{
    return QFileInfo::exists(toQt(path));
}

bool QtFileServices::isOrdinaryFile(const std::filesystem::path &path)
{
    return QFileInfo(toQt(path)).isFile();
}

std::unique_ptr<AtomicWriter> QtFileServices::beginAtomicWrite(const std::filesystem::path &path)
{
    return std::make_unique<SaveFileWriter>(path);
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
    FileContents result;
    // Non-blocking, so opening a pipe with no writer returns at once; the type is then checked
    // on the descriptor, not on the name.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        result.status = error == ENOENT ? FileContents::Status::Missing
            : error == EISDIR           ? FileContents::Status::NotAFile
            : error == ENXIO            ? FileContents::Status::NotAFile
                                        : FileContents::Status::Failed;
        result.error = std::strerror(error);
        return result;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer {fd};
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        result.error = std::strerror(errno);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.status = FileContents::Status::NotAFile;
        return result;
    }
    if (std::uintmax_t(st.st_size) > maxBytes) {
        result.status = FileContents::Status::TooLarge;
        return result;
    }
    result.bytes.reserve(std::size_t(st.st_size));
    char block[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            result.error = std::strerror(errno);
            result.bytes.clear();
            return result;
        }
        // A file that grows while it is read is held to the same limit.
        if (result.bytes.size() + std::size_t(got) > maxBytes) {
            result.bytes.clear();
            result.status = FileContents::Status::TooLarge;
            return result;
        }
        result.bytes.append(block, std::size_t(got));
    }
    result.status = FileContents::Status::Read;
    return result;
}

} // namespace kv
