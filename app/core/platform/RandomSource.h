#pragma once

namespace kv {

// A source of uniform draws in [0, 1). The real one is the system's secure generator;
// salts and generated passwords must never come from a clock-seeded generator.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual double uniform() = 0;
};

} // namespace kv
