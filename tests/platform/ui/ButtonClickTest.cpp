/*
 * Sends simulated taps, presses and moves to two overlapping buttons and counts which click
 * handler runs. A pointer event goes to the topmost element that accepts it, and a click needs a
 * press and a release that belong to the same button. The tests then vary one thing at a time:
 * visibility, interactability, the listener list, canvas order, a drag in a scroll view and
 * destruction during the click. Click counters add up within a test unless it resets them, so
 * later expectations include earlier taps.
 */
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "platform/core/Log.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ScrollRect.h"

namespace tt::test {
namespace {

// Two buttons overlapping in the middle of the screen; `top` is the later sibling, drawn
// over `below`.
class ButtonClickTest : public ::testing::Test {
protected:
    // With the screen centre at (540, 960), the lower button spans x 340 to 640 and the upper one
    // 440 to 740. So x 540 hits both and x 420 only the lower. The counters are initialised before
    // this body runs, and the click handlers write to them through the pointers passed here.
    ButtonClickTest() {
        below = ui.MakeButton(nullptr, "Below", Centered({-50, 0}, {300, 200}), &belowClicks);
        top = ui.MakeButton(nullptr, "Top", Centered({50, 0}, {300, 200}), &topClicks);
        ui.Frame();
    }
    const Vec2 overlap{540, 960};
    const Vec2 belowOnly{420, 960};
    UiTestScene ui;
    int belowClicks = 0, topClicks = 0;
    Button* below = nullptr;
    Button* top = nullptr;
};

TEST_F(ButtonClickTest, TopmostElementTakesTheTap) {
    ui.Tap(overlap);
    EXPECT_EQ(topClicks, 1);
    EXPECT_EQ(belowClicks, 0);
    ui.Tap(belowOnly);
    EXPECT_EQ(belowClicks, 1);
}

// Each case hides the upper button in one way and must undo it fully, because the same button
// serves the next case. The group case leaves its component on the button and only flips the flag
// back, so it can add the group just once.
TEST_F(ButtonClickTest, HiddenElementsLetTheTapThrough) {
    struct Case {
        const char* how;
        std::function<void(Button&)> hide, show;
    } cases[] = {
        {"object inactive", [](Button& b) { b.gameObject()->SetActive(false); },
         [](Button& b) { b.gameObject()->SetActive(true); }},
        {"image disabled", [](Button& b) { b.GetComponent<Image>()->SetEnabled(false); },
         [](Button& b) { b.GetComponent<Image>()->SetEnabled(true); }},
        {"image not a raycast target",
         [](Button& b) { b.GetComponent<Image>()->raycastTarget = false; },
         [](Button& b) { b.GetComponent<Image>()->raycastTarget = true; }},
        {"group lets touches through",
         [](Button& b) { b.gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
         [](Button& b) { b.gameObject()->GetComponent<CanvasGroup>()->blocksRaycasts = true; }},
    };
    for (const Case& c : cases) {
        // Cleared per case, so the counts below are those of this case alone.
        belowClicks = topClicks = 0;
        c.hide(*top);
        ui.Tap(overlap);
        EXPECT_EQ(topClicks, 0) << c.how;
        EXPECT_EQ(belowClicks, 1) << c.how;
        c.show(*top);
        ui.Tap(overlap);
        // Still 1 in total, since the hidden tap added nothing. This proves that show really
        // restored the button before the next case.
        EXPECT_EQ(topClicks, 1) << c.how << ", shown again";
    }
}

TEST_F(ButtonClickTest, NonInteractableButtonIgnoresTheTapButStillCoversWhatIsBelow) {
    // Like a greyed-out fire button over the play field: tapping it must do nothing at all.
    top->interactable = false;
    // The disabled button still takes the hit, so the tap ends there and does not fall through to
    // the one below.
    ui.Tap(overlap);
    EXPECT_EQ(topClicks, 0);
    EXPECT_EQ(belowClicks, 0);
    EXPECT_EQ(ui.events().currentSelectedGameObject(), nullptr)
        << "a disabled control is not selected";

    // Its own flag is set back first, so that the group alone accounts for the second refusal.
    top->interactable = true;
    top->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
    ui.Tap(overlap);
    EXPECT_EQ(topClicks, 0) << "a locked group disables its controls";
    EXPECT_EQ(belowClicks, 0);
}

// SetListener drops everything registered before, including the fixture's counter, while
// AddListener appends. The handlers capture locals by reference and must not run after this test
// body.
TEST_F(ButtonClickTest, HandlersAreReplacedClearedOrAdded) {
    int a = 0, b = 0;
    top->onClick.SetListener([&] { ++a; });
    top->onClick.SetListener([&] { ++a; });
    ui.Tap(overlap);
    EXPECT_EQ(a, 1) << "replaced, not accumulated";
    EXPECT_EQ(topClicks, 0) << "the fixture's counter was replaced too";
    top->onClick.AddListener([&] { ++b; });
    ui.Tap(overlap);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    top->onClick.RemoveAllListeners();
    ui.Tap(overlap);
    // The last tap finds no listener, so the sum stays at 2 + 1.
    EXPECT_EQ(a + b, 3);
}

TEST_F(ButtonClickTest, HandlerReplacingHandlersDuringAClickTakesEffectNextClick) {
    std::vector<std::string> calls;
    // The handler replaces the list it is being called from. The running click keeps to the
    // listeners it started with, so "also first" is still called; the replacement alone answers
    // the second tap.
    top->onClick.SetListener([&] {
        calls.push_back("first");
        top->onClick.SetListener([&] { calls.push_back("second"); });
    });
    top->onClick.AddListener([&] { calls.push_back("also first"); });
    ui.Tap(overlap);
    ui.Tap(overlap);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "also first", "second"}));
}

