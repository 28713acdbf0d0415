/*
 * Takes a stage's blocks from setup through play to the final sweep. InitMainGame rebuilds the
 * building list, then splits by clearType: target and boss stages draw target blocks and hang
 * callbacks on them, while breakage stages add up the blocks and hang a counting callback on each.
 * From then on control returns through those callbacks, which lower remainingTargetNum_ or raise
 * breakedBlockNum, and the ratio getters just read the current state. The building list has to be
 * filled first, because both paths draw their blocks from it.
 */
#include "city/City.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "city/Building.h"
#include "city/BuildingBlock.h"
#include "city/InstantBuilding.h"
#include "city/TargetBlock.h"
#include "game/GameManager.h"
#include "game/GameRandom.h"
#include "game/StageData.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/Resources.h"
#include "platform/physics/RigidBody.h"
#include "platform/tween/Tween.h"
#include "ui/MainGameUI.h"

namespace tt {

TT_REGISTER_COMPONENT(City);

namespace {
constexpr float BOSS_SHAKE_POWER = 50.0f;
constexpr float RISE_UP_SHAKE_POWER = 2.0f;
/// Building roots start this far below the ground, beneath their own height.
constexpr float RISE_UP_DEPTH = 0.5f;
}  // namespace

void City::Awake() {
    allBlockNum = 0;
    breakedBlockNum = 0;
}

void City::Start() {
    // The UFO stays hidden until the game flow brings it in.
    if (ufo_Space) ufo_Space->SetActive(false);
}

float City::remainingRatio() const {
    // Guards the division below. InitMainGame sets allBlockNum only on breakage stages, so on
    // target and boss stages it leaves the count, and with it this ratio, at 0. With 200 blocks of
    // which 50 are broken the result is 1 - 50/200 = 0.75.
    if (allBlockNum <= 0) return 0.0f;
    return 1.0f - static_cast<float>(breakedBlockNum) / static_cast<float>(allBlockNum);
}

std::vector<Ref<GameObject>> City::targetTransList() const {
    std::vector<Ref<GameObject>> alive;
    // A Ref to a destroyed block tests false, so the result can be shorter than targetBlocks and
    // its indices need not match that list.
    for (const Ref<BuildingBlock>& target : targetBlocks)
        if (target) alive.push_back(target->gameObject());
    return alive;
}

float City::movingRatio() const {
    if (buildingList.empty()) return 0.0f;
    float sum = 0.0f;
    for (const Ref<Building>& building : buildingList)
        if (building) sum += building->movinRatio();
    // Divides by the full list size, so a building that is gone counts as a share of 0. Shares of
    // 0.5 and 0.3 plus one missing building give 0.8 / 3, about 0.27.
    return sum / static_cast<float>(buildingList.size());
}

// ---- Stage preparation --------------------------------------------------------------------

void City::InitMainGame(float animDuration) {
    log::Info("InitMainGame");
    LogMissingPoints();
    CollectBuildings();
    // These stages return before PrepareBreakage, so animDuration has no effect on them.
    // ChooseTargets must run before WireTargets, which walks the targetBlocks list it fills.
    if (clearType == StageType::SNIPE_TARGET_STAGE || clearType == StageType::BOSS_STAGE) {
        ChooseTargets();
        WireTargets();
        return;
    }
    PrepareBreakage(animDuration);
}

void City::LogMissingPoints() const {
    const std::string& name = gameObject()->name;
    if (!fixedPoint) log::Error("{}: City.fixedPoint is not set", name);
    if (!lookdownPoint) log::Error("{}: City.lookdownPoint is not set", name);
    if (!ufo_Space) log::Error("{}: City.ufo_Space is not set", name);
}

void City::CollectBuildings() {
    // A missing parent counts as zero children: the loop is skipped, the error is logged and the
    // stage continues with an empty building list.
    const int childCount = buildingsParent ? buildingsParent->transform.childCount() : 0;
    log::Info("buildingsParent.childCount：{}", childCount);
    if (!buildingsParent) log::Error("{}: City.buildingsParent is not set", gameObject()->name);
    // Cleared so that a second call rebuilds the list instead of adding every building twice.
    buildingList.clear();
    for (int i = 0; i < childCount; ++i) {
        Building* building =
            buildingsParent->transform.GetChild(i)->gameObject().GetComponent<Building>();
        if (!building) continue;
        buildingList.push_back(building);
        // Initialised here, before ChooseTargets searches the building's children or
        // PrepareBreakage reads its block count and blocks.
        building->InitMainGame();
    }
    log::Info("buildingList.count：{}", buildingList.size());
}

// The first building with the given name settles the result: if it has no matching child, the
// search ends with null and does not try a later building of the same name. An id of 7 looks for
// the child "Block7".
BuildingBlock* City::FindCandidate(const std::string& buildingName, int32_t blockId) const {
    for (const Ref<Building>& building : buildingList) {
        if (!building || building->gameObject()->name != buildingName) continue;
        Transform* child = building->transform().Find("Block" + std::to_string(blockId));
        return child ? child->gameObject().GetComponent<BuildingBlock>() : nullptr;
    }
    return nullptr;
}

void City::ChooseTargets() {
    targetBlocks.clear();
    // These are references to the component's own lists, so drawing uses them up: afterwards they
    // hold only the pairs that were not drawn.
    std::vector<std::string>& names = targetBlockBuildingNameList;
    std::vector<int32_t>& ids = targetBlockIDList;
    // The two lists are read as pairs through one index. Cutting both to the shorter length keeps
    // that index valid in each.
    if (names.size() != ids.size()) {
        log::Error(
            "{}: City.targetBlockBuildingNameList has {} entries and targetBlockIDList {}; the "
            "first {} are used",
            gameObject()->name, names.size(), ids.size(), std::min(names.size(), ids.size()));
        const size_t n = std::min(names.size(), ids.size());
        names.resize(n);
        ids.resize(n);
    }
    GameManager* gm = GameManager::Instance();
    // `i` counts accepted targets, not draws. With a quota of 3 and four pairs, one of them bad,
    // at most four draws still yield three targets. Without a controller the loop does not run and
    // no target is chosen.
    for (int i = 0; gm && i < gm->stageClearTargetNum;) {
        if (names.empty()) break;
        // `k` is used as an index straight away, so this relies on Range leaving out its upper
        // bound.
        const int k = GameRandom::Range(0, static_cast<int>(names.size()));
        const auto at = static_cast<std::ptrdiff_t>(k);
        BuildingBlock* block =
            FindCandidate(names[static_cast<size_t>(k)], ids[static_cast<size_t>(k)]);
        // A bad or repeated pair is dropped and the draw does not count, so a stage keeps the
        // number of targets it asks for while candidates remain.
        if (!block) {
            log::Error("{}: target candidate {} Block{} names no block; skipped",
                       gameObject()->name, names[static_cast<size_t>(k)],
                       ids[static_cast<size_t>(k)]);
        } else if (std::find(targetBlocks.begin(), targetBlocks.end(), block) !=
                   targetBlocks.end()) {
            log::Error("{}: target candidate {} Block{} is listed twice; the repeat is dropped",
                       gameObject()->name, names[static_cast<size_t>(k)],
                       ids[static_cast<size_t>(k)]);
        } else {
            targetBlocks.push_back(block);
            ReplaceTargetBlock(*block->gameObject());
            ++i;
        }
        // Both lists lose the same index, which keeps the remaining pairs aligned. Since each pass
        // removes one pair, good or bad, the loop ends even if no candidate is usable. The log
        // calls above still read entry `k`, so the erase has to come last.
        names.erase(names.begin() + at);
        ids.erase(ids.begin() + at);
    }
    // Counts the blocks actually found, not the number asked for, so a stage with too few
    // candidates can still get down to zero remaining.
    allTargetNum_ = remainingTargetNum_ = static_cast<int32_t>(targetBlocks.size());
}

// Adds the component first and then copies the controller's default settings over it. Without a
// controller or a default template the new component keeps its own initial values.
void City::ReplaceTargetBlock(GameObject& target) {
    TargetBlock* pulse = target.AddComponent<TargetBlock>();
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->defaultTargetBlock) return;
    if (const TargetBlock* origin = gm->defaultTargetBlock->GetComponent<TargetBlock>())
        TargetBlock::Copy(*pulse, *origin);
}

