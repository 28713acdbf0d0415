/*
 * Turns the registered renderers, cameras, lights and particle systems into one RenderFrame and
 * hands it to the backend. BuildFrame clears the frame and fills in the lighting first, because
 * the shadow pass reads the light from it; the shadow casters and then the sorted cameras follow.
 * Meshes that pass a pass's tests are grouped into buckets, and AddBatches lays each bucket's
 * matrices side by side so one call can draw them. The passes share keys_, bucketIndex_, visible_
 * and counts_ as scratch space. The frame points at meshes and materials without owning them, so
 * they must outlive its use.
 */
#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <array>

#include "platform/render/Camera.h"
#include "platform/render/DrawList2D.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Screen.h"

namespace tt {
namespace {

// Shared by the render systems of all scenes and not owned: whoever sets a backend keeps it alive
// while it is set.
RenderBackend* g_backend = nullptr;

// Scales the colour and leaves alpha as it is.
Color Scale(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

Color Average(std::initializer_list<Color> colors) {
    Color sum{0, 0, 0, 0};
    for (const Color& c : colors) sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
    return Scale(sum, 1.0f / static_cast<float>(colors.size()));
}

/// The six planes of a GL view-projection, pointing inwards (unnormalised).
std::array<Vec4, 6> FrustumPlanes(const Mat4& m) {
    // glm stores columns, so a row is gathered across all four of them.
    auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // A point is inside when -w <= x <= w, and likewise for y and z. The left side, x + w >= 0, is
    // the dot product with r3 + r0; the rest follow as right, bottom, top, near and far.
    return {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

// The planes are unnormalised, so the radius is multiplied by the normal's length instead. A
// sphere near a corner of the frustum can pass although it is outside, which costs a draw but
// loses nothing visible.
bool SphereOutside(const std::array<Vec4, 6>& planes, const Vec3& c, float radius) {
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), c) + p.w < -radius * glm::length(Vec3(p))) return true;
    return false;
}

/// The light's orthographic box around `box`, snapped to whole texels so shadows of still
/// objects do not shimmer while others move.
Mat4 ShadowViewProjection(const Vec3& lightDir, const Bounds& box, float& texelWorld) {
    Vec3 f = math::Normalized(lightDir);
    // A light shining almost straight up or down is nearly parallel to UP, and their cross product
    // would be close to zero and have no usable direction.
    Vec3 hint = std::abs(f.y) < 0.99f ? math::UP : math::FORWARD;
    Vec3 r = glm::normalize(glm::cross(hint, f));
    Vec3 u = glm::cross(f, r);
    Vec3 lo(1e30f), hi(-1e30f);
    Vec3 bmin = box.min(), bmax = box.max();
    for (int i = 0; i < 8; ++i) {
        Vec3 p((i & 1) ? bmax.x : bmin.x, (i & 2) ? bmax.y : bmin.y, (i & 4) ? bmax.z : bmin.z);
        // The corner measured along the light's own axes, so lo and hi end up as the box's extent
        // seen from the light.
        Vec3 l(glm::dot(r, p), glm::dot(u, p), glm::dot(f, p));
        lo = glm::min(lo, l);
        hi = glm::max(hi, l);
    }
    // One half-size for both axes keeps the texels square. The 2% margin covers the snapping
    // below, which moves the centre by less than a texel.
    float half = std::max(std::max(hi.x - lo.x, hi.y - lo.y) * 0.5f * 1.02f, 0.5f);
    texelWorld = 2.0f * half / static_cast<float>(FrameLighting::SHADOW_MAP_SIZE);
    // Rounds the centre down to a whole texel: with half = 51.2 a texel is 102.4 / 2048 = 0.05,
    // and a centre of 10.07 becomes 10.05.
    float cx = std::floor((lo.x + hi.x) * 0.5f / texelWorld) * texelWorld;
    float cy = std::floor((lo.y + hi.y) * 0.5f / texelWorld) * texelWorld;
    // One unit of slack at either end keeps casters at the very front and back from being clipped.
    float hz = std::max((hi.z - lo.z) * 0.5f + 1.0f, 0.5f), cz = (lo.z + hi.z) * 0.5f;
    // An orthographic matrix with r, u and f as its rows: it maps the box to [-1, 1] on each axis,
    // with depth growing along the light.
    Mat4 m(0.0f);
    for (int k = 0; k < 3; ++k) {
        m[k][0] = r[k] / half;
        m[k][1] = u[k] / half;
        m[k][2] = f[k] / hz;
    }
    m[3] = Vec4(-cx / half, -cy / half, -cz / hz, 1.0f);
    return m;
}

}  // namespace

size_t RenderSystem::BucketHash::operator()(const BucketKey& k) const {
    size_t h = std::hash<const void*>()(k.mesh);
    // Mixing in shifted copies of h keeps the two pointer hashes from cancelling out, as a plain
    // xor of equal values would.
    h ^= std::hash<const void*>()(k.material) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h ^ static_cast<size_t>(k.receiveShadows);
}

void RenderSystem::SetBackend(RenderBackend* b) { g_backend = b; }

RenderBackend& RenderSystem::backend() {
    // Stands in while no backend is set. It asks for no frames, so Render then stops before
    // building one.
    static NullRenderer none;
    return g_backend ? *g_backend : none;
}

template <class T>
void RenderSystem::AddTo(std::vector<T*>& list, T& item) {
    // An index of zero or more counts as listed, so adding an item twice leaves one entry.
    if (item.renderIndex_ >= 0) return;
    item.renderIndex_ = static_cast<int32_t>(list.size());
    list.push_back(&item);
}

template <class T>
void RenderSystem::RemoveFrom(std::vector<T*>& list, T& item, bool keepOrder) {
    auto i = static_cast<size_t>(item.renderIndex_);
    // Comparing the slot with the item itself also turns away an index that belongs to another
    // scene's list. The negative case is tested first, as the cast above makes it a huge number.
    if (item.renderIndex_ < 0 || i >= list.size() || list[i] != &item) return;
    item.renderIndex_ = -1;
    // Cameras of equal depth draw in list order, so their list closes the gap and renumbers what
    // lies behind it.
    if (keepOrder) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        for (size_t k = i; k < list.size(); ++k) list[k]->renderIndex_ = static_cast<int32_t>(k);
    } else {
        list[i] = list.back();
        list[i]->renderIndex_ = static_cast<int32_t>(i);
        list.pop_back();
    }
}

