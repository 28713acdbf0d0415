#include "ui/TitleUI.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "game/GameManager.h"
#include "game/SaveStore.h"
#include "platform/analytics/Analytics.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/WallClock.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/tween/Tween.h"
#include "services/PrivacyPolicyDialog.h"
#include "ui/ScreenCheck.h"

namespace tt {

TT_REGISTER_COMPONENT(TitleUI);

namespace {
constexpr float PULSE_SCALE = 1.2f;
constexpr float PULSE_SECONDS = 0.5f;
}  // namespace

void TitleUI::Awake() {
    // The selection is another screen of the scene; a title laid out on its own finds it there.
    if (!choisedFireUI && scene()) choisedFireUI = scene()->FindObjectOfType<ChoisedFireUI>(true);
    ScreenCheck::ReportMissing(*this, {{"panel", static_cast<bool>(panel)},
                                       {"coinText", static_cast<bool>(coinText)},
                                       {"tapText", static_cast<bool>(tapText)},
                                       {"rewardUI", static_cast<bool>(rewardUI)},
                                       {"choisedFireUI", static_cast<bool>(choisedFireUI)},
                                       {"toChoisedMenuSE", static_cast<bool>(toChoisedMenuSE)}});
}

void TitleUI::Show() {
    log::Info("{}.Show()", TYPE_NAME);
    gameObject()->SetActive(true);
    Initialize();
}

void TitleUI::Initialize() {
    log::Info("{}.Initialize()", TYPE_NAME);
    GameManager* gm = GameManager::Instance();
    levelUpManager = gm ? gm->levelUpManager : Ref<LevelUpManager>();
    if (coinText && gm) coinText->text = Locale::ReplaceDigitRuns(coinText->text, std::to_string(gm->haveCoin));
    Ref<TitleUI> self = this;
    if (panel)
        panel->onClick.SetListener([self] {
            if (self) self->OnPanelClick();
        });
    // Made once: it keeps running while the title is hidden and shown again.
    if (!sequence.IsActive() && tapText) {
        Transform& t = tapText->transform;
        sequence = Sequence::Create(*scene())
                       .Append(Tween::Scale(t, PULSE_SCALE, PULSE_SECONDS))
                       .Append(Tween::Scale(t, 1.0f, PULSE_SECONDS))
                       .SetLoops(-1, LoopType::Restart);
    }
}

void TitleUI::OnPanelClick() {
    Analytics::Get().GameStart();
    Analytics::Get().LevelStart("stage");
    if (choisedFireUI) choisedFireUI->Show({});
    if (GameManager* gm = GameManager::Instance()) gm->PlaySe(toChoisedMenuSE.get());
}

void TitleUI::ShowPrivacyPolicyDialog(bool isTermsofService, std::function<void()> end) {
    privacyPolicyWithTerms = isTermsofService;
    privacyPolicyHideAction = std::move(end);
    Ref<TitleUI> self = this;
    if (scene()) {
        PrivacyPolicyDialog::Open(*scene(), isTermsofService, [self] {
            if (self) self->ClosePrivacyPolicyDialog();
        });
    }
}

void TitleUI::ClosePrivacyPolicyDialog() {
    std::function<void()> end = std::move(privacyPolicyHideAction);
    privacyPolicyHideAction = nullptr;
    if (end) end();
}

// ---- The login reward --------------------------------------------------------------------

void TitleUI::StoreLoginTime(const LocalDateTime& time) {
    SaveStore::Get().SetString(GameManager::SAVE_DATA_LOGIN_TIME, Locale::FormatGeneralDateTime(time));
}

std::optional<LocalDateTime> TitleUI::StoredLoginTime(const std::string& text) const {
    std::optional<LocalDateTime> time = Locale::ParseGeneralDateTime(text);
    if (!time)
        log::Error("TitleUI: the stored \"{}\" \"{}\" is not a date and time of culture \"{}\"; the absence counts "
                   "from now",
                   GameManager::SAVE_DATA_LOGIN_TIME, text, Locale::CultureName());
    return time;
}

int64_t TitleUI::BaseReward(int64_t elapsedSeconds) const {
    if (elapsedSeconds < int64_t{rewardMinutes} * 60 || rewardMaxMinutes <= 0) return 0;
    const int64_t minutes = elapsedSeconds / 60;
    return int64_t{rewardMaxValue} * std::min<int64_t>(minutes, rewardMaxMinutes) / rewardMaxMinutes;
}

void TitleUI::ShowRewardUI() {
    // Without its panel there is no reward to offer, and no absence is counted towards one.
    if (!rewardUI) return;
    Store& store = SaveStore::Get();
    const LocalDateTime now = WallClock::Now();
    const std::string stored = store.GetString(GameManager::SAVE_DATA_LOGIN_TIME, "");
    const std::optional<LocalDateTime> last = stored.empty() ? std::nullopt : StoredLoginTime(stored);
    if (!last) {
        StoreLoginTime(now);
        return;
    }
    store.Flush();
    // A stored time later than now (the clock moved back) gives nothing and stays, so the
    // absence counts again once the clock passes it.
    const int64_t elapsed = now.SecondsSince(*last);
    if (elapsed < int64_t{rewardMinutes} * 60) return;
    RewaredGet(BaseReward(elapsed));
}

void TitleUI::RewaredGet(int64_t getCoin) {
    // The first arrival comes before Show has taken the manager: ask the controller.
    GameManager* gm = GameManager::Instance();
    const LevelUpManager* levels = gm ? gm->levelUpManager.get() : nullptr;
    const float ratio = levels ? levels->status_rewardCoinRatio() : 1.0f;
    const float scaled = static_cast<float>(getCoin) * ratio;
    const int reward = static_cast<int>(std::clamp(std::ceil(scaled), 0.0f, 2.0e9f));
    Ref<TitleUI> self = this;
    if (rewardUI)
        rewardUI->SetReward(reward, [self](int collected) {
            if (self) self->Collect(collected);
        });
}

void TitleUI::Collect(int reward) {
    if (RewardCoin* coins = GetComponent<RewardCoin>()) coins->AddRewardCoin(reward, transform().position(), {});
    StoreLoginTime(WallClock::Now());
    GameManager* gm = GameManager::Instance();
    if (gm) gm->CoinGet(reward, true);
    Store& store = SaveStore::Get();
    // The balance goes in the same flush as the time it was paid at: a quit here loses neither.
    if (gm) store.SetInt(GameManager::SAVE_DATA_HAVE_COIN, gm->haveCoin);
    store.Flush();
}

}  // namespace tt
