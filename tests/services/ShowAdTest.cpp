/*
 * Pins down the advertising hooks of a game that shows no ads: the ShowAd base accepts every call
 * made here without running a callback, and CountCompulsionAd runs its callback at once, so game
 * flow never waits for an ad.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "../ui/ScreenFixture.h"
#include "services/ShowAd.h"

namespace tt::test {
namespace {

using S = GameManager::Scene;

TEST(ShowAdTest, TheBaseDoesNothingAndNeverRunsItsEndCallbacks) {
    EXPECT_EQ(ShowAd::instance(), nullptr) << "nothing in the game installs a provider";
    Scene scene;
    auto* ad = scene.CreateObject("Ad")->AddComponent<ShowAd>();
    int ends = 0;
    auto end = [&ends](bool) { ++ends; };
    ad->Initialize();
    ad->ShowBanner(true);
    ad->PreLoad(end);
    ad->Show(end);
    ad->ShowReward(end);
    scene.RunFrames(3, FRAME);
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(ad->onEnd);
    EXPECT_FALSE(ad->onLoad);
    EXPECT_EQ(ShowAd::instance(), nullptr);
}

class CountCompulsionAdTest : public ScreenFixture {
public:
    void SetUp() override {
        // Consent is stored beforehand, so the title does not ask for it at boot.
        Seed([](Store& s) { s.SetInt("privacyPolicyFlg", 1); });
        BootScreens();
    }
};

TEST_F(CountCompulsionAdTest, EndRunsOnceBeforeReturningWhateverPlayAdSays) {
    for (bool playAd : {true, false}) {
        SCOPED_TRACE(playAd);
        int ends = 0;
        bool returned = false;
        // The returned flag is set only after the call, so a deferred callback would fail the
        // check inside it.
        gm->CountCompulsionAd(playAd, [&] {
            EXPECT_FALSE(returned) << "run inside the call";
            ++ends;
        });
        returned = true;
        EXPECT_EQ(ends, 1);
        Frames(5);
        EXPECT_EQ(ends, 1) << "and never again";
    }
    // Both arguments become an empty std::function, which must be accepted and not invoked.
    gm->CountCompulsionAd(true, {});
    gm->CountCompulsionAd(false, nullptr);
    Frames(1);
}

}  // namespace
}  // namespace tt::test
