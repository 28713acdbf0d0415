#pragma once
// One block of a building. It stands frozen (kinematic) until a shell touches it, a strong
// enough blast reaches it or too many of the blocks carrying it have fallen; then it falls,
// releases the blocks resting on it, counts as broken once it has moved or tumbled far enough,
// and is removed with its coins. Targets and the boss core are blocks the city marks.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"

namespace tt {

class City;
class Material;
class RigidBody;

class BuildingBlock : public Component {
    TT_COMPONENT(BuildingBlock)
public:
    /// The block falls once its still-frozen supports are at most this share of all of them.
    float chainClashRatio = 0.5f;
    /// Chance that a blast removes the block at once (no coins).
    float instantlyDeleteRatio = 0.8f;
    /// Coins for removing the block before the coin factor; the paid amount once removed.
    int32_t getCoinNum = 0;
    /// A boss core's blast power is its mass times this.
    float explosionRatio = 0.3f;
    /// Blast power the block absorbs; weaker blasts leave it alone.
    float explosionBlockPower = 0.0f;
    Ref<RigidBody> rigid;
    /// Degrees turned since the block was released.
    float totalRotate = 0.0f;
    Quat beforeRotation{1, 0, 0, 0};
    /// The block's centre at the start.
    Vec3 initPos{0.0f};
    /// Counted as broken and waiting to be removed.
    bool isDeleteMode = false;
    /// Removal timer of a broken block, in seconds of active frames.
    float stopCount = 0.0f;
    float judgeIsMovingLine = 30.0f;
    /// Blocks resting on this one.
    std::vector<Ref<BuildingBlock>> aboveBlocks;
    /// Blocks carrying this one.
    std::vector<Ref<BuildingBlock>> underBlocks;
    bool isGrounding = false;
    bool isBossCore = false;
    /// A boss core's charge has begun.
    bool explosionNow = false;
    bool isTarget = false;
    /// Extents along the building's axes, in world units.
    Vec3 colliderSize{0.0f};
    float bigesDirSize = 0.0f;
    /// Frame-skip flag: the per-frame rule runs only on frames where it was false.
    bool doUpdate = false;
    Ref<City> city;
    /// The boss core's blast template.
    Ref<GameObject> explosionPrefab;
    /// The building's hit sound, played when a shell releases the block.
    Ref<AudioSource> hitAudio;
    /// Runs once, when the block first counts as broken (or is removed unbroken); then cleared.
    std::function<void()> kinematicedAction;
    /// Runs when a boss core is set off.
    std::function<void()> bossBreakAction;

    template <class V>
    void Fields(V& v) {
        v("chainClashRatio", chainClashRatio);
        v("instantlyDeleteRatio", instantlyDeleteRatio);
        v("getCoinNum", getCoinNum);
        v("explosionRatio", explosionRatio);
        v("explosionBlockPower", explosionBlockPower);
        v("explosionPrefab", explosionPrefab);
    }

    void Awake() override;
    void Start() override;
    void Update() override;

    bool isKinematic() const;
    bool isMoving() const;
    /// False for a block without a usable box collider: it is never released.
    bool usable() const { return usable_; }

    /// Finds the supporting neighbours; `oddOrEven` picks which half of the frames the
    /// per-frame rule runs on.
    void InitMainGame(bool oddOrEven);
    /// Enters this block in the aboveBlocks of each of its supports.
    void LateInitMainGame();
    /// The neighbours a short sweep meets along a unit axis of the building.
    std::vector<Ref<BuildingBlock>> SearchNextToOneDir(const Vec3& buildingAxis);

    /// Release: the block falls (a boss core starts its charge instead). Unless
    /// `notCheckNextBlock`, the frozen blocks resting on it check their support, and so on up.
    void KinematicOff(bool notCheckNextBlock);
    /// A shell's paying contact: the release, with the hit sound when the block was frozen.
    void ShellHit();
    /// Frozen again, no longer broken.
    void KinematicOn();
    /// Falls once too few of its supports stand; grounded blocks and cores never do.
    void CheckGrounding();
    /// A blast of `power` at `position`: absorbed below explosionBlockPower, else a chance of
    /// instant removal, the release and a push with the excess.
    void Blasted(float power, const Vec3& position, float radius);
    /// Removes the block without coins with the chance instantlyDeleteRatio.
    void RandomDelete();
    /// Hidden at once, counted as broken if it was not, coins paid. False when the block was
    /// already removed.
    bool DeleteAndGetCoin();
    /// Starts the core's charged blast; `end` runs when it has gone off.
    void BossCoreExplosion(float power, std::function<void()> end);
    void SetMaerial(std::shared_ptr<Material> mat);
    /// Authoring: lists this block as a target of the city three levels up.
    void SetTargetBlock();

    /// Seconds of stillness after which a broken block is removed.
    static constexpr float STOP_TIME = 1.0f;
    /// Distance, in largest extents, at which a loose block counts as broken.
    static constexpr float BREAK_DISTANCE = 10.0f;
    /// Degrees of tumbling, below the start height, at which a loose block counts as broken.
    static constexpr float BREAK_ROTATE = 60.0f;
    static constexpr float CHARGE_TIME = 2.0f;

private:
    Vec3 ComputeColliderSize();
    /// The change of state of a release, without the checks above; false when nothing changed.
    bool ReleaseSelf();
    bool FallsByCount() const;
    bool IsFrozen() const;
    /// The support checks of the blocks above `released`, depth-first, without recursion.
    static void CheckAboveBlocks(BuildingBlock& released);
    void CheckBroken();
    void CountDownRemoval(const RigidBody& rb);
    bool InSurvivableSpace() const;
    void RemoveWithCoins();
    void RemoveCore();
    void PayCoins();
    void InvokeKinematicedAction();
    bool Removed() const;

    bool usable_ = true;
};

}  // namespace tt
