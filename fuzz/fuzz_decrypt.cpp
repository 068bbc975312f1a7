/*
 * Hands each libFuzzer input to checkDecrypt and aborts on a broken property, which makes the
 * fuzzer keep the input as a crash.
 */
#include "FuzzChecks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string fault
        = kv::fuzz::checkDecrypt({ reinterpret_cast<const char *>(data), size });
    if (!fault.empty()) {
        std::fprintf(stderr, "property broken: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
