#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// The cost of one Argon2id derivation, as the password file's header stores it.
struct KdfParams {
    std::uint32_t memoryKiB = 0;
    std::uint32_t passes = 0;
    std::uint32_t lanes = 0;

    bool operator==(const KdfParams &) const = default;
};

// Floor: a guess must cost at least this. Ceilings: a file can never make the program allocate
// or compute without bound.
inline constexpr std::uint32_t kMinKdfMemoryKiB = 64u * 1024u;
inline constexpr std::uint32_t kMaxKdfMemoryKiB = 4u * 1024u * 1024u;
inline constexpr std::uint32_t kMinKdfPasses = 3;
inline constexpr std::uint32_t kMaxKdfPasses = 64;
inline constexpr std::uint32_t kMinKdfLanes = 1;
inline constexpr std::uint32_t kMaxKdfLanes = 16;

inline constexpr std::size_t kKdfSaltBytes = 16;
inline constexpr std::size_t kDerivedKeyBytes = 32;

// Empty when the parameters are within the floor and the ceilings (memory, passes, memory
// times passes, lanes, and at most half of this machine's memory); otherwise the reason in
// words for the user (for example "it asks for 8192 MiB of memory; at most 4096 MiB is
// accepted"). Nothing is allocated.
std::string kdfParamsRefusal(const KdfParams &params);

// The cost for a newly set password: 256 MiB (less on a machine under 2 GiB), two lanes, and
// as many passes as make one derivation cost about one second of CPU time here (a probe
// derivation, done once per run and then remembered); never below the floor.
KdfParams measuredKdfParams();
// The cost of the no-password slot: its key is public, so no cost protects it; the floor keeps
// its opening quick.
KdfParams noPasswordKdfParams();

// Derives kDerivedKeyBytes into `out` from the password and the salt (kKdfSaltBytes). The
// parameters are checked first (kdfParamsRefusal), before any memory is taken. False with
// `error` set when they are refused or the derivation fails (memory not available).
bool deriveKey(std::string_view password, const unsigned char *salt, const KdfParams &params,
               unsigned char *out, std::string *error);

// The derivation itself, behind a seam: tests and the fuzz build put a cheap stand-in here so
// that thousands of files can be opened; the program never does. nullptr restores Argon2id.
using KeyDerivationFunction = bool (*)(std::string_view password, const unsigned char *salt,
                                       const KdfParams &params, unsigned char *out);
void replaceKeyDerivation(KeyDerivationFunction function);
// Argon2id (version 1.3) itself, whatever the seam holds: lanes run on as many threads.
bool argon2idDerive(std::string_view password, const unsigned char *salt,
                    const KdfParams &params, unsigned char *out);

} // namespace kv
