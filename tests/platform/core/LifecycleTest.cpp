/*
 * Pins down the order of component lifecycle calls and when object handles go dead. Recorder
 * components write each call into a Journal as label.call, and tests compare it with the exact
 * expected sequence after activating, disabling, creating or destroying things. Awake and OnEnable
 * come at once on a live object, while Start waits for the next frame that finds the component
 * enabled and active. Scene::Destroy waits for the frame's end, whereas DestroyComponentImmediate
 * acts within the call. Clearing the journal leaves out the setup calls.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/core/Scene.h"

namespace tt::test {
namespace {

// Frames of 1/60 s; the first frame runs no physics step (0.0167 < 0.02).
constexpr float FRAME = 1.0f / 60.0f;


// Adding the component already gives Awake and OnEnable; Start is left to the frame, ahead of the
// Update pass.
TEST(LifecycleTest, ComponentOnLiveObjectAwakesAtOnceAndStartsBeforeFirstUpdate) {
    Scene scene;
    Journal j;
    ScopedJournal scoped(j);
    GameObject* go = scene.CreateObject("A");
    AddRecorder(*go);
    EXPECT_EQ(j, (Journal{"R.Awake", "R.OnEnable"}));
    scene.Frame(FRAME);
    EXPECT_EQ(j, (Journal{"R.Awake", "R.OnEnable", "R.Start", "R.Update", "R.LateUpdate"}));
}

TEST(LifecycleTest, InactiveTemplateCopyAwakesAtFirstActivation) {
    Scene scene;
    Journal j;
    ScopedJournal scoped(j);
    GameObject original("T");
    original.SetActive(false);
    AddRecorder(original);
    EXPECT_TRUE(j.empty()) << "objects outside a scene get no calls";

    // The copy takes over the inactive state, so entering the scene triggers no call, and neither
    // does a frame. Awake is held back until SetActive(true), which runs it inside that call.
    GameObject* copy = scene.Instantiate(original);
    scene.Frame(FRAME);
    EXPECT_TRUE(j.empty());
    copy->SetActive(true);
    EXPECT_EQ(j, (Journal{"R.Awake", "R.OnEnable"}));
    scene.Frame(FRAME);
    EXPECT_EQ(j.back(), "R.LateUpdate");
    EXPECT_EQ(j[2], "R.Start");
}

TEST(LifecycleTest, ParentDeactivationDisablesChildrenAndReactivationEnablesWithoutNewAwake) {
    Scene scene;
    Journal j;
    ScopedJournal scoped(j);
    GameObject* parent = scene.CreateObject("P");
    GameObject* child = scene.CreateObject("C", parent);
    AddRecorder(*child);
    scene.Frame(FRAME);
    j.clear();
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // A child keeps its own flag when a parent is switched off; only its state in the hierarchy
    // changes. That is how it comes back when the parent does, without being activated itself.
    EXPECT_TRUE(child->activeSelf());
    scene.Frame(FRAME);
    EXPECT_EQ(j, (Journal{"R.OnDisable"}));
    parent->SetActive(true);
    scene.Frame(FRAME);
    // Neither Awake nor Start appears again: both run once in a component's life, while OnEnable
    // and OnDisable follow every change.
    EXPECT_EQ(j, (Journal{"R.OnDisable", "R.OnEnable", "R.Update", "R.LateUpdate"}));
}

TEST(LifecycleTest, DisabledComponentGetsNoUpdatesAndStartsOnlyOnceEnabled) {
    Scene scene;
    Journal j;
    ScopedJournal scoped(j);
    GameObject* go = scene.CreateObject("A");
    Recorder* r = AddRecorder(*go);
    // Awake and OnEnable ran when the component was added, so disabling it now adds OnDisable and
    // puts Start off until it is enabled again.
    r->SetEnabled(false);
    scene.Frame(FRAME);
    EXPECT_EQ(j, (Journal{"R.Awake", "R.OnEnable", "R.OnDisable"}));
    r->SetEnabled(true);
    scene.Frame(FRAME);
    EXPECT_EQ(j, (Journal{"R.Awake", "R.OnEnable", "R.OnDisable", "R.OnEnable", "R.Start", "R.Update",
                          "R.LateUpdate"}));
}

TEST(LifecycleTest, DestroyDuringUpdateTakesEffectAtFrameEnd) {
    Scene scene;
    Journal j;
    ScopedJournal scoped(j);
    GameObject* a = scene.CreateObject("A");
    GameObject* b = scene.CreateObject("B");
    Recorder* ra = AddRecorder(*a, "A");
    AddRecorder(*b, "B");
    Ref<GameObject> refB = b;
    scene.Frame(FRAME);
    j.clear();
    bool seenDuringFrame = false;
    ra->onUpdate = [&](Recorder& self) {
        self.scene()->Destroy(refB.get());
        // Read after Destroy but still within the frame: the handle must hold until the queued
        // destruction is carried out.
        seenDuringFrame = static_cast<bool>(refB);
        ra->onUpdate = nullptr;
    };
    scene.Frame(FRAME);
    EXPECT_TRUE(seenDuringFrame) << "destruction must wait for the frame's end";
    EXPECT_FALSE(refB);
    // B is queued before its own update, so it gets no Update, and is torn down at the end.
    EXPECT_EQ(j, (Journal{"A.Update", "A.LateUpdate", "B.OnDisable", "B.OnDestroy"}));
}

TEST(LifecycleTest, ObjectCreatedDuringUpdateStartsBeforeItsFirstUpdateNextFrame) {
    Scene scene;
    Journal j;
    ScopedJournal scoped(j);
    GameObject* a = scene.CreateObject("A");
    Recorder* ra = AddRecorder(*a, "A");
    scene.Frame(FRAME);
    j.clear();
    ra->onUpdate = [&](Recorder& self) {
        GameObject* made = self.scene()->CreateObject("New");
        AddRecorder(*made, "N");
        // Makes the callback run once; otherwise the second frame would create another object and
        // its calls would join the journal.
        ra->onUpdate = nullptr;
    };
    scene.Frame(FRAME);
    // N wakes in the middle of A's Update but gets neither Start nor LateUpdate in this frame.
    EXPECT_EQ(j, (Journal{"A.Update", "N.Awake", "N.OnEnable", "A.LateUpdate"}));
    j.clear();
    scene.Frame(FRAME);
    // Start calls come before the whole Update pass, so N starts even ahead of A.Update, although
    // A is older.
    EXPECT_EQ(j, (Journal{"N.Start", "A.Update", "N.Update", "A.LateUpdate", "N.LateUpdate"}));
}

TEST(LifecycleTest, DestroyInAwakeSkipsEnableAndStartButStillGetsOnDestroy) {
    Scene scene;
    Journal j;
    ScopedJournal scoped(j);
    GameObject* go = scene.CreateObject("A");
    // The callback is handed over with the component because Awake runs before AddRecorder
    // returns; setting it afterwards would be too late.
    AddRecorder(*go, "R", [](Recorder& self) { self.scene()->Destroy(&self); });
    scene.Frame(FRAME);
    EXPECT_EQ(j, (Journal{"R.Awake", "R.OnDestroy"}));
}

TEST(LifecycleTest, OnDestroyOnlyForComponentsThatHadAwake) {
    Scene scene;
    Journal j;
    ScopedJournal scoped(j);
    GameObject original("T");
    original.SetActive(false);
    AddRecorder(original);
    GameObject* copy = scene.Instantiate(original);
    // The copy was never activated, so it had no Awake, and there is nothing for OnDestroy to
    // undo.
    scene.Destroy(copy);
    scene.Frame(FRAME);
    EXPECT_TRUE(j.empty());
}

TEST(LifecycleTest, FixedUpdateRunsOncePerPhysicsStepAfterStart) {
    Scene scene;
    Journal j;
    ScopedJournal scoped(j);
    // FixedUpdate is journalled only on request. Tests that don't ask for it list none, even where
    // their second frame runs a physics step.
    Recorder::recordFixedUpdate = true;
    GameObject* go = scene.CreateObject("A");
    AddRecorder(*go);
    scene.Frame(0.05f);  // two steps of 0.02, 0.01 left over
    EXPECT_EQ(j, (Journal{"R.Awake", "R.OnEnable", "R.Start", "R.FixedUpdate", "R.FixedUpdate", "R.Update",
                          "R.LateUpdate"}));
    j.clear();
    // Stops physics steps but not frames: Update and LateUpdate still run, and the 0.01 s left
    // from before stays short of a step.
    scene.time().timeScale = 0.0f;
    scene.Frame(0.05f);
    EXPECT_EQ(j, (Journal{"R.Update", "R.LateUpdate"})) << "paused game time runs no physics step";
}

TEST(LifecycleTest, AComponentRemovedAtOnceIsDisabledAndDestroyedInTheCallAndNeverUpdatedAgain) {
    Scene scene;
    Journal j;
    ScopedJournal scoped(j);
    GameObject* go = scene.CreateObject("A");
    // Held as a Ref so that the test can ask whether the component is gone; a raw pointer would
    // dangle after the immediate removal.
    Ref<Recorder> gone = AddRecorder(*go, "Gone");
    AddRecorder(*go, "Kept");
    scene.Frame(FRAME);
    j.clear();
    go->DestroyComponentImmediate(gone.get());
    EXPECT_EQ(j, (Journal{"Gone.OnDisable", "Gone.OnDestroy"}));
    EXPECT_FALSE(gone) << "no frame's end needed";
    EXPECT_EQ(go->components().size(), 1u);
    j.clear();
    scene.Frame(FRAME);
    EXPECT_EQ(j, (Journal{"Kept.Update", "Kept.LateUpdate"}));

    // Outside a scene there is no lifecycle: the component simply goes.
    GameObject loose;
    Ref<Recorder> looseRecorder = AddRecorder(loose, "Loose");
    loose.DestroyComponentImmediate(looseRecorder.get());
    EXPECT_FALSE(looseRecorder);
    EXPECT_TRUE(loose.components().empty());
    // The journal is the same as before the loose object was made, so neither adding nor removing
    // its component caused a call.
    EXPECT_EQ(j, (Journal{"Kept.Update", "Kept.LateUpdate"}));
}

TEST(RefTest, TurnsFalseAfterEndOfFrameDestructionAndReusedSlotDoesNotRevive) {
    Scene scene;
    GameObject* go = scene.CreateObject("A");
    Ref<GameObject> ref = go;
    scene.Destroy(go);
    // Destroy only queues the object, so the handle stays valid until the frame has run.
    EXPECT_TRUE(ref);
    scene.Frame(FRAME);
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.get(), nullptr);
    // New objects reuse freed slots; the old handle must stay dead.
    for (int i = 0; i < 4; ++i) scene.CreateObject("B");
    EXPECT_FALSE(ref);
}

TEST(RefTest, ComponentRefDiesWithItsObject) {
    Scene scene;
    Journal j;
    ScopedJournal scoped(j);
    GameObject* go = scene.CreateObject("A");
    Ref<Recorder> r = AddRecorder(*go);
    // A Ref to the base type follows the same component. It can be cast back while the component
    // lives, and it turns false together with the typed one.
    Ref<Component> base = r;
    EXPECT_TRUE(RefCast<Recorder>(base));
    scene.Destroy(go);
    scene.Frame(FRAME);
    EXPECT_FALSE(r);
    EXPECT_FALSE(base);
}

}  // namespace
}  // namespace tt::test
