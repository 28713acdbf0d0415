/*
 * Runs the choice of a fire type before a run. The choice itself is not kept here: each step reads
 * it back from GameManager, so the icons, ring, name labels and bonus text follow one value. Show
 * reads the owned types, paints the row, lays out the ring and slides the panel in; a tap then
 * goes through Select, which changes the manager's type first and the display after it. Types,
 * icons, name labels and badges are separate lists joined by index, so their order must agree.
 * Hide puts the panel back at its resting height for the next Show.
 */
#include "ui/ChoisedFireUI.h"

#include <algorithm>

#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/tween/Tween.h"
#include "ui/ScreenCheck.h"
#include "weapons/FireTypeManager.h"

namespace tt {

TT_REGISTER_COMPONENT(ChoisedFireUI);

// The ring stands in the main scene, not in this screen's template: left empty there, it is
// the scene's ring.
void ChoisedFireUI::Awake() {
    if (!choisedFireCannons && scene()) choisedFireCannons = scene()->FindObjectOfType<ChoisedFireCannons>(true);
    ScreenCheck::ReportMissing(*this, {{"bonusText", static_cast<bool>(bonusText)},
                                       {"newImageParent", static_cast<bool>(newImageParent)},
                                       {"gameStartButton", static_cast<bool>(gameStartButton)},
                                       {"backButton", static_cast<bool>(backButton)},
                                       {"bgImage", static_cast<bool>(bgImage)}});
    if (ScreenCheck::IsLaidOut(*this))
        ScreenCheck::CommonLength(*this, {{"fireTypes", fireTypes.size()},
                                          {"buttons", buttons.size()},
                                          {"cannonNames", cannonNames.size()}});
}

// The shorter list sets the limit, so an index below it is valid in both: 4 types with 3 buttons
// give rows 0 to 2. The name labels and badges are not counted and carry their own bounds checks.
size_t ChoisedFireUI::RowLength() const { return std::min({fireTypes.size(), buttons.size()}); }

void ChoisedFireUI::Start() {
    choisedAudio = GetComponent<AudioSource>();
    // The click handlers hold this Ref and test it before use, so a click that finds the component
    // gone does nothing.
    Ref<ChoisedFireUI> self = this;
    // The index is captured by value, so each icon keeps its own row after the loop ends.
    for (size_t i = 0; i < RowLength(); ++i)
        if (buttons[i])
            buttons[i]->onClick = [self, i] {
                if (self) self->Select(i);
            };
    if (backButton)
        backButton->onClick.SetListener([self] {
            if (self) self->Hide();
        });
    if (gameStartButton)
        gameStartButton->onClick.SetListener([self] {
            if (self) self->OnGameStartButton();
        });
}

// Without a manager the answer is STANDARD, so callers need no null case of their own.
FireType ChoisedFireUI::choisedFireType() const {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->nowFireType : FireType::STANDARD;
}

// The first matching entry decides. Null also comes back when that entry has no icon set.
FireTypeIcon* ChoisedFireUI::nowChoisedButton() const {
    const FireType type = choisedFireType();
    for (size_t i = 0; i < RowLength(); ++i)
        if (fireTypes[i] == type) return buttons[i].get();
    return nullptr;
}

// Looks in the list that Show fills, so before the first Show no type counts as owned.
bool ChoisedFireUI::Owns(FireType type) const {
    return std::find(haveFireList.begin(), haveFireList.end(), type) != haveFireList.end();
}

void ChoisedFireUI::Show(std::function<void(FireType)> newChoicedAction) {
    gameObject()->SetActive(true);
    // Stored early because the fallback at the end of Show may call Select, which must already
    // reach the new callback.
    choicedAction = std::move(newChoicedAction);
    GameManager* gm = GameManager::Instance();
    // Cleared before the manager is asked: without one the list stays empty and each icon is
    // painted as not owned.
    haveFireList.clear();
    if (gm && gm->fireTypeManager) haveFireList = gm->fireTypeManager->GetHaveFireTypeList(gm->clearCount);
    for (size_t i = 0; i < RowLength(); ++i) {
        if (!buttons[i]) continue;
        const bool owned = Owns(fireTypes[i]);
        if (owned)
            buttons[i]->SwitchSelected(fireTypes[i] == choisedFireType());
        else
            buttons[i]->SetState(FireTypeIcon::State::NOT_HAVE);
        // A type that is not owned keeps its icon in the row, but its button cannot be pressed.
        if (buttons[i]->button) buttons[i]->button->interactable = owned;
    }
    // The children are collected once, in child order, which ties badge i to row i. They start
    // hidden, and PlaceBadges turns on those that are needed.
    if (newImageTransList.empty() && newImageParent) {
        for (const auto& child : newImageParent->gameObject()->children()) {
            newImageTransList.push_back(RectTransform::Of(*child));
            child->SetActive(false);
        }
    }
    Ref<ChoisedFireUI> self = this;
    // The badges copy the icons' positions, so placing them is handed to the manager with a wait
    // of one frame instead of being done in this call.
    if (gm)
        gm->WaitFunctionFrames(
            [self] {
                if (self) self->PlaceBadges();
            },
            1);
    if (choisedFireCannons) {
        choisedFireCannons->Align();
        choisedFireCannons->CheckAndSetCannonVisible();
        // The fire type's value serves as the cannon's index, as cannonList is ordered by that
        // value.
        choisedFireCannons->PlayRotateAnim(static_cast<int>(choisedFireType()));
    }
    if (bgImage) {
        Transform& panel = bgImage->transform();
        // A Show during the slide would take its half-way height for the resting one.
        if (!slide_.IsActive()) defoulstPosY = panel.localPosition().y;
        // Only y changes. With a resting height of -40 the panel jumps to 1500 and slides to -40
        // in half a second. The old slide is killed first, or two tweens would move the same
        // panel.
        const Vec3 p = panel.localPosition();
        panel.SetLocalPosition({p.x, SLIDE_FROM_Y, p.z});
        slide_.Kill();
        slide_ = Tween::LocalMoveY(panel, defoulstPosY, SLIDE_SECONDS);
    }
    if (showAction) showAction();
    SetCannonName();
    SwitchBonusText();
    // Only a damaged store leaves the chosen type outside the row or not owned: no game may
    // start with a locked type, so the first owned one is chosen as a tap would.
    const FireType chosen = choisedFireType();
    // The search ends at RowLength, so a type listed without a button beside it counts as outside
    // the row.
    const bool inRow = std::find(fireTypes.begin(), fireTypes.begin() + static_cast<std::ptrdiff_t>(RowLength()),
                                 chosen) != fireTypes.begin() + static_cast<std::ptrdiff_t>(RowLength());
    if (!inRow || !Owns(chosen)) {
        // Takes the first owned entry and stops. If none of the row is owned, the choice stays as
        // it is.
        for (size_t i = 0; i < RowLength(); ++i) {
            if (!Owns(fireTypes[i])) continue;
            log::Error("ChoisedFireUI ({}): the chosen fire type {} is not an owned icon of the row; {} is chosen",
                       ScreenCheck::PathOf(*gameObject()), static_cast<int>(chosen), static_cast<int>(fireTypes[i]));
            Select(i);
            break;
        }
    }
}

void ChoisedFireUI::PlaceBadges() {
    GameManager* gm = GameManager::Instance();
    for (size_t i = 0; i < newImageTransList.size(); ++i) {
        RectTransform* badge = newImageTransList[i].get();
        if (!badge) continue;
        // A badge shows while its type is in the manager's unused list. A badge beyond the last
        // type, or any badge without a manager, is hidden.
        const bool isNew = gm && i < fireTypes.size() &&
                           std::find(gm->unusedFiretypeList.begin(), gm->unusedFiretypeList.end(), fireTypes[i]) !=
                               gm->unusedFiretypeList.end();
        badge->gameObject()->SetActive(isNew);
        // World positions are used because the badges and the icons need not share a parent.
        if (i < buttons.size() && buttons[i]) badge->transform().SetPosition(buttons[i]->transform().position());
    }
}

void ChoisedFireUI::Hide() {
    // Closing in mid-slide would leave the panel at, say, 700, and the next Show would take that
    // for the resting height. So the slide is killed and the panel set to its resting y.
    slide_.Kill();
    if (bgImage) {
        Transform& panel = bgImage->transform();
        const Vec3 p = panel.localPosition();
        panel.SetLocalPosition({p.x, defoulstPosY, p.z});
    }
    gameObject()->SetActive(false);
    if (choisedFireCannons) choisedFireCannons->Hide();
    if (hideAction) hideAction();
}

void ChoisedFireUI::SetCannonName() {
    const FireType chosen = choisedFireType();
    for (size_t i = 0; i < cannonNames.size() && i < fireTypes.size(); ++i)
        if (cannonNames[i]) cannonNames[i]->SetEnabled(fireTypes[i] == chosen);
}

// Any other type clears the text, so the bonus of the type chosen before does not stay on screen.
void ChoisedFireUI::SwitchBonusText() {
    if (!bonusText) return;
    switch (choisedFireType()) {
        case FireType::STANDARD: bonusText->text = standardBonus; break;
        case FireType::RAPID_FIRE: bonusText->text = rapidBonus; break;
        case FireType::RADIAL_FIRE: bonusText->text = shotgunBonus; break;
        case FireType::PIERECE: bonusText->text = piereceBonus; break;
        default: bonusText->text.clear(); break;
    }
}

void ChoisedFireUI::SelectFireType(FireType type) {
    for (size_t i = 0; i < RowLength(); ++i)
        if (fireTypes[i] == type) {
            Select(i);
            return;
        }
    // A row without the type (the controller's tests host the logic alone): the choice only.
    if (GameManager* gm = GameManager::Instance()) gm->ChoiseFireType(type);
    if (choicedAction) choicedAction(choisedFireType());
}

void ChoisedFireUI::Select(size_t index) {
    if (index >= RowLength()) return;
    GameManager* gm = GameManager::Instance();
    // The previous icon is looked up through the manager's type, so this must come before
    // ChoiseFireType; after it, the search would find the new icon instead. A tap on the icon
    // already chosen turns it off here and on again below.
    if (FireTypeIcon* previous = nowChoisedButton()) {
        // A locked icon stays locked (a damaged store's choice falls back from one).
        if (previous->state() != FireTypeIcon::State::NOT_HAVE) previous->SwitchSelected(false);
        log::Info("{}Off", previous->gameObject()->name);
    }
    if (index < newImageTransList.size() && newImageTransList[index]) newImageTransList[index]->gameObject()->SetActive(false);
    // The ring, the callback and the labels below all read the type from the manager, so it
    // changes before any of them runs.
    if (gm) gm->ChoiseFireType(fireTypes[index]);
    if (choisedFireCannons) choisedFireCannons->AlignAnimation();
    if (FireTypeIcon* icon = buttons[index].get()) {
        icon->SwitchSelected(true);
        log::Info("{}On!", icon->gameObject()->name);
    }
    if (choicedAction) choicedAction(choisedFireType());
    if (gm) gm->PlaySe(choisedAudio.get());
    SetCannonName();
    SwitchBonusText();
}

void ChoisedFireUI::OnGameStartButton() {
    if (GameManager* gm = GameManager::Instance()) {
        // The old scene is saved before it is overwritten, because InitializeScene is given it as
        // an argument. Hide comes last, so hideAction runs after the main game is set up; without
        // a manager the screen just closes.
        GameManager::Scene before = gm->scene;
        gm->scene = GameManager::Scene::MAIN_GAME;
        gm->InitializeScene(false, before);
    }
    Hide();
}

}  // namespace tt
