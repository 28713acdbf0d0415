#pragma once
// The component at the root of one loaded stage. For now it keeps the counters the game flow
// decides clears by, the UFO switch and the end-of-stage sweep's place in the frame loop; the
// buildings, blocks and targets join with their own parts.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/GameObject.h"

namespace tt {

class City : public Component {
    TT_COMPONENT(City)
public:
    enum class StageType : int32_t {
        BREAKEGE_RATIO_STAGE = 0,
        SNIPE_TARGET_STAGE = 1,
        BOSS_STAGE = 2,
    };

    StageType clearType = StageType::BREAKEGE_RATIO_STAGE;
    float bossCoreExplosionPower = 0.0f;
    Ref<GameObject> buildingsParent;
    /// The UFO's roaming volume; its object carries the UFO.
    Ref<GameObject> ufo_Space;
    std::vector<std::string> targetBlockBuildingNameList;
    std::vector<int32_t> targetBlockIDList;

    /// The chosen target blocks' objects (target and boss stages).
    std::vector<Ref<GameObject>> targetBlocks;
    int32_t allBlockNum = 0;
    int32_t breakedBlockNum = 0;
    /// Invoked after each destroyed target, once remainingTargetNum is lowered.
    std::function<void()> breakTarget;

    template <class V>
    void Fields(V& v) {
        v("clearType", clearType);
        v("bossCoreExplosionPower", bossCoreExplosionPower);
        v("buildingsParent", buildingsParent);
        v("ufo_Space", ufo_Space);
        v("targetBlockBuildingNameList", targetBlockBuildingNameList);
        v("targetBlockIDList", targetBlockIDList);
    }

    void Awake() override;
    void Start() override;

    int allTargetNum() const { return allTargetNum_; }
    int remainingTargetNum() const { return remainingTargetNum_; }
    /// Share of the blocks still standing; 0 when there are none.
    float remainingRatio() const;
    /// The objects of the targets that still exist, in list order; a new list on every read.
    std::vector<Ref<GameObject>> targetTransList() const;

    /// Prepares the stage for play; `animDuration` > 0 plays the rise-up of a breakage stage.
    void InitMainGame(float animDuration);
    /// Brings the UFO in.
    void AppearUFO();
    /// Starts the sweep of loose blocks on the city's own object.
    void DeleteBreakingBlock(std::function<void()> end);
    /// Freezes and removes every loose block, paying its coins, then runs `end`. A task of the
    /// city's own object, so it ends with the city.
    FrameTask DeleteBreakingBlockCroutine(std::function<void()> end);

    /// Sets the target counters (the target choice, and tests standing in for it).
    void SetTargetNum(int allTargets, int remainingTargets);
    /// A target was destroyed: one fewer remains, then `breakTarget` runs.
    void OnTargetBroken();

private:
    int32_t allTargetNum_ = 0;
    int32_t remainingTargetNum_ = 0;
};

template <>
struct EnumNames<City::StageType> {
    static constexpr const char* names[] = {"BREAKEGE_RATIO_STAGE", "SNIPE_TARGET_STAGE", "BOSS_STAGE"};
};

}  // namespace tt
