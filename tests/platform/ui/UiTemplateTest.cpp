/*
 * Loads a screen from JSON text as a template, instantiates it in a scene and checks that layout,
 * enum fields, font and references survive into the copy. It then sends a press and a release
 * through the event system to show that the copied button works. Loaded resources and the screen
 * size are global state, which the fixture clears after the test.
 */
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/ui/Slider.h"

namespace tt::test {
namespace {

// A small screen as data files describe it: every 2D-layer field kind (enums by name, the
// colour block, references to a graphic and to rectangles, a font asset) goes through the
// loader and the copy.
constexpr const char* SCREEN = R"({
  "name": "Title", "layer": "UI",
  "components": [{"type": "Canvas", "scaleMode": "MatchWidthOrHeight", "matchWidthOrHeight": 1}],
  "children": [
    {"name": "Start", "layer": "UI",
     "components": [
       {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
        "anchoredPosition": [0, 200], "sizeDelta": [400, 120]},
       {"type": "Image", "color": "#336699", "imageType": "Filled", "fillMethod": "Radial360"},
       {"type": "Button", "colors": {"pressedColor": "#808080", "fadeDuration": 0},
        "targetGraphic": {"ref": "Start/Face"}}],
     "children": [
       {"name": "Face", "layer": "UI", "components": [
         {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         {"type": "Text", "text": "<b>START</b>", "font": {"asset": "DejaVuSans-Bold.ttf"},
          "fontSize": 48, "alignment": "MiddleCenter", "horizontalOverflow": "Overflow"}]}]},
    {"name": "Loading", "layer": "UI",
     "components": [
       {"type": "RectTransform", "sizeDelta": [600, 30]},
       {"type": "Slider", "direction": "RightToLeft", "value": 0.25, "fillRect": {"ref": "Loading/Fill"}}],
     "children": [{"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}
  ]
})";

struct UiTemplateTest : ::testing::Test {
    // Runs even when an ASSERT leaves the test body early. The scene is a local of that body, so
    // it is already destroyed when the template is unloaded.
    void TearDown() override {
        Resources::UnloadAll();
        Screen::Reset();
    }
};

TEST_F(UiTemplateTest, ScreenFromDataLaysOutAndTakesTaps) {
    // Must exist before the load so that it catches what the loader logs. The first error is read
    // only when the assertion fails, which is when the list has one.
    log::ScopedLogCapture capture;
    GameObject* tmpl = Resources::AddFromText("Test/Title", SCREEN);
    ASSERT_NE(tmpl, nullptr);
    ASSERT_TRUE(capture.errors().empty()) << capture.errors().front();

    Screen::SetSize(1080, 1920);
    Scene scene;
    GameObject* title = scene.Instantiate(*tmpl);
    scene.RunFrames(1, FRAME);
    GameObject* start =
        title->transform.Find("Start") ? &title->transform.Find("Start")->gameObject() : nullptr;
    ASSERT_NE(start, nullptr);
    // The anchor sits at half of 1080, x = 540, and the pivot takes off half of the 400 width,
    // giving 340. Vertically anchor and pivot are both 0, so the offset of 200 is the result.
    EXPECT_EQ(RectTransform::Of(*start)->screenRect(), (Rect{340, 200, 400, 120}));
    auto* button = start->GetComponent<Button>();
    Text* face = title->transform.Find("Start/Face")->gameObject().GetComponent<Text>();
    // Compared by address, because a reference still aimed at the template's own Text would also
    // be non-null.
    EXPECT_EQ(button->targetGraphic.get(), face) << "the reference points into the copy";
    EXPECT_EQ(face->alignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(face->font->name(), "DejaVuSans-Bold");
    EXPECT_EQ(start->GetComponent<Image>()->imageType, ImageType::Filled);
    EXPECT_EQ(start->GetComponent<Image>()->fillMethod, FillMethod::Radial360);
    auto* slider = title->transform.Find("Loading")->gameObject().GetComponent<Slider>();
    EXPECT_EQ(slider->direction, SliderDirection::RightToLeft);
    EXPECT_EQ(slider->value(), 0.25f);

    int clicks = 0;
    button->onClick.SetListener([&] { ++clicks; });
    EventSystem& es = scene.System<EventSystem>();
    // The centre of the button's rectangle: 340 + 400 / 2 and 200 + 120 / 2.
    es.InjectPointer(0, EventSystem::PointerPhase::Down, {540, 260});
    scene.RunFrames(1, FRAME);
    // The data's #808080 is 128 of 255 in red. Its fadeDuration of 0 is what lets one frame be
    // enough to reach the full tint.
    EXPECT_NEAR(face->tint().r, 128.0f / 255.0f, 1e-3f) << "the pressed tint from the data";
    es.InjectPointer(0, EventSystem::PointerPhase::Up, {540, 260});
    // No frame runs after the release, so the click must have been delivered by the time
    // InjectPointer returns.
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace tt::test
