/*
 * Builds a self-running show scene entirely in code. BuildDemoScene sets the sky and fog, then
 * places cameras, sun, ground, towers, cannon, skyline and trees, using Block and Tower for the
 * solid parts, and returns points whose colours can be checked. From then on DemoDirector keeps
 * the scene alive: it sets the blast off again at one spot after another and adds the side
 * camera's picture to the 2D overlay every frame. The builder hands the blast and the render
 * target to the director, so both are created before it.
 */
#include "app/DemoScene.h"
#include "app/UiDemo.h"

#include <array>
#include <cmath>
#include <memory>

#include "platform/render/Camera.h"
#include "platform/render/DrawList2D.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Screen.h"

namespace tt::app {
namespace {

// Serves as the side of the render target and, scaled by the window width, as the side of the quad
// that shows it, so at the reference width one texel falls on one pixel.
constexpr int PICTURE_SIZE = 300;  // the corner view, in pixels of the reference screen

// Makes a new material on each call; callers keep the pointer and give it to many blocks instead
// of calling this per block.
std::shared_ptr<Material> Lit(const char* name, Color c, float smoothness = 0.25f) {
    auto m = std::make_shared<Material>(name);
    m->color = c;
    m->smoothness = smoothness;
    return m;
}

/// Grass: soft noise with faint tile lines, tiled across the ground.
std::shared_ptr<Texture> GrassTexture() {
    constexpr int SIZE = 128;
    auto t = std::make_shared<Texture>(SIZE, SIZE, "DemoGrass");
    uint32_t seed = 12345;
    // A linear congruential generator with a fixed start, so the texture is the same in every run;
    // the unsigned product wraps by definition. The low eight bits, the least random ones, are
    // dropped, and the other 24 divided by 2^24 give a value from 0 up to but not including 1.
    auto noise = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1 << 24);
    };
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            float n = 0.9f + 0.1f * noise();
            // One row and one column are enough, since the repeating neighbour tile supplies the
            // opposite edges. The line's 0.88 is just darker than the noise, which stays between
            // 0.9 and 1.0.
            bool line = x == 0 || y == 0;
            float k = line ? 0.88f : n;
            t->SetPixel(x, y, {k, k, k, 1});
        }
    t->repeat = true;
    t->mipmaps = true;
    return t;
}

// Position and size are local to the parent; with a null parent they are world values. The size is
// applied as a scale of the mesh, so it also deforms spheres and cylinders.
GameObject* Block(Scene& scene, GameObject* parent, const Vec3& at, const Vec3& size,
                  const std::shared_ptr<Material>& material, const std::shared_ptr<Mesh>& mesh = Mesh::Cube()) {
    GameObject* go = scene.CreateObject("Block", parent);
    go->transform.SetLocalPosition(at);
    go->transform.SetLocalScale(size);
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetMesh(mesh);
    r->SetMaterial(material);
    return go;
}

/// A tower of `levels` layers of 2x2 blocks, alternating two materials per layer.
void Tower(Scene& scene, const char* name, const Vec3& base, int levels, const std::shared_ptr<Material>& a,
           const std::shared_ptr<Material>& b) {
    GameObject* tower = scene.CreateObject(name);
    tower->transform.SetPosition(base);
    for (int y = 0; y < levels; ++y)
        for (int i = 0; i < 4; ++i) {
            // i % 2 picks the column along x and i / 2 the row along z, both half a unit off the
            // tower's axis, and the half in y puts layer 0 on the base. Block 1 of layer 1 is
            // centred at (0.5, 1.5, -0.5).
            Vec3 at(static_cast<float>(i % 2) - 0.5f, static_cast<float>(y) + 0.5f, static_cast<float>(i / 2) - 0.5f);
            // Blocks of 0.97 on a grid of 1 leave a gap of 0.03. An odd y + i takes a, an even one
            // b: layer 0 has a at blocks 1 and 3, layer 1 at blocks 0 and 2.
            Block(scene, tower, at, Vec3(0.97f), (y + i) % 2 ? a : b);
        }
}

// Common start for the parts of the blast: no steady emission, no looping and no start of its own,
// so particles come only from the bursts the caller adds.
ParticleSystem* Emitter(GameObject* go) {
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->Stop(false, true);  // it started on creation; the director sets it off
    ps->playOnAwake = false;
    ps->emissionRate = 0;
    ps->looping = false;
    return ps;
}

