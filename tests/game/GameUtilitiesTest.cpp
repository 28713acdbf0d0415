/*
 * Checks the game's small helpers one at a time: delayed calls, the centre of an object's bounds,
 * child lists, direction vectors, ray hit order and sound. The helpers that need no running game
 * get a bare scene with a few objects, while sound and the controller's own waits run in a booted
 * game. The sources of collider and renderer bounds are shared by the whole program, so a test
 * that installs them also takes them out at its end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GameFixture.h"
#include "game/BoundsSources.h"
#include "game/RayDistanceCompare.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/TaskScheduler.h"

namespace tt::test {
namespace {

// Exists only to run tasks, so that a wait can be tied to an object the test may deactivate.
class Owner : public Component {
    TT_COMPONENT(Owner)
};

/// Bounds a test object reports as its collider or renderer.
class FakeBounds : public Component {
    TT_COMPONENT(FakeBounds)
public:
    // Holds the centre and then the full size, not the half size: {2, 0, 0} with size {2, 2, 2}
    // covers x 1..3.
    BoundsSources::Box box;
    // Decides which of the two collectors reports this box.
    bool isCollider = true;
};

// Installs the fake collectors for one test and removes them in the destructor, which also runs
// when an ASSERT leaves the test early.
struct BoundsScope {
    BoundsScope() {
        auto collect = [](bool colliders) {
            return [colliders](GameObject& go, std::vector<BoundsSources::Box>& out) {
                for (FakeBounds* b : go.GetComponents<FakeBounds>())
                    if (b->isCollider == colliders) out.push_back(b->box);
            };
        };
        BoundsSources::colliders = collect(true);
        BoundsSources::renderers = collect(false);
    }
    ~BoundsScope() {
        BoundsSources::colliders = nullptr;
        BoundsSources::renderers = nullptr;
    }
};

// Frames completed when the action ran; -1 never. "Within the call" is -2.
struct WaitCase {
    const char* name;
    bool seconds;
    float amount;
    bool deactivateOwner;
    int expected;
};

TEST(GameUtilitiesTest, WaitsRunTheirActionAfterTheRightNumberOfFrames) {
    const WaitCase cases[] = {
        {"0 frames runs within the call", false, 0.0f, false, -2},
        {"negative frames run within the call", false, -3.0f, false, -2},
        {"1 frame runs on the next frame", false, 1.0f, false, 1},
        {"1.5 frames run after 2 frames", false, 1.5f, false, 2},
        {"3 frames", false, 3.0f, false, 3},
        {"0 seconds yields first", true, 0.0f, false, 1},
        {"0.1 seconds of game time", true, 0.1f, false, 6},
        {"owner deactivated: never", false, 2.0f, true, -1},
        {"owner deactivated, time wait: never", true, 0.05f, true, -1},
    };
    for (const WaitCase& c : cases) {
        Scene scene;
        GameObject* go = scene.CreateObject("Owner");
        Owner* owner = go->AddComponent<Owner>();
        int ranAt = -1;
        bool inCall = true;
        // A run inside StartTask gives -2. Later the frame in progress is not yet in frameCount,
        // so 1 is added: an action in the first frame sees 0 and records 1.
        auto action = [&] { ranAt = inCall ? -2 : static_cast<int>(scene.time().frameCount) + 1; };
        FrameTask task = c.seconds ? GameManager::WaitCroutineSeconds(action, c.amount)
                                   : GameManager::WaitCroutineFrames(action, c.amount);
        // Creating the task must run nothing, not even for a wait of 0 frames; its action runs
        // once StartTask is called.
        EXPECT_EQ(ranAt, -1) << c.name << ": the task starts only when started";
        owner->StartTask(std::move(task));
        inCall = false;
        if (c.deactivateOwner) go->SetActive(false);
        // Ten frames go well past the longest expected wait of 6, so -1 really means that the
        // action was dropped.
        scene.RunFrames(10, FRAME);
        EXPECT_EQ(ranAt, c.expected) << c.name;
    }
}

TEST(GameUtilitiesTest, EmptyActionIsSkipped) {
    Scene scene;
    Owner* owner = scene.CreateObject("Owner")->AddComponent<Owner>();
    owner->StartTask(GameManager::WaitCroutineFrames({}, 1.0f));
    owner->StartTask(GameManager::WaitCroutineSeconds({}, 0.0f));
    scene.RunFrames(3, FRAME);
    // Both waits must finish without calling anything; a task that hung or stayed behind would
    // keep the count above 0.
    EXPECT_EQ(scene.tasks().taskCount(), 0u);
}

TEST(GameUtilitiesTest, CenterIsTheMiddleOfCollidersThenRenderersInactiveOnesIncluded) {
    BoundsScope scope;
    Scene scene;
    GameObject* target = scene.CreateObject("Target");
    // Lies outside the boxes below, so mixing the object's own position into the bounds would
    // shift the centre.
    target->transform.SetPosition({7, 7, 7});
    EXPECT_EQ(GameManager::GetCenterPosition(*target), Vec3(7, 7, 7)) << "no bounds: the object's own position";

    GameObject* child = scene.CreateObject("Child", target);
    auto* hidden = child->AddComponent<FakeBounds>();
    hidden->box = {{2, 0, 0}, {2, 2, 2}};
    child->SetActive(false);
    EXPECT_EQ(GameManager::GetCenterPosition(*target), Vec3(2, 0, 0)) << "an inactive child's bounds count";

    auto* renderer = scene.CreateObject("Mesh", child)->AddComponent<FakeBounds>();
    renderer->isCollider = false;
    // Covers x -5..-3 and y -1..3. Joined with the hidden collider's x 1..3, the middle of x is
    // (-5 + 3) / 2 = -1.
    renderer->box = {{-4, 1, 0}, {2, 4, 2}};
    // x: -5..3, y: -1..3, z: -1..1
    EXPECT_EQ(GameManager::GetCenterPosition(*target), Vec3(-1, 1, 0));
}

TEST(GameUtilitiesTest, TheCentreTakesThePlatformsCollidersAndRenderersInactiveOnesToo) {
    // Installs the collectors for the platform's real components in place of the fakes; the end of
    // the test clears them again.
    BoundsSources::CollectFromPlatform();
    Scene scene;
    ASSERT_TRUE(LoadSceneFromText(scene, R"({"objects": [
        {"name": "Building", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 2]}],
         "children": [{"name": "Roof", "active": false, "position": [10, 0, 0], "scale": [2, 2, 2],
                       "components": [{"type": "MeshRenderer", "mesh": {"asset": "builtin/Cube"}}]}]}]})",
                                  "Bounds"));
    GameObject* building = scene.Find("Building");
    ASSERT_NE(building, nullptr);
    // Collider x -1..1, the hidden roof 9..11 (a unit cube scaled 2); y 0..2 both.
    const Vec3 centre = GameManager::GetCenterPosition(*building);
    // The joined range is -1..11, so the middle is 5. Without the inactive roof it would be 0.
    EXPECT_NEAR(centre.x, 5.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 1.0f, 1e-4f);
    EXPECT_NEAR(centre.z, 0.0f, 1e-4f);
    BoundsSources::colliders = nullptr;
    BoundsSources::renderers = nullptr;
}

TEST(GameUtilitiesTest, ChildrenComeDepthFirstParentsFirstAndTheListIsNotCleared) {
    Scene scene;
    GameObject* root = scene.CreateObject("Root");
    GameObject* a = scene.CreateObject("A", root);
    scene.CreateObject("A1", a);
    scene.CreateObject("A2", a)->SetActive(false);
    scene.CreateObject("B", root);
    std::vector<Ref<GameObject>> list;
    GameManager::GetChildren(*scene.Find("B"), list);
    EXPECT_TRUE(list.empty()) << "no children: unchanged";
    // A first entry put in by hand shows two things: the list is appended to, and the root is not
    // added by the call, since "Root" appears once.
    list.push_back(root);
    GameManager::GetChildren(*root, list);
    std::vector<std::string> names;
    for (const auto& r : list) names.push_back(r->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Root", "A", "A1", "A2", "B"}));
}

TEST(GameUtilitiesTest, DirectionsAreUnitAxesAndTheTwoPlanesAreZero) {
    // The last row casts a number the enum does not name; it must fall back to zero like the two
    // planes.
    const std::pair<Direction, Vec3> table[] = {
        {Direction::Up, {0, 1, 0}},       {Direction::Down, {0, -1, 0}},   {Direction::Forward, {0, 0, 1}},
        {Direction::Back, {0, 0, -1}},    {Direction::Right, {1, 0, 0}},   {Direction::Left, {-1, 0, 0}},
        {Direction::Vertical, {0, 0, 0}}, {Direction::Horizontal, {0, 0, 0}},
        {static_cast<Direction>(42), {0, 0, 0}},
    };
    for (const auto& [dir, vec] : table) EXPECT_EQ(GameManager::GetVecFromDirection(dir), vec) << static_cast<int>(dir);
}

TEST(GameUtilitiesTest, RayHitsSortNearestFirstAndEqualDistancesCompareEqual) {
    struct Hit {
        float distance;
        int id;
    };
    // Compare answers -1, 0 or 1, and the same object also serves std::sort as its less-than test.
    // For that, equal distances must not count as less in either order.
    RayDistanceCompare cmp;
    EXPECT_EQ(cmp.Compare(Hit{1, 0}, Hit{2, 0}), -1);
    EXPECT_EQ(cmp.Compare(Hit{2, 0}, Hit{1, 0}), 1);
    EXPECT_EQ(cmp.Compare(Hit{1.5f, 0}, Hit{1.5f, 1}), 0);
    std::vector<Hit> hits{{9, 0}, {0.5f, 1}, {3, 2}};
    std::sort(hits.begin(), hits.end(), cmp);
    EXPECT_EQ(hits.front().id, 1);
    EXPECT_EQ(hits.back().id, 0);
}

class GameSoundTest : public GameFixture {};

TEST_F(GameSoundTest, PlaySeWithoutASourceReturnsFalseAndIgnoresTheSwitch) {
    Boot();
    EXPECT_FALSE(gm->PlaySe(nullptr));
    // With the sound off PlaySe must still start the source and return true, because the switch
    // works on the listener's volume.
    gm->SoundOnOff(false);
    auto* source = Find("GameStartAudio")->GetComponent<AudioSource>();
    EXPECT_TRUE(gm->PlaySe(source)) << "muting is the listener's job";
    EXPECT_TRUE(source->isPlaying());
    // Lets playback pass 0.1 s, so the time near 0 after the second call can only come from a
    // restart.
    Frames(10);
    ASSERT_GT(source->time(), 0.1f);
    EXPECT_TRUE(gm->PlaySe(source));
    EXPECT_LT(source->time(), 0.01f) << "a playing sound starts over";
}

TEST_F(GameSoundTest, SoundSwitchSetsTheListenerAndIsFlushedAtOnce) {
    Boot();
    gm->SoundOnOff(false);
    EXPECT_FALSE(gm->isSoundPlay());
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    // A second connection to the same database sees only what has been written out, so it proves
    // the flush without any scene change. The default -1 tells a missing key from a stored 0.
    Store second;
    ASSERT_TRUE(second.Open(dir.db()));
    EXPECT_EQ(second.GetInt(GameManager::SAVE_DATA_CHOISED_SE_ON, -1), 0) << "on disk without a scene entry";
    gm->SoundOnOff(true);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
}

TEST_F(GameSoundTest, ControllerWaitsRunOnTheControllerAndDieWithIt) {
    Boot();
    int ran = 0;
    gm->WaitFunctionFrames([&] { ++ran; }, 0);
    EXPECT_EQ(ran, 1) << "0 frames: within the call";
    gm->WaitFunctionSeconds([&] { ++ran; }, 0.0f);
    EXPECT_EQ(ran, 1) << "a time wait never runs within the call";
    Frames(1);
    EXPECT_EQ(ran, 2);
    gm->WaitFunctionFrames([&] { ++ran; }, 2);
    // The 2-frame wait is still pending here. The 3 frames that follow would be enough for it to
    // run, so an unchanged count shows it was ended.
    gm->gameObject()->SetActive(false);
    Frames(3);
    EXPECT_EQ(ran, 2) << "deactivating the controller ends its waits";
}

}  // namespace
}  // namespace tt::test
