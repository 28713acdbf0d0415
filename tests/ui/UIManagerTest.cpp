#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ScreenFixture.h"

namespace tt::test {
namespace {

class UIManagerTest : public ScreenFixture {
public:
    UIManager& router() { return *gm->uiManager; }
    /// "title", "main" or "result" when exactly that layer is up, else a list of what is.
    std::string Up() {
        std::string up;
        const std::pair<const char*, Component*> layers[] = {
            {"title", router().title()}, {"main", router().main()}, {"result", router().result()}};
        for (const auto& [name, layer] : layers)
            if (layer->gameObject()->activeSelf()) up += up.empty() ? name : std::string("+") + name;
        return up;
    }
};

TEST_F(UIManagerTest, EachCallLeavesExactlyOneLayerUp) {
    BootScreens();
    Frames(1);
    int next = 0, end = 0;
    const struct {
        const char* name;
        std::function<void(UIManager&)> call;
        const char* up;
    } rows[] = {
        {"ShowRatioMainGame", [](UIManager& m) { m.ShowRatioMainGame(FireType::STANDARD, 0.4f, false, 1.0f, [] {}, {}); }, "main"},
        {"ShowRatioResult", [&](UIManager& m) { m.ShowRatioResult(0.4f, 0.3f, 100, [&] { ++next; }, [&](bool) { ++end; }); }, "result"},
        {"ShowTitle", [](UIManager& m) { m.ShowTitle(); }, "title"},
        {"ShowTargetMainGame", [](UIManager& m) { m.ShowTargetMainGame(FireType::STANDARD, {}, 3, false); }, "main"},
        {"ShowTargetResult", [&](UIManager& m) { m.ShowTargetResult(3, 1, 0, [&] { ++next; }, [&](bool) { ++end; }, false); }, "result"},
        {"ShowTitle again", [](UIManager& m) { m.ShowTitle(); }, "title"},
    };
    ASSERT_EQ(Up(), "title");
    for (const auto& r : rows) {
        r.call(router());
        EXPECT_EQ(Up(), r.up) << r.name;
        Frames(2);
        EXPECT_EQ(Up(), r.up) << r.name << ", two frames on";
    }
    EXPECT_EQ(next, 0) << "the result screen calls its continuations later, never in its Show";
    EXPECT_EQ(end, 0);
}

TEST_F(UIManagerTest, TheResultsContinuationsAreStoredForItsLaterExits) {
    BootScreens();
    Frames(1);
    int next = 0, end = 0;
    bool seenAd = true;
    router().ShowTargetResult(3, 3, 150, [&] { ++next; }, [&](bool ad) { ++end; seenAd = ad; }, false);
    ASSERT_TRUE(router().result()->onNext);
    ASSERT_TRUE(router().result()->onEnd);
    router().result()->onNext();
    router().result()->onEnd(false);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(end, 1);
    EXPECT_FALSE(seenAd);
}

TEST_F(UIManagerTest, TheHudsGaugeReportsTheQuotaToTheClearActionGiven) {
    BootScreens();
    Frames(1);
    int cleared = 0;
    router().ShowRatioMainGame(FireType::STANDARD, 0.4f, false, 1.0f, [] {}, [&] { ++cleared; });
    BreakegeRatioGauge* gauge = router().main()->breakegeRatioGauge();
    gauge->SetNowRatio(0.5f);
    EXPECT_EQ(cleared, 0);
    gauge->SetNowRatio(0.4f);
    gauge->SetNowRatio(0.1f);
    EXPECT_EQ(cleared, 1);
}

}  // namespace
}  // namespace tt::test
