// The cannon, aim sign, shell, launcher and pellet-blast templates as shipped: they load
// without complaint, the cannon carries nothing a shell could hit, the muzzle shares the
// barrel's forward, and every shell flies with the radius the forecast probes with.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "city/Explosion.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ProjectSettings.h"
#include "platform/data/Resources.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "weapons/Cannon.h"
#include "weapons/ExplosiveShells.h"
#include "weapons/RapidFireShells.h"
#include "weapons/Shells.h"
#include "weapons/ShotGunShells.h"
#include "weapons/TargetPointSign.h"

namespace tt {
namespace {

using log::Level;
using log::ScopedLogCapture;

// Climbs out of the test data folder to the shipped assets, so an edit to a template there can
// fail these tests.
const std::string ASSETS = std::string(TT_TEST_DATA_DIR) + "/../../assets";
// Tolerance for directions and angles that have been through float rotation maths.
constexpr float EPS = 1e-5f;

// Points the process-wide template root, clip root and project settings at the shipped assets for
// one test. TearDown puts the two roots back and resets the settings, so tests in other suites do
// not run against these assets.
class WeaponTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One test calls SetUp again in its loop. Without this guard the second call would save
        // ASSETS as the previous root, and TearDown would then leave it in place.
        if (!saved_) {
            saved_ = true;
            previousRoot_ = Resources::root();
            previousClipRoot_ = AudioClip::assetRoot();
        }
        // Templates are dropped before the root changes, so none loaded under the earlier root is
        // mistaken for a shipped one of the same path.
        Resources::UnloadAll();
        Resources::SetRoot(ASSETS);
        AudioClip::SetAssetRoot(ASSETS);
        ASSERT_TRUE(ProjectSettings::Get().Load(ASSETS + "/ProjectSettings.json"));
        // The city's blast template may still be on its way; the shells' reference must resolve.
        if (!std::filesystem::exists(ASSETS + "/Resources/Prefabs/Explosions/Explosion.json"))
            Resources::AddFromText("Prefabs/Explosions/Explosion",
                                   R"({"name": "Explosion", "components": [{"type": "Explosion"}]})");
    }
    void TearDown() override {
        Resources::UnloadAll();
        Resources::SetRoot(previousRoot_);
        AudioClip::SetAssetRoot(previousClipRoot_);
        ProjectSettings::Get().Reset();
    }

    // Returns the loaded template itself, not an instance, so a test that wants to change anything
    // must instantiate it first. A missing template is recorded as a failure and then thrown:
    // ASSERT macros need a void function, and there is no object to return a reference to.
    static GameObject& Load(const std::string& path) {
        GameObject* go = Resources::Load(path);
        EXPECT_NE(go, nullptr) << path;
        if (!go) throw std::runtime_error(path + " did not load");
        return *go;
    }
    // Lists the root and all its descendants breadth first, parents before children. The vector is
    // both the result and the work queue: the loop ends once the last node found has added its
    // children. It uses an index because push_back can reallocate and would invalidate an
    // iterator.
    static std::vector<const GameObject*> Tree(const GameObject& root) {
        std::vector<const GameObject*> all{&root};
        for (size_t i = 0; i < all.size(); ++i)
            for (const auto& child : all[i]->children()) all.push_back(child.get());
        return all;
    }

private:
    bool saved_ = false;
    std::string previousRoot_;
    std::string previousClipRoot_;
};

TEST_F(WeaponTemplatesTest, EveryTemplateLoadsWithoutAnErrorLine) {
    for (const char* path : {"Prefabs/Cannon/Cannon", "Prefabs/Cannon/TargetPointSign", "Prefabs/Shells/Shells",
                             "Prefabs/Shells/SmallShells", "Prefabs/Shells/RapidFireShells",
                             "Prefabs/Shells/ShotGunShells", "Prefabs/Shells/ExplosiveShells",
                             "Prefabs/Explosions/SmallShellExplosion"}) {
        SCOPED_TRACE(path);
        // Each path starts from an empty cache, so a template pulled in by an earlier one is
        // loaded again and its errors are counted under its own name.
        Resources::UnloadAll();
        SetUp();
        // Opened after SetUp, so only lines logged by this template's load are counted.
        ScopedLogCapture capture;
        EXPECT_NE(Resources::Load(path), nullptr);
        EXPECT_EQ(capture.Count(Level::Error), 0) << ::testing::PrintToString(capture.errors());
    }
}

