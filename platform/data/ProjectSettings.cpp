/*
 * Holds the tags, layer names, collision matrix and gravity, and fills them from JSON. Load reads
 * the file and passes its text to LoadFromText, which resets to the defaults and then lays the
 * file's entries over them. A bad entry is logged and skipped while the rest is still read. The
 * lookups below work on the same arrays, and LoadFromText uses them too, so layers must be read
 * before the collision pairs that name them.
 */
#include "platform/data/ProjectSettings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Log.h"

namespace tt {

ProjectSettings& ProjectSettings::Get() {
    static ProjectSettings settings;
    return settings;
}

// Slots not named here stay empty texts, which means an undeclared layer. The matrix starts with
// all bits set, so every layer collides with every other and with itself.
void ProjectSettings::Reset() {
    tags = {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController"};
    layers = {};
    layers[0] = "Default";
    layers[1] = "TransparentFX";
    layers[2] = "Ignore Raycast";
    layers[4] = "Water";
    layers[5] = "UI";
    collisionMatrix.fill(0xFFFFFFFFu);
    gravity = {0.0f, -9.81f, 0.0f};
}

bool ProjectSettings::Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        log::Error("{}: project settings not found; using defaults", path);
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return LoadFromText(buffer.str(), path);
}

bool ProjectSettings::LoadFromText(std::string_view text, const std::string& origin) {
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next line
    // tests.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        log::Error("{}: not a JSON object; using default project settings", origin);
        return false;
    }
    // Resetting only once the text has parsed leaves the current settings untouched on unreadable
    // JSON. It also keeps tags and ignored pairs of an earlier load from piling up under the new
    // ones.
    Reset();
    bool ok = true;
    // Reporting does not stop the read, so one run logs the bad entries of several sections; the
    // final result is then false.
    auto bad = [&](const std::string& where, const char* expected) {
        log::Error("{}: {}: expected {}", origin, where, expected);
        ok = false;
    };
    if (auto it = j.find("tags"); it != j.end()) {
        if (!it->is_array()) {
            bad("/tags", "an array of texts");
        } else {
            for (size_t i = 0; i < it->size(); ++i) {
                const auto& t = (*it)[i];
                if (!t.is_string()) { bad("/tags/" + std::to_string(i), "a text"); continue; }
                // Tags add to the built-in ones, and the check keeps a repeated name from being
                // stored twice.
                if (!HasTag(t.get<std::string>())) tags.push_back(t.get<std::string>());
            }
        }
    }
    if (auto it = j.find("layers"); it != j.end()) {
        if (!it->is_object()) {
            bad("/layers", "an object of index to name");
        } else {
            for (const auto& [key, value] : it->items()) {
                int index = -1;
                // stoi throws on a key that is not a number; index then stays -1 and the range
                // check below reports it.
                try { index = std::stoi(key); } catch (...) {}
                if (index < 0 || index >= LAYER_COUNT || !value.is_string()) {
                    bad("/layers/" + key, "an index 0-31 naming a text");
                    continue;
                }
                layers[static_cast<size_t>(index)] = value.get<std::string>();
            }
        }
    }
    if (auto it = j.find("ignoreCollisions"); it != j.end()) {
        if (!it->is_array()) {
            bad("/ignoreCollisions", "an array of layer-name pairs");
        } else {
            for (size_t i = 0; i < it->size(); ++i) {
                const auto& pair = (*it)[i];
                std::string where = "/ignoreCollisions/" + std::to_string(i);
                if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
                    bad(where, "a pair of layer names");
                    continue;
                }
                int a = NameToLayer(pair[0].get<std::string>());
                int b = NameToLayer(pair[1].get<std::string>());
                if (a < 0 || b < 0) { bad(where, "names of declared layers"); continue; }
                SetLayersCollide(a, b, false);
            }
        }
    }
    if (auto it = j.find("gravity"); it != j.end()) {
        // The types are checked first because get<float> throws on a value that is not a number.
        if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
            !(*it)[2].is_number()) {
            bad("/gravity", "three numbers");
        } else {
            Vec3 g((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
            if (math::IsFinite(g)) gravity = g; else bad("/gravity", "finite numbers");
        }
    }
    return ok;
}

// The first match wins when two layers share a name. An empty name is refused up front, since it
// would otherwise match the first unnamed slot, such as 3 in the defaults.
int ProjectSettings::NameToLayer(std::string_view name) const {
    if (name.empty()) return -1;
    for (int i = 0; i < LAYER_COUNT; ++i)
        if (layers[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string ProjectSettings::LayerToName(int layer) const {
    if (layer < 0 || layer >= LAYER_COUNT) return {};
    return layers[static_cast<size_t>(layer)];
}

// With the default layers, "Water" (4) and "UI" (5) give 16 | 32 = 48.
uint32_t ProjectSettings::GetMask(std::initializer_list<std::string_view> names) const {
    uint32_t mask = 0;
    for (std::string_view n : names) {
        int layer = NameToLayer(n);
        if (layer < 0) {
            log::Error("layer mask: unknown layer \"{}\"", n);
            continue;
        }
        mask |= 1u << layer;
    }
    return mask;
}

bool ProjectSettings::LayersCollide(int a, int b) const {
    if (a < 0 || b < 0 || a >= LAYER_COUNT || b >= LAYER_COUNT) return false;
    return (collisionMatrix[static_cast<size_t>(a)] >> b) & 1u;
}

// Writes both halves so the matrix stays symmetric: (8, 9, false) clears bit 9 of row 8 and bit 8
// of row 9. LayersCollide can then read just one of them. Indices out of range are ignored.
void ProjectSettings::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || b < 0 || a >= LAYER_COUNT || b >= LAYER_COUNT) return;
    auto set = [&](int row, int bit) {
        uint32_t& m = collisionMatrix[static_cast<size_t>(row)];
        m = collide ? (m | (1u << bit)) : (m & ~(1u << bit));
    };
    set(a, b);
    set(b, a);
}

bool ProjectSettings::HasTag(std::string_view tag) const {
    for (const auto& t : tags)
        if (t == tag) return true;
    return false;
}

}  // namespace tt
