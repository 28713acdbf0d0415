/*
 * Draws a prepared RenderFrame with OpenGL: the shadow map, then each camera's opaque meshes, sky,
 * transparent meshes and particles, and last the 2D overlay on the window. GPU copies of meshes,
 * textures and cube maps are made on first use, found by a handle stored on the object and
 * refreshed when its version changes. When such an object dies, a release hook reaches the live
 * renderer through g_live. The passes share GL state, so each sets what it needs and restores what
 * later ones count on. The GL context must be current throughout.
 */
#include "platform/render/GLRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/Log.h"
#include "platform/render/DrawList2D.h"
#include "platform/render/GLShader.h"
#include "platform/render/GLShaderSources.h"

namespace tt {
namespace {

// Init points the samplers at these units once, so the passes only bind textures. UNIT_MAIN is
// left active between passes, because TextureFor and the mesh, particle and overlay draws bind to
// whichever unit is active.
constexpr GLuint UNIT_MAIN = 0, UNIT_SHADOW = 1, UNIT_REFLECTION = 2;
// A matrix attribute takes one location per column, so the model matrix fills 3 to 6, after
// position, normal and uv at 0 to 2.
constexpr GLuint ATTR_MODEL = 3;

// Handles are never reused, so a handle left on a texture by an earlier renderer (an earlier
// context) is simply unknown to this one and the texture is uploaded again.
uint32_t g_nextHandle = 1;

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    // Zero for an empty or invalid mesh, which DrawBatch then skips.
    GLsizei indexCount = 0;
};

struct GpuTexture {
    GLuint texture = 0;
    // Size of the storage allocated so far; an upload of the same size can reuse it.
    int width = 0, height = 0;
    GLuint fbo = 0, depth = 0;  // render targets only
};

// Decodes a colour with a 2.2 power: 0.5 becomes about 0.22. Negative channels are cut to 0 first,
// since a fractional power of a negative number is NaN. Alpha is not part of the result, so
// callers pass it on unchanged.
Vec3 Linear(const Color& c) {
    return {std::pow(std::max(c.r, 0.0f), 2.2f), std::pow(std::max(c.g, 0.0f), 2.2f),
            std::pow(std::max(c.b, 0.0f), 2.2f)};
}

// While a buffer is bound, GL reads the pointer argument of attribute and draw calls as a byte
// offset into it.
const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

}  // namespace

// Owns the GL objects and deletes them in its destructor, so the context must still be current
// when it is destroyed.
struct GLRenderer::Impl {
    bool gles = false;
    std::unique_ptr<GLShader> lit, depth, sky, particle, overlay;

    // Locations in the lit program. Init fills this struct by position, so the fields and the list
    // there must keep the same order: a swapped pair would still compile and set the wrong
    // uniforms. The same holds for the sky's struct below.
    struct {
        int viewProj, shadowMatrix, shadowNormalOffset, uvTransform, color, mainTex, emission, smoothness,
            unlit, lightDir, lightColor, ambientSky, ambientEquator, ambientGround, cameraPos, reflectionCube,
            reflection, reflTop, reflHorizon, reflBottom, reflectionIntensity, shadowMap, shadows,
            shadowStrength, shadowTexel, fog;
    } lu{};
    struct {
        int invViewProj, cameraPos, cube, sky, top, horizon, bottom, sunDir, sunColor, sunSize, exposure;
    } su{};
    int depthViewProj = -1, particleViewProj = -1, particleTex = -1, particleAdditive = -1;
    int overlayScreen = -1, overlayTex = -1;

    std::unordered_map<uint32_t, GpuMesh> meshes;
    std::unordered_map<uint32_t, GpuTexture> textures;
    std::unordered_map<uint32_t, GLuint> cubes;
    // The key is the object's address alone, so a second, different complaint about the same
    // object stays silent.
    std::unordered_set<const void*> complained;  // bad data is logged once

    GLuint instanceVbo = 0, emptyVao = 0;
    GLuint particleVao = 0, particleVbo = 0, particleIbo = 0;
    // Number of quads the particle index buffer covers; it only grows.
    size_t particleQuads = 0;
    GLuint overlayVao = 0, overlayVbo = 0, overlayIbo = 0;
    GLuint shadowFbo = 0, shadowMap = 0, dummyCube = 0;
    RenderStats stats;

    bool Init();
    ~Impl();

    void Complain(const void* what, const std::string& line) {
        if (complained.insert(what).second) log::Error("{}", line);
    }
    const GpuMesh& MeshFor(const Mesh& mesh);
    GLuint TextureFor(const Texture* texture);
    GpuTexture& TargetFor(const Texture& texture);
    GLuint CubeFor(const Cubemap& cube);
    void FreeMesh(uint32_t handle);
    void FreeTexture(uint32_t handle);
    void FreeCube(uint32_t handle);

    void Draw(const RenderFrame& frame);
    void DrawShadows(const RenderFrame& frame);
    void DrawCamera(const RenderFrame& frame, const CameraView& cam);
    void SetLighting(const RenderFrame& frame, const CameraView& cam);
    void DrawBatch(const RenderFrame& frame, const tt::DrawBatch& batch, bool shadowPass);
    void DrawSky(const RenderFrame& frame, const CameraView& cam);
    void DrawParticles(const RenderFrame& frame, const CameraView& cam);
    void DrawOverlay(const RenderFrame& frame);
};