void RenderSystem::Add(MeshRenderer& r) { AddTo(renderers_, r); }
void RenderSystem::Remove(MeshRenderer& r) { RemoveFrom(renderers_, r, false); }
void RenderSystem::Add(Camera& c) { AddTo(cameras_, c); }
void RenderSystem::Remove(Camera& c) { RemoveFrom(cameras_, c, true); }
void RenderSystem::Add(Light& l) { AddTo(lights_, l); }
void RenderSystem::Remove(Light& l) { RemoveFrom(lights_, l, true); }
void RenderSystem::Add(ParticleSystem& p) { AddTo(particles_, p); }
void RenderSystem::Remove(ParticleSystem& p) { RemoveFrom(particles_, p, false); }

std::vector<Camera*> RenderSystem::SortedCameras() const {
    // Sorts a copy, because each camera's renderIndex_ has to go on matching its place in
    // cameras_.
    std::vector<Camera*> sorted = cameras_;
    // Render-target cameras first: window cameras may show their pictures in the same frame.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Camera* a, const Camera* b) {
        bool ta = a->targetTexture.ptr != nullptr, tb = b->targetTexture.ptr != nullptr;
        if (ta != tb) return ta;
        // Lower depths draw first, so higher ones land on top; the stable sort keeps list order
        // among equals.
        return a->depth < b->depth;
    });
    return sorted;
}

void RenderSystem::Render() {
    // Counted before the early return, so the frame rate is measured even when nothing is drawn.
    frameRate_.AddFrame(scene_.time().unscaledDeltaTime);
    RenderBackend& b = backend();
    if (!b.wantsFrames() || !Screen::visible()) return;
    BuildFrame();
    b.Draw(frame_);
    stats_ = b.lastStats();
}

