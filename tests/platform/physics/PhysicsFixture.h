/*
 * Gives each physics test its own scene, project settings with known layers and gravity, and short
 * ways to make objects and advance time. Box() and Ball() place an object, give it a collider and,
 * unless it is static, a body; Step() then runs frames in which the world simulates and reports
 * contacts. An EventLog added to an object records those reports for the test to read afterwards,
 * or passes them to a handler while the step is still under way.
 */
#pragma once
// A scene with the game's layers, makers for boxes and spheres of each kind, and a component
// that records the contact and trigger events its object gets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/data/ProjectSettings.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

namespace tt::test {

constexpr float STEP = Time::FIXED_DELTA_TIME;
// These numbers must match the "layers" keys in GAME_SETTINGS, where the ignored pair is given by
// name.
constexpr int BUILDING = 8;
constexpr int GROUND = 9;
constexpr int BACK_AREA = 10;
constexpr int CANNON = 11;

inline constexpr const char* GAME_SETTINGS = R"({
  "tags": ["Block", "Shells", "ShellsDeleteSpace"],
  "layers": {"8": "Building", "9": "Ground", "10": "ShellsDeleteSpaceAndBackTouchAria", "11": "Cannon"},
  "ignoreCollisions": [["Cannon", "Building"]],
  "gravity": [0, -9.81, 0]
})";

// Static means no RigidBody at all; the other two differ in the body's kinematic flag.
enum class Kind { Static, Kinematic, Dynamic };

// Stores the entry before calling the handler, so a handler that counts already sees its own
// event.
class EventLog : public Component {
    TT_COMPONENT(EventLog)
public:
    struct Entry {
        bool trigger = false;
        // The name is copied, so it can still be compared after the other object is destroyed.
        std::string other;
        Collision collision;
    };
    std::vector<Entry> entries;
    std::function<void(EventLog&, const Collision&)> onCollision;
    std::function<void(EventLog&, Collider&)> onTrigger;

    void OnCollisionEnter(const Collision& c) override {
        // The other object may already be gone when the event arrives; it is then recorded as "?".
        entries.push_back({false, c.gameObject ? c.gameObject->name : "?", c});
        if (onCollision) onCollision(*this, c);
    }
    void OnTriggerEnter(Collider& other) override {
        entries.push_back({true, other.gameObject()->name, {}});
        if (onTrigger) onTrigger(*this, other);
    }
    // An empty name matches any other object, so Count(false) gives all collisions and Count(true)
    // all triggers.
    int Count(bool trigger, const std::string& other = {}) const {
        int n = 0;
        for (const Entry& e : entries) n += e.trigger == trigger && (other.empty() || e.other == other);
        return n;
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resetting first clears whatever an earlier test left in the shared settings.
        ProjectSettings::Get().Reset();
        ASSERT_TRUE(ProjectSettings::Get().LoadFromText(GAME_SETTINGS, "test settings"));
    }
    void TearDown() override { ProjectSettings::Get().Reset(); }

    PhysicsWorld& world() { return scene.System<PhysicsWorld>(); }

    /// A box object; a RigidBody is added for kinematic and dynamic kinds.
    GameObject* Box(const std::string& name, const Vec3& position, const Vec3& size = Vec3(1.0f),
                    Kind kind = Kind::Static, int layer = 0, const Quat& rotation = Quat(1, 0, 0, 0)) {
        GameObject* go = Prepare(name, position, rotation, layer);
        go->AddComponent<BoxCollider>()->SetSize(size);
        AddBody(*go, kind);
        return go;
    }
    GameObject* Ball(const std::string& name, const Vec3& position, float radius, Kind kind = Kind::Dynamic,
                     int layer = 0) {
        GameObject* go = Prepare(name, position, Quat(1, 0, 0, 0), layer);
        go->AddComponent<SphereCollider>()->SetRadius(radius);
        AddBody(*go, kind);
        return go;
    }
    static RigidBody* Body(GameObject* go) { return go->GetComponent<RigidBody>(); }
    // One step is one frame of exactly the fixed time step.
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) scene.Frame(STEP);
    }

    Scene scene;

private:
    GameObject* Prepare(const std::string& name, const Vec3& position, const Quat& rotation, int layer) {
        // Placed and layered before its components join the world.
        GameObject* go = scene.CreateObject(name);
        go->layer = layer;
        go->transform.SetPositionAndRotation(position, rotation);
        return go;
    }
    static void AddBody(GameObject& go, Kind kind) {
        if (kind == Kind::Static) return;
        // The body is set up while detached, so it joins the world already as the right kind.
        auto rb = std::make_unique<RigidBody>();
        rb->SetKinematic(kind == Kind::Kinematic);
        go.AttachComponent(std::move(rb));
    }
};

}  // namespace tt::test
