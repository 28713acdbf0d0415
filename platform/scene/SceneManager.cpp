/*
 * Runs the active scene and carries a load forward one step at a time, from a JSON file to a
 * finished object tree. RunUnit is the single stepper: LoadScene loops over it until its operation
 * is done, while Frame calls it within a budget. The active scene stays untouched until Switch, so
 * a load that fails on reading or parsing leaves it running. Callers watch progress through the
 * shared operation, which outlives the Load.
 */
#include "platform/scene/SceneManager.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/data/Resources.h"

namespace tt {

struct SceneManager::Load {
    enum class Step { Read, Parse, Templates, Build, Ready };
    std::shared_ptr<SceneLoadOperation> op;
    std::string file;
    std::string text;
    std::unique_ptr<SceneBuilder> builder;
    // Steps advance in declaration order; a unit leaves its step unchanged while templates or
    // entries remain.
    Step step = Step::Read;
    size_t nextTemplate = 0;
    int unitsDone = 0;
    int unitsKnown = 2;  // read and parse; the rest is known once parsed

    // With 3 templates and 120 entries the units known grow from 2 to 2 + 3 + 3 = 8. Reading gives
    // 0.9 * 1/2 = 0.45, parsing only 0.9 * 2/8 = 0.225, so the gauge holds 0.45 until the fifth
    // unit gives 0.5625.
    void Advance() {
        ++unitsDone;
        // Work known grows after the parse: never let the gauge run backwards.
        float p = 0.9f * static_cast<float>(unitsDone) / static_cast<float>(std::max(unitsKnown, 1));
        op->progress_ = std::max(op->progress_, std::min(p, 0.9f));
    }
};

SceneManager& SceneManager::Get() {
    static SceneManager manager;
    return manager;
}

Scene& SceneManager::CreateEmpty(std::string name) {
    // The old scene is destroyed before the new one is constructed; assigning alone would build
    // the new one first. A load in progress is left alone and will still replace this empty scene.
    active_.reset();
    active_ = std::make_unique<Scene>(std::move(name));
    Scene::SetActive(active_.get());
    return *active_;
}

bool SceneManager::LoadScene(std::string_view name) {
    auto op = LoadSceneAsync(std::string(name));
    // The operation is tested as well as load_, so the loop ends with this load even if the switch
    // starts another.
    while (load_ && !op->isDone()) {
        if (!RunUnit(*load_)) break;
    }
    return op->isDone() && !op->failed();
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string name) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->name_ = name;
    load_ = std::make_unique<Load>();
    loadFailed_ = false;
    load_->op = op;
    load_->file = Resources::AssetPath("scenes/" + name + ".json");
    load_->builder = std::make_unique<SceneBuilder>(load_->file);
    return op;
}

void SceneManager::SetUnitBudget(int unitsPerFrame) {
    unitBudget_ = std::max(unitsPerFrame, 1);
    // A negative time budget is what makes Frame count units.
    timeBudgetMs_ = -1.0;
}

void SceneManager::SetTimeBudget(double milliseconds) { timeBudgetMs_ = milliseconds; }

bool SceneManager::RunUnit(Load& load) {
    auto fail = [&](const std::string& why) {
        log::Error("scene {} not loaded: {}", load.op->name_, why);
        load.op->failed_ = true;
        load.op->done_ = true;
        loadFailed_ = true;
        // This frees the Load that the caller's reference points to, so the name is logged and the
        // operation marked first, and callers must return without touching it again.
        load_.reset();
        return false;
    };
    switch (load.step) {
        case Load::Step::Read: {
            std::ifstream in(load.file, std::ios::binary);
            if (!in) return fail(load.file + " not found");
            std::stringstream buffer;
            buffer << in.rdbuf();
            load.text = buffer.str();
            load.step = Load::Step::Parse;
            break;
        }
        case Load::Step::Parse: {
            if (!load.builder->Parse(load.text)) return fail(load.file + " is not a scene file");
            load.text.clear();
            // Entries round up to whole units: 101 entries make (101 + 49) / 50 = 3. With no
            // entries the build still takes one unit, beyond the count, and Advance caps the gauge
            // at 0.9.
            load.unitsKnown = 2 + static_cast<int>(load.builder->referencedTemplates().size()) +
                              static_cast<int>((load.builder->entryCount() + ENTRIES_PER_UNIT - 1) / ENTRIES_PER_UNIT);
            load.step = Load::Step::Templates;
            break;
        }
        case Load::Step::Templates: {
            const auto& templates = load.builder->referencedTemplates();
            if (load.nextTemplate < templates.size()) {
                Resources::Load(templates[load.nextTemplate++]);
                break;
            }
            load.step = Load::Step::Build;
            // Finding no template left costs no unit of its own: the same call goes on to build
            // the first chunk.
            [[fallthrough]];
        }
        case Load::Step::Build:
            if (load.builder->BuildSome(ENTRIES_PER_UNIT)) load.step = Load::Step::Ready;
            break;
        case Load::Step::Ready:
            Switch(load);
            return true;
    }
    load.Advance();
    return true;
}

void SceneManager::Switch(Load& load) {
    // The operation and builder are taken out first because resetting load_ destroys the Load
    // behind the parameter. With load_ already empty, a load started while the new scene is
    // finished is not wiped here.
    auto op = load.op;
    auto builder = std::move(load.builder);
    load_.reset();
    // The old scene ends first, so the new one's Awake never meets the old objects.
    active_.reset();
    active_ = std::make_unique<Scene>(op->name_);
    Scene::SetActive(active_.get());
    builder->Finish(*active_);
    op->progress_ = 1.0f;
    op->done_ = true;
    log::Info("scene {} active", op->name_);
}

void SceneManager::Frame(float unscaledDelta) {
    if (active_) active_->Frame(unscaledDelta);
    if (!load_) return;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (int units = 0; load_;) {
        // A failed unit empties load_, hence the checks before reading the step and before
        // looping.
        RunUnit(*load_);
        // The switch follows the last unit in the same frame, whatever the budget says.
        if (load_ && load_->step == Load::Step::Ready) {
            Switch(*load_);
            break;
        }
        ++units;
        if (timeBudgetMs_ >= 0.0) {
            double spent = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            // Time is checked after a unit, so a budget of 0 still runs one per frame and a long
            // unit can overrun.
            if (spent >= timeBudgetMs_) break;
        } else if (units >= unitBudget_) {
            break;
        }
    }
}

void SceneManager::Reset() {
    load_.reset();
    loadFailed_ = false;
    active_.reset();
}

}  // namespace tt
