#pragma once
// Tags, named layers, the layer collision matrix and gravity, read from
// assets/ProjectSettings.json at start.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"

namespace tt {

class ProjectSettings {
public:
    static constexpr int LAYER_COUNT = 32;

    /// The settings in force (defaults until Load succeeds).
    static ProjectSettings& Get();

    /// Reads a settings file; on any error logs it and keeps the defaults for what was bad.
    bool Load(const std::string& path);
    /// Same, from JSON text (`origin` names it in error lines).
    bool LoadFromText(std::string_view text, const std::string& origin);
    void Reset();

    std::vector<std::string> tags;
    std::array<std::string, LAYER_COUNT> layers;
    /// Bit j of entry i: layers i and j collide. Symmetric.
    std::array<uint32_t, LAYER_COUNT> collisionMatrix;
    Vec3 gravity{0.0f, -9.81f, 0.0f};

    /// Layer index of a name, or -1.
    int NameToLayer(std::string_view name) const;
    std::string LayerToName(int layer) const;
    /// Mask with the bits of the named layers; unknown names are logged and skipped.
    uint32_t GetMask(std::initializer_list<std::string_view> names) const;
    bool LayersCollide(int a, int b) const;
    void SetLayersCollide(int a, int b, bool collide);
    bool HasTag(std::string_view tag) const;

private:
    ProjectSettings() { Reset(); }
};

}  // namespace tt