namespace {

// The release hooks are plain function pointers and carry no object, so they find the renderer
// here. The last one to finish Init takes this place.
GLRenderer::Impl* g_live = nullptr;

void ReleaseMesh(uint32_t h) {
    if (g_live) g_live->FreeMesh(h);
}
void ReleaseTexture(uint32_t h) {
    if (g_live) g_live->FreeTexture(h);
}
void ReleaseCube(uint32_t h) {
    if (g_live) g_live->FreeCube(h);
}

}  // namespace

// Creates the programs, buffers and textures that do not depend on the scene. On failure it
// returns at once, and the destructor cleans up whatever was made so far.
bool GLRenderer::Impl::Init() {
    // The version is ten times the major number plus the minor, so 3.3 reads as 33.
    int version = epoxy_gl_version();
    bool desktop = epoxy_is_desktop_gl();
    if ((desktop && version < 33) || (!desktop && version < 30)) {
        log::Error("OpenGL 3.3 core or OpenGL ES 3.0 is needed; this context offers {} {}.{}",
                   desktop ? "OpenGL" : "OpenGL ES", version / 10, version % 10);
        return false;
    }
    // Stop at the first failure: one error line, not one per shader.
    if (!(lit = GLShader::Create("lit", glsl::LIT_VS, glsl::LIT_FS, gles))) return false;
    if (!(depth = GLShader::Create("shadow depth", glsl::DEPTH_VS, glsl::DEPTH_FS, gles))) return false;
    if (!(sky = GLShader::Create("sky", glsl::SKY_VS, glsl::SKY_FS, gles))) return false;
    if (!(particle = GLShader::Create("particle", glsl::PARTICLE_VS, glsl::PARTICLE_FS, gles))) return false;
    if (!(overlay = GLShader::Create("overlay", glsl::OVERLAY_VS, glsl::OVERLAY_FS, gles))) return false;

    GLShader& L = *lit;
    lu = {L.Uniform("uViewProj"),      L.Uniform("uShadowMatrix"),   L.Uniform("uShadowNormalOffset"),
          L.Uniform("uUvTransform"),   L.Uniform("uColor"),          L.Uniform("uMainTex"),
          L.Uniform("uEmission"),      L.Uniform("uSmoothness"),     L.Uniform("uUnlit"),
          L.Uniform("uLightDir"),      L.Uniform("uLightColor"),     L.Uniform("uAmbientSky"),
          L.Uniform("uAmbientEquator"), L.Uniform("uAmbientGround"), L.Uniform("uCameraPos"),
          L.Uniform("uReflectionCube"), L.Uniform("uReflection"),    L.Uniform("uReflTop"),
          L.Uniform("uReflHorizon"),   L.Uniform("uReflBottom"),     L.Uniform("uReflectionIntensity"),
          L.Uniform("uShadowMap"),     L.Uniform("uShadows"),        L.Uniform("uShadowStrength"),
          L.Uniform("uShadowTexel"),   L.Uniform("uFog")};
    GLShader& S = *sky;
    su = {S.Uniform("uInvViewProj"), S.Uniform("uCameraPos"), S.Uniform("uCube"),     S.Uniform("uSky"),
          S.Uniform("uTop"),         S.Uniform("uHorizon"),   S.Uniform("uBottom"),   S.Uniform("uSunDir"),
          S.Uniform("uSunColor"),    S.Uniform("uSunSize"),   S.Uniform("uExposure")};
    depthViewProj = depth->Uniform("uViewProj");
    particleViewProj = particle->Uniform("uViewProj");
    particleTex = particle->Uniform("uTex");
    particleAdditive = particle->Uniform("uAdditive");
    overlayScreen = overlay->Uniform("uScreen");
    overlayTex = overlay->Uniform("uTex");

    // Sampler values are stored in the program that is in use, so each must be made current first;
    // after that they last as long as the program.
    lit->Use();
    glUniform1i(lu.mainTex, UNIT_MAIN);
    glUniform1i(lu.shadowMap, UNIT_SHADOW);
    glUniform1i(lu.reflection, UNIT_REFLECTION);
    sky->Use();
    glUniform1i(su.sky, UNIT_REFLECTION);
    particle->Use();
    glUniform1i(particleTex, UNIT_MAIN);
    overlay->Use();
    glUniform1i(overlayTex, UNIT_MAIN);

    glGenBuffers(1, &instanceVbo);
    // The sky is drawn without any vertex attributes, but a core profile still wants a vertex
    // array bound for the draw.
    glGenVertexArrays(1, &emptyVao);

    glGenVertexArrays(1, &particleVao);
    glGenBuffers(1, &particleVbo);
    glGenBuffers(1, &particleIbo);
    // The vertex array is bound first because it records the index buffer binding and, for each
    // attribute, the array buffer bound at the time of the pointer call. Later code therefore only
    // binds this array to draw, or to upload its indices.
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), Offset(offsetof(ParticleVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), Offset(offsetof(ParticleVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), Offset(offsetof(ParticleVertex, color)));

    glGenVertexArrays(1, &overlayVao);
    glGenBuffers(1, &overlayVbo);
    glGenBuffers(1, &overlayIbo);
    glBindVertexArray(overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), Offset(offsetof(Vertex2D, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), Offset(offsetof(Vertex2D, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), Offset(offsetof(Vertex2D, color)));
    // Unbound so that later index buffer bindings do not change the overlay's array.
    glBindVertexArray(0);

    const int size = FrameLighting::SHADOW_MAP_SIZE;
    glGenTextures(1, &shadowMap);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a lookup returns the result of testing a reference depth against the
    // stored one instead of the depth itself. Linear filtering can then blend neighbouring
    // results, which softens shadow edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
    // The framebuffer has depth only. Some desktop GL versions call it incomplete while a draw or
    // read buffer still names a missing colour attachment.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log::Error("the shadow map framebuffer is incomplete on this driver");
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Shaders name a cube-map unit even when they sample the gradient instead.
    glGenTextures(1, &dummyCube);
    glBindTexture(GL_TEXTURE_CUBE_MAP, dummyCube);
    const uint8_t grey[4] = {128, 128, 128, 255};
    for (int f = 0; f < 6; ++f)
        glTexImage2D(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f), 0, GL_RGBA8, 1, 1, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, grey);
    // The default minifying filter expects mipmaps; with a single level the texture would count as
    // incomplete.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);

    // The hooks are taken over last, so a failed Init does not disconnect another renderer that is
    // still working.
    g_live = this;
    Mesh::gpuRelease = &ReleaseMesh;
    Texture::gpuRelease = &ReleaseTexture;
    Cubemap::gpuRelease = &ReleaseCube;
    return true;
}

