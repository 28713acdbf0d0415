/*
 * Builds materials from JSON and gives access to their values by property name. `LoadAsset`
 * answers from a cache of live materials or passes the file's text to `FromJson`, where a `Reader`
 * checks the keys and writes onto a material that already holds its defaults. The setters and
 * getters send known names to fields and other names to one map per value type. Loaded and default
 * materials are shared objects, so a change to one shows wherever it is used; `Clone` gives a
 * separate one.
 */
#include "platform/render/Material.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/data/Resources.h"

namespace tt {
namespace {

using nlohmann::json;

/// Reads the keys of one material file, logging each bad value with where it was.
struct Reader {
    // These are references, so a reader must not outlive the document, the origin text or the
    // material.
    const json& j;
    const std::string& origin;
    Material& m;

    void Bad(const char* key, const char* expected) const {
        log::Error("material {}: \"{}\" should be {}; keeping the default", origin, key, expected);
    }
    // Nothing is written until the whole array has passed, so a bad entry cannot leave a
    // half-changed colour. Three numbers mean alpha 1: [1, 0.5, 0] becomes (1, 0.5, 0, 1).
    void ColorKey(const char* key, Color& out) const {
        auto it = j.find(key);
        if (it == j.end()) return;
        bool ok = it->is_array() && (it->size() == 3 || it->size() == 4);
        // The finite test runs on the float, which catches numbers that are valid JSON but too
        // large for a float.
        if (ok)
            for (const auto& v : *it) ok = ok && v.is_number() && std::isfinite(v.get<float>());
        if (!ok) return Bad(key, "[r, g, b] or [r, g, b, a] numbers");
        out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
               it->size() == 4 ? (*it)[3].get<float>() : 1.0f};
    }
    void FloatKey(const char* key, float& out, float lo, float hi) const {
        auto it = j.find(key);
        if (it == j.end()) return;
        // Both bounds are allowed. For smoothness, 1.0 passes, while 1.5 is logged and the field
        // stays at 0.2.
        if (!it->is_number() || !(it->get<float>() >= lo && it->get<float>() <= hi))
            return Bad(key, fmt::format("a number in [{}, {}]", lo, hi).c_str());
        out = it->get<float>();
    }
    void Vec2Key(const char* key, Vec2& out) const {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
            return Bad(key, "[x, y]");
        out = {(*it)[0].get<float>(), (*it)[1].get<float>()};
    }
    // Null means absent or not text, and only the second is logged. The pointer leads into the
    // JSON document and is good only as long as that lives.
    const std::string* StringKey(const char* key) const {
        auto it = j.find(key);
        if (it == j.end()) return nullptr;
        if (!it->is_string()) {
            Bad(key, "text");
            return nullptr;
        }
        return it->get_ptr<const std::string*>();
    }
    // The position of a name in the list becomes the enum value, so the list must follow the
    // enum's order: "Skybox/Gradient" at index 2 gives `SkyGradient`. The match is exact,
    // including case, and a miss leaves `out` as it was.
    template <class E, size_t N>
    void EnumKey(const char* key, E& out, const char* const (&names)[N]) const {
        const std::string* s = StringKey(key);
        if (!s) return;
        for (size_t i = 0; i < N; ++i)
            if (*s == names[i]) {
                out = static_cast<E>(i);
                return;
            }
        std::string list;
        for (const char* n : names) list += std::string(list.empty() ? "" : ", ") + "\"" + n + "\"";
        Bad(key, ("one of " + list).c_str());
    }

    // The order matters in one place: "tiling" has to be read before "mainTexture", whose branch
    // looks at the scale.
    void ReadAll() const {
        static const char* const SHADERS[] = {"Lit", "Unlit", "Skybox/Gradient", "Skybox/Cubemap"};
        static const char* const BLENDS[] = {"opaque", "alpha", "additive"};
        EnumKey("shader", m.shader, SHADERS);
        EnumKey("blend", m.blend, BLENDS);
        ColorKey("color", m.color);
        ColorKey("emission", m.emission);
        FloatKey("smoothness", m.smoothness, 0.0f, 1.0f);
        Vec2Key("tiling", m.mainTextureScale);
        Vec2Key("offset", m.mainTextureOffset);
        if (const std::string* tex = StringKey("mainTexture")) {
            m.mainTexture = Texture::LoadAsset(*tex);
            // The flag sits on the texture object, so other holders of the same texture see it
            // too. Tiling [4, 4] sets it; [1, 1] leaves it alone.
            if (m.mainTextureScale != Vec2(1.0f)) m.mainTexture->repeat = true;
        }
        ColorKey("topColor", m.skyTop);
        ColorKey("horizonColor", m.skyHorizon);
        ColorKey("bottomColor", m.skyBottom);
        FloatKey("sunSize", m.sunSize, 0.0f, 1.0f);
        FloatKey("exposure", m.exposure, 0.0f, 16.0f);
        if (const std::string* cube = StringKey("cubemap")) m.cubemap = Cubemap::LoadAsset(*cube);
        // Reports misspelt keys, which would otherwise have no effect and no message. A new key
        // needs an entry here as well as its read above; "name" is listed because `FromJson` reads
        // it.
        for (const auto& [key, value] : j.items()) {
            static const char* const KNOWN[] = {
                "shader", "blend", "color", "emission", "smoothness", "tiling", "offset", "mainTexture",
                "topColor", "horizonColor", "bottomColor", "sunSize", "exposure", "cubemap", "name"};
            if (std::find(std::begin(KNOWN), std::end(KNOWN), key) == std::end(KNOWN))
                log::Error("material {}: unknown key \"{}\" ignored", origin, key);
        }
    }
};

// Unlit, so the magenta shows whatever the scene's light is.
std::shared_ptr<Material> StandIn(const std::string& name) {
    auto m = std::make_shared<Material>(name);
    m->color = {1, 0, 1, 1};
    m->shader = MaterialShader::Unlit;
    return m;
}

}  // namespace

