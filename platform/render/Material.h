#pragma once
// How a surface looks: a colour, a main texture ("_MainTex"), emission and a few lighting
// values; sky materials carry the sky's colours or its cube map. Renderers share materials;
// a renderer that changes its own look asks for its own instance (MeshRenderer::material).
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/data/Fields.h"
#include "platform/math/Math.h"
#include "platform/render/Cubemap.h"
#include "platform/render/Texture.h"

namespace tt {

enum class MaterialShader {
    Lit,          // the directional light, ambient, reflections, shadows
    Unlit,        // colour * texture, no lighting
    SkyGradient,  // sky: top, horizon and bottom colours, and a sun disc
    SkyCubemap,   // sky: a cube map
};

enum class BlendMode { Opaque, Alpha, Additive };

template <>
struct EnumNames<BlendMode> {
    static constexpr const char* names[] = {"Opaque", "Alpha", "Additive"};
};

class Material {
public:
    Material() = default;
    explicit Material(std::string materialName) : name(std::move(materialName)) {}

    std::string name;
    MaterialShader shader = MaterialShader::Lit;
    BlendMode blend = BlendMode::Opaque;

    Color color = Color::White();                // "_Color"
    std::shared_ptr<Texture> mainTexture;        // "_MainTex"; null draws with white
    Vec2 mainTextureScale{1.0f};                 // uv tiling
    Vec2 mainTextureOffset{0.0f};
    Color emission = Color::Black();             // "_EmissionColor", added after lighting
    float smoothness = 0.2f;                     // "_Glossiness": highlight and reflection

    Color skyTop{0.25f, 0.52f, 0.90f, 1};        // "_TopColor"
    Color skyHorizon{0.80f, 0.90f, 0.98f, 1};    // "_HorizonColor"
    Color skyBottom{0.55f, 0.60f, 0.65f, 1};     // "_BottomColor"
    float sunSize = 0.04f;                       // "_SunSize", 0 hides the sun
    float exposure = 1.0f;                       // "_Exposure"
    std::shared_ptr<Cubemap> cubemap;            // "_Tex" (SkyCubemap)

    /// Named properties, as shaders of other engines call them; unknown names are kept
    /// so that a value set is a value read back.
    void SetColor(std::string_view property, const Color& value);
    Color GetColor(std::string_view property) const;
    void SetTexture(std::string_view property, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> GetTexture(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property) const;
    bool HasProperty(std::string_view property) const;

    /// A copy that can change without touching this one.
    std::shared_ptr<Material> Clone() const;

    /// A ".json" material under the assets folder, e.g. {"color": [r,g,b,a], "mainTexture":
    /// "textures/x.png"}; see Material.cpp for every key. Bad values are logged with the
    /// file and key and keep their defaults; an unreadable file gives a magenta stand-in.
    /// The same path gives the same shared material while anyone holds it.
    static std::shared_ptr<Material> LoadAsset(const std::string& path);
    /// Same from JSON text; `origin` names it in error lines.
    static std::shared_ptr<Material> FromJson(std::string_view json, const std::string& origin);
    /// The shared plain white lit material (renderers without one).
    static std::shared_ptr<Material> Default();

private:
    std::map<std::string, Color, std::less<>> extraColors_;
    std::map<std::string, float, std::less<>> extraFloats_;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> extraTextures_;
};

}  // namespace tt
