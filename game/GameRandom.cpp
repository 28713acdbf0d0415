/*
 * Sends each draw either to an installed function or to the platform generator. Value and Range
 * look at their own slot in one shared static on every call, so Script and ClearScript take effect
 * from the next draw.
 */
#include "game/GameRandom.h"

#include "platform/core/Random.h"

namespace tt {
namespace {

struct ScriptedDraws {
    std::function<float()> value;
    std::function<int(int, int)> range;
};

// Built on first use, so it does not depend on the order of static initialization.
ScriptedDraws& Scripted() {
    static ScriptedDraws draws;
    return draws;
}

}  // namespace

float GameRandom::Value() {
    if (Scripted().value) return Scripted().value();
    return Random::Value();
}

int GameRandom::Range(int min, int maxExclusive) {
    if (Scripted().range) return Scripted().range(min, maxExclusive);
    return Random::Range(min, maxExclusive);
}

void GameRandom::Script(std::function<float()> value, std::function<int(int, int)> range) {
    Scripted() = {std::move(value), std::move(range)};
}

void GameRandom::ClearScript() { Scripted() = {}; }

}  // namespace tt
