/*
 * Plays the game unattended by injecting touches, one decision at a time, and prints a record of
 * each stage it finishes. The frame loop calls BeforeFrame, which lifts the finger, waits, or lets
 * Act pick a tap for the screen being shown; AfterFrame then has Track compare the game's state
 * with what it last saw. Track opens a record when a stage starts, closes it once the result
 * screen is left, and gives up when nothing changes for too long. Both halves share the current
 * record, the shot counts and the finished flag, and that flag makes the next BeforeFrame end the
 * run. Choices come from a seeded generator and waits are counted in frames, so neither depends on
 * the wall clock.
 */
#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "app/App.h"
#include "city/Building.h"
#include "city/BuildingBlock.h"
#include "city/City.h"
#include "game/EnumText.h"
#include "game/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/core/WallClock.h"
#include "platform/input/InputInjector.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Toggle.h"
#include "ui/ChoisedFireUI.h"
#include "ui/FireTypeIcon.h"
#include "ui/MainGameUI.h"
#include "ui/NewFireTypeUI.h"
#include "ui/PowerUpButton.h"
#include "ui/ResultUI.h"
#include "ui/RewardUI.h"
#include "ui/TitleUI.h"
#include "ui/UIManager.h"
#include "upgrades/LevelUpManager.h"
#include "weapons/Cannon.h"
#include "weapons/FollowingCamera.h"

namespace tt::app {
namespace {

// Press and release must carry the same id, or the release would not end the press.
constexpr int64_t FINGER = 1;
constexpr LocalDateTime CLOCK_START{2026, 1, 1, 9, 0, 0};
/// Aim candidates tried within one decision before waiting for the next.
constexpr int AIM_CANDIDATES_PER_TRY = 8;
/// Offsets from a marker in units of its block's size, one per shot already aimed at it: a
/// shot that missed a one-block target is corrected on the next, as a person would (a little
/// higher, lower, right, left).
constexpr float AIM_STEP = 0.45f;
// Indexed by the shots already aimed at a target, modulo the nine entries, and scaled by block
// size. For a block of size 2 the first shot goes to the centre, the second 0.9 higher, and the
// tenth to the centre again.
const Vec3 AIM_CORRECTIONS[] = {{0, 0, 0},         {0, AIM_STEP, 0},         {0, -AIM_STEP, 0},
                                {AIM_STEP, 0, 0},  {-AIM_STEP, 0, 0},        {0, 2 * AIM_STEP, 0},
                                {0, -2 * AIM_STEP, 0}, {AIM_STEP, AIM_STEP, 0}, {-AIM_STEP, -AIM_STEP, 0}};

// A null object counts as inactive, so callers can pass an unchecked pointer.
bool Active(const GameObject* go) { return go && go->activeInHierarchy(); }

template <class T>
bool ActiveComponent(const Ref<T>& ref) {
    return ref && Active(ref->gameObject());
}

// The hit object itself counts as under the root. A null hit, meaning nothing was there, gives
// false.
bool IsUnder(const GameObject* hit, const GameObject* root) {
    for (const GameObject* go = hit; go; go = go->parent())
        if (go == root) return true;
    return false;
}

// Keeps one pixel clear of each edge, so a point that rounds outward still lands on the screen.
bool OnScreen(Vec2 p) {
    return p.x >= 1.0f && p.y >= 1.0f && p.x <= static_cast<float>(Screen::width()) - 1.0f &&
           p.y <= static_cast<float>(Screen::height()) - 1.0f;
}

// Looks at the object's own name and then each ancestor's; the match is case-sensitive.
bool UnderPrivacyDialog(const GameObject* go) {
    for (; go; go = go->parent())
        if (go->name.find("Privacy") != std::string::npos) return true;
    return false;
}

/// The consent dialog's next control: its unticked check box, else its accepting button.
const Selectable* ConsentControl(const Scene& scene) {
    // Boxes come before buttons, so the accepting button is offered only once no unticked box is
    // left. Each call gives one control, and several boxes take several decisions.
    for (Toggle* t : scene.FindObjectsOfType<Toggle>())
        if (!t->isOn && UnderPrivacyDialog(t->gameObject())) return t;
    for (Button* b : scene.FindObjectsOfType<Button>()) {
        if (!UnderPrivacyDialog(b->gameObject())) continue;
        const std::string& name = b->gameObject()->name;
        // The words have no ranking among themselves: the first button in scene order whose name
        // contains one of them is taken.
        for (std::string_view word : {"OK", "Ok", "Agree", "Accept", "Yes", "Close"})
            if (name.find(word) != std::string::npos) return b;
    }
    return nullptr;
}

}  // namespace

// A negative stage count becomes 0, which marks the run finished before its first frame. The seed
// is scrambled with wrapping unsigned arithmetic, so neighbouring seeds start far apart. A frame
// length that is not positive falls back to 1/60 s, since Track divides by it.
Autoplay::Autoplay(int stages, uint64_t seed, std::ostream& out, std::ostream& err, float frameSeconds)
    : stages_(std::max(stages, 0)),
      rng_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull),
      out_(out),
      err_(err),
      frameSeconds_(frameSeconds > 0.0f ? frameSeconds : 1.0f / 60.0f) {
    finished_ = stages_ == 0;
}

