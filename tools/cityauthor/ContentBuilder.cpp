/*
 * Generates the city's textures, materials and object templates from the descriptions and puts
 * them in the assets folder. BuildInPlace has Build write everything to a temporary folder and
 * moves the files over only when all of it succeeded. Build works in one scene and in a fixed
 * order: looks and sky fill the material table, the shared templates and buildings draw on it, and
 * stages load the templates made before them. WriteTemplate both writes a template and registers
 * it with Resources, which is how later steps find it. The list of written files decides what is
 * moved and what counts as stale.
 */
#include "tools/cityauthor/ContentBuilder.h"

#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "city/Building.h"
#include "city/BuildingBlock.h"
#include "city/City.h"
#include "city/Explosion.h"
#include "city/InstantBuilding.h"
#include "city/SurvivableSpace.h"
#include "city/TargetBlock.h"
#include "city/UFO.h"
#include "city/UFO_Space.h"
#include "game/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scene.h"
#include "platform/data/ProjectSettings.h"
#include "platform/data/Resources.h"
#include "platform/data/TemplateWriter.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Cubemap.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Texture.h"
#include "tools/cityauthor/StageLayout.h"

namespace tt {
namespace {

constexpr const char* BUILDING_LOOKS = "Resources/Prefabs/Buildings/Materials/";
constexpr const char* STAGE_LOOKS = "Resources/Prefabs/Stages/Materials/";
constexpr const char* EFFECT_LOOKS = "Resources/Prefabs/Effects/Materials/";
constexpr const char* EXPLOSION_LOOKS = "Resources/Prefabs/Explosions/Materials/";
constexpr const char* UFO_LOOKS = "Resources/Prefabs/UFO/Materials/";
constexpr const char* SKY = "Resources/Prefabs/Sky/";
constexpr int WINDOW_TEXTURE_SIZE = 16;
constexpr int DEBRIS_PIECES = 6;

// to_chars gives the shortest text that reads back as the same float and ignores the locale, so
// 0.1f becomes "0.1" and never "0,1". Equal input therefore gives equal bytes on each build.
std::string Num(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : "0";
}

std::string Rgba(const Color& c) {
    return "[" + Num(c.r) + ", " + Num(c.g) + ", " + Num(c.b) + ", " + Num(c.a) + "]";
}

/// The text of a material file, keys in a fixed order, only those given.
class MaterialText {
public:
    // The first key opens the brace and later ones put a comma in front, so no trailing comma can
    // arise. `valueText` goes in as it is and must already be valid JSON, such as "[2, 4]".
    MaterialText& Key(const std::string& key, const std::string& valueText) {
        text_ += (text_.empty() ? "{\n  \"" : ",\n  \"") + key + "\": " + valueText;
        return *this;
    }
    // The value is quoted but not escaped, so it must not contain quotes or backslashes.
    MaterialText& Text(const std::string& key, const std::string& value) { return Key(key, "\"" + value + "\""); }
    MaterialText& Colour(const std::string& key, const Color& c) { return Key(key, Rgba(c)); }
    MaterialText& Number(const std::string& key, float v) { return Key(key, Num(v)); }
    std::string str() const { return text_ + "\n}\n"; }

private:
    std::string text_;
};

// Straight blend of all four channels: t = 0 gives a, t = 1 gives b. t is not clamped.
Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Asset<Mesh> Builtin(const char* shape) {
    return {std::string("builtin/") + shape, Mesh::Builtin(shape)};
}

MeshRenderer* AddRenderer(GameObject& go, const char* shape, const Asset<Material>& material) {
    MeshRenderer* r = go.AddComponent<MeshRenderer>();
    r->mesh = Builtin(shape);
    r->sharedMaterial = material;
    return r;
}

/// Sets an asset field by its name in the component's field list (fields kept private).
void SetAssetField(Component& c, const char* name, const std::string& path) {
    // The field list gives a pointer and a type for each field, so the asset is loaded straight
    // into the component. Both the name and the asset kind must match; otherwise the component
    // stays unchanged and nothing is reported.
    FieldList fields;
    c.CollectFields(fields);
    for (const Field& f : fields)
        if (std::string_view(f.name) == name && f.type->kind == FieldKind::Asset) f.type->loadAsset(f.ptr, path);
}

GameObject* Child(Scene& scene, GameObject& parent, const std::string& name, const Vec3& position = Vec3(0.0f),
                  const Vec3& scale = Vec3(1.0f)) {
    GameObject* go = scene.CreateObject(name, &parent);
    go->transform.SetLocalPosition(position);
    go->transform.SetLocalScale(scale);
    return go;
}

}  // namespace

/// Materials made for this build, by their path under the assets folder.
struct ContentBuilder::Materials {
    std::map<std::string, std::shared_ptr<Material>> byPath;