GLRenderer::Impl::~Impl() {
    // The hooks are cleared only if they still lead here; destroying an older renderer must not
    // cut off a newer one. Meshes and textures that outlive this renderer then find a null hook
    // and make no GL call.
    if (g_live == this) {
        g_live = nullptr;
        Mesh::gpuRelease = nullptr;
        Texture::gpuRelease = nullptr;
        Cubemap::gpuRelease = nullptr;
    }
    for (auto& [h, m] : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [h, t] : textures) {
        glDeleteTextures(1, &t.texture);
        if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
        if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    }
    for (auto& [h, c] : cubes) glDeleteTextures(1, &c);
    GLuint buffers[] = {instanceVbo, particleVbo, particleIbo, overlayVbo, overlayIbo};
    // GL ignores zero names, so this also works after an Init that stopped halfway.
    glDeleteBuffers(5, buffers);
    GLuint arrays[] = {emptyVao, particleVao, overlayVao};
    glDeleteVertexArrays(3, arrays);
    glDeleteFramebuffers(1, &shadowFbo);
    GLuint texs[] = {shadowMap, dummyCube};
    glDeleteTextures(2, texs);
}

// Returns the GPU copy of a mesh, building its vertex array on first use and uploading again when
// the version has changed. The reference points into the map and holds until that mesh is freed.
// The mesh's array is left bound only when something was built or uploaded, so callers bind it
// themselves.
const GpuMesh& GLRenderer::Impl::MeshFor(const Mesh& constMesh) {
    // The GPU fields are the renderer's own bookkeeping on the mesh.
    Mesh& mesh = const_cast<Mesh&>(constMesh);
    auto it = meshes.find(mesh.gpuHandle);
    if (it == meshes.end()) {
        mesh.gpuHandle = g_nextHandle++;
        mesh.gpuVersion = 0;
        GpuMesh g;
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, uv)));
        // The model matrix comes from the instance buffer shared by all meshes. Switching the
        // array buffer here leaves attributes 0 to 2 on the mesh's own buffer, since each pointer
        // call has recorded its source.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        for (GLuint i = 0; i < 4; ++i) {
            glEnableVertexAttribArray(ATTR_MODEL + i);
            glVertexAttribPointer(ATTR_MODEL + i, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4), Offset(i * sizeof(Vec4)));
            // Divisor 1 advances the matrix once per instance instead of once per vertex.
            glVertexAttribDivisor(ATTR_MODEL + i, 1);
        }
        it = meshes.emplace(mesh.gpuHandle, g).first;
    }
    GpuMesh& g = it->second;
    if (mesh.gpuVersion != mesh.version()) {
        // Recorded before the check, so a bad mesh is examined once per change and not on every
        // draw.
        mesh.gpuVersion = mesh.version();
        // An index at or past the vertex count would make the GPU read outside the buffer: with 4
        // vertices, 3 is the last valid index. A count that is not a multiple of 3 is refused too,
        // as the draws use whole triangles.
        bool valid = std::all_of(mesh.indices.begin(), mesh.indices.end(),
                                 [&](uint32_t i) { return i < mesh.vertices.size(); }) &&
                     mesh.indices.size() % 3 == 0;
        if (!valid) Complain(&constMesh, "mesh " + mesh.name + ": indices out of range; it is not drawn");
        // The index buffer binding belongs to the vertex array; without this line the upload could
        // overwrite the indices of whichever mesh was bound before.
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                     mesh.vertices.data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        g.indexCount = valid ? static_cast<GLsizei>(mesh.indices.size()) : 0;
    }
    return g;
}

