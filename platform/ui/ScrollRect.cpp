/*
 * Slides a content rectangle inside a viewport, working from one value: the content's lower-left
 * corner in viewport units. A drag records where the pointer and that corner started and places
 * the content from the pair; once released, Tick moves it by spring, inertia or snapping. Both
 * paths ask CalculateOffset how far an edge is out of place and end in SetContentPosition. Tick
 * also measures the velocity while dragging and compares the corner with the one it stored last
 * time, so listeners hear of a move whatever caused it.
 */
#include "platform/ui/ScrollRect.h"

#include <cmath>

#include "platform/core/Transform.h"
#include "platform/data/ComponentRegistry.h"

namespace tt {

TT_REGISTER_COMPONENT(ScrollRect);

namespace {

// Below this speed (units per second) gliding stops and snapping may start.
constexpr float STOP_SPEED = 1.0f;
// Well above STOP_SPEED, so snapping takes over while the content still glides slowly.
constexpr float SNAP_START_SPEED = 100.0f;

// How far a dragged edge follows the finger past the end: less and less, never more than the
// viewport's size.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    // The result climbs towards viewSize without reaching it. With a view of 100, a stretch of 100
    // gives (1 - 1/1.55) * 100, about 35.5, and a stretch of -100 gives about -35.5.
    return (1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards `target` (the elastic return).
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
    // Keeps omega finite when the elasticity is set to 0; the spring then closes almost at once.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x). It stays between 0 and 1 for x >= 0, so a long frame cannot make the
    // spring blow up.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // True when the step has reached or crossed the target from either side: going from 0 to 10,
    // an output of 12 lands on 10 and the speed is dropped, so the spring does not swing back.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        speed = 0.0f;
    }
    return output;
}

}  // namespace

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.get()) return v;
    return RectTransform::Of(*gameObject());
}

Rect ScrollRect::ViewBounds() const {
    RectTransform* v = View();
    return v ? v->rect() : Rect{};
}

