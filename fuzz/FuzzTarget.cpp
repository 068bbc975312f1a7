// The libFuzzer entry of every target: the build names the check (KV_FUZZ_CHECK) whose
// property a target fuzzes. A broken property aborts, so libFuzzer keeps the input.
#include "FuzzChecks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string fault
        = kv::fuzz::KV_FUZZ_CHECK({ reinterpret_cast<const char *>(data), size });
    if (!fault.empty()) {
        std::fprintf(stderr, "property broken: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