// Every random choice of the player draws from here, so adding or removing a call shifts all later
// choices of a run with the same seed.
uint64_t Autoplay::Next() {
    // splitmix64: the player's choices repeat exactly from the seed on every platform.
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// ---- Frames ------------------------------------------------------------------------------

int Autoplay::RunGame(const Options& options) {
    // The trace is attached only when its variable starts with 1, and careless aiming needs its
    // exact word.
    Autoplay player(options.autoplay, options.seed, std::cout, std::cerr);
    // Each tap on stderr, for working out why a run went as it did.
    if (const char* trace = std::getenv("TT_AUTOPLAY_TRACE"); trace && *trace == '1') player.SetTrace(&std::cerr);
    if (const char* kind = std::getenv("TT_AUTOPLAY"); kind && std::string_view(kind) == "careless")
        player.SetCareless(true);
    // The login reward reads the date: it stands at a fixed start and moves with the frames,
    // so the same seed and store print the same lines on any day.
    WallClock::StartFrom(CLOCK_START, [&player] { return static_cast<double>(player.frames()) / 60.0; });
    const int code = Run(options, &player);
    // The clock's callback holds a reference to the local player, so it must be dropped before
    // this function returns.
    WallClock::Reset();
    return code;
}

// Does at most one thing per frame: lift the finger, count down the gap, or decide. Returning
// false ends the run; returning true without a tap just lets the game go on.
bool Autoplay::BeforeFrame(Scene& /*scene*/) {
    frameStart_ = std::chrono::steady_clock::now();
    if (finished_) return false;
    // Handled before the game controller is looked up, so a pressed finger is released even if the
    // tap made the controller go away.
    if (step_ == Step::Lifting) {
        InputInjector::TouchUp(FINGER, tapPixels_);
        step_ = Step::Idle;
        gap_ = ACTION_GAP_FRAMES;
        return true;
    }
    // Without a controller or its UI there is nothing to tap yet. The run keeps going, and the
    // stall check in Track ends it if this lasts.
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->uiManager) return true;
    // A gap of 3 leaves three idle frames after the one that lifted the finger; the fourth may
    // decide again.
    if (gap_ > 0) {
        --gap_;
        return true;
    }
    // After a tap the screen has to settle anew, even when its description stays the same.
    if (Act(*gm)) settled_ = 0;
    return true;
}

void Autoplay::AfterFrame(Scene& /*scene*/) {
    const auto now = std::chrono::steady_clock::now();
    // Timed before the bookkeeping below, so that is not counted, though the choice made in
    // BeforeFrame is. The frame that opens a stage is counted but not timed: a stage of 300 frames
    // has 299 times.
    if (inStage_) current_.frameMilliseconds.push_back(std::chrono::duration<double, std::milli>(now - frameStart_).count());
    if (finished_) return;
    ++frames_;
    Track(GameManager::Instance());
}

// ---- Decisions ---------------------------------------------------------------------------