// Gives the GL name to bind, with white standing in for null. An ordinary texture also ends up
// bound on the active unit, but a render target may not, so callers bind the returned name
// themselves.
GLuint GLRenderer::Impl::TextureFor(const Texture* constTex) {
    if (!constTex) constTex = Texture::White().get();
    if (constTex->isRenderTarget) return TargetFor(*constTex).texture;
    Texture& tex = const_cast<Texture&>(*constTex);
    auto it = textures.find(tex.gpuHandle);
    if (it == textures.end()) {
        tex.gpuHandle = g_nextHandle++;
        tex.gpuVersion = 0;
        GpuTexture g;
        glGenTextures(1, &g.texture);
        it = textures.emplace(tex.gpuHandle, g).first;
    }
    GpuTexture& g = it->second;
    glBindTexture(GL_TEXTURE_2D, g.texture);
    if (tex.gpuVersion != tex.version()) {
        tex.gpuVersion = tex.version();
        const Texture* src = &tex;
        // Checked before the upload because GL reads width * height * 4 bytes without knowing the
        // length of the vector; a 2 x 2 texture needs exactly 16. The checker drawn instead still
        // gets this texture's filter and wrap settings.
        if (tex.width <= 0 || tex.height <= 0 ||
            tex.pixels.size() != static_cast<size_t>(tex.width) * static_cast<size_t>(tex.height) * 4) {
            Complain(constTex, "texture " + tex.name + ": pixels do not match its size; drawing a checker");
            src = Texture::Checker().get();
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Storage of the same size is overwritten in place. A new entry has size 0 x 0, so its
        // first upload allocates.
        if (g.width == src->width && g.height == src->height)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, src->width, src->height, GL_RGBA, GL_UNSIGNED_BYTE, src->pixels.data());
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, src->width, src->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         src->pixels.data());
        g.width = src->width;
        g.height = src->height;
        GLint mag = tex.linearFilter ? GL_LINEAR : GL_NEAREST;
        GLint min = tex.mipmaps ? (tex.linearFilter ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR) : mag;
        GLint wrap = tex.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        // Must follow the upload, because the smaller levels are computed from the new base level.
        if (tex.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    }
    return g.texture;
}

// Gives the framebuffer, colour texture and depth buffer behind a render target. They sit in the
// same map as ordinary textures, so FreeTexture releases them too. A size change reallocates the
// storage but keeps the GL names, and the old picture is lost.
GpuTexture& GLRenderer::Impl::TargetFor(const Texture& constTex) {
    Texture& tex = const_cast<Texture&>(constTex);
    auto it = textures.find(tex.gpuHandle);
    if (it == textures.end()) {
        tex.gpuHandle = g_nextHandle++;
        it = textures.emplace(tex.gpuHandle, GpuTexture{}).first;
    }
    GpuTexture& g = it->second;
    // A zero-sized attachment would make the framebuffer incomplete, so each side is at least one
    // pixel.
    int w = std::max(tex.width, 1), h = std::max(tex.height, 1);
    // An unchanged target keeps its contents, so a camera that does not clear draws over the
    // earlier picture.
    if (g.fbo && g.width == w && g.height == h) return g;
    if (!g.texture) glGenTextures(1, &g.texture);
    if (!g.depth) glGenRenderbuffers(1, &g.depth);
    if (!g.fbo) glGenFramebuffers(1, &g.fbo);
    glBindTexture(GL_TEXTURE_2D, g.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    // Made mid-pass (the overlay may show a picture no camera drew yet): put the caller's
    // framebuffer and scissor back afterwards.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    // glClear respects the scissor rectangle, and a leftover one would leave part of the new
    // target uncleared.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Complain(&constTex, "render target " + tex.name + ": framebuffer incomplete; it stays empty");
    // A new target starts clear rather than with whatever the driver left in it.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (scissor) glEnable(GL_SCISSOR_TEST);
    g.width = w;
    g.height = h;
    return g;
}

// Returns the cube's GL name and leaves it bound on the active unit, so callers select
// UNIT_REFLECTION first to keep UNIT_MAIN undisturbed.
GLuint GLRenderer::Impl::CubeFor(const Cubemap& constCube) {
    Cubemap& cube = const_cast<Cubemap&>(constCube);
    auto it = cubes.find(cube.gpuHandle);
    if (it == cubes.end()) {
        cube.gpuHandle = g_nextHandle++;
        // Cube map versions start at 1, so 0 never matches and the new texture is filled below.
        cube.gpuVersion = 0;
        GLuint t = 0;
        glGenTextures(1, &t);
        it = cubes.emplace(cube.gpuHandle, t).first;
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, it->second);
    if (cube.gpuVersion != cube.version()) {
        cube.gpuVersion = cube.version();
        size_t bytes = static_cast<size_t>(cube.size) * static_cast<size_t>(cube.size) * 4;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (int f = 0; f < Cubemap::FACE_COUNT; ++f) {
            const auto& face = cube.faces[static_cast<size_t>(f)];
            // Only the faulty face is skipped; the other faces are still uploaded.
            if (face.size() != bytes) {
                Complain(&constCube, "cube map " + cube.name + ": a face does not match its size");
                continue;
            }
            glTexImage2D(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f), 0, GL_RGBA8, cube.size, cube.size, 0,
                         GL_RGBA, GL_UNSIGNED_BYTE, face.data());
        }
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    }
    return it->second;
}