TEST_F(WeaponTemplatesTest, CannonCarriesNoColliderAShellCouldHit) {
    const GameObject& cannon = Load("Prefabs/Cannon/Cannon");
    const int cannonLayer = ProjectSettings::Get().NameToLayer("Cannon");
    for (const GameObject* go : Tree(cannon)) {
        SCOPED_TRACE(go->name);
        EXPECT_EQ(go->GetComponent<Collider>(), nullptr);
        EXPECT_EQ(go->GetComponent<RigidBody>(), nullptr);
        // The sign lives in world space once the stage starts; every other node is the cannon's.
        if (!go->GetComponent<TargetPointSign>() && !(go->parent() && go->parent()->GetComponent<TargetPointSign>())) {
            // Only the sign and its direct children are exempt. A node nested deeper under the
            // sign would still have to be on the cannon's layer.
            EXPECT_EQ(go->layer, cannonLayer);
        }
    }
}

TEST_F(WeaponTemplatesTest, CannonReferencesReachTheirParts) {
    GameObject& root = Load("Prefabs/Cannon/Cannon");
    const Cannon* cannon = root.GetComponent<Cannon>();
    ASSERT_NE(cannon, nullptr);
    // Fatal checks, because the lines below dereference both references.
    ASSERT_TRUE(cannon->gunBarrel);
    ASSERT_TRUE(cannon->fireInitPos);
    EXPECT_EQ(cannon->fireInitPos->parent(), cannon->gunBarrel.get());
    // Launchers hang under the muzzle with identity rotation: it must point where the barrel does.
    EXPECT_NEAR(glm::length(glm::eulerAngles(cannon->fireInitPos->transform.localRotation())), 0.0f, EPS);
    const AudioSource* fire = cannon->fireInitPos->GetComponent<AudioSource>();
    ASSERT_NE(fire, nullptr);
    EXPECT_NE(fire->clip(), nullptr);

    ASSERT_TRUE(cannon->forecastParent);
    const auto& markers = cannon->forecastParent->children();
    ASSERT_EQ(markers.size(), 20u);
    for (size_t i = 0; i < markers.size(); ++i) {
        SCOPED_TRACE(markers[i]->name);
        const Vec3 scale = markers[i]->transform.localScale();
        // Only x and y are pinned: the forecast's Layout keeps them and overwrites z with the
        // segment's length.
        EXPECT_FLOAT_EQ(scale.x, 0.12f);
        EXPECT_FLOAT_EQ(scale.y, 0.12f);
        const MeshRenderer* renderer = markers[i]->GetComponent<MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        ASSERT_TRUE(renderer->sharedMaterial);
        EXPECT_EQ(renderer->sharedMaterial->shader, MaterialShader::Unlit);
        if (i > 0) {
            const MeshRenderer* before = markers[i - 1]->GetComponent<MeshRenderer>();
            // Compares material objects, not colours, and only between neighbours, so two
            // materials used in turn are enough.
            EXPECT_NE(renderer->sharedMaterial.get(), before->sharedMaterial.get()) << "colours alternate";
        }
    }

    ASSERT_TRUE(cannon->targetPoint);
    // Pointers to the reference members let one loop check all three. They must start hidden
    // because a standard cannon shows none; SetMuzzle later reveals the one that fits.
    for (const Ref<GameObject>* muzzle : {&cannon->muzzleRapid, &cannon->muzzleShotgun, &cannon->muzzlePenetrating}) {
        ASSERT_TRUE(*muzzle);
        EXPECT_FALSE((*muzzle)->activeSelf()) << (*muzzle)->name;
        EXPECT_EQ((*muzzle)->parent(), cannon->gunBarrel.get()) << (*muzzle)->name << " turns with the barrel";
    }
    ASSERT_TRUE(cannon->shellsPrefab);
    EXPECT_NE(cannon->shellsPrefab->GetComponent<Shells>(), nullptr);
    ASSERT_TRUE(cannon->rapidShellsPrefab);
    EXPECT_NE(cannon->rapidShellsPrefab->GetComponent<RapidFireShells>(), nullptr);
    ASSERT_TRUE(cannon->shotgunShellsPrefab);
    EXPECT_NE(cannon->shotgunShellsPrefab->GetComponent<ShotGunShells>(), nullptr);
    ASSERT_TRUE(cannon->explosiveShellsPrefab);
    EXPECT_NE(cannon->explosiveShellsPrefab->GetComponent<ExplosiveShells>(), nullptr);

    // The values from here on pin the template's tuning, so a deliberate change in the asset must
    // be repeated here.
    EXPECT_FLOAT_EQ(cannon->rotateDuration, 0.12f);
    EXPECT_EQ(cannon->maxAngle, 90);
    EXPECT_EQ(cannon->initRemainingShells, 3);
    EXPECT_FLOAT_EQ(cannon->shellsLifeTime, 6.0f);
    EXPECT_EQ(cannon->getCoinNum, 10);
    EXPECT_FLOAT_EQ(cannon->cantTouchDistance, 6.0f);
}