bool Autoplay::Act(GameManager& gm) {
    // Wait for a screen to come to rest before acting on it, like a person would.
    std::string screen = EnumText(gm.scene);
    if (MainGameUI* hud = gm.uiManager->main())
        if (gm.scene == GameManager::Scene::MAIN_GAME) screen += "/" + EnumText(hud->uIState());
    if (ActiveComponent(gm.choisedFireUI)) screen += "/selection";
    // Marks the moment the shot is over as a new screen, so the wait for rest starts again there
    // although the HUD state may be unchanged.
    screen += gm.isFireEnd ? "/tap" : "";
    if (screen != screen_) {
        screen_ = screen;
        settled_ = 0;
    }
    // The count keeps growing while nothing is tapped, so once past the limit a failed decision is
    // tried again on the very next frame.
    if (++settled_ < SETTLE_FRAMES) return false;
    // Tested after counting, so frames spent under the loading panel already count towards
    // settling.
    if (gm.loadingPanel && gm.loadingPanel->activeInHierarchy()) return false;

    switch (gm.scene) {
    case GameManager::Scene::TITLE: return ActOnTitle(gm);
    case GameManager::Scene::MAIN_GAME: return ActInMainGame(gm);
    case GameManager::Scene::RESULT: return ActOnResult(gm);
    default: return false;
    }
}

bool Autoplay::ActOnTitle(GameManager& gm) {
    TitleUI* title = gm.uiManager->title();
    if (!title) return false;
    // When no consent control can be tapped, control falls through to the steps below instead of
    // waiting on the dialog.
    if (title->privacyPolicyHideAction)
        if (const Selectable* next = ConsentControl(*Scene::Active()); next && TapButton(next)) return true;
    // Returns whatever the tap gives, so an open reward panel holds back the selection and the
    // title panel until it closes.
    if (ActiveComponent(title->rewardUI)) return TapButton(title->rewardUI->getButton.get());
    if (ActiveComponent(gm.choisedFireUI)) return ActOnSelection(gm);
    return TapButton(title->panel.get());
}

// Takes one tap per decision: first the icon of the wanted type, then, once the game reports that
// type as current, the start button. The wanted type is remembered between the two and cleared
// when a stage begins.
bool Autoplay::ActOnSelection(GameManager& gm) {
    ChoisedFireUI& selection = *gm.choisedFireUI;
    if (selection.sliding() || selection.haveFireList.empty()) return false;
    if (wantedFireType_ < 0) {
        // A newly unlocked type is tried first; otherwise any owned one.
        FireType wanted = selection.haveFireList[Next() % selection.haveFireList.size()];
        for (FireType unused : gm.unusedFiretypeList)
            if (std::find(selection.haveFireList.begin(), selection.haveFireList.end(), unused) !=
                selection.haveFireList.end()) {
                wanted = unused;
                break;
            }
        wantedFireType_ = static_cast<int>(wanted);
    }
    if (static_cast<int>(gm.nowFireType) != wantedFireType_) {
        // The two lists run in parallel by index, so the loop stops at the end of the shorter one.
        for (size_t i = 0; i < selection.fireTypes.size() && i < selection.buttons.size(); ++i) {
            if (static_cast<int>(selection.fireTypes[i]) != wantedFireType_ || !selection.buttons[i]) continue;
            if (TapButton(selection.buttons[i]->button.get())) return true;
        }
        // The icon cannot be reached: play the type already chosen.
        wantedFireType_ = static_cast<int>(gm.nowFireType);
    }
    return TapButton(selection.gameStartButton.get());
}

// Maps the HUD state to one kind of tap. In the upgrade state aiming comes only when no upgrade
// could be tapped, so purchases happen one per decision before the shot.
bool Autoplay::ActInMainGame(GameManager& gm) {
    MainGameUI* hud = gm.uiManager->main();
    if (!hud || !Active(hud->gameObject()) || !gm.city || gm.isGameEnded) return false;
    switch (hud->uIState()) {
    case MainGameUI::UI_State::PowerUp: return BuyUpgrade(gm) || Aim(gm);
    case MainGameUI::UI_State::Snipe: return TapButton(hud->fireButton.get());
    case MainGameUI::UI_State::Fire: return false;
    case MainGameUI::UI_State::Wait: return gm.isFireEnd && TapPlayField(gm);
    }
    return false;
}

