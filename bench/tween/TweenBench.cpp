// Cost of the tween system per frame: 250 tweens and 200 sequences (of two tweens each), all
// running at once, against two baselines of the same scene in the same run: its frame with no
// tweens, and that frame plus the same writes done by hand.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenSystem.h"

namespace tt::bench {
namespace {

constexpr int TWEENS = 250;
constexpr int SEQUENCES = 200;
constexpr float FRAME = 1.0f / 60.0f;

/// The objects are there in both cases; only the tweens differ.
struct TweenScene {
    Scene scene;
    std::vector<GameObject*> objects;
    std::vector<Color> colours = std::vector<Color>(TWEENS);
    std::vector<float> values = std::vector<float>(TWEENS);

    explicit TweenScene(bool withTweens) {
        for (int i = 0; i < TWEENS + SEQUENCES; ++i) objects.push_back(scene.CreateObject("Node"));
        TweenSystem& tweens = scene.System<TweenSystem>();
        // Room for the tweens inside the sequences too: no growth while timing.
        tweens.SetCapacity(TWEENS + 2 * SEQUENCES, SEQUENCES);
        if (withTweens) AddTweens();
        scene.Frame(FRAME);
    }

    void AddTweens() {
        // Endless loops keep the load steady however many frames the benchmark runs. The mix
        // follows the game: moves, spins, pops, colour pulses and counters.
        for (int i = 0; i < TWEENS; ++i) {
            Transform& t = objects[static_cast<size_t>(i)]->transform;
            const float d = 0.5f + 0.01f * float(i % 50);
            switch (i % 5) {
                case 0: Tween::Move(t, {1, 2, 3}, d).SetLoops(-1, LoopType::Yoyo); break;
                case 1:
                    Tween::LocalRotate(t, {0, 360, 0}, d, RotateMode::FullTurn).SetEase(Ease::Linear).SetLoops(-1);
                    break;
                case 2: Tween::Scale(t, 1.2f, d).SetLoops(-1, LoopType::Yoyo); break;
                case 3: {
                    Color* c = &colours[static_cast<size_t>(i)];
                    Tween::ColorTo(objects[static_cast<size_t>(i)], [c] { return *c; }, [c](Color v) { *c = v; },
                                   Color{1, 0, 0, 1}, d)
                        .SetLoops(-1, LoopType::Yoyo);
                    break;
                }
                default: {
                    float* v = &values[static_cast<size_t>(i)];
                    Tween::Float(objects[static_cast<size_t>(i)], [v] { return *v; }, [v](float x) { *v = x; }, 100, d)
                        .SetLoops(-1);
                    break;
                }
            }
        }
        for (int i = 0; i < SEQUENCES; ++i) {
            Transform& t = objects[static_cast<size_t>(TWEENS + i)]->transform;
            Sequence::Create(scene)
                .Append(Tween::LocalMoveY(t, 1.0f, 0.3f))
                .Join(Tween::Scale(t, 1.2f, 0.1f))
                .AppendCallback([] {})
                .SetLoops(-1, i % 2 ? LoopType::Yoyo : LoopType::Restart);
        }
    }
};

void BM_FrameBaselineEmptyScene(benchmark::State& state) {
    TweenScene s(false);
    for (auto _ : state) s.scene.Frame(FRAME);
}
BENCHMARK(BM_FrameBaselineEmptyScene)->Unit(benchmark::kMicrosecond);

/// What the tweens write, computed in a plain loop: the floor for any tween system.
void BM_FrameBaselineHandWritten(benchmark::State& state) {
    TweenScene s(false);
    double time = 0;
    for (auto _ : state) {
        s.scene.Frame(FRAME);
        time += FRAME;
        for (int i = 0; i < TWEENS; ++i) {
            const float d = 0.5f + 0.01f * float(i % 50);
            const float x = static_cast<float>(std::fmod(time, d) / d);
            const float e = x * (2 - x);
            Transform& t = s.objects[static_cast<size_t>(i)]->transform;
            switch (i % 5) {
                case 0: t.SetPosition(Vec3(1, 2, 3) * e); break;
                case 1: t.SetLocalRotation(math::Euler(0, 360 * x, 0)); break;
                case 2: t.SetLocalScale(Vec3(1 + 0.2f * e)); break;
                case 3: s.colours[static_cast<size_t>(i)] = Color{1, 1 - e, 1 - e, 1}; break;
                default: s.values[static_cast<size_t>(i)] = 100 * e; break;
            }
        }
        for (int i = 0; i < SEQUENCES; ++i) {
            const float x = static_cast<float>(std::fmod(time, 0.3) / 0.3);
            Transform& t = s.objects[static_cast<size_t>(TWEENS + i)]->transform;
            t.SetLocalPosition({0, x * (2 - x), 0});
            t.SetLocalScale(Vec3(1 + 0.2f * std::min(1.0f, 3 * x)));
        }
        benchmark::DoNotOptimize(s.colours.data());
        benchmark::DoNotOptimize(s.values.data());
    }
}
BENCHMARK(BM_FrameBaselineHandWritten)->Unit(benchmark::kMicrosecond);

void BM_FrameWith250TweensAnd200Sequences(benchmark::State& state) {
    TweenScene s(true);
    for (auto _ : state) s.scene.Frame(FRAME);
    TweenSystem& tweens = s.scene.System<TweenSystem>();
    state.counters["tweens"] = tweens.activeTweens();
    state.counters["sequences"] = tweens.activeSequences();
}
BENCHMARK(BM_FrameWith250TweensAnd200Sequences)->Unit(benchmark::kMicrosecond);

/// Prints each case's time beside the baseline's at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The median when repetitions are asked for, else the single run.
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && !medians_.count(r.run_name.function_name))
                times_[r.run_name.function_name] = r.GetAdjustedRealTime();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                times_[r.run_name.function_name] = r.GetAdjustedRealTime();
                medians_.insert(r.run_name.function_name);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto empty = times_.find("BM_FrameBaselineEmptyScene");
        auto hand = times_.find("BM_FrameBaselineHandWritten");
        auto with = times_.find("BM_FrameWith250TweensAnd200Sequences");
        if (empty == times_.end() || hand == times_.end() || with == times_.end()) return;
        std::printf("frame with tweens: %.1f us; / empty frame: %.0f; / hand-written writes: %.2f; "
                    "share of a 60 fps frame: %.2f%%\n",
                    with->second, with->second / empty->second, with->second / hand->second,
                    100.0 * with->second / (1e6 / 60.0));
    }

private:
    std::map<std::string, double> times_;
    std::set<std::string> medians_;
};

}  // namespace
}  // namespace tt::bench

int main(int argc, char** argv) {
    tt::log::SetStderr(false);
    benchmark::Initialize(&argc, argv);
    tt::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
