#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "platform/input/Input.h"
#include "platform/input/InputInjector.h"
#include "platform/input/InputSystem.h"

namespace tt::test {
namespace {

// A tap that comes in through the input path (the window, the built-in player) reaches the
// button under it within the frames it spans, before the components' Update.
TEST(InputBridgeTest, InjectedTapsAndClicksReachTheButtonUnderThem) {
    struct Case { const char* name; void (*down)(Vec2); void (*up)(Vec2); };
    const Case cases[] = {
        {"finger", [](Vec2 p) { InputInjector::TouchDown(3, p); }, [](Vec2 p) { InputInjector::TouchUp(3, p); }},
        {"mouse", [](Vec2 p) { InputInjector::MouseButtonAt(0, true, p); },
         [](Vec2 p) { InputInjector::MouseButtonAt(0, false, p); }},
    };
    for (const Case& c : cases) {
        Input::Reset();
        UiTestScene ui;
        ui.scene.System<InputSystem>();
        int clicks = 0;
        ui.MakeButton(nullptr, "Fire", Centered({0, 0}, {200, 200}), &clicks);
        int missed = 0;
        ui.MakeButton(nullptr, "Other", Centered({400, 600}, {100, 100}), &missed);
        ui.scene.Frame(FRAME);
        c.down({540, 960});
        ui.scene.Frame(FRAME);
        c.up({540, 960});
        ui.scene.Frame(FRAME);
        EXPECT_EQ(clicks, 1) << c.name;
        EXPECT_EQ(missed, 0) << c.name;
        Input::Reset();
    }
}

}  // namespace
}  // namespace tt::test
