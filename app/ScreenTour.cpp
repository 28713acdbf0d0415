/*
 * Brings the running game to one named screen and saves a picture of it. BuildRoute turns the name
 * into a list of steps; BeforeFrame calls the current step once per frame until it returns true,
 * and when the list is done AfterFrame counts down a settling time and takes the picture. A tap is
 * pressed in one frame and released in the next, with no step run in between. RunGame wraps all
 * this: it seeds a scratch store, pins the clock, bounds the run and turns the outcome into an
 * exit code.
 */
#include "app/ScreenTour.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#include "app/App.h"
#include "city/Building.h"
#include "city/BuildingBlock.h"
#include "city/City.h"
#include "game/GameManager.h"
#include "game/SaveStore.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/WallClock.h"
#include "platform/input/InputInjector.h"
#include "platform/render/Camera.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/scene/SceneManager.h"
#include "platform/storage/Store.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "ui/BreakTargetNum.h"
#include "ui/ChoisedFireUI.h"
#include "ui/CheckDialog.h"
#include "ui/MainGameUI.h"
#include "ui/NewFireTypeUI.h"
#include "ui/ProgressCondtionUI.h"
#include "ui/ResultUI.h"
#include "ui/RewardUI.h"
#include "ui/TitleUI.h"
#include "ui/UIManager.h"
#include "weapons/Cannon.h"
#include "weapons/FollowingCamera.h"

