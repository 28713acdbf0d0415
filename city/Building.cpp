/*
 * Passes a building's settings down to its blocks and drives them as a group. Awake brings the
 * values into range and Start copies them into the blocks once, so a later change on the building
 * does not reach them. InitMainGame needs the list that Start fills and works in two passes a
 * frame apart, supports first and links second. Alignment and Setting go through the children
 * directly and do not use that list.
 */
#include "city/Building.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "city/BuildingBlock.h"
#include "city/PhysicsQuerySync.h"
#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"

namespace tt {

TT_REGISTER_COMPONENT(Building);

namespace {

constexpr float BLOCK_DRAG = 0.01f;

// NaN is tested apart because std::clamp would hand it back unchanged. It becomes `lo`, and since
// NaN equals nothing it is also reported. A ratio of 1.5 in [0, 1] becomes 1; a value already in
// range returns without a log line.
void ClampField(const GameObject& go, const char* field, float& value, float lo, float hi) {
    const float fixed = std::isnan(value) ? lo : std::clamp(value, lo, hi);
    if (fixed == value) return;
    log::Error("{}: Building.{} {} is outside [{}, {}]; {} is used", go.name, field, value, lo, hi,
               fixed);
    value = fixed;
}

}  // namespace

void Building::Awake() {
    const GameObject& go = *gameObject();
    ClampField(go, "chainClashRatio", chainClashRatio, 0.0f, 1.0f);
    ClampField(go, "instantlyDeleteRatio", instantlyDeleteRatio, 0.0f, 1.0f);
    ClampField(go, "explosionRatio", explosionRatio, 0.0f, INFINITY);
    ClampField(go, "explosionBlockPower", explosionBlockPower, 0.0f, INFINITY);
    if (getCoinNum < 0) {
        log::Error("{}: Building.getCoinNum {} is negative; 0 is used", go.name, getCoinNum);
        getCoinNum = 0;
    }
}

void Building::Start() {
    // Settled before the loop, because each block receives its own copy of this reference.
    if (!explosionPrefab)
        if (GameManager* gm = GameManager::Instance()) explosionPrefab = gm->defaultExplosion;
    blocks_.clear();
    for (const auto& child : gameObject()->children()) {
        BuildingBlock* block = child->GetComponent<BuildingBlock>();
        if (!block) continue;
        blocks_.push_back(block);
        block->chainClashRatio = chainClashRatio;
        block->instantlyDeleteRatio = instantlyDeleteRatio;
        block->getCoinNum = getCoinNum;
        block->explosionRatio = explosionRatio;
        block->explosionBlockPower = explosionBlockPower;
        block->explosionPrefab = explosionPrefab;
        block->hitAudio = hitAudio;
    }
    // Fixed from here on: blocks removed later still count in the divisor of movinRatio. With 10
    // blocks at the start, 4 gone and 3 moving, the ratio is 0.3, not 0.5.
    blockNum_ = static_cast<int32_t>(blocks_.size());
}

void Building::InitMainGame() {
    // The sweeps must see where the blocks are now, not where the last step left them.
    scene()->System<PhysicsQuerySync>().Sync();
    // Alternating the flag spreads the blocks' per-frame work: even entries skip their first
    // Update and odd ones run it, then they swap every frame.
    for (size_t i = 0; i < blocks_.size(); ++i)
        if (BuildingBlock* block = blocks_[i].get()) block->InitMainGame(i % 2 == 0);
    StartTask(LateInitMainGame());
}

FrameTask Building::LateInitMainGame() {
    // Every block of every building has its supports before any link is made.
    co_await NextFrame{};
    for (const Ref<BuildingBlock>& block : blocks_)
        if (block) block->LateInitMainGame();
}

float Building::movinRatio() const {
    if (blockNum_ <= 0) return 0.0f;
    int moving = 0;
    for (const Ref<BuildingBlock>& block : blocks_)
        if (block && block->isMoving()) ++moving;
    return static_cast<float>(moving) / static_cast<float>(blockNum_);
}

Building::BuildingData Building::GetInstantData() const {
    const Transform& t = transform();
    return {t.position(), t.rotation(), t.localScale()};
}

void Building::Alignment() {
    const MeshRenderer* renderer = GetComponent<MeshRenderer>();
    if (!renderer) {
        log::Error("{}: Building.Alignment needs a MeshRenderer on the building",
                   gameObject()->name);
        return;
    }
    // Taken before the scale is reset, so the reset cannot alter the size that the cells divide.
    const Vec3 size = renderer->bounds().size;
    transform().SetLocalScale(Vec3(1.0f));
    const SliceNum n = sliceNum;
    // Also keeps a zero out of the division below.
    if (n.x <= 0 || n.y <= 0 || n.z <= 0) return;
    const Vec3 cell =
        size / Vec3(static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z));
    const Vec3 origin = transform().position();
    const Quat rotation = transform().rotation();
    const auto& children = gameObject()->children();
    // Multiplied as size_t, so large slice counts do not overflow int. The test comes before any
    // child is moved; children beyond this number keep their place.
    const size_t needed =
        static_cast<size_t>(n.x) * static_cast<size_t>(n.y) * static_cast<size_t>(n.z);
    if (children.size() < needed) {
        log::Error("{}: Building.Alignment needs {} children for sliceNum {} x {} x {}, it has {}",
                   gameObject()->name, needed, n.x, n.y, n.z, children.size());
        return;
    }
    for (int i = 0; i < n.x; ++i)
        for (int j = 0; j < n.y; ++j)
            for (int k = 0; k < n.z; ++k) {
                // Children are read with z running fastest and x slowest. For 2 x 3 x 4 slices,
                // cell (1, 2, 3) is child (1 * 3 + 2) * 4 + 3 = 23, the last one.
                GameObject& child = *children[static_cast<size_t>((i * n.y + j) * n.z + k)];
                // The subtraction centres the grid on the building's position. A size of 6 in 3
                // slices gives cells of 2 and offsets of -2, 0 and 2.
                const Vec3 offset =
                    Vec3(static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)) *
                        cell -
                    (size * 0.5f - cell * 0.5f);
                child.transform.SetPosition(origin + offset);
                child.transform.SetRotation(rotation);
                child.transform.SetLocalScale(cell);
            }
}

void Building::Setting() {
    int n = 0;
    for (const auto& child : gameObject()->children()) {
        BuildingBlock* block = child->GetComponent<BuildingBlock>();
        // Existing components are kept, so running this again does not lose values set on a block.
        if (!block) block = child->AddComponent<BuildingBlock>();
        RigidBody* body = child->GetComponent<RigidBody>();
        if (!body) body = child->AddComponent<RigidBody>();
        body->SetKinematic(true);
        body->SetUseGravity(false);
        body->SetDrag(BLOCK_DRAG);
        block->rigid = body;
        // Colliders of every shape give way to one box, since a block measures itself by its
        // BoxCollider and stays frozen without one.
        for (Collider* collider : child->GetComponents<Collider>())
            if (Scene* s = child->scene()) s->Destroy(collider);
        child->AddComponent<BoxCollider>();
        child->name = "Block" + std::to_string(n++);
    }
}

}  // namespace tt