bool Autoplay::ActOnResult(GameManager& gm) {
    ResultUI* result = gm.uiManager->result();
    if (!result || !Active(result->gameObject())) return false;
    if (ActiveComponent(result->newFireTypeUI)) return TapButton(result->newFireTypeUI->toNextButton.get());
    // The panels share one list because Tappable rejects the buttons that are not showing; the
    // first one left leads out of the result screen.
    for (const Ref<Button>* leave : {&result->clearNoThanksButton, &result->bossNoThanksButton,
                                     &result->failledToMenuButton, &result->continueToMenuButton})
        if (Tappable(leave->get())) return TapButton(leave->get());
    return false;
}

bool Autoplay::BuyUpgrade(GameManager& gm) {
    MainGameUI& hud = *gm.uiManager->main();
    // The fire type's own upgrade first: it shapes the shot the most.
    for (const Ref<PowerUpButton>* b : {&hud.fireTypePowerUpButton, &hud.explosionPowerUpButton,
                                        &hud.explosionRadiusUpButton, &hud.coinUpButton})
        if (*b && (*b)->isEnough() && Tappable((*b)->button.get())) return TapButton((*b)->button.get());
    return false;
}

bool Autoplay::Aim(GameManager& gm) {
    if (careless_) return AimCarelessly(gm);
    std::vector<Vec3> points = AimPoints(gm);
    // With nothing to aim at, an uncovered spot of the play field is tapped so the turn can still
    // move on.
    if (points.empty()) return TapPlayField(gm);
    for (int i = 0; i < AIM_CANDIDATES_PER_TRY; ++i) {
        // Draws with replacement, so one try may test the same point twice. If all eight draws
        // fail, the next frame draws afresh.
        const size_t pick = Next() % points.size();
        const Vec3& world = points[pick];
        if (std::optional<Vec2> pixels = PlayFieldPixel(gm, world)) {
            if (trace_) *trace_ << "aim at " << world.x << "," << world.y << "," << world.z << '\n';
            // The target list is empty when the points are supports or building blocks, so only
            // shots aimed at a target itself advance its corrections.
            if (pick < aimTargets_.size() && aimTargets_[pick]) ++shotsAtTarget_[aimTargets_[pick]];
            Tap(*pixels);
            return true;
        }
    }
    return false;
}

bool Autoplay::AimCarelessly(GameManager& gm) {
    MainGameUI* hud = gm.uiManager->main();
    EventSystem* events = EventSystem::Current();
    if (!hud || !hud->snipeTouchAria || !events) return false;
    const auto w = static_cast<float>(Screen::width());
    const auto h = static_cast<float>(Screen::height());
    for (int i = 0; i < AIM_CANDIDATES_PER_TRY; ++i) {
        // Somewhere in the middle band of the screen, where the city and the sky are.
        const float fx = 0.05f + 0.9f * static_cast<float>(Next() % 1000) / 1000.0f;
        // Together the draws cover 5% to just under 95% of the width and 20% to just under 80% of
        // the height; a draw of 500 gives the middle in both.
        const float fy = 0.2f + 0.6f * static_cast<float>(Next() % 1000) / 1000.0f;
        const Vec2 p(w * fx, h * fy);
        // A spot covered by another control is skipped, since the tap would press that control
        // instead.
        if (events->RaycastTopmost(p) != hud->snipeTouchAria->gameObject()) continue;
        Tap(p);
        return true;
    }
    return false;
}

