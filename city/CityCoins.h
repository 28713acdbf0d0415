#pragma once
// The coin amounts the city pays: the upgrade levels' coin factor times a base amount,
// rounded up.
namespace tt {

class GameManager;

class CityCoins {
public:
    /// ⌈status_getCoin × baseCoins⌉. Without an upgrade manager the factor is 1, with one
    /// error line per controller.
    static int PaidAmount(GameManager& gm, int baseCoins);
};

}  // namespace tt
