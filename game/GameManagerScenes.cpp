// The scene state machine: every way into the title, the main game and the result.
#include "game/EnumText.h"
#include "game/GameManager.h"
#include "game/GameRandom.h"
#include "game/SaveStore.h"
#include "platform/core/Log.h"
#include "ui/MainGameUI.h"
#include "ui/TitleUI.h"

namespace tt {

// Moves the game between title, main game and result: the caller puts the target in `scene` and
// hands over the scene it left, and InitializeScene dispatches on them. The title entry requests a
// stage, and a main game entry plays the city already in place, or loads one first if there is
// none. MainGameInit then sets the quotas, the city, the cannon and the HUD in that order, since
// later steps read what earlier ones set.
void GameManager::SceneChange(Scene nextScene, bool isRetry) {
    const Scene before = scene;
    scene = nextScene;
    InitializeScene(isRetry, before);
}

void GameManager::InitializeScene(bool isRetry, Scene beforeScene) {
    if (inSceneEntry_) {
        // An entry never runs inside another: the one asked for follows a frame later.
        log::Error("InitializeScene {} asked during another entry; it runs next frame", EnumText(scene));
        // `scene` may change again before the next frame, so the wanted value is kept and put
        // back; otherwise the delayed call would enter whichever scene is current by then.
        const Scene wanted = scene;
        WaitFunctionFrames(
            [this, wanted, isRetry, beforeScene] {
                scene = wanted;
                InitializeScene(isRetry, beforeScene);
            },
            1);
        return;
    }
    inSceneEntry_ = true;
    log::Info("InitializeScene {} from {}", EnumText(scene), EnumText(beforeScene));
    switch (scene) {
        case Scene::TITLE: EnterTitle(); break;
        case Scene::MAIN_GAME: EnterMainGame(isRetry, beforeScene); break;
        case Scene::RESULT:
            if (targetPointCamera) targetPointCamera->SetActive(false);
            break;
        case Scene::NONE_OR_NUM: break;
    }
    Save();
    if (clearEffectParticles) clearEffectParticles->SetActive(false);
    DeleteCoinEffects();
    inSceneEntry_ = false;
}

void GameManager::EnterTitle() {
    CheckPrivacyPolicy();
    if (uiManager && uiManager->title()) uiManager->title()->ShowRewardUI();
    if (uiManager) uiManager->ShowTitle();
    ResetCameraTransform();
    // Reads the stored stage back from the store, with -1 (a random choice) when the key is
    // missing. The empty callback means that no step here waits for the load.
    if (!isStageTest) ResetAndLoadStageData({}, SaveStore::Get().GetInt(SAVE_DATA_LAST_PLAY_STAGE, -1));
    if (cannon) cannon->InitTitle();
    if (targetPointCamera) targetPointCamera->SetActive(false);
    SetSkies();
}

void GameManager::EnterMainGame(bool isRetry, Scene beforeScene) {
    isRetryed = isRetry;
    const bool fromTitle = beforeScene == Scene::TITLE;
    if (isStageTest) {
        MainGameInit(true, fromTitle);
    } else if (!city) {
        ResetAndLoadStageData(
            [this, fromTitle] {
                // The load may end after the player has left the main game, so the scene is tested
                // again before play is set up.
                if (scene == Scene::MAIN_GAME) MainGameInit(true, fromTitle);
            },
            -1);
    } else {
        // A retry passes false, which skips the city's InitMainGame and the UFO roll and keeps the
        // current city.
        MainGameInit(!isRetry, fromTitle);
    }
    if (targetPointCamera) targetPointCamera->SetActive(true);
    SetSkies();
}

void GameManager::SetSkies() {
    if (!skyBoxManager) return;
    skyBoxManager->SetSkyBoxMaterial(progressCondtion);
    skyBoxManager->SetBGBuildingMatTexture(progressCondtion);
    skyBoxManager->SetSkyLineMatTexture(progressCondtion);
}

void GameManager::MainGameInit(bool doResetAndLoadStage, bool fromTitle) {
    if (!city) {
        log::Error("MainGameInit: there is no city to play");
        return;
    }
    if (isStageTest) {
        city->clearType = testStageType;
        // One test quota fills both forms: 40 gives a ratio of 0.4 and a target count of 40, and
        // the type set above decides which one the HUD setup uses.
        stageClearRatio = static_cast<float>(testClearQuota) * 0.01f;
        stageClearTargetNum = testClearQuota;
    } else {
        stageClearRatio = clearRatio();
        stageClearTargetNum = clearTargetNum();
    }

    if (doResetAndLoadStage) {
        city->InitMainGame(fromTitle ? 0.0f : stageRiseUpDuration);
        // The roll draws only once a cycle has been completed.
        const bool rolled = clearCount >= 1 && GameRandom::Value() <= UFO_appearProbability;
        // A lucky roll also clears the owed flag, so one UFO settles both. SetInt does not flush;
        // the Save() that closes a scene entry does.
        if (rolled || ufoFirstApperFlg != 0) {
            ufoFirstApperFlg = 0;
            SaveStore::Get().SetInt(SAVE_DATA_FIRST_UFO, 0);
            city->AppearUFO();
        }
    }

    // Must come before the HUD block, which reads remainingShells.
    if (cannon) cannon->InitMainGame();

    if (uiManager) {
        // Taken from the city rather than from stageTypes, so the HUD also fits a test stage.
        const City::StageType type = city->clearType;
        if (type == City::StageType::SNIPE_TARGET_STAGE || type == City::StageType::BOSS_STAGE) {
            uiManager->ShowTargetMainGame(nowFireType, city->targetTransList(), city->allTargetNum(),
                                          doResetAndLoadStage);
            city->breakTarget = [this] { OnBreakTarget(); };
        } else {
            uiManager->ShowRatioMainGame(
                nowFireType, stageClearRatio, doResetAndLoadStage, stageRiseUpDuration,
                [this] { StartRatioStageUpdate(); }, [this] { OnQuotaReached(); });
        }
    }

    MainGameUI* hud = Hud();
    if (hud) {
        hud->SetHaveCoinText(haveCoin);
        hud->SetRemainingShellsNum(cannon ? cannon->remainingShells : 0);
        hud->toPowerUpAction = [this] {
            if (cannon) cannon->CancelSnipe();
        };
    }
    isFireEnd = false;
    if (hud) hud->snipeTouchAriaAction = [this](Vec2 touchPos, bool isFireNow) { OnSnipeTouchAria(touchPos, isFireNow); };

    PlaySe(gameStartAudio.get());
    isGameEnded = false;
}

void GameManager::OnTitleButton() {
    log::Info("push title button");
    progressCondtion = 0;
    Store& store = SaveStore::Get();
    // Stored before the entry because EnterTitle reads this key to pick the stage. Progress is
    // reset first for the same reason: the skies and the save use it.
    store.SetInt(SAVE_DATA_LAST_PLAY_STAGE, -1);
    store.Flush();
    const Scene before = scene;
    scene = Scene::TITLE;
    InitializeScene(false, before);
}

}  // namespace tt