// Returns target centres, the blocks below them, or blocks of one building. Alongside, it refills
// the target list, which either matches the returned points index by index or is empty; Aim relies
// on that.
std::vector<Vec3> Autoplay::AimPoints(GameManager& gm) const {
    std::vector<Vec3> points;
    aimTargets_.clear();
    City& city = *gm.city;
    // The cannon refuses points more than a unit below itself.
    const float floor = gm.cannon ? gm.cannon->transform().position().y - 0.9f : -1e9f;
    if (city.clearType != City::StageType::BREAKEGE_RATIO_STAGE) {
        // The targets themselves, and every other shot the blocks that carry them: a target
        // that is hit but holds may still fall far enough to count as destroyed.
        std::vector<Vec3> supports;
        for (const Ref<GameObject>& target : city.targetTransList()) {
            if (!Active(target.get())) continue;
            const BuildingBlock* block = target->GetComponent<BuildingBlock>();
            // Uses find because this method is const and a target never shot at should not gain an
            // entry.
            const auto tried = shotsAtTarget_.find(target.get());
            const size_t shotsAt = tried == shotsAtTarget_.end() ? 0 : static_cast<size_t>(tried->second);
            const float size = block && block->bigesDirSize > 0.0f ? block->bigesDirSize : 1.0f;
            const Vec3 p = GameManager::GetCenterPosition(*target) +
                           AIM_CORRECTIONS[shotsAt % std::size(AIM_CORRECTIONS)] * size;
            // Both lists grow together here, which keeps their indexes matched. A corrected point
            // below the floor is left out of both.
            if (p.y >= floor) {
                points.push_back(p);
                aimTargets_.push_back(target.get());
            }
            if (block)
                for (const Ref<BuildingBlock>& under : block->underBlocks)
                    if (under && Active(under->gameObject()) && under->isKinematic()) {
                        const Vec3 u = under->transform().position();
                        if (u.y >= floor) supports.push_back(u);
                    }
        }
        // Shots already counted decide the turn: at 0 and 2 the targets are chosen, at 1 and 3
        // their supports. The list is cleared because these points no longer stand for targets.
        if (current_.shots % 2 == 1 && !supports.empty()) {
            aimTargets_.clear();
            return supports;
        }
        if (!points.empty()) return points;
    }
    // The building that still stands the most among those the shot's blast can break (a
    // player soon sees which ones shrug it off), else the one that stands the most.
    const float power = gm.levelUpManager ? gm.levelUpManager->GetPowerStatus(gm.nowFireType) : 0.0f;
    std::vector<Vec3> best;
    bool bestBreakable = false;
    for (const Ref<Building>& building : city.buildingList) {
        if (!building) continue;
        std::vector<Vec3> standing;
        bool breakable = false;
        for (const Ref<BuildingBlock>& block : building->blocks())
            if (block && Active(block->gameObject()) && block->isKinematic()) {
                // One breakable block is enough to mark the building, even if that block lies
                // below the floor and cannot be aimed at itself.
                breakable = breakable || power >= block->explosionBlockPower;
                const Vec3 p = block->transform().position();
                if (p.y >= floor) standing.push_back(p);
            }
        if (standing.empty()) continue;
        // Breakability outranks size: a breakable building with 5 reachable blocks beats an
        // unbreakable one with 40. Between equals the larger count wins, and a tie keeps the
        // earlier building.
        if ((breakable && !bestBreakable) || (breakable == bestBreakable && standing.size() > best.size())) {
            best = std::move(standing);
            bestBreakable = breakable;
        }
    }
    // The points are empty here too, which sends Aim to its fallback tap.
    if (best.empty()) return points;
    Vec3 lo = best.front(), hi = best.front();
    for (const Vec3& p : best) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Anywhere in its lower half: a blast there has the most above it to bring down.
    const float half = (lo.y + hi.y) * 0.5f;
    // With heights from 2 to 10 the blocks at 6 or lower stay. The lowest block always passes, so
    // the result is never empty.
    for (const Vec3& p : best)
        if (p.y <= half) points.push_back(p);
    return points;
}

std::optional<Vec2> Autoplay::PlayFieldPixel(GameManager& gm, const Vec3& world) const {
    // Prefers the game's own camera and falls back to the scene's main one.
    const Camera* camera = gm.mainCamera ? gm.mainCamera->cameraComp() : nullptr;
    if (!camera) camera = Camera::main();
    MainGameUI* hud = gm.uiManager->main();
    EventSystem* events = EventSystem::Current();
    if (!camera || !hud || !hud->snipeTouchAria || !events) return std::nullopt;
    const Vec3 screen = camera->WorldToScreenPoint(world);
    const Vec2 pixels(screen.x, screen.y);
    // A point behind the camera can still project inside the screen, so depth is tested as well.
    // The negated comparison also refuses a depth that is not a number.
    if (!(screen.z > 0.0f) || !OnScreen(pixels)) return std::nullopt;
    // Only where the touch area itself is uncovered: a tap on a button would press it.
    if (events->RaycastTopmost(pixels) != hud->snipeTouchAria->gameObject()) return std::nullopt;
    return pixels;
}