TEST_F(WeaponTemplatesTest, MuzzleKeepsTheBarrelsForwardAndShowsOneAttachmentPerFireType) {
    Scene scene("Templates");
    Scene::SetActive(&scene);
    // Works on an instance, so the rotations and SetMuzzle calls below leave the cached template
    // as it was loaded.
    GameObject* root = scene.Instantiate(Load("Prefabs/Cannon/Cannon"));
    Cannon* cannon = root->GetComponent<Cannon>();
    root->transform.SetRotation(math::Euler(0.0f, 40.0f, 0.0f));
    cannon->gunBarrel->transform.SetRotation(math::Euler(-30.0f, 40.0f, 0.0f));
    const Vec3 barrel = cannon->gunBarrel->transform.forward();
    const Vec3 muzzle = cannon->fireInitPos->transform.forward();
    EXPECT_NEAR(glm::length(barrel - muzzle), 0.0f, EPS);
    // A 30 degree pitch gives a forward y of sin 30° = 0.5, which clears 0.4; the opposite sign
    // would give −0.5.
    EXPECT_GT(barrel.y, 0.4f) << "a negative pitch raises the barrel";
    // The dot product measures distance along the barrel only, so a muzzle that is merely off to
    // the side does not pass.
    EXPECT_GT(glm::dot(cannon->fireInitPos->transform.position() - cannon->gunBarrel->transform.position(), barrel), 1.0f)
        << "the muzzle sits ahead of the pivot";

    struct Row {
        FireType type;
        bool rapid, shotgun, pierce;
    };
    // All rows run on the same cannon, so from the third row on SetMuzzle must also hide the
    // attachment the row before it showed.
    for (const Row& row : {Row{FireType::STANDARD, false, false, false}, Row{FireType::RAPID_FIRE, true, false, false},
                           Row{FireType::RADIAL_FIRE, false, true, false}, Row{FireType::PIERECE, false, false, true}}) {
        SCOPED_TRACE(static_cast<int>(row.type));
        cannon->SetMuzzle(row.type);
        EXPECT_EQ(cannon->muzzleRapid->activeSelf(), row.rapid);
        EXPECT_EQ(cannon->muzzleShotgun->activeSelf(), row.shotgun);
        EXPECT_EQ(cannon->muzzlePenetrating->activeSelf(), row.pierce);
    }
    // The scene is a local variable, so the active pointer has to be cleared before it goes out of
    // scope.
    Scene::SetActive(nullptr);
}