    // An unknown path gives an empty asset and no error, so the material must be written before a
    // template asks for it, under exactly the same path.
    Asset<Material> Get(const std::string& path) const {
        auto it = byPath.find(path);
        return it == byPath.end() ? Asset<Material>{} : Asset<Material>{path, it->second};
    }
};

ContentBuilder::ContentBuilder(const AuthorDescriptions& descriptions, std::string outDir)
    : descriptions_(descriptions), outDir_(std::move(outDir)), materials_(std::make_unique<Materials>()) {}

// Defined here, where Materials is complete, because destroying it through its smart pointer needs
// the full type.
ContentBuilder::~ContentBuilder() = default;

// A resource path without folder root or extension; WriteTemplate adds "Resources/" and ".json"
// when it writes the file.
std::string ContentBuilder::BuildingTemplate(const std::string& name, bool night) {
    return std::string(InstantBuilding::BUILDINGS_PATH) + (night ? InstantBuilding::NIGHT_PREFIX : "") + name;
}

std::string ContentBuilder::StageTemplate(const std::string& name) { return "Prefabs/Stages/" + name; }

int ContentBuilder::BuildInPlace(const std::string& assetsDir, std::vector<std::string>& errors) {
    namespace fs = std::filesystem;
    AuthorDescriptions descriptions;
    if (!descriptions.Load(assetsDir + "/authoring", errors)) return -1;
    const fs::path assets(assetsDir);
    // Lies inside the assets folder so that the renames below stay on one file system, where a
    // rename needs no copy. The process id keeps two runs apart, and a leftover folder with the
    // same id is cleared first.
    const fs::path temp = assets / (".cityauthor-" + std::to_string(::getpid()));
    fs::remove_all(temp);
    ContentBuilder builder(descriptions, temp.string());
    // Up to here the committed files are untouched, so a failed build costs only the temporary
    // folder.
    if (!builder.Build(errors)) {
        fs::remove_all(temp);
        return -1;
    }
    // A file in a generated folder that this build did not produce is stale, for example the
    // template of a deleted description, and is removed. The comparison is by text, so written
    // paths must have the form folder, slash, file name. Subfolders are left alone.
    const std::set<std::string> produced(builder.files().begin(), builder.files().end());
    for (const char* folder : GENERATED_FOLDERS) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(assets / folder, ec))
            if (e.is_regular_file() && !produced.count(std::string(folder) + "/" + e.path().filename().string()))
                fs::remove(e.path(), ec);
    }
    // Only listed files are moved, and a rename replaces the old file of that name. The target
    // folder may not exist yet, so it is made first.
    for (const std::string& relative : builder.files()) {
        const fs::path to = assets / relative;
        fs::create_directories(to.parent_path());
        fs::rename(temp / relative, to);
    }
    fs::remove_all(temp);
    return static_cast<int>(builder.files().size());
}

bool ContentBuilder::Build(std::vector<std::string>& errors) {
    scene_ = std::make_unique<Scene>("CityAuthor");
    Scene::SetActive(scene_.get());
    // Blocks ask for the controller as they are made; without one each asking searches the
    // whole world. Disabled, it never starts the game's flow.
    scene_->CreateObject("GameManager")->AddComponent<GameManager>()->SetEnabled(false);
    // The order carries dependencies: looks and sky make the materials, explosions must precede
    // the UFO and the buildings that load them, and stages need both buildings and the UFO. The &&
    // chain stops at the first failure, so no step runs on missing input.
    bool ok = BuildLooks(errors) && BuildSky(errors) && BuildPlaceholder(errors) && BuildExplosions(errors) &&
              BuildEffects(errors) && BuildUfo(errors);
    for (const auto& [name, b] : descriptions_.buildings) ok = ok && BuildBuilding(b, errors);
    for (const auto& [name, s] : descriptions_.stages) ok = ok && BuildStage(s, errors);
    // Reached after a failure too, because `ok` is carried along instead of returning early.
    scene_.reset();
    Scene::SetActive(nullptr);
    return ok;
}

// ---- Files ----------------------------------------------------------------------------------

bool ContentBuilder::WriteFile(const std::string& relative, const std::string& bytes,
                               std::vector<std::string>& errors) {
    const std::filesystem::path file = std::filesystem::path(outDir_) / relative;
    std::error_code ec;
    // An error here is not reported by itself; opening the file then fails and the stream test
    // below catches it.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    if (!out) {
        errors.push_back(file.string() + ": cannot be written");
        return false;
    }
    // Recorded only after success, since BuildInPlace renames each listed file and would throw on
    // a missing one.
    files_.push_back(relative);
    return true;
}

bool ContentBuilder::WriteTemplate(const std::string& path, GameObject& root, std::vector<std::string>& errors) {
    const std::string text = WriteObjectTree(root);
    if (!WriteFile("Resources/" + path + ".json", text, errors)) return false;
    // Registers the text under its resource path, so later steps can load and instantiate this
    // template before its file reaches the assets folder. It also proves that the written text can
    // be read.
    if (!Resources::AddFromText(path, text)) {
        errors.push_back(path + ": the written template does not load back");
        return false;
    }
    return true;
}

bool ContentBuilder::WriteMaterial(const std::string& relative, const std::string& json,
                                   std::vector<std::string>& errors) {
    if (!WriteFile(relative, json, errors)) return false;
    // Templates only name their materials, so a bare one with the path serves: the file may not
    // be in the assets folder yet.
    auto m = std::make_shared<Material>(relative);
    // The table shares ownership, so the material stays alive between the templates that use it.
    materials_->byPath[relative] = m;
    return true;
}

bool ContentBuilder::WritePng(const std::string& relative, int width, int height,
                              const std::vector<Color>& pixelsTopDown, std::vector<std::string>& errors) {
    Texture t(width, height, relative);
    // Pixels arrive with the top row first while the texture counts rows from the bottom, so rows
    // are mirrored: with height 16, row 0 goes to row 15. `pixelsTopDown` must hold width times
    // height entries.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            t.SetPixel(x, height - 1 - y, pixelsTopDown[static_cast<size_t>(y * width + x)]);
    const std::filesystem::path file = std::filesystem::path(outDir_) / relative;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (!t.SavePng(file.string())) {
        errors.push_back(file.string() + ": cannot be written");
        return false;
    }
    files_.push_back(relative);
    return true;
}

// ---- Looks --------------------------------------------------------------------------------