namespace tt::app {

namespace {

// Press and release must carry the same touch id to belong together.
constexpr int64_t FINGER = 11;
/// Frames a button must stand still (same place, tappable) before the tour taps it.
constexpr int STILL_FRAMES = 12;
/// Frames the consent dialog has to appear on a first start.
constexpr int CONSENT_WAIT_FRAMES = 300;

using State = MainGameUI::UI_State;

// Null counts as not active, so a step can ask about a panel that does not exist yet and simply
// wait.
bool Active(const GameObject* go) { return go && go->activeInHierarchy(); }
bool Active(const Ref<GameObject>& go) { return Active(go.get()); }
template <class T>
bool Active(const Ref<T>& c) {
    return c && c->gameObject() && c->gameObject()->activeInHierarchy();
}

// This and the next two return null until the UI manager and the screen exist. Steps call them
// afresh each frame instead of keeping the pointer.
MainGameUI* Hud(GameManager& gm) { return gm.uiManager ? gm.uiManager->main() : nullptr; }
ResultUI* Result(GameManager& gm) { return gm.uiManager ? gm.uiManager->result() : nullptr; }
TitleUI* Title(GameManager& gm) { return gm.uiManager ? gm.uiManager->title() : nullptr; }

bool Loading(GameManager& gm) { return Active(gm.loadingPanel.get()); }

// A matching state does not count while the loading panel is still up or another scene is current.
bool InState(GameManager& gm, State state) {
    MainGameUI* hud = Hud(gm);
    return gm.nowScene() == GameManager::Scene::MAIN_GAME && hud && hud->uIState() == state && !Loading(gm);
}

// Climbs from the hit object to its root, so a hit on a button's label counts as a hit on the
// button. A null hit gives false.
bool IsUnder(const GameObject* hit, const GameObject* target) {
    for (const GameObject* go = hit; go; go = go->transform.parent() ? &go->transform.parent()->gameObject() : nullptr)
        if (go == target) return true;
    return false;
}

bool OnScreen(Vec2 p) {
    // Half-open like pixel indices: in a window 1080 wide, x = 1079 is inside and 1080 is not.
    return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(Screen::width()) && p.y < static_cast<float>(Screen::height());
}

/// Screens whose stored state differs from the common one.
int ProgressFor(const std::string& s) {
    if (s == "hud-targets") return 2;
    if (s == "hud-gauge" || s == "result-failure" || s == "result-failure-retried") return 1;
    // BuildRoute compares with this 5 to tell the boss routes from the plain clear, so the two
    // places have to change together.
    if (s == "result-boss" || s == "new-fire-type" || s == "fire-bonus") return 5;
    return 0;
}

}  // namespace

// The names are keys compared as text in ProgressFor, SeedStore, the constructor and BuildRoute. A
// name added only here would pass Known and then follow the last route, a clear up to the
// presentation, or the aiming route if it begins with "hud-".
const std::vector<ScreenTour::Entry>& ScreenTour::Screens() {
    static const std::vector<Entry> screens = {
        {"splash", "the start scene's splash"},
        {"title", "the title over the first stage"},
        {"privacy", "the consent dialog on a first start"},
        {"reward", "the title with the login reward after two hours away"},
        {"selection", "the fire-type selection with two cannons owned"},
        {"selection-one", "the selection on a first cycle: one cannon, three locked"},
        {"hud-powerup", "the HUD with the upgrade panel"},
        {"hud-snipe", "the HUD aiming, fire button ready"},
        {"hud-fire", "the HUD while a shot flies"},
        {"hud-wait", "the HUD watching the city after a shot"},
        {"hud-dialog", "the leave-this-stage dialog"},
        {"hud-targets", "a target stage with its target row"},
        {"hud-gauge", "a breakage stage's gauge after a shot"},
        {"progress", "the progress track after a clear"},
        {"result-clear", "the clear panel"},
        {"result-boss", "the boss panel"},
        {"result-failure", "the failure panel with its continue offer"},
        {"result-failure-retried", "the failure panel after a used continue"},
        {"new-fire-type", "the new cannon presentation after the boss"},
        {"fire-bonus", "the coin bonus presentation with every cannon owned"},
        {"debug", "the debug overlays over the HUD"},
    };
    return screens;
}

bool ScreenTour::Known(const std::string& name) {
    const auto& all = Screens();
    return std::any_of(all.begin(), all.end(), [&](const Entry& e) { return name == e.name; });
}

void ScreenTour::PrintList(std::ostream& out) {
    for (const Entry& e : Screens()) out << e.name << "\t" << e.what << "\n";
}

// Writes the save from which the route starts: consent, coins, finished cycles, progress position,
// last login and chosen cannon. Some screens, such as the two selection ones, share a route and
// differ only in what is stored here.
void ScreenTour::SeedStore(Store& store, const std::string& screen, const LocalDateTime& now) {
    store.SetInt(GameManager::PRIVACY_POLICY_FLG, screen == "privacy" ? 0 : 1);
    store.SetInt(GameManager::SAVE_DATA_HAVE_COIN, 1250);
    int cycles = 1;
    if (screen == "selection-one") cycles = 0;
    if (screen == "fire-bonus") cycles = 4;  // every cannon owned: this clear finishes cycle five
    store.SetInt(GameManager::SAVE_DATA_CLEAR_COUNT, cycles);
    store.SetInt(GameManager::SAVE_DATA_PROGRESS_CONDITION, ProgressFor(screen));
    const bool rewardWanted = screen == "reward";
    // Two hours back gives the reward screen its time away; for the other screens login and start
    // coincide, so no time has passed.
    store.SetString(GameManager::SAVE_DATA_LOGIN_TIME,
                    Locale::FormatGeneralDateTime(rewardWanted ? WallClock::AddSeconds(now, -2 * 3600) : now));
    store.SetInt(GameManager::SAVE_DATA_CHOISED_FIRE_TYPE, 0);
}

// Takes the options by value because it rewrites them for the run. The order matters: the store is
// seeded and flushed before Run starts, the clock is pinned before Run and reset after it, and the
// scratch folder goes last.
int ScreenTour::RunGame(Options options) {
    if (options.screen == "list") {
        PrintList(std::cout);
        return EXIT_DONE;
    }
    if (!Known(options.screen)) {
        std::cerr << "tumbletown: unknown screen \"" << options.screen << "\" (--screen list names them)\n";
        return EXIT_USAGE;
    }
    std::string scratch;
    // Only a folder made here is seeded. With a data folder given, the route starts from whatever
    // that folder holds.
    if (options.dataDir.empty()) {
        // A folder of its own: the player's store is never touched by a tour.
        std::error_code ec;
        // The overload with an error code does not throw; on failure the current folder serves as
        // the base.
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) base = ".";
        std::string pattern = (base / "tumbletown-screen-XXXXXX").string();
        // mkdtemp creates the folder and writes its name over the Xs in place, so it needs the
        // string's own writable buffer.
        if (!mkdtemp(pattern.data())) {
            std::cerr << "tumbletown: no temporary data folder for the screen tour\n";
            return EXIT_RUNTIME_FAILURE;
        }
        scratch = pattern;
        options.dataDir = scratch;
        Store seed;
        if (!seed.Open((std::filesystem::path(scratch) / SaveStore::FILE_NAME).string())) return EXIT_RUNTIME_FAILURE;
        SeedStore(seed, options.screen, TOUR_START);
        seed.Flush();
    }
    // Without a seed from the user a fixed one is set, so the game's random draws repeat as well.
    if (!options.seedGiven) {
        options.seed = 1;
        options.seedGiven = true;
    }
    // Time stands at a fixed start and moves with game time, so every picture repeats.
    WallClock::StartFrom(TOUR_START, [] {
        Scene* running = SceneManager::Get().activeScene();
        // With no scene running no time has passed, and the clock stands at its start.
        return running ? running->time().time : 0.0;
    });
    // The default of -1 becomes 0. In a tour the frame option lengthens the settling before the
    // picture instead of setting the length of the run.
    const int extra = std::max(options.frames, 0);
    ScreenTour tour(options.screen, extra, options.screenshot);
    // The tour ends the run itself; this only bounds it.
    options.frames = ROUTE_LIMIT_FRAMES + SETTLE_FRAMES + extra + 2;
    // A screenshot run steps fixed frames; the app's own picture is taken only if the cap is
    // reached, so it goes beside the wanted one rather than over it.
    options.screenshot = (options.screenshot.empty() ? std::string("screen") : options.screenshot) + ".timeout.png";
    // The tour is lent to Run by pointer and lives on this stack frame, so it is still there to be
    // questioned afterwards.
    const int code = Run(options, &tour);
    WallClock::Reset();
    if (!scratch.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }
    // Tested before the code from Run, because a run stopped by the frame cap can end without an
    // error and still have missed its screen.
    if (!tour.arrived()) {
        log::Error("screen tour {}: gave up waiting for {}", tour.screen_, tour.waitingFor());
        return EXIT_RUNTIME_FAILURE;
    }
    return code == EXIT_DONE ? tour.ExitCode() : code;
}