void City::WireTargets() {
    GameManager* gm = GameManager::Instance();
    // The callbacks are stored on the blocks and may outlive this component, so they hold a Ref
    // and test it on each call instead of capturing `this`.
    Ref<City> self = this;
    for (const Ref<BuildingBlock>& ref : targetBlocks) {
        BuildingBlock* block = ref.get();
        if (!block) continue;
        block->isTarget = true;
        if (clearType == StageType::BOSS_STAGE) {
            block->isBossCore = true;
            block->explosionRatio = bossCoreExplosionPower;
            if (gm) AttachEffect(gm->bossCoreEffect, *block);
            // The core's own Ref goes along so that OnBossBroken knows which core broke; a boss
            // stage may have more than one.
            block->kinematicedAction = [self, ref] {
                if (self) self->OnBossBroken(ref);
            };
            block->bossBreakAction = [self] {
                if (self) self->OnBossTriggered();
            };
        } else {
            if (gm) AttachEffect(gm->coreEffect, *block);
            block->kinematicedAction = [self] {
                if (self) self->OnTargetBroken();
            };
        }
    }
}

void City::AttachEffect(const Ref<GameObject>& effectTemplate, BuildingBlock& block) {
    GameManager* gm = GameManager::Instance();
    if (!effectTemplate || !gm) return;
    GameObject* effect = scene()->Instantiate(*effectTemplate);
    // Overrides whatever scale the template carries, so the effect starts at scale 1 at the
    // block's centre.
    effect->transform.SetLocalScale(Vec3(1.0f));
    effect->transform.SetPosition(GameManager::GetCenterPosition(*block.gameObject()));
    // A frame later it follows the block, and goes with it.
    Ref<GameObject> effectRef = effect;
    // Held as Refs because either object may be destroyed during the frame of waiting; the task
    // then does nothing.
    Ref<GameObject> blockObject = block.gameObject();
    gm->StartTask(GameManager::WaitCroutineFrames(
        [effectRef, blockObject] {
            if (effectRef && blockObject) effectRef->SetParent(blockObject.get(), true);
        },
        1));
}