bool ContentBuilder::BuildLooks(std::vector<std::string>& errors) {
    bool ok = true;
    // One window per block face: a wall frame around a pane, with a sill line below it.
    for (const auto& [name, b] : descriptions_.buildings) {
        // Each building gets a day and a night set. The night file only adds "Night" before the
        // name, and BuildBuilding puts together the same paths to fetch them.
        for (bool night : {false, true}) {
            const BuildingLook& look = night ? b.night : b.day;
            const std::string stem = std::string(BUILDING_LOOKS) + (night ? "Night" : "") + name;
            std::vector<Color> px;
            const int n = WINDOW_TEXTURE_SIZE;
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    // Of the 16 by 16 pixels the pane takes columns 3 to 12 and rows 3 to 11,
                    // counted from the top. The tests below depend on their order: the mullion
                    // lies within the pane, so it has to be tried first or it would be painted as
                    // glass. Rows 3 to 5 are lightened, and the sill fills rows 12 and 13 between
                    // the edges.
                    const bool pane = x >= 3 && x <= 12 && y >= 3 && y <= 11;
                    const bool mullion = pane && x == 8;
                    const bool edge = x == 0 || y == 0 || x == n - 1 || y == n - 1;
                    Color c = look.wall;
                    if (edge) c = Mix(look.wall, Color::Black(), 0.25f);
                    else if (mullion) c = Mix(look.window, look.wall, 0.6f);
                    else if (pane) c = Mix(look.window, Color::White(), y < 6 ? 0.18f : 0.0f);
                    else if (y == 12 || y == 13) c = Mix(look.wall, Color::White(), 0.2f);
                    // Alpha from the description, or from a blend, is dropped so that the walls
                    // are opaque.
                    c.a = 1.0f;
                    px.push_back(c);
                }
            // After one failure the loops still run to the end, but && keeps anything further from
            // being written.
            ok = ok && WritePng(stem + ".png", n, n, px, errors);
            MaterialText m;
            m.Text("shader", look.lit ? "Unlit" : "Lit").Colour("color", Color::White()).Number("smoothness", 0.1f);
            m.Text("mainTexture", stem + ".png");
            ok = ok && WriteMaterial(stem + ".json", m.str(), errors);
        }
    }
    // The materials from here on do not depend on the descriptions. Their paths are repeated where
    // the templates fetch them, so a renamed file has to change in both places, or the template
    // silently gets an empty material.
    ok = ok && WriteMaterial(std::string(STAGE_LOOKS) + "Ground.json",
                             MaterialText().Text("shader", "Lit").Colour("color", {0.42f, 0.55f, 0.38f, 1}).Number("smoothness", 0.05f).str(),
                             errors);
    ok = ok && WriteMaterial(std::string(EFFECT_LOOKS) + "CoreHalo.json",
                             MaterialText().Text("shader", "Unlit").Text("blend", "additive").Colour("color", {1.0f, 0.75f, 0.1f, 0.35f}).str(),
                             errors);
    ok = ok && WriteMaterial(std::string(EFFECT_LOOKS) + "BossCoreHalo.json",
                             MaterialText().Text("shader", "Unlit").Text("blend", "additive").Colour("color", {0.9f, 0.1f, 1.0f, 0.45f}).str(),
                             errors);
    ok = ok && WriteMaterial(std::string(EXPLOSION_LOOKS) + "ChargeGlow.json",
                             MaterialText().Text("shader", "Unlit").Text("blend", "additive").Colour("color", {1.0f, 0.45f, 0.15f, 0.6f}).str(),
                             errors);
    ok = ok && WriteMaterial(std::string(UFO_LOOKS) + "Hull.json",
                             MaterialText().Text("shader", "Lit").Colour("color", {0.72f, 0.75f, 0.8f, 1}).Colour("emission", {0.08f, 0.08f, 0.1f, 1}).Number("smoothness", 0.8f).str(),
                             errors);
    ok = ok && WriteMaterial(std::string(UFO_LOOKS) + "Dome.json",
                             MaterialText().Text("shader", "Lit").Colour("color", {0.3f, 0.95f, 0.85f, 1}).Colour("emission", {0.2f, 0.6f, 0.55f, 1}).Number("smoothness", 0.9f).str(),
                             errors);
    ok = ok && WriteMaterial(std::string(UFO_LOOKS) + "Lights.json",
                             MaterialText().Text("shader", "Unlit").Colour("color", {1.0f, 0.85f, 0.2f, 1}).str(), errors);
    return ok;
}

