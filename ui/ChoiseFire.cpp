/*
 * Lets the player step through the owned fire types on a sliding strip. Initialize comes first: it
 * fills haveFireList, finds the scroll view and wires the buttons. A press changes
 * choiceFireTypeNumber and calls ScrollStart, which sets the two ends of a slide that Update then
 * carries out frame by frame.
 */
#include "ui/ChoiseFire.h"

#include <algorithm>

#include "game/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "weapons/FireTypeManager.h"

namespace tt {

TT_REGISTER_COMPONENT(ChoiseFire);

FireType ChoiseFire::choiseFireType() const {
    const auto i = static_cast<size_t>(choiceFireTypeNumber);
    // An empty list or an index outside it yields NONE_OR_NUM.
    return choiceFireTypeNumber >= 0 && i < haveFireList.size() ? haveFireList[i] : FireType::NONE_OR_NUM;
}

void ChoiseFire::Initialize() {
    GameManager* gm = GameManager::Instance();
    haveFireList.clear();
    if (gm && gm->fireTypeManager) haveFireList = gm->fireTypeManager->GetHaveFireTypeList(gm->clearCount);
    const int k = Owned();
    // The order matters: with nothing owned the index first becomes -1, and the next line brings
    // it back to 0.
    if (choiceFireTypeNumber >= k) choiceFireTypeNumber = k - 1;
    if (choiceFireTypeNumber < 0) choiceFireTypeNumber = 0;
    if (contentsParent) {
        const auto& slots = contentsParent->gameObject()->children();
        for (size_t i = 0; i < slots.size(); ++i) slots[i]->SetActive(static_cast<int>(i) < k);
    }
    const RectTransform* own = GetComponent<RectTransform>();
    const float strip = contentsParent ? contentsParent->rect().width : 0.0f;
    scrollRangeRatio = strip > 0.0f && own ? (own->rect().width + strip) / strip : 1.0f;
    scrollRect = GetComponent<ScrollRect>();
    Ref<ChoiseFire> self = this;
    if (rightButton)
        rightButton->onClick.SetListener([self] {
            if (!self || self->choiceFireTypeNumber >= self->Owned() - 1) return;
            ++self->choiceFireTypeNumber;
            self->ScrollStart();
        });
    if (leftButton)
        leftButton->onClick.SetListener([self] {
            if (!self || self->choiceFireTypeNumber <= 0) return;
            --self->choiceFireTypeNumber;
            self->ScrollStart();
        });
    if (scrollRect) scrollRect->SetHorizontalNormalizedPosition(0.0f);
    buttonPushAudio = GetComponent<AudioSource>();
    Setting();
}

float ChoiseFire::PositionOf(int index) const {
    const float k = static_cast<float>(std::max(Owned(), 1));
    // The ratio spreads the entries' midpoints around 0.5. With four entries, index 0 gives 0.125
    // at ratio 1 and about 0.03 at ratio 1.25; a single entry stays at 0.5.
    return scrollRangeRatio * (0.5f / k + static_cast<float>(index) / k - 0.5f) + 0.5f;
}

void ChoiseFire::Setting() {
    if (!scrollRect) return;
    ButtonSetting();
    scrollRect->SetHorizontalNormalizedPosition(PositionOf(choiceFireTypeNumber));
    // A progress of 1 means no slide is running, so this also ends one under way.
    timeCount = 1.0f;
}

void ChoiseFire::ScrollStart() {
    if (!scrollRect) return;
    ButtonSetting();
    // Starting from the current position lets a press during a slide carry on without a jump.
    scrollInitPos = scrollRect->horizontalNormalizedPosition();
    scrollEndPos = PositionOf(choiceFireTypeNumber);
    timeCount = 0.0f;
    if (GameManager* gm = GameManager::Instance()) gm->PlaySe(buttonPushAudio.get());
}

void ChoiseFire::Update() {
    if (timeCount >= 1.0f || !scrollRect) return;
    timeCount += scene()->time().deltaTime * scrollSpeed;
    // Progress may overshoot 1 on the last frame; the clamp makes that step land on scrollEndPos.
    scrollRect->SetHorizontalNormalizedPosition(scrollInitPos +
                                                std::clamp(timeCount, 0.0f, 1.0f) * (scrollEndPos - scrollInitPos));
}

void ChoiseFire::ButtonSetting() {
    const int k = Owned();
    if (rightButton) rightButton->gameObject()->SetActive(choiceFireTypeNumber < k - 1);
    if (leftButton) leftButton->gameObject()->SetActive(choiceFireTypeNumber > 0);
}

}  // namespace tt