void City::OnBossTriggered() {
    GameManager* gm = GameManager::Instance();
    // Any missing link (controller, UI manager or main HUD) leaves this null, and the method
    // returns without touching the UI.
    MainGameUI* hud = gm && gm->uiManager ? gm->uiManager->main() : nullptr;
    if (!hud) return;
    hud->snipeTouchAriaAction = nullptr;
    hud->HideTapToNext();
}

// The counter drops and breakTarget runs before the rest of the city is released. With two cores,
// the first break takes the remaining count from 2 to 1, and the second core's own callback takes
// it to 0.
void City::OnBossBroken(const Ref<BuildingBlock>& core) {
    OnTargetBroken();
    // Must come before the loop, which reaches this same core again; by then it is no longer
    // marked as a core.
    if (core) core->isBossCore = false;
    if (GameManager* gm = GameManager::Instance()) gm->CameraVeryShaking(BOSS_SHAKE_POWER, true);
    // Every block at once, without support checks; another core among them is set off too,
    // which is what lets a stage with two cores end.
    for (const Ref<Building>& building : buildingList) {
        if (!building) continue;
        for (const Ref<BuildingBlock>& block : building->blocks())
            if (block) block->KinematicOff(true);
    }
}

void City::PrepareBreakage(float animDuration) {
    // Starting from zero keeps a repeated preparation from adding the same buildings twice.
    allBlockNum = 0;
    Ref<City> self = this;
    for (const Ref<Building>& building : buildingList) {
        if (!building) continue;
        allBlockNum += building->blockNum();
        for (const Ref<BuildingBlock>& block : building->blocks())
            if (block)
                block->kinematicedAction = [self] {
                    // The total comes from blockNum() while this counts callbacks, so
                    // remainingRatio reaches exactly 0 once this has run as many times as
                    // blockNum() reported blocks.
                    if (self) ++self->breakedBlockNum;
                };
    }
    breakedBlockNum = 0;
    if (animDuration > 0.0f) RiseUp(animDuration);
}

