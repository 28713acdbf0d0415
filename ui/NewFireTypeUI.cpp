/*
 * Runs the reward screen from opening to closing. Show chooses between a fire type and the coin
 * bonus, sets the picture and banner text to match, and pays and saves a bonus at once, before any
 * press. It then has Present put the parts in their start pose and build one timeline, whose last
 * step reveals the button and starts its pulse. A press runs the caller's callback and then Hide,
 * which stops both sequences and switches the screen and its camera off.
 */
#include "ui/NewFireTypeUI.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "game/GameManager.h"
#include "ui/ChoisedFireUI.h"
#include "ui/FireTypeIcon.h"
#include "game/SaveStore.h"
#include "platform/audio/AudioSource.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/tween/Tween.h"
#include "ui/ScreenCheck.h"
#include "ui/UiMotion.h"

namespace tt {

TT_REGISTER_COMPONENT(NewFireTypeUI);

namespace {
// The times interlock, in seconds: the shake ends at 0.5 as the box opens, the halves are gone at
// 0.8, the picture is full size at 1.5 as the banner starts, and the button appears at 2.0.
constexpr float SHAKE_SECONDS = 0.5f;
constexpr float OPEN_AT = 0.5f;
constexpr float OPEN_SECONDS = 0.3f;
constexpr float GROW_SECONDS = 1.0f;
constexpr float BANNER_AT = 1.5f;
constexpr float BANNER_SECONDS = 0.5f;
constexpr float PULSE_SECONDS = 0.5f;
constexpr float PULSE_SCALE = 1.2f;
}  // namespace

void NewFireTypeUI::Awake() {
    ScreenCheck::ReportMissing(*this, {{"coinObj", static_cast<bool>(coinObj)},
                                       {"presentObj", static_cast<bool>(presentObj)},
                                       {"presentBase", static_cast<bool>(presentBase)},
                                       {"presentCover", static_cast<bool>(presentCover)},
                                       {"cannonImage", static_cast<bool>(cannonImage)},
                                       {"obi", static_cast<bool>(obi)},
                                       {"obiText", static_cast<bool>(obiText)},
                                       {"toNextButton", static_cast<bool>(toNextButton)}});
}

int NewFireTypeUI::Bonus() const {
    GameManager* gm = GameManager::Instance();
    if (!gm) return 0;
    const float factor = gm->levelUpManager ? gm->levelUpManager->status_getCoin() : 1.0f;
    const int typeNum = gm->fireTypeManager ? gm->fireTypeManager->typeNum() : 0;
    // With the defaults, 7 clears and 5 types give 1000 + 500 * 2 = 2000, and a factor of 1.5
    // makes that 3000. Fewer clears than types lower the base, which is held at zero below. The
    // sum is 64-bit so that large counts cannot overflow it.
    const int64_t base = int64_t{standardGetCoin} + int64_t{oneClearGetCoin} * (int64_t{gm->clearCount} - typeNum);
    // Single precision, as the controller scales every award.
    const float scaled = factor * static_cast<float>(std::max<int64_t>(base, 0));
    // Fractions round up, and the cap at two billion keeps the value inside the range of int
    // before the cast.
    return static_cast<int>(std::min(std::ceil(scaled), 2.0e9f));
}

void NewFireTypeUI::ShowCannonPicture(std::optional<FireType> type) {
    if (!cannonImage) return;
    // The film of the showcase cannon when there is one; else the type's icon from the
    // selection, since a raw image with nothing to show is a blank white card.
    if (newFireTypeCamera && cannon) {
        cannonImage->gameObject()->SetActive(true);
        return;
    }
    std::shared_ptr<Texture> icon;
    GameManager* gm = GameManager::Instance();
    if (type && gm && gm->choisedFireUI) {
        const ChoisedFireUI& selection = *gm->choisedFireUI;
        // The two lists are paired by index, so only the length they share is searched. A type
        // listed twice takes the icon of the later button.
        const size_t n = std::min(selection.fireTypes.size(), selection.buttons.size());
        for (size_t i = 0; i < n; ++i)
            if (selection.fireTypes[i] == *type && selection.buttons[i]) icon = selection.buttons[i]->selectIcon.ptr;
    }
    if (icon) {
        // The name has to be read before the next line moves the pointer away.
        cannonImage->texture.path = icon->name;
        cannonImage->texture.ptr = std::move(icon);
    }
    // On this path an empty type hides the image even when an earlier Show left a texture on it.
    cannonImage->gameObject()->SetActive(type && static_cast<bool>(cannonImage->texture));
}

void NewFireTypeUI::Show(FireType getFireType, std::function<void()> end) {
    gameObject()->SetActive(true);
    const bool bonus = getFireType == FireType::NONE_OR_NUM;
    if (cannon) cannon->gameObject()->SetActive(!bonus);
    if (coinObj) coinObj->SetActive(bonus);
    if (fireTypeHeading) fireTypeHeading->SetActive(!bonus);
    if (newFireTypeCamera) newFireTypeCamera->gameObject()->SetActive(true);
    ShowCannonPicture(bonus ? std::nullopt : std::optional<FireType>(getFireType));
    GameManager* gm = GameManager::Instance();
    if (bonus) {
        // Computed once, so the banner shows the same number that is handed to CoinGet. Each Show
        // of the bonus pays again.
        const int coins = Bonus();
        if (obiText) obiText->text = "+" + std::to_string(coins);
        if (gm) {
            gm->CoinGet(coins, false);
            // The presentation may be the last thing this run shows: keep the bonus.
            Store& store = SaveStore::Get();
            store.SetInt(GameManager::SAVE_DATA_HAVE_COIN, gm->haveCoin);
            store.Flush();
        }
    } else {
        if (cannon) cannon->SetMuzzle(getFireType);
        if (obiText && gm && gm->fireTypeManager) obiText->text = gm->fireTypeManager->GetFireTypeName(getFireType);
    }
    Present();
    Ref<NewFireTypeUI> self = this;
    if (toNextButton)
        toNextButton->onClick.SetListener([self, end = std::move(end)] {
            // The callback runs while the screen is still up, and Hide then undoes whatever it
            // started here. The self test comes after it, so Hide is skipped if the screen has
            // gone by then.
            if (end) end();
            if (self) self->Hide();
        });
    if (gm) gm->PlaySe(GetComponent<AudioSource>());
}

void NewFireTypeUI::Present() {
    const float height = UiMotion::ScreenHeight(*gameObject());
    const float width = UiMotion::ScreenWidth(*gameObject());
    if (cannonImage) cannonImage->transform().SetLocalScale(Vec3(0.0f));
    if (obi) {
        Vec3 p = obi->transform().localPosition();
        // The banner waits one screen width to the left; its height and depth stay as laid out.
        obi->transform().SetLocalPosition({-width, p.y, p.z});
    }
    SetToNextShown(false);
    if (presentObj) presentObj->gameObject()->SetActive(true);

    // Sequences left from an earlier Show would drive the same transforms as the new ones, so they
    // are stopped first.
    sequence_.Kill();
    pulse_.Kill();
    sequence_ = Sequence::Create(*scene());
    if (presentObj) sequence_.Insert(0.0f, Tween::ShakeRotation(presentObj->transform(), SHAKE_SECONDS, 15.0f, 10, 90.0f, true));
    Ref<NewFireTypeUI> self = this;
    if (presentBase) sequence_.Insert(OPEN_AT, Tween::LocalMoveY(presentBase->transform(), -height, OPEN_SECONDS));
    // The end of the cover's move serves both halves, as both start at 0.5 and take 0.3 seconds.
    if (presentCover)
        sequence_.Insert(OPEN_AT, Tween::LocalMoveY(presentCover->transform(), height, OPEN_SECONDS).OnComplete([self] {
            if (!self) return;
            // At zero the halves form a closed box again for the next Show. The box is switched
            // off in the same callback, so the jump back is not seen.
            if (self->presentBase) self->presentBase->transform().SetLocalPosition(Vec3(0.0f));
            if (self->presentCover) self->presentCover->transform().SetLocalPosition(Vec3(0.0f));
            if (self->presentObj) self->presentObj->gameObject()->SetActive(false);
        }));
    if (cannonImage) sequence_.Insert(OPEN_AT, Tween::Scale(cannonImage->transform(), 1.0f, GROW_SECONDS));
    // The banner's arrival is what reveals the button, at 1.5 + 0.5 = 2 seconds, so the button
    // depends on obi being set.
    if (obi)
        sequence_.Insert(BANNER_AT, Tween::LocalMoveX(obi->transform(), 0.0f, BANNER_SECONDS)
                                        .SetEase(Ease::OutExpo)
                                        .OnComplete([self] {
                                            if (!self) return;
                                            self->SetToNextShown(true);
                                            if (!self->toNextButton) return;
                                            Transform& t = self->toNextButton->transform();
                                            // One beat lasts a second, half growing to 1.2 and
                                            // half shrinking back. It loops without end, so Hide
                                            // or the next Present has to kill it.
                                            self->pulse_ = Sequence::Create(*self->scene())
                                                               .Append(Tween::Scale(t, PULSE_SCALE, PULSE_SECONDS))
                                                               .Append(Tween::Scale(t, 1.0f, PULSE_SECONDS))
                                                               .SetLoops(-1, LoopType::Restart);
                                        }));
}

void NewFireTypeUI::SetToNextShown(bool shown) {
    // Without its pictures the button neither shows nor takes touches.
    if (!toNextButton) return;
    // Inactive children are included, so one that is activated later already has the right state.
    for (Graphic* g : toNextButton->gameObject()->GetComponentsInChildren<Graphic>(true)) g->SetEnabled(shown);
}

void NewFireTypeUI::Hide() {
    pulse_.Kill();
    sequence_.Kill();
    // A pulse killed midway leaves the button somewhere between 1 and 1.2, so the size is put back
    // after the kill.
    if (toNextButton) toNextButton->transform().SetLocalScale(Vec3(1.0f));
    gameObject()->SetActive(false);
    if (newFireTypeCamera) newFireTypeCamera->gameObject()->SetActive(false);
}

}  // namespace tt
