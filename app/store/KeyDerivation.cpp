#include "store/KeyDerivation.h"

#include <argon2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

#include <unistd.h>

namespace kv {

namespace {

std::atomic<KeyDerivationFunction> g_derivation { nullptr };

// What a newly set password costs. The wall-clock aim is the user's wait at unlock; the lanes
// run on threads, so a machine with fewer cores waits longer while an attacker pays the same
// work on any machine.
constexpr double kTargetSeconds = 0.5;
constexpr std::uint32_t kCalibrationLanes = 2;
constexpr std::uint32_t kPreferredMemoryKiB = 256u * 1024u;

std::string mib(std::uint64_t kib)
{
    return std::to_string(kib / 1024) + " MiB";
}

// Memory the calibration may ask for: at most a quarter of this machine's memory, so that an
// unlock never pushes the machine into swap.
std::uint64_t memoryBudgetKiB()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return kMinKdfMemoryKiB;
    return std::uint64_t(pages) * std::uint64_t(pageSize) / 1024 / 4;
}

KdfParams calibrate()
{
    const KdfParams floor { kMinKdfMemoryKiB, kMinKdfPasses, kCalibrationLanes };
    const unsigned char salt[kKdfSaltBytes] = {};
    unsigned char out[kDerivedKeyBytes];
    const auto start = std::chrono::steady_clock::now();
    if (!argon2idDerive("calibration", salt, floor, out))
        return floor;
    const double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Work grows with memory times passes: spend the time left first on memory (which an
    // attacker's hardware pays for most), then on passes.
    const double factor = seconds > 0 ? kTargetSeconds / seconds : 1.0;
    KdfParams params = floor;
    const double memory = std::min<double>(
        { double(kMinKdfMemoryKiB) * factor, double(kPreferredMemoryKiB),
          double(memoryBudgetKiB()), double(kMaxKdfMemoryKiB) });
    params.memoryKiB = std::max<std::uint32_t>(kMinKdfMemoryKiB, std::uint32_t(memory) & ~1023u);
    const double passes = double(kMinKdfPasses) * factor * kMinKdfMemoryKiB / params.memoryKiB;
    params.passes = std::clamp<std::uint32_t>(std::uint32_t(passes), kMinKdfPasses, kMaxKdfPasses);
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
    if (params.lanes < kMinKdfLanes || params.lanes > kMaxKdfLanes)
        return "it asks for " + std::to_string(params.lanes) + " lanes; "
            + std::to_string(kMinKdfLanes) + " to " + std::to_string(kMaxKdfLanes)
            + " are accepted";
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
    return argon2id_hash_raw(params.passes, params.memoryKiB, params.lanes, password.data(),
                             password.size(), salt, kKdfSaltBytes, out, kDerivedKeyBytes)
        == ARGON2_OK;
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
