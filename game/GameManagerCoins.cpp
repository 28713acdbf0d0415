// Coins: credits, payments and the floating numbers of coins earned in play.
#include <algorithm>
#include <cstdint>

#include "game/GameManager.h"
#include "game/GameRandom.h"
#include "game/GetCoinNumEffect.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "ui/MainGameUI.h"

namespace tt {

// Credits and payments both form the new balance in 64 bits and clamp it, one at the cap and the
// other at zero. The two in-play credits call CoinGet first and then spawn a floating number.
// Spawned copies gather in coinEffectsList until DeleteCoinEffects empties it, as InitializeScene
// does once an entry is done. Nothing here writes to the store, so a new balance is kept only from
// the next Save().
void GameManager::CoinGet(int coinNum, bool /*doSave*/) {
    if (coinNum < 0) {
        log::Error("CoinGet: a credit of {} coins is refused", coinNum);
        return;
    }
    // Formed in 64 bits, so a huge credit meets the cap instead of wrapping.
    haveCoin = static_cast<int32_t>(std::min<int64_t>(maxHaveCoin, int64_t{haveCoin} + coinNum));
    if (coinNum > 0 && scene == Scene::MAIN_GAME)
        if (MainGameUI* hud = Hud()) hud->RenovateCoinAndButtonInGetCoin();
}

void GameManager::CoinGetInGame(int coinNum, Vec3 getPosition) {
    // Outside the main game the call drops the coins without a credit; only a negative amount is
    // logged.
    if (scene != Scene::MAIN_GAME || coinNum < 0) {
        if (coinNum < 0) log::Error("CoinGetInGame: a credit of {} coins is refused", coinNum);
        return;
    }
    CoinGet(coinNum, false);
    // The number shows the amount asked for, not the amount credited: 100 coins on a balance of
    // 9,999,950 add 49 but still show 100.
    CreateCoinGetEffect(coinNum, getPosition, false, Vec3(0.0f));
}

void GameManager::CoinGetInGameUFO(int coinNum, Vec3 getPosition, Vec3 force) {
    if (scene != Scene::MAIN_GAME || coinNum < 0) {
        if (coinNum < 0) log::Error("CoinGetInGameUFO: a credit of {} coins is refused", coinNum);
        return;
    }
    CoinGet(coinNum, false);
    CreateCoinGetEffect(coinNum, getPosition, true, force);
}

void GameManager::CoinPayment(int coinNum) {
    if (coinNum < 0) {
        log::Error("CoinPayment: a payment of {} coins is refused", coinNum);
        return;
    }
    // A payment above the balance empties it without a report: 300 less 500 gives 0.
    haveCoin = static_cast<int32_t>(std::max<int64_t>(0, int64_t{haveCoin} - coinNum));
    if (MainGameUI* hud = Hud()) hud->SetHaveCoinText(haveCoin);
}

void GameManager::CreateCoinGetEffect(int coinNum, Vec3 getPosition, bool useGravity, Vec3 force) {
    if (!getCoinNumPrefab) return;
    GameObject* copy = Component::scene()->Instantiate(*getCoinNumPrefab, getPosition, Quat(1, 0, 0, 0));
    GetCoinNumEffect* effect = copy->GetComponent<GetCoinNumEffect>();
    if (effect) effect->SetCoinNum(coinNum);
    if (useGravity) {
        if (effect) effect->PlayUFOAnim(force);
    } else {
        // Hidden until its random delay ends, so numbers earned in one frame can appear apart.
        // With a delay of 0 the callback runs inside WaitFunctionFrames and the copy shows at
        // once.
        copy->SetActive(false);
        const int maxDelay = effect ? effect->maxDelay() : 0;
        const int delay = maxDelay > 0 ? GameRandom::Range(0, maxDelay) : 0;
        Ref<GameObject> shown = copy;
        WaitFunctionFrames(
            [shown] {
                // DeleteCoinEffects may have destroyed the copy during the wait.
                if (!shown || shown->isDestroying()) return;
                shown->SetActive(true);
                if (auto* e = shown->GetComponent<GetCoinNumEffect>()) e->PlayNormalAnim();
            },
            delay);
    }
    coinEffectsList.push_back(copy);
}

void GameManager::DeleteCoinEffects() {
    std::vector<Ref<GameObject>> effects = std::move(coinEffectsList);
    coinEffectsList.clear();
    for (const Ref<GameObject>& e : effects)
        if (e) Component::scene()->Destroy(e.get());
}

}  // namespace tt
