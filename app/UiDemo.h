/*
 * Builds one fixed overlay into a scene and hands back the parts of it that a caller may want to
 * drive. Everything hangs below a single canvas root: a local helper creates and places each
 * object, a second one makes children that fill their parent, and the components are then added on
 * top. The work is done once, at the call; later changes go through the returned pointers.
 */
#pragma once
// The 2D overlay of the demo picture: a button, a slider, rich text in Latin and Japanese and
// filled gauges, laid out on a 1080x1920 canvas.
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace tt::app {

// Plain pointers into the scene's objects, null until BuildUiDemo fills them. Nothing here owns or
// frees them, so they must not be used after the scene or its objects are gone.
struct UiDemo {
    Button* button = nullptr;
    Slider* slider = nullptr;
    Image* gauge = nullptr;
    Image* ring = nullptr;
    Text* latin = nullptr;
    Text* japanese = nullptr;
};

inline UiDemo BuildUiDemo(Scene& scene) {
    UiDemo d;
    GameObject* root = scene.CreateObject("DemoCanvas");
    root->AddComponent<Canvas>();
    auto element = [&](GameObject* parent, const char* name, Vec2 anchor, Vec2 pivot, Vec2 pos,
                       Vec2 size) {
        // A null parent means the canvas root, which is how the top-level parts are made.
        GameObject* go = scene.CreateObject(name, parent ? parent : root);
        go->layer = 5;
        auto* rt = go->AddComponent<RectTransform>();
        // Both anchors on one point make sizeDelta the element's own size, so {1000, 260} is taken
        // literally.
        rt->anchorMin = rt->anchorMax = anchor;
        rt->pivot = pivot;
        rt->sizeDelta = size;
        rt->SetAnchoredPosition(pos);
        // Laid out at once, after every field is set, so that children created next find a placed
        // parent.
        rt->LayoutNow();
        return go;
    };
    // Makes a child that covers its parent. It starts as a zero-sized point at the corner;
    // spreading the anchors from {0, 0} to {1, 1} changes the rectangle, hence the second layout.
    auto stretch = [&](GameObject* parent, const char* name) {
        GameObject* go = element(parent, name, {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        auto* rt = RectTransform::Of(*go);
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->LayoutNow();
        return go;
    };

    // Header: rich text, Latin then Japanese.
    GameObject* header = element(nullptr, "Header", {0.5f, 1}, {0.5f, 1}, {0, -40}, {1000, 260});
    header->AddComponent<Image>()->color = {0, 0, 0, 0.55f};
    d.latin =
        element(header, "Coins", {0.5f, 1}, {0.5f, 1}, {0, -20}, {960, 110})->AddComponent<Text>();
    d.latin->text = "Coins <color=#ffd700><b>1,250</b></color>  <size=44>Stage 3</size>";
    d.latin->fontSize = 64;
    d.latin->alignment = TextAnchor::MiddleCenter;
    d.japanese = element(header, "Japanese", {0.5f, 0}, {0.5f, 0}, {0, 20}, {960, 100})
                     ->AddComponent<Text>();
    d.japanese->text = "通常弾 <color=#7fdfff>連射</color> <b>散弾銃</b> あいう";
    d.japanese->fontSize = 56;
    d.japanese->alignment = TextAnchor::MiddleCenter;

    // Breakage gauge: a horizontal fill over its frame, and a radial one beside it.
    GameObject* frame =
        element(nullptr, "GaugeFrame", {0.5f, 0.5f}, {0.5f, 0.5f}, {-120, 300}, {640, 70});
    frame->AddComponent<Image>()->color = {0.15f, 0.15f, 0.2f, 1};
    d.gauge = stretch(frame, "Gauge")->AddComponent<Image>();
    // With spread anchors sizeDelta is added to the parent's size: 640x70 less 12 each way gives a
    // 628x58 bar, a 6 unit rim of the frame on every side.
    RectTransform::Of(*d.gauge->gameObject())->sizeDelta = {-12, -12};
    d.gauge->color = {0.95f, 0.35f, 0.2f, 1};
    d.gauge->imageType = ImageType::Filled;
    d.gauge->fillMethod = FillMethod::Horizontal;
    d.gauge->SetFillAmount(0.7f);
    d.ring = element(nullptr, "Ring", {0.5f, 0.5f}, {0.5f, 0.5f}, {330, 300}, {160, 160})
                 ->AddComponent<Image>();
    d.ring->color = {0.3f, 0.85f, 0.4f, 1};
    d.ring->imageType = ImageType::Filled;
    d.ring->fillMethod = FillMethod::Radial360;
    d.ring->fillOrigin = 2;
    d.ring->SetFillAmount(0.6f);

    // Loading slider.
    GameObject* track = element(nullptr, "Slider", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 40});
    track->AddComponent<Image>()->color = {0.25f, 0.25f, 0.3f, 1};
    GameObject* area = stretch(track, "FillArea");
    GameObject* fill = stretch(area, "Fill");
    fill->AddComponent<Image>()->color = {0.2f, 0.6f, 1, 1};
    GameObject* handle = element(area, "Handle", {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {56, 72});
    handle->AddComponent<Image>()->color = {1, 1, 1, 1};
    // The slider sits on the track and moves two rectangles inside the same area. Both are
    // assigned before SetValue, so they are in place when the value arrives.
    d.slider = track->AddComponent<Slider>();
    d.slider->fillRect = RectTransform::Of(*fill);
    d.slider->handleRect = RectTransform::Of(*handle);
    d.slider->SetValue(0.6f);

    // A button with its label.
    GameObject* buttonGo =
        element(nullptr, "StartButton", {0.5f, 0}, {0.5f, 0}, {0, 360}, {520, 150});
    buttonGo->AddComponent<Image>()->color = {0.95f, 0.75f, 0.1f, 1};
    d.button = buttonGo->AddComponent<Button>();
    Text* label = stretch(buttonGo, "Label")->AddComponent<Text>();
    label->text = "<b>START</b>";
    label->fontSize = 72;
    label->color = {0.2f, 0.1f, 0, 1};
    label->alignment = TextAnchor::MiddleCenter;
    return d;
}

}  // namespace tt::app
