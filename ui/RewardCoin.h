#pragma once
// Coins that burst out of a point, fly into the balance's coin icon and count the balance
// label up by the award, ticking as it counts.
#include <functional>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "platform/ui/Text.h"

namespace tt {

class RewardCoin : public Component {
    TT_COMPONENT(RewardCoin)
public:
    /// Coins per 200 of the award, one more, ten at most.
    static constexpr int COIN_STEP = 200;
    static constexpr int MAX_COINS = 10;

    /// The on-screen coin icon: template of the flying coins and their destination.
    Ref<GameObject> coinObject;
    /// The balance label that counts up; it holds a plain decimal number.
    Ref<Text> coinText;
    /// The tick while counting.
    Ref<AudioSource> coinGetAudio;
    /// The burst.
    Ref<AudioSource> coinGetInitAudio;
    /// Seconds between ticks.
    float sePlayFrequency = 0.08f;
    /// Seconds since the last tick.
    float totalTime = 0.0f;
    /// The count is running.
    bool isSePlay = false;

    template <class V>
    void Fields(V& v) {
        v("coinObject", coinObject);
        v("coinText", coinText);
        v("coinGetAudio", coinGetAudio);
        v("coinGetInitAudio", coinGetInitAudio);
        v("sePlayFrequency", sePlayFrequency);
    }

    void Awake() override;
    void Start() override;
    void Update() override;

    /// Flies the coins of `getCoin` from `position` (a point of the 2D layer's world, in window
    /// pixels) and counts the label up by it; `end` runs when the count ends, at once when
    /// there is nothing to count.
    void AddRewardCoin(int getCoin, Vec3 position, std::function<void()> end);
    /// Flying coins for an award.
    static int CoinCount(int getCoin);

private:
    void StartCount(int getCoin, int coins, std::function<void()> end);
};

}  // namespace tt
