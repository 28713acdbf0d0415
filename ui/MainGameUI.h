#pragma once
// The HUD of the main game: shells left, coins, the stage widget, the four upgrade buttons,
// the fire button, the touch area over the play field, the way back to the upgrades, the
// title button with its dialog and the blinking tap-to-next hint. A four-state machine that
// the game controller drives through a shot: prepared, aimed, fired, watched.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/data/Fields.h"
#include "platform/math/Math.h"
#include "platform/render/Texture.h"
#include "platform/tween/Sequence.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/BreakTargetNum.h"
#include "ui/BreakegeRatioGauge.h"
#include "ui/CheckDialog.h"
#include "ui/PowerUpButton.h"
#include "ui/ProgressCondtionUI.h"
#include "upgrades/LevelUpManager.h"
#include "weapons/FireType.h"

namespace tt {

class MainGameUI : public Component {
    TT_COMPONENT(MainGameUI)
public:
    enum class UI_State : int32_t { PowerUp = 0, Snipe = 1, Fire = 2, Wait = 3 };

    /// Panel y when hidden below the screen, in canvas units.
    static constexpr float HIDDEN_POWER_UP_BUTTON_POS_Y = -200.0f;

    /// Seconds of one fade (in or out) of the tap-to-next blink.
    float tapToNextFlashingSpan = 0.6f;
    /// Seconds of each slide of the upgrade panel and the side bars.
    float openCloseAnimDuration = 0.25f;
    Ref<GameObject> footerBG;
    Ref<GameObject> headerUI;
    Ref<BreakegeRatioGauge> gauge;
    Ref<BreakTargetNum> breakTargetNumUI;
    /// The remaining-shells label and its text. The text is kept here as well, so the HUD's
    /// logic also runs where no label is laid out.
    Ref<Text> remainingShellsNumLabel;
    std::string remainingShellsNumText = "0";
    /// The coin label and its text; the text's one run of digits shows the balance.
    Ref<Text> getCoinLabel;
    std::string getCoinText = "0";
    Ref<PowerUpButton> explosionPowerUpButton;
    Ref<PowerUpButton> explosionRadiusUpButton;
    Ref<PowerUpButton> coinUpButton;
    Ref<PowerUpButton> fireTypePowerUpButton;
    /// Side bars that slide out sideways; anchored at the canvas's left edge.
    Ref<RectTransform> rightBar;
    Ref<RectTransform> leftBar;
    /// The left bar's name and picture of the chosen fire type.
    Ref<Text> leftBarName;
    Ref<Image> leftBarIcon;
    Ref<Button> fireButton;
    Ref<Button> toPowerUpButton;
    Ref<Image> tapToNextImage;
    Ref<Button> titleButton;
    Ref<GameObject> soundButton;
    /// The touch area over the play field.
    Ref<Button> snipeTouchAria;
    /// The title button's yes/no dialog.
    Ref<CheckDialog> restartCheck;
    Ref<ProgressCondtionUI> progressUI;
    /// Holder of the upgrade buttons; slides vertically, anchored at the canvas's bottom.
    Ref<GameObject> PowerUpButtonParent;
    /// Full-screen blocker that swallows touches.
    Ref<GameObject> touchSuppress;
    Ref<LevelUpManager> levelUpManager;
    /// Fire types with a face for the fire-type upgrade button, and those faces.
    std::vector<FireType> fireTypeList;
    std::vector<Asset<Texture>> normalSprites;
    /// Index of each fire type in fireTypeList, built by every Show.
    std::map<FireType, int> fireTypeIDList;
    /// The click sound (on the title button's object) and the touch sound (on the touch area's).
    Ref<AudioSource> pushButtonSE;
    Ref<AudioSource> snipeSE;
    /// Share of refreshes that would offer an ad form; no refresh uses it yet.
    float changeAdButtonRatio = 0.5f;

    std::function<void()> fireButtonAction;
    /// Touch on the play field: window pixels (origin bottom left), and whether a shot is
    /// under way. Cleared by the city when the boss core is set off.
    std::function<void(Vec2, bool)> snipeTouchAriaAction;
    std::function<void()> toPowerUpAction;
    std::function<void()> titleButtonAction;
    /// Canvas y of the upgrade panel at creation.
    float defaultPowerUpButtonPosY = 0.0f;
    /// Whether ShowTapToNext may show the hint; cleared once the stage is decided.
    bool tapToNextFlg = true;