bool ContentBuilder::BuildSky(std::vector<std::string>& errors) {
    struct SkySet {
        const char* name;
        Color top, horizon, bottom;
        float sunSize;
        Color facade, window, skyline;
        float windowShare;
    };
    const SkySet sets[] = {
        {"Day", {0.30f, 0.56f, 0.92f, 1}, {0.80f, 0.90f, 0.98f, 1}, {0.55f, 0.62f, 0.66f, 1}, 0.04f,
         {0.70f, 0.74f, 0.80f, 1}, {0.45f, 0.60f, 0.78f, 1}, {0.55f, 0.66f, 0.80f, 1}, 0.0f},
        {"Night", {0.02f, 0.03f, 0.10f, 1}, {0.14f, 0.14f, 0.30f, 1}, {0.04f, 0.04f, 0.08f, 1}, 0.0f,
         {0.17f, 0.18f, 0.28f, 1}, {1.00f, 0.85f, 0.45f, 1}, {0.07f, 0.07f, 0.14f, 1}, 0.45f},
    };
    bool ok = true;
    // Position in this list is the face index in the cubemap, so the order names the files and
    // also fixes their order in the JSON list.
    const char* faceNames[] = {"px", "nx", "py", "ny", "pz", "nz"};
    for (const SkySet& set : sets) {
        const std::string stem = std::string(SKY) + set.name;
        ok = ok && WriteMaterial(stem + "SkyBox.json",
                                 MaterialText().Text("shader", "Skybox/Gradient").Colour("topColor", set.top)
                                     .Colour("horizonColor", set.horizon).Colour("bottomColor", set.bottom)
                                     .Number("sunSize", set.sunSize).str(),
                                 errors);
        // Uses the same three colours as the gradient material above, so the cube and the drawn
        // sky agree.
        const auto cube = Cubemap::Gradient(set.top, set.horizon, set.bottom, 16);
        std::string faces;
        for (int f = 0; f < Cubemap::FACE_COUNT; ++f) {
            std::vector<Color> px;
            const auto& bytes = cube->faces[static_cast<size_t>(f)];
            // Four bytes per pixel, of which red, green and blue are scaled from 0..255 to 0..1.
            // Alpha is replaced by 1.
            for (size_t i = 0; i + 3 < bytes.size(); i += 4)
                px.push_back({bytes[i] / 255.0f, bytes[i + 1] / 255.0f, bytes[i + 2] / 255.0f, 1.0f});
            const std::string face = stem + "Cube_" + faceNames[f] + ".png";
            ok = ok && WritePng(face, cube->size, cube->size, px, errors);
            faces += std::string(f ? ", " : "") + "\"" + face + "\"";
        }
        ok = ok && WriteFile(stem + "Cubemap.json", "{\n  \"faces\": [" + faces + "]\n}\n", errors);

        // Background facades: rows of small windows, lit at random-looking places at night.
        std::vector<Color> facade;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Repeats every 4 pixels: columns 1 to 3 and rows 1 and 2 are glass, the rest is
                // wall. The 32 by 32 texture thus holds 8 by 8 windows, each 3 wide and 2 high.
                const bool pane = x % 4 != 0 && y % 4 != 0 && y % 4 != 3;
                // A fixed formula instead of random numbers, so that a rebuild gives the same
                // picture. At night the share 0.45 becomes a limit of 4: window column 3 in row 0
                // gives 21 % 10 = 1 and is lit, column 1 gives 7 and stays dark. By day the share
                // is 0 and each pane keeps the plain window colour.
                const bool lit = ((x / 4) * 7 + (y / 4) * 13) % 10 < static_cast<int>(set.windowShare * 10.0f);
                facade.push_back(pane ? (set.windowShare > 0.0f && !lit ? Mix(set.facade, Color::Black(), 0.3f) : set.window)
                                      : set.facade);
            }
        ok = ok && WritePng(stem + "BgBuildings.png", 32, 32, facade, errors);
        // The skyline: a row of roofs against a clear sky, for an alpha-blended strip.
        std::vector<Color> skyline;
        const int heights[] = {10, 14, 9, 20, 16, 24, 12, 18, 22, 11, 15, 26, 13, 19, 8, 17};
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                // Each roof is 4 pixels wide, so the 16 heights fill the 64 columns once. Rows
                // count down from the top: a height of 10 starts at row 22 and fills rows 22 to
                // 31.
                const int roof = 32 - heights[(x / 4) % 16];
                Color c = set.skyline;
                c.a = y >= roof ? 1.0f : 0.0f;
                // Windows may only appear below the roof line, and only at night. The last test
                // thins the grid of candidates: pixel (1, 31) gives 5 + 93 = 98, a multiple of 7,
                // and is lit.
                if (y >= roof && set.windowShare > 0.0f && x % 3 == 1 && y % 3 == 1 && (x * 5 + y * 3) % 7 == 0)
                    c = set.window;
                skyline.push_back(c);
            }
        ok = ok && WritePng(stem + "SkyLine.png", 64, 32, skyline, errors);
    }
    // Unlit: under the dim night light a lit facade and its windows went black; the textures
    // carry the look by themselves.
    ok = ok && WriteMaterial(std::string(SKY) + "BgBuilding.json",
                             MaterialText().Text("shader", "Unlit").Colour("color", Color::White())
                                 .Text("mainTexture", std::string(SKY) + "DayBgBuildings.png").Key("tiling", "[2, 4]").str(),
                             errors);
    // Alpha blending lets the clear part above the roofs show the sky. With a tiling of 4 the
    // strip of 16 roofs repeats four times across its width.
    ok = ok && WriteMaterial(std::string(SKY) + "SkyLine.json",
                             MaterialText().Text("shader", "Unlit").Text("blend", "alpha").Colour("color", Color::White())
                                 .Text("mainTexture", std::string(SKY) + "DaySkyLine.png").Key("tiling", "[4, 1]").str(),
                             errors);
    return ok;
}

// ---- Templates shared by every stage ------------------------------------------------------

bool ContentBuilder::BuildPlaceholder(std::vector<std::string>& errors) {
    Scene& s = *scene_;
    GameObject* root = s.CreateObject("InstantBuiding");
    root->AddComponent<InstantBuilding>();
    const bool ok = WriteTemplate(City::INSTANT_BUILDING_PATH, *root, errors);
    // The template now lives in Resources and on disk. The object itself is removed, whether or
    // not writing worked, to keep it out of the scene that later steps share.
    s.DestroyImmediate(root);
    return ok;
}

