/*
 * Switches between title, game and result: the wanted layer is opened through its own method and
 * the other two are hidden. Game and result data pass straight through, while callbacks are moved
 * into the layer or gauge that holds them. An unset layer is skipped and the rest still switch.
 * Apart from this, a listener held from Start to OnDestroy flips the debug tools.
 */
#include "ui/UIManager.h"

#include "platform/data/ComponentRegistry.h"
#include "platform/input/AppEvents.h"
#include "ui/BreakegeRatioGauge.h"
#include "ui/DebugMenu.h"
#include "ui/MainGameUI.h"
#include "ui/ResultUI.h"
#include "ui/TitleUI.h"

namespace tt {

TT_REGISTER_COMPONENT(UIManager);

void UIManager::Start() {
    // Applied before listening, so the start setting overrides whatever active state the object
    // came with.
    SetDebugToolsShown(showDebugToolsAtStart);
    Ref<UIManager> self = this;
    debugToggleListener_ = AppEvents::OnDebugToggle([self] {
        if (self) self->SetDebugToolsShown(!self->debugToolsShown());
    });
}

void UIManager::OnDestroy() {
    // 0 means no listener is held, so destruction before Start removes nothing, and the reset
    // below prevents a second removal.
    if (debugToggleListener_) AppEvents::Remove(debugToggleListener_);
    debugToggleListener_ = 0;
}

DebugMenu* UIManager::debugMenu() const {
    return debugTools ? debugTools->GetComponentInChildren<DebugMenu>(true) : nullptr;
}

bool UIManager::debugToolsShown() const { return debugTools && debugTools->activeSelf(); }

void UIManager::SetDebugToolsShown(bool shown) {
    if (debugTools) debugTools->SetActive(shown);
}

// Accepts null, so title() and main() can be passed without checking that the layer is set.
void UIManager::SetLayerActive(Component* layer, bool active) {
    if (layer) layer->gameObject()->SetActive(active);
}

void UIManager::ShowTitle() {
    if (titleUI) titleUI->Show();
    SetLayerActive(main(), false);
    if (resultUI) resultUI->Hide();
}

void UIManager::ShowRatioMainGame(FireType fireType, float clearRatio, bool isAnimePlay, float animDuration,
                                  std::function<void()> animEndAction, std::function<void()> clearAction) {
    // Without a maingameUI both callbacks are dropped unrun, so nothing that waits for the
    // animation's end or the clear will be called. Without a gauge only clearAction is lost.
    if (maingameUI) {
        maingameUI->ShowRatioGame(fireType, clearRatio, isAnimePlay, animDuration, std::move(animEndAction));
        if (BreakegeRatioGauge* gauge = maingameUI->breakegeRatioGauge()) gauge->clearAction = std::move(clearAction);
    }
    SetLayerActive(title(), false);
    if (resultUI) resultUI->Hide();
}

void UIManager::ShowTargetMainGame(FireType fireType, std::vector<Ref<GameObject>> remainingTargetList,
                                   int allTargetNum, bool isAnimePlay) {
    if (maingameUI) maingameUI->ShowTargetGame(fireType, std::move(remainingTargetList), allTargetNum, isAnimePlay);
    SetLayerActive(title(), false);
    if (resultUI) resultUI->Hide();
}

void UIManager::StoreResultCallbacks(std::function<void()> next, std::function<void(bool)> end) {
    if (!resultUI) return;
    // Both slots are overwritten for every result, so an empty function clears what the previous
    // result left there.
    resultUI->onNext = std::move(next);
    resultUI->onEnd = std::move(end);
}

void UIManager::ShowRatioResult(float clearRatio, float remainingRatio, int getCoinInGame,
                                std::function<void()> next, std::function<void(bool)> end) {
    if (resultUI) resultUI->ShowRatioResult(clearRatio, remainingRatio, getCoinInGame, false);
    // Stored after the show call, so whatever that call does to the slots, the new callbacks are
    // in place when this method returns.
    StoreResultCallbacks(std::move(next), std::move(end));
    SetLayerActive(title(), false);
    SetLayerActive(main(), false);
}

void UIManager::ShowTargetResult(int allTargetNum, int breakTargetNum, int getCoinInGame,
                                 std::function<void()> next, std::function<void(bool)> end, bool isBossStage) {
    if (resultUI) resultUI->ShowTargetResult(allTargetNum, breakTargetNum, getCoinInGame, isBossStage);
    StoreResultCallbacks(std::move(next), std::move(end));
    SetLayerActive(title(), false);
    SetLayerActive(main(), false);
}

}  // namespace tt