bool Autoplay::TapPlayField(GameManager& gm) {
    MainGameUI* hud = gm.uiManager->main();
    EventSystem* events = EventSystem::Current();
    if (!hud || !hud->snipeTouchAria || !events) return false;
    const auto w = static_cast<float>(Screen::width());
    const auto h = static_cast<float>(Screen::height());
    // The middle of the screen first, then a coarse grid: the first uncovered spot.
    for (int row = 0; row < 9; ++row)
        for (int col = 0; col < 5; ++col) {
            const float fy = row == 0 ? 0.5f : static_cast<float>(row) / 9.0f;
            const float fx = row == 0 ? 0.5f : (static_cast<float>(col) + 0.5f) / 5.0f;
            // Row 0 gives only the centre; rows 1 to 8 give five spots each, 41 in all. Row 3,
            // column 1 lies at 30% of the width and a third of the height.
            const Vec2 p(w * fx, h * fy);
            if (events->RaycastTopmost(p) == hud->snipeTouchAria->gameObject()) {
                Tap(p);
                return true;
            }
            if (row == 0) break;
        }
    return false;
}

bool Autoplay::Tappable(const Selectable* button) {
    if (!button || !Active(button->gameObject()) || !button->IsInteractable()) return false;
    const RectTransform* rect = RectTransform::Of(*button->gameObject());
    EventSystem* events = EventSystem::Current();
    if (!rect || !events) return false;
    const Vec2 centre = rect->screenRect().center();
    // The topmost hit may be a child such as the button's label, so descendants count. Only the
    // centre is tested: a button covered there is refused even if its edges are free.
    return OnScreen(centre) && IsUnder(events->RaycastTopmost(centre), button->gameObject());
}

bool Autoplay::TapButton(const Selectable* button) {
    if (!Tappable(button)) return false;
    // The rectangle needs no null check, as Tappable has just found it.
    Tap(RectTransform::Of(*button->gameObject())->screenRect().center());
    return true;
}

void Autoplay::Tap(Vec2 pixels) {
    // Down in this frame, up in the next: a person's quick tap.
    InputInjector::TouchDown(FINGER, pixels);
    if (trace_) *trace_ << "frame " << frames_ << " tap " << pixels.x << "," << pixels.y << " on " << screen_ << '\n';
    // The release reuses this position, so the touch does not move between press and lift.
    tapPixels_ = pixels;
    step_ = Step::Lifting;
}

// ---- Stage records -----------------------------------------------------------------------

void Autoplay::Track(GameManager* gm) {
    const std::string signature = Signature(gm);
    if (signature != lastSignature_) {
        lastSignature_ = signature;
        lastChangeFrame_ = frames_;
    }
    if (gm) {
        // Before its start-up the controller has entered no scene and read no store.
        if (static_cast<int>(gm->scene) != lastScene_ && gm->scene != GameManager::Scene::NONE_OR_NUM) {
            lastScene_ = static_cast<int>(gm->scene);
            PrintEntry(*gm);
        }
        if (awaitingExit_ && gm->scene != GameManager::Scene::RESULT) FinishStage(*gm);
        if (finished_) return;
        if (!inStage_ && !awaitingExit_ && gm->scene == GameManager::Scene::MAIN_GAME && gm->city) BeginStage(*gm);
        if (inStage_) {
            ++current_.frames;
            // A shot is a shell taken from the cannon; an upgrade that adds shells is no shot.
            if (gm->cannon) {
                const int shells = gm->cannon->remainingShells;
                // Going from 5 shells to 4 adds one shot; going from 4 to 6 adds none but becomes
                // the new baseline. A previous count of -1 means there is nothing to compare with
                // yet.
                if (lastShells_ >= 0 && shells < lastShells_) current_.shots += lastShells_ - shells;
                lastShells_ = shells;
            }
            if (gm->scene != GameManager::Scene::MAIN_GAME) EndStage(*gm);
        }
    }
    const auto stallFrames = static_cast<int64_t>(STALL_SECONDS / frameSeconds_);
    // The first limit catches a game that stands still, the second one that keeps changing without
    // a stage beginning or finishing.
    if (frames_ - lastChangeFrame_ > stallFrames)
        Fail("nothing changed for " + std::to_string(static_cast<int>(STALL_SECONDS)) + " s of game time (" +
             (gm ? "scene " + EnumText(gm->scene) + ", screen " + screen_ : std::string("no game controller")) +
             ")");
    else if (frames_ - lastMilestoneFrame_ > static_cast<int64_t>(STAGE_LIMIT_SECONDS / frameSeconds_))
        Fail((inStage_ ? "stage " + std::to_string(current_.number) + " is still going"
                       : "no stage has begun since the last one") +
             " after " + std::to_string(static_cast<int>(STAGE_LIMIT_SECONDS)) + " s of game time");
}

