#pragma once
// One building of a stage: its direct children are its blocks. It hands its destruction tuning
// to every block before play, starts their support search when the stage begins, and offers
// the authoring operations that turn a modelled building into a stack of frozen blocks.
#include <cstdint>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"

namespace tt {

class BuildingBlock;

class Building : public Component {
    TT_COMPONENT(Building)
public:
    /// Where a placeholder puts the building: world position and rotation, local scale.
    struct BuildingData {
        Vec3 position{0.0f};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1.0f};
    };
    /// Blocks along each axis, for Alignment.
    struct SliceNum {
        int32_t x = 0;
        int32_t y = 0;
        int32_t z = 0;

        template <class V>
        void Fields(V& v) {
            v("x", x);
            v("y", y);
            v("z", z);
        }
    };

    float chainClashRatio = 0.5f;
    float instantlyDeleteRatio = 0.8f;
    int32_t getCoinNum = 0;
    float explosionRatio = 0.3f;
    float explosionBlockPower = 0.0f;
    SliceNum sliceNum;
    float buildingHeight = 0.0f;
    /// The boss core's blast; the controller's default explosion when not set.
    Ref<GameObject> explosionPrefab;
    bool haveNightVersion = false;
    /// Sounds when a shell releases one of the blocks; its weight follows explosionBlockPower.
    Ref<AudioSource> hitAudio;

    template <class V>
    void Fields(V& v) {
        v("chainClashRatio", chainClashRatio);
        v("instantlyDeleteRatio", instantlyDeleteRatio);
        v("getCoinNum", getCoinNum);
        v("explosionRatio", explosionRatio);
        v("explosionBlockPower", explosionBlockPower);
        v("sliceNum", sliceNum);
        v("buildingHeight", buildingHeight);
        v("explosionPrefab", explosionPrefab);
        v("haveNightVersion", haveNightVersion);
        v("hitAudio", hitAudio);
    }

    /// Brings editor values into range, one error line each.
    void Awake() override;
    /// Collects the blocks and hands them the tuning.
    void Start() override;

    /// The direct children carrying a block, in child order; entries stay after removal.
    const std::vector<Ref<BuildingBlock>>& blocks() const { return blocks_; }
    int blockNum() const { return blockNum_; }
    float height() const { return buildingHeight; }
    bool useNightVersion() const { return haveNightVersion; }

    /// The blocks find their supports now and link to them one frame later.
    void InitMainGame();
    /// Share of the blocks that exist and move; 0 without blocks.
    float movinRatio() const;
    BuildingData GetInstantData() const;

    /// Authoring: lays the children out as a grid filling the building's own mesh.
    void Alignment();
    /// Authoring: turns every child into a frozen block named "Block" + its number.
    void Setting();

private:
    FrameTask LateInitMainGame();

    std::vector<Ref<BuildingBlock>> blocks_;
    int32_t blockNum_ = 0;
};

}  // namespace tt
