// What showing a large policy page costs: converting 1 MiB of HTML to styled text and laying
// it out in the page view, beside the HTML parser's bare parse of the same bytes in the same
// run. The whole must fit one 60 fps frame (16.7 ms) on one core, or move off the frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/HtmlText.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextWebView.h"

namespace tt::bench {
namespace {

/// About 1 MiB of policy-like markup: headings, paragraphs with inline styles and links,
/// lists, entities, some Japanese.
const std::string& FixturePage() {
    static const std::string page = [] {
        std::string s = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Policy</title>"
                        "<style>body{font:14px sans-serif}</style></head><body>";
        for (int i = 0; s.size() < 1024 * 1024 - 2048; ++i) {
            s += "<h2>Section " + std::to_string(i) + "</h2>";
            s += "<p>We keep <b>your progress</b> on this device and <i>nothing</i> else; read "
                 "<a href='/more'>the details</a> &amp; the terms. The analytics log stays local "
                 "and can be switched off at any time from the settings file.</p>";
            s += "<ul><li>Coins and upgrade levels</li><li>The sound setting</li>"
                 "<li>\xE3\x83\x97\xE3\x83\xA9\xE3\x82\xA4\xE3\x83\x90\xE3\x82\xB7\xE3\x83\xBC</li></ul>";
        }
        return s + "</body></html>";
    }();
    return page;
}

void BM_BareParse(benchmark::State& state) {
    const std::string& page = FixturePage();
    for (auto _ : state) benchmark::DoNotOptimize(HtmlText::ParseOnly(page));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}

void BM_Convert(benchmark::State& state) {
    const std::string& page = FixturePage();
    for (auto _ : state) benchmark::DoNotOptimize(HtmlText::Convert(page, "text/html").paragraphs.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}

/// Conversion plus layout at the dialog's size on the reference screen.
void BM_ConvertAndLayout(benchmark::State& state) {
    log::SetStderr(false);
    Screen::SetSize(Screen::REFERENCE_WIDTH, Screen::REFERENCE_HEIGHT);
    Scene scene;
    GameObject* root = scene.CreateObject("Canvas");
    root->AddComponent<Canvas>();
    GameObject* go = scene.CreateObject("WebView", root);
    go->AddComponent<RectTransform>();
    auto* view = go->AddComponent<TextWebView>();
    view->Init(false, {});
    view->SetMargins(100, 100, 100, 300);
    view->SetFallbackPage(FixturePage());
    int lines = 0;
    for (auto _ : state) {
        view->LoadURL("");
        lines = view->Layout(1.0f);
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = lines;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(FixturePage().size()));
}

/// What a drawn frame pays while a converted 1 MiB page is laid out: one budgeted slice of
/// layout and the visible lines' quads. The scale alternates so each frame starts a layout.
void BM_FrameWhileLayingOut(benchmark::State& state) {
    log::SetStderr(false);
    Screen::SetSize(Screen::REFERENCE_WIDTH, Screen::REFERENCE_HEIGHT);
    Scene scene;
    GameObject* root = scene.CreateObject("Canvas");
    root->AddComponent<Canvas>();
    GameObject* go = scene.CreateObject("WebView", root);
    go->AddComponent<RectTransform>();
    auto* view = go->AddComponent<TextWebView>();
    view->Init(false, {});
    view->SetMargins(100, 100, 100, 300);
    view->SetFallbackPage(FixturePage());
    view->LoadURL("");
    UIMesh mesh;
    int i = 0;
    for (auto _ : state) {
        mesh.Clear();
        view->PopulateMesh(mesh, (++i % 2) ? 1.0f : 1.001f);
        benchmark::DoNotOptimize(mesh.vertices.size());
    }
}

double P95(const std::vector<double>& v) {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[static_cast<size_t>(0.95 * static_cast<double>(s.size() - 1))];
}

BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond)->Repetitions(20)->ComputeStatistics("p95", P95);
BENCHMARK(BM_Convert)->Unit(benchmark::kMillisecond)->Repetitions(20)->ComputeStatistics("p95", P95);
BENCHMARK(BM_ConvertAndLayout)->Unit(benchmark::kMillisecond)->Repetitions(20)->ComputeStatistics("p95", P95);
BENCHMARK(BM_FrameWhileLayingOut)->Unit(benchmark::kMillisecond)->Repetitions(20)->ComputeStatistics("p95", P95);

}  // namespace
}  // namespace tt::bench

BENCHMARK_MAIN();
