#pragma once
// The short descriptions the authoring tool turns into templates: one file per building
// ("buildings/<Name>.json") and one per stage ("stages/<Name>.json"). Read through their
// Fields lists, then checked as a whole; every problem names the file and the JSON path.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "city/City.h"
#include "platform/math/Math.h"

namespace tt {

/// Whole numbers along x, y and z, written [x, y, z].
using Int3List = std::vector<int32_t>;

/// Colours of one look of a building: the walls and the window of each block's faces.
struct BuildingLook {
    Color wall{0.8f, 0.8f, 0.8f, 1.0f};
    Color window{0.3f, 0.4f, 0.6f, 1.0f};
    /// Night looks glow: drawn without lighting.
    bool lit = false;

    template <class V>
    void Fields(V& v) {
        v("wall", wall);
        v("window", window);
        v("lit", lit);
    }
};

struct BuildingDescription {
    std::string name;
    Vec3 size{1.0f};
    Int3List slices;
    float chainClashRatio = 0.5f;
    float instantlyDeleteRatio = 0.8f;
    int32_t getCoinNum = 0;
    float explosionRatio = 0.3f;
    float explosionBlockPower = 0.0f;
    /// Cells that are neither floor, roof nor outer wall are left out.
    bool hollow = false;
    BuildingLook day;
    BuildingLook night;

    /// Where it was read from, for messages.
    std::string file;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("size", size);
        v("slices", slices);
        v("chainClashRatio", chainClashRatio);
        v("instantlyDeleteRatio", instantlyDeleteRatio);
        v("getCoinNum", getCoinNum);
        v("explosionRatio", explosionRatio);
        v("explosionBlockPower", explosionBlockPower);
        v("hollow", hollow);
        v("day", day);
        v("night", night);
    }

    int SliceX() const { return slices.size() == 3 ? slices[0] : 0; }
    int SliceY() const { return slices.size() == 3 ? slices[1] : 0; }
    int SliceZ() const { return slices.size() == 3 ? slices[2] : 0; }
    /// Whether grid cell (i, j, k) holds a block.
    bool Keeps(int i, int j, int k) const;
    /// The number Setting gives the block of cell (i, j, k); -1 for a cell without a block.
    int BlockNumber(int i, int j, int k) const;
    int BlockCount() const;
};

/// One building of a stage: a template, where its base stands on the ground (x, z) and its
/// turn about the vertical axis in degrees. Its object name in the stage is the template's name
/// (the placeholder's name says which template to load), so a template used twice gives two
/// buildings of one name, and neither can hold a target.
struct StageBuilding {
    std::string templateName;
    Vec2 position{0.0f};
    float rotation = 0.0f;

    template <class V>
    void Fields(V& v) {
        v("template", templateName);
        v("position", position);
        v("rotation", rotation);
    }
};

/// A target candidate (or boss core): a building of the stage and a grid cell of it.
struct StageTarget {
    std::string building;
    Int3List cell;

    template <class V>
    void Fields(V& v) {
        v("building", building);
        v("cell", cell);
    }
};

struct StageDescription {
    std::string name;
    City::StageType type = City::StageType::BREAKEGE_RATIO_STAGE;
    std::vector<StageBuilding> buildings;
    std::vector<StageTarget> targets;
    /// The core's blast power per unit of mass; 0 lets the tool size it to the city.
    float bossCoreExplosionPower = 0.0f;

    std::string file;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("type", type);
        v("buildings", buildings);
        v("targets", targets);
        v("bossCoreExplosionPower", bossCoreExplosionPower);
    }

    const std::string& BuildingName(size_t i) const { return buildings[i].templateName; }
};

struct AuthorDescriptions {
    /// By name, so output order does not depend on the file system.
    std::map<std::string, BuildingDescription> buildings;
    std::map<std::string, StageDescription> stages;

    /// Reads "<folder>/buildings/*.json" and "<folder>/stages/*.json" and checks them as a
    /// whole. False with one line per problem in `errors`.
    bool Load(const std::string& folder, std::vector<std::string>& errors);
    /// The checks that need every file: names, grids, targets and footprints.
    void Validate(std::vector<std::string>& errors) const;
};

/// A building's footprint on the ground: its corners' x and z range.
struct Footprint {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    bool Overlaps(const Footprint& other) const {
        return min.x < other.max.x && other.min.x < max.x && min.y < other.max.y && other.min.y < max.y;
    }
};
Footprint FootprintOf(const BuildingDescription& building, const StageBuilding& placed);

}  // namespace tt