// Four gestures share one running count. Only the third may raise it, so the expected total goes
// 0, 0, 1, 1.
TEST_F(ButtonClickTest, ClickNeedsDownAndUpOnTheSameButton) {
    ui.Press(overlap);
    ui.Release(belowOnly);
    EXPECT_EQ(topClicks + belowClicks, 0) << "pressed one, released on another";

    ui.Press(overlap);
    // y = 100 lies outside both buttons.
    ui.MoveTo({540, 100});
    ui.Release({540, 100});
    EXPECT_EQ(topClicks, 0) << "slid off before lifting";

    ui.Press(overlap);
    ui.MoveTo({540, 100});
    // x 560 is still inside the upper button. Leaving it suspends the press without ending it, so
    // coming back before the release counts.
    ui.MoveTo(overlap + Vec2(20, 0));
    ui.Release(overlap + Vec2(20, 0));
    EXPECT_EQ(topClicks, 1) << "slid off and back: still a tap on it";

    // Injected directly, since the gesture has to end with Cancel in place of Up.
    ui.events().InjectPointer(0, Phase::Down, overlap);
    ui.events().InjectPointer(0, Phase::Cancel, overlap);
    EXPECT_EQ(topClicks, 1) << "a cancelled touch is no tap";
}

TEST_F(ButtonClickTest, LabelOnAButtonPassesTheTapToTheButton) {
    // The label is centred on the upper button at x 590 and 200 wide, so it spans 490 to 690 and
    // covers the tapped point. It is the topmost element there, has no click handler and leaves
    // the click to its parent.
    GameObject* label = ui.Element(top->gameObject(), "Label", Centered({0, 0}, {200, 50}));
    label->AddComponent<Text>()->text = "OK";
    ui.Tap(overlap);
    EXPECT_EQ(topClicks, 1);
}

// Pressed and selected are separate states: pressed ends with the release, selected lasts until
// the next press lands elsewhere.
TEST_F(ButtonClickTest, PressedControlBecomesSelectedUntilSomethingElseIsPressed) {
    ui.Press(overlap);
    EXPECT_EQ(ui.events().currentSelectedGameObject(), top->gameObject());
    EXPECT_EQ(ui.events().pressedObject(0), top->gameObject());
    ui.Release(overlap);
    // The touch reader ignores a gesture that starts while a control on the UI layer is selected.
    ASSERT_NE(ui.events().currentSelectedGameObject(), nullptr);
    EXPECT_EQ(ui.events().currentSelectedGameObject()->layer, 5);
    EXPECT_EQ(ui.events().pressedObject(0), nullptr);
    ui.Press({540, 1800});
    EXPECT_EQ(ui.events().currentSelectedGameObject(), nullptr) << "pressing empty space deselects";
    ui.Release({540, 1800});
    ui.Tap(belowOnly);
    EXPECT_EQ(ui.events().currentSelectedGameObject(), below->gameObject());
}

