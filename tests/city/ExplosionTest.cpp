/*
 * Tests what an explosion does to nearby blocks, how long its object lives, and how the per-scene
 * sound limiter decides which sounds may play. An explosion is copied from a template, given its
 * power and radius, and then played at once or after a charge. The blast works on the blocks
 * immediately, while pushes and clean-up need further frames. Most timings depend on the
 * template's sound of one second and particles of 0.3 seconds, at 60 frames a second.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CityFixture.h"
#include "city/Explosion.h"
#include "city/ExplosionSoundLimiter.h"
#include "platform/render/ParticleSystem.h"

namespace tt::test {
namespace {

using log::Level;
using log::ScopedLogCapture;

/// An explosion template with a charge effect, a particle child and a one-second sound.
std::string ExplosionJson(const std::string& fields = {}) {
    return R"({"name": "Boom", "components": [
        {"type": "Explosion", "chargeEffectObj": {"ref": "Charge"}, "explosionParticle": {"ref": "Particles"},
         "particleTransList": [{"ref": "Particles"}])" +
           fields + R"(},
        {"type": "AudioSource", "playOnAwake": false}],
      "children": [{"name": "Charge", "active": false},
                   {"name": "Particles", "components": [{"type": "ParticleSystem", "playOnAwake": false,
                     "duration": 0.1, "emissionRate": 0, "bursts": [{"time": 0, "count": 5}],
                     "startLifetime": [0.3, 0.3]}]}]})";
}

class ExplosionTest : public CityFixture {
public:
    void SetUp() override {
        LoadCity();
        Template("Prefabs/Explosions/Test", ExplosionJson());
    }

    void Template(const std::string& path, const std::string& json) {
        GameObject* t = Resources::AddFromText(path, json);
        ASSERT_NE(t, nullptr);
        // The clip is set on the template, so explosions copied from it by Make have a sound to
        // play.
        if (AudioSource* source = t->GetComponent<AudioSource>()) source->SetClip(Tone());
    }

    // Power and radius are written after the copy is made, so they must be set before
    // PlayExplosion reads them. The pointer is valid until the explosion cleans itself up, so
    // tests that look later hold a Ref instead.
    Explosion* Make(const Vec3& at, float power, float radius,
                    const std::string& path = "Prefabs/Explosions/Test") {
        GameObject* copy = scene->Instantiate(*Resources::Load(path), at, Quat(1, 0, 0, 0));
        Explosion* e = copy->GetComponent<Explosion>();
        e->power = power;
        e->radius = radius;
        return e;
    }

    /// A frozen block alone in the air with its own building.
    BuildingBlock& Block(const std::string& name, const Vec3& at,
                         const std::function<void(Building&)>& tune = {}) {
        Building* b = AddBuilding(name, at, {}, Vec3(1), tune);
        return *BlockNamed(*b->gameObject(), "Block0");
    }
};

// ---- The blast ----------------------------------------------------------------------------

TEST_F(ExplosionTest, APowerEqualToWhatTheBlockAbsorbsReleasesItWithoutAPush) {
    BuildingBlock& equal = Block("Equal", Vec3(0, 20, 0), [](Building& t) {
        // The blast has exactly the 100 that this block absorbs, which is enough to release it but
        // leaves nothing for a push. The other block absorbs 0.001 more and stays frozen. They
        // stand 30 apart, far beyond the radius of 3, so each blast meets one block.
        t.explosionBlockPower = 100;
        t.instantlyDeleteRatio = 0;
    });
    BuildingBlock& stronger = Block("Stronger", Vec3(0, 20, 30), [](Building& t) {
        t.explosionBlockPower = 100.001f;
        t.instantlyDeleteRatio = 0;
    });
    StartCity();
    Make(Vec3(1, 20.5f, 0), 100, 3)->PlayExplosion();
    Make(Vec3(1, 20.5f, 30), 100, 3)->PlayExplosion();
    EXPECT_FALSE(equal.isKinematic());
    EXPECT_TRUE(stronger.isKinematic()) << "a blast just below what it absorbs leaves it alone";
    Frames(1);
    const Vec3 v = equal.rigid->velocity();
    EXPECT_NEAR(v.x, 0.0f, 1e-4f) << "no sideways push";
    EXPECT_NEAR(v.z, 0.0f, 1e-4f);
    EXPECT_LT(v.y, 0.0f) << "it falls";
}

TEST_F(ExplosionTest, InstantRemovalFollowsTheDrawAgainstTheRatio) {
    struct Row {
        float ratio;
        float draw;
        bool removed;
    };
    // A block goes when the draw is at most the ratio. The equal pairs are therefore removed, even
    // 0 against 0, while 0.51 against 0.5 stays.
    const std::vector<Row> rows{
        {1, 1, true}, {0, 0, true}, {0, 0.0001f, false}, {0.5f, 0.5f, true}, {0.5f, 0.51f, false}};
    std::vector<BuildingBlock*> blocks;
    for (size_t i = 0; i < rows.size(); ++i) {
        const float ratio = rows[i].ratio;
        blocks.push_back(&Block("B" + std::to_string(i), Vec3(30.0f * static_cast<float>(i), 20, 0),
                                [ratio](Building& t) {
                                    t.instantlyDeleteRatio = ratio;
                                    t.getCoinNum = 5;
                                }));
    }
    StartCity();
    const int coins = gm->haveCoin;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Set anew before each blast so that the draw is used for this row's block.
        random.values = {rows[i].draw};
        Make(Vec3(30.0f * static_cast<float>(i), 20.5f, 1), 100, 3)->PlayExplosion();
        // Read before the next frame, while the block pointer is still valid: removal is marked at
        // once and carried out later.
        EXPECT_EQ(blocks[i]->gameObject()->isDestroying(), rows[i].removed) << "row " << i;
    }
    Frames(1);
    // The blocks are worth 5 coins each, so a payment for a blast removal would show here.
    EXPECT_EQ(gm->haveCoin, coins) << "a blast removal pays nothing";
    EXPECT_EQ(city->breakedBlockNum, 3) << "but each counts";
}

TEST_F(ExplosionTest, ThePushFallsOffLinearlyWithTheDistance) {
    BuildingBlock& near =
        Block("Near", Vec3(-1, 20, 0), [](Building& t) { t.instantlyDeleteRatio = 0; });
    BuildingBlock& far =
        Block("Far", Vec3(3, 20, 0), [](Building& t) { t.instantlyDeleteRatio = 0; });
    StartCity();
    // Block centres at 1 (0.25 R) and 3 (0.75 R) from the blast.
    Make(Vec3(0, 20.5f, 0), 200, 4)->PlayExplosion();
    Frames(1);
    const float nearSpeed = std::abs(near.rigid->velocity().x);
    const float farSpeed = std::abs(far.rigid->velocity().x);
    ASSERT_GT(farSpeed, 0.0f);
    // The strength left is 1 - distance / radius, which is 0.75 at distance 1 and 0.25 at distance
    // 3. The speeds should therefore differ by a factor of 3.
    EXPECT_NEAR(nearSpeed / farSpeed, 3.0f, 0.15f);
    EXPECT_LT(near.rigid->velocity().x, 0.0f) << "pushed away from the centre";
}

TEST_F(ExplosionTest, OtherCollidersAndTheCoreAreLeftAlone) {
    // A ratio of 1 would remove an ordinary block in this blast, so the core's survival comes from
    // its isBossCore flag.
    BuildingBlock& core =
        Block("Core", Vec3(0, 20, 0), [](Building& t) { t.instantlyDeleteRatio = 1; });
    GameObject* crate = scene->CreateObject("Crate");
    crate->transform.SetPosition(Vec3(1.5f, 20.5f, 0));
    crate->AddComponent<BoxCollider>();
    RigidBody* crateBody = crate->AddComponent<RigidBody>();
    crateBody->SetKinematic(true);
    GameObject* fake = scene->CreateObject("Fake");  // tagged, but no block
    fake->tag = "Block";
    fake->transform.SetPosition(Vec3(-1.5f, 20.5f, 0));
    fake->AddComponent<BoxCollider>();
    StartCity();
    core.isBossCore = true;
    ScopedLogCapture capture;
    Make(Vec3(0, 21, 0), 500, 4)->PlayExplosion();
    Frames(1);
    EXPECT_TRUE(core.isKinematic());
    EXPECT_FALSE(core.gameObject()->isDestroying());
    EXPECT_FALSE(core.explosionNow);
    EXPECT_TRUE(crateBody->isKinematic());
    // A tagged object without a BuildingBlock is passed over silently, not reported.
    EXPECT_EQ(capture.Count(Level::Error), 0);
}

TEST_F(ExplosionTest, BadPowerOrRadiusBlastsNothingButCleansUp) {
    BuildingBlock& block = Block("B", Vec3(0, 20, 0));
    StartCity();
    // NaN, a zero radius and an infinite power would each spoil the push calculation, so they are
    // refused with one error line.
    for (auto [power, radius] :
         {std::pair{NAN, 3.0f}, std::pair{100.0f, 0.0f}, std::pair{INFINITY, 3.0f}}) {
        ScopedLogCapture capture;
        Explosion* e = Make(Vec3(0, 20.5f, 0), power, radius);
        Ref<GameObject> object = e->gameObject();
        e->PlayExplosion();
        EXPECT_TRUE(block.isKinematic());
        EXPECT_EQ(capture.Count(Level::Error, "blasts nothing"), 1);
        // The explosion must still remove its own object, and 1.5 seconds leave time for its sound
        // to finish.
        Frames(90);
        EXPECT_FALSE(object) << "power " << power << " radius " << radius;
    }
}

// ---- Particles, sound and clean-up ----------------------------------------------------------

TEST_F(ExplosionTest, ParticlesPlayOnlyAbovetheMinimumAndAreScaledToTheRadius) {
    StartCity();
    // The limit itself does not count as above: with a minSize of 100, power 100 stays still and
    // 100.5 plays. Detaching and scaling happen in both cases.
    for (float power : {100.0f, 100.5f}) {
        Explosion* e = Make(Vec3(0, 20, 0), power, 6);
        Ref<ParticleSystem> particles = e->explosionParticle;
        e->PlayExplosion();
        ASSERT_TRUE(particles);
        EXPECT_EQ(particles->gameObject()->parent(), nullptr) << "detached";
        EXPECT_EQ(particles->isPlaying(), power > e->minSize) << power;
        const Vec3 s = particles->gameObject()->transform.localScale();
        // The scale is half the radius, so 6 gives 3.
        EXPECT_FLOAT_EQ(s.x, 3.0f);
        EXPECT_FLOAT_EQ(s.z, 3.0f);
    }
}

TEST_F(ExplosionTest, WithoutParticlesTheSoundStillPlaysToItsEnd) {
    StartCity();
    Explosion* e = Make(Vec3(0, 20, 0), 100, 3);  // power = minSize: no particles
    Ref<GameObject> object = e->gameObject();
    Ref<AudioSource> sound = e->GetComponent<AudioSource>();
    e->PlayExplosion();
    // The clip lasts one second, so it is half played here. The 45 frames below bring the total to
    // 1.25 seconds, past its end.
    Frames(30);
    ASSERT_TRUE(object) << "half a second in, its sound still plays";
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_FLOAT_EQ(sound->volume(), 1.0f) << "power 100 × 0.02, clamped";
    Frames(45);
    EXPECT_FALSE(object) << "gone once the sound has ended";
}

TEST_F(ExplosionTest, ALoudExplosionStaysUntilItsParticlesHaveDied) {
    // Raising seMinPower above the power of 200 mutes the blast, so the particles alone decide how
    // long the object stays.
    Template("Prefabs/Explosions/Silent", ExplosionJson(R"(, "seMinPower": 1000)"));
    StartCity();
    Explosion* e = Make(Vec3(0, 20, 0), 200, 3, "Prefabs/Explosions/Silent");
    Ref<GameObject> object = e->gameObject();
    Ref<ParticleSystem> particles = e->explosionParticle;
    e->PlayExplosion();
    // At 10 frames the 0.3-second particles are still alive, and at 40 frames they have died.
    Frames(10);
    EXPECT_TRUE(object);
    Frames(30);
    EXPECT_FALSE(object);
    EXPECT_FALSE(particles) << "the detached effect goes with it";
}

TEST_F(ExplosionTest, AChargedExplosionShowsItsChargeForTwoSecondsThenBlastsThenEnds) {
    BuildingBlock& block =
        Block("B", Vec3(0, 20, 0), [](Building& t) { t.instantlyDeleteRatio = 0; });
    StartCity();
    Explosion* e = Make(Vec3(0, 20.5f, 1), 300, 3);
    // Still readable after the blast, because the explosion object stays until its sound and
    // particles have ended.
    GameObject* charge = e->chargeEffectObj.get();
    int ended = 0;
    bool releasedAtEnd = false;
    e->PlayChargeExplosion(2.0f, [&] {
        ++ended;
        // Sampled inside the callback, since a check after the call could not tell which of the
        // two came first.
        releasedAtEnd = !block.isKinematic();
    });
    EXPECT_TRUE(charge->activeSelf());
    // The charge effect is scaled by the power, here 300.
    EXPECT_FLOAT_EQ(charge->transform.localScale().x, 300.0f);
    Seconds(1.9f);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(block.isKinematic());
    EXPECT_TRUE(charge->activeSelf());
    Seconds(0.2f);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(releasedAtEnd) << "the blast comes before end";
    EXPECT_FALSE(charge->activeSelf());
}

// ---- The sound limiter --------------------------------------------------------------------

class ExplosionSoundLimiterTest : public ExplosionTest {
public:
    // The limiter belongs to the scene, so sounds in one scene do not take up room in another.
    ExplosionSoundLimiter& limiter() { return scene->System<ExplosionSoundLimiter>(); }

    AudioSource* Source(float volume) {
        GameObject* go = scene->CreateObject("Sound" + std::to_string(volume));
        AudioSource* s = go->AddComponent<AudioSource>();
        s->SetPlayOnAwake(false);
        s->SetClip(Tone());
        s->SetVolume(volume);
        return s;
    }
    // Lists the volumes in the limiter's own order, with -1 for a sound that no longer exists, so
    // a test can see order and gaps together.
    std::vector<float> Counted() {
        std::vector<float> out;
        for (const Ref<AudioSource>& s : limiter().nowPlayAudioList)
            out.push_back(s ? s->volume() : -1.0f);
        return out;
    }
};

TEST_F(ExplosionSoundLimiterTest, ALouderSoundReplacesTheQuietestAndAQuieterOneIsDropped) {
    StartCity();
    AudioSource* quiet = nullptr;
    for (float v : {0.4f, 0.2f, 0.6f}) {
        AudioSource* s = Source(v);
        if (v == 0.2f) quiet = s;
        EXPECT_TRUE(limiter().Play(*s, 3));
    }
    AudioSource* louder = Source(0.3f);
    EXPECT_TRUE(limiter().Play(*louder, 3));
    // The quietest, 0.2, is taken out and the new sound goes to the end. That makes 0.3 the new
    // quietest, which 0.2 and another 0.3 fail to beat below.
    EXPECT_EQ(Counted(), (std::vector<float>{0.4f, 0.6f, 0.3f}));
    EXPECT_FALSE(quiet->isPlaying());
    EXPECT_TRUE(louder->isPlaying());

    AudioSource* dropped = Source(0.2f);
    EXPECT_FALSE(limiter().Play(*dropped, 3));
    EXPECT_FALSE(dropped->isPlaying());
    EXPECT_EQ(Counted(), (std::vector<float>{0.4f, 0.6f, 0.3f}));
    AudioSource* tie = Source(0.3f);
    EXPECT_FALSE(limiter().Play(*tie, 3)) << "not louder than the quietest";
}

TEST_F(ExplosionSoundLimiterTest, AGoneSoundIsPrunedAndTheLimitHolds) {
    StartCity();
    AudioSource* a = Source(0.5f);
    AudioSource* b = Source(0.5f);
    limiter().Play(*a, 2);
    limiter().Play(*b, 2);
    scene->Destroy(a->gameObject());
    Frames(1);
    // The slot of the destroyed sound is freed first, so 0.6 joins b without pushing it out. Then
    // 0.7 replaces b at 0.5, 0.8 replaces 0.6 and 0.9 replaces 0.7.
    for (float v : {0.6f, 0.7f, 0.8f, 0.9f}) {
        AudioSource* s = Source(v);
        EXPECT_TRUE(limiter().Play(*s, 2));
        EXPECT_LE(limiter().nowPlayAudioList.size(), 2u);
    }
    EXPECT_FALSE(b->isPlaying()) << "the quietest counted one made way";
}

TEST_F(ExplosionSoundLimiterTest, ExplosionsCountTheirSoundUntilItHasPlayedLongEnough) {
    StartCity();
    Explosion* e = Make(Vec3(0, 20, 0), 30, 3);
    Ref<AudioSource> sound = e->GetComponent<AudioSource>();
    e->PlayExplosion();
    ASSERT_EQ(limiter().nowPlayAudioList.size(), 1u);
    // Volume is power × 0.02, so 30 gives 0.6.
    EXPECT_FLOAT_EQ(sound->volume(), 0.6f);
    Frames(25);
    EXPECT_EQ(limiter().nowPlayAudioList.size(), 1u);
    Frames(12);  // past seEndTime (0.5 s)
    EXPECT_TRUE(limiter().nowPlayAudioList.empty());
    EXPECT_TRUE(sound->isPlaying()) << "it stops counting, not playing";
}

TEST_F(ExplosionSoundLimiterTest, AQuietBlastIsSilentAndNeverCounted) {
    StartCity();
    // 19.9 is too weak to sound at all, while the 30 used in the neighbouring tests is enough. The
    // limiter is not asked, so no slot is taken.
    Explosion* e = Make(Vec3(0, 20, 0), 19.9f, 3);
    Ref<AudioSource> sound = e->GetComponent<AudioSource>();
    e->PlayExplosion();
    EXPECT_TRUE(limiter().nowPlayAudioList.empty());
    EXPECT_FALSE(sound->isPlaying());
}

TEST_F(ExplosionSoundLimiterTest, TheLimitAppliedIsTheNewExplosionsOwn) {
    Template("Prefabs/Explosions/One", ExplosionJson(R"(, "maxSeNum": 1)"));
    StartCity();
    // Powers 40, 41 and 42 give volumes 0.8, 0.82 and 0.84, all accepted under the template's
    // default limit.
    for (int i = 0; i < 3; ++i)
        Make(Vec3(0, 20, 0), 40.0f + static_cast<float>(i), 3)->PlayExplosion();
    EXPECT_EQ(limiter().nowPlayAudioList.size(), 3u);
    // Its own limit of 1 is already exceeded by three sounds. It is louder than the quietest and
    // takes that one's place, but the list is not cut down to 1.
    Make(Vec3(0, 20, 0), 60, 3, "Prefabs/Explosions/One")->PlayExplosion();
    EXPECT_EQ(limiter().nowPlayAudioList.size(), 3u) << "full at 1: the quietest is swapped out";
}

TEST_F(ExplosionSoundLimiterTest, EachWorldStartsWithAnEmptyList) {
    StartCity();
    Make(Vec3(0, 20, 0), 30, 3)->PlayExplosion();
    ASSERT_EQ(limiter().nowPlayAudioList.size(), 1u);
    Scene other("Other");
    EXPECT_TRUE(other.System<ExplosionSoundLimiter>().nowPlayAudioList.empty());
}

TEST_F(ExplosionSoundLimiterTest, AMaxSeNumBelowOneIsRaisedToOne) {
    ScopedLogCapture capture;
    Template("Prefabs/Explosions/Zero", ExplosionJson(R"(, "maxSeNum": 0)"));
    StartCity();
    Explosion* e = Make(Vec3(0, 20, 0), 30, 3, "Prefabs/Explosions/Zero");
    EXPECT_EQ(e->maxSeNum, 1);
    // The message appears once in total, although the template is also copied by Make.
    EXPECT_EQ(capture.Count(Level::Error, "Boom: Explosion.maxSeNum 0"), 1);
}

}  // namespace
}  // namespace tt::test