bool ContentBuilder::BuildExplosions(std::vector<std::string>& errors) {
    struct Kind {
        const char* path;
        const char* name;
        const char* sound;
        int sparks;
        Color hot, cool;
        float lifetime;
    };
    const Kind kinds[] = {
        {EXPLOSION, "Explosion", "sounds/blast_medium.wav", 28, {1.0f, 0.85f, 0.3f, 1}, {1.0f, 0.35f, 0.05f, 1}, 0.7f},
        {BOSS_EXPLOSION, "BossExplosion", "sounds/blast_large.wav", 70, {1.0f, 0.6f, 1.0f, 1}, {0.7f, 0.1f, 1.0f, 1}, 1.1f},
        {DEBRIS_EXPLOSION, "DebrisExplosion", "sounds/blast_small.wav", 16, {0.7f, 1.0f, 0.95f, 1}, {1.0f, 0.6f, 0.1f, 1}, 0.5f},
    };
    Scene& s = *scene_;
    bool ok = true;
    for (const Kind& k : kinds) {
        GameObject* root = s.CreateObject(k.name);
        Explosion* e = root->AddComponent<Explosion>();
        AudioSource* audio = root->AddComponent<AudioSource>();
        // Sound, fire and smoke all have their automatic start switched off, so loading the
        // template sets off nothing.
        audio->SetPlayOnAwake(false);
        SetAssetField(*audio, "clip", k.sound);

        // The particles are made for a blast of radius 2 (scale 1) and grow with the radius.
        GameObject* fire = Child(s, *root, "Particle");
        ParticleSystem* p = fire->AddComponent<ParticleSystem>();
        p->playOnAwake = false;
        p->duration = 0.1f;
        // With no steady rate, the burst at time 0 supplies all the particles: 28 for the plain
        // explosion.
        p->emissionRate = 0.0f;
        p->bursts = {ParticleBurst{0.0f, k.sparks}};
        p->startLifetime = {k.lifetime * 0.5f, k.lifetime};
        p->startSpeed = {3.0f, 8.0f};
        p->startSize = {0.8f, 1.8f};
        p->startColor = k.hot;
        p->startColor2 = k.cool;
        p->sizeOverLifetime = {1.0f, 2.2f};
        p->colorOverLifetimeEnd = {1.0f, 1.0f, 1.0f, 0.0f};
        p->drag = 2.5f;
        p->shapeRadius = 0.6f;
        p->blend = BlendMode::Additive;
        // Placed under the fire object, so scaling or moving the single entry in
        // `particleTransList` carries the smoke along.
        GameObject* smoke = Child(s, *fire, "Smoke");
        ParticleSystem* sp = smoke->AddComponent<ParticleSystem>();
        sp->playOnAwake = false;
        sp->duration = 0.1f;
        sp->emissionRate = 0.0f;
        // Half as many particles as the fire, 0.05 s later: 14 for the plain explosion. The burst
        // time has to lie within the duration of 0.1 s. The smoke also outlasts the fire, up to
        // 1.12 s against 0.7 s.
        sp->bursts = {ParticleBurst{0.05f, k.sparks / 2}};
        sp->startLifetime = {k.lifetime, k.lifetime * 1.6f};
        sp->startSpeed = {1.0f, 3.0f};
        sp->startSize = {1.2f, 2.4f};
        sp->startColor = {0.35f, 0.33f, 0.32f, 0.8f};
        sp->startColor2 = {0.55f, 0.52f, 0.5f, 0.7f};
        sp->sizeOverLifetime = {1.0f, 2.5f};
        sp->colorOverLifetimeEnd = {1.0f, 1.0f, 1.0f, 0.0f};
        // Negative gravity makes the smoke drift upwards.
        sp->gravityModifier = -0.1f;
        sp->drag = 1.5f;
        sp->shapeRadius = 0.8f;

        // The charge glow: scale 300 on ChargeEffect makes the sphere radius 3.
        GameObject* charge = Child(s, *root, "ChargeEffect");
        // The sphere is one unit across, so 300 * 0.02 gives a diameter of 6.
        GameObject* glow = Child(s, *charge, "Glow", Vec3(0.0f), Vec3(0.02f));
        AddRenderer(*glow, "Sphere", materials_->Get(std::string(EXPLOSION_LOOKS) + "ChargeGlow.json"))->castShadows = false;
        // Saved inactive, so the glow stays hidden until something activates the object.
        charge->SetActive(false);

        // These point at objects within the same tree and must be set before WriteTemplate turns
        // that tree into text.
        e->explosionParticle = p;
        e->particleTransList = {fire};
        e->chargeEffectObj = charge;
        ok = ok && WriteTemplate(k.path, *root, errors);
        s.DestroyImmediate(root);
    }
    return ok;
}

bool ContentBuilder::BuildEffects(std::vector<std::string>& errors) {
    Scene& s = *scene_;
    bool ok = true;
    {
        // Holds only the pulse settings, with no mesh or child objects.
        GameObject* root = s.CreateObject("DefaultTargetBlock");
        TargetBlock* pulse = root->AddComponent<TargetBlock>();
        pulse->fadeColor = {1.0f, 0.15f, 0.1f, 1.0f};
        pulse->duration = 0.5f;
        pulse->easeType = Ease::InSine;
        ok = ok && WriteTemplate("Prefabs/Effects/DefaultTargetBlock", *root, errors);
        s.DestroyImmediate(root);
    }
    // A glowing shell a little larger than the block (a shape no block has) with sparks
    // streaming out of it (motion no block has).
    struct Marker {
        const char* name;
        const char* halo;
        float haloSize;
        Color spark, spark2;
        float rate, speed;
    };
    const Marker markers[] = {
        {"CoreEffect", "CoreHalo.json", 2.0f, {1.0f, 0.9f, 0.2f, 1}, {1.0f, 0.5f, 0.1f, 1}, 24.0f, 2.0f},
        {"BossCoreEffect", "BossCoreHalo.json", 2.4f, {1.0f, 0.3f, 1.0f, 1}, {0.5f, 0.1f, 1.0f, 1}, 40.0f, 3.0f},
    };
    for (const Marker& m : markers) {
        GameObject* root = s.CreateObject(m.name);
        GameObject* halo = Child(s, *root, "Halo", Vec3(0.0f), Vec3(m.haloSize));
        MeshRenderer* r = AddRenderer(*halo, "Sphere", materials_->Get(std::string(EFFECT_LOOKS) + m.halo));
        // A glow should neither darken the block inside it nor show shadows on its own surface.
        r->castShadows = false;
        r->receiveShadows = false;
        GameObject* sparks = Child(s, *root, "Sparks");
        ParticleSystem* p = sparks->AddComponent<ParticleSystem>();
        p->looping = true;
        p->duration = 1.0f;
        // Sparks live at most 0.9 s, so about 22 exist at a rate of 24 and 36 at a rate of 40,
        // both well below the cap of 80.
        p->emissionRate = m.rate;
        p->startLifetime = {0.5f, 0.9f};
        p->startSpeed = {m.speed * 0.6f, m.speed};
        p->startSize = {0.3f, 0.55f};
        p->startColor = m.spark;
        p->startColor2 = m.spark2;
        p->sizeOverLifetime = {1.0f, 0.2f};
        p->colorOverLifetimeEnd = {1.0f, 1.0f, 1.0f, 0.0f};
        p->gravityModifier = -0.2f;
        p->shapeRadius = 0.7f;
        // In world space, sparks already emitted stay where they are when the block moves, which
        // leaves a trail.
        p->simulationSpace = ParticleSpace::World;
        p->blend = BlendMode::Additive;
        p->maxParticles = 80;
        ok = ok && WriteTemplate(std::string("Prefabs/Effects/") + m.name, *root, errors);
        s.DestroyImmediate(root);
    }
    return ok;
}

