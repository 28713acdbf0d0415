#pragma once
// The title screen: the balance, a pulsing tap hint and a tap anywhere that opens the
// fire-type selection; on every arrival, the login reward after an absence.
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Locale.h"
#include "platform/tween/Sequence.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/ChoisedFireUI.h"
#include "ui/RewardCoin.h"
#include "ui/RewardUI.h"
#include "upgrades/LevelUpManager.h"

namespace tt {

class TitleUI : public Component {
    TT_COMPONENT(TitleUI)
public:
    /// The full-screen tap area.
    Ref<Button> panel;
    /// The balance: a plain number, which the title's RewardCoin counts up.
    Ref<Text> coinText;
    /// The tap hint that pulses.
    Ref<GameObject> tapText;
    Ref<RewardUI> rewardUI;
    Ref<ChoisedFireUI> choisedFireUI;
    Ref<LevelUpManager> levelUpManager;
    Ref<AudioSource> toChoisedMenuSE;
    /// Minutes of absence before a reward is offered, and at which it reaches its cap.
    int32_t rewardMinutes = 15;
    int32_t rewardMaxMinutes = 360;
    /// The capped base reward in coins.
    int32_t rewardMaxValue = 1200;
    /// The hint's pulse, made once.
    Sequence sequence;

    /// The close slot of the consent dialog on show; empty while none is.
    std::function<void()> privacyPolicyHideAction;
    /// Which dialog is on show: with terms of service, or the privacy policy alone.
    bool privacyPolicyWithTerms = false;

    template <class V>
    void Fields(V& v) {
        v("panel", panel);
        v("coinText", coinText);
        v("tapText", tapText);
        v("rewardUI", rewardUI);
        v("choisedFireUI", choisedFireUI);
        v("toChoisedMenuSE", toChoisedMenuSE);
        v("rewardMinutes", rewardMinutes);
        v("rewardMaxMinutes", rewardMaxMinutes);
        v("rewardMaxValue", rewardMaxValue);
    }

    void Awake() override;

    void Show();
    /// The login reward check, on every arrival at the title.
    void ShowRewardUI();
    /// Opens a consent dialog whose closing runs `end`.
    void ShowPrivacyPolicyDialog(bool isTermsofService, std::function<void()> end);
    /// The open consent dialog was accepted and closed.
    void ClosePrivacyPolicyDialog();
    /// The tap on the title that opens the fire-type selection.
    void OnPanelClick();

    /// The base reward (before the coin level's factor) for an absence of `elapsedSeconds`;
    /// 0 below rewardMinutes.
    int64_t BaseReward(int64_t elapsedSeconds) const;

private:
    void Initialize();
    void RewaredGet(int64_t getCoin);
    void Collect(int reward);
    /// "LoginTime" as stored, or nothing (logged) when it is not the culture's form.
    std::optional<LocalDateTime> StoredLoginTime(const std::string& text) const;
    static void StoreLoginTime(const LocalDateTime& time);
};

}  // namespace tt