    template <class V>
    void Fields(V& v) {
        v("tapToNextFlashingSpan", tapToNextFlashingSpan);
        v("openCloseAnimDuration", openCloseAnimDuration);
        v("footerBG", footerBG);
        v("headerUI", headerUI);
        v("gauge", gauge);
        v("breakTargetNumUI", breakTargetNumUI);
        v("remainingShellsNumLabel", remainingShellsNumLabel);
        v("remainingShellsNumText", remainingShellsNumText);
        v("getCoinLabel", getCoinLabel);
        v("getCoinText", getCoinText);
        v("explosionPowerUpButton", explosionPowerUpButton);
        v("explosionRadiusUpButton", explosionRadiusUpButton);
        v("coinUpButton", coinUpButton);
        v("fireTypePowerUpButton", fireTypePowerUpButton);
        v("rightBar", rightBar);
        v("leftBar", leftBar);
        v("leftBarName", leftBarName);
        v("leftBarIcon", leftBarIcon);
        v("fireButton", fireButton);
        v("toPowerUpButton", toPowerUpButton);
        v("tapToNextImage", tapToNextImage);
        v("titleButton", titleButton);
        v("soundButton", soundButton);
        v("snipeTouchAria", snipeTouchAria);
        v("restartCheck", restartCheck);
        v("progressUI", progressUI);
        v("PowerUpButtonParent", PowerUpButtonParent);
        v("touchSuppress", touchSuppress);
        v("fireTypeList", fireTypeList);
        v("normalSprites", normalSprites);
        v("changeAdButtonRatio", changeAdButtonRatio);
    }

    void Awake() override;

    UI_State uIState() const { return uIState_; }
    BreakegeRatioGauge* breakegeRatioGauge() const;
    BreakTargetNum* breakTargetUI() const;

    void ShowRatioGame(FireType fireType, float clearRatio, bool isAnimePlay, float animDuration,
                       std::function<void()> animEndAction);
    void ShowTargetGame(FireType fireType, std::vector<Ref<GameObject>> remainingTargetList, int allTargetNum,
                        bool isAnimePlay);
    void ShowBreakegeRatio(float clearRatio, float breakegeRatio, bool isAnimePlay, float animDuration,
                           std::function<void()> animEndAction);
    void SetBreakegeRatio(float breakegeRatio);
    void HideBreakegeRatio();
    void HideBreakTargetNumUI();
    void ShowBreakTargetNumUI(std::vector<Ref<GameObject>> remainingTargetList, int allTargetNum, bool isAnimePlay);

    void SwithcUIState(UI_State nextState);
    /// Refreshes the upgrade buttons for a new shot (and draws the ad-offer candidate).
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
    /// Whether a blink of the hint is running.
    bool tapToNextBlinking() const { return tapToNextBlink_.IsActive(); }
    /// The general upgrade (0 power, 1 radius, 2 coin) the last refresh would offer as an ad,
    /// -1 for none.
    int adOfferCandidate() const { return adOfferCandidate_; }

    void ShowPowerUpButtons();
    void HidePowerUpButtons();
    void ShowHeaderUI();
    void HideHeaderUI();

    /// A touch on the play field at `pointer` (the touch area's click).
    void OnSnipeTouchAria(Vec2 pointer);
    /// The fire button's click.
    void OnFireButton();
    /// The back-to-upgrades button's click.
    void OnToPowerUpButton();
    /// The title button's click: asks before leaving.
    void OnTitleButton();

private:
    void Show(FireType fireType);
    void Initalize(FireType fireType);
    void InitializeButtons(FireType fireType);
    void ReplaceClickHandlers();
    void SetFireButtonInteractable(bool interactable);
    void SetTapToNextImage(bool enabled);
    void Slide(float panelY, float rightBarX, float leftBarX);
    /// The stage is cleared, or the tap that decides it has come: no way back to the title.
    bool StageDecided() const;
    void PlayPush() const;

    UI_State uIState_ = UI_State::PowerUp;
    bool tapToNextShown_ = false;
    Sequence tapToNextBlink_;
    int adOfferCandidate_ = -1;
};

template <>
struct EnumNames<MainGameUI::UI_State> {
    static constexpr const char* names[] = {"PowerUp", "Snipe", "Fire", "Wait"};
};

}  // namespace tt
