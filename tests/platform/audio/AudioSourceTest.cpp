/*
 * Checks when a source plays, where in its clip it is and what it makes of odd input. AudioScene
 * joins a scene with an audio backend; its Source call creates an object with a source, and Run
 * moves time forward so that playback advances. The first suite runs once on the null backend and
 * once on the OpenAL loopback device, with a tolerance for the device's coarser clock. The later
 * tests use the null backend alone, where positions follow game time closely enough for tight
 * limits, and also cover sources created from data.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"

namespace tt::test {
namespace {

// Positions are read from a clock that moves in whole frames (and, on the device, in mixer
// updates): allow a little more than a frame.
constexpr float TIME_TOLERANCE = 0.02f;

// Everything here must hold on the null backend and on a real OpenAL device alike: the null
// twin is what headless runs and most tests trust.
class AudioSourceTest : public ::testing::TestWithParam<Backend> {
protected:
    // Stands in SetUp because ASSERT returns from the function it is in, which a constructor does
    // not allow; a failure here also skips the test body.
    void SetUp() override { ASSERT_TRUE(audio.ready()) << "no OpenAL loopback device"; }

    // gtest sets the parameter before it constructs the fixture, so GetParam can already be used
    // in a member initializer.
    AudioScene audio{GetParam()};
};

TEST_P(AudioSourceTest, PlaysUntilTheClipLengthHasPassed) {
    AudioSource* source = audio.Source(ToneClip(0.5f));
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.0f, TIME_TOLERANCE);

    audio.Run(0.3f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.3f, TIME_TOLERANCE);

    audio.Run(0.3f);
    EXPECT_FALSE(source->isPlaying()) << "a 0.5 s clip is over after 0.6 s";
    // A finished source reports exactly 0 and not the clip length, so time alone cannot tell
    // "ended" from "just started".
    EXPECT_EQ(source->time(), 0.0f);
}

TEST_P(AudioSourceTest, StopEndsPlaybackAndRewinds) {
    AudioSource* source = audio.Source(ToneClip(1.0f));
    source->Play();
    audio.Run(0.2f);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
    // Time goes on after Stop, to show that nothing starts the source again later.
    audio.Run(0.1f);
    EXPECT_FALSE(source->isPlaying()) << "a stopped source stays stopped";

    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.0f, TIME_TOLERANCE);
}

TEST_P(AudioSourceTest, PlayWhilePlayingRestartsFromTheBeginning) {
    AudioSource* source = audio.Source(ToneClip(0.5f));
    source->Play();
    audio.Run(0.3f);
    source->Play();
    EXPECT_NEAR(source->time(), 0.0f, TIME_TOLERANCE);
    // The restart came at 0.3 s, so this ends 0.65 s after the first Play. The position must be
    // 0.35, counted from the restart.
    audio.Run(0.35f);
    EXPECT_TRUE(source->isPlaying()) << "the first start would have ended at 0.5 s";
    EXPECT_NEAR(source->time(), 0.35f, TIME_TOLERANCE);
}

TEST_P(AudioSourceTest, LoopingClipWrapsAroundAndNeverEnds) {
    AudioSource* source = audio.Source(ToneClip(0.5f));
    source->SetLoop(true);
    source->Play();
    // 1.2 s in a 0.5 s clip are two full passes and 0.2 s of the third.
    audio.Run(1.2f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.2f, TIME_TOLERANCE);

    source->SetLoop(false);  // while playing: this pass is the last
    // The third pass has 0.3 s left, so 0.4 s without the loop runs past its end.
    audio.Run(0.4f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_P(AudioSourceTest, PauseHoldsThePositionUnPauseGoesOnPlayStartsOver) {
    AudioSource* source = audio.Source(ToneClip(1.0f));
    source->Play();
    audio.Run(0.3f);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    audio.Run(0.5f);
    EXPECT_NEAR(source->time(), 0.3f, TIME_TOLERANCE);

    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    audio.Run(0.2f);
    // 0.3 s before the pause and 0.2 s after it; the 0.5 s spent paused must not count.
    EXPECT_NEAR(source->time(), 0.5f, TIME_TOLERANCE);

    // Play on a paused source starts from the beginning, where UnPause would go on from 0.5 s.
    source->Pause();
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.0f, TIME_TOLERANCE);
}

TEST_P(AudioSourceTest, AppPauseHoldsEverySoundAndResumeLetsThemGoOn) {
    // Three sources for the three situations an app pause can meet: already playing, paused by the
    // game itself, and started while the app is paused.
    AudioSource* playing = audio.Source(ToneClip(1.0f), "Playing");
    AudioSource* pausedByGame = audio.Source(ToneClip(1.0f), "PausedByGame");
    AudioSource* startedInBackground = audio.Source(ToneClip(1.0f), "StartedInBackground");
    playing->Play();
    pausedByGame->Play();
    audio.Run(0.2f);
    pausedByGame->Pause();

    audio.system().Pause();
    startedInBackground->Play();
    // As long as a whole clip: a source that was not held would have ended by now.
    audio.Run(1.0f);
    EXPECT_TRUE(playing->isPlaying()) << "held, not ended: the game's checks must not see it stop";
    EXPECT_NEAR(playing->time(), 0.2f, TIME_TOLERANCE);
    EXPECT_TRUE(startedInBackground->isPlaying());
    EXPECT_NEAR(startedInBackground->time(), 0.0f, TIME_TOLERANCE);

    audio.system().Resume();
    // Playback goes on from where it was held: 0.2 + 0.1 = 0.3 s for the first sound, 0 + 0.1 s
    // for the one started during the pause.
    audio.Run(0.1f);
    EXPECT_NEAR(playing->time(), 0.3f, TIME_TOLERANCE);
    EXPECT_NEAR(startedInBackground->time(), 0.1f, TIME_TOLERANCE);
    EXPECT_FALSE(pausedByGame->isPlaying())
        << "resuming the app does not undo the game's own pause";
    EXPECT_NEAR(pausedByGame->time(), 0.2f, TIME_TOLERANCE);
}

TEST_P(AudioSourceTest, PitchScalesPlaybackSpeed) {
    AudioSource* source = audio.Source(ToneClip(0.5f));
    source->SetPitch(2.0f);
    source->Play();
    audio.Run(0.1f);
    // time is the position in the clip, not the time since Play: 0.1 s at double speed reaches 0.2
    // s.
    EXPECT_NEAR(source->time(), 0.2f, TIME_TOLERANCE);
    audio.Run(0.2f);
    EXPECT_FALSE(source->isPlaying()) << "0.5 s at double speed lasts 0.25 s";
}

TEST_P(AudioSourceTest, MutedListenerKeepsSoundsPlayingOnTime) {
    // Muted before Play, so the sound never gets heard, yet it has to start, advance and end like
    // any other.
    AudioListener::SetVolume(0.0f);
    AudioSource* source = audio.Source(ToneClip(0.5f));
    source->Play();
    audio.Run(0.3f);
    EXPECT_TRUE(source->isPlaying())
        << "the sound switch silences; it must not change what the game sees";
    EXPECT_NEAR(source->time(), 0.3f, TIME_TOLERANCE);
    audio.Run(0.3f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_P(AudioSourceTest, DisablingStopsAndPlayOnAwakeStartsAgainOnEnable) {
    AudioSource* source = audio.Source(ToneClip(1.0f));
    source->SetPlayOnAwake(true);
    source->Play();
    audio.Run(0.3f);

    // Deactivating the object stops the sound for good; it is not a pause. The new start below is
    // due to playOnAwake and begins at 0, not at 0.3 s.
    source->gameObject()->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_FALSE(source->isPlaying()) << "an inactive source does not play";

    source->gameObject()->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.0f, TIME_TOLERANCE);

    // With playOnAwake off, switching the component itself off and on must leave it silent.
    source->SetPlayOnAwake(false);
    source->SetEnabled(false);
    source->SetEnabled(true);
    EXPECT_FALSE(source->isPlaying());
}

TEST_P(AudioSourceTest, SourcesComingAndGoingNeverRunTheDeviceOutOfVoices) {
    // More than OpenAL Soft's 256 sources: a voice that is not given back shows up here.
    auto clip = ToneClip(0.05f);
    AudioSource* last = nullptr;
    for (int i = 0; i < 300; ++i) {
        last = audio.Source(clip, "Coin");
        last->Play();
        audio.Run(FRAME);
        // One frame is shorter than the 0.05 s clip, so the source is destroyed while still
        // playing and destruction has to free its voice. The last one is kept because it is
        // checked after the loop.
        if (i < 299) audio.scene.Destroy(last->gameObject());
    }
    EXPECT_TRUE(last->isPlaying());

    int started = 0;
    for (int i = 0; i < 300; ++i) {
        // None of these is destroyed, so all 300 sources exist at the end. Their voices can only
        // come back because each sound has ended.
        AudioSource* kept = audio.Source(clip, "Kept");
        kept->Play();
        started += kept->isPlaying() ? 1 : 0;
        audio.Run(0.1f);  // each ends before the next starts
    }
    EXPECT_EQ(started, 300) << "finished sounds give their device voice back";
}

INSTANTIATE_TEST_SUITE_P(Backends, AudioSourceTest,
                         ::testing::Values(Backend::Null, Backend::Loopback),
                         [](const ::testing::TestParamInfo<Backend>& p) {
                             // This becomes the suffix of the test names, for which gtest accepts
                             // only letters, digits and underscores, without duplicates.
                             return std::string(BackendName(p.param));
                         });

// The null backend's clock is game time: tests and headless runs ask "still playing after N
// seconds?" and get the same answer every run.
struct AudioSourceGameTimeTest : ::testing::Test {
    AudioScene audio{Backend::Null};
};

TEST_F(AudioSourceGameTimeTest, ClipEndsOnTheFrameItsLengthIsReached) {
    AudioSource* source = audio.Source(ToneClip(1.0f));
    source->Play();
    // Sixty frames make one second: after 59 the clip has a frame left, and the next one ends it.
    // Splitting the run there pins the end to a single frame.
    audio.scene.RunFrames(59, FRAME);
    EXPECT_TRUE(source->isPlaying());
    audio.scene.Frame(FRAME);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceGameTimeTest, PlaybackFollowsTheTimeScale) {
    AudioSource* source = audio.Source(ToneClip(1.0f));
    source->Play();
    audio.Run(0.2f);
    audio.scene.time().timeScale = 0.0f;
    audio.Run(2.0f);
    EXPECT_TRUE(source->isPlaying()) << "stopped game time holds the sound";
    EXPECT_NEAR(source->time(), 0.2f, 1e-4f);
    audio.scene.time().timeScale = 0.5f;
    // At half speed 0.4 s of running adds 0.2 s of game time, so the position goes from 0.2 to 0.4
    // s.
    audio.Run(0.4f);
    EXPECT_NEAR(source->time(), 0.4f, 1e-4f);
}

TEST_F(AudioSourceGameTimeTest, PhysicsStepTaskSeesPlaybackTimeAdvance) {
    // The shape of a sound tracker: after every physics step, drop the sound once it has
    // ended or played longer than a threshold.
    AudioSource* source = audio.Source(ToneClip(1.0f));
    bool tracking = true;
    // A negative value cannot be a scene time here, so it shows when the task never got to its
    // end.
    double endedAt = -1.0;
    // The coroutine works through the closure's references and does not copy them, so track and
    // the locals above have to exist for as long as the task can run. Run below finishes it inside
    // this scope.
    auto track = [&]() -> FrameTask {
        while (tracking) {
            co_await WaitFixedStep{};
            // isPlaying is asked as well because an ended source reports time 0 and would never
            // pass the threshold. Here the threshold wins, since the clip lasts a full second.
            if (!source->isPlaying() || source->time() > 0.3f) tracking = false;
        }
        endedAt = audio.scene.time().time;
    };
    source->Play();
    source->StartTask(track());
    audio.Run(1.0f);
    // The task looks only after physics steps, so it notices the 0.3 s a little late; the
    // tolerance covers that.
    EXPECT_NEAR(endedAt, 0.3, 0.05);
}

TEST(AudioSourceDataTest, TemplateCopiesShareTheClipAndPlayOnCreation) {
    AudioScene audio{Backend::Null};
    log::ScopedLogCapture logs;
    const std::string root = AudioClip::assetRoot();
    AudioClip::SetAssetRoot(TT_ASSET_DIR);
    // volume 2.5 is out of range on purpose, to see it limited on the way from data to component.
    // playOnAwake is left out, to see its default.
    auto coin = LoadObjectTree(R"({"name": "CoinNumber", "components": [
        {"type": "AudioSource", "clip": {"asset": "sounds/coin.wav"}, "volume": 2.5, "pitch": 1.25}]})",
                               "coin template");
    AudioClip::SetAssetRoot(root);
    ASSERT_NE(coin, nullptr);

    auto* first = audio.scene.Instantiate(*coin)->GetComponent<AudioSource>();
    auto* second = audio.scene.Instantiate(*coin)->GetComponent<AudioSource>();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->clip(), nullptr);
    EXPECT_EQ(first->clip(), second->clip()) << "copies share one decoded clip";
    EXPECT_EQ(first->clip()->path(), "sounds/coin.wav");
    EXPECT_EQ(first->volume(), 1.0f) << "kept within 0..1";
    EXPECT_EQ(first->pitch(), 1.25f);
    EXPECT_TRUE(first->isPlaying() && second->isPlaying())
        << "playOnAwake is on unless the data turns it off";
    // A pitch of 1.25 shortens the sound to its length divided by 1.25; the extra 0.05 s makes
    // sure the end has passed.
    audio.Run(first->clip()->length() / 1.25f + 0.05f);
    EXPECT_FALSE(first->isPlaying());
    EXPECT_TRUE(logs.lines().empty());
}

struct AudioSourceBadInputTest : ::testing::Test {
    AudioScene audio{Backend::Null};
    log::ScopedLogCapture logs;
};

TEST_F(AudioSourceBadInputTest, SourceWithoutClipIgnoresPlay) {
    AudioSource* source = audio.Source(nullptr);
    source->Play();
    audio.Run(0.1f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
    // Having no clip is a permitted state and stays quiet in the log, unlike a clip that failed to
    // load.
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(AudioSourceBadInputTest, ClipThatFailedToLoadIsSilentWithItsOneErrorLine) {
    AudioSource* source = audio.Source(AudioClip::LoadAsset("sounds/no_such_sound.wav"));
    source->Play();
    audio.Run(0.1f);
    // The second Play must not report the clip again: the one error counted below belongs to the
    // load.
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(logs.Count(log::Level::Error), 1);
    EXPECT_EQ(logs.Count(log::Level::Error, "sounds/no_such_sound.wav"), 1);
}

TEST_F(AudioSourceBadInputTest, VolumeAndPitchStayPlayable) {
    // The same number goes to both setters, as their ranges differ: 1.7 is cut to 1 as a volume
    // but kept as a pitch, and 0 is a valid volume but is raised to MIN_PITCH.
    struct Case {
        float given;
        float volume;
        float pitch;
    };
    const float nan = std::nanf("");
    AudioSource* source = audio.Source(ToneClip(0.5f));
    for (Case c : {Case{0.3f, 0.3f, 0.3f}, Case{-0.5f, 0.0f, AudioSource::MIN_PITCH},
                   Case{0.0f, 0.0f, AudioSource::MIN_PITCH}, Case{1.7f, 1.0f, 1.7f},
                   Case{9.0f, 1.0f, AudioSource::MAX_PITCH}}) {
        source->SetVolume(c.given);
        source->SetPitch(c.given);
        EXPECT_EQ(source->volume(), c.volume) << "volume " << c.given;
        EXPECT_EQ(source->pitch(), c.pitch) << "pitch " << c.given;
    }
    EXPECT_TRUE(logs.lines().empty());

    source->SetVolume(0.4f);
    source->SetPitch(1.5f);
    // NaN compares false with everything, so limiting it to a range gives no useful answer. The
    // setters refuse it, keep the previous value and log one error each.
    source->SetVolume(nan);
    source->SetPitch(nan);
    EXPECT_EQ(source->volume(), 0.4f);
    EXPECT_EQ(source->pitch(), 1.5f);
    EXPECT_EQ(logs.Count(log::Level::Error, "NaN"), 2);
}

TEST_F(AudioSourceBadInputTest, LoadedOddValuesAreMadePlayableAtCreation) {
    // Data files write the fields directly, past the setters.
    auto made = std::make_unique<AudioSource>();
    FieldList fields;
    made->CollectFields(fields);
    // CollectFields gives each field's name and address. Writing through the address sets the
    // value without any of the setters' checks, just as loading does.
    for (const Field& f : fields) {
        if (std::string_view(f.name) == "volume") *static_cast<float*>(f.ptr) = std::nanf("");
        if (std::string_view(f.name) == "pitch") *static_cast<float*>(f.ptr) = 50.0f;
    }
    // The object takes ownership of the component with the move; source only points at it and is
    // valid while the object lives.
    auto* source = static_cast<AudioSource*>(
        audio.scene.CreateObject("Loaded")->AttachComponent(std::move(made)));
    // There is no earlier volume to fall back on here, so NaN becomes full volume, while the pitch
    // of 50 is cut to the maximum.
    EXPECT_EQ(source->volume(), 1.0f);
    EXPECT_EQ(source->pitch(), AudioSource::MAX_PITCH);
    // Two bad fields still give a single error, which names the object so the data can be found.
    EXPECT_EQ(logs.Count(log::Level::Error, "'Loaded'"), 1);
}

TEST(AudioListenerTest, VolumeIsClampedAndNaNRefused) {
    log::ScopedLogCapture logs;
    AudioListener::SetVolume(0.25f);
    EXPECT_EQ(AudioListener::volume(), 0.25f);
    AudioListener::SetVolume(std::nanf(""));
    // The refused NaN leaves 0.25 in place, neither 0 nor 1. The listener volume is static, so the
    // order of these calls counts, and the last one leaves it at full volume.
    EXPECT_EQ(AudioListener::volume(), 0.25f);
    EXPECT_EQ(logs.Count(log::Level::Error, "NaN"), 1);
    AudioListener::SetVolume(-1.0f);
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    AudioListener::SetVolume(3.0f);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
}

}  // namespace
}  // namespace tt::test
