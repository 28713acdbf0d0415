/*
 * Turns the registered canvases into one overlay draw list per frame and finds which object lies
 * under a pixel. LateFrame appends the world labels, then Draw fits the root canvases to the
 * screen in sorting order and walks their trees: an object is laid out, stepped and emitted before
 * its children. LayoutNow runs the same walk without output or stepping. Raycast has its own walk
 * over the rectangles left by the latest layout, and it must keep the draw order, since the last
 * hit counts as the topmost.
 */
#include "platform/ui/UISystem.h"

#include "platform/ui/TextMesh3D.h"

#include "platform/render/Camera.h"

#include <algorithm>
#include <unordered_map>

#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/DrawListBuilder.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"

namespace tt {

namespace {

// A negative width means nothing clips yet, so the first mask replaces the value instead of being
// intersected with it. Later masks narrow it: {0, 0, 100, 100} with a mask at {50, 50, 100, 100}
// leaves {50, 50, 50, 50}.
Vec4 IntersectClip(const Vec4& clip, const Rect& r) {
    if (clip.z < 0.0f) return {r.x, r.y, r.width, r.height};
    Rect both = Rect{clip.x, clip.y, clip.z, clip.w}.Intersect(r);
    return {both.x, both.y, both.width, both.height};
}

bool InsideClip(const Vec4& clip, Vec2 p) {
    return clip.z < 0.0f || Rect{clip.x, clip.y, clip.z, clip.w}.Contains(p);
}

// Bits rather than plain values, because one component can have several roles at once.
enum Role : uint8_t {
    RECT = 1,
    GROUP = 2,
    SELECTABLE = 4,
    SLIDER = 8,
    SCROLL = 16,
    GRAPHIC = 32,
    MASK = 64
};

// What a component is to the 2D layer, learned once per component type: the walks meet
// every component of every UI object each frame, and a dynamic_cast per component and kind
// cost more than all the rest of the frame's layout and batching.
uint8_t RoleOf(Component& c) {
    // Keyed by the pointer TypeName returns, not by its characters. Two types sharing a pointer
    // would share roles, and the static_casts in the walks would then go to the wrong class.
    static std::unordered_map<const char*, uint8_t> roles;
    auto [it, fresh] = roles.try_emplace(c.TypeName(), uint8_t{0});
    if (fresh) {
        uint8_t r = 0;
        if (dynamic_cast<RectTransform*>(&c)) r |= RECT;
        if (dynamic_cast<CanvasGroup*>(&c)) r |= GROUP;
        if (dynamic_cast<Selectable*>(&c)) r |= SELECTABLE;
        if (dynamic_cast<Slider*>(&c)) r |= SLIDER;
        if (dynamic_cast<ScrollRect*>(&c)) r |= SCROLL;
        if (dynamic_cast<Graphic*>(&c)) r |= GRAPHIC;
        if (dynamic_cast<RectMask2D*>(&c)) r |= MASK;
        it->second = r;
    }
    return it->second;
}

}  // namespace

/// One pass over a canvas tree in draw order (parents before children, siblings in order).
struct UISystem::Walk {
    DrawListBuilder* out = nullptr;  // null: lay out only
    UIMesh* scratch = nullptr;
    bool step = false;  // advance fades, selection states, scroll views
    float scaledDelta = 0.0f, unscaledDelta = 0.0f;
    float pixelsPerUnit = 1.0f;

