/*
 * Tests the things around the city's buildings: the survivable sphere, the pulse on target blocks,
 * the sky switcher and the UFO with its debris. A test builds a stage with LoadCity, Make or
 * Stage, sets fields by hand, then moves the clock with Frames or Seconds and checks the state
 * that results. Fields read at start-up have to be set before StartCity or before the first frame
 * that runs the component. UFO positions come from scripted random draws, three to a point in x,
 * y, z order. Seconds runs about two frames more than asked, so the timed checks leave room around
 * each expected moment.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CityFixture.h"
#include "city/Explosion.h"
#include "city/SkyBoxManager.h"
#include "city/TargetBlock.h"
#include "city/UFO.h"
#include "city/UFO_Space.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"

namespace tt::test {
namespace {

using log::Level;
using log::ScopedLogCapture;

// The tolerance is absolute, which suits colour channels between 0 and 1.
float Near(float a, float b) {
    return std::abs(a - b) < 1e-4f;
}

// ---- Survivable space ---------------------------------------------------------------------

TEST_F(CityFixture, ThePointsOfTheSurvivableSurfaceAreOutside) {
    LoadCity();
    SurvivableSpace* space = city->survivableSpace.get();
    space->transform().SetPosition(Vec3(10, 0, 0));
    space->radius = 5;
    // The boundary itself is outside. With the centre at x = 10 and radius 5, x = 14.999 is 4.999
    // away and inside, while x = 15 is exactly 5 away and outside. The point 5 below the centre
    // shows that height counts too.
    EXPECT_TRUE(space->isInSpace(Vec3(14.999f, 0, 0)));
    EXPECT_FALSE(space->isInSpace(Vec3(15, 0, 0)));
    EXPECT_FALSE(space->isInSpace(Vec3(10, -5, 0)));
    EXPECT_EQ(city->citySpace(), space);
    EXPECT_EQ(space->range(), 5.0f);
}

// ---- Target pulse -------------------------------------------------------------------------

class TargetBlockTest : public CityFixture {
public:
    MeshRenderer* renderer = nullptr;
    TargetBlock* pulse = nullptr;

    // The pulse is added after the frame has run, so its colour, duration and easing are in place
    // before its own first frame. Without a renderer the `renderer` member stays null and must not
    // be used by the test.
    void Make(const Color& color, bool withRenderer = true) {
        LoadCity();
        Frames(1);
        GameObject* go = scene->CreateObject("Target");
        if (withRenderer) {
            renderer = go->AddComponent<MeshRenderer>();
            renderer->SetMesh(Mesh::Cube());
            renderer->material()->color = color;
        }
        pulse = go->AddComponent<TargetBlock>();
        pulse->fadeColor = {1, 0, 0, 1};
        pulse->duration = 0.5f;
        pulse->easeType = Ease::Linear;
    }
};

TEST_F(TargetBlockTest, AWhiteBlockPulsesFromTheMeanColourToRedAndBack) {
    Make(Color::White());
    Frames(1);
    const Color start = renderer->material()->color;
    // The pulse starts halfway between the block's colour and the fade colour: white (1, 1, 1) and
    // red (1, 0, 0) give (1, 0.5, 0.5).
    EXPECT_TRUE(Near(start.r, 1) && Near(start.g, 0.5f) && Near(start.b, 0.5f) && Near(start.a, 1))
        << start.r << " " << start.g << " " << start.b;
    // About 32 frames pass, while a linear 0.5 s swing takes 30. Green has reached 0 and is a
    // frame or two into its way back, near 0.03, hence a bound of 0.1 and not 0.
    Seconds(0.5f);
    const float atRed = renderer->material()->color.g;
    EXPECT_LT(atRed, 0.1f) << "near the fade colour after one swing";
    // Some 64 frames in all: green is back at 0.5 after 60 and already falling again, to about
    // 0.43, which is why the bound is 0.4.
    Seconds(0.5f);
    EXPECT_GT(renderer->material()->color.g, 0.4f) << "and back";
    EXPECT_TRUE(renderer->hasOwnMaterial()) << "its own material instance, not the shared one";
}

TEST_F(TargetBlockTest, ABlockWithoutARendererDoesNothing) {
    Make(Color::White(), false);
    ScopedLogCapture capture;
    Frames(10);
    EXPECT_EQ(capture.Count(Level::Error), 0);
}

TEST_F(CityFixture, TheCitysTargetsTakeTheControllersPulseSettings) {
    Resources::AddFromText("Prefabs/Effects/DefaultTargetBlock",
                           R"({"name": "DefaultTargetBlock", "components": [
        {"type": "TargetBlock", "fadeColor": [1, 0.15, 0.1, 1], "duration": 0.7, "easeType": "OutExpo"}]})");
    LoadCity(City::StageType::SNIPE_TARGET_STAGE, 1,
             R"(, "targetBlockBuildingNameList": ["A"], "targetBlockIDList": [0])");
    // The template and building "A" must both be in place before StartCity, after which the city
    // is expected to hold its one target.
    gm->defaultTargetBlock = Resources::Load("Prefabs/Effects/DefaultTargetBlock");
    AddBuilding("A", Vec3(0), {});
    StartCity();
    ASSERT_EQ(city->targetBlocks.size(), 1u);
    const TargetBlock* pulse = city->targetBlocks[0]->GetComponent<TargetBlock>();
    ASSERT_NE(pulse, nullptr);
    EXPECT_EQ(pulse->duration, 0.7f);
    EXPECT_EQ(pulse->easeType, Ease::OutExpo);
    EXPECT_EQ(pulse->fadeColor, (Color{1, 0.15f, 0.1f, 1}));
}

// ---- Sky switcher -------------------------------------------------------------------------

TEST_F(CityFixture, PositionNSelectsEntryNAndAPositionOutsideChangesNothing) {
    LoadCity();
    Frames(1);
    SkyBoxManager& sky = *gm->skyBoxManager;
    sky.skyBoxMaterials.clear();
    for (const char* name : {"Day", "Dusk", "Night"})
        sky.skyBoxMaterials.push_back({name, std::make_shared<Material>(name)});
    // Brightness and reflected power run parallel to the materials, so one position picks from all
    // three lists: 2 gives "Night", 0.3 and 0.2.
    sky.brightness = {1.0f, 0.8f, 0.3f};
    sky.reflectedPower = {1.0f, 0.7f, 0.2f};
    sky.bgBuildingMaterial = {"bg", std::make_shared<Material>("bg")};
    for (const char* name : {"t0", "t1", "t2"})
        sky.bgObjTextures.push_back({name, std::make_shared<Texture>()});
    RenderSettings& settings = scene->System<RenderSettings>();

    sky.SetSkyBoxMaterial(2);
    sky.SetBGBuildingMatTexture(1);
    EXPECT_EQ(settings.skybox->name, "Night");
    EXPECT_EQ(settings.ambientIntensity, 0.3f);
    EXPECT_EQ(settings.reflectionIntensity, 0.2f);
    EXPECT_EQ(sky.bgBuildingMaterial->GetTexture("_MainTex"), sky.bgObjTextures[1].ptr);
    EXPECT_EQ(sky.skyBoxNumber(), 2);

    ScopedLogCapture capture;
    // Position 3 is the first past the end of three entries. A rejected position must log one
    // error and leave the earlier selection whole, not half applied.
    sky.SetSkyBoxMaterial(3);
    sky.SetBGBuildingMatTexture(5);
    EXPECT_EQ(settings.skybox->name, "Night");
    EXPECT_EQ(settings.ambientIntensity, 0.3f);
    EXPECT_EQ(sky.bgBuildingMaterial->GetTexture("_MainTex"), sky.bgObjTextures[1].ptr);
    EXPECT_EQ(capture.Count(Level::Error), 2);
    // The test sets no night flags, so this relies on those the manager already has after
    // LoadCity. A position past the end counts as not night.
    EXPECT_TRUE(sky.IsNight(2));
    EXPECT_FALSE(sky.IsNight(3));
}

// ---- UFO ----------------------------------------------------------------------------------

/// The city's UFO volume with a UFO and six debris pieces.
class UfoTest : public CityFixture {
public:
    UFO_Space* space = nullptr;
    UFO* ufo = nullptr;

    // Builds the tree volume > UFO > Debris > six pieces and links the parts by hand. StartCity
    // leaves the volume inactive, so the UFO has not started when this returns and a test can
    // still change its fields before AppearUFO.
    void Stage(float moveSpeed = 2.0f, const Vec3& at = Vec3(0, 15, 0)) {
        Resources::AddFromText(
            "Prefabs/Explosions/Debris",
            R"({"name": "DebrisExplosion", "components": [{"type": "Explosion"}]})");
        LoadCity();
        GameObject* volume = city->ufo_Space.get();
        volume->transform.SetPosition(at);
        space = volume->AddComponent<UFO_Space>();
        space->activeSpace = Vec3(20, 6, 10);
        GameObject* body = scene->CreateObject("UFO", volume);
        body->AddComponent<SphereCollider>()->SetRadius(1.5f);
        body->AddComponent<RigidBody>()->SetKinematic(true);
        ufo = body->AddComponent<UFO>();
        ufo->space = space;
        ufo->moveSpeed = moveSpeed;
        ufo->explosionPrefab = Resources::Load("Prefabs/Explosions/Debris");
        space->ufo = ufo;
        GameObject* debris = scene->CreateObject("Debris", body);
        ufo->debrisParent = debris;
        AudioSource* down = debris->AddComponent<AudioSource>();
        // Must not sound by itself, or the tests could not tell that shooting the UFO down started
        // it.
        down->SetPlayOnAwake(false);
        down->SetClip(Tone());
        ufo->downAudio = down;
        for (int i = 0; i < 6; ++i) {
            GameObject* piece = scene->CreateObject("Piece" + std::to_string(i), debris);
            piece->AddComponent<SphereCollider>()->SetRadius(0.2f);
            piece->AddComponent<RigidBody>();
        }
        StartCity();
    }
    GameObject* Body() { return ufo->gameObject(); }
};

TEST_F(UfoTest, TheUfoWaitsHiddenUntilItIsBroughtIn) {
    Stage();
    EXPECT_FALSE(city->ufo_Space->activeSelf());
    Seconds(3);
    EXPECT_FALSE(ufo->started());
    EXPECT_EQ(Body()->transform.position(), Vec3(0, 15, 0));
    city->AppearUFO();
    Frames(1);
    EXPECT_TRUE(ufo->started());
    EXPECT_EQ(ufo->debrisList.size(), 6u);
    for (const Ref<RigidBody>& piece : ufo->debrisList)
        EXPECT_FALSE(piece->gameObject()->activeSelf());
    // Long enough to get past the 0.5 s pause and into the first leg, which lasts 5 s at speed 2.
    Seconds(3);
    EXPECT_NE(Body()->transform.position(), Vec3(0, 15, 0));
}

TEST_F(UfoTest, RandomPointsOfATurnedVolumeStayInsideIt) {
    Stage();
    space->transform().SetRotation(math::Euler(0, 30, 0));
    uint32_t seed = 12345;
    random.values.clear();
    for (int i = 0; i < 3000; ++i) {
        // A fixed generator keeps the draws the same on each run; the unsigned product wraps by
        // design. The top 24 bits divided by 2^24 fit a float exactly and stay below 1. 3000
        // values serve 1000 points of three axes.
        seed = seed * 1664525u + 1013904223u;
        random.values.push_back(static_cast<float>(seed >> 8) / static_cast<float>(1u << 24));
    }
    random.values[0] = 0.0f;  // the corners are reached
    random.values[1] = 1.0f;
    const Quat back = glm::inverse(space->transform().rotation());
    // The UFO's centre must stay a radius away from each face: (20, 6, 10) halved, less 1.5, gives
    // (8.5, 1.5, 3.5).
    const Vec3 limit = space->activeSpace * 0.5f - Vec3(ufo->radius);
    Vec3 reached(0.0f);
    for (int i = 0; i < 1000; ++i) {
        // Undoes the volume's position and then its turn, so the point can be held against limits
        // along the volume's own axes.
        const Vec3 local = back * (space->GetRandomPos() - space->transform().position());
        for (int a = 0; a < 3; ++a) {
            ASSERT_LE(std::abs(local[a]), limit[a] + 1e-4f) << "draw " << i << " axis " << a;
            reached[a] = std::max(reached[a], std::abs(local[a]));
        }
    }
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(reached[a], limit[a], 0.05f) << "axis " << a;
}

TEST_F(UfoTest, AnAxisTooShortForTheUfoKeepsTheCentre) {
    Stage();
    // Half of 2 less the radius 1.5 is -0.5, so there is no room on y and even a draw of 1 must
    // leave it at 15. The x axis is unaffected: 10 - 1.5 = 8.5.
    space->activeSpace = Vec3(20, 2, 10);  // 2 < 2 × 1.5
    random.values = {1, 1, 1};
    const Vec3 p = space->GetRandomPos();
    EXPECT_FLOAT_EQ(p.y, 15.0f);
    EXPECT_FLOAT_EQ(p.x, 8.5f);
}

TEST_F(UfoTest, EveryLegTakesTenOverTheSpeedWhateverItsLength) {
    Stage(2.0f);
    const Vec3 centre(0, 15, 0);
    // Queued after Stage, so nothing drawn while the stage is built can use them up. Draws of 0, 1
    // and 0.5 map to the low end, the high end and the middle: (-8.5, 1.5, 0). The second leg's
    // ones come from the fallback once the queue is empty.
    random.values = {0, 1, 0.5f};  // then 1, 1, 1 for the second leg
    city->AppearUFO();
    const Vec3 first = centre + Vec3(-8.5f, 1.5f, 0);
    const Vec3 second = centre + Vec3(8.5f, 1.5f, 3.5f);
    Seconds(5.0f);  // the pause of 0.5 s, then 5 s of travel
    EXPECT_GT(glm::length(Body()->transform.position() - first), 0.01f);
    Seconds(0.6f);
    EXPECT_LT(glm::length(Body()->transform.position() - first), 1e-3f);
    // Arrivals are due at 5.5 s and, after another pause and leg, at 11 s. The four checks fall
    // near 5.03, 5.67, 10.5 and 11.33 s, so those after an arrival land within the next pause,
    // while the UFO stands still. The second leg is about twice as long, 17.4 against 8.6.
    Seconds(4.8f);
    EXPECT_GT(glm::length(Body()->transform.position() - second), 0.01f)
        << "a longer leg, the same time";
    Seconds(0.8f);
    EXPECT_LT(glm::length(Body()->transform.position() - second), 1e-3f);
}

TEST_F(UfoTest, ASpeedOfZeroMeansNoLegsAndNoSpin) {
    Stage(0.0f);
    // Spin has its own speed, so it is stopped separately from the legs.
    ufo->rotateSpeed = 0.0f;
    city->AppearUFO();
    Seconds(3);
    EXPECT_EQ(Body()->transform.position(), Vec3(0, 15, 0));
    EXPECT_EQ(Body()->transform.rotation(), Quat(1, 0, 0, 0));
}

TEST_F(CityFixture, UfoValuesOutOfRangeAreBroughtBackWithALineEach) {
    LoadCity();
    Resources::AddFromText("Prefabs/UFO/Odd", R"({"name": "OddUFO", "components": [
        {"type": "UFO", "getCoin": -5, "radius": -1, "debrisLifeTime": 2}]})");
    // Opened before the template is loaded and instantiated, so a message from either step is
    // counted. Two are expected: the negative coin and radius values become 0, while the lifetime
    // of 2 is valid and kept.
    ScopedLogCapture capture;
    const UFO* ufo = scene->Instantiate(*Resources::Load("Prefabs/UFO/Odd"))->GetComponent<UFO>();
    EXPECT_EQ(ufo->getCoin, 0);
    EXPECT_EQ(ufo->radius, 0.0f);
    EXPECT_EQ(ufo->debrisLifeTime, 2.0f);
    EXPECT_EQ(capture.Count(Level::Error, "OddUFO: UFO."), 2);
}

TEST_F(UfoTest, TwoSpheresHittingInOneStepShootItDownOnce) {
    Stage(0.0f);
    city->AppearUFO();
    Frames(1);
    const int coins = gm->haveCoin;
    for (float side : {-1.0f, 1.0f}) {
        GameObject* shell = scene->CreateObject("Shell");
        // The shells mirror each other in distance and speed, so both touch the UFO in the same
        // step. Each has 2.5 - 1.5 - 0.3 = 0.7 to cover at 20 per second, about 0.035 s, well
        // within the six frames below.
        shell->transform.SetPosition(Vec3(side * 2.5f, 15, 0));
        shell->AddComponent<SphereCollider>()->SetRadius(0.3f);
        RigidBody* body = shell->AddComponent<RigidBody>();
        body->SetUseGravity(false);
        body->SetVelocity(Vec3(-side * 20.0f, 0, 0));
    }
    EXPECT_FALSE(ufo->downAudio->isPlaying());
    Frames(6);
    EXPECT_TRUE(ufo->isShotDown());
    EXPECT_FALSE(Body()->activeSelf());
    // Two hits still pay a single reward; paying for each would give 100.
    EXPECT_EQ(gm->haveCoin - coins, 50);
    EXPECT_TRUE(ufo->downAudio->isPlaying()) << "its fall is heard after the UFO is hidden";
    // Lets the playback position move on from zero, so that a restart by the second ShootDown
    // would show.
    Frames(3);
    const float heardFor = ufo->downAudio->time();
    ufo->ShootDown();
    EXPECT_EQ(gm->haveCoin - coins, 50);
    EXPECT_EQ(ufo->downAudio->time(), heardFor) << "sounded once, not restarted";
    for (const Ref<RigidBody>& piece : ufo->debrisList) {
        EXPECT_TRUE(piece->gameObject()->activeInHierarchy()) << "the debris stays in the scene";
        // The debris parent has moved from the UFO to the volume. Under the hidden UFO, the pieces
        // and the sound would be inactive with it.
        EXPECT_EQ(piece->gameObject()->parent()->parent(), city->ufo_Space.get());
    }
}

TEST_F(UfoTest, TheDebrisExplodesAndBlastsTheBlocksBeneath) {
    Stage(0.0f, Vec3(0, 6.6f, 0));
    Building* tower = AddBuilding("Tower", Vec3(0), {1, 5, 1}, Vec3(1),
                                  [](Building& t) { t.instantlyDeleteRatio = 0; });
    Frames(1);
    city->AppearUFO();
    Frames(1);
    // Set after the UFO has started but before ShootDown, which is when the pieces are released.
    ufo->debrisAddForce = 0.0f;  // the pieces drop onto the roof
    ufo->ShootDown();
    // Together the two waits place the blast between about 0.83 and 1.27 s after the shot: the top
    // block, index 4, is still fixed at the first check and loose at the second.
    Seconds(0.8f);
    EXPECT_TRUE(BlockOf(*tower, 4).isKinematic());
    Seconds(0.4f);
    EXPECT_FALSE(BlockOf(*tower, 4).isKinematic()) << "the roof block is blasted loose";
    for (const Ref<RigidBody>& piece : ufo->debrisList)
        EXPECT_FALSE(piece) << "each piece goes with its blast";
}

TEST_F(UfoTest, AStageLeftBeforeTheDebrisExplodesLeavesNoBlast) {
    Stage(0.0f);
    city->AppearUFO();
    Frames(1);
    ufo->ShootDown();
    Frames(10);
    scene->Destroy(city->gameObject());
    // The test destroys the city directly, so it also clears the controller's reference to it.
    gm->city.reset();
    // Runs past the moment when the debris would have exploded, so a blast that outlived its stage
    // would have appeared by now.
    Seconds(1.5f);
    EXPECT_TRUE(scene->FindObjectsOfType<Explosion>(true).empty());
}

}  // namespace
}  // namespace tt::test