void Autoplay::BeginStage(GameManager& gm) {
    inStage_ = true;
    lastMilestoneFrame_ = frames_;
    current_ = StageRecord{};
    current_.number = static_cast<int>(records_.size()) + 1;
    current_.position = gm.progressCondtion;
    current_.stageType = EnumText(gm.city->clearType);
    current_.templateName = gm.stageDataLoader ? gm.stageDataLoader->lastStageName : std::string();
    current_.fireType = EnumText(gm.nowFireType);
    current_.coinsBefore = gm.haveCoin;
    // Takes the baseline for counting shots, or -1 without a cannon, so shells left from the last
    // stage are not mistaken for shots.
    lastShells_ = gm.cannon ? gm.cannon->remainingShells : -1;
    wantedFireType_ = -1;
    // Keys are object addresses, and a new stage's target could reuse an old one, so counts must
    // not outlive their stage.
    shotsAtTarget_.clear();
}

void Autoplay::EndStage(GameManager& gm) {
    inStage_ = false;
    if (gm.city) {
        current_.blocksBroken = gm.city->breakedBlockNum;
        current_.blocksTotal = gm.city->allBlockNum;
    }
    ResultUI* result = gm.uiManager ? gm.uiManager->result() : nullptr;
    const bool clearShown = result && ((result->clearUI && result->clearUI->activeInHierarchy()) ||
                                       (result->bossUI && result->bossUI->activeInHierarchy()));
    const bool failShown = result && result->failledUI && result->failledUI->activeInHierarchy();
    // A visible clear or boss panel settles it, and a visible fail panel rules it out; the game's
    // own check is asked only when no panel shows. Outside the result screen a stage counts as
    // failed.
    current_.cleared = gm.scene == GameManager::Scene::RESULT &&
                       (clearShown || (!failShown && gm.city && gm.ReslutCheck(1)));
    awaitingExit_ = true;
    // Left for the title without a result (a stage that could not be built): closes at once.
    if (gm.scene != GameManager::Scene::RESULT) FinishStage(gm);
}

void Autoplay::FinishStage(GameManager& gm) {
    awaitingExit_ = false;
    lastMilestoneFrame_ = frames_;
    // Read on leaving the result screen rather than at the stage's end, so coins granted there are
    // included.
    current_.coinsAfter = gm.haveCoin;
    records_.push_back(current_);
    out_ << StageLine(current_) << '\n';
    out_.flush();
    // Frame times differ from run to run, so they go to the error stream and leave the stage lines
    // comparable.
    PrintFrameTimes(current_);
    if (static_cast<int>(records_.size()) < stages_) return;
    int cleared = 0;
    int64_t frames = 0;
    for (const StageRecord& r : records_) {
        cleared += r.cleared;
        frames += r.frames;
    }
    out_ << "summary: " << records_.size() << " stages, " << cleared << " cleared, "
         << records_.size() - static_cast<size_t>(cleared) << " failed, cycles " << gm.clearCount << ", position "
         << gm.progressCondtion << ", coins " << gm.haveCoin << ", stage frames " << frames << '\n';
    out_.flush();
    finished_ = true;
}

