/*
 * Sets the global screen size, creates a root canvas and lets tests hang laid-out elements under
 * it. Pointer helpers inject events at screen positions, for which CentreOf supplies an element's
 * middle, and Frame advances the scene in fixed steps. Because the size is shared by the whole
 * process, two instances alive at once would overwrite each other's.
 */
#pragma once
// A scene with one root canvas over a window of a chosen size, and helpers that build and
// poke 2D-layer elements the way screens do.
#include <string>

#include "platform/core/Scene.h"
#include "platform/render/DrawList2D.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

namespace tt::test {

constexpr float FRAME = 1.0f / 60.0f;
using Phase = EventSystem::PointerPhase;

// The defaults give a 100 by 100 element in the middle of its parent. Centered fills the fields by
// position, so reordering them would silently swap values of the same type.
struct Layout {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0.0f, 0.0f};
    Vec2 size{100.0f, 100.0f};
};

/// A layout centred on the canvas centre plus `offset`.
inline Layout Centered(Vec2 offset, Vec2 size) {
    return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, offset, size};
}

class UiTestScene {
public:
    explicit UiTestScene(int width = 1080, int height = 1920) {
        Screen::SetSize(width, height);
        root = scene.CreateObject("Canvas");
        canvas = root->AddComponent<Canvas>();
    }
    // The body runs before the members are destroyed, so the screen is reset while the scene still
    // exists.
    ~UiTestScene() { Screen::Reset(); }

    // A null parent means the root canvas. LayoutNow comes last so that it works from the final
    // anchors, pivot, size and position, without waiting for a frame.
    GameObject* Element(GameObject* parent, const std::string& name, const Layout& l) {
        GameObject* go = scene.CreateObject(name, parent ? parent : root);
        go->layer = 5;
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = l.anchorMin;
        rt->anchorMax = l.anchorMax;
        rt->pivot = l.pivot;
        rt->sizeDelta = l.size;
        rt->SetAnchoredPosition(l.position);
        rt->LayoutNow();
        return go;
    }
    Image* MakeImage(GameObject* parent, const std::string& name, const Layout& l,
                     Color color = Color::White()) {
        auto* img = Element(parent, name, l)->AddComponent<Image>();
        img->color = color;
        return img;
    }
    /// An image with a button on it; `clicks` counts its clicks.
    Button* MakeButton(GameObject* parent, const std::string& name, const Layout& l,
                       int* clicks = nullptr) {
        Image* img = MakeImage(parent, name, l);
        auto* b = img->gameObject()->AddComponent<Button>();
        // The listener keeps the pointer, not the number, so the counter must outlive any click on
        // the button. With null, no listener is added.
        if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }

    EventSystem& events() { return scene.System<EventSystem>(); }
    UISystem& ui() { return scene.System<UISystem>(); }
    const DrawList2D& list() { return scene.System<Overlay2D>().list; }
    void Frame(int count = 1) { scene.RunFrames(count, FRAME); }

    void Press(Vec2 p, int id = 0) { events().InjectPointer(id, Phase::Down, p); }
    void MoveTo(Vec2 p, int id = 0) { events().InjectPointer(id, Phase::Move, p); }
    void Release(Vec2 p, int id = 0) { events().InjectPointer(id, Phase::Up, p); }
    // No frame runs between the two events. To observe the pressed state, call Press, Frame and
    // Release separately.
    void Tap(Vec2 p, int id = 0) {
        Press(p, id);
        Release(p, id);
    }
    // The object must have a RectTransform, since the result of the lookup is dereferenced
    // directly.
    static Vec2 CentreOf(const GameObject& go) {
        return RectTransform::Of(go)->screenRect().center();
    }

    Scene scene;
    GameObject* root = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace tt::test
