/*
 * Attempts both steps whatever the first one returns, so one refusal does not cost the other
 * protection.
 */
#include "core/platform/posix/ProcessHardening.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace kv::posix {

bool hardenProcess()
{
    const bool nonDumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    const rlimit none {0, 0};
    const bool noCore = ::setrlimit(RLIMIT_CORE, &none) == 0;
    return nonDumpable && noCore;
}

} // namespace kv::posix