ScreenTour::ScreenTour(std::string screen, int extraFrames, std::string file)
    : screen_(std::move(screen)), file_(std::move(file)) {
    // Frames between the last step and the picture. The 12 of hud-fire are few so that the shot is
    // still in the air, and 150 frames are 2.5 seconds at 60 a second, past the banner's two.
    settleLeft_ = extraFrames + (screen_ == "splash"     ? 6
                                 : screen_ == "hud-fire" ? 12
                                 // the banner comes in two seconds after the panel
                                 : screen_ == "new-fire-type" || screen_ == "fire-bonus" ? 150
                                                                                         : SETTLE_FRAMES);
    // Comes last since it reads screen_. Some steps it stores capture this, so the tour must stay
    // at its address once built.
    BuildRoute();
}

// ---- Routes ------------------------------------------------------------------------------

void ScreenTour::BuildRoute() {
    // The routes share one trunk, title, selection, upgrade panel, and each name returns where its
    // own route ends. The order of the tests counts: the hud names with a route of their own must
    // be caught before the general "hud-" test further down.
    const std::string& s = screen_;
    // An empty route is complete from the start, so settling begins with the first frame.
    if (s == "splash") return;
    if (s == "privacy") {
        // Until the title opens the dialog, a consent-less start says so quickly.
        auto waited = std::make_shared<int>(0);
        // The count lives behind a shared pointer because the lambda outlasts this function and
        // could not change a plain by-value copy.
        AddWait("the consent dialog", [this, waited](GameManager& gm) {
            if (++*waited > CONSENT_WAIT_FRAMES) {
                log::Error("screen tour privacy: no consent dialog opened on a first start");
                // Only marks the failure; the run ends when the next BeforeFrame sees the flag.
                failed_ = true;
                return false;
            }
            Scene* scene = gm.gameObject()->scene();
            bool shown = false;
            if (scene)
                for (const auto& root : scene->roots())
                    root->ForEachInTree([&](GameObject& go) {
                        // rfind limited to position 0 is a starts-with test, so anything may
                        // follow the prefix in the object's name.
                        if (!shown && go.name.rfind("PrivacyPolicy", 0) == 0 && go.activeInHierarchy()) shown = true;
                    });
            return shown;
        });
        return;
    }
    AddWait("the title", [](GameManager& gm) {
        return gm.nowScene() == GameManager::Scene::TITLE && Active(gm.uiManager ? gm.uiManager->titleUI : Ref<TitleUI>()) &&
               !Loading(gm);
    });
    if (s == "title") return;
    if (s == "reward") {
        AddWait("the reward card", [](GameManager& gm) {
            TitleUI* title = Title(gm);
            return title && Active(title->rewardUI);
        });
        return;
    }
    AddTap("the title", [](GameManager& gm) {
        TitleUI* title = Title(gm);
        return title ? title->panel.get() : nullptr;
    });
    AddWait("the selection", [](GameManager& gm) { return Active(gm.choisedFireUI); });
    // Both names stop here; the number of cycles in the seeded store makes the difference between
    // them.
    if (s == "selection" || s == "selection-one") return;
    AddTap("the start button", [](GameManager& gm) {
        return gm.choisedFireUI ? gm.choisedFireUI->gameStartButton.get() : nullptr;
    });
    AddWait("the upgrade panel", [](GameManager& gm) { return InState(gm, State::PowerUp); });
    if (s == "hud-targets") {
        // The icons fly out of the targets one after another; with three or more the last lands
        // after a fixed settling would have taken the picture.
        AddWait("the target row", [](GameManager& gm) {
            MainGameUI* hud = Hud(gm);
            return hud && hud->breakTargetNumUI && !hud->breakTargetNumUI->IsFlying();
        });
        return;
    }
    if (s == "hud-powerup") return;
    if (s == "debug") {
        // Acts and reports done in the same call, so it runs exactly once.
        Add("the debug overlays", [](GameManager& gm) {
            if (gm.uiManager) gm.uiManager->SetDebugToolsShown(true);
            return true;
        });
        return;
    }
    if (s == "hud-dialog") {
        AddTap("the title button", [](GameManager& gm) {
            MainGameUI* hud = Hud(gm);
            return hud ? hud->titleButton.get() : nullptr;
        });
        AddWait("the dialog", [](GameManager& gm) {
            MainGameUI* hud = Hud(gm);
            return hud && Active(hud->restartCheck);
        });
        return;
    }
    // Left over here are snipe, fire, wait and gauge, which share one route that AddAimAndFire
    // cuts short by name.
    if (s.rfind("hud-", 0) == 0) {
        AddAimAndFire();
        return;
    }
    if (s == "result-failure" || s == "result-failure-retried") {
        const bool retried = s == "result-failure-retried";
        Add("a failure", [retried](GameManager& gm) {
            // Set before the call, so that the flag is in place when the failure result opens.
            gm.isRetryed = retried;
            gm.ToFallResult();
            return true;
        });
        AddWait("the failure panel", [](GameManager& gm) {
            ResultUI* result = Result(gm);
            return result && Active(result->failledUI);
        });
        return;
    }
    // A clear: the stage's own quota is met and the controller's clear path runs from there.
    Add("a clear", [](GameManager& gm) {
        City* city = gm.city.get();
        // Without a city the step is tried again next frame; once it has acted it returns true and
        // is not repeated, so the stage is cleared once.
        if (!city) return false;
        // The stage's type decides which quota to meet. For breakage the count is rounded up, 95
        // blocks giving 67, and the clear is asked for directly.
        if (city->clearType == City::StageType::BREAKEGE_RATIO_STAGE) {
            // Seven in ten down: past every breakage quota, and the result's gauge still shows.
            city->breakedBlockNum = static_cast<int32_t>(std::ceil(static_cast<double>(city->allBlockNum) * 0.7));
            gm.GameClear(false);
        } else {
            // The total is at least 1 even for a stage without targets, and the second count of 1
            // lets the single OnTargetBroken call below complete the quota.
            city->SetTargetNum(std::max(city->allTargetNum(), 1), 1);
            city->OnTargetBroken();
        }
        return true;
    });
    // True for result-boss, new-fire-type and fire-bonus, which start at the boss position and so
    // wait for the boss panel and its own leave button.
    const bool boss = ProgressFor(s) == 5;
    AddWait("the result", [boss](GameManager& gm) {
        ResultUI* result = Result(gm);
        return result && (boss ? Active(result->bossUI) : Active(result->clearUI));
    });
    if (s == "result-clear" || s == "result-boss") return;
    AddTap("the leave button", [boss](GameManager& gm) {
        ResultUI* result = Result(gm);
        // The cast gives every return the type Button*, as a lambda without a declared return type
        // demands.
        if (!result) return static_cast<Button*>(nullptr);
        return boss ? result->bossNoThanksButton.get() : result->clearNoThanksButton.get();
    });
    if (s == "progress") {
        AddWait("the progress track", [](GameManager& gm) {
            ResultUI* result = Result(gm);
            return result && Active(result->progressUI);
        });
        return;
    }
    // The two remaining names both end here, and the stored cycle count decides which presentation
    // comes up.
    AddWait("the presentation", [](GameManager& gm) {
        ResultUI* result = Result(gm);
        return result && Active(result->newFireTypeUI);
    });
}

