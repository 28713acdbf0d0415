/*
 * Carries a block from frozen through released and broken to removed. InitMainGame fills
 * underBlocks, and LateInitMainGame mirrors them into aboveBlocks, which must wait until every
 * block has done the first step. Shells, blasts and support checks all release through
 * ReleaseSelf, and CheckAboveBlocks carries the collapse upwards. After that, Update watches the
 * loose block every second frame, marks it broken and counts down to its removal. Whether a block
 * is frozen is read from its rigid body's kinematic state, not from a flag of its own.
 */
#include "city/BuildingBlock.h"

#include <algorithm>
#include <cmath>

#include "city/BlockHitSoundLimiter.h"
#include "city/City.h"
#include "city/CityCoins.h"
#include "city/Explosion.h"
#include "city/PhysicsQuerySync.h"
#include "city/SurvivableSpace.h"
#include "game/GameManager.h"
#include "game/GameRandom.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/ProjectSettings.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"

namespace tt {

TT_REGISTER_COMPONENT(BuildingBlock);

namespace {

// Measured from the centre, where half the height reaches the bottom face. A block 2 high casts
// 1.1 and so finds ground up to 0.1 below itself.
constexpr float GROUND_RAY_RATIO = 0.55f;
/// The sweep box is 90% of the block, so it does not touch its neighbours at rest.
constexpr float SWEEP_BOX_RATIO = 0.45f;
// Together with the box above, the sweep ends 5% of the extent past the block's own face. On an
// extent of 2 the box face starts at 0.9 and travels 0.2, to 1.1.
constexpr float SWEEP_DISTANCE_RATIO = 0.1f;
constexpr float STOP_SPEED = 1.0f;

// Returns a negative number for an unknown layer. Callers must test for it before shifting a mask
// by it. The flag is shared by all names, so only the first missing layer is logged.
int LayerOf(const char* name) {
    int layer = ProjectSettings::Get().NameToLayer(name);
    if (layer < 0) {
        static bool reported = false;
        if (!reported) log::Error("ProjectSettings: the layer \"{}\" is not defined", name);
        reported = true;
    }
    return layer;
}

/// Degrees between two rotations; q and -q are the same rotation.
float AngleBetween(const Quat& a, const Quat& b) {
    // Rounding can push the dot product of unit quaternions above 1, where acos gives NaN. The dot
    // is the cosine of half the angle, hence the doubling: 0.7071 comes out as 90 degrees.
    float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
    // Turns below about 0.16 degrees count as none, so tiny jitter does not add up in totalRotate.
    if (d > 0.999999f) return 0.0f;
    return 2.0f * std::acos(d) * 57.29578f;
}

Quat BuildingRotation(const GameObject& block) {
    return block.parent() ? block.parent()->transform.rotation() : Quat(1, 0, 0, 0);
}

}  // namespace

void BuildingBlock::Awake() {
    rigid = GetComponent<RigidBody>();
    totalRotate = 0.0f;
    isDeleteMode = false;
    stopCount = 0.0f;
    explosionNow = false;
    if (GameManager* gm = GameManager::Instance()) judgeIsMovingLine = gm->judgeIsMovingLine;
}

void BuildingBlock::Start() {
    // Authoring adds the rigid body after the block.
    if (!rigid) rigid = GetComponent<RigidBody>();
    isGrounding = false;
    // Must come before the ground ray: it supplies the ray's length and clears usable_ for a block
    // that cannot be measured.
    colliderSize = ComputeColliderSize();
    const Vec3 c = GameManager::GetCenterPosition(*gameObject());
    if (usable_) {
        scene()->System<PhysicsQuerySync>().SyncOncePerPass();
        const int ground = LayerOf("Ground");
        if (ground >= 0) {
            QueryFilter filter;
            filter.layerMask = 1u << ground;
            isGrounding = scene()
                              ->System<PhysicsWorld>()
                              .Raycast(Ray{c, -math::UP}, colliderSize.y * GROUND_RAY_RATIO, filter)
                              .has_value();
        }
    }
    initPos = c;
    bigesDirSize = std::max({colliderSize.x, colliderSize.y, colliderSize.z});
    gameObject()->tag = "Block";
    // The support sweeps look only at this layer, so a block has to be started before its
    // neighbours can find it.
    if (const int building = LayerOf("Building"); building >= 0) gameObject()->layer = building;
}

Vec3 BuildingBlock::ComputeColliderSize() {
    const BoxCollider* box = GetComponent<BoxCollider>();
    if (!box) {
        log::Error("{}: BuildingBlock has no BoxCollider; it stays frozen", gameObject()->name);
        usable_ = false;
        return Vec3(0.0f);
    }
    const Transform& t = transform();
    // The box is turned into the building's axes, which may flip signs; abs below removes them. At
    // scale 1, a box of 2 x 1 x 4 turned 90 degrees about the vertical gives 4 x 1 x 2.
    const Vec3 s = t.localRotation() * box->size();
    const Vec3 buildingScale = t.parent() ? t.parent()->localScale() : Vec3(1.0f);
    const Vec3 size = glm::abs(s * t.localScale() * buildingScale);
    // The finite test is needed for NaN, which would pass all three comparisons.
    if (!math::IsFinite(size) || size.x <= 0.0f || size.y <= 0.0f || size.z <= 0.0f) {
        log::Error(
            "{}: BuildingBlock's BoxCollider has no volume (colliderSize {}, {}, {}); it stays "
            "frozen",
            gameObject()->name, size.x, size.y, size.z);
        usable_ = false;
    }
    return size;
}

// A block without a rigid body counts as not frozen, so it never adds to a neighbour's standing
// supports.
bool BuildingBlock::isKinematic() const {
    const RigidBody* rb = rigid.get();
    return rb && rb->isKinematic();
}

bool BuildingBlock::isMoving() const {
    const RigidBody* rb = rigid.get();
    return rb && glm::length(rb->velocity()) > judgeIsMovingLine;
}

// ---- Supports -----------------------------------------------------------------------------

std::vector<Ref<BuildingBlock>> BuildingBlock::SearchNextToOneDir(const Vec3& buildingAxis) {
    std::vector<Ref<BuildingBlock>> found;
    const int building = LayerOf("Building");
    if (!usable_ || building < 0) return found;
    // The world rotation, not the local one: the loaded city sits under the controller.
    const Quat orientation = BuildingRotation(*gameObject());
    const Vec3 direction = orientation * buildingAxis;
    // The dot product picks the extent along the unit axis: for (0, -1, 0) and a size of 2 x 3 x 4
    // it is 3, which makes the sweep 0.3 long.
    const float distance = std::abs(glm::dot(buildingAxis, colliderSize)) * SWEEP_DISTANCE_RATIO;
    QueryFilter filter;
    filter.layerMask = 1u << building;
    const Vec3 c = GameManager::GetCenterPosition(*gameObject());
    for (const RaycastHit& hit : scene()->System<PhysicsWorld>().BoxCastAll(
             c, colliderSize * SWEEP_BOX_RATIO, direction, orientation, distance, filter)) {
        GameObject* go = hit.gameObject();
        // The sweep starts inside this block, so its own collider can be among the hits.
        if (!go || go == gameObject()) continue;
        BuildingBlock* other = go->GetComponent<BuildingBlock>();
        // A repeated entry would raise the number of supports that FallsByCount works with.
        if (!other || std::find(found.begin(), found.end(), other) != found.end()) continue;
        found.push_back(other);
    }
    return found;
}

void BuildingBlock::InitMainGame(bool oddOrEven) {
    underBlocks = SearchNextToOneDir(-math::UP);
    if (!isGrounding && underBlocks.empty()) {
        // Nothing beneath: the side neighbours carry it.
        for (const Vec3& axis : {math::RIGHT, -math::RIGHT, math::FORWARD, -math::FORWARD}) {
            std::vector<Ref<BuildingBlock>> side = SearchNextToOneDir(axis);
            underBlocks.insert(underBlocks.end(), side.begin(), side.end());
        }
    }
    // Cleared here and filled by the blocks above in LateInitMainGame. If linking ran in the same
    // pass, a block initialised later would wipe links already made.
    aboveBlocks.clear();
    doUpdate = oddOrEven;
    GameManager* gm = GameManager::Instance();
    city = gm ? gm->city : Ref<City>();
}

void BuildingBlock::LateInitMainGame() {
    for (const Ref<BuildingBlock>& under : underBlocks) {
        BuildingBlock* u = under.get();
        if (!u) continue;
        // One support can be listed twice after the side sweeps, or this can run again; the link
        // is still made once.
        if (std::find(u->aboveBlocks.begin(), u->aboveBlocks.end(), this) == u->aboveBlocks.end())
            u->aboveBlocks.push_back(this);
    }
}

// ---- Release ------------------------------------------------------------------------------

bool BuildingBlock::IsFrozen() const {
    return isKinematic();
}

bool BuildingBlock::ReleaseSelf() {
    RigidBody* rb = rigid.get();
    if (!usable_ || !rb || !rb->isKinematic()) return false;
    // A core stays kinematic while it charges and so still counts as a frozen support.
    // explosionNow therefore has to stop a second hit from starting another charge.
    if (!isBossCore) {
        rb->SetKinematic(false);
        rb->SetUseGravity(true);
    } else if (!explosionNow) {
        explosionNow = true;
        // The callback may run long after this call, so it holds a Ref and checks it instead of
        // capturing `this`. If no blast can be created it runs before BossCoreExplosion returns,
        // and so ahead of bossBreakAction.
        Ref<BuildingBlock> self = this;
        BossCoreExplosion(rb->mass() * explosionRatio, [self] {
            if (BuildingBlock* core = self.get()) core->RemoveCore();
        });
        if (bossBreakAction) bossBreakAction();
    }
    // CheckBroken measures its first turn from here. Starting from no rotation, a block in a
    // building turned by 90 degrees would pass BREAK_ROTATE at once.
    beforeRotation = transform().rotation();
    return true;
}

void BuildingBlock::KinematicOff(bool notCheckNextBlock) {
    if (!ReleaseSelf()) return;
    if (!notCheckNextBlock) CheckAboveBlocks(*this);
}

void BuildingBlock::ShellHit() {
    // Read before the release, which clears the state it depends on.
    const bool frozen = usable_ && IsFrozen();
    KinematicOff(false);
    if (frozen && hitAudio) scene()->System<BlockHitSoundLimiter>().Play(*hitAudio);
}

void BuildingBlock::CheckAboveBlocks(BuildingBlock& released) {
    // Each entry is a released block and the next of its above blocks to check, so the walk
    // visits blocks in the order of the recursive rule while a 5,000-block tower costs heap,
    // not stack. Releases inside the walk never run callbacks (cores do not fall by support).
    struct Pending {
        Ref<BuildingBlock> block;
        size_t next;
    };
    std::vector<Pending> stack;
    stack.push_back({&released, 0});
    while (!stack.empty()) {
        Pending& top = stack.back();
        BuildingBlock* b = top.block.get();
        if (!b || top.next >= b->aboveBlocks.size()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before any push, since push_back may reallocate the stack and leave
        // `top` dangling.
        BuildingBlock* above = b->aboveBlocks[top.next++].get();
        // Blocks already loose are passed over. This also ends the walk where side neighbours
        // carry each other.
        if (!above || !above->IsFrozen()) continue;
        if (above->FallsByCount() && above->ReleaseSelf()) stack.push_back({above, 0});
    }
}

bool BuildingBlock::FallsByCount() const {
    if (isGrounding || isBossCore) return false;
    // Counting stops at the first support that is gone: a stage's collapse depends on it.
    int frozen = 0;
    // Order matters. With four supports, a ratio of 0.5 and the others frozen, the limit is 2: if
    // the first is gone the count is 0 and the block falls, but if the fourth is gone the count is
    // 3 and it stands.
    for (const Ref<BuildingBlock>& under : underBlocks) {
        const BuildingBlock* u = under.get();
        if (!u) break;
        if (u->isKinematic()) ++frozen;
    }
    // Without supports this is 0 >= 0, so an ungrounded block falls as soon as it is asked. A
    // ratio of 0 holds until no support is counted; a ratio of 1 gives way at the first check.
    return chainClashRatio * static_cast<float>(underBlocks.size()) >= static_cast<float>(frozen);
}

void BuildingBlock::CheckGrounding() {
    if (FallsByCount()) KinematicOff(false);
}

// Affects this block alone: blocks released above it stay loose, and a kinematicedAction that has
// run is not restored.
void BuildingBlock::KinematicOn() {
    if (RigidBody* rb = rigid.get()) {
        rb->SetKinematic(true);
        rb->SetUseGravity(false);
    }
    isDeleteMode = false;
    stopCount = 0.0f;
}

// ---- Blasts and removal -------------------------------------------------------------------

void BuildingBlock::Blasted(float power, const Vec3& position, float radius) {
    // Power equal to the absorbed amount still releases the block, with a push of 0. Absorbing 100
    // of a blast of 250 leaves 150.
    if (power < explosionBlockPower || isBossCore) return;
    RandomDelete();
    KinematicOff(false);
    if (RigidBody* rb = rigid.get())
        rb->AddExplosionForce(power - explosionBlockPower, position, radius, 0.0f,
                              ForceMode::Force);
}

void BuildingBlock::RandomDelete() {
    if (isBossCore || Removed()) return;
    // A draw equal to the ratio still removes: at 0.8, a draw of 0.8 removes the block and 0.81
    // leaves it.
    if (GameRandom::Value() > instantlyDeleteRatio) return;
    // This block still counts as a frozen support while its neighbours check.
    CheckAboveBlocks(*this);
    scene()->Destroy(gameObject());
    InvokeKinematicedAction();
}

// Inactive counts as removed because DeleteAndGetCoin only hides the object. This is what keeps a
// second call from paying again.
bool BuildingBlock::Removed() const {
    const GameObject* go = gameObject();
    return go->isDestroying() || !go->activeInHierarchy();
}

void BuildingBlock::InvokeKinematicedAction() {
    // Cleared before the call, so a handler that reaches this block again finds it done.
    std::function<void()> action = std::move(kinematicedAction);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly.
    kinematicedAction = nullptr;
    if (action) action();
}

void BuildingBlock::PayCoins() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // Overwrites the base amount with the paid one, so a second call would convert it twice. Both
    // callers test Removed first.
    getCoinNum = CityCoins::PaidAmount(*gm, getCoinNum);
    gm->CoinGetInGame(getCoinNum, GameManager::GetCenterPosition(*gameObject()));
}

void BuildingBlock::RemoveWithCoins() {
    if (Removed()) return;
    scene()->Destroy(gameObject());
    PayCoins();
}

bool BuildingBlock::DeleteAndGetCoin() {
    if (Removed()) return false;
    gameObject()->SetActive(false);
    InvokeKinematicedAction();
    PayCoins();
    return true;
}

// ---- The per-frame rule -------------------------------------------------------------------

void BuildingBlock::Update() {
    // The flag flips on skipped frames too, which gives the strict every-second-frame rhythm.
    const bool skip = doUpdate;
    doUpdate = !doUpdate;
    if (skip) return;
    const RigidBody* rb = rigid.get();
    if (!rb) return;
    if (!rb->isKinematic() && !isDeleteMode) CheckBroken();
    // Runs in the same frame that CheckBroken marks the block. A target just destroyed there
    // passes through as well, but RemoveWithCoins finds it removed and pays nothing.
    if (isDeleteMode) CountDownRemoval(*rb);
}

void BuildingBlock::CheckBroken() {
    const Quat now = transform().rotation();
    // Turns are summed without direction, so rocking 20 degrees one way and 20 back adds 40.
    totalRotate += AngleBetween(beforeRotation, now);
    beforeRotation = now;
    const Vec3 c = GameManager::GetCenterPosition(*gameObject());
    // For a block of 2 x 3 x 1 the largest extent is 3, so it counts as broken 30 units from its
    // start.
    const bool slid = math::Distance(c, initPos) >= bigesDirSize * BREAK_DISTANCE;
    const bool tumbled = c.y < initPos.y && totalRotate >= BREAK_ROTATE;
    if (!slid && !tumbled) return;
    isDeleteMode = true;
    InvokeKinematicedAction();
    // A broken target goes at once, without coins or countdown. Its action has already run above,
    // so RandomDelete finds none left to call.
    if (isTarget) {
        instantlyDeleteRatio = 1.0f;
        RandomDelete();
    }
}

void BuildingBlock::CountDownRemoval(const RigidBody& rb) {
    if (glm::length(rb.velocity()) < STOP_SPEED) {
        // Only active frames add their time: a broken block lies still about twice as long.
        stopCount += scene()->time().deltaTime;
        if (stopCount >= STOP_TIME) RemoveWithCoins();
        return;
    }
    // Movement inside the space restarts the countdown; movement outside it ends in removal at
    // once. With no city or no space set, a moving broken block counts as outside.
    if (InSurvivableSpace()) {
        stopCount = 0.0f;
        return;
    }
    stopCount = STOP_TIME;
    RemoveWithCoins();
}

bool BuildingBlock::InSurvivableSpace() const {
    const City* c = city.get();
    const SurvivableSpace* space = c ? c->survivableSpace.get() : nullptr;
    return space && space->isInSpace(transform().position());
}

// ---- Boss core ----------------------------------------------------------------------------

void BuildingBlock::BossCoreExplosion(float power, std::function<void()> end) {
    GameManager* gm = GameManager::Instance();
    // Outside the main game neither the blast nor `end` runs.
    if (!gm || gm->scene != GameManager::Scene::MAIN_GAME) return;
    const Vec3 c = GameManager::GetCenterPosition(*gameObject());
    Explosion* explosion = nullptr;
    if (explosionPrefab) {
        GameObject* copy = scene()->Instantiate(*explosionPrefab, c, Quat(1, 0, 0, 0));
        explosion = copy->GetComponent<Explosion>();
        if (!explosion) {
            log::Error("{}: BuildingBlock.explosionPrefab {} has no Explosion", gameObject()->name,
                       copy->name);
            scene()->Destroy(copy);
        }
    } else {
        log::Error("{}: BuildingBlock.explosionPrefab is not set; the core goes without a blast",
                   gameObject()->name);
    }
    if (!explosion) {
        // The stage must still be winnable.
        if (end) end();
        return;
    }
    explosion->lifeTime = 0.1f;
    explosion->power = power;
    // A core of mass 2000 at explosionRatio 0.3 has power 600 and so a radius of 3.
    explosion->radius = power * 0.005f;
    explosion->PlayChargeExplosion(CHARGE_TIME, std::move(end), gameObject());
}

void BuildingBlock::RemoveCore() {
    // The core is still kinematic here and counts as standing while the blocks above it check.
    // With two supports, the other one fallen, a ratio of 0.5 gives 1 >= 1 and the block above
    // falls.
    CheckAboveBlocks(*this);
    scene()->Destroy(gameObject());
    InvokeKinematicedAction();
}

// ---- Authoring ----------------------------------------------------------------------------

void BuildingBlock::SetMaerial(std::shared_ptr<Material> mat) {
    if (MeshRenderer* renderer = GetComponent<MeshRenderer>())
        renderer->SetMaterial(std::move(mat));
}

void BuildingBlock::SetTargetBlock() {
    GameObject* go = gameObject();
    // The levels are building, its parent, then the city object. The first two are tested before
    // the step to the third, which may itself be null.
    GameObject* cityObject =
        go->parent() && go->parent()->parent() ? go->parent()->parent()->parent() : nullptr;
    City* c = cityObject ? cityObject->GetComponent<City>() : nullptr;
    if (!c) {
        log::Error("{}: SetTargetBlock finds no City three levels up", go->name);
        return;
    }
    // Listing a block twice would make a target that can never be cleared.
    if (std::find(c->targetBlocks.begin(), c->targetBlocks.end(), this) != c->targetBlocks.end())
        return;
    c->targetBlocks.push_back(this);
    if (c->targetMat) SetMaerial(c->targetMat.ptr);
}

}  // namespace tt
