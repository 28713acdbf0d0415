#pragma once
// The HUD of the main game: its four-state machine, the slots the game controller fills and
// the numbers it shows. Buttons, labels and slides come with the 2D layer; the labels' texts
// are kept here.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "ui/BreakTargetNum.h"
#include "ui/BreakegeRatioGauge.h"
#include "upgrades/LevelUpManager.h"
#include "weapons/FireType.h"

namespace tt {

class MainGameUI : public Component {
    TT_COMPONENT(MainGameUI)
public:
    enum class UI_State : int32_t { PowerUp = 0, Snipe = 1, Fire = 2, Wait = 3 };

    float tapToNextFlashingSpan = 0.5f;
    float openCloseAnimDuration = 0.3f;
    Ref<GameObject> footerBG;
    Ref<GameObject> headerUI;
    Ref<BreakegeRatioGauge> gauge;
    Ref<BreakTargetNum> breakTargetNumUI;
    /// The remaining-shells label's text.
    std::string remainingShellsNumText = "0";
    /// The coin label's text; its digit runs show the balance.
    std::string getCoinText = "0";
    Ref<GameObject> titleButton;
    Ref<GameObject> touchSuppress;
    Ref<LevelUpManager> levelUpManager;

    std::function<void()> fireButtonAction;
    /// Touch on the play field: screen position in pixels, and whether a shot is under way.
    std::function<void(Vec2, bool)> snipeTouchAriaAction;
    std::function<void()> toPowerUpAction;
    std::function<void()> titleButtonAction;
    /// Whether ShowTapToNext may show the hint.
    bool tapToNextFlg = true;

    template <class V>
    void Fields(V& v) {
        v("tapToNextFlashingSpan", tapToNextFlashingSpan);
        v("openCloseAnimDuration", openCloseAnimDuration);
        v("footerBG", footerBG);
        v("headerUI", headerUI);
        v("gauge", gauge);
        v("breakTargetNumUI", breakTargetNumUI);
        v("remainingShellsNumText", remainingShellsNumText);
        v("getCoinText", getCoinText);
        v("titleButton", titleButton);
        v("touchSuppress", touchSuppress);
    }

    UI_State uIState() const { return uIState_; }
    BreakegeRatioGauge* breakegeRatioGauge() const;
    BreakTargetNum* breakTargetUI() const;

    void ShowRatioGame(FireType fireType, float clearRatio, bool isAnimePlay, float animDuration,
                       std::function<void()> animEndAction);
    void ShowTargetGame(FireType fireType, std::vector<Ref<GameObject>> remainingTargetList, int allTargetNum,
                        bool isAnimePlay);
    void SwithcUIState(UI_State nextState);
    /// Refreshes the upgrade buttons for a new shot.
    void CheckPowerUpAdButton();
    void RenovatePowerUpButton();
    /// Shows the new balance and refreshes the upgrade buttons.
    void RenovateCoinAndButtonInGetCoin();
    void SetRemainingShellsNum(int remainingShellsNum);
    /// Replaces every run of digits in the coin label by `getCoin`.
    void SetHaveCoinText(int getCoin);
    void ShowTapToNext();
    void HideTapToNext();
    bool tapToNextShown() const { return tapToNextShown_; }

    /// A touch on the play field at `pointer` (the touch area's click).
    void OnSnipeTouchAria(Vec2 pointer);
    /// The fire button's click.
    void OnFireButton();
    /// The back-to-upgrades button's click.
    void OnToPowerUpButton();

private:
    void Show(FireType fireType);
    void Initalize(FireType fireType);

    UI_State uIState_ = UI_State::PowerUp;
    bool tapToNextShown_ = false;
};

template <>
struct EnumNames<MainGameUI::UI_State> {
    static constexpr const char* names[] = {"PowerUp", "Snipe", "Fire", "Wait"};
};

}  // namespace tt