// Appends the steps from the first tap on the play field to the end of the shot, stopping early
// for the screens that lie on the way.
void ScreenTour::AddAimAndFire() {
    Add("a tap on a building", [this](GameManager& gm) {
        if (InState(gm, State::Snipe)) return true;
        // Here stillFrames_ is a plain timer: twelve calls pass and the thirteenth taps. Until the
        // aiming state shows, the tap is repeated at that pace, so one that came to nothing does
        // no harm.
        if (!lifting_ && stillFrames_++ >= STILL_FRAMES) {
            stillFrames_ = 0;
            TapPlayField(gm);
        }
        return false;
    });
    if (screen_ == "hud-snipe") return;
    AddTap("the fire button", [](GameManager& gm) {
        MainGameUI* hud = Hud(gm);
        return hud ? hud->fireButton.get() : nullptr;
    });
    AddWait("the shot", [](GameManager& gm) {
        // Wait is accepted too, for a flight so short that the Fire state is already over.
        return InState(gm, State::Fire) || InState(gm, State::Wait);
    });
    if (screen_ == "hud-fire") return;
    AddWait("the shot's end", [](GameManager& gm) { return InState(gm, State::Wait); });
    if (screen_ == "hud-gauge") AddFrames(120);  // the gauge follows the falling blocks
}

