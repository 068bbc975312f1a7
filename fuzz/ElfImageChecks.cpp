#include "FuzzChecks.h"

#include "core/platform/posix/ElfImage.h"

#include <cstring>

#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

namespace kv::fuzz {

namespace {

// The bytes as a file of their own, in memory.
int fileOf(std::string_view bytes)
{
    const int fd = ::memfd_create("module", MFD_CLOEXEC);
    for (std::size_t done = 0; fd >= 0 && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return -1;
        done += std::size_t(n);
    }
    return fd;
}

// Maps the segment from the file as the system's loader does (from the page its bytes start
// in) and reads one byte of every page up to its last byte: a page past the end of the file
// raises SIGBUS, which ends the fuzzer with this input. False when the mapping is refused.
bool touchSegment(int fd, const ElfW(Phdr) & segment)
{
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    const std::size_t start = segment.p_offset & ~(page - 1);
    const std::size_t length = segment.p_offset + segment.p_filesz - start;
    void *mapped = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, off_t(start));
    if (mapped == MAP_FAILED)
        return false;
    // Read through a volatile pointer: the reads are the check and must not be left out.
    const auto *bytes = static_cast<const volatile unsigned char *>(mapped);
    for (std::size_t at = segment.p_offset - start; at < length; at += page)
        (void)bytes[at];
    (void)bytes[length - 1];
    ::munmap(mapped, length);
    return true;
}

} // namespace

std::string checkElfImage(std::string_view bytes)
{
    const int fd = fileOf(bytes);
    if (fd < 0)
        return {}; // the machine's limit, not the input's
    const std::string damage = posix::elfImageDamage(fd);
    std::string fault;
    if (damage.empty()) {
        ElfW(Ehdr) header;
        std::memcpy(&header, bytes.data(), sizeof header);
        for (int i = 0; i < header.e_phnum && fault.empty(); ++i) {
            ElfW(Phdr) segment;
            std::memcpy(&segment, bytes.data() + header.e_phoff + std::size_t(i) * sizeof segment,
                        sizeof segment);
            if (segment.p_type == PT_LOAD && segment.p_filesz > 0 && !touchSegment(fd, segment))
                fault = "a loadable segment of an image judged whole cannot be mapped";
        }
    }
    ::close(fd);
    return fault;
}

} // namespace kv::fuzz