void City::RiseUp(float animDuration) {
    if (GameManager* gm = GameManager::Instance()) {
        Ref<GameManager> controller = gm;
        // Waits as long as the rise lasts, so the camera shakes when the buildings arrive at
        // ground level.
        gm->StartTask(GameManager::WaitCroutineSeconds(
            [controller] {
                if (controller && controller->mainCamera)
                    controller->mainCamera->VeryShaking(RISE_UP_SHAKE_POWER);
            },
            animDuration));
    }
    for (const Ref<Building>& building : buildingList) {
        if (!building) continue;
        Transform& t = building->transform();
        Vec3 p = t.position();
        // The height is multiplied by the vertical scale to get the building's real size. A height
        // of 10 at scale 1.5 starts at -0.5 - 15 = -15.5, which hides the whole building. The
        // tween then brings y to 0, so a building's origin has to belong at ground level; x and z
        // stay as they were.
        p.y = -RISE_UP_DEPTH - building->height() * t.localScale().y;
        t.SetPosition(p);
        Tween::MoveY(t, 0.0f, animDuration).SetEase(Ease::Linear);
    }
}

// ---- Play ---------------------------------------------------------------------------------

void City::AppearUFO() {
    if (ufo_Space) ufo_Space->SetActive(true);
}

void City::SetTargetNum(int allTargets, int remainingTargets) {
    allTargetNum_ = allTargets;
    remainingTargetNum_ = remainingTargets;
}

void City::OnTargetBroken() {
    --remainingTargetNum_;
    // Calling an empty std::function throws, so the callback is tested first.
    if (breakTarget) breakTarget();
}

void City::DeleteBreakingBlock(std::function<void()> end) {
    StartTask(DeleteBreakingBlockCroutine(std::move(end)));
}

FrameTask City::DeleteBreakingBlockCroutine(std::function<void()> end) {
    // The blocks are gathered in full before the first wait, so no building's block list is being
    // iterated while other code may change it.
    std::vector<Ref<BuildingBlock>> loose;
    std::unordered_set<const BuildingBlock*> listed;
    for (const Ref<Building>& building : buildingList) {
        if (!building) continue;
        for (const Ref<BuildingBlock>& ref : building->blocks()) {
            BuildingBlock* block = ref.get();
            if (!block || !block->gameObject()->activeInHierarchy() ||
                block->gameObject()->isDestroying())
                continue;
            // A kinematic block is skipped because it is still held in place. The insert is tested
            // last, so only eligible blocks enter the set, and one that turns up twice is listed
            // once.
            if (!block->rigid || block->isKinematic() || !listed.insert(block).second) continue;
            block->KinematicOn();
            loose.push_back(ref);
        }
    }
    // Waited for even when nothing is loose, so `end` runs a frame later at the earliest.
    co_await NextFrame{};
    int removed = 0;
    for (const Ref<BuildingBlock>& ref : loose) {
        // Refs only: every wait below may have removed any block.
        BuildingBlock* block = ref.get();
        if (!block || !block->DeleteAndGetCoin()) continue;
        // Only blocks that were really removed count towards the limit. With 25 removals the task
        // pauses after the 10th and the 20th, then removes the last five and runs `end` in the
        // same frame.
        if (++removed % SWEEP_PER_FRAME == 0) co_await NextFrame{};
    }
    if (end) end();
}

