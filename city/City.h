#pragma once
// The component at the root of one loaded stage. It collects the buildings, prepares their
// blocks, chooses the targets or the boss core and wires the reports of broken blocks, lets a
// breakage stage's buildings rise out of the ground, keeps the counters the game flow decides
// clears by, and sweeps the loose blocks (with their coins) when the stage is decided. Its
// authoring operation turns a built city into a compact stage template.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "city/SurvivableSpace.h"
#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace tt {

class Building;
class BuildingBlock;

class City : public Component {
    TT_COMPONENT(City)
public:
    enum class StageType : int32_t {
        BREAKEGE_RATIO_STAGE = 0,
        SNIPE_TARGET_STAGE = 1,
        BOSS_STAGE = 2,
    };

    StageType clearType = StageType::BREAKEGE_RATIO_STAGE;
    /// The boss core's explosionRatio: its blast power is its mass times this.
    float bossCoreExplosionPower = 0.0f;
    Ref<MeshRenderer> plane;
    /// Each child carrying a Building is one building.
    Ref<GameObject> buildingsParent;
    /// Fast broken blocks outside it are removed at once.
    Ref<SurvivableSpace> survivableSpace;
    /// The trigger volume that removes shells.
    Ref<BoxCollider> ShellsDeleteSpace;
    /// Camera anchor of the fixed overview.
    Ref<GameObject> fixedPoint;
    /// Camera anchor and view direction of the look-down view.
    Ref<GameObject> lookdownPoint;
    Ref<GameObject> bgObjParent;
    /// The UFO's roaming volume; its object carries the UFO.
    Ref<GameObject> ufo_Space;
    /// Given to the blocks SetTargetBlock marks.
    Asset<Material> targetMat;
    /// Target candidates: the building's object name and the block's number, entry by entry.
    std::vector<std::string> targetBlockBuildingNameList;
    std::vector<int32_t> targetBlockIDList;

    std::vector<Ref<Building>> buildingList;
    /// The chosen target blocks (target and boss stages).
    std::vector<Ref<BuildingBlock>> targetBlocks;
    int32_t allBlockNum = 0;
    int32_t breakedBlockNum = 0;
    /// Invoked after each destroyed target, once remainingTargetNum is lowered.
    std::function<void()> breakTarget;

    template <class V>
    void Fields(V& v) {
        v("clearType", clearType);
        v("bossCoreExplosionPower", bossCoreExplosionPower);
        v("plane", plane);
        v("buildingsParent", buildingsParent);
        v("survivableSpace", survivableSpace);
        v("ShellsDeleteSpace", ShellsDeleteSpace);
        v("fixedPoint", fixedPoint);
        v("lookdownPoint", lookdownPoint);
        v("bgObjParent", bgObjParent);
        v("ufo_Space", ufo_Space);
        v("targetMat", targetMat);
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
    /// Mean of the buildings' shares of moving blocks; 0 without buildings.
    float movingRatio() const;
    SurvivableSpace* citySpace() const { return survivableSpace.get(); }
    GameObject* fixedPointCamera() const { return fixedPoint.get(); }
    GameObject* lookdownCameraPoint() const { return lookdownPoint.get(); }

    /// Prepares the stage for play; `animDuration` > 0 plays the rise-up of a breakage stage.
    void InitMainGame(float animDuration);
    /// Brings the UFO in.
    void AppearUFO();
    /// Starts the sweep of loose blocks on the city's own object.
    void DeleteBreakingBlock(std::function<void()> end);
    /// Freezes every loose block, and a frame later removes them with their coins, at most ten
    /// a frame; then runs `end`. A task of the city's own object, so it ends with the city.
    FrameTask DeleteBreakingBlockCroutine(std::function<void()> end);
    /// Authoring: a compact stage template of this city, with placeholders for its buildings,
    /// made the controller's city. Null (logged) when a required field or the placeholder
    /// template is missing.
    City* CreateInstantCity();
    /// Makes `target` pulse as a target.
    void ReplaceTargetBlock(GameObject& target);

    /// Sets the target counters (the target choice, and tests standing in for it).
    void SetTargetNum(int allTargets, int remainingTargets);
    /// A target was destroyed: one fewer remains, then `breakTarget` runs.
    void OnTargetBroken();

    /// Blocks removed per frame by the sweep.
    static constexpr int SWEEP_PER_FRAME = 10;
    static constexpr const char* INSTANT_BUILDING_PATH = "Prefabs/InstantBuiding";

private:
    void CollectBuildings();
    void ChooseTargets();
    /// The block a candidate pair names, or null.
    BuildingBlock* FindCandidate(const std::string& buildingName, int32_t blockId) const;
    void WireTargets();
    void AttachEffect(const Ref<GameObject>& effectTemplate, BuildingBlock& block);
    void OnBossTriggered();
    void OnBossBroken(const Ref<BuildingBlock>& core);
    void PrepareBreakage(float animDuration);
    void RiseUp(float animDuration);
    void LogMissingPoints() const;

    int32_t allTargetNum_ = 0;
    int32_t remainingTargetNum_ = 0;
};

template <>
struct EnumNames<City::StageType> {
    static constexpr const char* names[] = {"BREAKEGE_RATIO_STAGE", "SNIPE_TARGET_STAGE",
                                            "BOSS_STAGE"};
};

}  // namespace tt
