// Preloaded into a test to stand for a file system that cannot reserve space (vfat before
// Linux 4.x, many network and FUSE file systems): every reservation call says the operation is
// not supported, as those file systems do, and nothing else changes.
#include <cerrno>

#include <sys/types.h>

extern "C" {

int fallocate(int, int, off_t, off_t)
{
    errno = EOPNOTSUPP;
    return -1;
}

int fallocate64(int, int, off_t, off_t)
{
    errno = EOPNOTSUPP;
    return -1;
}

// posix_fallocate reports through its result and would emulate by writing; it is refused too.
int posix_fallocate(int, off_t, off_t)
{
    return EOPNOTSUPP;
}

int posix_fallocate64(int, off_t, off_t)
{
    return EOPNOTSUPP;
}
}
