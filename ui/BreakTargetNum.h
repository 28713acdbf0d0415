#pragma once
// The row of target icons of target and boss stages: one icon per target, crossed out as the
// targets go. At a stage start the icons of the targets still standing fly out of them into
// their slots.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "platform/tween/Sequence.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace tt {

class BreakTargetNum : public Component {
    TT_COMPONENT(BreakTargetNum)
public:
    /// Targets shown as destroyed (crossed out).
    int breakedTargetNum = 0;
    /// Slots shown by the last Show.
    int allTargetNum = 0;
    /// Seconds between the flights of successive icons.
    float animationDelay = 0.25f;
    /// Height of an icon's hop, in canvas units.
    float junpPower = 120.0f;
    float junpDuration = 0.45f;
    /// Seconds of the flight into the slot.
    float moveDuration = 0.4f;
    /// Seconds of the cross mark's shrink.
    float breakAnimDuration = 0.3f;
    /// Entry i of each list belongs to slot i, slots left to right.
    std::vector<Ref<Image>> breakNumIcons;
    std::vector<Ref<Image>> crossMarkIcons;
    std::vector<Ref<RectTransform>> iconPositions;

    template <class V>
    void Fields(V& v) {
        v("animationDelay", animationDelay);
        v("junpPower", junpPower);
        v("junpDuration", junpDuration);
        v("moveDuration", moveDuration);
        v("breakAnimDuration", breakAnimDuration);
        v("breakNumIcons", breakNumIcons);
        v("crossMarkIcons", crossMarkIcons);
        v("iconPositions", iconPositions);
    }

    void Awake() override;

    /// The HUD's entry at a stage start: `remainingTargetList` (the targets still standing)
    /// is sorted in place, left to right.
    void ShowAndAnimation(std::vector<Ref<GameObject>>& remainingTargetList, int newAllTargetNum, bool isAnimePlay);
    void ShowAndAnimation(std::vector<Ref<GameObject>>&& remainingTargetList, int newAllTargetNum, bool isAnimePlay) {
        ShowAndAnimation(remainingTargetList, newAllTargetNum, isAnimePlay);
    }
    /// The result screen's still row; the icons settle one frame later.
    void Show(int newBreakedTargetNum, int newAllTargetNum);
    /// Crosses out the next icon with an animation (the HUD, at each destroyed target).
    void BreakTargetAnimStart();
    /// Crosses out the next icon one frame later (the result screen).
    void BreakTarget();
    void Hide();
    /// True while icons of the last entry are still waiting or flying to their slots.
    bool IsFlying() const;

    /// Slots in use: the length the three lists share.
    int iconCount() const { return static_cast<int>(count_); }
    /// Stable sort by exact world x: a comparison of truncated differences is no ordering,
    /// and std::sort may then read outside the list.
    static void SortByX(std::vector<Ref<GameObject>>& targets);

private:
    void FlyIcon(int i, Ref<GameObject> target);
    void PlayIconAnimation(Image& icon, const RectTransform& slot);
    void PlaceInSlot(int i);
    Image* Icon(int i) const;
    Image* Cross(int i) const;
    RectTransform* Slot(int i) const;
    /// Moves the first `used` slots so they sit centred where the whole row stands.
    void CentreSlots(int used);

    /// Stops the flights of an earlier entry: two sequences on one icon would fight over it.
    void CancelFlights();

    size_t count_ = 0;
    /// Bumped by every entry, Show and Hide; a scheduled flight of an older one does nothing.
    unsigned entry_ = 0;
    int pendingFlights_ = 0;
    std::vector<Sequence> flights_;
    /// The slots' x as the template lays them out.
    std::vector<float> slotHomeX_;
};

}  // namespace tt
