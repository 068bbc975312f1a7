#include "store/KeyDerivation.h"

#include "store/SecretBytes.h"

#include <argon2.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kv {

namespace {

std::atomic<KeyDerivationFunction> g_derivation { nullptr };

// A newly set password costs an attacker at least the CPU time of a peer's database tuned to
// one second (KeePassXC's "-t 1000"), in memory that graphics cards and dedicated hardware pay
// for. Two lanes on two threads halve the user's wait on a two-core machine; an attacker pays
// for both lanes on any machine.
constexpr double kTargetCpuSeconds = 1.0;
constexpr std::uint32_t kNewLanes = 2;
constexpr std::uint32_t kNewMemoryKiB = 256u * 1024u;
constexpr std::uint32_t kMaxNewPasses = 32;
// A machine with less memory than this gets an eighth of its memory (never below the floor).
constexpr std::uint64_t kSmallMachineKiB = std::uint64_t(2) * 1024 * 1024;
// The most work a file may ask for, as memory times passes (about 12 CPU seconds on the machine
// this was measured on): a hostile header cannot keep an unlock busy for minutes.
constexpr std::uint64_t kMaxWorkKiBPasses = std::uint64_t(16) * 1024 * 1024;

// libargon2's derivation, loaded at its first use so that the program's start pays nothing for
// it. From the system's library path, as any linked library would be.
using Argon2idContextFunction = int (*)(argon2_context *);
Argon2idContextFunction argon2idContext()
{
    static const Argon2idContextFunction function = []() -> Argon2idContextFunction {
        void *library = ::dlopen("libargon2.so.1", RTLD_NOW | RTLD_LOCAL);
        return library ? reinterpret_cast<Argon2idContextFunction>(::dlsym(library, "argon2id_ctx"))
                       : nullptr;
    }();
    return function;
}

std::string mib(std::uint64_t kib)
{
    return std::to_string(kib / 1024) + " MiB";
}

std::uint64_t machineMemoryKiB()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return std::uint64_t(pages) * std::uint64_t(pageSize) / 1024;
}

double userCpuSeconds()
{
    struct rusage usage { };
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6;
}

// One probe at the floor's passes, timed in user CPU time of the whole process (every lane's
// thread): CPU time is what an attacker pays and hardly moves with the machine's load, and the
// first pass's page faults (system time) are the user's cost only.
KdfParams calibrate()
{
    KdfParams params { kNewMemoryKiB, kMinKdfPasses, kNewLanes };
    if (const std::uint64_t machine = machineMemoryKiB(); machine && machine < kSmallMachineKiB)
        params.memoryKiB = std::uint32_t(std::max<std::uint64_t>(kMinKdfMemoryKiB, machine / 8));
    const unsigned char salt[kKdfSaltBytes] = {};
    unsigned char out[kDerivedKeyBytes];
    const KeyDerivationFunction standIn = g_derivation.load();
    const double before = userCpuSeconds();
    if (!(standIn ? standIn : &argon2idDerive)("calibration", salt, params, out))
        return { kMinKdfMemoryKiB, kMinKdfPasses, kNewLanes };
    const double probe = userCpuSeconds() - before;
    const double passes = probe > 0 ? std::ceil(kMinKdfPasses * kTargetCpuSeconds / probe)
                                    : double(kMaxNewPasses);
    params.passes = std::uint32_t(std::clamp(passes, double(kMinKdfPasses), double(kMaxNewPasses)));
    return params;
}

} // namespace

std::string kdfParamsRefusal(const KdfParams &params)
{
    if (params.memoryKiB < kMinKdfMemoryKiB)
        return "it asks for " + mib(params.memoryKiB) + " of memory; at least "
            + mib(kMinKdfMemoryKiB) + " is required";
    if (params.memoryKiB > kMaxKdfMemoryKiB)
        return "it asks for " + mib(params.memoryKiB) + " of memory; at most "
            + mib(kMaxKdfMemoryKiB) + " is accepted";
    if (params.passes < kMinKdfPasses)
        return "it asks for " + std::to_string(params.passes) + " passes; at least "
            + std::to_string(kMinKdfPasses) + " are required";
    if (params.passes > kMaxKdfPasses)
        return "it asks for " + std::to_string(params.passes) + " passes; at most "
            + std::to_string(kMaxKdfPasses) + " are accepted";
    if (std::uint64_t(params.memoryKiB) * params.passes > kMaxWorkKiBPasses)
        return "it asks for " + std::to_string(params.passes) + " passes over "
            + mib(params.memoryKiB) + "; at most " + mib(kMaxWorkKiBPasses)
            + " in all is accepted";
    if (params.lanes < kMinKdfLanes || params.lanes > kMaxKdfLanes)
        return "it asks for " + std::to_string(params.lanes) + " lanes; "
            + std::to_string(kMinKdfLanes) + " to " + std::to_string(kMaxKdfLanes)
            + " are accepted";
    // More than half of this machine's memory would push it into swap or wake the
    // out-of-memory killer rather than fail cleanly.
    if (const std::uint64_t machine = machineMemoryKiB(); machine && params.memoryKiB > machine / 2)
        return "it asks for " + mib(params.memoryKiB) + " of memory; this computer has "
            + mib(machine) + " in all";
    return {};
}

KdfParams measuredKdfParams()
{
    static std::once_flag once;
    static KdfParams measured;
    std::call_once(once, [] { measured = calibrate(); });
    return measured;
}

KdfParams noPasswordKdfParams()
{
    return { kMinKdfMemoryKiB, kMinKdfPasses, 1 };
}

bool argon2idDerive(std::string_view password, const unsigned char *salt,
                    const KdfParams &params, unsigned char *out)
{
    // The lanes run on threads, but never on more threads than the machine has cores.
    const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    SecretBytes pwd(password);
    argon2_context context {};
    context.out = out;
    context.outlen = kDerivedKeyBytes;
    context.pwd = pwd.data();
    context.pwdlen = std::uint32_t(pwd.size());
    context.salt = const_cast<std::uint8_t *>(salt);
    context.saltlen = kKdfSaltBytes;
    context.t_cost = params.passes;
    context.m_cost = params.memoryKiB;
    context.lanes = params.lanes;
    context.threads = std::uint32_t(std::clamp<long>(cores, 1, long(params.lanes)));
    context.version = ARGON2_VERSION_13;
    const Argon2idContextFunction derive = argon2idContext();
    return derive && derive(&context) == ARGON2_OK;
}

bool deriveKey(std::string_view password, const unsigned char *salt, const KdfParams &params,
               unsigned char *out, std::string *error)
{
    if (std::string refusal = kdfParamsRefusal(params); !refusal.empty()) {
        if (error)
            *error = std::move(refusal);
        return false;
    }
    const KeyDerivationFunction standIn = g_derivation.load();
    if (!standIn && !argon2idContext()) {
        if (error)
            *error = "its key derivation library (libargon2.so.1) cannot be loaded";
        return false;
    }
    if ((standIn ? standIn : &argon2idDerive)(password, salt, params, out))
        return true;
    if (error)
        *error = "the " + mib(params.memoryKiB)
            + " of memory its key derivation needs could not be had";
    return false;
}

void replaceKeyDerivation(KeyDerivationFunction function)
{
    g_derivation.store(function);
}

} // namespace kv
