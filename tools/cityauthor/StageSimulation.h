#pragma once
// `simulate STAGE --shot BUILDING [--frames N] [--seed S] [--night]`: plays a stage headless,
// fires the reference shell from the cannon's place at the middle of one building, and
// prints how many blocks were released, broken and removed, the coins paid and the targets
// left.
#include <string>
#include <vector>

namespace tt {

/// The stage's name from "Breakage1" or "Prefabs/Stages/Breakage1".
std::string StageName(const std::string& argument);

class StageSimulation {
public:
    /// Runs the command on the arguments after "simulate"; the exit code.
    static int Main(const std::vector<std::string>& args);

    struct Result {
        int blocks = 0;
        int released = 0;
        int broken = 0;
        int removed = 0;
        int coins = 0;
        int remainingTargetNum = 0;
        float remainingRatio = 0.0f;
    };
    /// The shot itself; false (with `error` set) when the stage or building is not there.
    static bool Run(const std::string& stage, const std::string& building, int frames, int seed, bool night,
                    Result& result, std::string& error);

    /// The shell's template: the game's standard shell, driven with the reference values.
    static constexpr const char* SHELL = "Prefabs/Shells/Shells";
    /// The muzzle's height above the cannon's place.
    static constexpr float MUZZLE_HEIGHT = 1.5f;
};

}  // namespace tt
