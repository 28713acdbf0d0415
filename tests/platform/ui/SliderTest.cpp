/*
 * Drives a slider by code and by touch and checks its value, the change callback and the fill's
 * rectangle on screen. The fixture's listener appends each reported value to `changes`, which
 * shows both what was reported and how often. Fill checks run a frame after setting the value and
 * then read the rectangle.
 */
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "platform/core/Log.h"
#include "platform/ui/Slider.h"

namespace tt::test {
namespace {

// A loading bar: a track 800 wide with a fill inside and a handle.
class SliderTest : public ::testing::Test {
protected:
    SliderTest() {
        // Centred on x 540, the track covers 140 to 940, so a touch at 140 + 200 stands for 200 /
        // 800 = 0.25.
        GameObject* bar = ui.Element(nullptr, "Loading", Centered({0, 0}, {800, 40}));
        bar->AddComponent<Image>()->color = {0.2f, 0.2f, 0.2f, 1};
        GameObject* area =
            ui.Element(bar, "FillArea", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        // The fill has no width of its own; what the tests measure comes from the slider.
        fill = ui.MakeImage(area, "Fill", {{0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        slider = bar->AddComponent<Slider>();
        slider->fillRect = fill->rectTransform();
        slider->onValueChanged.AddListener([this](float v) { changes.push_back(v); });
    }
    UiTestScene ui;
    Image* fill = nullptr;
    Slider* slider = nullptr;
    std::vector<float> changes;
};

TEST_F(SliderTest, ValueIsClampedAndTheFillFollows) {
    slider->SetValue(0.5f);
    ui.Frame();
    EXPECT_NEAR(fill->rectTransform()->screenRect().width, 400, 1e-3f) << "half full";
    EXPECT_NEAR(fill->rectTransform()->screenRect().x, 140, 1e-3f);
    // Beyond the maximum of 1, so the listener must receive the clamped 1.0 and not 1.2.
    slider->SetValue(1.2f);
    EXPECT_EQ(slider->value(), 1.0f);
    ui.Frame();
    EXPECT_NEAR(fill->rectTransform()->screenRect().width, 800, 1e-3f);
    EXPECT_EQ(changes, (std::vector<float>{0.5f, 1.0f}));
    slider->SetValue(1.0f);
    EXPECT_EQ(changes.size(), 2u) << "no change, no call";
}

TEST_F(SliderTest, RangeWholeNumbersAndNan) {
    slider->minValue = 10;
    slider->maxValue = 20;
    slider->wholeNumbers = true;
    // Rounds to 15, and (15 - 10) / (20 - 10) gives the normalised 0.5.
    slider->SetValue(14.6f);
    EXPECT_EQ(slider->value(), 15.0f);
    EXPECT_NEAR(slider->normalizedValue(), 0.5f, 1e-6f);
    log::ScopedLogCapture capture;
    // NaN must be reported once and leave the old value standing.
    slider->SetValue(NAN);
    EXPECT_EQ(capture.Count(log::Level::Error, "NaN"), 1);
    EXPECT_EQ(slider->value(), 15.0f);
}

TEST_F(SliderTest, DraggingSetsTheValueUnlessNotInteractable) {
    ui.Press({140 + 200, 960});
    EXPECT_NEAR(slider->value(), 0.25f, 1e-3f);
    ui.MoveTo({140 + 600, 960});
    EXPECT_NEAR(slider->value(), 0.75f, 1e-3f);
    ui.MoveTo({2000, 960});
    EXPECT_EQ(slider->value(), 1.0f) << "past the end";
    ui.Release({2000, 960});
    slider->interactable = false;
    // Had the tap been accepted, the value would have dropped to 0.25.
    ui.Tap({140 + 200, 960});
    EXPECT_EQ(slider->value(), 1.0f);
}

TEST_F(SliderTest, RightToLeftFillsFromTheRight) {
    slider->direction = SliderDirection::RightToLeft;
    slider->SetValue(0.25f);
    ui.Frame();
    Rect r = fill->rectTransform()->screenRect();
    // The fill keeps its right edge at 940: a quarter of 800 is 200, so it starts at 740.
    EXPECT_NEAR(r.x, 140 + 600, 1e-3f);
    EXPECT_NEAR(r.width, 200, 1e-3f);
}

}  // namespace
}  // namespace tt::test