TEST_F(WeaponTemplatesTest, ShellsFlyWithTheRadiusTheForecastProbes) {
    struct Row {
        const char* path;
        const char* explosion;
        bool explosive;
    };
    // The small shell is the one row with the pellet blast, and the last is the one row that must
    // also carry ExplosiveShells.
    for (const Row& row : {Row{"Prefabs/Shells/Shells", "Prefabs/Explosions/Explosion", false},
                           Row{"Prefabs/Shells/SmallShells", "Prefabs/Explosions/SmallShellExplosion", false},
                           Row{"Prefabs/Shells/ExplosiveShells", "Prefabs/Explosions/Explosion", true}}) {
        SCOPED_TRACE(row.path);
        const GameObject& go = Load(row.path);
        EXPECT_EQ(go.tag, "Shells");
        EXPECT_EQ(go.layer, ProjectSettings::Get().NameToLayer("Shells"));
        const Vec3 scale = go.transform.localScale();
        EXPECT_FLOAT_EQ(scale.x, 1.0f) << "Initialize resets the scale to 1: the template must start there";
        const SphereCollider* sphere = go.GetComponent<SphereCollider>();
        ASSERT_NE(sphere, nullptr);
        EXPECT_FALSE(sphere->isTrigger()) << "only the pierce shot turns the collider into a trigger";
        // The scale is on both sides, so this pins the collider's own radius to 0.5. At the
        // template's scale of 1 that is also the radius in the world.
        EXPECT_FLOAT_EQ(sphere->radius() * scale.x, 0.5f * scale.x) << "probe radius is half the local scale x";
        const RigidBody* body = go.GetComponent<RigidBody>();
        ASSERT_NE(body, nullptr);
        EXPECT_FLOAT_EQ(body->drag(), 0.0f) << "the forecast is drag-free";
        EXPECT_TRUE(body->useGravity());
        EXPECT_FALSE(body->isKinematic());
        const Shells* shells = go.GetComponent<Shells>();
        ASSERT_NE(shells, nullptr);
        EXPECT_FLOAT_EQ(shells->collideNotCountTime, 0.08f);
        ASSERT_TRUE(shells->explosionPrefab);
        // Compares the path of the referenced template, so a shell wired to the wrong blast fails
        // even though both blasts carry an Explosion.
        EXPECT_EQ(Resources::PathOf(shells->explosionPrefab.get()), row.explosion);
        EXPECT_NE(shells->explosionPrefab->GetComponent<Explosion>(), nullptr);
        // Tested in both directions: the explosive shell needs the component and the other two
        // must not have it.
        EXPECT_EQ(go.GetComponent<ExplosiveShells>() != nullptr, row.explosive);
    }
}

TEST_F(WeaponTemplatesTest, LaunchersAndTheBurstMakePelletsThatDoNotBurstAgain) {
    // The component pointers kept here belong to the loaded templates. They stay usable through
    // the test because nothing is unloaded before TearDown.
    const RapidFireShells* rapid = Load("Prefabs/Shells/RapidFireShells").GetComponent<RapidFireShells>();
    ASSERT_NE(rapid, nullptr);
    EXPECT_FLOAT_EQ(rapid->rapidFireSpan, 0.15f);
    const ShotGunShells* cone = Load("Prefabs/Shells/ShotGunShells").GetComponent<ShotGunShells>();
    ASSERT_NE(cone, nullptr);
    EXPECT_FLOAT_EQ(cone->FireMaxRadius, 8.0f);
    const ExplosiveShells* burst = Load("Prefabs/Shells/ExplosiveShells").GetComponent<ExplosiveShells>();
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->radialFireNum, 6);
    EXPECT_FLOAT_EQ(burst->radialFireRadius, 12.0f);
    // Both launchers and the burst must refer to the same pellet template.
    for (const Ref<GameObject>* pellet : {&rapid->shellsPrefab, &cone->shellsPrefab, &burst->shellsPrefab}) {
        ASSERT_TRUE(*pellet);
        EXPECT_EQ(Resources::PathOf(pellet->get()), "Prefabs/Shells/SmallShells");
        EXPECT_NE((*pellet)->GetComponent<Shells>(), nullptr);
        // With radialFireNum at 6, a pellet that burst again would turn one shell into 6, then 36,
        // then 216.
        EXPECT_EQ((*pellet)->GetComponent<ExplosiveShells>(), nullptr) << "debris must not burst into more debris";
    }
}