bool ContentBuilder::BuildUfo(std::vector<std::string>& errors) {
    Scene& s = *scene_;
    GameObject* root = s.CreateObject("UFO");
    UFO* ufo = root->AddComponent<UFO>();
    RigidBody* body = root->AddComponent<RigidBody>();
    // A kinematic body is moved by code and not by forces, so neither gravity nor a hit pushes the
    // UFO about.
    body->SetKinematic(true);
    body->SetUseGravity(false);
    // Takes the radius from the UFO component, so the collider follows that value and has no
    // second copy to keep in step.
    root->AddComponent<SphereCollider>()->SetRadius(ufo->radius);
    AudioSource* hum = root->AddComponent<AudioSource>();
    hum->SetLoop(true);
    hum->SetVolume(0.5f);
    SetAssetField(*hum, "clip", "sounds/ufo_hum.wav");

    const std::string looks = UFO_LOOKS;
    AddRenderer(*Child(s, *root, "Hull", Vec3(0.0f), Vec3(3.0f, 0.7f, 3.0f)), "Sphere", materials_->Get(looks + "Hull.json"));
    AddRenderer(*Child(s, *root, "Dome", Vec3(0.0f, 0.35f, 0.0f), Vec3(1.3f, 1.0f, 1.3f)), "Sphere",
                materials_->Get(looks + "Dome.json"));
    GameObject* lights = Child(s, *root, "Lights");
    for (int i = 0; i < 8; ++i) {
        // Eight lights 45 degrees apart: i = 2 gives 90 degrees and sits at z = 1.35. The hull has
        // a radius of 1.5, so the lights lie just within its rim.
        const float a = static_cast<float>(i) * math::PI * 0.25f;
        AddRenderer(*Child(s, *lights, "Light" + std::to_string(i), Vec3(std::cos(a) * 1.35f, -0.05f, std::sin(a) * 1.35f),
                           Vec3(0.22f)),
                    "Sphere", materials_->Get(looks + "Lights.json"))
            ->castShadows = false;
    }
    GameObject* debris = Child(s, *root, "Debris");
    for (int i = 0; i < DEBRIS_PIECES; ++i) {
        // Six pieces, 60 degrees apart. Each has a body of its own, and unlike the root's it is
        // not made kinematic, so the pieces can fall separately.
        const float a = static_cast<float>(i) * 2.0f * math::PI / DEBRIS_PIECES;
        GameObject* piece = Child(s, *debris, "Piece" + std::to_string(i), Vec3(std::cos(a) * 0.9f, 0.0f, std::sin(a) * 0.9f),
                                  Vec3(0.6f, 0.25f, 0.6f));
        AddRenderer(*piece, "Cube", materials_->Get(looks + "Hull.json"));
        RigidBody* rb = piece->AddComponent<RigidBody>();
        rb->SetMass(0.5f);
        piece->AddComponent<BoxCollider>();
    }
    ufo->debrisParent = debris;
    // Finds the template that BuildExplosions registered earlier in this build.
    ufo->explosionPrefab = Resources::Load(DEBRIS_EXPLOSION);
    AudioSource* down = debris->AddComponent<AudioSource>();
    down->SetPlayOnAwake(false);
    SetAssetField(*down, "clip", "sounds/ufo_down.wav");
    ufo->downAudio = down;
    const bool ok = WriteTemplate(UFO_TEMPLATE, *root, errors);
    s.DestroyImmediate(root);
    return ok;
}

// ---- Buildings ----------------------------------------------------------------------------

namespace {

/// Blocks that take a stronger blast to move sound heavier when a shell knocks them loose.
const char* HitSound(float explosionBlockPower) {
    // The limits belong to the heavier class: 99 is light, 100 is medium and 200 is heavy.
    if (explosionBlockPower < 100.0f) return "sounds/block_hit_light.wav";
    if (explosionBlockPower < 200.0f) return "sounds/block_hit.wav";
    return "sounds/block_hit_heavy.wav";
}

}  // namespace