// ---- Authoring ----------------------------------------------------------------------------

City* City::CreateInstantCity() {
    // Checked before anything is created, so a failure here leaves the scene unchanged.
    // survivableSpace and lookdownPoint are optional and are copied further down only if set.
    if (!buildingsParent || !plane || !ShellsDeleteSpace || !fixedPoint || !bgObjParent ||
        !ufo_Space) {
        log::Error("Inspectorに必要情報が設定されていないため、簡易街データが作成できませんでした");
        return nullptr;
    }
    Scene& s = *scene();
    // Everything made below hangs under this root, directly or through "Buildings", so destroying
    // it undoes a half-built template.
    GameObject* root = s.CreateObject("instantCity");
    root->AddComponent<StageData>();
    City* made = root->AddComponent<City>();
    made->plane = s.Instantiate(*plane->gameObject(), root)->GetComponent<MeshRenderer>();
    GameObject* buildings = s.CreateObject("Buildings", root);
    made->buildingsParent = buildings;

    for (const auto& child : buildingsParent->children()) {
        const Building* building = child->GetComponent<Building>();
        if (!child->activeSelf() || !building) continue;
        // Position, rotation and scale come from the building's own instant data, and only the
        // name and the night-version flag are carried over besides.
        const Building::BuildingData data = building->GetInstantData();
        const GameObject* placeholder = Resources::Load(INSTANT_BUILDING_PATH);
        if (!placeholder) {
            log::Error("ステージデータが読み込めませんでした　読み込もうとしたステージプレハブ：{}",
                       INSTANT_BUILDING_PATH);
            s.DestroyImmediate(root);
            return nullptr;
        }
        GameObject* copy = s.Instantiate(*placeholder, data.position, data.rotation, buildings);
        copy->name = child->name;
        copy->transform.SetLocalScale(data.scale);
        if (InstantBuilding* instant = copy->GetComponent<InstantBuilding>())
            instant->haveNightVersion = building->haveNightVersion;
    }

    if (survivableSpace)
        made->survivableSpace =
            s.Instantiate(*survivableSpace->gameObject(), root)->GetComponent<SurvivableSpace>();
    made->ShellsDeleteSpace =
        s.Instantiate(*ShellsDeleteSpace->gameObject(), root)->GetComponent<BoxCollider>();
    made->fixedPoint = s.Instantiate(*fixedPoint, root);
    // The look-down camera and the core's blast need these as much as the overview needs the
    // fixed point.
    if (lookdownPoint) made->lookdownPoint = s.Instantiate(*lookdownPoint, root);
    made->bossCoreExplosionPower = bossCoreExplosionPower;
    made->bgObjParent = s.Instantiate(*bgObjParent, root);
    made->ufo_Space = s.Instantiate(*ufo_Space, root);

    for (const Ref<BuildingBlock>& ref : targetBlocks) {
        const BuildingBlock* block = ref.get();
        // The parent's name becomes the building half of the pair, so a block without a parent
        // cannot be recorded.
        if (!block || !block->gameObject()->parent()) continue;
        std::string digits;
        for (char ch : block->gameObject()->name)
            if (ch >= '0' && ch <= '9') digits += ch;
        int32_t id = 0;
        // This reverses the name that FindCandidate builds: "Block12" yields the digits "12" and
        // the id 12. With no digits, or a number too large for the type, from_chars leaves `id` at
        // 0.
        std::from_chars(digits.data(), digits.data() + digits.size(), id);
        made->targetBlockBuildingNameList.push_back(block->gameObject()->parent()->name);
        made->targetBlockIDList.push_back(id);
    }

    // The source city is switched off and the new one takes its place in the controller, so only
    // one of the two is active.
    gameObject()->SetActive(false);
    if (GameManager* gm = GameManager::Instance()) gm->city = made;
    return made;
}

}  // namespace tt
