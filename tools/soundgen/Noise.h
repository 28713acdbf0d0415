#pragma once
#include <cstdint>

namespace tt::soundgen {

/// Deterministic white noise in -1..1 (xorshift32): the same seed gives the same stream on
/// every machine.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483647.5 - 1.0;
    }
    /// Uniform in 0..1.
    double Unit() { return (Next() + 1.0) * 0.5; }

private:
    uint32_t state_;
};

}  // namespace tt::soundgen
