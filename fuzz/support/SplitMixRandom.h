#pragma once

#include "core/platform/RandomSource.h"

#include <cstdint>

namespace kv::fuzz {

// A repeatable random source for tools, fuzzing and benchmarks: the same seed gives the same
// salts, so an input that made a fault makes it again. Never for real salts or passwords.
class SplitMixRandom : public RandomSource {
public:
    explicit SplitMixRandom(std::uint64_t seed = 0x4b657976616e65) : m_state(seed) { }

    double uniform() override
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        return double(z >> 11) * 0x1.0p-53; // 53 random bits: always below 1
    }

private:
    std::uint64_t m_state;
};

} // namespace kv::fuzz