    // `alpha` and `clip` are passed by value, so what an object changes reaches its own subtree
    // but not its siblings.
    void Visit(GameObject& go, const Rect& parentRect, float alpha, Vec4 clip, bool root) {
        if (!go.activeInHierarchy()) return;
        const auto& comps = go.components();
        RectTransform* rt = nullptr;
        for (size_t i = 0; i < comps.size() && !rt; ++i)
            if (RoleOf(*comps[i]) & RECT) rt = static_cast<RectTransform*>(comps[i].get());
        // The root is skipped: callers pass it an empty parent rectangle, having already run
        // ApplyScreen on its canvas.
        if (rt && !root) rt->Layout(parentRect);
        // Index loops: a transition or a scroll handler may add components or children.
        for (size_t i = 0; i < comps.size(); ++i) {
            Component* c = comps[i].get();
            uint8_t role = RoleOf(*c);
            if (!c->enabled() || !(role & (GROUP | SELECTABLE | SCROLL))) continue;
            if (role & GROUP) {
                auto* group = static_cast<CanvasGroup*>(c);
                // A NaN or infinite alpha counts as 1. A group at 0.5 inside another at 0.5 gives
                // 0.25, or 0.5 when it ignores its parents.
                float a = math::Clamp01(math::IsFinite(group->alpha) ? group->alpha : 1.0f);
                alpha = group->ignoreParentGroups ? a : alpha * a;
            }
            // SLIDER is not in the filter above, so a slider gets here through one of the three
            // bits that are. It does not depend on `step`, so LayoutNow updates sliders too.
            if (role & SLIDER) static_cast<Slider*>(c)->UpdateVisuals();
            if ((role & SELECTABLE) && step) static_cast<Selectable*>(c)->RefreshState();
            if ((role & SCROLL) && step) static_cast<ScrollRect*>(c)->Tick(unscaledDelta);
        }
        // A separate pass, so that a group's alpha applies to the object's graphics whatever the
        // component order. The active check is repeated because a handler run in the first pass
        // may have switched the object off.
        for (size_t i = 0; i < comps.size(); ++i) {
            if (!(RoleOf(*comps[i]) & GRAPHIC)) continue;
            auto* g = static_cast<Graphic*>(comps[i].get());
            if (!g->enabled() || !go.activeInHierarchy()) continue;
            // Stepped outside Emit, which returns early at zero alpha; a fade rising from zero
            // could not get going in there.
            if (step) g->AdvanceFade(scaledDelta, unscaledDelta);
            if (out) Emit(*g, alpha, clip);
        }
        // Masks narrow the clip only after the object's own graphics were emitted, so a mask cuts
        // its children and not the graphics beside it.
        for (size_t i = 0; i < comps.size(); ++i)
            if ((RoleOf(*comps[i]) & MASK) && comps[i]->enabled())
                clip = IntersectClip(clip, static_cast<RectMask2D*>(comps[i].get())->screenClip());
        Rect mine = rt ? rt->rect() : Rect{};
        for (size_t i = 0; i < go.children().size(); ++i)
            Visit(*go.children()[i], mine, alpha, clip, false);
    }

    void Emit(Graphic& g, float alpha, const Vec4& clip) {
        Color tint = g.tint();
        // Group alpha goes into the tint copy, so the graphic's stored colour stays untouched. The
        // negated comparisons below also drop a NaN alpha.
        tint.a *= alpha;
        // Invisible graphics cost no draw call (a faded-out hint, a hidden blocker).
        if (!(tint.a > 0.0f) || !(g.color.a > 0.0f) || (clip.z == 0.0f || clip.w == 0.0f)) return;
        scratch->Clear();
        g.PopulateMesh(*scratch, pixelsPerUnit);
        out->Append(*scratch, g.transform().localToWorld(), tint, clip, g.snapsToPixels());
    }
};

// Starting from the reference size gives screenSize an answer before the window first has an area.
UISystem::UISystem(Scene& scene)
    : scene_(scene),
      overlay_(scene.System<Overlay2D>()),
      lastScreenSize_(static_cast<float>(Screen::REFERENCE_WIDTH),
                      static_cast<float>(Screen::REFERENCE_HEIGHT)) {}

Vec2 UISystem::screenSize() const {
    if (Screen::width() > 0 && Screen::height() > 0)
        lastScreenSize_ =
            Vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    return lastScreenSize_;
}

void UISystem::Register(Canvas& canvas) {
    for (const Ref<Canvas>& c : canvases_)
        if (c.get() == &canvas) return;
    canvases_.push_back(&canvas);
}

void UISystem::Unregister(Canvas& canvas) {
    // Also drops references whose canvas is gone, so the list does not collect dead entries.
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                   [&](const Ref<Canvas>& c) { return !c || c.get() == &canvas; }),
                    canvases_.end());
}