bool ContentBuilder::BuildBuilding(const BuildingDescription& b, std::vector<std::string>& errors) {
    Scene& s = *scene_;
    const Asset<Material> day = materials_->Get(std::string(BUILDING_LOOKS) + b.name + ".json");
    const Asset<Material> night = materials_->Get(std::string(BUILDING_LOOKS) + "Night" + b.name + ".json");

    GameObject* root = s.CreateObject(b.name);
    // The unit cube scaled to the full size stands for the whole building until Alignment divides
    // it into cells.
    root->transform.SetLocalScale(b.size);
    MeshRenderer* shape = AddRenderer(*root, "Cube", day);
    Building* building = root->AddComponent<Building>();
    building->chainClashRatio = b.chainClashRatio;
    building->instantlyDeleteRatio = b.instantlyDeleteRatio;
    building->getCoinNum = b.getCoinNum;
    building->explosionRatio = b.explosionRatio;
    building->explosionBlockPower = b.explosionBlockPower;
    building->sliceNum = {b.SliceX(), b.SliceY(), b.SliceZ()};
    building->explosionPrefab = Resources::Load(BOSS_EXPLOSION);
    building->haveNightVersion = true;
    AudioSource* hit = root->AddComponent<AudioSource>();
    hit->SetPlayOnAwake(false);
    SetAssetField(*hit, "clip", HitSound(b.explosionBlockPower));
    building->hitAudio = hit;
    // One child for each grid cell, including those a hollow building drops later, because the
    // cells are laid out and addressed as a complete grid first.
    const int cells = b.SliceX() * b.SliceY() * b.SliceZ();
    for (int n = 0; n < cells; ++n) AddRenderer(*s.CreateObject("Cell", root), "Cube", day);

    building->Alignment();
    // The root stands at the building's base: the rise-up ends at height 0 and the grounding
    // ray expects the bottom row on the ground.
    for (const auto& child : root->children())
        child->transform.SetLocalPosition(child->transform.localPosition() + Vec3(0.0f, b.size.y * 0.5f, 0.0f));
    // Must happen between Alignment and Setting: the index formula needs the full grid, while the
    // numbering must see only the blocks that stay, or it would disagree with BlockNumber. In a
    // 3x4x5 grid, cell (1, 2, 3) is child (1 * 4 + 2) * 5 + 3 = 33.
    if (b.hollow) {
        std::vector<GameObject*> inside;
        for (int i = 0; i < b.SliceX(); ++i)
            for (int j = 0; j < b.SliceY(); ++j)
                for (int k = 0; k < b.SliceZ(); ++k)
                    if (!b.Keeps(i, j, k))
                        inside.push_back(root->children()[static_cast<size_t>((i * b.SliceY() + j) * b.SliceZ() + k)].get());
        // Destroyed only after all have been collected, since removing a child shifts the indices
        // of those behind it.
        for (GameObject* go : inside) s.DestroyImmediate(go);
    }
    building->Setting();
    // The cells were created with a renderer only, so the bodies come from the calls above and the
    // mass can be set no earlier.
    for (const auto& child : root->children())
        if (RigidBody* rb = child->GetComponent<RigidBody>()) rb->SetMass(StageLayout::BLOCK_MASS);
    // From here on only the blocks are seen. The hidden renderer stays on the root and is saved
    // with it.
    shape->SetEnabled(false);
    building->buildingHeight = b.size.y;

    // Written before the changes below, because the same objects are then repainted and written
    // again as the night variant.
    bool ok = WriteTemplate(BuildingTemplate(b.name, false), *root, errors);
    // The night variant differs only in its looks, so block numbers and places match.
    root->name = "Night" + b.name;
    shape->sharedMaterial = night;
    for (const auto& child : root->children())
        if (MeshRenderer* r = child->GetComponent<MeshRenderer>()) r->sharedMaterial = night;
    ok = ok && WriteTemplate(BuildingTemplate(b.name, true), *root, errors);
    s.DestroyImmediate(root);
    return ok;
}

// ---- Stages -------------------------------------------------------------------------------