// Appends a step that taps a button once it has been active and interactable for STILL_FRAMES
// calls in a row; one call without that starts the count again. find runs every time, since the
// button may not exist yet. When TapButton refuses, for instance because something covers the
// button, the step stays and tries again twelve calls later.
void ScreenTour::AddTap(std::string what, std::function<Button*(GameManager&)> find) {
    Add(std::move(what), [this, find = std::move(find)](GameManager& gm) {
        Button* button = find(gm);
        const bool ready = button && Active(button->gameObject()) && button->IsInteractable();
        stillFrames_ = ready ? stillFrames_ + 1 : 0;
        if (stillFrames_ < STILL_FRAMES) return false;
        stillFrames_ = 0;
        return TapButton(button);
    });
}

void ScreenTour::AddWait(std::string what, std::function<bool(GameManager&)> done) {
    Add(std::move(what), std::move(done));
}

void ScreenTour::AddFrames(int frames) {
    auto left = std::make_shared<int>(frames);
    // Counts its own calls: with 120 the step is done on the 120th, and with zero or less on the
    // first.
    Add("a moment", [left](GameManager&) { return --*left <= 0; });
}

// ---- Driving -----------------------------------------------------------------------------

bool ScreenTour::BeforeFrame(Scene& /*scene*/) {
    // The picture is taken after a frame, so the run ends here, before the next one.
    if (pictureTaken_ || failed_) return false;
    // Releases the finger where it went down, one frame later. Returning at once keeps a step from
    // starting a second tap in the same frame, and this frame does not count towards the limit.
    if (lifting_) {
        InputInjector::TouchUp(FINGER, tapPixels_);
        lifting_ = false;
        return true;
    }
    // The route is done: frames keep running for the settling and are no longer counted.
    if (step_ >= steps_.size()) return true;
    if (++frames_ > ROUTE_LIMIT_FRAMES) {
        log::Error("screen tour {}: no {} after {} frames", screen_, waitingFor_, ROUTE_LIMIT_FRAMES);
        failed_ = true;
        return false;
    }
    GameManager* gm = GameManager::Instance();
    waitingFor_ = steps_[step_].what;
    // Frames before the game and its UI exist count towards the limit too, and waitingFor_ is
    // already set, so the error can name the step.
    if (!gm || !gm->uiManager) return true;
    // At most one step completes per frame, so the game has run a frame on its effects before the
    // next step looks.
    if (steps_[step_].step(*gm)) {
        log::Info("screen tour {}: {} after {} frames", screen_, waitingFor_, frames_);
        ++step_;
        // The counter is shared by the steps, so each one starts from zero.
        stillFrames_ = 0;
    }
    return true;
}

