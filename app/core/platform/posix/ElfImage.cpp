/*
 * Compares what an ELF header claims with the real file length, from the outside in: the header
 * itself, then the two header tables, then each loadable segment. The order matters, since the
 * program headers are read only after their extent has been found to lie inside the file. The
 * first mismatch ends the check with a sentence for the user.
 */
#include "core/platform/posix/ElfImage.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::posix {

namespace {

using Header = ElfW(Ehdr);
using SegmentHeader = ElfW(Phdr);

#if __BYTE_ORDER == __LITTLE_ENDIAN
constexpr unsigned char kOwnByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kOwnByteOrder = ELFDATA2MSB;
#endif
constexpr unsigned char kOwnClass = sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32;

bool readAt(int fd, void *into, std::size_t size, std::uint64_t at)
{
    auto *bytes = static_cast<char *>(into);
    // pread may return fewer bytes than asked, so the rest is requested from where it stopped; end
    // of file before size bytes counts as failure.
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::pread(fd, bytes + done, size - done, off_t(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

// Whether [offset, offset + count * each) lies inside a file of `size` bytes, without overflow.
bool fits(std::uint64_t offset, std::uint64_t count, std::uint64_t each, std::uint64_t size)
{
    if (offset > size)
        return false;
    // Dividing the room left avoids a product that could wrap: with size 100, offset 60 and
    // entries of 20, 40 / 20 allows 2 entries and refuses 3. Entries of size 0 need no room.
    return each == 0 || count <= (size - offset) / each;
}

std::string shorter(std::uint64_t size, std::uint64_t needed)
{
    return "it is damaged: the file has " + std::to_string(size) + " bytes, its header needs "
        + std::to_string(needed);
}

} // namespace

std::string elfImageDamage(int fd)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        return std::string("it cannot be examined (") + std::strerror(errno) + ")";
    const std::uint64_t size = std::uint64_t(st.st_size);
    Header header {};
    if (size < sizeof header || !readAt(fd, &header, sizeof header, 0)
        || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return "it is damaged: it is not a shared library";
    if (header.e_ident[EI_CLASS] != kOwnClass || header.e_ident[EI_DATA] != kOwnByteOrder)
        return "it is not a shared library of this system";
    // PN_XNUM says the real count is stored elsewhere, so e_phnum could not serve as the table's
    // length.
    if (header.e_phentsize != sizeof(SegmentHeader) || header.e_phnum == 0
        || header.e_phnum == PN_XNUM)
        return "it is damaged: its program headers are malformed";
    if (!fits(header.e_phoff, header.e_phnum, sizeof(SegmentHeader), size))
        return shorter(size,
                       header.e_phoff + std::uint64_t(header.e_phnum) * sizeof(SegmentHeader));
    // A count of 0 with a table present keeps the real count in the first entry: that entry
    // at least must be there.
    if (header.e_shoff != 0
        && !fits(header.e_shoff, header.e_shnum ? header.e_shnum : 1, header.e_shentsize, size))
        return shorter(size, header.e_shoff + std::uint64_t(header.e_shnum) * header.e_shentsize);

    std::vector<SegmentHeader> segments(header.e_phnum);
    if (!readAt(fd, segments.data(), segments.size() * sizeof(SegmentHeader), header.e_phoff))
        return "it is damaged: its program headers cannot be read";
    for (const SegmentHeader &segment : segments) {
        // Only p_filesz bytes have to be in the file; memory beyond them, up to p_memsz, is
        // zero-filled by the loader.
        if (segment.p_type == PT_LOAD && !fits(segment.p_offset, 1, segment.p_filesz, size))
            return shorter(size, std::uint64_t(segment.p_offset) + segment.p_filesz);
    }
    return {};
}

} // namespace kv::posix