// A finger is over the UI only between its Down and Up, while the mouse counts by hovering,
// without a press. Called without an id, the query answers for the mouse.
TEST_F(ButtonClickTest, PointerOverUiFollowsFingersAndTheMouse) {
    EventSystem& es = ui.events();
    es.InjectPointer(0, Phase::Down, overlap);
    EXPECT_TRUE(es.IsPointerOverUI(0));
    es.InjectPointer(0, Phase::Up, overlap);
    EXPECT_FALSE(es.IsPointerOverUI(0)) << "a lifted finger is over nothing";
    es.InjectPointer(EventSystem::MOUSE_POINTER_ID, Phase::Move, overlap);
    EXPECT_TRUE(es.IsPointerOverUI());
    es.InjectPointer(EventSystem::MOUSE_POINTER_ID, Phase::Move, {540, 1800});
    EXPECT_FALSE(es.IsPointerOverUI());
    EXPECT_FALSE(es.IsPointerOverUI(7)) << "a pointer never seen";
}

// The popup canvas is made later but has order 10 against 20, so sorting order decides before
// creation order. Lowering the first canvas to 0 reverses the result.
TEST_F(ButtonClickTest, HigherSortingOrderCanvasIsOnTop) {
    GameObject* popupRoot = ui.scene.CreateObject("Popup");
    popupRoot->AddComponent<Canvas>()->sortingOrder = 10;
    ui.canvas->sortingOrder = 20;  // the first canvas now draws over the later one
    GameObject* cover = ui.scene.CreateObject("Cover", popupRoot);
    auto* rt = cover->AddComponent<RectTransform>();
    // Anchors at opposite corners with no extra size stretch the cover over its whole parent, so
    // it surely includes the tapped point.
    rt->anchorMin = Vec2(0);
    rt->anchorMax = Vec2(1);
    rt->sizeDelta = Vec2(0);
    int coverClicks = 0;
    cover->AddComponent<Image>();
    cover->AddComponent<Button>()->onClick.AddListener([&] { ++coverClicks; });
    ui.Frame();
    ui.Tap(overlap);
    EXPECT_EQ(topClicks, 1);
    EXPECT_EQ(coverClicks, 0);
    ui.canvas->sortingOrder = 0;
    ui.Tap(overlap);
    EXPECT_EQ(coverClicks, 1);
}

TEST_F(ButtonClickTest, DraggingAScrollViewIsNoTapOnTheButtonInIt) {
    GameObject* view = ui.Element(nullptr, "View", Centered({0, -500}, {600, 300}));
    view->AddComponent<Image>();
    // The content is 1800 wide in a view 600 wide, so there is room to scroll sideways.
    GameObject* content =
        ui.Element(view, "Content", {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {1800, 0}});
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content = RectTransform::Of(*content);
    int itemClicks = 0;
    Button* item = ui.MakeButton(
        content, "Item", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {20, 0}, {200, 200}}, &itemClicks);
    ui.Frame();
    Vec2 at = UiTestScene::CentreOf(*item->gameObject());
    ui.Tap(at);
    EXPECT_EQ(itemClicks, 1) << "a still tap on it";
    ui.Press(at);
    // 30 units is far less than half the item's width of 200, so the pointer has not slid off it.
    // The click is lost because the scroll view takes the gesture over as a drag.
    ui.MoveTo(at + Vec2(-30, 0));
    EXPECT_EQ(item->currentSelectionState(), SelectionState::Selected)
        << "let go as the drag started";
    ui.Release(at + Vec2(-30, 0));
    EXPECT_EQ(itemClicks, 1);
}

TEST_F(ButtonClickTest, ButtonDestroyedByItsOwnClickIsSafe) {
    // Destroys the object that owns the running handler, so the event system must cope with its
    // button going away before the tap is finished.
    top->onClick.SetListener([&] { ui.scene.Destroy(top->gameObject()); });
    ui.Tap(overlap);
    ui.Frame();
    ui.Tap(overlap);
    // A total of 1 after two taps also shows that the first tap did not reach the lower button.
    EXPECT_EQ(belowClicks, 1) << "gone: the button below gets the next tap";
}

// The refused event must leave no half-open press behind: the normal tap that follows still
// clicks.
TEST_F(ButtonClickTest, NonFinitePointerIsRefusedWithOneLine) {
    log::ScopedLogCapture capture;
    ui.events().InjectPointer(0, Phase::Down, {NAN, 5});
    EXPECT_EQ(capture.Count(log::Level::Error, "not a finite number"), 1);
    ui.Tap(overlap);
    EXPECT_EQ(topClicks, 1);
}

}  // namespace
}  // namespace tt::test