// Called through the release hook when a mesh dies. A handle given out by an earlier renderer is
// not in the map and is ignored, as in the two functions below.
void GLRenderer::Impl::FreeMesh(uint32_t h) {
    auto it = meshes.find(h);
    if (it == meshes.end()) return;
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ibo);
    meshes.erase(it);
}

void GLRenderer::Impl::FreeTexture(uint32_t h) {
    auto it = textures.find(h);
    if (it == textures.end()) return;
    glDeleteTextures(1, &it->second.texture);
    if (it->second.fbo) glDeleteFramebuffers(1, &it->second.fbo);
    if (it->second.depth) glDeleteRenderbuffers(1, &it->second.depth);
    textures.erase(it);
}

void GLRenderer::Impl::FreeCube(uint32_t h) {
    auto it = cubes.find(h);
    if (it == cubes.end()) return;
    glDeleteTextures(1, &it->second);
    cubes.erase(it);
}

// Uploads the frame's shared data once, then runs the passes. Shadows come before the cameras,
// which sample the shadow map, and the overlay comes last to lie on top.
void GLRenderer::Impl::Draw(const RenderFrame& frame) {
    stats = {};
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Replacing the whole buffer lets the driver hand out fresh storage instead of waiting for the
    // GPU to finish with the last frame's matrices.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.instances.size() * sizeof(Mat4)),
                 frame.instances.data(), GL_STREAM_DRAW);
    if (!frame.particleVertices.empty()) {
        size_t quads = frame.particleVertices.size() / 4;
        // Bound before the index upload below, which goes to the index buffer of the current
        // vertex array.
        glBindVertexArray(particleVao);
        if (quads > particleQuads) {
            // Growing to at least double avoids a rebuild each frame while the count creeps up:
            // going from 100 to 101 quads makes room for 200.
            particleQuads = std::max(quads, particleQuads * 2);
            std::vector<uint32_t> idx;
            idx.reserve(particleQuads * 6);
            // Each quad's four vertices become two triangles sharing a diagonal; quad 1 gives 4,
            // 5, 6 and 4, 6, 7. The pattern does not depend on the vertices, so it is rebuilt only
            // for growth.
            for (uint32_t q = 0; q < particleQuads; ++q)
                idx.insert(idx.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3});
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                         GL_STATIC_DRAW);
        }
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.particleVertices.size() * sizeof(ParticleVertex)),
                     frame.particleVertices.data(), GL_STREAM_DRAW);
    }
    DrawShadows(frame);
    for (const CameraView& cam : frame.cameras) DrawCamera(frame, cam);
    DrawOverlay(frame);
    glBindVertexArray(0);
}

// Draws the instances of one batch with the program and uniforms the caller has set. Both the
// shadow pass and the camera passes use it; the flag only decides which statistics are counted.
void GLRenderer::Impl::DrawBatch(const RenderFrame& frame, const tt::DrawBatch& b, bool shadowPass) {
    const GpuMesh& g = MeshFor(*b.mesh);
    if (g.indexCount == 0 || b.instanceCount == 0) return;
    glBindVertexArray(g.vao);
    int& counter = shadowPass ? stats.shadowDrawCalls : stats.meshDrawCalls;
    if (frame.instancing) {
        // Neither GL 3.3 nor ES 3.0 can start an instanced draw at a given instance, so the matrix
        // pointers are moved to the batch's first one. With 64-byte matrices, instance 10 starts
        // at byte 640. The instance buffer must be bound, as the pointer calls record it.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        for (GLuint i = 0; i < 4; ++i)
            glVertexAttribPointer(ATTR_MODEL + i, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                                  Offset(b.firstInstance * sizeof(Mat4) + i * sizeof(Vec4)));
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.instanceCount));
        ++counter;
    } else {
        // The baseline path: the matrix as a constant attribute, one call per object.
        for (GLuint i = 0; i < 4; ++i) glDisableVertexAttribArray(ATTR_MODEL + i);
        for (uint32_t k = 0; k < b.instanceCount; ++k) {
            const Mat4& m = frame.instances[b.firstInstance + k];
            for (GLuint i = 0; i < 4; ++i) glVertexAttrib4fv(ATTR_MODEL + i, &m[static_cast<int>(i)][0]);
            glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
            ++counter;
        }
        // The vertex array remembers the disabled state, so a later instanced draw of this mesh
        // would otherwise use one constant matrix for all instances.
        for (GLuint i = 0; i < 4; ++i) glEnableVertexAttribArray(ATTR_MODEL + i);
    }
    // Instances and triangles count the camera passes only, once for every camera that draws them.
    if (!shadowPass) {
        stats.instances += static_cast<int>(b.instanceCount);
        stats.triangles += static_cast<int64_t>(g.indexCount / 3) * b.instanceCount;
    }
}

