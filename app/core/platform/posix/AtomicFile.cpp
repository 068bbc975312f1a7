#include "core/platform/posix/AtomicFile.h"

#include "core/platform/posix/UniqueFd.h"
#include "core/platform/posix/UserFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib> // mkostemp
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::posix {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinkHops = 40; // as the kernel's own limit
// The write's temporary file beside the target: hidden, named after it between a fixed
// infix and suffix that no one types for a file of their own (".Pw.kvn.kvsave-Ab3xYz.tmp"),
// made unique by mkostemps. Leftovers are recognised by this name and by what they begin with
// (see removeLeftovers).
constexpr std::string_view kTempInfix = ".kvsave-";
constexpr std::string_view kTempUnique = "XXXXXX"; // mkostemps' pattern
constexpr std::string_view kTempSuffix = ".tmp";

std::string temporaryPattern(const fs::path &path)
{
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    return (folder
            / ("." + path.filename().string() + std::string(kTempInfix) + std::string(kTempUnique)
               + std::string(kTempSuffix)))
        .string();
}

bool isTemporaryOf(std::string_view name, const std::string &fileName)
{
    const std::string head = "." + fileName + std::string(kTempInfix);
    if (name.size() != head.size() + kTempUnique.size() + kTempSuffix.size()
        || name.substr(0, head.size()) != head
        || name.substr(head.size() + kTempUnique.size()) != kTempSuffix)
        return false;
    for (const char c : name.substr(head.size(), kTempUnique.size()))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// Whether a temporary file's first bytes are those of a password file: the protected format's
// magic, or a first line of the old line format (cipher bytes 134 to 233, ended by CR LF). A
// save killed early leaves a copy cut anywhere, even before its first byte: a beginning of
// either form, up to the file's end, counts as well.
bool beginsLikePasswordFile(int fd)
{
    constexpr std::string_view kMagic("\x89KVN\r\n\x1a\n", 8);
    char block[4096];
    ssize_t got = -1;
    do
        got = ::pread(fd, block, sizeof block, 0);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        return false;
    const std::string_view start(block, std::size_t(got));
    if (start.size() < kMagic.size() ? kMagic.substr(0, start.size()) == start
                                     : start.substr(0, kMagic.size()) == kMagic)
        return true;
    for (std::size_t at = 0; at < start.size(); ++at) {
        const auto c = static_cast<unsigned char>(start[at]);
        if (c == '\r' && at > 0)
            return at + 1 == start.size() || start[at + 1] == '\n';
        if (c < 134 || c > 233)
            return false;
    }
    // Cut inside the first line: only the end of the file may come before its CR LF.
    return std::size_t(got) < sizeof block;
}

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

// All of the file's bytes, read through the descriptor from the start.
bool readAll(int fd, std::string &bytes)
{
    char block[1 << 16];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, block, sizeof block, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(block, std::size_t(n));
        at += n;
    }
}

// The bytes, all of them, at the descriptor's offset or at `at` (in place). `done` tells how
// many were written, also when not all of them could be.
bool writeAll(int fd, std::string_view bytes, off_t at = -1, std::size_t *written = nullptr)
{
    std::size_t scratch = 0;
    std::size_t &done = written ? *written : scratch;
    done = 0;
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
    Writer(const fs::path &path, std::string_view bytes, const FileIdentity *expected,
           mode_t permissions)
        : m_bytes(bytes)
        , m_expected(expected)
        , m_permissions(permissions & 0777)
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
    bool putBack(int fd, std::string_view old, std::size_t changed);
    fs::path keepCopy(std::string_view old) const;
    WriteResult publish(const fs::path &temp);

    std::string_view m_bytes;
    const FileIdentity *m_expected;
    mode_t m_permissions;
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
    std::string temp = temporaryPattern(path);
    const int fd = ::mkostemps(temp.data(), int(kTempSuffix.size()), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if ((error == EACCES || error == EPERM) && m_expected
            && now.kind == FileIdentity::Kind::File)
            return writeInPlace();
        return fail(error, "no new file can be made in the folder " + folder.string());
    }
    // Locked until the file is renamed or removed (through a second descriptor, which outlives
    // the checked close below): a running write's file is no leftover.
    const UniqueFd held(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    ::flock(fd, LOCK_EX);
    struct stat st { };
    const bool written = ::fchmod(fd, m_permissions) == 0 && writeAll(fd, m_bytes)
        && ::fsync(fd) == 0 && ::fstat(fd, &st) == 0;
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
// followed. The whole new size is reserved before the first byte changes, so a full disk fails
// while the old contents are whole. A file system that cannot reserve space is written all the
// same, with the old bytes held to be put back if the write fails.
WriteResult Writer::writeInPlace()
{
    const fs::path &path = m_result.path;
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return fail(errno, "the folder refuses new files and the file cannot be opened");
    struct stat st { };
    if (::fstat(fd.get(), &st) != 0 || fromStat(st) != *m_expected)
        return changedMeanwhile();
    std::string old;
    if (!readAll(fd.get(), old))
        return fail(errno, "the folder refuses new files and the file cannot be read back");
    if (::fchmod(fd.get(), m_permissions) != 0)
        return fail(errno,
                    m_permissions == FileServices::kOwnerOnly
                        ? "the file cannot be made private to its owner"
                        : "the file's permissions cannot be set");

    // From here on the file may change: whatever happens, the result says how it was left.
    const auto leftAs = [&](WriteResult::OldFile oldFile) {
        m_result.oldFile = oldFile;
        struct stat now { };
        if (::fstat(fd.get(), &now) == 0)
            m_result.written = fromStat(now);
    };
    // (Nothing is to be reserved for no bytes: the system refuses an empty range.)
    if (!m_bytes.empty() && ::fallocate(fd.get(), 0, 0, off_t(m_bytes.size())) != 0
        && errno != EOPNOTSUPP && errno != ENOSYS) {
        const int error = errno;
        // A reservation that failed half-way may have grown the file: only its length changed.
        const bool grown = ::fstat(fd.get(), &st) == 0 && std::size_t(st.st_size) != old.size();
        const bool whole = !grown || ::ftruncate(fd.get(), off_t(old.size())) == 0;
        leftAs(!grown      ? WriteResult::OldFile::Untouched
                   : whole ? WriteResult::OldFile::Restored
                           : WriteResult::OldFile::MayBeDamaged);
        fail(error, "the new contents do not fit");
        if (!whole)
            m_result.keptAt = keepCopy(old);
        return m_result;
    }
    std::size_t changed = 0;
    const bool written = writeAll(fd.get(), m_bytes, 0, &changed)
        && ::ftruncate(fd.get(), off_t(m_bytes.size())) == 0 && ::fsync(fd.get()) == 0
        && ::fstat(fd.get(), &st) == 0;
    const int error = errno;
    if (written) {
        if (const int closeError = fd.close()) {
            // The system took every byte but then reported a failure: nothing can be vouched for.
            m_result.written = fromStat(st);
            m_result.oldFile = WriteResult::OldFile::MayBeDamaged;
            fail(closeError, "the file could not be written in place");
            m_result.keptAt = keepCopy(old);
            return m_result;
        }
        m_result.written = fromStat(st);
        return m_result;
    }
    const bool restored = putBack(fd.get(), old, changed);
    leftAs(restored ? WriteResult::OldFile::Restored : WriteResult::OldFile::MayBeDamaged);
    fail(error, "the file could not be written in place");
    if (!restored)
        m_result.keptAt = keepCopy(old);
    return m_result;
}

// Only the bytes the failed write changed are written back (the rest never changed), so a
// limit the write met is not met again on the way back.
bool Writer::putBack(int fd, std::string_view old, std::size_t changed)
{
    return writeAll(fd, old.substr(0, std::min(changed, old.size())), 0)
        && ::ftruncate(fd, off_t(old.size())) == 0 && ::fsync(fd) == 0;
}

// A private copy of the old bytes, where the user will find it: the home folder, else the
// user's runtime folder (which lasts until the session ends). Empty when neither takes it.
fs::path Writer::keepCopy(std::string_view old) const
{
    for (const auto &folder : {homeFolder(), runtimeFolder()}) {
        if (!folder)
            continue;
        std::string name
            = (*folder / (m_result.path.filename().string() + ".before-failed-save-XXXXXX"))
                  .string();
        UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
        if (!fd.valid())
            continue;
        if (::fchmod(fd.get(), FileServices::kOwnerOnly) == 0 && writeAll(fd.get(), old)
            && ::fsync(fd.get()) == 0 && fd.close() == 0)
            return name;
        ::unlink(name.c_str());
    }
    return {};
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
                                const FileIdentity *expected, unsigned permissions)
{
    return Writer(path, bytes, expected, mode_t(permissions)).run();
}

// Every check is made on a descriptor opened without following links, and the name is removed
// only while it still names that file; a temporary file a running write holds stays (the lock
// is taken without waiting). Only a file that bears both marks of a password file's temporary
// copy, its name and its first bytes, is taken for one: anything else is the user's.
int removeLeftovers(const fs::path &path)
{
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string fileName = path.filename().string();
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    DIR *listing = ::fdopendir(dirFd);
    if (!listing) {
        ::close(dirFd);
        return 0;
    }
    int removed = 0;
    while (const dirent *entry = ::readdir(listing)) {
        if (!isTemporaryOf(entry->d_name, fileName))
            continue;
        const UniqueFd fd(::openat(dirFd, entry->d_name,
                                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat held { };
        struct stat named { };
        if (!fd.valid() || ::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode)
            || held.st_uid != ::geteuid() || held.st_nlink != 1
            || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || !beginsLikePasswordFile(fd.get())
            || ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0
            || named.st_dev != held.st_dev || named.st_ino != held.st_ino)
            continue;
        if (::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(listing);
    return removed;
}

} // namespace kv::posix