void ScreenTour::AfterFrame(Scene& /*scene*/) {
    if (step_ < steps_.size() || pictureTaken_ || failed_) return;
    // With 6 left, five frames return here and the sixth goes on to the picture; with 0 it goes on
    // at once. The frame in which the last step completed already counts.
    if (settleLeft_ > 0 && --settleLeft_ > 0) return;
    // Without a file name reaching the screen is enough, and the flag only serves to end the run.
    if (file_.empty()) {
        pictureTaken_ = true;
        return;
    }
    failed_ = !TakePicture();
    // Set even when the picture failed, so it is tried just once; failed_ carries the outcome.
    pictureTaken_ = true;
}

bool ScreenTour::TakePicture() {
    // Only the GL renderer can read its pixels back; with another backend the cast gives null and
    // the tour fails instead of writing an empty picture.
    auto* gl = dynamic_cast<GLRenderer*>(&RenderSystem::backend());
    if (!gl) {
        log::Error("screen tour {}: no window renderer to take the picture with", screen_);
        return false;
    }
    std::shared_ptr<Texture> shot = gl->ReadPixels(Screen::width(), Screen::height());
    if (!shot || !shot->SavePng(file_)) return false;
    log::Info("screen tour {}: picture {} ({}x{})", screen_, file_, shot->width, shot->height);
    return true;
}

// Taps the centre of the button's rectangle, and only if the topmost control there is the button
// or something inside it, so that a panel lying above is not tapped instead. False means nothing
// was pressed.
bool ScreenTour::TapButton(Button* button) {
    const RectTransform* rect = button ? RectTransform::Of(*button->gameObject()) : nullptr;
    EventSystem* events = EventSystem::Current();
    if (!rect || !events) return false;
    const Vec2 centre = rect->screenRect().center();
    if (!OnScreen(centre) || !IsUnder(events->RaycastTopmost(centre), button->gameObject())) return false;
    Tap(centre);
    return true;
}

// Looks for a pixel where a tap aims at a building and taps the first that serves, in the order of
// the building and block lists. Returns false without pressing anything if there is none.
bool ScreenTour::TapPlayField(GameManager& gm) {
    MainGameUI* hud = Hud(gm);
    EventSystem* events = EventSystem::Current();
    const Camera* camera = gm.mainCamera ? gm.mainCamera->cameraComp() : Camera::main();
    if (!hud || !hud->snipeTouchAria || !events) return false;
    auto uncovered = [&](Vec2 p) {
        // Stricter than for a button: the topmost hit must be the touch area itself, so a point
        // under any other control is refused.
        return OnScreen(p) && events->RaycastTopmost(p) == hud->snipeTouchAria->gameObject();
    };
    // The lowest standing block of the first building that shows: the cannon accepts it.
    const float floor = gm.cannon ? gm.cannon->transform().position().y - 0.9f : -1e9f;
    if (camera && gm.city)
        for (const Ref<Building>& building : gm.city->buildingList) {
            if (!building) continue;
            for (const Ref<BuildingBlock>& block : building->blocks()) {
                // Skips blocks that are gone or hidden and those more than 0.9 below the cannon;
                // without a cannon the floor is so low that height does not matter.
                if (!block || !Active(block->gameObject()) || block->transform().position().y < floor) continue;
                const Vec3 screen = camera->WorldToScreenPoint(block->transform().position());
                const Vec2 p(screen.x, screen.y);
                // A point behind the camera also projects to pixel coordinates, so its depth has
                // to be positive before the pixel means anything.
                if (screen.z > 0.0f && uncovered(p)) {
                    Tap(p);
                    return true;
                }
            }
        }
    // When no block can be tapped, the middle of the window is tried, provided that no control
    // covers it.
    const Vec2 middle(static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f);
    if (!uncovered(middle)) return false;
    Tap(middle);
    return true;
}

// Only presses: the position and lifting_ are kept for BeforeFrame, which releases in the next
// frame. Steps do not run while lifting_ is set, so a press never follows another without a
// release.
void ScreenTour::Tap(Vec2 pixels) {
    InputInjector::TouchDown(FINGER, pixels);
    tapPixels_ = pixels;
    lifting_ = true;
}

}  // namespace tt::app
