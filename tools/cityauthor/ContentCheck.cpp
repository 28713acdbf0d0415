/*
 * Rebuilds every generated asset from the descriptions into a temporary folder and compares the
 * result byte for byte with the assets folder. If that leaves no errors, each stage is expanded in
 * a headless scene, first by day and then by night, and its geometry, support, volumes and target
 * candidates are tested. Findings are collected as lines of text, so an empty list means the
 * content passed. The settings and descriptions must load before the build, and the day pass must
 * come before the night pass, which is compared with it.
 */
#include "tools/cityauthor/ContentCheck.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "city/Building.h"
#include "city/BuildingBlock.h"
#include "city/City.h"
#include "city/SurvivableSpace.h"
#include "city/UFO.h"
#include "city/UFO_Space.h"
#include "game/GameManager.h"
#include "game/StageData.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Scene.h"
#include "platform/data/ProjectSettings.h"
#include "platform/data/Resources.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "tools/cityauthor/ContentBuilder.h"
#include "tools/cityauthor/StageLayout.h"

namespace tt {
namespace {

/// Positions closer than this are the same place.
constexpr float SAME_PLACE = 0.01f;

// Reads in binary mode so that the comparison sees the exact bytes. `ok` tells whether the file
// opened, which separates an empty file from one that isn't there: both return an empty string.
std::string ReadAll(const std::filesystem::path& file, bool& ok) {
    std::ifstream in(file, std::ios::binary);
    ok = static_cast<bool>(in);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// An axis-aligned box that starts inside out, with lo at +infinity and hi at -infinity. The first
// Add therefore sets both corners, and a box nothing was added to overlaps nothing.
struct Box {
    Vec3 lo{INFINITY};
    Vec3 hi{-INFINITY};
    void Add(const Bounds& b) {
        lo = glm::min(lo, b.center - b.size * 0.5f);
        hi = glm::max(hi, b.center + b.size * 0.5f);
    }
    // True only when the boxes penetrate by more than `slack` on all three axes, so neighbours
    // sharing a wall don't count. With the default 0.01, x ranges 0..10 and 9.995..20 pass as
    // touching, since 10.005 < 10 is false, while 9.9..20 counts as an overlap on that axis.
    bool Overlaps(const Box& o, float slack = SAME_PLACE) const {
        return lo.x + slack < o.hi.x && o.lo.x + slack < hi.x && lo.y + slack < o.hi.y && o.lo.y + slack < hi.y &&
               lo.z + slack < o.hi.z && o.lo.z + slack < hi.z;
    }
};

/// One building of an expanded city as the rules see it.
struct Standing {
    // Points into the scene of the current day or night pass, so it must not be kept after that
    // scene ends.
    Building* building = nullptr;
    // Union of the world bounds of the building's block colliders.
    Box box;
};

// Prints with the stream's default six significant digits, so tiny float differences vanish when
// layouts are compared as text: 12.345678 becomes 12.3457.
std::string V3(const Vec3& v) {
    std::ostringstream s;
    s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return s.str();
}

/// What a layout comparison needs of each block: its building, name, place and size.
std::vector<std::string> Layout(const std::vector<Standing>& city) {
    // Rows keep the order of the buildings and of their blocks, so two layouts are equal only if
    // that order matches as well. Rotation isn't part of a row.
    std::vector<std::string> rows;
    for (const Standing& s : city)
        for (const Ref<BuildingBlock>& b : s.building->blocks()) {
            if (!b) continue;
            const Transform& t = b->transform();
            std::ostringstream row;
            row << s.building->gameObject()->name << "/" << b->gameObject()->name << " " << V3(t.position()) << " "
                << V3(t.lossyScale());
            rows.push_back(row.str());
        }
    return rows;
}

}  // namespace

// Returns all problems found, or an empty list. Unloadable settings or descriptions end the run at
// once, because everything after them depends on both.
std::vector<std::string> ContentCheck::Run() {
    std::vector<std::string> errors;
    summary_.clear();
    Resources::SetRoot(assetsDir_);
    AudioClip::SetAssetRoot(assetsDir_);
    // The settings are shared by the whole process, so they are reset before this project's file
    // is loaded. CheckStage later reads layer names from them.
    ProjectSettings::Get().Reset();
    if (!ProjectSettings::Get().Load(assetsDir_ + "/ProjectSettings.json")) {
        errors.push_back(assetsDir_ + "/ProjectSettings.json: cannot be loaded");
        return errors;
    }
    AuthorDescriptions descriptions;
    if (!descriptions.Load(assetsDir_ + "/authoring", errors)) return errors;

    // The process id keeps two checks running at the same time out of each other's folder.
    const std::filesystem::path temp =
        std::filesystem::temp_directory_path() / ("tt_cityauthor_check_" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left, so that the build starts
    // from an empty place.
    std::filesystem::remove_all(temp);
    ContentBuilder builder(descriptions, temp.string());
    // The comparison needs the complete list of written files; after a failed build, files not yet
    // written would be reported as left over.
    if (builder.Build(errors)) CompareWithCommitted(temp.string(), builder.files(), errors);
    // With an error code the clean-up doesn't throw, so a folder that cannot be deleted doesn't
    // turn a passing check into a failure.
    std::error_code ec;
    std::filesystem::remove_all(temp, ec);
    // Stage rules are tested only once the built and the committed files agree; otherwise the
    // findings could describe content that differs from the assets.
    if (!errors.empty()) return errors;

    for (const auto& [name, stage] : descriptions.stages) {
        std::vector<std::string> found = CheckStage(stage, descriptions);
        errors.insert(errors.end(), found.begin(), found.end());
    }
    return errors;
}

// Checks both directions: each built file must exist in the assets with the same bytes, and each
// file in a generated folder must come from the build.
void ContentCheck::CompareWithCommitted(const std::string& builtDir, const std::vector<std::string>& files,
                                        std::vector<std::string>& errors) const {
    std::set<std::string> produced(files.begin(), files.end());
    for (const std::string& relative : files) {
        bool builtOk = false, committedOk = false;
        const std::string built = ReadAll(std::filesystem::path(builtDir) / relative, builtOk);
        const std::string committed = ReadAll(std::filesystem::path(assetsDir_) / relative, committedOk);
        if (!committedOk) errors.push_back(relative + ": missing; run `tumbletown-cityauthor build`");
        else if (built != committed)
            errors.push_back(relative + ": differs from what the descriptions build; run `tumbletown-cityauthor build`");
    }
    // Folders that hold only generated files: anything else there is left over.
    for (const char* folder : ContentBuilder::GENERATED_FOLDERS) {
        // The error code makes a folder that cannot be opened count as empty instead of throwing.
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(assetsDir_) / folder, ec)) {
            // The listing isn't recursive. NightBuildings shows up here as a directory inside
            // Buildings and is skipped, then gets its own turn as a separate entry of the folder
            // list.
            if (!e.is_regular_file()) continue;
            // Joined with forward slashes, to match the spelling of the builder's relative paths
            // in the set lookup.
            const std::string relative = std::string(folder) + "/" + e.path().filename().string();
            if (!produced.count(relative)) errors.push_back(relative + ": no description builds it; remove it or describe it");
        }
    }
}

// Expands one stage twice and returns its problems, adding one summary line. The night pass tests
// building count, support and layout; the remaining rules run by day only, as an equal layout
// gives them the same positions and sizes.
std::vector<std::string> ContentCheck::CheckStage(const StageDescription& d, const AuthorDescriptions& all) {
    std::vector<std::string> errors;
    const std::string at = ContentBuilder::StageTemplate(d.name);
    auto fail = [&](const std::string& what) { errors.push_back(at + ": " + what); };
    const GameObject* stageTemplate = Resources::Load(at);
    if (!stageTemplate) {
        fail("the template does not load");
        return errors;
    }
    if (!stageTemplate->GetComponent<StageData>() || !stageTemplate->GetComponent<City>()) fail("the root lacks StageData or City");
    const City* templateCity = stageTemplate->GetComponent<City>();
    if (templateCity && templateCity->ufo_Space && templateCity->ufo_Space->activeSelf())
        fail("UFO_Space is saved active: the UFO would start before AppearUFO");

    // Index 0 holds the day layout and index 1 the night layout. The loop order matters, because
    // the night pass reads index 0.
    std::vector<std::string> layouts[2];
    for (bool night : {false, true}) {
        const std::string when = night ? " (night)" : " (day)";
        Scene scene("CityCheck");
        Scene::SetActive(&scene);
        // The blocks look the controller up; a disabled one answers without a world search.
        scene.CreateObject("GameManager")->AddComponent<GameManager>()->SetEnabled(false);
        GameObject* root = scene.Instantiate(*stageTemplate);
        City* city = root->GetComponent<StageData>()->CreateCity(night);
        // The city gets one frame before its buildings are collected, and another after
        // InitMainGame, before grounding and support are read.
        scene.RunFrames(1);

        std::vector<Standing> standing;
        // Only active children with a Building count, so an inactive one shows up below as a
        // building that wasn't built.
        for (const auto& child : city->buildingsParent->children()) {
            Building* b = child->GetComponent<Building>();
            if (!b || !child->activeSelf()) continue;
            Standing s{b, {}};
            for (const Ref<BuildingBlock>& block : b->blocks())
                if (block)
                    if (const BoxCollider* box = block->GetComponent<BoxCollider>()) s.box.Add(box->bounds());
            standing.push_back(s);
        }
        if (standing.size() != d.buildings.size())
            fail(std::to_string(standing.size()) + " of " + std::to_string(d.buildings.size()) + " buildings were built" + when);
        for (const Standing& s : standing) s.building->InitMainGame();
        scene.RunFrames(1);

        int blocks = 0;
        for (const Standing& s : standing) {
            for (const Ref<BuildingBlock>& ref : s.building->blocks()) {
                BuildingBlock* b = ref.get();
                if (!b) continue;
                ++blocks;
                // Height of the block's underside: a centre at y 2 with a collider 4 high gives 0,
                // which puts the block on the bottom row.
                const float bottom = GameManager::GetCenterPosition(*b->gameObject()).y - b->colliderSize.y * 0.5f;
                const std::string name = s.building->gameObject()->name + "/" + b->gameObject()->name;
                if (std::abs(bottom) < SAME_PLACE && !b->isGrounding) fail(name + " is on the bottom row but not grounded" + when);
                if (!b->isGrounding && b->underBlocks.empty()) fail(name + " is neither grounded nor supported" + when);
            }
        }
        // All blocks are checked before any result is read, so a block that starts to fall because
        // of one checked later is still caught by the next loop.
        for (const Standing& s : standing)
            for (const Ref<BuildingBlock>& b : s.building->blocks())
                if (b) b->CheckGrounding();
        for (const Standing& s : standing)
            for (const Ref<BuildingBlock>& b : s.building->blocks())
                if (b && !b->isKinematic())
                    fail(s.building->gameObject()->name + "/" + b->gameObject()->name + " falls at set-up" + when);

        // Night ends here. Both vectors must agree in length, order and text, which also means
        // that a building has the same object name by day and by night.
        if (night) {
            layouts[1] = Layout(standing);
            if (layouts[0] != layouts[1]) fail("day and night layouts differ");
            // The active scene is a global pointer, so it is cleared before the local scene is
            // destroyed at the end of the pass.
            Scene::SetActive(nullptr);
            continue;
        }
        layouts[0] = Layout(standing);

        // Footprints, the survivable sphere and the city's extent.
        Box cityBox;
        for (size_t i = 0; i < standing.size(); ++i) {
            cityBox.lo = glm::min(cityBox.lo, standing[i].box.lo);
            cityBox.hi = glm::max(cityBox.hi, standing[i].box.hi);
            // Starting each inner loop at 0 and stopping before i compares every pair once and no
            // building with itself.
            for (size_t j = 0; j < i; ++j)
                if (standing[i].box.Overlaps(standing[j].box))
                    fail(standing[i].building->gameObject()->name + " overlaps " + standing[j].building->gameObject()->name);
        }
        const SurvivableSpace* sphere = city->survivableSpace.get();
        if (!sphere) fail("no survivable space");
        for (const Standing& s : standing) {
            if (!sphere) break;
            const Vec3 c = sphere->transform().position();
            float farthest = 0.0f;
            // A sphere is convex, so a box lies inside it when its eight corners do, and the
            // farthest corner decides. With that corner 50 away and the margin of 10 named in the
            // message, a radius of 60 passes and 59 fails.
            for (float x : {s.box.lo.x, s.box.hi.x})
                for (float y : {s.box.lo.y, s.box.hi.y})
                    for (float z : {s.box.lo.z, s.box.hi.z}) farthest = std::max(farthest, glm::length(Vec3(x, y, z) - c));
            if (farthest + StageLayout::SURVIVABLE_MARGIN > sphere->radius)
                fail(s.building->gameObject()->name + " is not 10 units inside the survivable sphere");
        }

        // The deletion volume: a tall trigger beyond the far side of the city.
        const BoxCollider* volume = city->ShellsDeleteSpace.get();
        // Stays inside out when there is no volume; the UFO test below checks the volume before
        // using it.
        Box deleteBox;
        if (!volume) {
            fail("no ShellsDeleteSpace");
        } else {
            deleteBox.Add(volume->bounds());
            const GameObject& go = *volume->gameObject();
            // The layer is compared by its name in the project settings, so renumbering layers
            // doesn't break the check.
            if (go.tag != "ShellsDeleteSpace" || ProjectSettings::Get().LayerToName(go.layer) != "ShellsDeleteSpaceAndBackTouchAria")
                fail("ShellsDeleteSpace has the wrong tag or layer");
            if (!volume->isTrigger()) fail("ShellsDeleteSpace is not a trigger volume");
            // The far side is towards +z: the volume's nearest face must lie behind the city's
            // largest z.
            if (deleteBox.lo.z <= cityBox.hi.z) fail("ShellsDeleteSpace is not beyond the city");
            if (deleteBox.hi.y < 100.0f) fail("ShellsDeleteSpace is too low to catch aiming rays into the sky");
        }

        // The UFO's volume, grown by the UFO's radius, touches no building and no deletion volume.
        const UFO_Space* roam = city->ufo_Space ? city->ufo_Space->GetComponent<UFO_Space>() : nullptr;
        const UFO* ufo = roam ? roam->ufo.get() : nullptr;
        if (!roam || !ufo) {
            fail("no UFO_Space with its UFO");
        } else {
            Box reach;
            // Twice the radius is added to the full size, which grows the volume by one radius on
            // each side. A width of 40 with radius 3 becomes 46, reaching 23 from the centre
            // instead of 20.
            reach.Add(Bounds(roam->transform().position(), roam->activeSpace + Vec3(ufo->radius * 2.0f)));
            for (const Standing& s : standing)
                if (reach.Overlaps(s.box, 0.0f)) fail("the UFO's volume touches " + s.building->gameObject()->name);
            if (volume && reach.Overlaps(deleteBox, 0.0f)) fail("the UFO's volume touches ShellsDeleteSpace");
        }

        // Candidates: resolvable, in a uniquely named building, with a face left open.
        std::map<std::string, int> names;
        for (const Standing& s : standing) ++names[s.building->gameObject()->name];
        std::set<std::string> candidateBuildings;
        int onCannonFace = 0;
        // Names and IDs form pairs by index, so the shorter list sets the number of candidates.
        const size_t n = std::min(city->targetBlockBuildingNameList.size(), city->targetBlockIDList.size());
        for (size_t i = 0; i < n; ++i) {
            const std::string& bname = city->targetBlockBuildingNameList[i];
            const std::string label = bname + "/Block" + std::to_string(city->targetBlockIDList[i]);
            const Standing* owner = nullptr;
            // With duplicate names the last building wins; the uniqueness test below reports that
            // case.
            for (const Standing& s : standing)
                if (s.building->gameObject()->name == bname) owner = &s;
            Transform* found = owner ? owner->building->transform().Find("Block" + std::to_string(city->targetBlockIDList[i])) : nullptr;
            BuildingBlock* block = found ? found->gameObject().GetComponent<BuildingBlock>() : nullptr;
            if (!block) {
                fail("target candidate " + label + " names no block");
                continue;
            }
            if (names[bname] != 1) fail("target candidate " + label + " is in a building whose name is not unique");
            // Reached only by candidates that resolve to a block, so unresolved names don't count
            // towards the number of buildings a target stage needs.
            candidateBuildings.insert(bname);
            const Quat turn = owner->building->transform().rotation();
            const Vec3 c = GameManager::GetCenterPosition(*block->gameObject());
            // Flattened to the horizontal plane, so the height difference to the cannon doesn't
            // influence which face is chosen.
            const Vec3 toCannon = glm::normalize(Vec3(StageLayout::CANNON.x - c.x, 0.0f, StageLayout::CANNON.z - c.z));
            bool open = false, cannonOpen = false;
            Vec3 cannonAxis(0.0f);
            // Lower than any dot product of two unit vectors, so the first axis is always
            // accepted. After that the best aligned face wins, for example 0.8 over 0.6, and a tie
            // keeps the earlier one.
            float best = -2.0f;
            for (const Vec3& axis : {math::RIGHT, -math::RIGHT, math::UP, -math::UP, math::FORWARD, -math::FORWARD}) {
                const Vec3 dir = turn * axis;
                if (glm::dot(dir, toCannon) > best) {
                    best = glm::dot(dir, toCannon);
                    cannonAxis = axis;
                }
            }
            for (const Vec3& axis : {math::RIGHT, -math::RIGHT, math::UP, -math::UP, math::FORWARD, -math::FORWARD}) {
                // Where the centre of an equally large neighbour would be, one block size along
                // the building's own axis. For a collider of (4, 3, 4) the upward step is (0, 3,
                // 0), then turned with the building. Another block within 0.1 of that point covers
                // the face.
                const Vec3 next = c + turn * (axis * block->colliderSize);
                bool covered = false;
                for (const Ref<BuildingBlock>& other : owner->building->blocks())
                    if (other && other.get() != block &&
                        glm::length(GameManager::GetCenterPosition(*other->gameObject()) - next) < SAME_PLACE * 10.0f)
                        covered = true;
                // The underside of a grounded block has no neighbour but cannot be hit, so it
                // counts as covered.
                if (axis == -math::UP && block->isGrounding) covered = true;
                open = open || !covered;
                // Exact comparison works because both loops take their axes from the same
                // constants.
                if (axis == cannonAxis) cannonOpen = !covered;
            }
            if (!open) fail("target candidate " + label + " has every face covered");
            onCannonFace += cannonOpen ? 1 : 0;
        }

        int described = 0;
        // Sums the block counts of the placed buildings, counting a template once for each
        // placement. The expanded city must hold exactly that many.
        for (const StageBuilding& placed : d.buildings)
            if (auto it = all.buildings.find(placed.templateName); it != all.buildings.end()) described += it->second.BlockCount();
        if (blocks != described)
            fail(std::to_string(blocks) + " blocks stand, the descriptions give " + std::to_string(described));
        // Allowed block counts are 600-1200 for a boss stage, 300-900 for a breakage stage,
        // 300-700 for a target stage and 300-1200 for any other type.
        const int lo = d.type == City::StageType::BOSS_STAGE ? 600 : 300;
        const int hi = d.type == City::StageType::BREAKEGE_RATIO_STAGE ? 900 : d.type == City::StageType::SNIPE_TARGET_STAGE ? 700 : 1200;
        if (blocks < lo || blocks > hi)
            fail(std::to_string(blocks) + " blocks, outside " + std::to_string(lo) + "-" + std::to_string(hi) + " for its type");
        if (d.type == City::StageType::SNIPE_TARGET_STAGE && (n < 5 || candidateBuildings.size() < 3))
            fail("a target stage needs at least 5 candidates in at least 3 buildings");
        if (d.type == City::StageType::BOSS_STAGE) {
            // Every listed core must have its cannon-side face open. A candidate that names no
            // block was never counted, so it fails this rule too.
            if (n < 2 || onCannonFace < static_cast<int>(n)) fail("a boss stage needs 2 cores, each on a face turned to the cannon");
            // Half of the longer horizontal side of the city. With the 60% named in the message, a
            // half-width of 50 needs a blast radius of at least 30.
            const float halfWidth = std::max(cityBox.hi.x - cityBox.lo.x, cityBox.hi.z - cityBox.lo.z) * 0.5f;
            const float radius = StageLayout::BLOCK_MASS * city->bossCoreExplosionPower * StageLayout::CORE_RADIUS_PER_POWER;
            if (radius < StageLayout::CORE_REACH * halfWidth)
                fail("the core blast radius " + std::to_string(radius) + " is under 60% of the city's half-width " +
                     std::to_string(halfWidth));
        }
        // Written once per stage, by the day pass, even when rules failed; the caller tells
        // success from the error list.
        std::ostringstream line;
        line << d.name << ": " << EnumNames<City::StageType>::names[static_cast<int>(d.type)] << ", " << standing.size()
             << " buildings, " << blocks << " blocks, " << n << " candidates";
        summary_.push_back(line.str());
        Scene::SetActive(nullptr);
    }
    return errors;
}

}  // namespace tt