void GLRenderer::Impl::DrawShadows(const RenderFrame& frame) {
    if (!frame.lighting.shadows || frame.shadowBatchCount == 0) return;
    const int size = FrameLighting::SHADOW_MAP_SIZE;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, size, size);
    // The previous frame's last camera may have left its scissor on, which would limit both the
    // clear and the drawing to that rectangle.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    // Both sides of each triangle go into the map, so open or single-sided meshes cast shadows
    // from either direction.
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Depth writes must be on before the clear, since glClear leaves the depth buffer alone while
    // they are masked.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depths away from the light, by slope and by a constant, so that lit surfaces
    // do not shadow themselves. It is switched off after the pass to leave the cameras' depths
    // unshifted.
    glPolygonOffset(1.5f, 3.0f);
    depth->Use();
    glUniformMatrix4fv(depthViewProj, 1, GL_FALSE, &frame.lighting.shadowViewProjection[0][0]);
    for (uint32_t i = 0; i < frame.shadowBatchCount; ++i) DrawBatch(frame, frame.batches[frame.firstShadowBatch + i], true);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Loads the lit program with everything that is the same for all batches of one camera. The values
// stay in the program, so DrawCamera can return to it after the sky without setting them again.
void GLRenderer::Impl::SetLighting(const RenderFrame& frame, const CameraView& cam) {
    const FrameLighting& L = frame.lighting;
    Mat4 vp = cam.projection * cam.view;
    const Mat4& shadow = L.shadowViewProjection;
    lit->Use();
    glUniformMatrix4fv(lu.viewProj, 1, GL_FALSE, &vp[0][0]);
    glUniformMatrix4fv(lu.shadowMatrix, 1, GL_FALSE, &shadow[0][0]);
    // One and a half shadow texels in world units: a texel of 0.02 gives an offset of 0.03.
    glUniform1f(lu.shadowNormalOffset, L.shadowTexelWorld * 1.5f);
    Vec3 v = glm::normalize(L.lightDirection);
    glUniform3fv(lu.lightDir, 1, &v[0]);
    Vec3 c = Linear(L.lightColor);
    glUniform3fv(lu.lightColor, 1, &c[0]);
    Vec3 a = Linear(L.ambientSky), e = Linear(L.ambientEquator), g = Linear(L.ambientGround);
    glUniform3fv(lu.ambientSky, 1, &a[0]);
    glUniform3fv(lu.ambientEquator, 1, &e[0]);
    glUniform3fv(lu.ambientGround, 1, &g[0]);
    glUniform3fv(lu.cameraPos, 1, &cam.position[0]);
    glUniform1i(lu.reflectionCube, L.reflection ? 1 : 0);
    Vec3 rt = Linear(L.reflectionTop), rh = Linear(L.reflectionHorizon), rb = Linear(L.reflectionBottom);
    glUniform3fv(lu.reflTop, 1, &rt[0]);
    glUniform3fv(lu.reflHorizon, 1, &rh[0]);
    glUniform3fv(lu.reflBottom, 1, &rb[0]);
    glUniform1f(lu.reflectionIntensity, L.reflectionIntensity);
    glUniform1f(lu.shadowStrength, L.shadowStrength);
    // The width of one shadow map texel in texture coordinates.
    glUniform1f(lu.shadowTexel, 1.0f / static_cast<float>(FrameLighting::SHADOW_MAP_SIZE));
    Vec3 fog = Linear(L.fogColor);
    // Fog that is switched off is passed as density 0, so the shader needs no separate flag.
    glUniform4f(lu.fog, fog.x, fog.y, fog.z, L.fog ? L.fogDensity : 0.0f);
    glActiveTexture(GL_TEXTURE0 + UNIT_SHADOW);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glActiveTexture(GL_TEXTURE0 + UNIT_REFLECTION);
    glBindTexture(GL_TEXTURE_CUBE_MAP, L.reflection ? CubeFor(*L.reflection) : dummyCube);
    glActiveTexture(GL_TEXTURE0 + UNIT_MAIN);
}