bool ContentBuilder::BuildStage(const StageDescription& d, std::vector<std::string>& errors) {
    // Assembles the full city under one root, marks its target blocks, and lets CreateInstantCity
    // derive a compact stage from it. Only the compact stage is written; the full city is a
    // working copy.
    Scene& s = *scene_;
    const StageLayout l = StageLayout::Of(d, descriptions_);
    GameObject* root = s.CreateObject("AuthoringCity");
    City* city = root->AddComponent<City>();
    city->clearType = d.type;
    // Other stage types get 0 even if the description gives a power.
    city->bossCoreExplosionPower = d.type == City::StageType::BOSS_STAGE ? l.bossCorePower : 0.0f;

    GameObject* plane = Child(s, *root, "Plane", Vec3(l.centre.x, 0.0f, l.centre.z), Vec3(l.groundSize, 1.0f, l.groundSize));
    plane->layer = ProjectSettings::Get().NameToLayer("Ground");
    city->plane = AddRenderer(*plane, "Plane", materials_->Get(std::string(STAGE_LOOKS) + "Ground.json"));
    BoxCollider* ground = plane->AddComponent<BoxCollider>();
    // With a box one unit high, a centre at -0.5 puts its top face at height 0, where the
    // buildings stand.
    ground->SetCenter(Vec3(0.0f, -0.5f, 0.0f));

    GameObject* buildings = Child(s, *root, "Buildings");
    city->buildingsParent = buildings;
    for (size_t i = 0; i < d.buildings.size(); ++i) {
        const StageBuilding& placed = d.buildings[i];
        // The day template is used even for stages seen at night. It is available because
        // BuildBuilding registered it earlier in this build.
        const GameObject* source = Resources::Load(BuildingTemplate(placed.templateName, false));
        if (!source) {
            errors.push_back(d.file + ": /buildings/" + std::to_string(i) + "/template: no template was built");
            // The scene is shared by all stages, so the half-built city is taken out before giving
            // up.
            s.DestroyImmediate(root);
            return false;
        }
        GameObject* go = s.Instantiate(*source, Vec3(placed.position.x, 0.0f, placed.position.y),
                                       math::Euler(0.0f, placed.rotation, 0.0f), buildings);
        // The target loop below finds buildings by this name, so it must equal the name used in
        // the description.
        go->name = d.BuildingName(i);
    }

    GameObject* space = Child(s, *root, "SurvivableSpace", l.centre);
    SurvivableSpace* sphere = space->AddComponent<SurvivableSpace>();
    sphere->radius = l.survivableRadius;
    city->survivableSpace = sphere;

    GameObject* deleteSpace = Child(s, *root, "ShellsDeleteSpace", l.deleteCentre);
    deleteSpace->tag = "ShellsDeleteSpace";
    deleteSpace->layer = ProjectSettings::Get().NameToLayer("ShellsDeleteSpaceAndBackTouchAria");
    BoxCollider* volume = deleteSpace->AddComponent<BoxCollider>();
    volume->SetSize(l.deleteSize);
    // A trigger reports contact without stopping anything, so shells can pass into the volume.
    volume->SetTrigger(true);
    city->ShellsDeleteSpace = volume;

    GameObject* fixed = Child(s, *root, "FixedPoint", l.fixedPoint);
    fixed->transform.SetLocalRotation(l.fixedRotation);
    city->fixedPoint = fixed;
    GameObject* lookdown = Child(s, *root, "LookdownPoint", l.lookdownPoint);
    lookdown->transform.SetLocalRotation(l.lookdownRotation);
    city->lookdownPoint = lookdown;

    // Far scenery: facades on each side behind the city and a skyline strip beyond them.
    GameObject* bg = Child(s, *root, "BgObjParent");
    city->bgObjParent = bg;
    const Asset<Material> facade = materials_->Get(std::string(SKY) + "BgBuilding.json");
    // Starts 25 units behind the far face of the delete volume: with a centre at z = 10 and a
    // depth of 100, that is 10 + 50 + 25 = 85.
    const float far = l.deleteCentre.z + l.deleteSize.z * 0.5f + 25.0f;
    const float heights[] = {14.0f, 22.0f, 11.0f, 18.0f, 26.0f, 15.0f, 20.0f, 12.0f};
    for (int i = 0; i < 8; ++i) {
        // Eight facades, 18 apart and centred on the city, run from -63 to +63 around it. At 12
        // wide they leave gaps of 6. Their depth steps through 0, 6 and 12, and half the height as
        // y puts their feet on the ground.
        const float x = l.centre.x + (static_cast<float>(i) - 3.5f) * 18.0f;
        const float h = heights[i];
        AddRenderer(*Child(s, *bg, "BgBuilding" + std::to_string(i),
                           Vec3(x, h * 0.5f, far + static_cast<float>(i % 3) * 6.0f), Vec3(12.0f, h, 10.0f)),
                    "Cube", facade)
            ->castShadows = false;
    }
    GameObject* skyline = Child(s, *bg, "SkyLine", Vec3(l.centre.x, 30.0f, far + 60.0f), Vec3(400.0f, 1.0f, 60.0f));
    // A quarter turn about x stands the flat plane upright, so its z scale becomes the height of
    // the strip.
    skyline->transform.SetLocalRotation(math::Euler(-90.0f, 0.0f, 0.0f));
    AddRenderer(*skyline, "Plane", materials_->Get(std::string(SKY) + "SkyLine.json"))->castShadows = false;

    // Saved hidden: the UFO's Start must wait for AppearUFO.
    GameObject* ufoSpace = Child(s, *root, "UFO_Space", l.ufoCentre);
    // Done before the UFO is created below, so that it is never placed under an active parent
    // here.
    ufoSpace->SetActive(false);
    UFO_Space* roam = ufoSpace->AddComponent<UFO_Space>();
    roam->activeSpace = l.ufoSize;
    // Relies on BuildUfo having registered the template; Build skips the stages when that step
    // failed.
    const GameObject* ufoTemplate = Resources::Load(UFO_TEMPLATE);
    GameObject* ufoObject = s.Instantiate(*ufoTemplate, ufoSpace);
    ufoObject->name = "UFO";
    UFO* ufo = ufoObject->GetComponent<UFO>();
    // The UFO and its space refer to each other, and both links must exist before the stage is
    // made.
    ufo->space = roam;
    roam->ufo = ufo;
    city->ufo_Space = ufoSpace;

    // Relies on Validate: the building exists once in the stage, its description is known, and the
    // cell has three numbers within the grid. `at` would throw on an unknown name.
    for (const StageTarget& t : d.targets) {
        GameObject* building = nullptr;
        for (const auto& child : buildings->children())
            if (child->name == t.building) building = child.get();
        const BuildingDescription& desc = descriptions_.buildings.at(t.building);
        // The number has to match the name Setting gave the block. In a hollow 3x3x3 building,
        // cell [1, 1, 2] leads to "Block13".
        Transform* block = building ? building->transform.Find("Block" + std::to_string(desc.BlockNumber(t.cell[0], t.cell[1], t.cell[2])))
                                    : nullptr;
        if (BuildingBlock* b = block ? block->gameObject().GetComponent<BuildingBlock>() : nullptr) b->SetTargetBlock();
    }

    // Comes last because it works from the finished city; a target marked after this call would
    // not reach the compact stage.
    City* made = city->CreateInstantCity();
    if (!made) {
        errors.push_back(d.file + ": the compact stage could not be made (see the log)");
        s.DestroyImmediate(root);
        return false;
    }
    GameObject* stage = made->gameObject();
    stage->name = d.name;
    const bool ok = WriteTemplate(StageTemplate(d.name), *stage, errors);
    // The compact stage is an object separate from the authoring root, so both have to be removed
    // before the next stage is built.
    s.DestroyImmediate(stage);
    s.DestroyImmediate(root);
    return ok;
}

}  // namespace tt