/// A blast: the flash on the root, sparks, smoke and debris as its children.
GameObject* Blast(Scene& scene) {
    GameObject* root = scene.CreateObject("Blast");
    // The flash has to sit on the root: DemoDirector fetches one ParticleSystem from this object
    // and makes its IsAlive and Play calls on that one, not on the children.
    ParticleSystem* flash = Emitter(root);
    flash->duration = 0.2f;
    flash->bursts = {{0.0f, 12}};
    flash->startLifetime = {0.3f, 0.55f};
    flash->startSpeed = {0.5f, 2.0f};
    flash->startSize = {1.4f, 2.4f};
    flash->startColor = {1.0f, 0.75f, 0.35f, 0.55f};
    flash->startColor2 = {1.0f, 0.45f, 0.12f, 0.45f};
    flash->sizeOverLifetime = {0.6f, 1.6f};
    // The end colour has alpha 0, as for the sparks and the smoke, so that the particles fade out
    // rather than vanish at the end of their life.
    flash->colorOverLifetimeEnd = {1, 0.4f, 0.1f, 0};
    flash->blend = BlendMode::Additive;

    ParticleSystem* sparks = Emitter(scene.CreateObject("Sparks", root));
    sparks->duration = 0.2f;
    sparks->bursts = {{0.0f, 60}};
    sparks->startLifetime = {0.6f, 1.2f};
    sparks->startSpeed = {5.0f, 10.0f};
    sparks->startSize = {0.12f, 0.25f};
    sparks->startColor = {1.0f, 0.9f, 0.5f, 1};
    sparks->startColor2 = {1.0f, 0.6f, 0.2f, 1};
    sparks->gravityModifier = 1.0f;
    sparks->drag = 0.8f;
    sparks->colorOverLifetimeEnd = {1, 0.3f, 0.1f, 0};
    sparks->blend = BlendMode::Additive;

    ParticleSystem* smoke = Emitter(scene.CreateObject("Smoke", root));
    smoke->duration = 0.4f;
    // The second burst comes 0.15 after the first, inside the duration of 0.4. Its longest-lived
    // puffs last until 0.15 + 2.6 = 2.75 seconds, longer than any other part of the blast.
    smoke->bursts = {{0.0f, 18}, {0.15f, 10}};
    smoke->startLifetime = {1.6f, 2.6f};
    smoke->startSpeed = {0.6f, 1.8f};
    smoke->startSize = {1.2f, 2.0f};
    smoke->startRotation = {0, 360};
    smoke->rotationSpeed = {-30, 30};
    smoke->startColor = {0.45f, 0.43f, 0.42f, 0.75f};
    smoke->startColor2 = {0.65f, 0.63f, 0.60f, 0.6f};
    smoke->sizeOverLifetime = {0.7f, 2.2f};
    smoke->colorOverLifetimeEnd = {1, 1, 1, 0};
    // A slightly negative gravity lets the smoke drift upwards while sparks and debris, at 1.0,
    // fall.
    smoke->gravityModifier = -0.05f;
    smoke->drag = 0.6f;

    ParticleSystem* debris = Emitter(scene.CreateObject("Debris", root));
    debris->duration = 0.2f;
    debris->bursts = {{0.0f, 24}};
    debris->shape = ParticleShape::Hemisphere;
    debris->startLifetime = {1.2f, 1.8f};
    debris->startSpeed = {4.0f, 8.0f};
    debris->startSize = {0.15f, 0.3f};
    debris->startRotation = {0, 360};
    debris->rotationSpeed = {-400, 400};
    debris->startColor = {0.55f, 0.25f, 0.18f, 1};
    debris->startColor2 = {0.35f, 0.33f, 0.32f, 1};
    debris->gravityModifier = 1.0f;
    // Plain white leaves the start colours as they are, so the debris shows as solid chips.
    debris->texture.ptr = Texture::White();
    return root;
}

/// Sets the blast off again at the next tower top whenever the last one has died down, and
/// shows the second camera's picture in the top right corner.
class DemoDirector : public Component {
    TT_COMPONENT(DemoDirector)
public:
    // Looked up again in every Update, which does nothing while it yields null.
    Ref<GameObject> blast;
    std::array<Vec3, 3> spots{};
    // The same texture the side camera renders into; null switches the corner view off.
    std::shared_ptr<Texture> picture;
    // Grows with each blast and is never wrapped; the modulo at its use turns it into an index.
    size_t next = 0;

