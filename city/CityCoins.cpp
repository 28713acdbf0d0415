/*
 * Works out a coin payout by scaling a base amount with the upgrade factor.
 */
#include "city/CityCoins.h"

#include <cmath>

#include "game/GameManager.h"
#include "platform/core/Log.h"

namespace tt {

int CityCoins::PaidAmount(GameManager& gm, int baseCoins) {
    float factor = 1.0f;
    if (gm.levelUpManager) {
        factor = gm.levelUpManager->status_getCoin();
    } else {
        // Remembers the last controller reported, so its further payouts stay quiet.
        static Ref<GameManager> warned;
        if (!(warned == &gm)) {
            log::Error(
                "{}: GameManager.levelUpManager is not set; coins are paid with a factor of 1",
                gm.gameObject()->name);
            warned = &gm;
        }
    }
    // A factor of 1.25 on 5 coins gives 6.25 and pays 7.
    return static_cast<int>(std::ceil(factor * static_cast<float>(baseCoins)));
}

}  // namespace tt
