#pragma once
// Every sound the game plays, as a recipe that synthesises it.
#include <vector>

#include "Synth.h"

namespace tt::soundgen {

struct SoundRecipe {
    /// File name without ".wav"; templates refer to "sounds/<name>.wav".
    const char* name;
    /// The game event it is made for.
    const char* use;
    Samples (*make)();
    /// Made to loop: it starts and ends mid-wave instead of fading out.
    bool loops = false;
};

/// In a fixed order, so the generator's report reads the same every run.
const std::vector<SoundRecipe>& SoundSet();

}  // namespace tt::soundgen
