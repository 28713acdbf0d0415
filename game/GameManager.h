#pragma once
// The one controller of the game: the scene state machine (title, main game, result), the
// progress through the stage sequence, the current stage, the coin balance, the stored state
// and the wiring between the cannon, the city and the screens. Everyone reaches it through
// GameManager::Instance(). Its operations live in one source file per concern.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "city/City.h"
#include "city/SkyBoxManager.h"
#include "game/Direction.h"
#include "game/SingletonComponent.h"
#include "game/StageDataLoader.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/FrameTask.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "ui/ChoisedFireUI.h"
#include "ui/UIManager.h"
#include "upgrades/LevelUpManager.h"
#include "weapons/Cannon.h"
#include "weapons/FireType.h"
#include "weapons/FireTypeManager.h"
#include "weapons/FollowingCamera.h"
#include "weapons/Shells.h"

namespace tt {

class GameManager : public SingletonComponent<GameManager> {
    TT_COMPONENT(GameManager)
public:
    enum class Scene : int32_t {
        TITLE = 0,
        MAIN_GAME = 1,
        RESULT = 2,
        NONE_OR_NUM = 3,  ///< the number of scenes; the previous scene at start-up
    };

    static constexpr const char* PRIVACY_POLICY_FLG = "privacyPolicyFlg";
    static constexpr const char* SAVE_DATA_HAVE_COIN = "HaveCoin";
    static constexpr const char* SAVE_DATA_PROGRESS_CONDITION = "progressCondition";
    static constexpr const char* SAVE_DATA_CLEAR_COUNT = "clearCount";
    static constexpr const char* SAVE_DATA_LOGIN_TIME = "LoginTime";
    static constexpr const char* SAVE_DATA_CHOISED_FIRE_TYPE = "ChoisedFireType";
    static constexpr const char* SAVE_DATA_LAST_PLAY_STAGE = "LastPlayStage";
    static constexpr const char* SAVE_DATA_CHOISED_SE_ON = "ChoisedSeOn";
    static constexpr const char* SAVE_DATA_UNUSED_FIRE_TYPE = "UnusedFireType";
    static constexpr const char* SAVE_DATA_FIRST_UFO = "FirstUFO";

    /// The stage type at each progress position.
    std::vector<City::StageType> stageTypes{
        City::StageType::BREAKEGE_RATIO_STAGE, City::StageType::BREAKEGE_RATIO_STAGE,
        City::StageType::SNIPE_TARGET_STAGE,   City::StageType::BREAKEGE_RATIO_STAGE,
        City::StageType::SNIPE_TARGET_STAGE,   City::StageType::BOSS_STAGE};
    /// Per position: the percentage of blocks that may still stand (breakage), or the number
    /// of targets.
    std::vector<int32_t> clearQuota{40, 30, 3, 20, 5, 1};
    /// Per position: the coin reward of a clear before the coin-gain factor.
    std::vector<int32_t> clearRewardCoin{100, 150, 250, 300, 400, 1000};
    int32_t maxHaveCoin = 9'999'999;
    /// How long the view rests on the city after a shot before a tap continues.
    float minTimeLookingCity = 1.5f;
    /// Speed above which a block counts as moving.
    float judgeIsMovingLine = 30.0f;
    /// The city's rise-up and the HUD's entry animation of a breakage stage; must be > 0.
    float stageRiseUpDuration = 1.2f;
    /// Delay from a clear to the result (twice this on a boss stage).
    float clearWaitTime = 1.5f;
    /// Chance of the UFO in a fresh stage once a cycle has been completed.
    float UFO_appearProbability = 0.3f;
    int32_t progressCondtion = 0;
    /// Completed cycles.
    int32_t clearCount = 0;
    int32_t haveCoin = 0;
    float stageClearRatio = 0.0f;
    int32_t stageClearTargetNum = 0;
    /// The shot has been watched long enough; the next tap on the play field continues.
    bool isFireEnd = false;
    /// The stage has been cleared and its result is pending.
    bool isGameEnded = false;
    /// This main-game entry is the retry of a failed stage.
    bool isRetryed = false;
    /// 1: the UFO is owed to the next fresh stage.
    int32_t ufoFirstApperFlg = 0;
    bool isCameraFollow = true;
    int32_t soundPlayFlg = 1;
    /// Test mode: the city already in the scene is played; no stage is loaded.
    bool isStageTest = false;
    City::StageType testStageType = City::StageType::BREAKEGE_RATIO_STAGE;
    int32_t testClearQuota = 0;
    bool showTermsofService = false;
    Scene scene = Scene::NONE_OR_NUM;
    FireType nowFireType = FireType::STANDARD;
    Vec3 defaultCameraPosition{0.0f};
    Quat defaultCameraRotation{1, 0, 0, 0};
    /// Every shell created since the last clear.
    std::vector<Ref<Shells>> createdShellsList;
    /// Fire types unlocked but never chosen yet.
    std::vector<FireType> unusedFiretypeList;
    Ref<FollowingCamera> mainCamera;
    Ref<Cannon> cannon;
    /// The aim-point camera's object, active in the main game only.
    Ref<GameObject> targetPointCamera;
    Ref<City> city;
    /// The floating coin numbers created since the last scene entry.
    std::vector<Ref<GameObject>> coinEffectsList;
    Ref<UIManager> uiManager;
    Ref<GameObject> clearEffectParticles;
    Ref<ChoisedFireUI> choisedFireUI;
    /// The object of the camera that renders the fire-type selection.
    Ref<GameObject> choisedFireUICamera;
    Ref<GameObject> loadingPanel;
    Ref<StageDataLoader> stageDataLoader;
    Ref<FireTypeManager> fireTypeManager;
    Ref<LevelUpManager> levelUpManager;
    Ref<SkyBoxManager> skyBoxManager;
    Ref<AudioSource> gameStartAudio;
    /// The clear sound: the source on clearEffectParticles, taken at start.
    Ref<AudioSource> gameClearAudio;
    /// The floating coin number template.
    Ref<GameObject> getCoinNumPrefab;
    /// The default explosion template, for buildings without one of their own.
    Ref<GameObject> defaultExplosion;
    Ref<GameObject> bossCoreEffect;
    Ref<GameObject> coreEffect;
    /// The default target marker template.
    Ref<GameObject> defaultTargetBlock;