// Nested canvases are left out because the walk of their root reaches them as children. The result
// is a separate list, so a canvas registered or removed during a walk does not disturb the
// caller's loop.
std::vector<Canvas*> UISystem::RootCanvases() const {
    std::vector<Canvas*> out;
    for (const Ref<Canvas>& c : canvases_)
        if (Canvas* canvas = c.get();
            canvas && canvas->isActiveAndEnabled() && canvas->isRootCanvas())
            out.push_back(canvas);
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

int UISystem::Draw(DrawList2D& list, float scaledDelta, float unscaledDelta) {
    // The list may already hold commands, such as the labels, so the result is a difference: 3
    // before and 10 after returns 7.
    size_t before = list.commands.size();
    DrawListBuilder builder(list);
    for (Canvas* canvas : RootCanvases()) {
        canvas->ApplyScreen(screenSize());
        Walk walk{&builder, &scratch_, true, scaledDelta, unscaledDelta, canvas->scaleFactor()};
        walk.Visit(*canvas->gameObject(), Rect{}, 1.0f, DrawListBuilder::NO_CLIP, true);
    }
    return static_cast<int>(list.commands.size() - before);
}

void UISystem::Register(TextMesh3D& label) {
    if (std::find(worldLabels_.begin(), worldLabels_.end(), Ref<TextMesh3D>(&label)) == worldLabels_.end())
        worldLabels_.push_back(&label);
}

void UISystem::Unregister(TextMesh3D& label) {
    std::erase(worldLabels_, Ref<TextMesh3D>(&label));
}

void UISystem::LateFrame() {
    const Time& t = scene_.time();
    // World labels go first, so the screens draw over them.
    std::erase_if(worldLabels_, [](const Ref<TextMesh3D>& l) { return !l; });
    // Without a main camera the labels are skipped but the canvases are still drawn. The erase
    // above lets the loop use each label without a null check.
    if (Camera* camera = worldLabels_.empty() ? nullptr : Camera::main()) {
        Vec4 rect = camera->pixelRect();
        Mat4 viewProjection = camera->projectionMatrix() * camera->viewMatrix();
        for (const Ref<TextMesh3D>& label : worldLabels_)
            if (label->isActiveAndEnabled()) label->AppendToScreen(viewProjection, Vec2(rect.z, rect.w), overlay_.list);
    }
    drawCalls_ = Draw(overlay_.list, t.deltaTime, t.unscaledDeltaTime);
}

void UISystem::LayoutNow() {
    for (Canvas* canvas : RootCanvases()) {
        canvas->ApplyScreen(screenSize());
        // With a null `out` the walk never calls Emit, so the null scratch mesh is never touched.
        Walk walk{nullptr, nullptr, false, 0.0f, 0.0f, canvas->scaleFactor()};
        walk.Visit(*canvas->gameObject(), Rect{}, 1.0f, DrawListBuilder::NO_CLIP, true);
    }
}

namespace {

struct RaycastWalk {
    Vec2 point;
    GameObject* hit = nullptr;

    // A group that does not block raycasts turns its whole subtree off, unless a group further
    // down ignores its parents and blocks by itself. Alpha plays no part, so a fully transparent
    // graphic can still be hit.
    void Visit(GameObject& go, bool blocks, Vec4 clip) {
        if (!go.activeInHierarchy()) return;
        const auto& comps = go.components();
        for (const auto& c : comps)
            if ((RoleOf(*c) & GROUP) && c->enabled()) {
                auto* g = static_cast<CanvasGroup*>(c.get());
                blocks = (g->ignoreParentGroups || blocks) && g->blocksRaycasts;
            }
        // Failing this test rules out only this object; the children are still visited, as they
        // may extend beyond it.
        if (blocks && InsideClip(clip, point)) {
            for (const auto& c : comps) {
                if (!(RoleOf(*c) & GRAPHIC) || !c->enabled()) continue;
                auto* g = static_cast<Graphic*>(c.get());
                RectTransform* rt = g->raycastTarget ? g->rectTransform() : nullptr;
                // Later in draw order means on top: keep the last hit.
                if (rt && rt->ContainsScreenPoint(point)) hit = &go;
            }
        }
        for (const auto& c : comps)
            if ((RoleOf(*c) & MASK) && c->enabled())
                clip = IntersectClip(clip, static_cast<RectMask2D*>(c.get())->screenClip());
        for (size_t i = 0; i < go.children().size(); ++i) Visit(*go.children()[i], blocks, clip);
    }
};

}  // namespace

GameObject* UISystem::Raycast(Vec2 pixels) const {
    // One walk serves all canvases in draw order, so a hit on a later canvas replaces one on an
    // earlier canvas.
    RaycastWalk walk{pixels};
    for (Canvas* canvas : RootCanvases())
        walk.Visit(*canvas->gameObject(), true, DrawListBuilder::NO_CLIP);
    return walk.hit;
}

}  // namespace tt
