/*
 * Reads a regular file into memory under a byte limit, with one loop behind both public functions.
 * They differ in what the limit means: the whole-file read gives up with TooLarge beyond it, the
 * head read stops there and reports Read. Type, owner and size are judged on the open descriptor
 * before any byte is read, and a failed read hands back no partial contents.
 */
#include "core/platform/posix/ReadFile.h"

#include "core/platform/posix/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::posix {

namespace {

FileContents readRegular(const std::filesystem::path &path, std::size_t maxBytes, bool headOnly,
                         const ReadRules &rules = {})
{
    FileContents result;
    // Non-blocking, so opening a pipe with no writer returns at once; the type is then checked
    // on the descriptor, not on the name.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC
                                 | (rules.refuseLinks ? O_NOFOLLOW : 0)));
    if (!fd.valid()) {
        const int error = errno;
        // ENXIO is what opening a socket gives; a directory usually opens for reading and is
        // caught by the type check below.
        result.status = error == ENOENT ? FileContents::Status::Missing
            : error == EISDIR           ? FileContents::Status::NotAFile
            : error == ENXIO            ? FileContents::Status::NotAFile
                                        : FileContents::Status::Failed;
        result.error = std::strerror(error);
        return result;
    }
    struct stat st { };
    if (::fstat(fd.get(), &st) != 0) {
        result.error = std::strerror(errno);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.status = FileContents::Status::NotAFile;
        return result;
    }
    if (rules.ownedByUser && st.st_uid != ::getuid()) {
        result.error = "the file belongs to another user";
        return result;
    }
    // A file of exactly maxBytes passes. This early test spares reading a file already known to be
    // too long.
    if (!headOnly && std::uintmax_t(st.st_size) > maxBytes) {
        result.status = FileContents::Status::TooLarge;
        return result;
    }
    result.bytes.reserve(std::min(std::size_t(st.st_size), maxBytes));
    char block[1 << 16];
    for (;;) {
        // If no read falls short, a head of 100000 bytes takes 65536, then 34464, and the next
        // want is 0, which ends the loop.
        const std::size_t want = headOnly ? std::min(sizeof block, maxBytes - result.bytes.size())
                                          : sizeof block;
        if (want == 0)
            break;
        const ssize_t got = ::read(fd.get(), block, want);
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

} // namespace

FileContents readRegularFile(const std::filesystem::path &path, std::size_t maxBytes,
                             const ReadRules &rules)
{
    return readRegular(path, maxBytes, false, rules);
}

FileContents readRegularFileHead(const std::filesystem::path &path, std::size_t maxBytes)
{
    // The default rules apply: links are followed and any owner is accepted.
    return readRegular(path, maxBytes, true);
}

} // namespace kv::posix
