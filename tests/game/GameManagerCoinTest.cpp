/*
 * Exercises the controller's coin balance and the floating numbers that in-game credits spawn,
 * from the limits of the balance to the life of a single number. Credits and payments change
 * `haveCoin` in memory, and in the main game a credit also adds a number object to
 * `coinEffectsList`. The tests script the random delay, step frames by hand and hold a Ref to the
 * number, which turns false once the object is destroyed. InMainGame has to run before a credit in
 * play can count.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "platform/physics/RigidBody.h"
#include "platform/core/Locale.h"

namespace tt::test {
namespace {

using log::Level;
using log::ScopedLogCapture;

class GameManagerCoinTest : public GameFixture {
public:
    // The frame between boot and start lets the title's stage finish loading. The 100 unbroken
    // blocks keep the stage far from its clear while a test steps frames.
    void InMainGame() {
        Boot();
        Frames(1);
        StartGame();
        SetBlocks(100, 0);
    }

    std::vector<GetCoinNumEffect*> Numbers() { return scene->FindObjectsOfType<GetCoinNumEffect>(true); }
};

// Each row applies one credit or payment to a balance set directly. 990 + 20 is 1010 and ends at
// 999; 50 - 80 is -30 and ends at 0. 500 + INT_MAX does not fit in an int, so the cap has to be
// applied without forming that sum in int.
TEST_F(GameManagerCoinTest, BalanceStaysWithinZeroAndTheCap) {
    struct Case {
        const char* name;
        int balance;
        bool credit;
        int amount;
        int expected;
        int errors;
    };
    const Case cases[] = {
        {"credit up to the cap", 990, true, 20, 999, 0},
        {"payment down to zero", 50, false, 80, 0, 0},
        {"negative credit refused", 500, true, -5, 500, 1},
        {"negative payment refused", 500, false, -5, 500, 1},
        {"huge credit meets the cap", 500, true, INT_MAX, 999, 0},
        {"huge payment leaves zero", 500, false, INT_MAX, 0, 0},
        {"credit at the cap", 999, true, 1, 999, 0},
    };
    Boot();
    gm->maxHaveCoin = 999;
    for (const Case& c : cases) {
        gm->haveCoin = c.balance;
        ScopedLogCapture capture;
        if (c.credit)
            gm->CoinGet(c.amount, true);
        else
            gm->CoinPayment(c.amount);
        EXPECT_EQ(gm->playerCoin(), c.expected) << c.name;
        EXPECT_EQ(capture.Count(Level::Error), c.errors) << c.name;
    }
    EXPECT_EQ(OnDisk().GetInt("HaveCoin", -1), 0) << "credits reach the store only at the next save";
}

TEST_F(GameManagerCoinTest, CreditsInPlayShowANumberAndRefreshTheHud) {
    InMainGame();
    gm->haveCoin = 40;
    gm->CoinGetInGame(7, {1, 2, 3});
    EXPECT_EQ(gm->playerCoin(), 47);
    EXPECT_EQ(hud().getCoinText, "COINS 47") << "the digit run in the label is replaced";
    ASSERT_EQ(gm->coinEffectsList.size(), 1u);
    GetCoinNumEffect* number = gm->coinEffectsList[0]->GetComponent<GetCoinNumEffect>();
    ASSERT_TRUE(number->value);
    EXPECT_EQ(number->value->text, "7");
    EXPECT_EQ(gm->coinEffectsList[0]->transform.position(), Vec3(1, 2, 3));
    gm->CoinPayment(10);
    EXPECT_EQ(hud().getCoinText, "COINS 37");
}

TEST_F(GameManagerCoinTest, CreditsOutsideTheMainGameAreDroppedEntirely) {
    Boot();
    gm->haveCoin = 10;
    gm->CoinGetInGame(5, {0, 0, 0});
    gm->CoinGetInGameUFO(5, {0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(gm->playerCoin(), 10);
    EXPECT_TRUE(gm->coinEffectsList.empty());
    // The scene is searched as well, so a number that was created but not put in the list would
    // also be found.
    EXPECT_TRUE(Numbers().empty());
}

TEST_F(GameManagerCoinTest, ZeroCoinsShowAZeroButLeaveTheHudAlone) {
    InMainGame();
    const std::string before = hud().getCoinText;
    gm->haveCoin = 55;  // a balance the HUD has not been told about
    gm->CoinGetInGame(0, {0, 0, 0});
    // A refresh would have written 55 here, so the unchanged label proves that a credit of zero
    // skips the HUD.
    EXPECT_EQ(hud().getCoinText, before);
    ASSERT_EQ(gm->coinEffectsList.size(), 1u);
    EXPECT_EQ(gm->coinEffectsList[0]->GetComponent<GetCoinNumEffect>()->value->text, "0");
}

TEST_F(GameManagerCoinTest, NumbersAppearStaggeredAndASingleFrameBoundShowsThemAtOnce) {
    InMainGame();
    // The scripted draw of 3 becomes the delay: still hidden after two frames, shown after the
    // third.
    random.ranges = {3};
    gm->CoinGetInGame(1, {0, 0, 0});
    Ref<GameObject> late = gm->coinEffectsList.back();
    EXPECT_FALSE(late->activeSelf()) << "hidden until its delay";
    Frames(2);
    EXPECT_FALSE(late->activeSelf());
    Frames(1);
    EXPECT_TRUE(late->activeSelf()) << "three frames later";

    GameObject* tmpl = Resources::Load("Prefabs/Effects/GetCoinNum");
    // The change is made on the template, so it reaches the numbers spawned from now on. Even with
    // a bound of 1 one draw is made for each number.
    tmpl->GetComponent<GetCoinNumEffect>()->delayApearMaxFlame = 1;
    const int drawsBefore = random.rangeDraws;
    gm->CoinGetInGame(1, {0, 0, 0});
    EXPECT_TRUE(gm->coinEffectsList.back()->activeSelf()) << "shown in the frame of its credit";
    EXPECT_EQ(random.rangeDraws, drawsBefore + 1);
}

TEST_F(GameManagerCoinTest, ANumberRemovedBeforeItsDelayIsSkipped) {
    InMainGame();
    random.ranges = {4};
    gm->CoinGetInGame(1, {0, 0, 0});
    Ref<GameObject> number = gm->coinEffectsList.back();
    gm->DeleteCoinEffects();
    EXPECT_TRUE(gm->coinEffectsList.empty());
    // Six frames run past the delay of 4, so the pending appearance comes due after its object is
    // gone.
    Frames(6);
    EXPECT_FALSE(number);
}

TEST_F(GameManagerCoinTest, EverySceneEntryRemovesTheNumbers) {
    InMainGame();
    for (int i = 0; i < 3; ++i) gm->CoinGetInGame(1, {0, 0, 0});
    // The Refs are copied because the controller's own list is emptied when it removes the
    // numbers.
    std::vector<Ref<GameObject>> numbers(gm->coinEffectsList.begin(), gm->coinEffectsList.end());
    hud().titleButtonAction();
    Frames(1);
    for (const auto& n : numbers) EXPECT_FALSE(n);
}

TEST_F(GameManagerCoinTest, AtMostFiveCoinSoundsOverlapAndTheOldestAreStopped) {
    InMainGame();
    Resources::Load("Prefabs/Effects/GetCoinNum")->GetComponent<GetCoinNumEffect>()->delayApearMaxFlame = 0;
    std::vector<Ref<AudioSource>> sounds;
    for (int i = 0; i < 7; ++i) {
        // Seven sounds against a limit of five leave 7 - 5 = 2 to stop, so indexes 0 and 1 fall
        // silent and index 2 becomes the oldest in the list.
        gm->CoinGetInGame(1, {0, 0, 0});
        sounds.push_back(gm->coinEffectsList.back()->GetComponent<AudioSource>());
    }
    Frames(1);  // each number starts its sound before its first frame
    ASSERT_EQ(GetCoinNumEffect::nowPlayAudioList.size(), 5u);
    EXPECT_FALSE(sounds[0]->isPlaying());
    EXPECT_FALSE(sounds[1]->isPlaying());
    for (int i = 2; i < 7; ++i) EXPECT_TRUE(sounds[i]->isPlaying()) << i;
    EXPECT_EQ(GetCoinNumEffect::nowPlayAudioList.front(), sounds[2]);
}

// ---- The floating number itself ----------------------------------------------------------

class GetCoinNumEffectTest : public GameManagerCoinTest {};

TEST_F(GetCoinNumEffectTest, AmountUsesTheLocalesGroupSeparators) {
    InMainGame();
    ASSERT_TRUE(Locale::SetCulture("en-US"));
    gm->CoinGetInGame(1234567, {0, 0, 0});
    EXPECT_EQ(gm->coinEffectsList.back()->GetComponent<GetCoinNumEffect>()->value->text, "1,234,567");
    Locale::UseEnvironmentCulture();
}

TEST_F(GetCoinNumEffectTest, RisesWhileTheIconTurnsWholeTurnsThenRemovesItself) {
    InMainGame();
    auto* tmpl = Resources::Load("Prefabs/Effects/GetCoinNum")->GetComponent<GetCoinNumEffect>();
    tmpl->delayApearMaxFlame = 0;
    tmpl->rotateAnimDuration = 1.2f;  // the spin outlasts the rise
    gm->CoinGetInGame(3, {0, 1, 0});
    Ref<GameObject> number = gm->coinEffectsList.back();
    GetCoinNumEffect* effect = number->GetComponent<GetCoinNumEffect>();
    // Two frames past the rise the number stands at its full height but still spins. The wait
    // below adds the rest of the 1.2 s, so both together end about two frames after the spin.
    Frames(static_cast<int>(effect->lifeTime / FRAME) + 2);
    ASSERT_TRUE(number) << "lives as long as its longer animation";
    EXPECT_NEAR(number->transform.position().y, 1.0f + effect->moveDistance, 1e-4f);
    Seconds(effect->rotateAnimDuration - effect->lifeTime);
    EXPECT_FALSE(number);
}

TEST_F(GetCoinNumEffectTest, TheUfoNumberIsThrownAndRemovesItselfAfterItsLifeTime) {
    InMainGame();
    gm->CoinGetInGameUFO(0, {0, 0, 0}, {0, 5, 0});
    Ref<GameObject> number = gm->coinEffectsList.back();
    EXPECT_TRUE(number->activeSelf()) << "thrown at once, no delay";
    RigidBody* body = number->GetComponent<RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_TRUE(body->useGravity());
    // The life time is pinned from both sides: the number still exists about 0.7 s after the throw
    // and is gone ten frames later.
    Frames(static_cast<int>(0.7f / FRAME));
    ASSERT_TRUE(number);
    EXPECT_LT(number->transform.position().y, -0.5f) << "a weak throw, then it falls";
    Frames(10);
    EXPECT_FALSE(number);
}

TEST_F(GetCoinNumEffectTest, FacesTheMainCamera) {
    InMainGame();
    gm->mainCamera->transform().SetRotation(math::Euler(10, 30, 0));
    gm->CoinGetInGame(1, {0, 0, 0});
    Ref<GameObject> number = gm->coinEffectsList.back();
    Frames(8);
    ASSERT_TRUE(number);
    const Quat q = number->transform.rotation();
    const Quat c = gm->mainCamera->transform().rotation();
    // q and -q describe the same rotation, so the absolute value of the dot product is compared
    // with 1.
    EXPECT_NEAR(std::abs(glm::dot(q, c)), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace tt::test