const RenderFrame& RenderSystem::BuildFrame() {
    frame_.Clear();
    frame_.instancing = instancing;
    frame_.width = Screen::width();
    frame_.height = Screen::height();
    std::vector<Camera*> cams = SortedCameras();
    // Shadows are fitted to one camera: the first in sorted order that draws to the window, or the
    // first of all when each has a target texture. It stays null without cameras.
    const Camera* focus = nullptr;
    for (const Camera* c : cams)
        if (!focus || (!c->targetTexture.ptr && focus->targetTexture.ptr)) focus = c;
    BuildLighting();
    BuildShadowCasters(focus);
    for (Camera* c : cams) BuildCamera(*c);
    if (auto* overlay = scene_.FindSystem<Overlay2D>(); overlay && !overlay->list.commands.empty())
        frame_.overlay = &overlay->list;
    return frame_;
}

void RenderSystem::BuildLighting() {
    RenderSettings& rs = scene_.System<RenderSettings>();
    FrameLighting& L = frame_.lighting;
    // Without a sun the light stays black and shadows stay off, as Clear left them.
    if (Light* l = sun()) {
        L.lightDirection = l->direction();
        L.lightColor = Scale(l->color, std::max(l->intensity, 0.0f));
        L.shadowStrength = math::Clamp01(l->shadowStrength);
        L.shadows = l->shadows != LightShadows::None && L.shadowStrength > 0.0f;
    }
    const Material* sky = rs.skybox.get();
    // The flat colour stands in all round when there is no sky, or when a cube-map sky has no cube
    // map.
    Color top = rs.ambientLight, horizon = rs.ambientLight, bottom = rs.ambientLight;
    if (sky && sky->shader == MaterialShader::SkyGradient) {
        top = Scale(sky->skyTop, sky->exposure);
        horizon = Scale(sky->skyHorizon, sky->exposure);
        bottom = Scale(sky->skyBottom, sky->exposure);
    } else if (sky && sky->shader == MaterialShader::SkyCubemap && sky->cubemap) {
        const Cubemap& c = *sky->cubemap;
        // Boils the cube map down to a gradient: one sample straight up, the average of four level
        // ones, and one straight down.
        top = Scale(c.Sample(math::UP), sky->exposure);
        horizon = Scale(Average({c.Sample({1, 0, 0}), c.Sample({-1, 0, 0}), c.Sample({0, 0, 1}), c.Sample({0, 0, -1})}),
                        sky->exposure);
        bottom = Scale(c.Sample(-math::UP), sky->exposure);
    }
    float ambient = std::max(rs.ambientIntensity, 0.0f);
    L.ambientSky = Scale(top, ambient);
    L.ambientEquator = Scale(horizon, ambient);
    L.ambientGround = Scale(bottom, ambient);
    // Taken before the ambient factor, so ambientIntensity does not dim reflections;
    // reflectionIntensity does that on its own.
    L.reflectionTop = top;
    L.reflectionHorizon = horizon;
    L.reflectionBottom = bottom;
    // Custom mode without a cube map falls back to the sky's one, and failing that to the
    // gradient.
    if (rs.defaultReflectionMode == ReflectionMode::Custom && rs.customReflection)
        L.reflection = rs.customReflection.get();
    else if (sky && sky->shader == MaterialShader::SkyCubemap && sky->cubemap)
        L.reflection = sky->cubemap.get();
    L.reflectionIntensity = std::max(rs.reflectionIntensity, 0.0f);
    L.fog = rs.fog;
    L.fogColor = rs.fogColor;
    L.fogDensity = std::max(rs.fogDensity, 0.0f);
}

uint32_t RenderSystem::BucketOf(const BucketKey& key) {
    // Neighbours in the list are usually parts of one building: same mesh and material.
    if (!keys_.empty() && keys_.back() == key) return static_cast<uint32_t>(keys_.size() - 1);
    // An existing entry is left alone, so a bucket's number stays its index in keys_: the keys A,
    // A, B, A give 0, 0, 1, 0.
    auto [it, added] = bucketIndex_.try_emplace(key, static_cast<uint32_t>(keys_.size()));
    if (added) keys_.push_back(key);
    return it->second;
}

