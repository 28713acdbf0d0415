/*
 * Runs the screen shown during a stage. ShowRatioGame or ShowTargetGame leaves one of two goal
 * displays visible, then Show resets the buttons, handlers and hint and enters the PowerUp state.
 * From there SwithcUIState moves between four states by sliding the upgrade panel and bars and
 * switching header and footer. Clicks end in actions set from outside. tapToNextFlg ties the parts
 * together: Show sets it, HideTapToNext clears it, and once it is cleared the stage counts as
 * decided and the title button no longer opens its dialog.
 */
#include "ui/MainGameUI.h"

#include <algorithm>
#include <string>
#include <utility>

#include "game/GameManager.h"
#include "game/GameRandom.h"
#include "platform/core/Locale.h"
#include "platform/core/Log.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/input/Input.h"
#include "platform/tween/Tween.h"
#include "ui/ScreenCheck.h"
#include "ui/UiMotion.h"

namespace tt {

TT_REGISTER_COMPONENT(MainGameUI);

namespace {
constexpr float HIDDEN_RIGHT_BAR_X = 1.5f;  // screen widths
constexpr float HIDDEN_LEFT_BAR_X = -0.5f;
}  // namespace

void MainGameUI::Awake() {
    ScreenCheck::ReportMissing(*this, {
        {"footerBG", static_cast<bool>(footerBG)},
        {"headerUI", static_cast<bool>(headerUI)},
        {"gauge", static_cast<bool>(gauge)},
        {"breakTargetNumUI", static_cast<bool>(breakTargetNumUI)},
        {"remainingShellsNumLabel", static_cast<bool>(remainingShellsNumLabel)},
        {"getCoinLabel", static_cast<bool>(getCoinLabel)},
        {"explosionPowerUpButton", static_cast<bool>(explosionPowerUpButton)},
        {"explosionRadiusUpButton", static_cast<bool>(explosionRadiusUpButton)},
        {"coinUpButton", static_cast<bool>(coinUpButton)},
        {"fireTypePowerUpButton", static_cast<bool>(fireTypePowerUpButton)},
        {"rightBar", static_cast<bool>(rightBar)},
        {"leftBar", static_cast<bool>(leftBar)},
        {"leftBarName", static_cast<bool>(leftBarName)},
        {"leftBarIcon", static_cast<bool>(leftBarIcon)},
        {"fireButton", static_cast<bool>(fireButton)},
        {"toPowerUpButton", static_cast<bool>(toPowerUpButton)},
        {"tapToNextImage", static_cast<bool>(tapToNextImage)},
        {"titleButton", static_cast<bool>(titleButton)},
        {"soundButton", static_cast<bool>(soundButton)},
        {"snipeTouchAria", static_cast<bool>(snipeTouchAria)},
        {"restartCheck", static_cast<bool>(restartCheck)},
        {"progressUI", static_cast<bool>(progressUI)},
        {"PowerUpButtonParent", static_cast<bool>(PowerUpButtonParent)},
        {"touchSuppress", static_cast<bool>(touchSuppress)},
    });
    ScreenCheck::CommonLength(*this, {{"fireTypeList", fireTypeList.size()}, {"normalSprites", normalSprites.size()}});
    if (getCoinLabel) getCoinText = getCoinLabel->text;
    if (remainingShellsNumLabel) remainingShellsNumText = remainingShellsNumLabel->text;
    // The resting height is read here, before any slide has moved the panel; ShowPowerUpButtons
    // brings the panel back to it.
    if (RectTransform* panel = PowerUpButtonParent ? RectTransform::Of(*PowerUpButtonParent) : nullptr)
        defaultPowerUpButtonPosY = UiMotion::AnchoredY(*panel);
}

BreakegeRatioGauge* MainGameUI::breakegeRatioGauge() const { return gauge.get(); }

BreakTargetNum* MainGameUI::breakTargetUI() const { return breakTargetNumUI.get(); }

// ---- Stage entries -----------------------------------------------------------------------

void MainGameUI::ShowRatioGame(FireType fireType, float clearRatio, bool isAnimePlay, float animDuration,
                               std::function<void()> animEndAction) {
    // Both goal displays belong to this screen, so the one not wanted is hidden; otherwise the
    // previous stage's would stay beside the new one.
    HideBreakTargetNumUI();
    // The gauge starts from a ratio of 1, and SetBreakegeRatio moves it during the stage.
    ShowBreakegeRatio(clearRatio, 1.0f, isAnimePlay, animDuration, std::move(animEndAction));
    Show(fireType);
}

void MainGameUI::ShowTargetGame(FireType fireType, std::vector<Ref<GameObject>> remainingTargetList,
                                int allTargetNum, bool isAnimePlay) {
    HideBreakegeRatio();
    ShowBreakTargetNumUI(std::move(remainingTargetList), allTargetNum, isAnimePlay);
    Show(fireType);
}

void MainGameUI::ShowBreakegeRatio(float clearRatio, float breakegeRatio, bool isAnimePlay, float animDuration,
                                   std::function<void()> animEndAction) {
    // Without a gauge animEndAction is not called, so nothing essential should hang on it alone.
    if (!gauge) return;
    gauge->Show(clearRatio, isAnimePlay, animDuration, std::move(animEndAction));
    gauge->SetNowRatio(breakegeRatio);
}

void MainGameUI::SetBreakegeRatio(float breakegeRatio) {
    if (gauge) gauge->SetNowRatio(breakegeRatio);
}

void MainGameUI::HideBreakegeRatio() {
    if (gauge) gauge->gameObject()->SetActive(false);
}

void MainGameUI::HideBreakTargetNumUI() {
    if (breakTargetNumUI) breakTargetNumUI->gameObject()->SetActive(false);
}

void MainGameUI::ShowBreakTargetNumUI(std::vector<Ref<GameObject>> remainingTargetList, int allTargetNum,
                                      bool isAnimePlay) {
    if (breakTargetNumUI) breakTargetNumUI->ShowAndAnimation(std::move(remainingTargetList), allTargetNum, isAnimePlay);
}

void MainGameUI::Show(FireType fireType) {
    gameObject()->SetActive(true);
    Initalize(fireType);
    if (titleButton) titleButton->gameObject()->SetActive(true);
    // Opens the stage again after HideTapToNext closed the last one. Initalize hides the hint but
    // leaves this flag alone, so it has to be set here.
    tapToNextFlg = true;
}

void MainGameUI::Initalize(FireType fireType) {
    uIState_ = UI_State::PowerUp;
    GameManager* gm = GameManager::Instance();
    levelUpManager = gm ? gm->levelUpManager : Ref<LevelUpManager>();
    if (touchSuppress) touchSuppress->SetActive(false);
    fireTypeIDList.clear();
    // Types and faces pair up by index, and the shorter list sets the limit: 4 types with 3
    // sprites map the first 3. A type listed twice keeps its last index.
    const size_t faces = std::min(fireTypeList.size(), normalSprites.size());
    for (size_t i = 0; i < faces; ++i) fireTypeIDList[fireTypeList[i]] = static_cast<int>(i);
    if (PowerUpButtonParent) PowerUpButtonParent->SetActive(true);
    // Looks the face up in fireTypeIDList, so the map must be filled before this call.
    InitializeButtons(fireType);
    // Runs at each Show, which is why the handlers are set with SetListener: adding them would
    // make one click act several times after a few stages.
    ReplaceClickHandlers();
    SetTapToNextImage(false);
    if (restartCheck) restartCheck->Hide();
    SwithcUIState(UI_State::PowerUp);
    CheckPowerUpAdButton();
    pushButtonSE = titleButton ? titleButton->GetComponent<AudioSource>() : nullptr;
    snipeSE = snipeTouchAria ? snipeTouchAria->GetComponent<AudioSource>() : nullptr;
}

void MainGameUI::InitializeButtons(FireType fireType) {
    using Kind = LevelUpManager::PowerUpType;
    Ref<MainGameUI> self = this;
    // All four buttons get the same callback, so whichever calls it has the whole group redrawn,
    // not only itself.
    auto refresh = [self] {
        if (self) self->RenovatePowerUpButton();
    };
    if (explosionPowerUpButton) explosionPowerUpButton->Initialize(Kind::EXPLOSITON_POWER, refresh, nullptr);
    if (explosionRadiusUpButton) explosionRadiusUpButton->Initialize(Kind::EXPLOSION_RADIUS, refresh, nullptr);
    if (coinUpButton) coinUpButton->Initialize(Kind::GET_COIN, refresh, nullptr);
    // Stays null when the type has no face. The bar then keeps its icon, and the fire type button
    // is initialized without a new face.
    std::shared_ptr<Texture> face;
    if (auto it = fireTypeIDList.find(fireType); it != fireTypeIDList.end())
        face = normalSprites[static_cast<size_t>(it->second)].ptr;
    else if (!fireTypeIDList.empty())
        log::Error("MainGameUI ({}): fire type {} has no face in fireTypeList; the button keeps its face",
                   ScreenCheck::PathOf(*gameObject()), static_cast<int>(fireType));
    if (face && leftBarIcon) leftBarIcon->SetSprite(face);
    GameManager* gm = GameManager::Instance();
    if (leftBarName && gm && gm->fireTypeManager) leftBarName->text = gm->fireTypeManager->GetFireTypeName(fireType);
    if (fireTypePowerUpButton)
        fireTypePowerUpButton->Initialize(LevelUpManager::GetFireTypeUniquePowerUp(fireType), refresh, std::move(face));
}

void MainGameUI::ReplaceClickHandlers() {
    Ref<MainGameUI> self = this;
    if (fireButton)
        fireButton->onClick.SetListener([self] {
            if (self) self->OnFireButton();
        });
    if (snipeTouchAria)
        snipeTouchAria->onClick.SetListener([self] {
            if (self) self->OnSnipeTouchAria(Vec2(Input::mousePosition()));
        });
    if (toPowerUpButton)
        toPowerUpButton->onClick.SetListener([self] {
            if (self) self->OnToPowerUpButton();
        });
    if (titleButton)
        titleButton->onClick.SetListener([self] {
            if (self) self->OnTitleButton();
        });
}

// ---- Buttons -----------------------------------------------------------------------------

void MainGameUI::PlayPush() const {
    if (GameManager* gm = GameManager::Instance()) gm->PlaySe(pushButtonSE.get());
}

void MainGameUI::OnSnipeTouchAria(Vec2 pointer) {
    if (GameManager* gm = GameManager::Instance()) gm->PlaySe(snipeSE.get());
    // True in Fire and Wait, false in PowerUp and Snipe. The receiver gets this with the pointer
    // and decides what the touch means.
    const bool isFireNow = uIState_ == UI_State::Fire || uIState_ == UI_State::Wait;
    if (snipeTouchAriaAction) snipeTouchAriaAction(pointer, isFireNow);
}

void MainGameUI::OnFireButton() {
    if (fireButtonAction) fireButtonAction();
}

void MainGameUI::OnToPowerUpButton() {
    PlayPush();
    // The state changes before the action runs, so toPowerUpAction already finds the screen in
    // PowerUp.
    SwithcUIState(UI_State::PowerUp);
    if (toPowerUpAction) toPowerUpAction();
}

// True from HideTapToNext until the next Show, or while the manager reports the game as ended.
// Without a manager the flag alone decides.
bool MainGameUI::StageDecided() const {
    GameManager* gm = GameManager::Instance();
    return !tapToNextFlg || (gm && gm->isGameEnded);
}

void MainGameUI::OnTitleButton() {
    PlayPush();
    // Leaving now would put a pending result over the title.
    if (StageDecided() || !restartCheck) return;
    Ref<MainGameUI> self = this;
    // The first function runs on a yes, the second on a no. Time passes while the dialog is open,
    // so the yes checks again whether the stage has been decided.
    restartCheck->Show(
        [self] {
            if (!self) return;
            self->PlayPush();
            if (self->StageDecided()) return;  // a dialog opened before the decision only closes
            // Initalize turns this off again when the next stage is shown.
            if (self->touchSuppress) self->touchSuppress->SetActive(true);
            GameManager* gm = GameManager::Instance();
            auto leave = [self] {
                // A clear reached during the walk wins: its result comes instead.
                if (!self || self->StageDecided()) return;
                if (self->titleButtonAction) self->titleButtonAction();
            };
            // The progress display is given leave to call, so the title waits for its walk.
            // Without that display leave runs at once.
            if (self->progressUI)
                self->progressUI->ShowReset(gm ? gm->progressCondtion : 0, leave);
            else
                leave();
        },
        [self] {
            if (self) self->PlayPush();
        });
}

// ---- States and slides -------------------------------------------------------------------

void MainGameUI::SwithcUIState(UI_State nextState) {
    uIState_ = nextState;
    // Each row applies its steps in an order that leaves the fire button as the state wants:
    // a slide out makes it interactable, the header shown makes it not.
    switch (nextState) {
        case UI_State::PowerUp:
            if (footerBG) footerBG->SetActive(true);
            // No step here makes the fire button interactable, and ShowHeaderUI turns it off, so
            // it cannot be pressed while upgrades are shown.
            ShowPowerUpButtons();
            ShowHeaderUI();
            break;
        case UI_State::Snipe:
            if (footerBG) footerBG->SetActive(true);
            // This makes the fire button interactable, and HideHeaderUI does not touch it, so it
            // stays pressable in Snipe and Fire.
            HidePowerUpButtons();
            HideHeaderUI();
            break;
        case UI_State::Fire:
            if (footerBG) footerBG->SetActive(false);
            HidePowerUpButtons();
            HideHeaderUI();
            break;
        case UI_State::Wait:
            if (footerBG) footerBG->SetActive(false);
            // The slide out turns the fire button on and ShowHeaderUI turns it off again. In the
            // opposite order it would stay pressable during Wait.
            HidePowerUpButtons();
            ShowHeaderUI();
            break;
    }
}

void MainGameUI::ShowPowerUpButtons() {
    // The open layout puts the right bar at one full screen width and the left bar at 0.
    Slide(defaultPowerUpButtonPosY, UiMotion::ScreenWidth(*gameObject()), 0.0f);
    SetTapToNextImage(false);
}

void MainGameUI::HidePowerUpButtons() {
    SetFireButtonInteractable(true);
    // The width is read at each slide, so the bars follow the current screen. At a width of 1080
    // the right bar goes to 1620 and the left bar to -540.
    const float width = UiMotion::ScreenWidth(*gameObject());
    Slide(HIDDEN_POWER_UP_BUTTON_POS_Y, HIDDEN_RIGHT_BAR_X * width, HIDDEN_LEFT_BAR_X * width);
}

void MainGameUI::Slide(float panelY, float rightBarX, float leftBarX) {
    // A new slide leaves a running one alone: tweens advance in the order they were made, so
    // the later one has the last word each frame and at the end.
    RectTransform* panel = PowerUpButtonParent ? RectTransform::Of(*PowerUpButtonParent) : nullptr;
    if (!panel && !rightBar && !leftBar) return;
    Sequence s = Sequence::Create(*scene());
    // The first part that exists is appended and the others join it, so all move at once. The flag
    // lets any part be missing: without a panel the right bar becomes the first.
    bool first = true;
    auto add = [&](TweenHandle t) {
        if (first) s.Append(t); else s.Join(t);
        first = false;
    };
    if (panel) add(UiMotion::MoveAnchoredY(*panel, panelY, openCloseAnimDuration));
    if (rightBar) add(UiMotion::MoveAnchoredX(*rightBar, rightBarX, openCloseAnimDuration));
    if (leftBar) add(UiMotion::MoveAnchoredX(*leftBar, leftBarX, openCloseAnimDuration));
}

void MainGameUI::ShowHeaderUI() {
    SetFireButtonInteractable(false);
    if (headerUI) headerUI->SetActive(true);
    if (titleButton) titleButton->gameObject()->SetActive(true);
    if (soundButton) soundButton->SetActive(true);
}

void MainGameUI::HideHeaderUI() {
    if (headerUI) headerUI->SetActive(false);
    if (titleButton) titleButton->gameObject()->SetActive(false);
    if (soundButton) soundButton->SetActive(false);
}

void MainGameUI::SetFireButtonInteractable(bool interactable) {
    if (fireButton) fireButton->interactable = interactable;
}

// ---- Upgrade buttons ---------------------------------------------------------------------

void MainGameUI::CheckPowerUpAdButton() {
    std::vector<int> candidates;
    int index = 0;
    // The index counts missing and affordable buttons too, so a candidate names a fixed place: 0
    // power, 1 radius, 2 coins. If only radius and coins fall short, the list is 1 and 2 and the
    // draw picks one of them. The fire type button never takes part.
    for (const Ref<PowerUpButton>& b : {explosionPowerUpButton, explosionRadiusUpButton, coinUpButton}) {
        if (b && !b->isEnough()) candidates.push_back(index);
        ++index;
    }
    // Drawn even though no button takes the ad form: seeded runs keep their sequence of draws.
    adOfferCandidate_ = candidates.empty()
                            ? -1
                            : candidates[static_cast<size_t>(GameRandom::Range(0, static_cast<int>(candidates.size())))];
    RenovatePowerUpButton();
}

void MainGameUI::RenovatePowerUpButton() {
    for (const Ref<PowerUpButton>& b : {explosionPowerUpButton, explosionRadiusUpButton, coinUpButton, fireTypePowerUpButton})
        if (b) b->CheckAndSetButtonVisual(false, false);
}

void MainGameUI::RenovateCoinAndButtonInGetCoin() {
    // Without a manager the coin text stays as it was, but the buttons are still redrawn.
    if (GameManager* gm = GameManager::Instance()) SetHaveCoinText(gm->haveCoin);
    RenovatePowerUpButton();
}

// ---- Labels ------------------------------------------------------------------------------

void MainGameUI::SetRemainingShellsNum(int remainingShellsNum) {
    remainingShellsNumText = std::to_string(remainingShellsNum);
    if (remainingShellsNumLabel) remainingShellsNumLabel->text = remainingShellsNumText;
}

void MainGameUI::SetHaveCoinText(int getCoin) {
    // The label is read again first, so words changed elsewhere since the last call are kept. Only
    // the digits are replaced: with 45 coins, a label reading x 120 becomes x 45.
    if (getCoinLabel) getCoinText = getCoinLabel->text;
    getCoinText = Locale::ReplaceDigitRuns(getCoinText, std::to_string(getCoin));
    if (getCoinLabel) getCoinLabel->text = getCoinText;
}

// ---- Tap-to-next hint --------------------------------------------------------------------

void MainGameUI::SetTapToNextImage(bool enabled) {
    // One blink at a time: each shot would otherwise leave an endless one running.
    tapToNextBlink_.Kill();
    tapToNextShown_ = enabled;
    if (!tapToNextImage) return;
    tapToNextImage->SetEnabled(enabled);
    // Alpha 0 makes the hint start invisible when enabled; the blink of ShowTapToNext then fades
    // it in.
    tapToNextImage->color = {1, 1, 1, 0};
}

void MainGameUI::ShowTapToNext() {
    // Once HideTapToNext has run, later calls do nothing until the next Show.
    if (!tapToNextFlg) return;
    SetTapToNextImage(true);
    if (!tapToNextImage) return;
    Image* image = tapToNextImage.get();
    auto get = [image] { return image->color; };
    auto set = [image](Color c) { image->color = c; };
    // One round fades in and then out, each over tapToNextFlashingSpan, and repeats without end.
    // It finishes at alpha 0, where it began, so the restart makes no jump. The handle has to be
    // kept, as SetTapToNextImage stops the blink through it.
    tapToNextBlink_ = Sequence::Create(*scene())
                          .Append(Tween::Fade(image, get, set, 1.0f, tapToNextFlashingSpan))
                          .Append(Tween::Fade(image, get, set, 0.0f, tapToNextFlashingSpan))
                          .SetLoops(-1, LoopType::Restart);
}

void MainGameUI::HideTapToNext() {
    SetTapToNextImage(false);
    // More than hiding the hint: from here StageDecided is true, so a dialog still open can no
    // longer lead to the title.
    tapToNextFlg = false;
}

}  // namespace tt
