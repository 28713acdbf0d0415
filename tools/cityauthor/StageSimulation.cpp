/*
 * Plays one aimed shot at a stage and counts what it does to the blocks. Main parses the command
 * and prints the result; Run seeds the random numbers, starts the stage through StageRun, gathers
 * the blocks, fires the shell and steps the scene frame by frame. Block states are sampled after
 * every frame because some of them may not last until the end.
 */
#include "tools/cityauthor/StageSimulation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "city/Building.h"
#include "city/BuildingBlock.h"
#include "city/City.h"
#include "city/ReferenceShell.h"
#include "game/GameManager.h"
#include "game/GameRandom.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/data/Resources.h"
#include "platform/physics/PhysicsWorld.h"
#include "tools/cityauthor/AuthorDescriptions.h"
#include "tools/cityauthor/ContentBuilder.h"
#include "tools/cityauthor/StageLayout.h"
#include "tools/cityauthor/StageRun.h"
#include "platform/physics/SphereCollider.h"
#include "weapons/Shells.h"

namespace tt {
namespace {

/// Where the reference shell must leave to reach `target` at its speed, aimed on the low arc.
Vec3 AimVelocity(const Vec3& from, const Vec3& target, float speed, float gravity) {
    const Vec3 d = target - from;
    const float x = glm::length(Vec2(d.x, d.z));
    const float y = d.y;
    const float v2 = speed * speed;
    // The term under the root of the projectile equation. It is negative when the target is out of
    // range at this speed, and the shot then leaves at 45 degrees. Subtracting the root picks the
    // low arc; adding it would give the high one. With x 10, y 0, speed 20 and gravity 10 it is
    // 150000, for an angle of about 7 degrees.
    const float root = v2 * v2 - gravity * (gravity * x * x + 2.0f * y * v2);
    const float angle = root >= 0.0f ? std::atan((v2 - std::sqrt(root)) / (gravity * x)) : math::PI * 0.25f;
    const Vec2 flat = x > 0.0f ? Vec2(d.x, d.z) / x : Vec2(0.0f, 1.0f);
    return Vec3(flat.x * std::cos(angle), std::sin(angle), flat.y * std::cos(angle)) * speed;
}

}  // namespace

std::string StageName(const std::string& argument) {
    const std::string prefix = ContentBuilder::StageTemplate("");
    // Searching from position 0 matches the prefix only at the very start, so a plain stage name
    // passes through unchanged.
    return argument.rfind(prefix, 0) == 0 ? argument.substr(prefix.size()) : argument;
}

bool StageSimulation::Run(const std::string& stage, const std::string& buildingName, int frames, int seed,
                          bool night, Result& result, std::string& error) {
    AuthorDescriptions descriptions;
    std::vector<std::string> errors;
    descriptions.Load(Resources::root() + "/authoring", errors);
    auto described = descriptions.stages.find(stage);
    if (described == descriptions.stages.end()) {
        error = "simulate: " + stage + " is not a described stage";
        return false;
    }
    // Seeded before the stage loads, so that random draws during loading and start-up follow the
    // seed as well as those after the shot.
    Random::Seed(static_cast<uint64_t>(seed));
    GameRandom::ClearScript();
    StageRun run;
    if (!run.Load(stage, described->second.type, night, error)) return false;
    run.Start();
    City& city = run.city();

    Building* target = nullptr;
    // Collected once before the shot. The index of a block here is also its index in the released
    // and broken flags, so the list must not change afterwards.
    std::vector<Ref<BuildingBlock>> blocks;
    for (const Ref<Building>& b : city.buildingList) {
        if (!b) continue;
        // The search does not stop at a match: if two buildings share the name, the later one is
        // the target.
        if (b->gameObject()->name == buildingName) target = b.get();
        blocks.insert(blocks.end(), b->blocks().begin(), b->blocks().end());
    }
    if (!target) {
        error = "simulate: " + stage + " has no building " + buildingName;
        return false;
    }
    const GameObject* shellTemplate = Resources::Load(SHELL);
    Shells* shell = shellTemplate ? Shells::Create(*shellTemplate) : nullptr;
    if (!shell) {
        error = std::string("simulate: the shell template ") + SHELL + " does not load";
        return false;
    }
    const Vec3 muzzle = StageLayout::CANNON + Vec3(0.0f, MUZZLE_HEIGHT, 0.0f);
    // Half the building's height above its position.
    const Vec3 aim = target->transform().position() + Vec3(0.0f, target->height() * 0.5f, 0.0f);
    // AimVelocity expects gravity as a positive number, while the world's points down the negative
    // y axis.
    const float gravity = -run.scene().System<PhysicsWorld>().gravity().y;
    // The game's shell, sized and driven as the reference shell.
    if (SphereCollider* ball = shell->sphereCollider()) ball->SetRadius(ReferenceShell::RADIUS);
    shell->Initialize(0, ReferenceShell::POWER, ReferenceShell::BLAST_RADIUS, muzzle, ReferenceShell::MASS);
    // The launch velocity is multiplied by the shell's mass, so what is passed is a momentum.
    shell->Fire(AimVelocity(muzzle, aim, ReferenceShell::SPEED, gravity) * ReferenceShell::MASS, 10.0f, nullptr,
                nullptr);

    // These flags are only ever set, so a block that turns kinematic again still counts as
    // released.
    std::vector<bool> released(blocks.size()), broken(blocks.size());
    result = {};
    result.blocks = static_cast<int>(blocks.size());
    for (int f = 0; f < frames; ++f) {
        run.scene().RunFrames(1, StageRun::FRAME);
        for (size_t i = 0; i < blocks.size(); ++i) {
            const BuildingBlock* b = blocks[i].get();
            // A block a blast removed while frozen was released and broken too.
            const bool gone = !b || !b->gameObject()->activeInHierarchy();
            if (gone || !b->isKinematic()) released[i] = true;
            if (gone || b->isDeleteMode) broken[i] = true;
        }
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        const BuildingBlock* b = blocks[i].get();
        // Removed describes the state after the last frame, while the other two describe the whole
        // run. A block gone at the end was seen gone by the last sample too, so it appears in all
        // three counts.
        result.removed += !b || !b->gameObject()->activeInHierarchy() ? 1 : 0;
        result.released += released[i] ? 1 : 0;
        result.broken += broken[i] ? 1 : 0;
    }
    result.coins = run.controller().playerCoin();
    result.remainingTargetNum = city.remainingTargetNum();
    result.remainingRatio = city.remainingRatio();
    return true;
}

int StageSimulation::Main(const std::vector<std::string>& args) {
    std::string stage, building;
    // 600 frames at 60 per second make ten seconds of play.
    int frames = 600, seed = 1;
    bool night = false;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option that needs a value but comes last matches none of the value branches and is
        // reported as unexpected.
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--shot" && hasValue) building = args[++i];
        else if (args[i] == "--frames" && hasValue) frames = std::atoi(args[++i].c_str());
        else if (args[i] == "--seed" && hasValue) seed = std::atoi(args[++i].c_str());
        else if (args[i] == "--night") night = true;
        else if (stage.empty() && args[i][0] != '-') stage = StageName(args[i]);
        else {
            std::fprintf(stderr, "simulate: unexpected argument %s\n", args[i].c_str());
            return 1;
        }
    }
    // atoi gives 0 for text that is not a number, so "--frames abc" ends here with the usage line.
    if (stage.empty() || building.empty() || frames <= 0) {
        std::fprintf(stderr, "usage: simulate STAGE --shot BUILDING [--frames N] [--seed S] [--night]\n");
        return 1;
    }
    Result r;
    std::string error;
    if (!Run(stage, building, frames, seed, night, r, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%s, shot at %s, %d frames, seed %d: %d blocks, %d released, %d broken, %d removed, %d coins, "
                "remainingTargetNum %d, remainingRatio %.3f\n",
                stage.c_str(), building.c_str(), frames, seed, r.blocks, r.released, r.broken, r.removed, r.coins,
                r.remainingTargetNum, static_cast<double>(r.remainingRatio));
    return 0;
}

}  // namespace tt
