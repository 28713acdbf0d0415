/*
 * Runs a row of target icons: it centres the slots in use, flies icons from the targets into them
 * and marks destroyed targets with crosses. ShowAndAnimation and Show each begin a new entry
 * through CancelFlights, then set the counts and switch slots and icons. Later steps are callbacks
 * scheduled on the GameManager, which hold a Ref to this component and test it before use. The
 * entry_ counter tells a scheduled flight whether its entry is still the current one. Awake must
 * come first, since it sets count_, the bound of the index lookups.
 */
#include "ui/BreakTargetNum.h"

#include <algorithm>
#include <limits>

#include "game/GameManager.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/render/Camera.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"
#include "ui/ScreenCheck.h"
#include "ui/UiMotion.h"

namespace tt {

TT_REGISTER_COMPONENT(BreakTargetNum);

void BreakTargetNum::Awake() {
    count_ = ScreenCheck::CommonLength(*this, {{"breakNumIcons", breakNumIcons.size()},
                                               {"crossMarkIcons", crossMarkIcons.size()},
                                               {"iconPositions", iconPositions.size()}});
    // The x positions are recorded before CentreSlots moves anything, so repeated centring starts
    // from the layout and shifts do not add up. An empty slot counts as 0 to keep the indices
    // aligned.
    slotHomeX_.clear();
    for (size_t i = 0; i < count_; ++i)
        slotHomeX_.push_back(iconPositions[i] ? iconPositions[i]->anchoredPosition().x : 0.0f);
}

void BreakTargetNum::CentreSlots(int used) {
    const int n = std::clamp(used, 0, iconCount());
    if (n == 0 || slotHomeX_.size() != count_) return;
    float all = 0.0f, first = 0.0f;
    for (size_t i = 0; i < count_; ++i) all += slotHomeX_[i];
    for (int i = 0; i < n; ++i) first += slotHomeX_[static_cast<size_t>(i)];
    // The shift is the mean x of the whole row minus the mean of the used slots. Four slots at
    // -150, -50, 50 and 150 with two used give 0 - (-100) = 100, so the first two land at -50 and
    // 50.
    const float shift = all / static_cast<float>(count_) - first / static_cast<float>(n);
    for (int i = 0; i < iconCount(); ++i)
        if (RectTransform* slot = Slot(i))
            slot->SetAnchoredPosition({slotHomeX_[static_cast<size_t>(i)] + shift, slot->anchoredPosition().y});
}

// Null means either an index outside the row or an empty list entry, so callers test the result;
// Cross and Slot work the same way.
Image* BreakTargetNum::Icon(int i) const {
    return i >= 0 && static_cast<size_t>(i) < count_ ? breakNumIcons[static_cast<size_t>(i)].get() : nullptr;
}
Image* BreakTargetNum::Cross(int i) const {
    return i >= 0 && static_cast<size_t>(i) < count_ ? crossMarkIcons[static_cast<size_t>(i)].get() : nullptr;
}
RectTransform* BreakTargetNum::Slot(int i) const {
    return i >= 0 && static_cast<size_t>(i) < count_ ? iconPositions[static_cast<size_t>(i)].get() : nullptr;
}

void BreakTargetNum::SortByX(std::vector<Ref<GameObject>>& targets) {
    auto x = [](const Ref<GameObject>& t) {
        // Empty references count as infinitely far right, so they end up behind the real targets.
        return t ? t->transform.position().x : std::numeric_limits<float>::infinity();
    };
    std::stable_sort(targets.begin(), targets.end(),
                     [&](const Ref<GameObject>& a, const Ref<GameObject>& b) { return x(a) < x(b); });
}

void BreakTargetNum::ShowAndAnimation(std::vector<Ref<GameObject>>& remainingTargetList, int newAllTargetNum,
                                      bool isAnimePlay) {
    SortByX(remainingTargetList);
    CancelFlights();
    allTargetNum = newAllTargetNum;
    // Five targets with three remaining give 2: icons 0 and 1 are crossed, and icons 2 to 4 belong
    // to the remaining targets.
    breakedTargetNum = newAllTargetNum - static_cast<int>(remainingTargetList.size());
    gameObject()->SetActive(true);
    // With animation only the icons of destroyed targets show at once; FlyIcon switches on each
    // other icon when its turn comes.
    const int shown = isAnimePlay ? breakedTargetNum : allTargetNum;
    CentreSlots(allTargetNum);
    for (int i = 0; i < iconCount(); ++i) {
        if (RectTransform* slot = Slot(i)) slot->gameObject()->SetActive(i < allTargetNum);
        if (Image* icon = Icon(i)) icon->gameObject()->SetActive(i < shown);
        if (Image* cross = Cross(i)) cross->SetEnabled(i < breakedTargetNum);
    }
    if (!isAnimePlay) return;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    Ref<BreakTargetNum> self = this;
    // Targets beyond the row's slots get no icon.
    const int last = std::min(allTargetNum, iconCount());
    // Taken after CancelFlights has raised entry_, so it names this entry.
    const unsigned thisEntry = entry_;
    for (int i = std::max(breakedTargetNum, 0); i < last; ++i) {
        // The sorted list starts at the first uncrossed icon: with two destroyed, icon 2 takes
        // entry 0, the leftmost target, and starts after three delays, 0.75 s at the default.
        const auto entry = static_cast<size_t>(i - breakedTargetNum);
        Ref<GameObject> target = entry < remainingTargetList.size() ? remainingTargetList[entry] : Ref<GameObject>();
        ++pendingFlights_;
        gm->WaitFunctionSeconds(
            [self, i, target, thisEntry] {
                // An outdated callback must leave before the decrement, because pendingFlights_
                // now counts the flights of a newer entry.
                if (!self || self->entry_ != thisEntry) return;
                --self->pendingFlights_;
                self->FlyIcon(i, target);
            },
            animationDelay * static_cast<float>(i + 1));
    }
}

void BreakTargetNum::FlyIcon(int i, Ref<GameObject> target) {
    Image* icon = Icon(i);
    RectTransform* slot = Slot(i);
    if (!icon || !slot) return;
    icon->gameObject()->SetActive(true);
    Camera* camera = Camera::main();
    // The player may have shot the target already: its icon appears in its slot, no hop.
    if (!target || target->isDestroying() || !camera) {
        PlaceInSlot(i);
        return;
    }
    const Vec3 screen = camera->WorldToScreenPoint(GameManager::GetCenterPosition(*target));
    Transform* parent = icon->transform().parent();
    // The target's screen point is converted into the space of the icon's parent, because the
    // flight animates the local position. The icon keeps its own z.
    const Vec3 start = parent ? UiMotion::PixelsToLocal(*parent, Vec2(screen)) : Vec3(Vec2(screen), 0.0f);
    icon->transform().SetLocalPosition({start.x, start.y, icon->transform().localPosition().z});
    PlayIconAnimation(*icon, *slot);
}

void BreakTargetNum::PlayIconAnimation(Image& icon, const RectTransform& slot) {
    Transform& t = icon.transform();
    Transform* parent = t.parent();
    // The slot may hang under another parent, so its world position is brought into the icon's
    // parent space.
    const Vec3 end = parent ? parent->InverseTransformPoint(slot.transform().position()) : slot.transform().position();
    t.SetLocalScale(Vec3(0.0f));
    Sequence flight = Sequence::Create(*scene());
    // The jump ends where it starts, so the icon hops on the spot and reaches full size halfway
    // through. Only then does it travel, with x and y as separate tweens so that y alone gets the
    // InSine ease.
    flight.Append(Tween::Scale(t, 1.0f, 0.5f * junpDuration))
        .Join(Tween::LocalJump(t, t.localPosition(), junpPower, 1, junpDuration))
        .Append(Tween::LocalMoveX(t, end.x, moveDuration))
        .Join(Tween::LocalMoveY(t, end.y, moveDuration).SetEase(Ease::InSine));
    flights_.push_back(flight);
}

void BreakTargetNum::CancelFlights() {
    // Waiting callbacks stay scheduled, but the new number turns them into no-ops. They no longer
    // count themselves down, hence the reset to zero; flights already running are killed directly.
    ++entry_;
    pendingFlights_ = 0;
    for (Sequence& flight : flights_) flight.Kill();
    flights_.clear();
}

bool BreakTargetNum::IsFlying() const {
    // Finished sequences stay in flights_ until the next CancelFlights, so each one is asked
    // whether it is still active.
    return pendingFlights_ > 0 ||
           std::any_of(flights_.begin(), flights_.end(), [](const Sequence& f) { return f.IsActive(); });
}

void BreakTargetNum::PlaceInSlot(int i) {
    Image* icon = Icon(i);
    RectTransform* slot = Slot(i);
    if (!icon || !slot) return;
    // A flight sets the scale to zero at its start, so full size is restored here along with the
    // position.
    icon->transform().SetLocalScale(Vec3(1.0f));
    icon->transform().SetPosition(slot->transform().position());
}

void BreakTargetNum::BreakTargetAnimStart() {
    // The count doubles as the index of the next cross. Without a cross there, as when the row is
    // used up, the count stays unchanged.
    Image* cross = Cross(breakedTargetNum);
    if (!cross) return;
    cross->SetEnabled(true);
    cross->transform().SetLocalScale(Vec3(2.0f));
    Tween::Scale(cross->transform(), 1.0f, breakAnimDuration).SetEase(Ease::InExpo);
    ++breakedTargetNum;
}

void BreakTargetNum::Show(int newBreakedTargetNum, int newAllTargetNum) {
    CancelFlights();
    breakedTargetNum = newBreakedTargetNum;
    allTargetNum = newAllTargetNum;
    gameObject()->SetActive(true);
    CentreSlots(allTargetNum);
    for (int i = 0; i < iconCount(); ++i) {
        if (RectTransform* slot = Slot(i)) slot->gameObject()->SetActive(i < allTargetNum);
        if (Image* icon = Icon(i)) icon->gameObject()->SetActive(false);
    }
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    Ref<BreakTargetNum> self = this;
    // The callback draws crosses from the count passed to this call, but reads allTargetNum when
    // it runs.
    const int crossed = newBreakedTargetNum;
    gm->WaitFunctionFrames(
        [self, crossed] {
            if (!self) return;
            for (int i = 0; i < self->iconCount(); ++i) {
                Image* icon = self->Icon(i);
                if (!icon) continue;
                icon->gameObject()->SetActive(i < self->allTargetNum);
                if (Image* cross = self->Cross(i)) cross->SetEnabled(i < crossed);
                self->PlaceInSlot(i);
            }
        },
        1);
}

// With five slots and four crossed, two calls in one frame both pass the first test; the first
// callback makes the count 5 and the second stops there.
void BreakTargetNum::BreakTarget() {
    if (breakedTargetNum >= iconCount()) return;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    Ref<BreakTargetNum> self = this;
    gm->WaitFunctionFrames(
        [self] {
            // Tested again here: every call of a frame passes the first test before any crosses.
            if (!self || self->breakedTargetNum >= self->iconCount()) return;
            if (Image* cross = self->Cross(self->breakedTargetNum)) cross->SetEnabled(true);
            ++self->breakedTargetNum;
        },
        1);
}

void BreakTargetNum::Hide() {
    // Cancelling keeps a waiting flight from switching its icon on after the row is hidden.
    CancelFlights();
    gameObject()->SetActive(false);
}

}  // namespace tt