// Draws one camera into its target or the window. Opaque meshes go first to fill the depth buffer,
// the sky follows so that the depth test can keep it off covered pixels, and blended meshes and
// particles come last because they need the finished background behind them.
void GLRenderer::Impl::DrawCamera(const RenderFrame& frame, const CameraView& cam) {
    if (cam.viewport.z < 1.0f || cam.viewport.w < 1.0f) return;
    GLuint fbo = cam.target ? TargetFor(*cam.target).fbo : 0;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    auto x = static_cast<GLint>(std::lround(cam.viewport.x)), y = static_cast<GLint>(std::lround(cam.viewport.y));
    auto w = static_cast<GLsizei>(std::lround(cam.viewport.z)), h = static_cast<GLsizei>(std::lround(cam.viewport.w));
    glViewport(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    // glClear ignores the viewport but respects the scissor; without it, a camera with a small
    // viewport would wipe the whole picture.
    glScissor(x, y, w, h);
    // Clears respect the write masks as well, so these come before the switch.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    switch (cam.clearFlags) {
        // The sky mode clears the colour too, so the background shows when the camera has no sky
        // material.
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            glClearColor(cam.background.r, cam.background.g, cam.background.b, cam.background.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
        case CameraClearFlags::Nothing: break;
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes wind counter-clockwise in the world's left-handed axes; the z flip in the view
    // matrix turns that clockwise on screen.
    glFrontFace(GL_CW);
    SetLighting(frame, cam);
    // Draws a run of batches, setting the material's uniforms for each. The lit program must be in
    // use and UNIT_MAIN active.
    auto drawMeshes = [&](uint32_t first, uint32_t count) {
        for (uint32_t i = first; i < first + count; ++i) {
            const tt::DrawBatch& b = frame.batches[i];
            const Material& m = *b.material;
            Vec3 c = Linear(m.color), e = Linear(m.emission);
            glUniform4f(lu.color, c.x, c.y, c.z, m.color.a);
            glUniform3fv(lu.emission, 1, &e[0]);
            glUniform1f(lu.smoothness, math::Clamp01(m.smoothness));
            glUniform1i(lu.unlit, m.shader == MaterialShader::Unlit ? 1 : 0);
            glUniform4f(lu.uvTransform, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x,
                        m.mainTextureOffset.y);
            glUniform1i(lu.shadows, frame.lighting.shadows && b.receiveShadows ? 1 : 0);
            glBindTexture(GL_TEXTURE_2D, TextureFor(m.mainTexture.get()));
            // The blend function has no effect during the opaque run, where blending is off.
            if (m.blend == BlendMode::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            else if (m.blend == BlendMode::Alpha) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            DrawBatch(frame, b, false);
        }
    };
    drawMeshes(cam.firstBatch, cam.opaqueCount);
    if (cam.sky) DrawSky(frame, cam);
    if (cam.transparentCount) {
        // DrawSky has switched to its own program, and the uniform calls in drawMeshes act on the
        // program in use.
        lit->Use();
        glEnable(GL_BLEND);
        // Blended surfaces are still tested against the opaque depth but write none, so they do
        // not cut out others drawn after them.
        glDepthMask(GL_FALSE);
        drawMeshes(cam.firstBatch + cam.opaqueCount, cam.transparentCount);
    }
    DrawParticles(frame, cam);
    // Restores what the transparent run and DrawParticles leave changed: both keep blending on and
    // depth writes off.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GLRenderer::Impl::DrawSky(const RenderFrame& frame, const CameraView& cam) {
    const Material& m = *cam.sky;
    const FrameLighting& L = frame.lighting;
    // The inverse of the combined matrix leads from clip space back to the world, which lets the
    // shader find the view direction at each pixel.
    Mat4 inv = glm::inverse(cam.projection * cam.view);
    sky->Use();
    glUniformMatrix4fv(su.invViewProj, 1, GL_FALSE, &inv[0][0]);
    glUniform3fv(su.cameraPos, 1, &cam.position[0]);
    // Without a cube map assigned, even a cube map material falls back to the three gradient
    // colours.
    bool cube = m.shader == MaterialShader::SkyCubemap && m.cubemap;
    glUniform1i(su.cube, cube ? 1 : 0);
    glActiveTexture(GL_TEXTURE0 + UNIT_REFLECTION);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube ? CubeFor(*m.cubemap) : dummyCube);
    glActiveTexture(GL_TEXTURE0 + UNIT_MAIN);
    Vec3 t = Linear(m.skyTop) * m.exposure, h = Linear(m.skyHorizon) * m.exposure, b = Linear(m.skyBottom) * m.exposure;
    glUniform3fv(su.top, 1, &t[0]);
    glUniform3fv(su.horizon, 1, &h[0]);
    glUniform3fv(su.bottom, 1, &b[0]);
    // The light direction points away from the sun, so it is negated to point towards it.
    Vec3 sunDir = -glm::normalize(L.lightDirection), sunColor = Linear(L.lightColor);
    glUniform3fv(su.sunDir, 1, &sunDir[0]);
    glUniform3fv(su.sunColor, 1, &sunColor[0]);
    // A black light has no visible sun, so its disc gets size 0.
    glUniform1f(su.sunSize, glm::dot(sunColor, sunColor) > 0 ? m.sunSize : 0.0f);
    glUniform1f(su.exposure, m.exposure);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    // No buffer supplies these three vertices; the vertex shader has to work out their positions
    // itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    // The lit program's cube unit must point at its own reflection again.
    glActiveTexture(GL_TEXTURE0 + UNIT_REFLECTION);
    glBindTexture(GL_TEXTURE_CUBE_MAP, L.reflection ? CubeFor(*L.reflection) : dummyCube);
    glActiveTexture(GL_TEXTURE0 + UNIT_MAIN);
}

// Draws the camera's particle batches in the order given, from the vertices and indices that Draw
// uploaded for the whole frame.
void GLRenderer::Impl::DrawParticles(const RenderFrame& frame, const CameraView& cam) {
    if (cam.particleBatchCount == 0) return;
    Mat4 vp = cam.projection * cam.view;
    particle->Use();
    glUniformMatrix4fv(particleViewProj, 1, GL_FALSE, &vp[0][0]);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(particleVao);
    for (uint32_t i = 0; i < cam.particleBatchCount; ++i) {
        const ParticleBatch& b = frame.particleBatches[cam.firstParticleBatch + i];
        if (b.vertexCount == 0) continue;
        bool additive = b.blend == BlendMode::Additive;
        // Unlike additive meshes, the source is not multiplied by its alpha here; the shader is
        // told about the mode through the flag set below.
        if (additive) glBlendFunc(GL_ONE, GL_ONE);
        else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUniform1i(particleAdditive, additive ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture));
        glBindVertexArray(particleVao);
        // Converts vertex positions into index positions, four vertices to six indices. A batch
        // starting at vertex 8 begins at index 12, which is byte 48. Batches must therefore start
        // on a whole quad.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.vertexCount / 4 * 6), GL_UNSIGNED_INT,
                       Offset(b.firstVertex / 4 * 6 * sizeof(uint32_t)));
        ++stats.drawCalls;
    }
    glEnable(GL_CULL_FACE);
}

