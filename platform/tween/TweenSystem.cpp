/*
 * Runs a scene's tweens and sequences out of two slot pools. LateFrame walks order_ and steps each
 * lone tween through Goto, which turns elapsed time into progress, and Apply, which writes the
 * value. Sequences go through Advance, Pass and the sweeps, which end in the same Goto for the
 * tweens they hold. Setters and callbacks may free or reuse slots while a step is running, so the
 * steppers compare the generation again before going on. Freeing a slot changes its generation,
 * which makes old handles and list entries miss.
 */
#include "platform/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Log.h"
#include "platform/tween/Sequence.h"

namespace tt {
namespace {

// A sequence far shorter than a frame would otherwise run many loops (and their callbacks)
// in one step; past this many the rest of the frame's time is dropped.
constexpr int MAX_LOOP_PASSES_PER_STEP = 16;
// Infinity stays infinity when a loop's length is subtracted, so Advance given this much time
// plays until the loop count ends it.
constexpr double FOREVER = std::numeric_limits<double>::infinity();

bool IsOdd(double loop) { return (static_cast<int64_t>(loop) & 1) != 0; }

/// Deque slots never move: a held slot is still this sequence while its generation matches.
bool Holds(const SequenceData& s, uint32_t generation) { return s.inUse && s.generation == generation; }

/// Progress at the end of loop `loop`: Yoyo loops of odd index end back at the start.
float EndProgress(const TweenData& t, double loop) {
    return t.loopType == LoopType::Yoyo && IsOdd(loop) ? 0.0f : 1.0f;
}

bool IsBackward(const SequenceData& s, int loop) {
    return s.loopType == LoopType::Yoyo && loop % 2 == 1;
}

template <class Pool>
void Reserve(Pool& pool, std::vector<uint32_t>& freeList, int capacity) {
    // Free slots are taken from the back: keep the lowest indices there.
    std::vector<uint32_t> added;
    while (pool.size() < static_cast<size_t>(capacity)) {
        added.push_back(static_cast<uint32_t>(pool.size()));
        pool.emplace_back();
    }
    // New slots go in front of those already free. Growing from 4 to 8 with 3 and 2 free gives 7,
    // 6, 5, 4, 3, 2, and slot 2 is still taken next.
    freeList.insert(freeList.begin(), added.rbegin(), added.rend());
}

}  // namespace

TweenSystem::TweenSystem(Scene& scene) : scene_(scene) {
    SetCapacity(DEFAULT_TWEEN_CAPACITY, DEFAULT_SEQUENCE_CAPACITY);
}

// Callbacks still pending are dropped unrun: the scene's objects are gone by now.
TweenSystem::~TweenSystem() = default;

TweenSystem* TweenSystem::For(Scene* scene) {
    if (!scene) scene = Scene::Active();
    if (!scene) {
        log::Error("tween: no scene to run in; tween refused");
        return nullptr;
    }
    return &scene->System<TweenSystem>();
}

// Capacity only rises: asking for 100 when 200 are there keeps 200. If either number is refused,
// neither pool changes.
void TweenSystem::SetCapacity(int tweens, int sequences) {
    if (tweens <= 0 || sequences <= 0) {
        log::Error("tween: capacity of {} tweens and {} sequences refused; keeping {} and {}",
                   tweens, sequences, tweenCapacity_, sequenceCapacity_);
        return;
    }
    tweenCapacity_ = std::max(tweenCapacity_, tweens);
    sequenceCapacity_ = std::max(sequenceCapacity_, sequences);
    Reserve(tweens_, freeTweens_, tweenCapacity_);
    Reserve(sequences_, freeSequences_, sequenceCapacity_);
}

void TweenSystem::NoteGrowth() {
    if (grew_) return;
    grew_ = true;
    log::Info("tween: more than {} tweens or {} sequences at once; the pools grow", tweenCapacity_,
              sequenceCapacity_);
}

// A tween made during frame 10 gets 11, so that frame's LateFrame passes it by. One made outside a
// frame gets the current count and can run in the next pass.
int64_t TweenSystem::ReadyFrame() const {
    const int64_t frame = scene_.time().frameCount;
    return scene_.inFrame() ? frame + 1 : frame;
}

TweenData* TweenSystem::FindTween(uint32_t index, uint32_t generation) {
    if (index >= tweens_.size()) return nullptr;
    TweenData& t = tweens_[index];
    return t.inUse && t.generation == generation ? &t : nullptr;
}

SequenceData* TweenSystem::FindSequence(uint32_t index, uint32_t generation) {
    if (index >= sequences_.size()) return nullptr;
    SequenceData& s = sequences_[index];
    return s.inUse && s.generation == generation ? &s : nullptr;
}

void TweenSystem::LateFrame() {
    const Time& time = scene_.time();
    const int64_t frame = time.frameCount;
    // Entries added by callbacks during the pass are not ready before the next frame.
    const size_t count = order_.size();
    for (size_t i = 0; i < count; ++i) {
        // Copied, not referenced: a callback that starts a tween pushes onto order_, which may
        // reallocate it.
        const Entry e = order_[i];
        if (e.sequence) {
            SequenceData* s = FindSequence(e.index, e.generation);
            if (!s || s->readyFrame > frame) continue;
            StepSequence(e.index, s->unscaled ? time.unscaledDeltaTime : time.deltaTime);
        } else {
            TweenData* t = FindTween(e.index, e.generation);
            if (!t || t->sequence != TweenData::NO_SEQUENCE || t->readyFrame > frame) continue;
            StepTween(e.index, t->unscaled ? time.unscaledDeltaTime : time.deltaTime);
        }
    }
    // Dead entries are removed only after the walk, since erasing during it would shift the
    // entries still to come. Tweens that joined a sequence leave the list too, because the
    // sequence now steps them.
    if (!orderStale_) return;
    orderStale_ = false;
    std::erase_if(order_, [&](const Entry& e) {
        if (e.sequence) return FindSequence(e.index, e.generation) == nullptr;
        const TweenData* t = FindTween(e.index, e.generation);
        return !t || t->sequence != TweenData::NO_SEQUENCE;
    });
}

void TweenSystem::KillAll(bool complete) {
    // Completion callbacks may add entries, so a copy is walked; tweens they start are not in it
    // and live on. Tweens inside a sequence are skipped here and go when their sequence is killed.
    const std::vector<Entry> entries = order_;
    for (const Entry& e : entries) {
        if (e.sequence) {
            KillSequence(e.index, e.generation, complete);
        } else if (const TweenData* t = FindTween(e.index, e.generation);
                   t && t->sequence == TweenData::NO_SEQUENCE) {
            KillTween(e.index, e.generation, complete);
        }
    }
}

// --- Tweens ---

uint32_t TweenSystem::AllocTween() {
    if (freeTweens_.empty()) {
        NoteGrowth();
        tweenCapacity_ *= 2;
        Reserve(tweens_, freeTweens_, tweenCapacity_);
    }
    uint32_t index = freeTweens_.back();
    freeTweens_.pop_back();
    return index;
}

// Call once per live slot, as the index goes onto the free list unchecked. Resetting the record
// drops its setter, getter and callback without running them; the entry in order_ stays until
// LateFrame clears it.
void TweenSystem::FreeTween(uint32_t index) {
    TweenData& t = tweens_[index];
    uint32_t next = t.generation + 1;
    t = TweenData{};
    // Zero is skipped when the counter wraps, so 4294967295 is followed by 1: Place takes
    // generation 0 as the mark of a handle that never got a tween.
    t.generation = next == 0 ? 1 : next;
    freeTweens_.push_back(index);
    --activeTweens_;
    orderStale_ = true;
}

TweenHandle TweenSystem::Add(TweenData data) {
    uint32_t index = AllocTween();
    TweenData& t = tweens_[index];
    // Kept aside because the move below overwrites the whole slot, generation included.
    uint32_t generation = t.generation;
    t = std::move(data);
    t.generation = generation;
    t.inUse = true;
    t.readyFrame = ReadyFrame();
    ++activeTweens_;
    order_.push_back({false, index, generation});
    return TweenHandle(this, index, generation);
}

void TweenSystem::StepTween(uint32_t index, float dt) {
    TweenData& t = tweens_[index];
    const uint32_t generation = t.generation;
    // From here on Place refuses the tween, even while it is still waiting out its delay.
    t.stepped = true;
    t.elapsed += dt;
    Progress p = Goto(t, t.elapsed);
    // A setter may have killed its own tween.
    if (!FindTween(index, generation)) return;
    // A tween whose target or link has gone is freed without its callback; only one that reached
    // its end goes through FinishTween.
    if (p == Progress::Gone) FreeTween(index);
    else if (p == Progress::Done) FinishTween(index);
}

void TweenSystem::FinishTween(uint32_t index) {
    // Freed first: the callback may start the next tween in this very slot.
    std::function<void()> callback = std::move(tweens_[index].onComplete);
    FreeTween(index);
    if (callback) callback();
}

void TweenSystem::KillTween(uint32_t index, uint32_t generation, bool complete) {
    TweenData* t = FindTween(index, generation);
    if (!t) return;
    if (t->sequence != TweenData::NO_SEQUENCE) {
        log::Error("tween: a tween inside a sequence is killed with its sequence; Kill ignored");
        return;
    }
    if (!complete || !t->target.IsLive() || !t->link.IsLive()) {
        FreeTween(index);
        return;
    }
    // Killed before its delay ran out, the tween has no start value yet, and Apply needs one.
    if (!t->started) {
        if (!Capture(*t)) {
            FreeTween(index);
            return;
        }
        t->started = true;
    }
    double lastLoop = t->loops - 1;
    if (t->loops < 0)
        lastLoop = t->duration > 0 ? std::floor(std::max(t->elapsed - t->delay, 0.0) / t->duration) : 0;
    bool written = Apply(*t, EndProgress(*t, lastLoop));
    // Apply may run a setter that kills this very tween; its slot must then not be freed a second
    // time.
    if (!FindTween(index, generation)) return;
    if (written) FinishTween(index);
    else FreeTween(index);
}

// Puts the tween at an absolute time on its own line, delay included, and so can move it backward
// as well as forward. The result tells the caller what to do next: Gone means the target or link
// is dead and nothing was written, and freeing is left to the caller.
TweenSystem::Progress TweenSystem::Goto(TweenData& t, double tau) {
    if (tau < t.delay) {
        // Only a sequence rewinding a tween that already ran brings it back before its start.
        if (t.started && !Apply(t, 0.0f)) return Progress::Gone;
        return Progress::Waiting;
    }
    // The start value is read at the first moment past the delay, not at creation, so the tween
    // sets out from wherever the object is by then.
    if (!t.started) {
        if (!Capture(t)) return Progress::Gone;
        t.started = true;
    }
    const double active = tau - t.delay;
    float x = 1.0f;
    bool done = false;
    // Without a duration there is nothing to divide by: the tween is done at progress 1 at once,
    // whatever its loop count.
    if (t.duration <= 0) {
        done = true;
    } else if (t.loops >= 0 && active >= double(t.duration) * t.loops) {
        done = true;
        // The exact end counts as done; taken as a running loop it would show the start of a loop
        // that does not exist. Yoyo with 2 loops ends in loop 1, back at 0; with 3 loops it ends
        // in loop 2, at 1.
        x = EndProgress(t, t.loops - 1);
    } else {
        // With duration 2 and 2.5 seconds active, loops is 1.25: loop 1 at x 0.25, which Yoyo
        // turns into 0.75.
        const double loops = active / t.duration;
        const double loop = std::floor(loops);
        x = static_cast<float>(loops - loop);
        if (t.loopType == LoopType::Yoyo && IsOdd(loop)) x = 1.0f - x;
    }
    if (!Apply(t, x)) return Progress::Gone;
    return done ? Progress::Done : Progress::Running;
}

// Must run once per tween, guarded by the started flag: relative ends are turned into absolute
// ones here, and a second run would add the start value again. Dead targets are turned away before
// anything is read.
bool TweenSystem::Capture(TweenData& t) {
    if (!t.target.IsLive() || !t.link.IsLive()) return false;
    // Null when the target is unset or is a component, so the transform kinds need a game object
    // as their target; the Value kind works through its getter instead.
    GameObject* go = t.target.gameObject();
    switch (t.kind) {
        case TweenKind::Position: t.from = Vec4(go->transform.position(), 0); break;
        case TweenKind::LocalPosition: t.from = Vec4(go->transform.localPosition(), 0); break;
        case TweenKind::LocalScale: t.from = Vec4(go->transform.localScale(), 0); break;
        case TweenKind::Rotation:
        case TweenKind::LocalRotation: {
            Quat q = t.kind == TweenKind::Rotation ? go->transform.rotation() : go->transform.localRotation();
            // Full turns are blended as angles, because a turn of 360 degrees is the same rotation
            // as none and slerp would not move at all.
            if (t.fullTurn) {
                t.from = Vec4(math::EulerAngles(q), 0);
                if (t.relative) t.to += t.from;
            } else {
                t.fromRotation = q;
                // The offset is multiplied on the right, so it turns about the object's own axes
                // at the start.
                if (t.relative) t.toRotation = q * t.toRotation;
            }
            return true;
        }
        case TweenKind::ShakeRotation: t.fromRotation = go->transform.localRotation(); return true;
        case TweenKind::Value: t.from = t.get(); break;
    }
    if (t.axis >= 0) {
        // Only one axis moves; the others stay free for other tweens on the same value.
        Vec4 end = t.from;
        // From (1, 2, 3) with axis 1 and a target of 5 the end is (1, 5, 3), or (1, 7, 3) when
        // relative.
        end[t.axis] = t.relative ? t.from[t.axis] + t.to[t.axis] : t.to[t.axis];
        t.to = end;
    } else if (t.relative) {
        t.to += t.from;
    }
    return true;
}

// Writes the value for progress x, or returns false and writes nothing when the target or link is
// gone. The eased value may leave the range 0 to 1 for curves that overshoot, and the blend then
// runs past its ends.
bool TweenSystem::Apply(TweenData& t, float x) {
    if (!t.target.IsLive() || !t.link.IsLive()) return false;
    const float e = EaseValue(t.ease, x);
    Vec4 v = t.from + (t.to - t.from) * e;
    if (t.jumps > 0) {
        // The arcs follow time, not the easing, so each hop rises and falls evenly.
        float hops = x * float(t.jumps);
        float f = hops - std::floor(hops);
        // With 2 jumps, x 0.25 gives f 0.5 and 4 * 0.5 * 0.5 = 1, the full height; at x 0.5, f is
        // 0 again and the hop has landed.
        v.y += t.jumpHeight * 4.0f * f * (1.0f - f);
    }
    GameObject* go = t.target.gameObject();
    switch (t.kind) {
        case TweenKind::Position:
        case TweenKind::LocalPosition:
        case TweenKind::LocalScale: {
            Transform& tr = go->transform;
            Vec3 p(v);
            if (t.axis >= 0) {
                Vec3 now = t.kind == TweenKind::Position        ? tr.position()
                           : t.kind == TweenKind::LocalPosition ? tr.localPosition()
                                                                : tr.localScale();
                // The other two axes are read back at the moment of writing, so what another tween
                // wrote to them this frame is kept.
                now[t.axis] = p[t.axis];
                p = now;
            }
            if (t.kind == TweenKind::Position) tr.SetPosition(p);
            else if (t.kind == TweenKind::LocalPosition) tr.SetLocalPosition(p);
            else tr.SetLocalScale(p);
            break;
        }
        case TweenKind::Rotation:
        case TweenKind::LocalRotation: {
            // glm's slerp takes the short way and extrapolates for curves that overshoot.
            Quat q = t.fullTurn ? math::Euler(Vec3(v)) : glm::slerp(t.fromRotation, t.toRotation, e);
            if (t.kind == TweenKind::Rotation) go->transform.SetRotation(q);
            else go->transform.SetLocalRotation(q);
            break;
        }
        case TweenKind::ShakeRotation: {
            // Needs at least two offsets: with fewer, the unsigned subtractions here and below
            // would wrap around.
            const size_t segments = t.shakeOffsets.size() - 1;
            float s = math::Clamp01(e) * float(segments);
            // Five offsets make 4 segments: e 0.6 gives s 2.4, so offsets 2 and 3 are mixed at
            // 0.4. At e 1, s is 4 and the min keeps k at 3, which mixes fully to the last offset.
            // The clamp above stops overshooting curves from indexing outside the list.
            size_t k = std::min(static_cast<size_t>(s), segments - 1);
            Vec3 offset = glm::mix(t.shakeOffsets[k], t.shakeOffsets[k + 1], s - float(k));
            go->transform.SetLocalRotation(t.fromRotation * math::Euler(offset));
            break;
        }
        case TweenKind::Value: t.set(v); break;
    }
    return true;
}

// --- Sequences ---

uint32_t TweenSystem::AllocSequence() {
    if (freeSequences_.empty()) {
        NoteGrowth();
        sequenceCapacity_ *= 2;
        Reserve(sequences_, freeSequences_, sequenceCapacity_);
    }
    uint32_t index = freeSequences_.back();
    freeSequences_.pop_back();
    return index;
}

// The tweens inside belong to the sequence and end with it, so their handles go inactive too. They
// are freed first, since resetting the record clears the list that names them.
void TweenSystem::FreeSequence(uint32_t index) {
    SequenceData& s = sequences_[index];
    for (const SequenceData::Item& item : s.items)
        if (item.tween != SequenceData::NO_TWEEN) FreeTween(item.tween);
    uint32_t next = s.generation + 1;
    s = SequenceData{};
    s.generation = next == 0 ? 1 : next;
    freeSequences_.push_back(index);
    --activeSequences_;
    orderStale_ = true;
}

Sequence TweenSystem::NewSequence() {
    uint32_t index = AllocSequence();
    SequenceData& s = sequences_[index];
    s.inUse = true;
    s.readyFrame = ReadyFrame();
    ++activeSequences_;
    order_.push_back({true, index, s.generation});
    return Sequence(this, index, s.generation);
}

// Keeps items sorted by start, which the sweeps rely on. An item goes after those with an equal
// start, so callbacks at the same time run in the order they were added.
void TweenSystem::InsertItem(SequenceData& s, SequenceData::Item item) {
    auto at = std::upper_bound(s.items.begin(), s.items.end(), item.start,
                               [](double start, const SequenceData::Item& i) { return start < i.start; });
    s.items.insert(at, std::move(item));
}

void TweenSystem::Place(uint32_t index, uint32_t generation, const TweenHandle& tween,
                        Placement placement, double time) {
    SequenceData* s = FindSequence(index, generation);
    if (!s) return;
    // A refused tween has already said why.
    if (tween.generation_ == 0) return;
    // The sweeps walk the items by index while callbacks run, so an insert then would shift
    // entries under them. The timeline is therefore fixed from the first step.
    if (s->stepped) {
        log::Error("tween: the sequence is already playing; the tween plays on its own");
        return;
    }
    if (tween.system_.get() != this) {
        log::Error("tween: a tween of another scene cannot join this sequence");
        return;
    }
    TweenData* t = FindTween(tween.index_, tween.generation_);
    if (!t) {
        log::Error("tween: the tween has already ended; not added to the sequence");
        return;
    }
    if (t->sequence != TweenData::NO_SEQUENCE || t->stepped) {
        log::Error("tween: the tween is already {}; not added to the sequence",
                   t->stepped ? "playing" : "in a sequence");
        return;
    }
    if (t->loops < 0) {
        log::Error("tween: endless loops inside a sequence would never let it end; playing once");
        t->loops = 1;
    }
    SequenceData::Item item;
    item.tween = tween.index_;
    // Measured once, on joining; this is why the handle refuses a new delay or loop count
    // afterwards.
    item.length = t->Length();
    // Appending lengths 2 and 1 gives starts 0 and 2 and a duration of 3. Joining a length of 3
    // then starts it at 2 as well and stretches the duration to 5, where the next append begins.
    switch (placement) {
        case Placement::Append: item.start = s->duration; break;
        case Placement::Join: item.start = s->lastStart; break;
        case Placement::Insert: item.start = time; break;
    }
    // Marks the tween as owned: LateFrame and KillAll pass it by from now on, even before its
    // entry is removed from order_.
    t->sequence = index;
    orderStale_ = true;
    s->lastStart = item.start;
    s->duration = std::max(s->duration, item.start + item.length);
    InsertItem(*s, std::move(item));
}

void TweenSystem::PlaceCallback(uint32_t index, uint32_t generation, std::function<void()> callback,
                                bool append, double time) {
    SequenceData* s = FindSequence(index, generation);
    if (!s) return;
    if (s->stepped) {
        log::Error("tween: the sequence is already playing; callback not added");
        return;
    }
    SequenceData::Item item;
    item.start = append ? s->duration : time;
    item.callback = std::move(callback);
    s->lastStart = item.start;
    // A callback takes no time, so it stretches the sequence only as far as its own start: placed
    // at 4 in a sequence of 2 seconds, it makes the duration 4.
    s->duration = std::max(s->duration, item.start);
    InsertItem(*s, std::move(item));
}

void TweenSystem::AppendInterval(uint32_t index, uint32_t generation, double seconds) {
    SequenceData* s = FindSequence(index, generation);
    if (!s) return;
    if (s->stepped) {
        log::Error("tween: the sequence is already playing; interval not added");
        return;
    }
    // No item is stored for an interval. After 1 second added to a duration of 2, a join starts at
    // 2, alongside the interval, and an append at 3.
    s->lastStart = s->duration;
    s->duration += seconds;
}

bool TweenSystem::SequenceLive(const SequenceData& s) const {
    if (!s.link.IsLive()) return false;
    for (const SequenceData::Item& item : s.items) {
        if (item.tween == SequenceData::NO_TWEEN) continue;
        const TweenData& t = tweens_[item.tween];
        if (!t.target.IsLive() || !t.link.IsLive()) return false;
    }
    return true;
}

void TweenSystem::Begin(SequenceData& s) {
    s.stepped = true;
    s.delayLeft = s.delay;
    // Loops without length use up no time, so endless ones would never finish; any other count is
    // cut to a single pass as well.
    if (s.duration <= 0 && s.loops != 1) {
        if (s.loops < 0) log::Error("tween: endless loops of an empty sequence; playing once");
        s.loops = 1;
    }
}

void TweenSystem::StepSequence(uint32_t index, float dt) {
    SequenceData& s = sequences_[index];
    // Any target gone takes the whole sequence down: its callbacks likely touch it.
    if (!SequenceLive(s)) {
        FreeSequence(index);
        return;
    }
    if (!s.stepped) Begin(s);
    const uint32_t generation = s.generation;
    // Tells KillSequence that Advance is already running, so that a callback completing its own
    // sequence leaves a request instead of starting a second Advance inside the first.
    s.busy = true;
    Advance(index, generation, dt, true);
    // The sequence may have ended and its slot been taken by a new one, whose flag must be left
    // alone.
    if (SequenceData* live = FindSequence(index, generation)) live->busy = false;
}

void TweenSystem::KillSequence(uint32_t index, uint32_t generation, bool complete) {
    SequenceData* s = FindSequence(index, generation);
    if (!s) return;
    if (!complete) {
        // This happens at once even from one of the sequence's own callbacks; the sweeps then see
        // that the generation has changed and stop.
        FreeSequence(index);
        return;
    }
    s->completeRequested = true;
    // An endless sequence ends with its current loop: in loop 4, the count becomes 5.
    if (s->loops < 0) s->loops = s->loop + 1;
    // Killed from one of its own callbacks: the running step plays on to the end.
    if (s->busy) return;
    if (!SequenceLive(*s)) {
        FreeSequence(index);
        return;
    }
    if (!s->stepped) Begin(*s);
    s->busy = true;
    Advance(index, generation, FOREVER, false);
    if (SequenceData* live = FindSequence(index, generation)) live->busy = false;
}

// Spends dt first on the delay and then on loop after loop until it is used up. The reference to
// the slot stays valid throughout, but the sequence in it may end during any pass, so a false
// result from Pass or EnterLoop means the slot must not be touched again.
void TweenSystem::Advance(uint32_t index, uint32_t generation, double dt, bool capPasses) {
    SequenceData& s = sequences_[index];
    double remaining = dt;
    if (s.completeRequested) s.delayLeft = 0;
    if (s.delayLeft > 0) {
        double used = std::min(remaining, s.delayLeft);
        s.delayLeft -= used;
        // The part of the step beyond the delay is not lost: with 0.5 left and a step of 0.7, the
        // timeline moves on by 0.2.
        remaining -= used;
        if (s.delayLeft > 0) return;
    }
    for (int passes = 0;;) {
        if (!Holds(s, generation)) return;
        if (s.completeRequested) {
            remaining = FOREVER;
            capPasses = false;
        }
        if (!s.loopEntered && !EnterLoop(index)) return;
        const double from = s.position;
        const double room = s.duration - from;
        const bool reachesEnd = remaining >= room;
        const double to = reachesEnd ? s.duration : from + remaining;
        // The first pass of a forward loop includes its starting instant, so that callbacks at 0
        // run. Later passes leave out their starting point, which the pass before has covered.
        const bool inclusive = s.freshLoop;
        s.freshLoop = false;
        if (!Pass(index, generation, s.loop, from, to, inclusive)) return;
        s.position = to;
        if (!reachesEnd) {
            if (!s.completeRequested) return;
            continue;  // completed from a callback on the way: play the rest now
        }
        // A completion requested during this pass must carry on into the remaining loops now, even
        // if the step's own time ended exactly here.
        if (s.completeRequested) remaining = FOREVER;
        remaining -= room;
        if (s.loops >= 0 && s.loop + 1 >= s.loops) {
            FinishSequence(index);
            return;
        }
        ++s.loop;
        s.position = 0;
        s.loopEntered = false;
        // A step that lands exactly on a loop's end stops with the end values showing; the next
        // step enters the new loop and rewinds.
        if (remaining <= 0) return;
        if (capPasses && ++passes >= MAX_LOOP_PASSES_PER_STEP) return;
    }
}

// Readies the tweens for the loop in s.loop: each may report its completion again, and a
// restarting sequence is taken back to time 0. Yoyo needs no rewind, since its odd loops play the
// way back. Returns false when a target had gone and the sequence was freed.
bool TweenSystem::EnterLoop(uint32_t index) {
    SequenceData& s = sequences_[index];
    s.loopEntered = true;
    s.freshLoop = !IsBackward(s, s.loop);
    for (const SequenceData::Item& item : s.items)
        if (item.tween != SequenceData::NO_TWEEN) tweens_[item.tween].completedThisLoop = false;
    if (s.loop == 0 || s.loopType != LoopType::Restart) return true;
    // Back to the start in reverse order, so the earliest tween of each value has the last word.
    for (size_t i = s.items.size(); i-- > 0;) {
        const SequenceData::Item& item = s.items[i];
        if (item.tween == SequenceData::NO_TWEEN) continue;
        TweenData& t = tweens_[item.tween];
        // A tween that never started is left alone: it has nothing to undo, and Goto could capture
        // its start value too early.
        if (t.started && Goto(t, 0.0) == Progress::Gone) {
            FreeSequence(index);
            return false;
        }
    }
    return true;
}

bool TweenSystem::Pass(uint32_t index, uint32_t generation, int loop, double from, double to,
                       bool inclusive) {
    const SequenceData& s = sequences_[index];
    // Loop time is mirrored onto the timeline: with a duration of 5, moving from 1 to 2 sweeps the
    // timeline from 4 down to 3.
    if (IsBackward(s, loop)) return SweepBackward(index, generation, s.duration - from, s.duration - to);
    // A long step (a Kill(true), a slow frame) stops at every callback and tween end on the
    // way, so they happen in time order and each sees the values of its own moment.
    double cursor = from;
    for (;;) {
        if (!Holds(s, generation)) return false;
        double stop = to;
        for (const SequenceData::Item& item : s.items) {
            double at = item.start + item.length;
            // Finds the nearest item end strictly after the cursor, so each round moves forward.
            // With ends at 1 and 3, a step from 0 to 4 is swept as 0 to 1, 1 to 3 and 3 to 4.
            if (at > cursor && at < stop) stop = at;
        }
        if (!SweepForward(index, generation, cursor, stop, inclusive)) return false;
        if (stop >= to) return true;
        cursor = stop;
        inclusive = false;
    }
}

bool TweenSystem::SweepForward(uint32_t index, uint32_t generation, double from, double to,
                               bool inclusive) {
    // Timeline order, so a tween that ends where another starts on the same value hands it
    // over within one sweep.
    const SequenceData& s = sequences_[index];
    for (size_t i = 0;; ++i) {
        if (!Holds(s, generation)) return false;
        if (i >= s.items.size()) return true;
        const SequenceData::Item& item = s.items[i];
        // Items are sorted by start, so none after this one can be due either.
        if (item.start > to) return true;
        if (item.tween == SequenceData::NO_TWEEN) {
            // A callback at 2 runs in the sweep from 1.5 to 2 and not again in the one from 2 to
            // 2.5; only an inclusive sweep also takes a callback lying right on its start.
            if (inclusive ? item.start >= from : item.start > from) {
                std::function<void()> callback = item.callback;  // it may run again next loop
                if (callback) callback();
            }
            continue;
        }
        const double end = item.start + item.length;
        if (inclusive ? end < from : end <= from) continue;  // finished in an earlier sweep
        TweenData& t = tweens_[item.tween];
        // Times past the tween's end are fine: Goto then writes the end value and reports Done, so
        // a long step cannot leave it short of its end.
        Progress p = Goto(t, to - item.start);
        if (!Holds(s, generation)) return false;
        if (p == Progress::Gone) {
            FreeSequence(index);
            return false;
        }
        // Keeps the callback to one run per loop should a later sweep report Done again; EnterLoop
        // clears the flag.
        if (p == Progress::Done && !t.completedThisLoop) {
            t.completedThisLoop = true;
            std::function<void()> callback = t.onComplete;
            if (callback) callback();
        }
    }
}

bool TweenSystem::SweepBackward(uint32_t index, uint32_t generation, double from, double to) {
    // Latest first, so the earliest tween of each value has the last word; callbacks run on
    // forward loops only.
    const SequenceData& s = sequences_[index];
    for (size_t i = s.items.size(); i-- > 0;) {
        if (!Holds(s, generation)) return false;
        const SequenceData::Item& item = s.items[i];
        if (item.tween == SequenceData::NO_TWEEN) continue;
        // Skips tweens already rewound and those not reached yet. Sweeping from 4 down to 3, one
        // starting at 4 and one ending at 2 are left out, while one from 3.5 to 5 is put at its
        // own time 0 by the clamp below.
        if (item.start >= from || item.start + item.length < to) continue;
        Progress p = Goto(tweens_[item.tween], std::max(to - item.start, 0.0));
        if (!Holds(s, generation)) return false;
        if (p == Progress::Gone) {
            FreeSequence(index);
            return false;
        }
    }
    return Holds(s, generation);
}

// The callback is moved out before the slot is reset. When it runs, the sequence and its tweens
// are already inactive, and it may start a new sequence in the same slot.
void TweenSystem::FinishSequence(uint32_t index) {
    std::function<void()> callback = std::move(sequences_[index].onComplete);
    FreeSequence(index);
    if (callback) callback();
}

}  // namespace tt