    void Update() override {
        GameObject* b = blast.get();
        if (!b) return;
        auto* ps = b->GetComponent<ParticleSystem>();
        // Waiting for the last particles keeps two blasts from overlapping, as there is only one
        // set of systems to play.
        if (ps && !ps->IsAlive(true)) {
            // Moved before Play, so the new particles are born at the new spot. The order is spots
            // 0, 1, 2 and then 0 again.
            b->transform.SetPosition(spots[next++ % spots.size()]);
            ps->Play();
        }
    }

    void LateUpdate() override {
        if (!picture || !scene()) return;
        DrawList2D& list = scene()->System<Overlay2D>().list;
        // The scale follows the width alone, so the picture stays square in any window shape: at
        // twice the reference width it is 600 pixels wide with a margin of 72.
        float s = static_cast<float>(Screen::width()) / Screen::REFERENCE_WIDTH;
        float size = PICTURE_SIZE * s, margin = 36 * s, border = 8 * s;
        // y grows upwards in the overlay, so measuring back from the height puts the quad at the
        // top.
        Vec2 lo(static_cast<float>(Screen::width()) - margin - size, static_cast<float>(Screen::height()) - margin - size);
        // The white frame goes into the list before the picture, which then covers all of it but
        // the 8-unit border.
        Quad(list, lo - Vec2(border), lo + Vec2(size + border), {1, 1, 1, 0.9f}, nullptr);
        Quad(list, lo, lo + Vec2(size), Color::White(), picture);
    }

private:
    // Appends one rectangle as two triangles with a draw command of its own. Indices count from
    // the start of the shared vertex list: with 8 vertices already there, the six are 8, 9, 10, 8,
    // 10, 11.
    static void Quad(DrawList2D& list, Vec2 lo, Vec2 hi, Color c, std::shared_ptr<Texture> tex) {
        auto first = static_cast<uint32_t>(list.vertices.size());
        list.vertices.push_back({{lo.x, lo.y}, {0, 0}, c});
        list.vertices.push_back({{hi.x, lo.y}, {1, 0}, c});
        list.vertices.push_back({{hi.x, hi.y}, {1, 1}, c});
        list.vertices.push_back({{lo.x, hi.y}, {0, 1}, c});
        DrawCommand2D cmd;
        cmd.texture = std::move(tex);
        // Read before the insert below, because it has to point at the first of this quad's own
        // indices.
        cmd.firstIndex = static_cast<uint32_t>(list.indices.size());
        cmd.indexCount = 6;
        list.indices.insert(list.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
        list.commands.push_back(cmd);
    }
};

}  // namespace

