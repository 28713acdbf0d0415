#pragma once
// The tweens and sequences of one scene, advanced once per frame after the late updates.
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/tween/SequenceData.h"
#include "platform/tween/TweenData.h"
#include "platform/tween/TweenHandle.h"

namespace tt {

class Sequence;

/// Tweens made during a frame start advancing in the next one, so a tween of d seconds ends d
/// seconds of game time after it was made, as a task's WaitSeconds would. Within a frame they
/// advance in the order they were made: of two tweens on one value, the later one wins.
class TweenSystem final : public SceneSystem, public Object {
public:
    static constexpr int ORDER = 300;
    static constexpr int DEFAULT_TWEEN_CAPACITY = 128;
    static constexpr int DEFAULT_SEQUENCE_CAPACITY = 32;

    explicit TweenSystem(Scene& scene);
    ~TweenSystem() override;

    /// The system of `scene`, or of the active scene when null; null with an error line when
    /// there is no scene at all.
    static TweenSystem* For(Scene* scene);

    /// Slots made ready up front. Past them the pools grow (one info line, the first time)
    /// rather than dropping animations. Capacities never shrink.
    void SetCapacity(int tweens, int sequences);
    int tweenCapacity() const { return tweenCapacity_; }
    int sequenceCapacity() const { return sequenceCapacity_; }
    /// Live tweens, those inside sequences included.
    int activeTweens() const { return activeTweens_; }
    int activeSequences() const { return activeSequences_; }

    /// Kills every tween and sequence (see TweenHandle::Kill).
    void KillAll(bool complete = false);

    void LateFrame() override;

private:
    friend class Tween;
    friend class TweenHandle;
    friend class Sequence;

    enum class Progress { Waiting, Running, Done, Gone };
    enum class Placement { Append, Join, Insert };
    struct Entry {
        bool sequence;
        uint32_t index;
        uint32_t generation;
    };

    TweenHandle Add(TweenData data);
    Sequence NewSequence();
    TweenData* FindTween(uint32_t index, uint32_t generation);
    SequenceData* FindSequence(uint32_t index, uint32_t generation);
    int64_t ReadyFrame() const;
    void NoteGrowth();

    // Tweens.
    uint32_t AllocTween();
    void FreeTween(uint32_t index);
    void StepTween(uint32_t index, float dt);
    void KillTween(uint32_t index, uint32_t generation, bool complete);
    /// Sets the tween to `tau` seconds after it began: reads its start value once the delay
    /// is over and writes its value.
    Progress Goto(TweenData& t, double tau);
    bool Capture(TweenData& t);
    /// Writes the value at linear progress `x` of one loop; false when the target is gone.
    bool Apply(TweenData& t, float x);
    /// Frees the tween, then runs its completion callback.
    void FinishTween(uint32_t index);

    // Sequences.
    uint32_t AllocSequence();
    void FreeSequence(uint32_t index);
    void StepSequence(uint32_t index, float dt);
    void KillSequence(uint32_t index, uint32_t generation, bool complete);
    void Place(uint32_t index, uint32_t generation, const TweenHandle& tween, Placement placement,
               double time);
    void PlaceCallback(uint32_t index, uint32_t generation, std::function<void()> callback,
                       bool append, double time);
    void AppendInterval(uint32_t index, uint32_t generation, double seconds);
    void InsertItem(SequenceData& s, SequenceData::Item item);
    bool SequenceLive(const SequenceData& s) const;
    void Begin(SequenceData& s);
    /// Plays `dt` seconds (infinity: to the end); stops early when the sequence goes.
    void Advance(uint32_t index, uint32_t generation, double dt, bool capPasses);
    bool EnterLoop(uint32_t index);
    /// Moves the timeline from `from` to `to` seconds into loop `loop` (counted in play
    /// direction). False when the sequence went on the way.
    bool Pass(uint32_t index, uint32_t generation, int loop, double from, double to,
              bool inclusive);
    bool SweepForward(uint32_t index, uint32_t generation, double from, double to, bool inclusive);
    /// Timeline times here run from `from` down to `to`.
    bool SweepBackward(uint32_t index, uint32_t generation, double from, double to);
    void FinishSequence(uint32_t index);

    Scene& scene_;
    // Deques: adding slots never moves the others, so a getter, setter or callback that
    // starts new tweens leaves the running one in place.
    std::deque<TweenData> tweens_;
    std::deque<SequenceData> sequences_;
    std::vector<uint32_t> freeTweens_;
    std::vector<uint32_t> freeSequences_;
    std::vector<Entry> order_;  // creation order
    int tweenCapacity_ = 0;
    int sequenceCapacity_ = 0;
    int activeTweens_ = 0;
    int activeSequences_ = 0;
    bool grew_ = false;
    bool orderStale_ = false;  // order_ holds entries of freed tweens or of sequence parts
};

}  // namespace tt