    template <class V>
    void Fields(V& v);

    void Awake() override;
    void Start() override;
    /// A normal exit ends the scene: pending writes reach the file, without a Save().
    void OnDestroy() override;

    // Read-only views.
    int playerCoin() const { return haveCoin; }
    Scene nowScene() const { return scene; }
    bool isSoundPlay() const { return soundPlayFlg != 0; }
    bool isFirstUfoApper() const { return ufoFirstApperFlg != 0; }
    float MIN_TIME_LOOKING_CITY() const { return minTimeLookingCity; }
    float IsMovingLine() const { return judgeIsMovingLine; }
    FollowingCamera* mainGameCamera() const { return mainCamera.get(); }
    GameObject* defaultExplosionPrefab() const { return defaultExplosion.get(); }
    GameObject* defaultTargetBlockPrefab() const { return defaultTargetBlock.get(); }
    int playStageNum() const { return static_cast<int>(stageTypes.size()); }
    /// The current position's quota as a fraction (breakage stages), else 0.
    float clearRatio() const;
    /// The current position's number of targets (target and boss stages), else 0.
    int clearTargetNum() const;
    UIManager* GetUIManager() const { return uiManager.get(); }

    // Scenes (GameManagerScenes.cpp).
    /// Enters `nextScene` from the current one; a generic entry for controls.
    void SceneChange(Scene nextScene, bool isRetry);
    /// Enters the scene held in `scene`: the only way into a scene. Ends with a save.
    void InitializeScene(bool isRetry, Scene beforeScene);
    void MainGameInit(bool doResetAndLoadStage, bool fromTitle);
    /// The HUD's title button, confirmed: back to the title, progress 0.
    void OnTitleButton();

    // Small operations (GameManager.cpp).
    void ChoiseFireType(FireType type);
    void AddUnusedFiretype(FireType type);
    void AddShellsList(Shells* shells);
    void DeleteShellsList();
    /// Debug shortcut: four cycles and every upgrade one below its maximum.
    void LevelAlmostMax();
    void ResetCameraTransform();
    void CheckPrivacyPolicy();
    void ResetPrivacyPolicy();
    /// The forced-ad step: no ads are shown, so `end` runs at once.
    void CountCompulsionAd(bool playAd, std::function<void()> end);

    // Stored state (GameManagerSave.cpp).
    /// Writes the balance, progress, cycles, unused fire types and the seven levels, then
    /// flushes once.
    void Save();
    void DeleteSaveData();
    static int FireTypeList2Int(const std::vector<FireType>& list);
    /// The digit form unpacked, lowest digit first. Digits that name no fire type and repeats
    /// are dropped (logged).
    static std::vector<FireType> Int2FireTypeList(int intFireType);
    /// (stage type, index) of a packed stage.
    static std::pair<City::StageType, int> UnzipLastStageData(int zipLastStageData);

    // Coins (GameManagerCoins.cpp).
    /// Credits the balance up to maxHaveCoin. A negative amount is refused (logged).
    void CoinGet(int coinNum, bool doSave);
    /// Credit plus a rising coin number at `getPosition`; main game only.
    void CoinGetInGame(int coinNum, Vec3 getPosition);
    /// Credit plus a thrown coin number; main game only.
    void CoinGetInGameUFO(int coinNum, Vec3 getPosition, Vec3 force);
    /// Debits the balance down to 0. A negative amount is refused (logged).
    void CoinPayment(int coinNum);
    /// Removes every floating coin number.
    void DeleteCoinEffects();

    // Stage loading (GameManagerStageLoad.cpp).
    /// Replaces the current city by a newly loaded stage; `end` runs once it is in place.
    /// `lastStageId` is a packed stored stage, or negative for a random choice.
    void ResetAndLoadStageData(std::function<void()> end, int lastStageId);

