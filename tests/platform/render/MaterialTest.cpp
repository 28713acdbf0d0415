/*
 * Checks which material a renderer draws with, how materials hold and copy their properties, how
 * world bounds follow a transform, and how asset files load or fall back. A renderer uses its
 * shared material until material() is called; that makes a private copy, which drawnMaterial()
 * then returns until SetMaterial drops it. The file tests write small assets under a temporary
 * Resources root, load them by relative path and count the errors logged. That root is global, so
 * their fixture saves and restores it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/Resources.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace tt::test {
namespace {

constexpr Color RED{1, 0, 0, 1};
constexpr Color BLUE{0, 0, 1, 1};

// The scene owns the object, so the returned pointer is good only while the scene lives. The
// material is shared with the caller, not copied.
MeshRenderer* AddBlock(Scene& scene, const std::shared_ptr<Material>& m) {
    auto* r = scene.CreateObject("Block")->AddComponent<MeshRenderer>();
    r->SetMesh(Mesh::Cube());
    r->SetMaterial(m);
    return r;
}

TEST(MaterialTest, AnOwnInstanceChangesWithoutTouchingTheSharedMaterial) {
    Scene scene;
    auto shared = std::make_shared<Material>("Brick");
    shared->color = BLUE;
    MeshRenderer* a = AddBlock(scene, shared);
    MeshRenderer* b = AddBlock(scene, shared);

    // The call itself makes the copy, with the values of that moment (blue). Use drawnMaterial()
    // to look without making one.
    Material* own = a->material();
    own->color = RED;
    EXPECT_EQ(a->material(), own) << "one instance per renderer, made once";
    EXPECT_TRUE(a->hasOwnMaterial());
    EXPECT_EQ(a->drawnMaterial().color, RED);
    EXPECT_EQ(shared->color, BLUE);
    EXPECT_EQ(b->drawnMaterial().color, BLUE);
    EXPECT_EQ(a->sharedMaterial.get(), shared.get()) << "the shared one stays named";

    shared->color = Color::White();
    EXPECT_EQ(b->drawnMaterial().color, Color::White()) << "the shared material is live for its users";
    EXPECT_EQ(a->drawnMaterial().color, RED) << "but not for an instance copied from it";
}

TEST(MaterialTest, SwappingTheMaterialDropsTheOwnCopy) {
    Scene scene;
    auto first = std::make_shared<Material>("A");
    auto target = std::make_shared<Material>("Target");
    target->color = RED;
    MeshRenderer* r = AddBlock(scene, first);
    r->material()->color = BLUE;
    r->SetMaterial(target);
    EXPECT_FALSE(r->hasOwnMaterial());
    // Compares addresses: the renderer draws the target itself, not an equal copy of it.
    EXPECT_EQ(&r->drawnMaterial(), target.get());
    // Red proves the copy was made afresh from the target; a copy left over from the first
    // material would be blue.
    EXPECT_EQ(r->material()->color, RED) << "a new instance copies the new material";
    EXPECT_EQ(target->color, RED);
}

TEST(MaterialTest, ARendererWithoutAMaterialDrawsTheDefaultAndCanStillGetAnInstance) {
    Scene scene;
    auto* r = scene.CreateObject("Bare")->AddComponent<MeshRenderer>();
    EXPECT_EQ(&r->drawnMaterial(), Material::Default().get());
    r->material()->color = RED;
    // The default is one object shared by every renderer without a material, so handing it out for
    // writing would have turned them all red.
    EXPECT_EQ(Material::Default()->color, Color::White());
}

TEST(MaterialTest, MainTextureSwapReachesEveryRendererOfTheMaterial) {
    Scene scene;
    auto skyline = std::make_shared<Material>("Skyline");
    MeshRenderer* a = AddBlock(scene, skyline);
    MeshRenderer* b = AddBlock(scene, skyline);
    auto night = std::make_shared<Texture>(4, 4, "night");
    // This name stands for the mainTexture field. Both renderers refer to the same material, so
    // neither has to be told of the change.
    skyline->SetTexture("_MainTex", night);
    EXPECT_EQ(skyline->mainTexture, night);
    EXPECT_EQ(skyline->GetTexture("_MainTex"), night);
    EXPECT_EQ(a->drawnMaterial().mainTexture, night);
    EXPECT_EQ(b->drawnMaterial().mainTexture, night);
}

TEST(MaterialTest, NamedPropertiesReadBackWhatWasSet) {
    Material m;
    // Some names map to fields, as _Color does to color and _Glossiness to smoothness. Others,
    // such as _RimColor, are kept by name, and one never set reads as black.
    m.SetColor("_Color", RED);
    m.SetColor("_EmissionColor", BLUE);
    m.SetColor("_RimColor", {0.5f, 0.5f, 0.5f, 1});
    m.SetFloat("_Glossiness", 0.8f);
    m.SetFloat("_Cutoff", 0.3f);
    EXPECT_EQ(m.color, RED);
    EXPECT_EQ(m.emission, BLUE);
    EXPECT_FLOAT_EQ(m.smoothness, 0.8f);
    EXPECT_EQ(m.GetColor("_RimColor"), (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_FLOAT_EQ(m.GetFloat("_Cutoff"), 0.3f);
    EXPECT_TRUE(m.HasProperty("_RimColor"));
    EXPECT_FALSE(m.HasProperty("_Nothing"));
    EXPECT_EQ(m.GetColor("_Nothing"), Color::Black());
    auto copy = m.Clone();
    copy->SetColor("_RimColor", RED);
    EXPECT_EQ(m.GetColor("_RimColor"), (Color{0.5f, 0.5f, 0.5f, 1})) << "extra properties are copied, not shared";
}

TEST(MaterialTest, CopiesOfATemplateShareItsMaterialButNotAnInstance) {
    Scene scene;
    auto shared = std::make_shared<Material>("Brick");
    // The template stands outside the scene and is only copied from, so it must outlive both
    // Instantiate calls.
    GameObject original("Template");
    auto* r = original.AddComponent<MeshRenderer>();
    r->SetMaterial(shared);
    GameObject* copy = scene.Instantiate(original);
    auto* cr = copy->GetComponent<MeshRenderer>();
    EXPECT_EQ(cr->sharedMaterial.get(), shared.get());
    cr->material()->color = RED;
    GameObject* second = scene.Instantiate(original);
    // White is the colour a new material starts with: the red went into the first copy's own
    // instance and reached neither the template nor the shared material.
    EXPECT_EQ(second->GetComponent<MeshRenderer>()->drawnMaterial().color, Color::White());
}

// World bounds of renderers that are moved, turned and scaled.
TEST(MaterialTest, BoundsOfRotatedAndScaledRenderers) {
    // The position, angles and scale are local to the parent; centre and size are the expected
    // world box, which stays aligned to the world axes.
    struct Case {
        const char* name;
        Vec3 parentScale;
        Vec3 position;
        Vec3 euler;
        Vec3 scale;
        Vec3 centre;
        Vec3 size;
    };
    const float r2 = std::sqrt(2.0f);
    // Scale applies before rotation, so a cube stretched to 2 along x and turned 90 degrees is 2
    // long in z. At 45 degrees the unit square spans its diagonal, 1.414. Under a parent scaled by
    // 2, position 1 becomes 2 and size (1, 3, 1) becomes (2, 6, 2).
    const Case cases[] = {
        {"unit cube", {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}},
        {"moved and stretched", {1, 1, 1}, {3, 4, 5}, {0, 0, 0}, {2, 1, 0.5f}, {3, 4, 5}, {2, 1, 0.5f}},
        {"stretched, turned a quarter about y", {1, 1, 1}, {0, 0, 0}, {0, 90, 0}, {2, 1, 1}, {0, 0, 0}, {1, 1, 2}},
        {"turned 45 degrees about y", {1, 1, 1}, {0, 0, 0}, {0, 45, 0}, {1, 1, 1}, {0, 0, 0}, {r2, 1, r2}},
        {"child of a scaled parent", {2, 2, 2}, {1, 0, 0}, {0, 0, 0}, {1, 3, 1}, {2, 0, 0}, {2, 6, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        GameObject* parent = scene.CreateObject("Parent");
        parent->transform.SetLocalScale(c.parentScale);
        GameObject* go = scene.CreateObject("Block", parent);
        go->transform.SetLocalPosition(c.position);
        go->transform.SetLocalEulerAngles(c.euler);
        go->transform.SetLocalScale(c.scale);
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetMesh(Mesh::Cube());
        Bounds b = r->bounds();
        EXPECT_NEAR(glm::length(b.center - c.centre), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(b.size - c.size), 0.0f, 1e-4f) << b.size.x << " " << b.size.y << " " << b.size.z;
    }
}

TEST(MaterialTest, BoundsHoldEveryCornerOfATurnedMeshAndNothingMore) {
    Scene scene;
    GameObject* go = scene.CreateObject("Block");
    go->transform.SetPosition({1, 2, 3});
    go->transform.SetEulerAngles({30, 70, 15});
    go->transform.SetLocalScale({1, 2, 0.5f});
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetMesh(Mesh::Cube());
    Bounds b = r->bounds();
    // Starts inside out, so the first vertex replaces both ends. The loop finds the box by brute
    // force, and comparing both corners catches a box that is too large as well as one that is too
    // small.
    Vec3 lo(1e9f), hi(-1e9f);
    for (const MeshVertex& v : Mesh::Cube()->vertices) {
        Vec3 w = go->transform.TransformPoint(v.position);
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    EXPECT_NEAR(glm::length(b.min() - lo), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(b.max() - hi), 0.0f, 1e-4f);
}

TEST(MaterialTest, ARendererWithoutAMeshHasAnEmptyBoxAtItsPosition) {
    Scene scene;
    GameObject* go = scene.CreateObject("Empty");
    go->transform.SetPosition({4, 5, 6});
    auto* r = go->AddComponent<MeshRenderer>();
    EXPECT_EQ(r->bounds(), Bounds(Vec3(4, 5, 6), Vec3(0.0f)));
}

class MaterialFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files.
        dir = std::filesystem::temp_directory_path() / ("tt-material-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "materials");
        // Has to be read before SetRoot replaces it, or TearDown would restore the temporary
        // directory.
        oldRoot = Resources::root();
        Resources::SetRoot(dir.string());
    }
    void TearDown() override {
        Resources::SetRoot(oldRoot);
        std::filesystem::remove_all(dir);
    }
    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement and a load can follow at once.
        std::ofstream(dir / "materials" / name) << text;
    }
    std::filesystem::path dir;
    std::string oldRoot;
};

TEST_F(MaterialFileTest, LoadsItsKeysAndSharesOneMaterialPerPath) {
    Write("Brick.mat.json", R"({"color": [0.8, 0.3, 0.2, 1], "smoothness": 0.4, "emission": [0.1, 0, 0],
                                "tiling": [4, 2], "blend": "alpha"})");
    auto m = Material::LoadAsset("materials/Brick.mat.json");
    EXPECT_EQ(m->color, (Color{0.8f, 0.3f, 0.2f, 1}));
    EXPECT_FLOAT_EQ(m->smoothness, 0.4f);
    // The file gives only three numbers for the emission; the alpha left out becomes 1.
    EXPECT_EQ(m->emission, (Color{0.1f, 0, 0, 1}));
    EXPECT_EQ(m->mainTextureScale, Vec2(4, 2));
    EXPECT_EQ(m->blend, BlendMode::Alpha);
    // Compares pointers: a second load of the path returns the same object, so a change to it
    // reaches every user.
    EXPECT_EQ(Material::LoadAsset("materials/Brick.mat.json"), m) << "renderers naming the file share it";
}

TEST(MaterialTest, ATextureSwappedIntoATiledMaterialRepeats) {
    Material tiled("Facade");
    // Set before the texture, because SetTexture looks at the tiling when it decides whether to
    // make the texture repeat.
    tiled.mainTextureScale = Vec2(2, 4);
    auto night = std::make_shared<Texture>(4, 4, "Night");
    ASSERT_FALSE(night->repeat);
    tiled.SetTexture("_MainTex", night);
    // The flag sits on the texture, not the material, so it changes for everyone who holds that
    // texture. Clamped, a 2 by 4 tiling would show the picture once and smear its edge over the
    // rest.
    EXPECT_TRUE(night->repeat);

    Material plain("Sign");
    auto sign = std::make_shared<Texture>(4, 4, "Sign");
    plain.SetTexture("_MainTex", sign);
    EXPECT_FALSE(sign->repeat) << "an untiled face keeps its clamped edges";
    // Null is a valid argument and takes the texture off.
    tiled.SetTexture("_MainTex", nullptr);
    EXPECT_FALSE(tiled.mainTexture);
}

TEST_F(MaterialFileTest, BadValuesAreLoggedWithFileAndKeyAndKeepTheirDefaults) {
    // Each key is wrong in its own way: wrong type, out of range, unknown name, missing file,
    // unknown key. One bad key must not stop the others from being read.
    Write("Bad.mat.json", R"({"color": "red", "smoothness": 7, "shader": "Toon", "mainTexture": "textures/none.png",
                              "glow": 1})");
    log::ScopedLogCapture capture;
    auto m = Material::LoadAsset("materials/Bad.mat.json");
    EXPECT_EQ(m->color, Color::White());
    // The 7 is refused, not clamped to the nearest allowed value. Comparing with a fresh Material
    // keeps the default's number out of the test.
    EXPECT_FLOAT_EQ(m->smoothness, Material().smoothness);
    EXPECT_EQ(m->shader, MaterialShader::Lit);
    EXPECT_EQ(capture.Count(log::Level::Error, "materials/Bad.mat.json: \"color\""), 1);
    EXPECT_EQ(capture.Count(log::Level::Error, "\"smoothness\""), 1);
    EXPECT_EQ(capture.Count(log::Level::Error, "\"shader\""), 1);
    EXPECT_EQ(capture.Count(log::Level::Error, "unknown key \"glow\""), 1);
    // A missing picture: named in the log, and a checker so the surface is visibly wrong.
    EXPECT_EQ(capture.Count(log::Level::Error, "textures/none.png"), 1);
    ASSERT_TRUE(m->mainTexture);
    EXPECT_EQ(m->mainTexture->GetPixel(0, 0), Texture::Checker()->GetPixel(0, 0));
    EXPECT_EQ(m->mainTexture->width, Texture::Checker()->width);
}

TEST_F(MaterialFileTest, AMissingOrBrokenFileGivesAMagentaStandIn) {
    Write("Broken.mat.json", "{ not json");
    log::ScopedLogCapture capture;
    for (const char* path : {"materials/Missing.mat.json", "materials/Broken.mat.json"}) {
        auto m = Material::LoadAsset(path);
        ASSERT_TRUE(m) << path;
        EXPECT_EQ(m->color, (Color{1, 0, 1, 1})) << path;
        // One capture serves both passes; counting by path keeps the two errors apart.
        EXPECT_EQ(capture.Count(log::Level::Error, path), 1) << path;
    }
}

TEST_F(MaterialFileTest, TexturesAndMeshesThatCannotBeLoadedStandInVisibly) {
    std::ofstream(dir / "garbage.png") << "not a png";
    // A JSON file in place of a picture describes a texture to draw into, so no pixel data is
    // needed.
    std::ofstream(dir / "target.json") << R"({"renderTarget": true, "width": 64, "height": 32})";
    log::ScopedLogCapture capture;
    auto garbage = Texture::LoadAsset("garbage.png");
    EXPECT_EQ(garbage->width, Texture::Checker()->width);
    EXPECT_EQ(capture.Count(log::Level::Error, "garbage.png"), 1);
    auto target = Texture::LoadAsset("target.json");
    EXPECT_TRUE(target->isRenderTarget);
    EXPECT_EQ(target->width, 64);
    EXPECT_EQ(target->height, 32);
    EXPECT_EQ(Texture::LoadAsset("target.json"), target) << "a camera and an image naming it share it";
    auto mesh = Mesh::LoadAsset("meshes/Statue.obj");
    EXPECT_EQ(mesh, Mesh::Cube());
    EXPECT_EQ(capture.Count(log::Level::Error, "meshes/Statue.obj"), 1);
    // Nothing was written under this name: the builtin/ prefix picks a ready-made mesh and not a
    // file.
    EXPECT_EQ(Mesh::LoadAsset("builtin/Sphere"), Mesh::Sphere());
}

TEST_F(MaterialFileTest, PngRoundTripKeepsPixelsAndRowOrder) {
    // Unequal sides and two marks in opposite corners show up mistakes that a square would hide:
    // with the rows flipped, red would come back at (0, 1).
    Texture t(3, 2, "t");
    t.SetPixel(0, 0, RED);          // bottom left
    t.SetPixel(2, 1, BLUE);         // top right
    ASSERT_TRUE(t.SavePng((dir / "t.png").string()));
    auto back = Texture::LoadFile((dir / "t.png").string());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetPixel(0, 0), RED);
    EXPECT_EQ(back->GetPixel(2, 1), BLUE);
    // A pixel never set comes back fully transparent, so alpha survives the file too.
    EXPECT_EQ(back->GetPixel(1, 0), Color::Clear());
}

}  // namespace
}  // namespace tt::test
