/*
 * Loads the building and stage descriptions from two folders of JSON files, then checks them
 * against one another. Load sends both folders through the same LoadFolder template, which fills
 * the maps by name, and then runs Validate over the complete maps, because a stage can only be
 * checked once its buildings are known. Problems are gathered rather than thrown, so one run
 * reports as many as it can. The grid methods give each block the number that Validate uses to
 * find bad or repeated targets, so their counting order is a contract with the code that names the
 * blocks.
 */
#include "tools/cityauthor/AuthorDescriptions.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/data/StructReader.h"

namespace tt {
namespace {

// Sorted because directory iteration has no fixed order; messages then come out in the same order
// on each machine. A folder that cannot be opened sets `ec` and gives an empty list instead of an
// exception.
std::vector<std::filesystem::path> JsonFiles(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// False means the file could not be opened, and `out` is then left as it was. Binary mode keeps
// the bytes unchanged.
bool ReadText(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

template <class T>
void LoadFolder(const std::filesystem::path& dir, const std::string& shown, std::map<std::string, T>& out,
                std::vector<std::string>& errors) {
    for (const auto& path : JsonFiles(dir)) {
        const std::string origin = shown + "/" + path.filename().string();
        std::string text;
        if (!ReadText(path, text)) {
            errors.push_back(origin + ": cannot be read");
            continue;
        }
        T value;
        value.file = origin;
        if (!ReadStructFromText(text, origin, value, errors)) continue;
        // A missing name is taken from the file, and a given one must match it: Tower.json may
        // leave the name out or say "Tower", but "Towers" is rejected. Map keys therefore stay
        // unique within a folder.
        if (value.name.empty()) value.name = path.stem().string();
        if (value.name != path.stem().string()) {
            errors.push_back(origin + ": /name: expected the file's own name \"" + path.stem().string() +
                             "\", not \"" + value.name + "\"");
            continue;
        }
        // The pair builds its key before its value, so the name is copied before `value` is moved
        // from. An entry already present under that name is kept.
        out.emplace(value.name, std::move(value));
    }
}

bool IsTriple(const Int3List& v) { return v.size() == 3; }

}  // namespace

bool BuildingDescription::Keeps(int i, int j, int k) const {
    const int nx = SliceX(), ny = SliceY(), nz = SliceZ();
    if (i < 0 || j < 0 || k < 0 || i >= nx || j >= ny || k >= nz) return false;
    if (!hollow) return true;
    // A hollow 3x3x3 grid loses only (1, 1, 1) and keeps 26 blocks. Along an axis of one or two
    // cells no index counts as inside, so such a grid stays whole even when hollow.
    const bool inside = i > 0 && i < nx - 1 && k > 0 && k < nz - 1 && j > 0 && j < ny - 1;
    return !inside;
}

// Counts the kept cells that come before this one. In a hollow 3x3x3 grid, (1, 1, 2) follows 9 + 3
// + 1 kept cells and gets 13; in a solid grid it would get 14.
int BuildingDescription::BlockNumber(int i, int j, int k) const {
    if (!Keeps(i, j, k)) return -1;
    // Setting numbers the children that remain in Alignment's order (z innermost).
    int n = 0;
    for (int a = 0; a < SliceX(); ++a)
        for (int b = 0; b < SliceY(); ++b)
            for (int c = 0; c < SliceZ(); ++c) {
                if (a == i && b == j && c == k) return n;
                if (Keeps(a, b, c)) ++n;
            }
    return -1;
}

// Zero means the grid itself is unusable: with three positive slices, cell (0, 0, 0) is kept even
// when hollow.
int BuildingDescription::BlockCount() const {
    int n = 0;
    for (int a = 0; a < SliceX(); ++a)
        for (int b = 0; b < SliceY(); ++b)
            for (int c = 0; c < SliceZ(); ++c) n += Keeps(a, b, c) ? 1 : 0;
    return n;
}

// The result is the upright box around the turned base, so a 10 by 10 building at 45 degrees
// claims about 14.14 by 14.14. The ground position's y is the world's z.
Footprint FootprintOf(const BuildingDescription& building, const StageBuilding& placed) {
    const Quat turn = math::Euler(0.0f, placed.rotation, 0.0f);
    const Vec3 half = building.size * 0.5f;
    Footprint f{Vec2(INFINITY), Vec2(-INFINITY)};
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            const Vec3 corner = turn * Vec3(sx * half.x, 0.0f, sz * half.z);
            const Vec2 at(placed.position.x + corner.x, placed.position.y + corner.z);
            f.min = glm::min(f.min, at);
            f.max = glm::max(f.max, at);
        }
    return f;
}

bool AuthorDescriptions::Load(const std::string& folder, std::vector<std::string>& errors) {
    // `errors` may already hold lines from the caller, so success is judged by growth, not by
    // emptiness.
    const size_t before = errors.size();
    const std::filesystem::path root(folder);
    if (!std::filesystem::is_directory(root / "buildings") || !std::filesystem::is_directory(root / "stages")) {
        errors.push_back(folder + ": expected the folders buildings/ and stages/");
        return false;
    }
    LoadFolder(root / "buildings", "buildings", buildings, errors);
    LoadFolder(root / "stages", "stages", stages, errors);
    // Runs even after read errors. A building that failed to load is then also reported by the
    // stages that use it.
    Validate(errors);
    return errors.size() == before;
}

void AuthorDescriptions::Validate(std::vector<std::string>& errors) const {
    for (const auto& [name, b] : buildings) {
        if (!IsTriple(b.slices) || b.SliceX() <= 0 || b.SliceY() <= 0 || b.SliceZ() <= 0)
            errors.push_back(b.file + ": /slices: expected three whole numbers above 0");
        // Written as a negated "above 0" test so that NaN fails as well.
        if (!(b.size.x > 0.0f && b.size.y > 0.0f && b.size.z > 0.0f))
            errors.push_back(b.file + ": /size: expected three sizes above 0");
    }
    for (const auto& [name, s] : stages) {
        std::map<std::string, int> nameCount;
        for (size_t i = 0; i < s.buildings.size(); ++i) ++nameCount[s.BuildingName(i)];
        for (size_t i = 0; i < s.buildings.size(); ++i) {
            const StageBuilding& placed = s.buildings[i];
            const std::string at = s.file + ": /buildings/" + std::to_string(i);
            auto it = buildings.find(placed.templateName);
            if (it == buildings.end()) {
                errors.push_back(at + "/template: \"" + placed.templateName + "\" is not a building description");
                continue;
            }
            // Looks only at earlier buildings, so each pair is compared once and reported at the
            // later one. An earlier entry with an unknown template has had its own message
            // already.
            for (size_t j = 0; j < i; ++j) {
                auto other = buildings.find(s.buildings[j].templateName);
                if (other == buildings.end()) continue;
                if (FootprintOf(it->second, placed).Overlaps(FootprintOf(other->second, s.buildings[j])))
                    errors.push_back(at + "/position: overlaps /buildings/" + std::to_string(j) + " (" +
                                     s.BuildingName(j) + ")");
            }
        }
        std::set<std::pair<std::string, int>> chosen;
        for (size_t i = 0; i < s.targets.size(); ++i) {
            const StageTarget& t = s.targets[i];
            const std::string at = s.file + ": /targets/" + std::to_string(i);
            // The list's size stands for "not found", since no building can have that index.
            size_t index = s.buildings.size();
            for (size_t b = 0; b < s.buildings.size(); ++b)
                if (s.BuildingName(b) == t.building) index = b;
            if (index == s.buildings.size()) {
                errors.push_back(at + "/building: \"" + t.building + "\" is not a building of this stage");
                continue;
            }
            // Targets refer to a building by name alone, so a repeated name could not tell which
            // one is meant.
            if (nameCount[t.building] > 1) {
                errors.push_back(at + "/building: \"" + t.building +
                                 "\" names more than one building of this stage");
                continue;
            }
            auto desc = buildings.find(s.buildings[index].templateName);
            // A building without a usable grid is reported once, above.
            if (desc == buildings.end() || desc->second.BlockCount() == 0) continue;
            // The triple test comes first because the three cell entries are read without any
            // further bounds check.
            const int n = IsTriple(t.cell) ? desc->second.BlockNumber(t.cell[0], t.cell[1], t.cell[2]) : -1;
            if (n < 0) {
                errors.push_back(at + "/cell: expected [i, j, k] of a block inside the " +
                                 desc->second.name + " grid");
                continue;
            }
            // Block numbers identify a cell within its building, and the building name is unique
            // by this point, so the pair marks one block of the stage.
            if (!chosen.insert({t.building, n}).second)
                errors.push_back(at + ": the same block as an earlier target");
        }
    }
}

}  // namespace tt
