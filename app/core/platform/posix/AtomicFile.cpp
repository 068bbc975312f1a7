#include "core/platform/posix/AtomicFile.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::posix {

namespace {

namespace fs = std::filesystem;

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
constexpr int kMaxLinkHops = 40; // as the kernel's own limit

FileIdentity fromStat(const struct stat &st)
{
    FileIdentity id;
    if (S_ISREG(st.st_mode))
        id.kind = FileIdentity::Kind::File;
    else if (S_ISDIR(st.st_mode))
        id.kind = FileIdentity::Kind::Folder;
    else if (S_ISLNK(st.st_mode))
        id.kind = FileIdentity::Kind::Link;
    else
        id.kind = FileIdentity::Kind::Other;
    id.device = std::uint64_t(st.st_dev);
    id.inode = std::uint64_t(st.st_ino);
    id.size = std::uint64_t(st.st_size);
    id.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

std::string systemText(int error)
{
    return std::system_category().message(error);
}

// The bytes, all of them, at the descriptor's offset or at `at` (in place).
bool writeAll(int fd, std::string_view bytes, off_t at = -1)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = at < 0
            ? ::write(fd, bytes.data() + done, bytes.size() - done)
            : ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

// Makes the rename itself survive a crash; a folder that cannot be flushed only loses that.
void flushFolder(const fs::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

class Writer {
public:
    Writer(const fs::path &path, std::string_view bytes, const FileIdentity *expected)
        : m_bytes(bytes)
        , m_expected(expected)
    {
        m_result.path = path;
    }

    WriteResult run();

private:
    WriteResult fail(int error, const std::string &what)
    {
        m_result.ok = false;
        m_result.errorCode = error;
        m_result.reason = error ? what + " (" + systemText(error) + ")" : what;
        m_result.error = "Could not save " + m_result.path.string() + ": " + m_result.reason;
        return m_result;
    }
    WriteResult changedMeanwhile()
    {
        return fail(0, "the file was changed by someone else while it was being saved");
    }
    bool stillExpected() const { return !m_expected || identifyPath(m_result.path) == *m_expected; }
    WriteResult writeInPlace();
    WriteResult publish(const fs::path &temp);

    std::string_view m_bytes;
    const FileIdentity *m_expected;
    WriteResult m_result;
};

WriteResult Writer::run()
{
    const fs::path &path = m_result.path;
    const FileIdentity now = identifyPath(path);
    if (m_expected && now != *m_expected)
        return changedMeanwhile();
    if (now.kind == FileIdentity::Kind::Folder)
        return fail(EISDIR, "a folder of that name is in the way");
    if (now.kind == FileIdentity::Kind::File
        && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return fail(errno, "the file is read-only");

    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::string temp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if ((error == EACCES || error == EPERM) && m_expected
            && now.kind == FileIdentity::Kind::File)
            return writeInPlace();
        return fail(error, "no new file can be made in the folder " + folder.string());
    }
    struct stat st { };
    const bool written = ::fchmod(fd, kOwnerOnly) == 0 && writeAll(fd, m_bytes) && ::fsync(fd) == 0
        && ::fstat(fd, &st) == 0;
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        const int error = written ? errno : writeError;
        ::unlink(temp.c_str());
        return fail(error, "the new file could not be written");
    }
    m_result.written = fromStat(st);
    return publish(temp);
}

WriteResult Writer::publish(const fs::path &temp)
{
    const fs::path &path = m_result.path;
    // Checked once more right before the rename, which then takes a moment, not the whole write.
    if (!stillExpected()) {
        ::unlink(temp.c_str());
        return changedMeanwhile();
    }
    int renamed = -1;
    if (m_expected && m_expected->kind == FileIdentity::Kind::None) {
        // Where nothing stood, a file that appeared meanwhile is never replaced.
        renamed = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
        if (renamed != 0 && (errno == EINVAL || errno == ENOSYS))
            renamed = stillExpected() ? ::rename(temp.c_str(), path.c_str()) : (errno = EEXIST, -1);
    } else {
        renamed = ::rename(temp.c_str(), path.c_str());
    }
    if (renamed != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        if (error == EEXIST)
            return changedMeanwhile();
        if (error == EISDIR)
            return fail(error, "a folder of that name is in the way");
        return fail(error, "the new file could not replace the old one");
    }
    flushFolder(path.has_parent_path() ? path.parent_path() : fs::path("."));
    return m_result;
}

// Writing in place is not atomic: a crash half-way leaves a damaged file. It exists because a
// folder that refuses new files (a read-only program folder) would otherwise make the file
// unsavable although the user may still write it. So it is taken only there, only for the very
// file the caller expects, which is checked again through the open handle; links are not
// followed, and the space is reserved before the first byte changes, so a full disk fails while
// the old contents are still whole.
WriteResult Writer::writeInPlace()
{
    const fs::path &path = m_result.path;
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(errno, "the folder refuses new files and the file cannot be opened");
    struct stat st { };
    if (::fstat(fd, &st) != 0 || fromStat(st) != *m_expected) {
        ::close(fd);
        return changedMeanwhile();
    }
    if (::fchmod(fd, kOwnerOnly) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(error, "the file cannot be made private to its owner");
    }
    const int reserved = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(m_bytes.size()));
    if (reserved != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
        const int error = errno;
        ::close(fd);
        return fail(error, "the new contents do not fit");
    }
    const bool written = writeAll(fd, m_bytes, 0) && ::ftruncate(fd, off_t(m_bytes.size())) == 0
        && ::fsync(fd) == 0 && ::fstat(fd, &st) == 0;
    const int error = errno;
    if (::close(fd) != 0 || !written)
        return fail(written ? errno : error, "the file could not be written in place");
    m_result.written = fromStat(st);
    return m_result;
}

} // namespace

FileIdentity identifyPath(const fs::path &path)
{
    struct stat st { };
    if (::lstat(path.c_str(), &st) == 0)
        return fromStat(st);
    FileIdentity id;
    // A path that cannot be looked at is something, not nothing: a save must not take it for a
    // free name.
    if (errno != ENOENT && errno != ENOTDIR)
        id.kind = FileIdentity::Kind::Other;
    return id;
}

FileOrigin originOf(const fs::path &path)
{
    FileOrigin origin {false, path, identifyPath(path)};
    if (origin.identity.kind != FileIdentity::Kind::Link)
        return origin;
    origin.viaLink = true;
    // Followed by hand, so a link whose file is missing still names where that file belongs.
    fs::path at = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(at, ec);
        if (ec)
            break;
        at = target.is_absolute() ? target : at.parent_path() / target;
        const FileIdentity id = identifyPath(at);
        if (id.kind == FileIdentity::Kind::Link)
            continue;
        const fs::path folder = fs::weakly_canonical(at.parent_path(), ec);
        origin.resolved = ec ? at.lexically_normal() : folder / at.filename();
        origin.identity = identifyPath(origin.resolved);
        return origin;
    }
    origin.identity.kind = FileIdentity::Kind::Other; // a loop, or a link that cannot be read
    return origin;
}

WriteResult writeFileAtomically(const fs::path &path, std::string_view bytes,
                                const FileIdentity *expected)
{
    return Writer(path, bytes, expected).run();
}

} // namespace kv::posix