Rect ScrollRect::ContentBounds() const {
    RectTransform* c = content.get();
    RectTransform* v = View();
    if (!c || !v) return {};
    Rect r = c->rect();
    const Mat4& toWorld = c->transform().localToWorld();
    Mat4 toView = v->transform().worldToLocal() * toWorld;
    Vec2 lo(INFINITY), hi(-INFINITY);
    // A rotated content can have its extremes at different corners, so the four are transformed
    // and the box is drawn around them.
    for (Vec2 corner : {r.min(), Vec2(r.x, r.y + r.height), r.max(), Vec2(r.x + r.width, r.y)}) {
        Vec2 p(toView * Vec4(corner, 0, 1));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Rect::FromMinMax(lo, hi);
}

void ScrollRect::SetContentPosition(Vec2 position) {
    RectTransform* c = content.get();
    RectTransform* v = View();
    // A NaN or infinite position is dropped here, before it can spread into the anchored position.
    if (!c || !v || !math::IsFinite(position)) return;
    Vec2 delta = position - ContentBounds().min();
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    if (delta == Vec2(0.0f)) return;
    // The delta is in viewport units; the content's offset is in its parent's units.
    Vec3 w0 = v->transform().TransformPoint(Vec3(0.0f));
    // Two points are converted and then subtracted, so the translations cancel and only scale and
    // rotation act on the delta.
    Vec3 w1 = v->transform().TransformPoint(Vec3(delta, 0.0f));
    Transform* parent = c->transform().parent();
    Vec3 p0 = parent ? parent->InverseTransformPoint(w0) : w0;
    Vec3 p1 = parent ? parent->InverseTransformPoint(w1) : w1;
    c->SetAnchoredPosition(c->anchoredPosition() + Vec2(p1 - p0));
}

Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset(0.0f);
    if (movementType == MovementType::Unrestricted) return offset;
    Rect view = ViewBounds(), cont = ContentBounds();
    for (int a = 0; a < 2; ++a) {
        if ((a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
        float lo = cont.min()[a] + delta[a], hi = cont.max()[a] + delta[a];
        float minOffset = view.min()[a] - lo, maxOffset = view.max()[a] - hi;
        // A gap at the low edge is looked at first, and gaps within 0.001 count as rounding noise.
        // With a view of 0..100, content at 20..220 gives -20 and content at -150..50 gives 50.
        if (minOffset < -0.001f)
            offset[a] = minOffset;
        else if (maxOffset > 0.001f)
            offset[a] = maxOffset;
    }
    return offset;
}

Vec2 ScrollRect::normalizedPosition() const {
    Rect view = ViewBounds(), cont = ContentBounds();
    Vec2 out(0.0f);
    for (int a = 0; a < 2; ++a) {
        // The length that does not fit in the view. With 100 hidden and the content starting 25
        // before the view, the position is 0.25; with nothing hidden there is no division and the
        // answer is 0 or 1.
        float hidden = cont.size()[a] - view.size()[a];
        out[a] = hidden <= 0.0f ? (view.min()[a] > cont.min()[a] ? 1.0f : 0.0f)
                                : (view.min()[a] - cont.min()[a]) / hidden;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
    Rect view = ViewBounds(), cont = ContentBounds();
    // Solves normalizedPosition for the corner: a view starting at 0 with 100 hidden and a
    // position of 0.25 puts the corner at -25.
    Vec2 target = view.min() - position * (cont.size() - view.size());
    SetContentPosition(target);
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) {
    // SetNormalizedPosition takes both axes, so the vertical position is read back and handed in
    // again.
    SetNormalizedPosition({x, normalizedPosition().y});
}

void ScrollRect::SetVerticalNormalizedPosition(float y) {
    SetNormalizedPosition({normalizedPosition().x, y});
}

float ScrollRect::HorizontalPositionCentering(const RectTransform& item) const {
    RectTransform* v = View();
    if (!v) return 0.0f;
    Rect r = item.rect();
    Mat4 toView = v->transform().worldToLocal() * item.transform().localToWorld();
    float centre = (toView * Vec4(r.center(), 0, 1)).x;
    Rect view = ViewBounds(), cont = ContentBounds();
    float hidden = cont.width - view.width;
    if (hidden <= 0.0f) return 0.0f;
    // Where the content would start if it were shifted to centre the item. View 0..100, content
    // 0..300, item centre 150: the start is -100 and the result 100 / 200 = 0.5. The result is not
    // clamped, so an item near an end can give less than 0 or more than 1.
    float contentMin = cont.x + (view.center().x - centre);
    return (view.x - contentMin) / hidden;
}

int ScrollRect::nearestSnapIndex() const {
    if (snapCount < 2) return 0;
    // An elastic overshoot leaves 0..1, so it is clamped to keep the index within 0..snapCount-1.
    // With 5 stops, 0.6 * 4 = 2.4 gives index 2.
    float n = math::Clamp01(horizontalNormalizedPosition());
    return static_cast<int>(std::lround(n * static_cast<float>(snapCount - 1)));
}

bool ScrollRect::PointerToView(Vec2 screen, Vec2& local) const {
    RectTransform* v = View();
    return v && v->ScreenPointToLocal(screen, local);
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    // From where the finger went down, so the content does not lag the drag threshold behind it.
    if (!content || !PointerToView(e.pressPosition, pointerStart_)) return;
    dragging_ = true;
    // Grabbing gliding content stops it; Tick measures a new velocity from here.
    velocity = Vec2(0.0f);
    contentStart_ = ContentBounds().min();
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    Vec2 local;
    if (!dragging_ || !PointerToView(e.position, local)) return;
    // Worked out from the start of the drag rather than added up per event, so the edge resistance
    // of one event does not feed into the next.
    Vec2 position = contentStart_ + (local - pointerStart_);
    Vec2 offset = CalculateOffset(position - ContentBounds().min());
    // Puts the content back at the edge, which is the whole answer for Clamped. Elastic then gives
    // back part of the pull: an offset of -20 in a view of 100 leaves the content about 9.9 past
    // the edge.
    position += offset;
    if (movementType == MovementType::Elastic) {
        Vec2 viewSize = ViewBounds().size();
        for (int a = 0; a < 2; ++a)
            if (offset[a] != 0.0f) position[a] -= RubberDelta(offset[a], viewSize[a]);
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(const PointerEventData&) {
    // The velocity is kept, so Tick can glide on with it.
    dragging_ = false;
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    // The first Tick after this only records the position; a move made in between is neither
    // measured as speed nor reported.
    havePrevious_ = false;
    velocity = Vec2(0.0f);
}

void ScrollRect::Tick(float dt) {
    // Written as a negation so that NaN is refused along with zero and negative steps; dt is a
    // divisor further down.
    if (!content || !View() || !(dt > 0.0f)) return;
    Vec2 current = ContentBounds().min();
    Vec2 offset = CalculateOffset(Vec2(0.0f));
    if (!dragging_ && (offset != Vec2(0.0f) || velocity != Vec2(0.0f))) {
        Vec2 position = current;
        for (int a = 0; a < 2; ++a) {
            if ((a == 0 && !horizontal) || (a == 1 && !vertical)) {
                velocity[a] = 0.0f;
                continue;
            }
            // The spring takes over the axis as soon as its edge is out, starting from the glide's
            // speed.
            if (movementType == MovementType::Elastic && offset[a] != 0.0f) {
                float speed = velocity[a];
                position[a] =
                    SmoothDamp(position[a], position[a] + offset[a], speed, elasticity, dt);
                velocity[a] = std::abs(speed) < STOP_SPEED ? 0.0f : speed;
            } else if (inertia) {
                // Raising the rate to dt makes the slowdown independent of the frame rate: at
                // 0.135, a speed of 100 falls to 13.5 after one second, in one step or in sixty.
                velocity[a] *= std::pow(math::Clamp01(decelerationRate), dt);
                if (std::abs(velocity[a]) < STOP_SPEED) velocity[a] = 0.0f;
                position[a] += velocity[a] * dt;
            } else {
                velocity[a] = 0.0f;
            }
        }
        // Measured for the new position, so a glide that would pass the edge ends on it in the
        // same frame.
        if (movementType == MovementType::Clamped) position += CalculateOffset(position - current);
        SetContentPosition(position);
    }
    if (dragging_ && inertia && havePrevious_) {
        // Blended in at 10 per second to smooth uneven finger movement: a step of 0.016 s takes
        // 16% of the new measurement, and 0.1 s or more takes it whole.
        Vec2 measured = (current - previousPosition_) / dt;
        velocity = glm::mix(velocity, measured, std::min(1.0f, dt * 10.0f));
    }
    if (!dragging_ && snapCount > 1 && horizontal && std::abs(velocity.x) < SNAP_START_SPEED) {
        float n = horizontalNormalizedPosition();
        float target = static_cast<float>(nearestSnapIndex()) / static_cast<float>(snapCount - 1);
        if (std::abs(n - target) > 1e-4f) {
            // Ends the remaining glide, which would otherwise pull against the snap in the next
            // frame.
            velocity.x = 0.0f;
            // Covers a fixed share of the remaining distance per unit of time: sharpness 12 at
            // 1/60 s moves about 18% of it. Such steps would only creep up on the stop, so within
            // 0.001 it lands there exactly.
            float next = n + (target - n) * (1.0f - std::exp(-snapSharpness * dt));
            SetHorizontalNormalizedPosition(std::abs(next - target) < 1e-3f ? target : next);
        }
    }
    Vec2 now = ContentBounds().min();
    if (havePrevious_ && now != previousPosition_) onValueChanged.Invoke(normalizedPosition());
    // Taken before the listeners ran, so a move made by one of them is reported by the next Tick.
    previousPosition_ = now;
    havePrevious_ = true;
}

}  // namespace tt
