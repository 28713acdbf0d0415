#pragma once
// The game's one source of randomness, seeded from the command line so a run repeats.
#include <cstdint>

namespace tt {

class Random {
public:
    static void Seed(uint64_t seed);
    /// Uniform in [0, 1].
    static float Value();
    /// Uniform in [min, max] (either order).
    static float Range(float min, float max);
    /// Uniform integer in [min, max); min when the range is empty.
    static int Range(int min, int maxExclusive);

private:
    static uint64_t Next();
};

}  // namespace tt
