/*
 * Shows an award as flying coins and a balance label that counts up. AddRewardCoin launches the
 * copies, the first to land calls StartCount, and the completion of that tween runs the caller's
 * `end`. The isSePlay flag links the count to Update, which repeats the coin sound while it is
 * set. Only the label changes here; crediting the balance is left to the caller.
 */
#include "ui/RewardCoin.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "game/GameManager.h"
#include "game/GameRandom.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"
#include "ui/ScreenCheck.h"

namespace tt {

TT_REGISTER_COMPONENT(RewardCoin);

namespace {
constexpr float BURST_X = 300.0f;  // canvas units either way
constexpr float BURST_Y = 200.0f;
constexpr float BURST_SECONDS = 0.5f;
constexpr float FLIGHT_SECONDS = 0.5f;
constexpr float FIRST_PAUSE = 0.3f;
constexpr float PAUSE_STEP = 0.1f;
constexpr float COUNT_SECONDS = 0.5f;
constexpr float COUNT_STEP = 0.1f;

float Between(float lo, float hi) { return lo + (hi - lo) * GameRandom::Value(); }
}  // namespace

void RewardCoin::Awake() {
    ScreenCheck::ReportMissing(*this, {{"coinObject", static_cast<bool>(coinObject)},
                                       {"coinText", static_cast<bool>(coinText)},
                                       {"coinGetAudio", static_cast<bool>(coinGetAudio)},
                                       {"coinGetInitAudio", static_cast<bool>(coinGetInitAudio)}});
}

void RewardCoin::Start() {
    isSePlay = false;
    totalTime = 0.0f;
    if (coinGetAudio) coinGetAudio->Stop();
}

void RewardCoin::Update() {
    if (!isSePlay) return;
    totalTime += scene()->time().deltaTime;
    if (totalTime < sePlayFrequency) return;
    if (GameManager* gm = GameManager::Instance()) gm->PlaySe(coinGetAudio.get());
    totalTime = 0.0f;
}

// An award below COIN_STEP gives 1 coin and each full step adds one: twice COIN_STEP gives 3.
// Capping at MAX_COINS - 1 before adding 1 keeps the total within MAX_COINS.
int RewardCoin::CoinCount(int getCoin) { return std::min(getCoin / COIN_STEP, MAX_COINS - 1) + 1; }

void RewardCoin::AddRewardCoin(int getCoin, Vec3 position, std::function<void()> end) {
    if (getCoin <= 0) {
        if (end) end();
        return;
    }
    const int coins = CoinCount(getCoin);
    Ref<RewardCoin> self = this;
    if (coinObject) {
        const Vec3 destination = coinObject->transform.position();
        for (int i = 0; i < coins; ++i) {
            GameObject* coin = scene()->Instantiate(*coinObject, gameObject());
            coin->SetActive(true);
            coin->transform.SetPosition(position);
            const float dx = Between(-BURST_X, BURST_X);
            const float dy = Between(-BURST_Y, BURST_Y);
            Ref<GameObject> flying = coin;
            const bool first = i == 0;
            // Coin i lands after 0.5 + (0.3 + 0.1 * i) + 0.5 seconds: the first at 1.3, the third
            // at 1.5. Each sequence holds a copy of `end`, but only the first coin's uses it.
            Sequence::Create(*scene())
                .Append(Tween::LocalMove(coin->transform, {dx, dy, 0.0f}, BURST_SECONDS).SetRelative())
                .AppendInterval(FIRST_PAUSE + PAUSE_STEP * static_cast<float>(i))
                .Append(Tween::Move(coin->transform, destination, FLIGHT_SECONDS))
                .OnComplete([self, flying, first, getCoin, coins, end] {
                    // The count starts as the first coin lands.
                    if (first && self) self->StartCount(getCoin, coins, end);
                    if (flying) flying->scene()->Destroy(flying.get());
                });
        }
    } else {
        StartCount(getCoin, coins, std::move(end));  // no coins to fly: the count alone
    }
    if (GameManager* gm = GameManager::Instance()) gm->PlaySe(coinGetInitAudio.get());
}

void RewardCoin::StartCount(int getCoin, int coins, std::function<void()> end) {
    int start = 0;
    if (coinText) {
        const std::string& text = coinText->text;
        const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), start);
        // from_chars stops at the first character that is not a digit, so "1,234" would yield 1;
        // the check on the rest rejects it. A minus sign does parse, hence its own test.
        if (error != std::errc() || rest != text.data() + text.size() || text.empty() || text[0] == '-') {
            log::Error("RewardCoin ({}): the label \"{}\" is not a plain whole number; the count starts at 0",
                       ScreenCheck::PathOf(*gameObject()), text);
            start = 0;
        }
    }
    // Added in 64 bits, then capped: 2147483600 + 100 ends at 2147483647 instead of overflowing.
    const int target = static_cast<int>(std::min<int64_t>(int64_t{start} + getCoin, std::numeric_limits<int>::max()));
    isSePlay = true;
    Ref<RewardCoin> self = this;
    Text* label = coinText.get();
    // Without a label the tween runs on this component, so `end` keeps its timing. Three coins
    // make it last 0.1 * 3 + 0.5 = 0.8 seconds.
    Component* owner = label ? static_cast<Component*>(label) : this;
    Tween::Int(
        owner, [start] { return start; },
        [label](int value) {
            if (label) label->text = std::to_string(value);
        },
        target, COUNT_STEP * static_cast<float>(coins) + COUNT_SECONDS)
        .OnComplete([self, end = std::move(end)] {
            if (end) end();
            // Tested after `end`, which may have destroyed this component.
            if (self) self->isSePlay = false;
        });
}

}  // namespace tt