// Draws the 2D layer onto the window, whatever targets the cameras used. The commands run in list
// order without a depth test, so later ones cover earlier ones.
void GLRenderer::Impl::DrawOverlay(const RenderFrame& frame) {
    const DrawList2D* list = frame.overlay;
    if (!list || list->commands.empty() || frame.width <= 0 || frame.height <= 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, frame.width, frame.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha is blended apart from colour so that the window stays opaque. Drawing alpha 0.5 over 1
    // gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    overlay->Use();
    glUniform2f(overlayScreen, static_cast<float>(frame.width), static_cast<float>(frame.height));
    glBindVertexArray(overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->vertices.size() * sizeof(Vertex2D)),
                 list->vertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->indices.size() * sizeof(uint32_t)),
                 list->indices.data(), GL_STREAM_DRAW);
    for (const DrawCommand2D& cmd : list->commands) {
        // Adding in size_t keeps a large first index plus count from wrapping around in 32 bits
        // and passing the check.
        if (static_cast<size_t>(cmd.firstIndex) + cmd.indexCount > list->indices.size()) {
            Complain(list, "2D overlay: a command reaches past the index list; skipped");
            continue;
        }
        if (cmd.clip.z >= 0) {
            glEnable(GL_SCISSOR_TEST);
            // glScissor refuses negative sizes, so a negative height becomes 0 and hides the
            // command.
            glScissor(static_cast<GLint>(std::floor(cmd.clip.x)), static_cast<GLint>(std::floor(cmd.clip.y)),
                      static_cast<GLsizei>(std::max(std::ceil(cmd.clip.z), 0.0f)),
                      static_cast<GLsizei>(std::max(std::ceil(cmd.clip.w), 0.0f)));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, TextureFor(cmd.texture.get()));
        glBindVertexArray(overlayVao);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
                       Offset(cmd.firstIndex * sizeof(uint32_t)));
        ++stats.drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

GLRenderer::GLRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here because destroying the unique_ptr needs the complete Impl type, which the header
// only declares.
GLRenderer::~GLRenderer() = default;

std::unique_ptr<GLRenderer> GLRenderer::Create(bool gles) {
    auto impl = std::make_unique<Impl>();
    // Set before Init, which passes it on to each shader it creates.
    impl->gles = gles;
    if (!impl->Init()) return nullptr;
    return std::unique_ptr<GLRenderer>(new GLRenderer(std::move(impl)));
}

void GLRenderer::Draw(const RenderFrame& frame) { impl_->Draw(frame); }

// During a frame, drawCalls counts only the sky, particle and overlay calls. The mesh and shadow
// calls are added to a copy, so asking twice does not count them twice.
RenderStats GLRenderer::lastStats() const {
    RenderStats s = impl_->stats;
    s.drawCalls += s.meshDrawCalls + s.shadowDrawCalls;
    return s;
}

std::shared_ptr<Texture> GLRenderer::ReadPixels(int width, int height) const {
    auto shot = std::make_shared<Texture>(std::max(width, 0), std::max(height, 0), "screenshot");
    if (shot->pixels.empty()) return shot;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // After a buffer swap the back buffer's contents are undefined, so a screenshot has to be
    // taken before it. The rows arrive bottom first, as GL stores them.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, shot->pixels.data());
    // The window's alpha holds whatever blending left there, and would make parts of the saved
    // picture see-through.
    for (size_t i = 3; i < shot->pixels.size(); i += 4) shot->pixels[i] = 255;
    return shot;
}

std::string GLRenderer::description() const {
    auto text = [](GLenum what) {
        const GLubyte* s = glGetString(what);
        // glGetString returns null on an error, such as when no context is current.
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return text(GL_RENDERER) + ", " + text(GL_VERSION);
}

// Waits until the GPU has carried out all commands issued so far.
void GLRenderer::Finish() const { glFinish(); }

}  // namespace tt