// Aliases share one field: a colour set as "_SkyTint" is read back as "_TopColor". The maps
// compare with `std::less<>`, so lookups take the view directly and a string is built only when a
// new name is added.
void Material::SetColor(std::string_view p, const Color& v) {
    if (p == "_Color") color = v;
    else if (p == "_EmissionColor") emission = v;
    else if (p == "_TopColor" || p == "_SkyTint") skyTop = v;
    else if (p == "_HorizonColor") skyHorizon = v;
    else if (p == "_BottomColor" || p == "_GroundColor") skyBottom = v;
    else if (auto it = extraColors_.find(p); it != extraColors_.end()) it->second = v;
    else extraColors_.emplace(std::string(p), v);
}

// An unknown name gives black, just like a stored black; `HasProperty` can tell whether the name
// is known.
Color Material::GetColor(std::string_view p) const {
    if (p == "_Color") return color;
    if (p == "_EmissionColor") return emission;
    if (p == "_TopColor" || p == "_SkyTint") return skyTop;
    if (p == "_HorizonColor") return skyHorizon;
    if (p == "_BottomColor" || p == "_GroundColor") return skyBottom;
    auto it = extraColors_.find(p);
    return it != extraColors_.end() ? it->second : Color::Black();
}

// The repeat flag is decided here from the current scale, so a later change to `mainTextureScale`
// does not update it.
void Material::SetTexture(std::string_view p, std::shared_ptr<Texture> texture) {
    if (p == "_MainTex") {
        mainTexture = std::move(texture);
        // A picture swapped in at run time tiles like the one the file named; clamped, a tiled
        // face shows one tile and stretched edge pixels over the rest.
        if (mainTexture && mainTextureScale != Vec2(1.0f)) mainTexture->repeat = true;
    } else if (auto it = extraTextures_.find(p); it != extraTextures_.end()) it->second = std::move(texture);
    else extraTextures_.emplace(std::string(p), std::move(texture));
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view p) const {
    if (p == "_MainTex") return mainTexture;
    auto it = extraTextures_.find(p);
    return it != extraTextures_.end() ? it->second : nullptr;
}

// Only smoothness is clamped: 1.5 is stored as 1. Sun size and exposure are taken as given,
// without the ranges applied to files.
void Material::SetFloat(std::string_view p, float v) {
    if (p == "_Glossiness" || p == "_Smoothness") smoothness = math::Clamp01(v);
    else if (p == "_SunSize") sunSize = v;
    else if (p == "_Exposure") exposure = v;
    else if (auto it = extraFloats_.find(p); it != extraFloats_.end()) it->second = v;
    else extraFloats_.emplace(std::string(p), v);
}

float Material::GetFloat(std::string_view p) const {
    if (p == "_Glossiness" || p == "_Smoothness") return smoothness;
    if (p == "_SunSize") return sunSize;
    if (p == "_Exposure") return exposure;
    auto it = extraFloats_.find(p);
    return it != extraFloats_.end() ? it->second : 0.0f;
}

// Built-in names count even when their value is unset, such as a null main texture. A name added
// to the setters and getters must be added here too.
bool Material::HasProperty(std::string_view p) const {
    static const char* const BUILT_IN[] = {"_Color",        "_EmissionColor", "_MainTex", "_Glossiness",
                                           "_Smoothness",   "_TopColor",      "_SkyTint", "_HorizonColor",
                                           "_BottomColor",  "_GroundColor",   "_SunSize", "_Exposure"};
    for (const char* b : BUILT_IN)
        if (p == b) return true;
    return extraColors_.count(p) || extraFloats_.count(p) || extraTextures_.count(p);
}

// The copy has its own values and maps but points to the same textures and cube map, so a change
// inside a texture still shows in both.
std::shared_ptr<Material> Material::Clone() const {
    auto copy = std::make_shared<Material>(*this);
    copy->name = name + " (Instance)";
    return copy;
}

std::shared_ptr<Material> Material::FromJson(std::string_view text, const std::string& origin) {
    // The last argument turns parse exceptions off; malformed text comes back as a discarded
    // value, tested next.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        log::Error("material {}: not a JSON object; using a magenta stand-in", origin);
        return StandIn(origin);
    }
    auto m = std::make_shared<Material>(j.value("name", origin));
    Reader{j, origin, *m}.ReadAll();
    return m;
}

std::shared_ptr<Material> Material::LoadAsset(const std::string& path) {
    // Weak pointers let a material go once its last user drops it; the expired entry stays until
    // the path is loaded again and overwritten.
    static std::map<std::string, std::weak_ptr<Material>> cache;
    if (auto it = cache.find(path); it != cache.end())
        if (auto live = it->second.lock()) return live;
    std::ifstream in(Resources::AssetPath(path));
    std::shared_ptr<Material> m;
    if (!in) {
        log::Error("material {}: file missing or unreadable; using a magenta stand-in", path);
        m = StandIn(path);
    } else {
        std::stringstream text;
        text << in.rdbuf();
        m = FromJson(text.str(), path);
    }
    cache[path] = m;
    return m;
}

std::shared_ptr<Material> Material::Default() {
    // One object for all callers, so editing it changes everything drawn with it.
    static std::shared_ptr<Material> m = std::make_shared<Material>("Default");
    return m;
}

}  // namespace tt