TEST_F(WeaponTemplatesTest, ShellsLayerTouchesNeitherItselfTheCannonNorTheUi) {
    const ProjectSettings& settings = ProjectSettings::Get();
    const int shells = settings.NameToLayer("Shells");
    // The index itself is pinned, not just the name: the weapons fixture registers "Shells" at the
    // same fixed number, SHELLS_LAYER.
    ASSERT_EQ(shells, 12);
    struct Row {
        const char* layer;
        bool collides;
    };
    for (const Row& row : {Row{"Shells", false}, Row{"Cannon", false}, Row{"UI", false}, Row{"Building", true},
                           Row{"Ground", true}, Row{"ShellsDeleteSpaceAndBackTouchAria", true}, Row{"Default", true}}) {
        SCOPED_TRACE(row.layer);
        const int other = settings.NameToLayer(row.layer);
        // Stops before a negative index is used to query the collision table.
        ASSERT_GE(other, 0);
        EXPECT_EQ(settings.LayersCollide(shells, other), row.collides);
        // The pair is asked in both orders, so the table has to be symmetric.
        EXPECT_EQ(settings.LayersCollide(other, shells), row.collides);
    }
    EXPECT_TRUE(settings.LayersCollide(settings.NameToLayer("Building"), settings.NameToLayer("Cannon")))
        << "only the shells' row changes";
}

TEST_F(WeaponTemplatesTest, SignStartsHiddenWithItsRingFacingWhereItLooks) {
    GameObject& go = Load("Prefabs/Cannon/TargetPointSign");
    EXPECT_FALSE(go.activeSelf()) << "a showcase cannon that never aims shows no sign";
    const TargetPointSign* sign = go.GetComponent<TargetPointSign>();
    ASSERT_NE(sign, nullptr);
    EXPECT_FLOAT_EQ(sign->initScale, 0.3f);
    EXPECT_FLOAT_EQ(sign->endScale, 1.2f);
    EXPECT_FLOAT_EQ(sign->tweenDuration, 0.2f);
    const MeshRenderer* ring = go.GetComponentInChildren<MeshRenderer>(true);
    ASSERT_NE(ring, nullptr);
    // The sign turns its forward axis to the camera; the ring's face (its plane's up) must follow.
    const Vec3 face = ring->gameObject()->transform.up();
    // The length of the difference also tells facing from facing away: equal unit vectors give 0,
    // opposite ones give 2.
    EXPECT_NEAR(glm::length(face - go.transform.forward()), 0.0f, EPS);
    ASSERT_TRUE(ring->sharedMaterial);
    EXPECT_NE(ring->sharedMaterial->mainTexture, nullptr);
}

TEST_F(WeaponTemplatesTest, PelletBlastIsHeardAndSeenAtPelletPower) {
    const GameObject& go = Load("Prefabs/Explosions/SmallShellExplosion");
    const Explosion* blast = go.GetComponent<Explosion>();
    ASSERT_NE(blast, nullptr);
    // A level-1 pellet blasts with its mass 1 × the radial fire's power 14, the weakest shot.
    constexpr float WEAKEST_PELLET = 14.0f;
    // The sound threshold may equal the weakest power of 14, but minSize below must be strictly
    // less than it.
    EXPECT_LE(blast->seMinPower, WEAKEST_PELLET);
    EXPECT_LT(blast->minSize, WEAKEST_PELLET);
    EXPECT_TRUE(blast->explosionParticle);
    const AudioSource* sound = go.GetComponent<AudioSource>();
    ASSERT_NE(sound, nullptr);
    EXPECT_NE(sound->clip(), nullptr);
    // The sound must not start merely because the blast object wakes.
    EXPECT_FALSE(sound->playOnAwake());
}

}  // namespace
}  // namespace tt