    // Stage play and results (GameManagerStagePlay.cpp).
    /// 1: whether the stage is cleared; 0: cleared, or its shells are used up.
    bool ReslutCheck(int checkFlg) const;
    void GameClear(bool isBossStage);
    void ToClearResult();
    void ToFallResult();

    // Utilities (GameManagerUtilities.cpp).
    /// Runs `action` `waitFrames` frames later (within this call for 0 or less).
    void WaitFunctionFrames(std::function<void()> action, int waitFrames);
    /// Runs `action` `waitSeconds` of game time later, never within this call.
    void WaitFunctionSeconds(std::function<void()> action, float waitSeconds);
    /// An unstarted frame wait: `action` runs after the next whole number of frames at or
    /// above `waitFrames`.
    static FrameTask WaitCroutineFrames(std::function<void()> action, float waitFrames);
    /// An unstarted time wait: it always yields first.
    static FrameTask WaitCroutineSeconds(std::function<void()> action, float waitSeconds);
    /// World centre of the bounds of every collider, then renderer, under `target` (inactive
    /// ones too); the target's position when there are none.
    static Vec3 GetCenterPosition(GameObject& target);
    /// Appends every descendant of `obj`, depth-first, parents before their children.
    static void GetChildren(GameObject& obj, std::vector<Ref<GameObject>>& allChildren);
    static Vec3 GetVecFromDirection(Direction dir);
    /// Starts (or restarts) `audio`; false when there is none. The sound switch does not
    /// gate it: silence comes from the listener volume.
    bool PlaySe(AudioSource* audio);
    /// Switches all sound on or off and stores the choice (flushed).
    void SoundOnOff(bool SoundOn);
    void CameraVeryShaking(float shakePower, bool moveFixedPoint);

private:
    // Start-up and wiring.
    void FindManagers();
    void FillStartSlots();
    /// The debug menu's buttons: the next fire type of the catalogue, the next camera type.
    void FillDebugMenuSlots();
    void ApplySoundToListener();

    // Scene entries.
    void EnterTitle();
    void EnterMainGame(bool isRetry, Scene beforeScene);
    void SetSkies();

    // Stored state.
    void ReadSaveData();
    void WriteMissingKeys();
    void ClearLastPlayStage();

    // Stage loading.
    void LoadStage(std::function<void()> end, int lastStageId);
    void CheckStageData() const;
    City::StageType CurrentStageType() const;

    // Coins.
    void CreateCoinGetEffect(int coinNum, Vec3 getPosition, bool useGravity, Vec3 force);

    // Stage play.
    void OnSnipeTouchAria(Vec2 touchPos, bool isFireNow);
    void OnFireButton();
    void OnFireEnded();
    void OnSniping();
    void OnAdditionalShellsLevelUp();
    void OnBreakTarget();
    void OnQuotaReached();
    void StartRatioStageUpdate();
    FrameTask FireEndCroutine();
    FrameTask RatioStageUpdate();
    void ToNextStage();
    void CycleEnd();
    void FailureToTitle();
    void Retry();
    /// The cannon's end of the shot and, a frame later, the sweep of loose blocks.
    void EndShotAndSweep();
    bool InStagePlay() const { return scene == Scene::MAIN_GAME && static_cast<bool>(city); }
    MainGameUI* Hud() const;

    bool inSceneEntry_ = false;
    TaskHandle ratioUpdateTask_;
    int appPauseListener_ = 0;
};

template <>
struct EnumNames<GameManager::Scene> {
    static constexpr const char* names[] = {"TITLE", "MAIN_GAME", "RESULT", "NONE_OR_NUM"};
};

template <class V>
void GameManager::Fields(V& v) {
    v("stageTypes", stageTypes);
    v("clearQuota", clearQuota);
    v("clearRewardCoin", clearRewardCoin);
    v("maxHaveCoin", maxHaveCoin);
    v("minTimeLookingCity", minTimeLookingCity);
    v("judgeIsMovingLine", judgeIsMovingLine);
    v("stageRiseUpDuration", stageRiseUpDuration);
    v("clearWaitTime", clearWaitTime);
    v("UFO_appearProbability", UFO_appearProbability);
    v("isCameraFollow", isCameraFollow);
    v("isStageTest", isStageTest);
    v("testStageType", testStageType);
    v("testClearQuota", testClearQuota);
    v("showTermsofService", showTermsofService);
    v("mainCamera", mainCamera);
    v("cannon", cannon);
    v("targetPointCamera", targetPointCamera);
    v("city", city);
    v("uiManager", uiManager);
    v("clearEffectParticles", clearEffectParticles);
    v("choisedFireUI", choisedFireUI);
    v("choisedFireUICamera", choisedFireUICamera);
    v("loadingPanel", loadingPanel);
    v("gameStartAudio", gameStartAudio);
    v("getCoinNumPrefab", getCoinNumPrefab);
    v("defaultExplosion", defaultExplosion);
    v("bossCoreEffect", bossCoreEffect);
    v("coreEffect", coreEffect);
    v("defaultTargetBlock", defaultTargetBlock);
}

}  // namespace tt