void RenderSystem::BuildShadowCasters(const Camera* focus) {
    FrameLighting& L = frame_.lighting;
    if (!L.shadows) return;
    RenderSettings& rs = scene_.System<RenderSettings>();
    // Shadows matter in front of the camera: a box reaching shadowDistance ahead of it.
    float reach = std::max(rs.shadowDistance, 1.0f);
    Vec3 centre = focus ? focus->transform().position() + focus->transform().forward() * (reach * 0.5f) : Vec3(0.0f);
    // Bounds takes full sizes. With a reach of 120 the centre is 60 ahead and the box extends 60
    // either way, from the camera to 120 in front of it when it looks along an axis.
    Bounds limit(centre, Vec3(reach));
    keys_.clear();
    bucketIndex_.clear();
    visible_.clear();
    Bounds box;
    bool any = false;
    for (const MeshRenderer* r : renderers_) {
        if (!r->castShadows || !r->mesh.ptr || r->drawnMaterial().blend != BlendMode::Opaque) continue;
        Bounds b = r->bounds();
        if (!limit.Intersects(b)) continue;
        if (any) box.Encapsulate(b);
        else box = b;
        any = true;
        // A null material and a fixed flag in the key group casters by mesh alone, so one mesh in
        // several materials still makes one batch.
        visible_.push_back({r, BucketOf({r->mesh.get(), nullptr, false})});
    }
    // Without a caster `box` was never set, so there is nothing to fit a shadow map to.
    if (!any) {
        L.shadows = false;
        return;
    }
    // Cutting the box to the limit keeps one huge caster, such as a ground plane, from stretching
    // the map and coarsening its texels.
    box = Bounds::FromMinMax(glm::max(box.min(), limit.min()), glm::min(box.max(), limit.max()));
    frame_.firstShadowBatch = static_cast<uint32_t>(frame_.batches.size());
    frame_.shadowBatchCount = AddBatches(visible_, keys_);
    L.shadowViewProjection = ShadowViewProjection(L.lightDirection, box, L.shadowTexelWorld);
}

uint32_t RenderSystem::AddBatches(std::vector<Visible>& visible, std::vector<BucketKey>& keys) {
    // A counting sort: count the instances per bucket, turn the counts into start offsets, then
    // drop each matrix into its bucket's next slot. With base 10, buckets of 2 and 3 instances
    // start at 10 and 12. The return value is the number of batches added, one per key.
    counts_.assign(keys.size(), 0);
    for (const Visible& v : visible) ++counts_[v.bucket];
    // All passes share one instance array, so each appends behind what is already there.
    auto base = static_cast<uint32_t>(frame_.instances.size());
    frame_.instances.resize(base + visible.size());
    uint32_t offset = base;
    for (size_t k = 0; k < keys.size(); ++k) {
        DrawBatch b;
        b.mesh = keys[k].mesh;
        b.material = keys[k].material;
        b.receiveShadows = keys[k].receiveShadows;
        b.firstInstance = offset;
        // Has to be read before counts_[k] is turned into an offset below.
        b.instanceCount = counts_[k];
        frame_.batches.push_back(b);
        counts_[k] = offset;  // from here on: the next free slot of bucket k
        offset += b.instanceCount;
    }
    for (const Visible& v : visible) frame_.instances[counts_[v.bucket]++] = v.renderer->transform().localToWorld();
    return static_cast<uint32_t>(keys.size());
}