void Autoplay::PrintFrameTimes(const StageRecord& r) {
    const FrameStats s = Stats(r.frameMilliseconds);
    char line[160];
    std::snprintf(line, sizeof line, "stage %d %s frame ms: p50 %.3f p95 %.3f max %.3f over %zu frames", r.number,
                  r.stageType.c_str(), s.p50, s.p95, s.max, r.frameMilliseconds.size());
    err_ << line << '\n';
    err_.flush();
}

void Autoplay::PrintEntry(const GameManager& gm) {
    err_ << "entry " << EnumText(gm.scene) << ": position " << gm.progressCondtion << ", cycles " << gm.clearCount
         << ", coins " << gm.haveCoin << ", fire " << static_cast<int>(gm.nowFireType) << '\n';
    err_.flush();
}

// Marks the run both failed and finished, so the next BeforeFrame ends it. A stage still in
// progress is not among the records counted here.
void Autoplay::Fail(const std::string& why) {
    err_ << "autoplay: giving up: " << why << '\n';
    err_.flush();
    out_ << "autoplay failed after " << records_.size() << " stages: " << why << '\n';
    out_.flush();
    failed_ = true;
    finished_ = true;
}

// Joins the values that show progress; a change in one of them restarts the stall timer. Frame
// counts are left out, as they would hide every stall. Spaces keep numbers apart, so 1 and 12
// never read like 11 and 2, while flags are single characters.
std::string Autoplay::Signature(GameManager* gm) const {
    if (!gm) return "none";
    std::string s = std::to_string(static_cast<int>(gm->scene)) + ' ' + std::to_string(gm->progressCondtion) + ' ' +
                    std::to_string(gm->haveCoin) + ' ' + std::to_string(gm->clearCount) + ' ' +
                    std::to_string(gm->isFireEnd) + std::to_string(gm->isGameEnded) + ' ' +
                    std::to_string(records_.size());
    if (gm->city)
        s += ' ' + std::to_string(gm->city->breakedBlockNum) + ' ' + std::to_string(gm->city->remainingTargetNum());
    if (gm->cannon) s += ' ' + std::to_string(gm->cannon->remainingShells);
    if (gm->uiManager) {
        if (MainGameUI* hud = gm->uiManager->main()) s += ' ' + std::to_string(static_cast<int>(hud->uIState()));
        if (ResultUI* result = gm->uiManager->result()) {
            s += Active(result->gameObject()) ? 'R' : '-';
            s += ActiveComponent(result->newFireTypeUI) ? 'N' : '-';
            s += result->touchSuppress && result->touchSuppress->activeInHierarchy() ? 'S' : '-';
        }
    }
    s += ActiveComponent(gm->choisedFireUI) ? 'C' : '-';
    s += gm->loadingPanel && gm->loadingPanel->activeInHierarchy() ? 'L' : '-';
    return s;
}

std::string Autoplay::StageLine(const StageRecord& r) {
    return "stage " + std::to_string(r.number) + ": position " + std::to_string(r.position) + ", " + r.stageType +
           ", template " + (r.templateName.empty() ? std::string("?") : r.templateName) + ", fire " + r.fireType +
           ", shots " + std::to_string(r.shots) + ", blocks broken " + std::to_string(r.blocksBroken) + "/" + std::to_string(r.blocksTotal) + ", coins " +
           std::to_string(r.coinsBefore) + " -> " + std::to_string(r.coinsAfter) + ", " +
           (r.cleared ? "cleared" : "failed") + ", frames " + std::to_string(r.frames);
}

// Takes the list by value because it sorts it, leaving the record in its original frame order.
Autoplay::FrameStats Autoplay::Stats(std::vector<double> ms) {
    FrameStats s;
    // An empty list must leave here, since the rank below would otherwise go below zero.
    if (ms.empty()) return s;
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) {
        // Nearest rank, with no interpolation: of 5 times, p50 takes ceil(2.5) - 1 = index 2 and
        // p95 takes ceil(4.75) - 1 = index 4, the slowest.
        const auto i = static_cast<size_t>(std::ceil(q * static_cast<double>(ms.size()))) - 1;
        return ms[std::min(i, ms.size() - 1)];
    };
    s.p50 = at(0.50);
    s.p95 = at(0.95);
    s.max = ms.back();
    return s;
}

}  // namespace tt::app
