/*
 * Checks which per-frame hooks a component type reports, and that the scene calls just those, in
 * creation order, while components come and go. Small component types override different sets of
 * hooks and log their calls as label.hook through Note, into the vector that g_calls points to.
 * The ordering tests install that vector with ScopedCalls, build a scene, run frames and compare
 * the whole log, so a missing, extra or misplaced call fails. Clearing the log between frames
 * limits a comparison to the frames that follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Scene.h"

namespace tt::test {
namespace {

constexpr float FRAME = 1.0f / 60.0f;
// Null outside a ScopedCalls scope; Note then drops the call.
std::vector<std::string>* g_calls = nullptr;

void Note(const std::string& label, const char* hook) {
    if (g_calls) g_calls->push_back(label + "." + hook);
}

class Idle : public Component {
    TT_COMPONENT(Idle)
};

class Updating : public Component {
    TT_COMPONENT(Updating)
public:
    std::string label = "U";
    void Update() override { Note(label, "Update"); }
};

/// Overrides nothing itself: the base's Update must still be called.
class InheritsUpdate : public Updating {
    TT_COMPONENT(InheritsUpdate)
};

// Update comes from the base and LateUpdate from the type itself, so a hook set built from one
// class alone would lose one of the two.
class AddsLate : public Updating {
    TT_COMPONENT(AddsLate)
public:
    void LateUpdate() override { Note(label, "LateUpdate"); }
};

class Every : public Component {
    TT_COMPONENT(Every)
public:
    std::string label = "E";
    void FixedUpdate() override { Note(label, "FixedUpdate"); }
    void Update() override { Note(label, "Update"); }

private:
    // A private override counts as much as a public one.
    void LateUpdate() override { Note(label, "LateUpdate"); }
};

/// Removes `target` at once from its own Update, and adds an Updating once.
class Remover : public Updating {
    TT_COMPONENT(Remover)
public:
    Ref<Component> target;
    bool addOne = false;
    void Update() override {
        Note(label, "Update");
        // The removal happens inside the running Update pass. The Ref turns false with its
        // component, so later frames skip this line.
        if (target) target->gameObject()->DestroyComponentImmediate(target.get());
        if (addOne) {
            addOne = false;
            gameObject()->AddComponent<Updating>()->label = "New";
        }
    }
};

// Tests declare this after the scene and the vector, so it is destroyed first and g_calls is null
// before either of them goes. Scopes don't nest: the end of an inner one leaves null, not the
// outer vector.
struct ScopedCalls {
    explicit ScopedCalls(std::vector<std::string>& calls) { g_calls = &calls; }
    ~ScopedCalls() { g_calls = nullptr; }
};

// Hook number n becomes bit n, so hook 2 gives 4.
constexpr uint8_t Bit(FrameHook h) { return static_cast<uint8_t>(1u << h); }

TEST(FrameHookTest, EachTypeListsExactlyTheHooksItOrItsBasesOverride) {
    struct Case {
        const char* name;
        std::unique_ptr<Component> component;
        uint8_t hooks;
    };
    Case cases[] = {
        {"none", std::make_unique<Idle>(), 0},
        {"own Update", std::make_unique<Updating>(), Bit(FRAME_HOOK_UPDATE)},
        {"inherited Update", std::make_unique<InheritsUpdate>(), Bit(FRAME_HOOK_UPDATE)},
        {"inherited plus own", std::make_unique<AddsLate>(), static_cast<uint8_t>(Bit(FRAME_HOOK_UPDATE) | Bit(FRAME_HOOK_LATE_UPDATE))},
        {"all three", std::make_unique<Every>(), FRAME_HOOKS_ALL},
    };
    for (const Case& c : cases) EXPECT_EQ(c.component->FrameHooks(), c.hooks) << c.name;
}

/// Components interleaved over two objects, each overriding a different set of hooks.
struct Mixed {
    Scene scene;
    std::vector<Ref<Component>> made;

    // T needs a label member, so Idle has to be added through the object itself.
    template <class T>
    T* Add(GameObject& go, const std::string& label) {
        T* c = go.AddComponent<T>();
        c->label = label;
        made.push_back(c);
        return c;
    }
};

TEST(FrameHookTest, EveryPassKeepsCreationOrderAcrossTypesAndObjects) {
    Mixed m;
    std::vector<std::string> calls;
    ScopedCalls scoped(calls);
    GameObject* a = m.scene.CreateObject("A");
    GameObject* b = m.scene.CreateObject("B");
    m.Add<Every>(*a, "E1");
    m.Add<Updating>(*b, "U1");
    a->AddComponent<Idle>();
    m.Add<AddsLate>(*b, "L1");
    m.Add<Every>(*b, "E2");
    m.Add<InheritsUpdate>(*a, "I1");
    // 1/60 s frames on 1/50 s physics steps: the second frame runs one step.
    m.scene.RunFrames(2, FRAME);
    // Each pass crosses both objects before the next begins: U1 on B runs between E1 and E2, which
    // sit on A and B. U1 and I1 have no LateUpdate and are missing from the second half.
    const std::vector<std::string> frame = {"E1.Update", "U1.Update", "L1.Update", "E2.Update", "I1.Update",
                                            "E1.LateUpdate", "L1.LateUpdate", "E2.LateUpdate"};
    std::vector<std::string> expected = frame;
    // The physics step of the second frame comes before that frame's Update pass, so its calls go
    // between the two copies.
    expected.insert(expected.end(), {"E1.FixedUpdate", "E2.FixedUpdate"});
    expected.insert(expected.end(), frame.begin(), frame.end());
    EXPECT_EQ(calls, expected);
}

TEST(FrameHookTest, RemovalsKeepTheRightComponentsListedAcrossFrames) {
    // Each removal leaves a hole that the frame's end closes; a stale slot after the close
    // would drop or call the wrong component.
    Mixed m;
    std::vector<std::string> calls;
    ScopedCalls scoped(calls);
    GameObject* go = m.scene.CreateObject("A");
    Updating* first = m.Add<Updating>(*go, "U1");
    AddsLate* second = m.Add<AddsLate>(*go, "L1");
    m.Add<Updating>(*go, "U2");
    AddsLate* fourth = m.Add<AddsLate>(*go, "L2");
    m.scene.Frame(FRAME);

    calls.clear();
    m.scene.Destroy(first);
    m.scene.Frame(FRAME);
    EXPECT_EQ(calls, (std::vector<std::string>{"L1.Update", "U2.Update", "L2.Update", "L1.LateUpdate", "L2.LateUpdate"}))
        << "queued for destruction: no more per-frame calls";

    calls.clear();
    go->DestroyComponentImmediate(second);
    m.scene.Frame(FRAME);
    EXPECT_EQ(calls, (std::vector<std::string>{"U2.Update", "L2.Update", "L2.LateUpdate"}));

    calls.clear();
    go->DestroyComponentImmediate(fourth);
    // Added after a removal and before the next frame, L3 must still run after U2 rather than take
    // over a freed place.
    m.Add<AddsLate>(*go, "L3");
    m.scene.Frame(FRAME);
    EXPECT_EQ(calls, (std::vector<std::string>{"U2.Update", "L3.Update", "L3.LateUpdate"}));
}

TEST(FrameHookTest, WithinAPassRemovedComponentsAreSkippedAndAddedOnesWaitForTheNextFrame) {
    Mixed m;
    std::vector<std::string> calls;
    ScopedCalls scoped(calls);
    GameObject* go = m.scene.CreateObject("A");
    Remover* remover = m.Add<Remover>(*go, "R");
    Updating* victim = m.Add<Updating>(*go, "Victim");
    m.Add<Updating>(*go, "U");
    m.scene.Frame(FRAME);
    calls.clear();
    remover->target = victim;
    remover->addOne = true;
    // R runs first, so Victim is gone before its turn, and New, made in the same pass, is not
    // called yet.
    m.scene.Frame(FRAME);
    EXPECT_EQ(calls, (std::vector<std::string>{"R.Update", "U.Update"}));
    calls.clear();
    m.scene.Frame(FRAME);
    EXPECT_EQ(calls, (std::vector<std::string>{"R.Update", "U.Update", "New.Update"}));
}

}  // namespace
}  // namespace tt::test
