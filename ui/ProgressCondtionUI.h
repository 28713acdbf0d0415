#pragma once
// The progress track: one stage icon per stage of a cycle, the current one lit. It drops in,
// moves the light (one step forward, onto the goal, or back to the first stage), holds until
// the player taps it or the time runs out, then hides and runs the caller's end.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/data/Fields.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace tt {

class ProgressCondtionUI : public Component {
    TT_COMPONENT(ProgressCondtionUI)
public:
    /// Index = stage index in the cycle.
    std::vector<Ref<Image>> stageIcon;
    /// The track's background; a tap on it cuts the hold short.
    Ref<Button> bgPanel;
    /// Local y at which the shown track rests.
    float defaultHeight = 620.0f;
    float showHideDuration = 0.4f;
    /// Seconds of one step of the light (a flip of two icons).
    float oneProgressDuration = 0.5f;
    /// Seconds of the hold.
    float showingTime = 1.5f;
    std::vector<Asset<Texture>> dimmerSpriteList;
    std::vector<Asset<Texture>> activeSpriteList;
    /// Seconds left of the hold. A field, not a local of the hold: the background's handler
    /// outlives the hold and may be tapped during the next showing.
    float showingCountdown = 0.0f;

    template <class V>
    void Fields(V& v) {
        v("stageIcon", stageIcon);
        v("bgPanel", bgPanel);
        v("defaultHeight", defaultHeight);
        v("showHideDuration", showHideDuration);
        v("oneProgressDuration", oneProgressDuration);
        v("showingTime", showingTime);
        v("dimmerSpriteList", dimmerSpriteList);
        v("activeSpriteList", activeSpriteList);
    }

    void Awake() override;

    /// The light moves from icon `nowProgress` − 1 to `nowProgress` (1 … n − 1).
    void ShowProgress(int nowProgress, std::function<void()> end);
    /// The light moves onto the last icon.
    void ShowGoal(std::function<void()> end);
    /// The light walks from icon `nowProgress` back to icon 0; at 0 or below, `end` runs at
    /// once and nothing shows.
    void ShowReset(int nowProgress, std::function<void()> end);

    /// Icons in use: the length the three lists share.
    int iconCount() const { return static_cast<int>(count_); }
    /// Whether icon `i` shows its lit face.
    bool IsLit(int i) const;

private:
    void SetFaces(int lit);
    void SetFace(int i, bool lit);
    /// Drops the track to its resting height, then runs `then`.
    void DropIn(std::function<void()> then);
    /// One step of the light: both icons turn edge-on, change face and turn back.
    void PlayMoveProgressAnim(int losing, int gaining, std::function<void()> then);
    void StartHold(std::function<void()> end);
    FrameTask ResetAnimCroutine(int nowProgress, std::function<void()> end);
    FrameTask ShowingCroutine(std::function<void()> end);
    /// Activates the track for a showing from `nowProgress`; false (logged, `end` run) when it
    /// lies outside `lowest` … n − 1.
    bool Open(const char* operation, int nowProgress, int lowest, const std::function<void()>& end);

    static constexpr Color DIM_TINT{0.35f, 0.38f, 0.45f, 1.0f};

    size_t count_ = 0;
    bool tintOnly_ = false;
    std::vector<bool> lit_;
};

}  // namespace tt
