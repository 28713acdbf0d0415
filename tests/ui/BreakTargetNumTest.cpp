/*
 * Puts the row of target icons on screen in its two ways, an entry fed by world-space targets and
 * a result row that settles a frame later, and checks slots, icons and crosses as time advances.
 * Each test calls Make first, since it boots the screens and sets the row that the helpers read.
 * Targets then supplies the objects, and Frames or Seconds moves the clock, so checks made before
 * and after a step see different states. Expected times come from the row's own duration fields,
 * except for a few frame counts that rest on an animationDelay of 15 frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ScreenFixture.h"
#include "platform/render/Camera.h"

namespace tt::test {
namespace {

class BreakTargetNumTest : public ScreenFixture {
public:
    // Belongs to the scene: it is null until Make and must not be used after scene.reset() until
    // Make has run again.
    BreakTargetNum* row = nullptr;

    /// A row of the shipped template (ten slots) on the title's canvas.
    void Make(int width = 1080, int height = 1920) {
        BootScreens({}, width, height);
        GameObject* go = scene->Instantiate(*Resources::Load("Prefabs/UI/BreakTargetNum"), Find("UI"));
        row = go->GetComponent<BreakTargetNum>();
        // The tests with too many crosses or too many targets count on this bound of ten.
        ASSERT_EQ(row->iconCount(), 10);
    }
    /// Target objects in front of the main camera, at these world x.
    std::vector<Ref<GameObject>> Targets(const std::vector<float>& xs) {
        std::vector<Ref<GameObject>> out;
        for (float x : xs) {
            GameObject* t = scene->CreateObject("Target");
            // Only x differs between targets, so x alone can decide the order in which their icons
            // leave.
            t->transform.SetPosition({x, 5, 10});
            out.push_back(t);
        }
        return out;
    }
    // Reads the state through the parents, so an icon in a hidden slot counts as not shown.
    // SlotShown reads only the slot's own flag, which is how a row can have three slots in use and
    // no icon visible yet.
    bool IconShown(int i) { return row->breakNumIcons[static_cast<size_t>(i)]->gameObject()->activeInHierarchy(); }
    bool Crossed(int i) { return row->crossMarkIcons[static_cast<size_t>(i)]->enabled(); }
    bool SlotShown(int i) { return row->iconPositions[static_cast<size_t>(i)]->gameObject()->activeSelf(); }
    Vec3 IconAt(int i) { return row->breakNumIcons[static_cast<size_t>(i)]->transform().position(); }
    Vec3 SlotAt(int i) { return row->iconPositions[static_cast<size_t>(i)]->transform().position(); }
    Vec2 ScreenPointOf(const Ref<GameObject>& t) {
        return Vec2(Camera::main()->WorldToScreenPoint(t->transform.position()));
    }
    // Takes one of the bool helpers above as a member pointer and adds up its results over every
    // icon, true counting as 1.
    int Count(bool (BreakTargetNumTest::*what)(int)) {
        int n = 0;
        for (int i = 0; i < row->iconCount(); ++i) n += (this->*what)(i);
        return n;
    }
};

TEST_F(BreakTargetNumTest, TheSlotsInUseSitCentredAndEvenlySpaced) {
    Make();
    // Uses the anchored position rather than the world position, so the middle of the row is x = 0
    // whatever the window size.
    auto rowX = [&](int i) { return row->iconPositions[static_cast<size_t>(i)]->anchoredPosition().x; };
    // Read before the first entry, as the template's own gap; every later row must keep it. With a
    // gap of s, three slots belong at -s, 0 and s, and four at -1.5s, -0.5s, 0.5s and 1.5s.
    const float spacing = rowX(1) - rowX(0);
    ASSERT_GT(spacing, 0.0f);
    // The counts go up and then down again, so the row of four must be centred anew after ten
    // slots were in use.
    for (int n : {1, 3, 10, 4}) {
        SCOPED_TRACE(n);
        std::vector<Ref<GameObject>> targets = Targets(std::vector<float>(static_cast<size_t>(n), 0.0f));
        row->ShowAndAnimation(targets, n, false);
        float sum = 0.0f;
        for (int i = 0; i < n; ++i) sum += rowX(i);
        EXPECT_NEAR(sum / static_cast<float>(n), 0.0f, 0.01f) << "centred under the row's middle";
        for (int i = 1; i < n; ++i) EXPECT_NEAR(rowX(i) - rowX(i - 1), spacing, 0.01f);
    }
    row->Show(0, 2);
    EXPECT_NEAR(rowX(0) + rowX(1), 0.0f, 0.01f) << "the result's row as well";
}

TEST_F(BreakTargetNumTest, IconsFlyOutOfTheTargetsLeftmostFirstIntoTheirSlots) {
    // Both windows are 9:16, the second at half the size, so the placement of an icon over its
    // target cannot depend on one pixel size.
    for (Vec2 window : {Vec2(1080, 1920), Vec2(540, 960)}) {
        SCOPED_TRACE(window.x);
        Make(static_cast<int>(window.x), static_cast<int>(window.y));
        std::vector<Ref<GameObject>> targets = Targets({4, -2, 1});
        // Copied out before the call, because the call reorders targets itself: x = -2 is
        // targets[1], 1 is targets[2] and 4 is targets[0].
        const std::vector<Ref<GameObject>> byX = {targets[1], targets[2], targets[0]};
        row->ShowAndAnimation(targets, 3, true);
        EXPECT_TRUE(targets == byX) << "the caller's list is sorted in place";
        EXPECT_EQ(Count(&BreakTargetNumTest::SlotShown), 3);
        EXPECT_EQ(Count(&BreakTargetNumTest::IconShown), 0) << "nothing destroyed yet: every icon flies";

        std::vector<int> flightFrame(3, -1);
        for (int frame = 1; frame <= 60; ++frame) {
            Frames(1);
            for (int i = 0; i < 3; ++i) {
                // Only the first frame in which an icon is visible is taken, with -1 meaning not
                // seen yet. Later the icon is on its way and no longer at its target's screen
                // point.
                if (flightFrame[static_cast<size_t>(i)] >= 0 || !IconShown(i)) continue;
                flightFrame[static_cast<size_t>(i)] = frame;
                // Placed at the target's screen point, in the canvas units of the icon's parent.
                Vec3 at = IconAt(i);
                Vec2 expected = ScreenPointOf(byX[static_cast<size_t>(i)]);
                EXPECT_NEAR(at.x, expected.x, 0.01f) << i;
                EXPECT_NEAR(at.y, expected.y, 0.01f) << i;
            }
        }
        // animationDelay × (i + 1) seconds, in frames of 1/60 s.
        EXPECT_EQ(flightFrame, (std::vector<int>{15, 30, 45}));
        // The last flight began at frame 45 and has run for 15 frames by now, so one more full hop
        // and move is enough for every icon to land.
        Seconds(row->junpDuration + row->moveDuration);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(glm::distance(IconAt(i), SlotAt(i)), 0.0f, 0.01f) << i;
            EXPECT_FLOAT_EQ(row->breakNumIcons[static_cast<size_t>(i)]->transform().localScale().x, 1.0f);
        }
        // The next window size boots a new scene, so the old one goes first, and row with it.
        scene.reset();
    }
}

TEST_F(BreakTargetNumTest, TheRowReportsItsFlightsUntilTheLastIconLands) {
    Make();
    std::vector<Ref<GameObject>> targets = Targets({-2, 0, 2});
    row->ShowAndAnimation(targets, 3, true);
    EXPECT_TRUE(row->IsFlying()) << "before the first flight starts";
    int frames = 0;
    // The cap of 600 frames, ten seconds, turns a flight that never ends into a failed time check
    // instead of a test that hangs.
    while (row->IsFlying() && frames < 600) {
        Frames(1);
        ++frames;
    }
    // The last icon starts after 3 × animationDelay, then hops and moves.
    const float entry = 3 * row->animationDelay + row->junpDuration + row->moveDuration;
    // Two frames of slack allow for the delay, the hop and the move each ending on a whole frame.
    EXPECT_NEAR(static_cast<float>(frames) / 60.0f, entry, 2.0f / 60.0f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(glm::distance(IconAt(i), SlotAt(i)), 0.0f, 0.01f) << i;

    row->ShowAndAnimation(targets, 3, false);
    EXPECT_FALSE(row->IsFlying()) << "a resumed stage flies nothing";
    row->ShowAndAnimation(targets, 3, true);
    row->Show(1, 3);
    EXPECT_FALSE(row->IsFlying()) << "the result row cancels the HUD's flights";
}

TEST_F(BreakTargetNumTest, AnEntryStartedAgainCancelsTheFlightsOfTheFirst) {
    Make();
    std::vector<Ref<GameObject>> targets = Targets({-2, 0, 2});
    row->ShowAndAnimation(targets, 3, true);
    Frames(6);
    // Restarts at frame 6, while all three icons of the first entry are still waiting for their
    // turn.
    row->ShowAndAnimation(targets, 3, true);
    // The first entry's icon 0 was due 15 frames after it; the second's is due 15 after its own.
    Frames(12);
    // This is frame 18 counted from the first entry, three past its due frame, but only frame 12
    // of the second. An icon visible now could come only from the cancelled entry.
    EXPECT_FALSE(IconShown(0)) << "a flight of the first entry went on";
    // Brings the second entry to its frame 15, when its own icon 0 is due.
    Frames(3);
    EXPECT_TRUE(IconShown(0));
    Seconds(3 * row->animationDelay + row->junpDuration + row->moveDuration);
    EXPECT_FALSE(row->IsFlying());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(glm::distance(IconAt(i), SlotAt(i)), 0.0f, 0.01f) << i;
}

TEST_F(BreakTargetNumTest, TheFlightHopsBeforeItMoves) {
    Make();
    std::vector<Ref<GameObject>> targets = Targets({0});
    row->ShowAndAnimation(targets, 1, true);
    // Stops as the flight starts, so the position read next is the point the hop rises from.
    Seconds(row->animationDelay);
    ASSERT_TRUE(IconShown(0));
    const Vec3 start = IconAt(0);
    // Half the hop's duration is its highest point. Asking for more than half of junpPower proves
    // a clear rise without fixing the exact height.
    Seconds(0.5f * row->junpDuration);
    EXPECT_NEAR(IconAt(0).x, start.x, 0.01f) << "a hop in place";
    EXPECT_GT(IconAt(0).y, start.y + 0.5f * row->junpPower) << "at the top of the hop";
}

TEST_F(BreakTargetNumTest, AResumedStageShowsItsIconsAtOnceWithTheDestroyedCrossedOut) {
    Make();
    // The list holds only the targets still standing. With 2 standing out of 3, the row works out
    // 3 - 2 = 1 destroyed and crosses out the first icon.
    std::vector<Ref<GameObject>> standing = Targets({1, 2});
    row->ShowAndAnimation(standing, 3, false);
    EXPECT_EQ(row->breakedTargetNum, 1);
    EXPECT_EQ(Count(&BreakTargetNumTest::SlotShown), 3);
    EXPECT_EQ(Count(&BreakTargetNumTest::IconShown), 3);
    EXPECT_TRUE(Crossed(0));
    EXPECT_FALSE(Crossed(1));
    // Long enough for a mistaken flight to show itself, as the third would start after 3 × 0.25 =
    // 0.75 s.
    Seconds(2.0f);
    EXPECT_EQ(Count(&BreakTargetNumTest::IconShown), 3) << "no flights";
}

TEST_F(BreakTargetNumTest, TheResultRowSettlesAFrameLaterWithItsCrossesInOrder) {
    Make();
    row->Show(0, 3);
    // Both calls come before the icons have settled, and neither may be lost: after the next frame
    // the first two icons carry crosses.
    row->BreakTarget();
    row->BreakTarget();
    EXPECT_EQ(Count(&BreakTargetNumTest::IconShown), 0) << "icons wait a frame";
    EXPECT_EQ(Count(&BreakTargetNumTest::SlotShown), 3);
    Frames(1);
    EXPECT_EQ(Count(&BreakTargetNumTest::IconShown), 3);
    EXPECT_TRUE(Crossed(0));
    EXPECT_TRUE(Crossed(1));
    EXPECT_FALSE(Crossed(2));
    EXPECT_EQ(row->breakedTargetNum, 2);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(glm::distance(IconAt(i), SlotAt(i)), 0.0f, 0.01f) << i;
}

TEST_F(BreakTargetNumTest, MoreCrossesThanIconsStopAtTheLastIcon) {
    Make();
    row->Show(0, 10);
    // Twelve calls within one frame are two more than there are icons, so the count has to stop at
    // 10 while the row settles.
    for (int i = 0; i < 12; ++i) row->BreakTarget();  // every call passes the first bound test
    Frames(1);
    EXPECT_EQ(row->breakedTargetNum, 10);
    EXPECT_EQ(Count(&BreakTargetNumTest::Crossed), 10);
    // The animated way of adding a cross must respect the same limit once the row is full.
    for (int i = 0; i < 3; ++i) row->BreakTargetAnimStart();
    EXPECT_EQ(row->breakedTargetNum, 10);
}

TEST_F(BreakTargetNumTest, ManyTargetsCloseTogetherSortByXAndOnlyTheFirstTenGetIcons) {
    Make();
    std::vector<float> xs;
    // 17 and 40 have no common factor, so each step from 0 to 39 occurs once. The list begins -6,
    // -0.9, 4.2, -2.7 and spans -6 to 5.7.
    for (int i = 0; i < 40; ++i) xs.push_back(0.3f * static_cast<float>((i * 17) % 40) - 6.0f);  // shuffled
    std::vector<Ref<GameObject>> targets = Targets(xs);
    row->ShowAndAnimation(targets, 40, true);
    for (size_t i = 0; i < targets.size(); ++i) {
        for (size_t j = i + 1; j < targets.size(); ++j) {
            const float xi = targets[i]->transform.position().x, xj = targets[j]->transform.position().x;
            // Order is asked only of pairs at least 1 apart. Neighbouring values differ by 0.3, so
            // the check starts at four steps, a gap of 1.2.
            if (std::abs(xi - xj) >= 1.0f) {
                EXPECT_LT(xi, xj) << i << " " << j;
            }
        }
    }
    EXPECT_EQ(Count(&BreakTargetNumTest::SlotShown), 10);
    // Waits as if all 40 targets had an icon to fly; only ten do, so this is more than enough.
    Seconds(40 * row->animationDelay + row->junpDuration + row->moveDuration);
    EXPECT_EQ(Count(&BreakTargetNumTest::IconShown), 10);
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(glm::distance(IconAt(i), SlotAt(i)), 0.0f, 0.01f) << i;
}

TEST_F(BreakTargetNumTest, EqualXKeepTheirOrder) {
    Make();
    std::vector<Ref<GameObject>> targets = Targets({1, 0, 1, 0, 1});
    const std::vector<Ref<GameObject>> before = targets;
    // Static, so it is tested without the row. The two targets at 0 come first as before[1],
    // before[3], then the three at 1 as before[0], before[2], before[4].
    BreakTargetNum::SortByX(targets);
    EXPECT_TRUE(targets == (std::vector<Ref<GameObject>>{before[1], before[3], before[0], before[2], before[4]}));
}

TEST_F(BreakTargetNumTest, ATargetGoneBeforeItsFlightPutsItsIconInItsSlotWithoutAHop) {
    Make();
    std::vector<Ref<GameObject>> targets = Targets({-1, 1});
    row->ShowAndAnimation(targets, 2, true);
    Seconds(0.1f);
    // At 0.1 s neither icon has left: the first is due at 0.25 s and the second at 0.5 s.
    scene->Destroy(targets[1].get());  // shot before its icon flew
    Frames(1);
    ASSERT_FALSE(targets[1]);
    // Ends about 0.1 s after the second icon's turn, so the icon is checked soon after it appears
    // and must already be in its slot at full size.
    Seconds(2 * row->animationDelay);
    ASSERT_TRUE(IconShown(1));
    EXPECT_NEAR(glm::distance(IconAt(1), SlotAt(1)), 0.0f, 0.01f) << "already in its slot";
    EXPECT_FLOAT_EQ(row->breakNumIcons[1]->transform().localScale().x, 1.0f);
}

TEST_F(BreakTargetNumTest, ADestroyedTargetShrinksItsCrossIntoPlace) {
    Make();
    std::vector<Ref<GameObject>> standing = Targets({1, 2, 3});
    row->ShowAndAnimation(standing, 3, false);
    // All three targets stood, so this is the first cross. It appears at twice its size and
    // shrinks to normal over breakAnimDuration.
    row->BreakTargetAnimStart();
    EXPECT_TRUE(Crossed(0));
    EXPECT_FLOAT_EQ(row->crossMarkIcons[0]->transform().localScale().x, 2.0f);
    Seconds(row->breakAnimDuration);
    EXPECT_FLOAT_EQ(row->crossMarkIcons[0]->transform().localScale().x, 1.0f);
    EXPECT_EQ(row->breakedTargetNum, 1);
}

}  // namespace
}  // namespace tt::test