// Meant for one call per scene: it looks for no existing objects, so a second call would add
// everything again.
DemoLandmarks BuildDemoScene(Scene& scene) {
    RenderSettings& settings = scene.System<RenderSettings>();
    auto sky = std::make_shared<Material>("DemoSky");
    sky->shader = MaterialShader::SkyGradient;
    sky->skyTop = {0.16f, 0.42f, 0.84f, 1};
    sky->skyHorizon = {0.74f, 0.86f, 0.97f, 1};
    sky->skyBottom = {0.50f, 0.56f, 0.62f, 1};
    settings.skybox = sky;
    settings.ambientIntensity = 0.55f;
    settings.reflectionIntensity = 1.0f;
    settings.fog = true;
    // Fog in the colour of the horizon lets distant objects melt into the sky without an edge.
    settings.fogColor = sky->skyHorizon;
    settings.fogDensity = 0.0075f;

    const Vec3 eye(0.0f, 12.5f, -19.0f), look(0.0f, 3.2f, 6.0f);
    GameObject* camObj = scene.CreateObject("Main Camera");
    camObj->tag = "MainCamera";
    camObj->transform.SetPosition(eye);
    // LookRotation takes a direction, not a point, hence the difference.
    camObj->transform.SetRotation(math::LookRotation(look - eye));
    auto* cam = camObj->AddComponent<Camera>();
    cam->fieldOfView = 52.0f;
    // Must reach past the skyline, whose last row stands at z = 138, which is 157 ahead of this
    // camera.
    cam->farClipPlane = 400.0f;

    GameObject* sunObj = scene.CreateObject("Sun");
    sunObj->transform.SetRotation(math::Euler(50.0f, -38.0f, 0.0f));
    auto* sun = sunObj->AddComponent<Light>();
    sun->intensity = 1.15f;
    sun->shadowStrength = 0.8f;

    auto grass = Lit("Grass", {0.42f, 0.66f, 0.30f, 1}, 0.05f);
    grass->mainTexture = GrassTexture();
    grass->mainTextureScale = Vec2(60.0f);
    GameObject* ground = Block(scene, nullptr, {0, 0, 30}, {240, 1, 240}, grass, Mesh::Plane());
    ground->GetComponent<MeshRenderer>()->castShadows = false;
    auto plaza = Lit("Plaza", {0.80f, 0.78f, 0.74f, 1}, 0.1f);
    // Centred at half its thickness, the slab rests on the ground and its top lies at 0.1, the
    // base height given to the towers below. Being raised also keeps it from flickering against
    // the ground; the road is laid the same way.
    Block(scene, nullptr, {0, 0.05f, 6}, {15, 0.1f, 13}, plaza)->GetComponent<MeshRenderer>()->castShadows = false;
    auto road = Lit("Road", {0.36f, 0.37f, 0.40f, 1}, 0.15f);
    Block(scene, nullptr, {0, 0.03f, -3.2f}, {60, 0.06f, 3}, road)->GetComponent<MeshRenderer>()->castShadows = false;

    auto brick = Lit("Brick", {0.78f, 0.30f, 0.22f, 1});
    auto brickLight = Lit("BrickLight", {0.88f, 0.47f, 0.33f, 1});
    auto sand = Lit("Sand", {0.94f, 0.81f, 0.56f, 1});
    auto slate = Lit("Slate", {0.30f, 0.45f, 0.72f, 1}, 0.45f);
    Tower(scene, "TowerLeft", {-4.6f, 0.1f, 3.0f}, 6, brick, brickLight);
    // Ten layers on a base of 0.1 end at 10.1, so the target block, centred at 10.6 over the same
    // x and z, stands in the middle of this roof. Changing the levels means moving the target and
    // the blast spot too.
    Tower(scene, "TowerMiddle", {-0.9f, 0.1f, 6.5f}, 10, sand, brickLight);
    Tower(scene, "TowerRight", {3.0f, 0.1f, 2.5f}, 5, slate, sand);
    Tower(scene, "TowerBackLeft", {-4.0f, 0.1f, 9.5f}, 4, slate, brickLight);
    Tower(scene, "TowerBackRight", {4.4f, 0.1f, 8.5f}, 8, brick, sand);

    // A marked target: its own material, so its glow touches no other block.
    GameObject* target = Block(scene, nullptr, {-0.9f, 10.6f, 6.5f}, Vec3(0.97f), sand);
    // The changes go through the renderer's material() and not through sand, which three of the
    // towers use as well.
    Material* own = target->GetComponent<MeshRenderer>()->material();
    own->color = {1.0f, 0.78f, 0.15f, 1};
    own->emission = {0.30f, 0.18f, 0.0f, 1};

    // The cannon at the foot of the picture, aiming at the city.
    auto steel = Lit("Steel", {0.24f, 0.26f, 0.30f, 1}, 0.7f);
    GameObject* cannon = scene.CreateObject("Cannon");
    cannon->transform.SetPosition({0.0f, 0.06f, -6.5f});
    Block(scene, cannon, {0, 0.25f, 0}, {2.0f, 0.5f, 2.0f}, steel, Mesh::Cylinder());
    Block(scene, cannon, {0, 0.8f, 0}, {1.3f, 1.3f, 1.3f}, steel, Mesh::Sphere());
    GameObject* barrel = Block(scene, cannon, {0, 1.25f, 0.55f}, {0.5f, 1.8f, 0.5f}, steel, Mesh::Cylinder());
    // The cylinder stands along y; turning it 60 degrees about x leans it towards larger z, where
    // the towers are, and leaves it 30 degrees above the horizontal.
    barrel->transform.SetLocalRotation(math::Euler(60.0f, 0.0f, 0.0f));

    // A far skyline for depth.
    auto haze = Lit("Skyline", {0.64f, 0.72f, 0.82f, 1}, 0.0f);
    for (int i = 0; i < 18; ++i) {
        // From -90 to 88.5 in steps of 10.5, which leaves 2.5 between blocks 8 wide.
        float x = -90.0f + static_cast<float>(i) * 10.5f;
        // An uneven outline without random numbers: the remainder runs 0, 2, 4, 1, 3 and repeats,
        // giving heights of 8, 16, 24, 12 and 20.
        float h = 8.0f + static_cast<float>((i * 7) % 5) * 4.0f;
        // Half the height as centre stands each block on the ground, and i % 3 staggers them over
        // rows at z = 120, 129 and 138.
        Block(scene, nullptr, {x, h * 0.5f, 120.0f + static_cast<float>(i % 3) * 9.0f}, {8.0f, h, 8.0f}, haze);
    }

    // Trees along the road and around the plaza.
    auto leaves = Lit("Leaves", {0.22f, 0.52f, 0.26f, 1}, 0.1f);
    auto bark = Lit("Bark", {0.45f, 0.30f, 0.18f, 1}, 0.05f);
    const Vec3 trees[] = {{-8.5f, 0, -1.2f}, {-6.0f, 0, -1.4f}, {6.5f, 0, -1.3f}, {9.0f, 0, -1.0f},
                          {-9.0f, 0, 5.0f},  {-9.5f, 0, 10.0f}, {9.2f, 0, 4.0f},  {9.8f, 0, 11.0f},
                          {-7.5f, 0, 15.0f}, {7.0f, 0, 15.5f},  {0.5f, 0, 16.5f}, {-11.0f, 0, -5.0f},
                          {11.5f, 0, -5.5f}};
    for (size_t i = 0; i < std::size(trees); ++i) {
        // Three sizes in turn, 1.0, 1.25 and 1.5; trunk and crown both scale with h and so keep
        // their proportions.
        float h = 1.0f + 0.25f * static_cast<float>(i % 3);
        Block(scene, nullptr, trees[i] + Vec3(0, 0.4f * h, 0), {0.25f, 0.8f * h, 0.25f}, bark, Mesh::Cylinder());
        Block(scene, nullptr, trees[i] + Vec3(0, 1.6f * h, 0), {1.3f * h, 1.9f * h, 1.3f * h}, leaves, Mesh::Cone());
    }

    GameObject* blast = Blast(scene);
    blast->transform.SetLocalScale(Vec3(1.2f));

    // The second camera films the towers from the side into a picture the overlay shows.
    auto picture = Texture::CreateRenderTarget(PICTURE_SIZE, PICTURE_SIZE, "DemoPicture");
    GameObject* sideObj = scene.CreateObject("Side Camera");
    sideObj->transform.SetPosition({17.0f, 10.0f, -6.0f});
    // The camera's position is repeated inside the direction, so both copies have to change
    // together.
    sideObj->transform.SetRotation(math::LookRotation(Vec3(0.0f, 4.0f, 6.0f) - Vec3(17.0f, 10.0f, -6.0f)));
    auto* side = sideObj->AddComponent<Camera>();
    side->fieldOfView = 45.0f;
    side->targetTexture.ptr = picture;

    GameObject* directorObj = scene.CreateObject("Demo");
    auto* director = directorObj->AddComponent<DemoDirector>();
    director->blast = blast;
    // One spot for each of three towers, back right, middle and left: 0.1 to 0.2 above the roof
    // and about one unit nearer the main camera than the tower's axis, so that the tower does not
    // hide the blast.
    director->spots = {Vec3(4.4f, 8.3f, 7.4f), Vec3(-0.9f, 10.2f, 5.4f), Vec3(-4.6f, 6.3f, 2.0f)};
    director->picture = picture;

    DemoLandmarks marks;
    // Front faces: the left tower is brick all through; on the right one, layer 1's left
    // front block is slate.
    marks.redBlock = Vec3(-4.6f + 0.5f, 0.1f + 2.5f, 3.0f - 0.99f);
    // Block 0 of layer 1 has an odd y + i and so takes the tower's first material, slate. Its
    // front face lies 0.5 + 0.485 = 0.985 before the axis, and 0.99 puts the point a hair in front
    // of it.
    marks.blueBlock = Vec3(3.0f - 0.5f, 0.1f + 1.5f, 2.5f - 0.99f);
    // The road ends at z = -3.2 + 1.5 = -1.7 and the plaza begins at 6 - 6.5 = -0.5, so -1.1 is
    // the middle of the strip between them.
    marks.ground = Vec3(-3.0f, 0.0f, -1.1f);
    BuildUiDemo(scene);  // the 2D layer on top: a button, a slider, rich text, gauges
    return marks;
}

}  // namespace tt::app
