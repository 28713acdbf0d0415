#pragma once
// The game's random draws. They come from the platform's seeded generator; tests replace
// them with a script so that a roll or a stage choice is decided by the test.
#include <functional>

namespace tt {

class GameRandom {
public:
    /// Uniform in [0, 1].
    static float Value();
    /// Uniform integer in [min, maxExclusive); min when the range is empty.
    static int Range(int min, int maxExclusive);

    /// Routes the draws through these functions (either may be empty: the generator then
    /// serves that kind) until ClearScript.
    static void Script(std::function<float()> value, std::function<int(int, int)> range);
    static void ClearScript();
};

}  // namespace tt
