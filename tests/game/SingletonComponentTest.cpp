/*
 * Checks how a SingletonComponent claims, keeps and gives up its static instance slot. Solo notes
 * the result of CheckInstance on creation, and the tests compare that with what Instance returns
 * after duplicates, scene teardown and destruction. Scenes are local to a test, so the slot is
 * emptied when one goes out of scope.
 */
#include <gtest/gtest.h>

#include "game/SingletonComponent.h"
#include "platform/core/Scene.h"

namespace tt::test {
namespace {

constexpr float STEP = 1.0f / 60.0f;

class Solo : public SingletonComponent<Solo> {
    TT_COMPONENT(Solo)
public:
    bool wasInstance = false;
    // Keeps the result from creation time, so a test can still read it after the slot has changed
    // hands.
    void Awake() override { wasInstance = CheckInstance(); }
};

class Other : public Component {
    TT_COMPONENT(Other)
};

TEST(SingletonComponentTest, FirstIsTheInstanceAndASecondRemovesOnlyItsOwnComponent) {
    Scene scene;
    GameObject* a = scene.CreateObject("A");
    Solo* first = a->AddComponent<Solo>();
    GameObject* b = scene.CreateObject("B");
    b->AddComponent<Other>();
    Solo* second = b->AddComponent<Solo>();
    EXPECT_TRUE(first->wasInstance);
    EXPECT_FALSE(second->wasInstance);
    EXPECT_EQ(Solo::Instance(), first);
    // Ref reads as false once its object is gone, so these can be tested after the frame; the raw
    // pointer second must not be used by then.
    Ref<Solo> secondRef = second;
    Ref<GameObject> bRef = b;
    // The duplicate's removal is checked after a frame has run.
    scene.Frame(STEP);
    EXPECT_FALSE(secondRef) << "the second controller's component is removed";
    ASSERT_TRUE(bRef) << "its object stays";
    EXPECT_NE(b->GetComponent<Other>(), nullptr) << "and so do its other components";
    EXPECT_EQ(Solo::Instance(), first);
}

TEST(SingletonComponentTest, TornDownSceneLeavesTheSlotEmptyAndTheNextSceneFillsIt) {
    {
        // The inner block ends the scene's life before the slot is read again.
        Scene old;
        old.CreateObject("A")->AddComponent<Solo>();
        ASSERT_NE(Solo::Instance(), nullptr);
    }
    EXPECT_EQ(Solo::Instance(), nullptr) << "no dangling instance after the scene is gone";
    Scene next;
    Solo* fresh = next.CreateObject("A")->AddComponent<Solo>();
    EXPECT_TRUE(fresh->wasInstance);
    EXPECT_EQ(Solo::Instance(), fresh);
}

TEST(SingletonComponentTest, DestroyedInstanceIsReplacedByTheSceneSearch) {
    Scene scene;
    GameObject* a = scene.CreateObject("A");
    a->AddComponent<Solo>();
    scene.Destroy(a);
    scene.Frame(STEP);
    // A component made without its creation check (a loader building inactive trees) is still
    // found once the slot is empty.
    GameObject* b = scene.CreateObject("B");
    // Deactivated before Solo is added, so the component is not found by Instance until the object
    // is switched on.
    b->SetActive(false);
    Solo* late = b->AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), nullptr) << "inactive components are not found";
    b->SetActive(true);
    EXPECT_EQ(Solo::Instance(), late);
}

}  // namespace
}  // namespace tt::test
