/*
 * Sets up the game's central object and ties the screens, the cannon and the saved data together.
 * Start finds the managers on the same object, reads the save, enters the title scene and then
 * fills the action slots, through which control later comes back here. The remaining methods
 * answer questions about the current stage's goal, keep the fire type choice and the list of live
 * shells, and reset the camera. Values go into the shared SaveStore first; an explicit flush, a
 * pause of the app or the end of this object writes out what is pending.
 */
#include "game/GameManager.h"

#include <algorithm>

#include "game/SaveStore.h"
#include "platform/core/Log.h"
#include "platform/input/AppEvents.h"
#include "platform/input/Input.h"
#include "platform/tween/TweenSystem.h"
#include "platform/data/ComponentRegistry.h"
#include "ui/DebugMenu.h"
#include "ui/MainGameUI.h"
#include "ui/TitleUI.h"

namespace tt {

TT_REGISTER_COMPONENT(GameManager);

namespace {
constexpr int TWEEN_CAPACITY = 250;
constexpr int SEQUENCE_CAPACITY = 200;
}  // namespace

void GameManager::Awake() { CheckInstance(); }

void GameManager::Start() {
    // Only the object that Instance() reports goes on, so a duplicate neither reads the save nor
    // takes over the action slots.
    if (Instance() != this) return;
    Input::multiTouchEnabled = false;
    // The qualified call is needed because this class has its own `scene` member, the current game
    // scene, which hides the component's accessor.
    if (TweenSystem* tweens = TweenSystem::For(Component::scene())) tweens->SetCapacity(TWEEN_CAPACITY, SEQUENCE_CAPACITY);
    coinEffectsList.clear();
    FindManagers();
    CheckStageData();
    ReadSaveData();
    ApplySoundToListener();
    // Taken before the first scene entry, so ResetCameraTransform can return to the pose the
    // camera was set up with.
    if (mainCamera) {
        defaultCameraPosition = mainCamera->transform().position();
        defaultCameraRotation = mainCamera->transform().rotation();
    }
    scene = Scene::TITLE;
    InitializeScene(false, Scene::NONE_OR_NUM);
    // The title entry above saves before these slots exist, and the selection's Hide below
    // runs the hideAction filled here.
    FillStartSlots();
    if (choisedFireUICamera) choisedFireUICamera->SetActive(false);
    if (choisedFireUI) choisedFireUI->Hide();
    // Going to the background may be the last thing the app does: keep what was written.
    appPauseListener_ = AppEvents::OnPause([] { SaveStore::Get().Flush(); });
    isFireEnd = false;
    gameClearAudio = clearEffectParticles ? clearEffectParticles->GetComponent<AudioSource>() : nullptr;
    createdShellsList.clear();
}

void GameManager::OnDestroy() {
    if (appPauseListener_) AppEvents::Remove(appPauseListener_);
    // Zero means no listener is registered, so a second call would not remove it again.
    appPauseListener_ = 0;
    // Only the active instance flushes; a duplicate being destroyed leaves the store alone.
    if (instance == this && SaveStore::Get().HasPendingWrites()) SaveStore::Get().Flush();
}

void GameManager::FindManagers() {
    stageDataLoader = GetComponent<StageDataLoader>();
    fireTypeManager = GetComponent<FireTypeManager>();
    levelUpManager = GetComponent<LevelUpManager>();
    if (levelUpManager) levelUpManager->Initialize();
    skyBoxManager = GetComponent<SkyBoxManager>();
    // A single line names every component that is absent, and set-up then goes on with null
    // references.
    if (!stageDataLoader || !fireTypeManager || !levelUpManager || !skyBoxManager)
        log::Error("GameManager: its object lacks{}{}{}{}", stageDataLoader ? "" : " StageDataLoader",
                   fireTypeManager ? "" : " FireTypeManager", levelUpManager ? "" : " LevelUpManager",
                   skyBoxManager ? "" : " SkyBoxManager");
}

// Each receiver is optional and is skipped when absent. Filling the slots again simply replaces
// the earlier actions.
void GameManager::FillStartSlots() {
    if (MainGameUI* hud = Hud()) {
        hud->fireButtonAction = [this] { OnFireButton(); };
        hud->titleButtonAction = [this] { OnTitleButton(); };
    }
    if (uiManager && uiManager->result()) uiManager->result()->retryAction = [this] { Retry(); };
    if (cannon) {
        cannon->fireEndedAction = [this] { OnFireEnded(); };
        cannon->snipingAction = [this] { OnSniping(); };
    }
    if (levelUpManager) levelUpManager->additionalShellsLevelUpAction = [this] { OnAdditionalShellsLevelUp(); };
    FillDebugMenuSlots();
    if (choisedFireUI) {
        choisedFireUI->showAction = [this] {
            if (choisedFireUICamera) choisedFireUICamera->SetActive(true);
        };
        choisedFireUI->hideAction = [this] {
            if (choisedFireUICamera) choisedFireUICamera->SetActive(false);
        };
    }
}

void GameManager::FillDebugMenuSlots() {
    DebugMenu* menu = uiManager ? uiManager->debugMenu() : nullptr;
    if (!menu) return;
    Ref<DebugMenu> shown = menu;
    // The next catalogue type for this stage only: nothing is stored.
    menu->bulletChangeButtonAction = [this, shown] {
        if (!cannon || !fireTypeManager || fireTypeManager->fireTypeList.empty()) return;
        const std::vector<FireType>& list = fireTypeManager->fireTypeList;
        auto it = std::find(list.begin(), list.end(), cannon->bulletType());
        // The last type wraps round to the first, and a type that is not in the list also leads to
        // the first. The empty list was turned away above, so front() is valid.
        const FireType next = it == list.end() || it + 1 == list.end() ? list.front() : *(it + 1);
        cannon->ChangeFireType(next);
        if (shown) shown->SetBulletTypeText(static_cast<int>(next));
    };
    menu->cameraChangeButtonAction = [this, shown] {
        if (!cannon) return;
        // The lower bound of 1 keeps the modulo below from dividing by zero. With three camera
        // types, number 2 is followed by 0.
        const int count = std::max(Cannon::GetCameraTypeNum(cannon->bulletType()), 1);
        cannon->cameraTypeNumber = (cannon->cameraTypeNumber + 1) % count;
        if (shown) shown->SetCameraType(cannon->cameraTypeNumber);
    };
    if (cannon) menu->SetBulletTypeText(static_cast<int>(cannon->bulletType()));
}

// On a ratio stage the quota is a percentage, so 80 becomes 0.8. Other stage types, and positions
// outside either list, give 0.
float GameManager::clearRatio() const {
    const auto p = static_cast<size_t>(progressCondtion);
    if (progressCondtion < 0 || p >= stageTypes.size() || p >= clearQuota.size()) return 0.0f;
    return stageTypes[p] == City::StageType::BREAKEGE_RATIO_STAGE ? static_cast<float>(clearQuota[p]) * 0.01f : 0.0f;
}

// Counterpart of clearRatio: the same quota entry is read as a plain number on the other stage
// types. For one position at most one of the two is non-zero.
int GameManager::clearTargetNum() const {
    const auto p = static_cast<size_t>(progressCondtion);
    if (progressCondtion < 0 || p >= stageTypes.size() || p >= clearQuota.size()) return 0;
    return stageTypes[p] == City::StageType::BREAKEGE_RATIO_STAGE ? 0 : clearQuota[p];
}

MainGameUI* GameManager::Hud() const { return uiManager ? uiManager->main() : nullptr; }

void GameManager::ChoiseFireType(FireType type) {
    if (!IsRealFireType(static_cast<int32_t>(type))) {
        log::Error("ChoiseFireType: {} is not a fire type; ignored", static_cast<int32_t>(type));
        return;
    }
    nowFireType = type;
    Store& store = SaveStore::Get();
    store.SetInt(SAVE_DATA_CHOISED_FIRE_TYPE, static_cast<int>(type));
    // Flushed at once, so the choice does not depend on a later save or pause.
    store.Flush();
    // A chosen type stops counting as unused; if it was not in the list, nothing changes.
    std::erase(unusedFiretypeList, type);
}

void GameManager::AddUnusedFiretype(FireType type) {
    if (!IsRealFireType(static_cast<int32_t>(type))) {
        log::Error("AddUnusedFiretype: {} is not a fire type; ignored", static_cast<int32_t>(type));
        return;
    }
    // The list holds each type once, in the order they were added.
    if (std::find(unusedFiretypeList.begin(), unusedFiretypeList.end(), type) == unusedFiretypeList.end())
        unusedFiretypeList.push_back(type);
}

void GameManager::AddShellsList(Shells* shells) { createdShellsList.push_back(shells); }

void GameManager::DeleteShellsList() {
    // Destroy() may register or end other shells: take the list first.
    std::vector<Ref<Shells>> shells = std::move(createdShellsList);
    // A moved-from vector has no guaranteed content, so it is cleared explicitly before Destroy()
    // can add to it.
    createdShellsList.clear();
    // The reference is tested as its turn comes, because an earlier Destroy() may already have
    // ended this shell.
    for (const Ref<Shells>& s : shells)
        if (s) s->Destroy();
}

void GameManager::LevelAlmostMax() {
    clearCount = 4;
    SaveStore::Get().SetInt(SAVE_DATA_CLEAR_COUNT, clearCount);
    if (levelUpManager) {
        // NONE_OR_NUM serves as the end marker, so the real kinds must be numbered from 0 without
        // gaps. A kind with a maximum of 10 is set to 9.
        for (int i = 0; i < static_cast<int>(LevelUpManager::PowerUpType::NONE_OR_NUM); ++i) {
            auto kind = static_cast<LevelUpManager::PowerUpType>(i);
            levelUpManager->SetLevel(kind, levelUpManager->GetMaxLevel(kind) - 1);
        }
    }
    Save();
}

void GameManager::ResetCameraTransform() {
    if (!mainCamera) return;
    mainCamera->transform().SetPositionAndRotation(defaultCameraPosition, defaultCameraRotation);
    // Following is switched off and both targets are dropped, so the restored pose is not
    // overridden by an old target.
    mainCamera->isPositionFollow = false;
    mainCamera->isRotateFollow = false;
    mainCamera->posFollowTarget.reset();
    mainCamera->lookTarget.reset();
}

// The flag is written only when the dialog calls back, so a dialog that was not answered is shown
// again at the next check.
void GameManager::CheckPrivacyPolicy() {
    if (SaveStore::Get().GetInt(PRIVACY_POLICY_FLG, 0) != 0) return;
    TitleUI* title = uiManager ? uiManager->title() : nullptr;
    if (!title) return;
    // Written without a flush: the next scene entry's save carries it.
    title->ShowPrivacyPolicyDialog(showTermsofService, [] { SaveStore::Get().SetInt(PRIVACY_POLICY_FLG, 1); });
}

void GameManager::ResetPrivacyPolicy() { SaveStore::Get().SetInt(PRIVACY_POLICY_FLG, 0); }

// Plays nothing and runs `end` before returning, so callers must be ready for it to happen inside
// this call. An empty function is skipped.
void GameManager::CountCompulsionAd(bool /*playAd*/, std::function<void()> end) {
    if (end) end();
}

}  // namespace tt
