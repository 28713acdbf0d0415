// A HUD-sized canvas (about 60 elements, a third of them labels) laid out, stepped and
// batched each frame, beside an empty frame of the same scene loop as the baseline.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Scene.h"
#include "platform/render/DrawList2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

namespace tt {
namespace {

// Simulated time handed to each Scene::Frame call, about 16.7 ms. It stays fixed however long an
// iteration really takes, so every benchmark here steps its scene equally.
constexpr float FRAME = 1.0f / 60.0f;

// Both anchors get the same point, a fraction of the parent: {0.5, 1} is the middle of its top
// edge and {0.5, 0} the middle of its bottom edge. The position is an offset from that point,
// which is why the header uses a negative y and the fire button a positive one.
GameObject* Element(Scene& scene, GameObject* parent, const std::string& name, Vec2 anchor,
                    Vec2 pos, Vec2 size) {
    GameObject* go = scene.CreateObject(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(pos);
    return go;
}

// Every label gets the same 220 by 50 box, placed from its parent's centre. The Text is returned
// so that a caller can change the string between frames.
Text* Label(Scene& scene, GameObject* parent, const std::string& name, Vec2 pos,
            const std::string& text) {
    Text* t = Element(scene, parent, name, {0.5f, 0.5f}, pos, {220, 50})->AddComponent<Text>();
    t->text = text;
    t->fontSize = 30;
    t->alignment = TextAnchor::MiddleCenter;
    return t;
}

/// Header labels, a gauge, a row of upgrade buttons (face, icon, price, level), side bars, a
/// fire button and a full-screen touch area: 61 elements, 20 of them labels.
Text* BuildHud(Scene& scene) {
    GameObject* root = scene.CreateObject("HUD");
    root->AddComponent<Canvas>();
    GameObject* touch = Element(scene, root, "TouchArea", {0.5f, 0.5f}, {0, 0}, {1080, 1920});
    touch->AddComponent<Image>()->color = {1, 1, 1, 0.01f};
    touch->AddComponent<Button>();
    GameObject* header = Element(scene, root, "Header", {0.5f, 1}, {0, -120}, {1040, 200});
    header->AddComponent<Image>();
    // The colour tags make this label go through rich text, and BM_HudFrameCoinsCounting keeps the
    // same tags when it replaces the string.
    Text* coins = Label(scene, header, "Coins", {-300, 40}, "<color=#ffd700>1250</color>");
    Label(scene, header, "Shells", {300, 40}, "Shells 12");
    Label(scene, header, "Stage", {0, 40}, "<b>Stage 3</b>");
    GameObject* gauge = Element(scene, header, "Gauge", {0.5f, 0.5f}, {0, -50}, {600, 40});
    gauge->AddComponent<Image>();
    auto* fill =
        Element(scene, gauge, "Fill", {0.5f, 0.5f}, {0, 0}, {600, 40})->AddComponent<Image>();
    fill->imageType = ImageType::Filled;
    fill->SetFillAmount(0.6f);
    // Centres run from -420 to 420 in steps of 120, so buttons 110 wide leave gaps of 10. Each
    // pass adds five elements, two of them labels: 40 and 16 over the eight passes.
    for (int i = 0; i < 8; ++i) {
        GameObject* b = Element(scene, root, "Upgrade" + std::to_string(i), {0.5f, 0},
                                {-420.0f + 120.0f * static_cast<float>(i), 300}, {110, 180});
        b->AddComponent<Image>();
        b->AddComponent<Button>();
        Element(scene, b, "Icon", {0.5f, 0.5f}, {0, 30}, {64, 64})->AddComponent<Image>();
        Element(scene, b, "CoinIcon", {0.5f, 0.5f}, {-35, -40}, {24, 24})->AddComponent<Image>();
        Label(scene, b, "Cost", {10, -40}, std::to_string(100 * (i + 1)));
        Label(scene, b, "Level", {0, -70}, "Lvl " + std::to_string(i + 1));
    }
    // The name's first letter picks the edge: 'L' anchors at x = 0, anything else at x = 1.
    for (const char* side : {"LeftBar", "RightBar"}) {
        GameObject* bar =
            Element(scene, root, side, {side[0] == 'L' ? 0.0f : 1.0f, 0.5f}, {0, 0}, {80, 600});
        bar->AddComponent<Image>();
        Element(scene, bar, "Knob", {0.5f, 0.5f}, {0, 0}, {60, 60})->AddComponent<Image>();
    }
    GameObject* fire = Element(scene, root, "Fire", {0.5f, 0}, {0, 120}, {400, 140});
    fire->AddComponent<Image>();
    fire->AddComponent<Button>();
    Label(scene, fire, "FireLabel", {0, 0}, "FIRE");
    for (int i = 0; i < 3; ++i)
        Label(scene, root, "Hint" + std::to_string(i), {0, 600.0f + 60.0f * static_cast<float>(i)},
              "タップで次へ");
    return coins;
}

// Call it after the timed loop: it reads what the scene holds then, so the counters describe the
// last frame and not a sum or mean over the iterations.
void ReportDrawCalls(benchmark::State& state, Scene& scene) {
    state.counters["drawCalls"] = scene.System<UISystem>().drawCalls();
    state.counters["vertices"] =
        static_cast<double>(scene.System<Overlay2D>().list.vertices.size());
}

void BM_EmptyFrame(benchmark::State& state) {
    Scene scene;
    // The result is dropped on purpose: asking for the system is enough to put it in the scene, so
    // the baseline frame runs with it but with no canvas.
    scene.System<UISystem>();
    for (auto _ : state) scene.Frame(FRAME);
}
BENCHMARK(BM_EmptyFrame);

// Nothing changes between the timed frames, so this is the cost of a HUD at rest; set against
// BM_EmptyFrame it shows what the elements add.
void BM_HudFrame(benchmark::State& state) {
    Scene scene;
    BuildHud(scene);
    scene.RunFrames(3, FRAME);  // glyphs rasterised, layouts cached
    for (auto _ : state) scene.Frame(FRAME);
    ReportDrawCalls(state, scene);
}
BENCHMARK(BM_HudFrame);

// The coin label counts up every frame, as it does during a reward: one label laid out anew.
void BM_HudFrameCoinsCounting(benchmark::State& state) {
    Scene scene;
    Text* coins = BuildHud(scene);
    scene.RunFrames(3, FRAME);
    int value = 1000;
    for (auto _ : state) {
        // The first timed frame shows 1001. The remainder keeps the number to five digits at most:
        // 99999 is followed by 0.
        coins->text = "<color=#ffd700>" + std::to_string(++value % 100000) + "</color>";
        scene.Frame(FRAME);
    }
    ReportDrawCalls(state, scene);
}
BENCHMARK(BM_HudFrameCoinsCounting);

}  // namespace
}  // namespace tt

// Expands to main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
