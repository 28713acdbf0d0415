/*
 * Links one upgrade button to the level manager and the coin balance. Initialize sets the type,
 * finds the manager and installs the click handler, so it has to come before any refresh or press.
 * A press asks the manager for the upgrade, plays the bounce, redraws price and level from the
 * manager's new state, and then calls the owner's callback.
 */
#include "ui/PowerUpButton.h"

#include <string>

#include "game/GameManager.h"
#include "platform/analytics/Analytics.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"
#include "ui/ScreenCheck.h"

namespace tt {

TT_REGISTER_COMPONENT(PowerUpButton);

void PowerUpButton::Awake() {
    ScreenCheck::ReportMissing(*this, {{"button", static_cast<bool>(button)},
                                       {"buttonImage", static_cast<bool>(buttonImage)},
                                       {"costText", static_cast<bool>(costText)},
                                       {"costCoinIcon", static_cast<bool>(costCoinIcon)},
                                       {"levelText", static_cast<bool>(levelText)},
                                       {"adIcon", static_cast<bool>(adIcon)},
                                       {"max", static_cast<bool>(max)}});
}

void PowerUpButton::Initialize(PowerUpType type, std::function<void()> end, std::shared_ptr<Texture> buttonSprite) {
    powerUpType = type;
    GameManager* gm = GameManager::Instance();
    levelUpManager = gm ? gm->levelUpManager : Ref<LevelUpManager>();
    // The button's own face is the fallback; with neither picture the image keeps what it has.
    if (!buttonSprite) buttonSprite = faceSprite.ptr;
    if (buttonSprite && buttonImage) buttonImage->SetSprite(std::move(buttonSprite));
    Ref<PowerUpButton> self = this;
    if (button)
        button->onClick.SetListener([self, end = std::move(end)] {
            if (!self) return;
            self->ButtonOnClick();
            // Runs after the upgrade and the first refresh, so a refresh made by the callback
            // already sees the new level.
            if (end) end();
        });
    powerUpSE = GetComponent<AudioSource>();
}

bool PowerUpButton::isEnough() const {
    GameManager* gm = GameManager::Instance();
    if (!gm || !levelUpManager) return false;
    // The balance is widened so that a price beyond the range of int still compares correctly.
    return int64_t{gm->haveCoin} >= levelUpManager->GetPrice(powerUpType);
}

void PowerUpButton::ButtonOnClick() {
    GameManager* gm = GameManager::Instance();
    if (gm) gm->PlaySe(powerUpSE.get());
    if (levelUpManager) levelUpManager->LevelCheckAndUp(powerUpType);
    PlayPushAnim();
    CheckAndSetButtonVisual(false, false);
}

void PowerUpButton::CheckAndSetButtonVisual(bool /*mayBeAd*/, bool /*buttonTypeReset*/) {
    if (!levelUpManager) return;
    SetButtonVisual(isEnough(), levelUpManager->GetCost(powerUpType), levelUpManager->GetLevel(powerUpType), false,
                    false);
}

void PowerUpButton::SetButtonVisual(bool enough, int64_t cost, int level, bool /*mayBeAd*/,
                                    bool /*buttonTypeReset*/) {
    if (levelUpManager && levelUpManager->IsMaxLevel(powerUpType)) {
        // The first refresh at the maximum keeps the previous look; a press that reaches it
        // refreshes twice in its frame, so there the look changes at once.
        if (isMaxVisual) {
            SwitchButtonType(false);
            if (button) button->interactable = false;
            if (costText) costText->text = "---";
            if (levelText) levelText->text = "";
            if (max) max->SetActive(true);
        }
        isMaxVisual = true;
        return;
    }
    if (max) max->SetActive(false);
    // Dropping below the maximum restarts the count, so the next arrival there again needs two
    // refreshes to change the look.
    isMaxVisual = false;
    // A cost of 30 at level 4 shows 120. The affordability test uses GetPrice instead, so a change
    // of pricing has to keep the two in step.
    if (costText) costText->text = std::to_string(cost * level);
    if (levelText) levelText->text = "Lvl " + std::to_string(level);
    if (button) button->interactable = enough;
}

void PowerUpButton::SwitchButtonType(bool isAd) {
    if (isAd)
        Analytics::Get().AdOffer(true, AdNetwork::Platform, std::nullopt,
                                 {{"power", costText ? costText->text : std::string()}});
    // The price with its coin and the ad icon exclude each other.
    if (costText) costText->gameObject()->SetActive(!isAd);
    if (costCoinIcon) costCoinIcon->gameObject()->SetActive(!isAd);
    if (adIcon) adIcon->gameObject()->SetActive(isAd);
}

void PowerUpButton::PlayPushAnim() {
    Transform& t = transform();
    // The bounce takes levelUpAnimDuration in all: at 0.5 it grows for 0.05 seconds and settles
    // for 0.45. The target sizes are absolute, so quick presses do not add up to a larger button.
    Sequence::Create()
        .Append(Tween::Scale(t, 1.2f, 0.1f * levelUpAnimDuration))
        .Append(Tween::Scale(t, 1.0f, 0.9f * levelUpAnimDuration));
}

}  // namespace tt