void RenderSystem::BuildCamera(Camera& cam) {
    RenderSettings& rs = scene_.System<RenderSettings>();
    CameraView v;
    v.view = cam.viewMatrix();
    v.projection = cam.projectionMatrix();
    v.position = cam.transform().position();
    v.viewport = cam.pixelRect();
    v.target = cam.targetTexture.ptr.get();
    v.clearFlags = cam.clearFlags;
    v.background = cam.backgroundColor;
    const Material* sky = rs.skybox.get();
    if (cam.clearFlags == CameraClearFlags::Skybox && sky &&
        (sky->shader == MaterialShader::SkyGradient || sky->shader == MaterialShader::SkyCubemap))
        v.sky = sky;

    auto planes = FrustumPlanes(v.projection * v.view);
    // Unsigned, so a mask of -1 reads as all 32 layers and shifts in zeros.
    auto mask = static_cast<uint32_t>(cam.cullingMask);
    keys_.clear();
    bucketIndex_.clear();
    visible_.clear();
    std::vector<std::pair<float, const MeshRenderer*>> blended;
    for (const MeshRenderer* r : renderers_) {
        const Mesh* mesh = r->mesh.get();
        // The `& 31` keeps the shift inside the mask's 32 bits; a longer one would be undefined.
        if (!mesh || !((mask >> (r->gameObject()->layer & 31)) & 1u)) continue;
        const Mat4& m = r->transform().localToWorld();
        Vec3 c = Vec3(m * Vec4((mesh->boundsMin + mesh->boundsMax) * 0.5f, 1.0f));
        // The sphere around the mesh's box grows by the longest matrix column: a scale of (1, 3,
        // 1) triples its radius.
        float scale = std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
        if (SphereOutside(planes, c, glm::length(mesh->boundsMax - mesh->boundsMin) * 0.5f * scale)) continue;
        const Material& mat = r->drawnMaterial();
        if (mat.blend != BlendMode::Opaque) {
            // Squared distances sort the same way, so no root is taken.
            blended.emplace_back(glm::dot(c - v.position, c - v.position), r);
            continue;
        }
        // The key compares material addresses, so a renderer with its own copy lands in a separate
        // batch even when the values match.
        visible_.push_back({r, BucketOf({mesh, &mat, r->receiveShadows})});
    }
    // The view stores one start and two counts, so the transparent batches must follow the opaque
    // ones without a gap.
    v.firstBatch = static_cast<uint32_t>(frame_.batches.size());
    v.opaqueCount = AddBatches(visible_, keys_);

    // Blended surfaces far to near, one each, so nearer ones cover farther ones.
    std::sort(blended.begin(), blended.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [distance, r] : blended) {
        DrawBatch b;
        b.mesh = r->mesh.get();
        b.material = &r->drawnMaterial();
        b.receiveShadows = r->receiveShadows;
        b.firstInstance = static_cast<uint32_t>(frame_.instances.size());
        b.instanceCount = 1;
        frame_.instances.push_back(r->transform().localToWorld());
        frame_.batches.push_back(b);
    }
    v.transparentCount = static_cast<uint32_t>(blended.size());

    std::vector<std::pair<float, const ParticleSystem*>> effects;
    for (const ParticleSystem* p : particles_) {
        // Leaving out empty systems here means that each effect kept below yields exactly one
        // batch with vertices in it.
        if (p->particleCount() == 0 || !((mask >> (p->gameObject()->layer & 31)) & 1u)) continue;
        Vec3 d = p->transform().position() - v.position;
        effects.emplace_back(glm::dot(d, d), p);
    }
    // Far to near by the object's position, so an effect is ordered as a whole and two overlapping
    // ones do not interleave.
    std::sort(effects.begin(), effects.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    Quat rot = cam.transform().rotation();
    // The quads are built on this camera's axes, so each camera appends its own set of vertices.
    Vec3 right = rot * math::RIGHT, up = rot * math::UP;
    v.firstParticleBatch = static_cast<uint32_t>(frame_.particleBatches.size());
    for (const auto& [distance, p] : effects) {
        ParticleBatch b;
        b.firstVertex = static_cast<uint32_t>(frame_.particleVertices.size());
        p->AppendQuads(right, up, frame_.particleVertices);
        b.vertexCount = static_cast<uint32_t>(frame_.particleVertices.size()) - b.firstVertex;
        b.texture = p->texture.ptr ? p->texture.get() : ParticleSystem::DefaultTexture().get();
        // Opaque quads would show their square corners, so particles are blended even then.
        b.blend = p->blend == BlendMode::Opaque ? BlendMode::Alpha : p->blend;
        frame_.particleBatches.push_back(b);
    }
    v.particleBatchCount = static_cast<uint32_t>(effects.size());
    frame_.cameras.push_back(v);
}

}  // namespace tt
