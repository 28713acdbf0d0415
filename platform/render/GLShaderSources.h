/*
 * Holds shader texts that work in vertex and fragment pairs: lit surfaces, depth only, sky,
 * particles and a screen overlay. In each pair the vertex text places the geometry and hands its
 * outputs to the fragment text by matching names and types, so a varying has to change on both
 * sides at once. Uniforms are looked up by name, so renaming one also affects whoever sets it.
 * Each text starts with `#version` right after the opening bracket because GLSL accepts only
 * blanks and comments ahead of that line.
 */
#pragma once
// The renderer's GLSL, written once for GLSL 3.30 core; GLShader swaps the #version line for
// OpenGL ES 3.00. Attribute slots: 0 position, 1 normal (or uv), 2 uv (or colour), 3-6 the
// instance's model matrix. Colours arrive linear; pictures are stored gamma-encoded, so
// shaders decode what they sample and encode what they write.
namespace tt::glsl {

// Takes one instance's matrix as four columns and works in world space. A normal is divided by the
// squared axis scales and then multiplied by the matrix, which leaves it divided by the scale
// once: with scale (2, 1, 1), (0.6, 0.8, 0) becomes (0.3, 0.8, 0) before normalising, still
// perpendicular to the stretched surface. No axis scale may be zero. In `uUvTransform`, xy scales
// and zw shifts: (2, 2, 0.25, 0) sends uv (0.5, 0.5) to (1.25, 1).
inline constexpr const char* LIT_VS = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
uniform vec4 uUvTransform;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadow;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    mat3 m = mat3(model);
    // Normals of a scaled object: divide by the squared axis scales (objects carry no shear).
    vec3 invScale2 = vec3(1.0 / dot(m[0], m[0]), 1.0 / dot(m[1], m[1]), 1.0 / dot(m[2], m[2]));
    vec3 n = normalize(m * (aNormal * invScale2));
    vWorld = world.xyz;
    vNormal = n;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    // Looking the shadow up a little off the surface keeps lit faces free of acne.
    vShadow = uShadowMatrix * vec4(world.xyz + n * uShadowNormalOffset, 1.0);
    gl_Position = uViewProj * world;
}
)";

// Adds ambient, sun, highlight and reflection in linear colour, then fog, and encodes last. Points
// outside the shadow map count as lit; inside, 3 lit taps of 9 at strength 0.75 give mix(1, 0.333,
// 0.75) = 0.5. Surfaces turned from the sun skip the lookup, since `ndl` zeroes those terms
// anyway. Smoothness 0 removes highlight and reflection. Fog also covers unlit surfaces: distance
// 50 with `uFog.w` 0.02 gives d = 1 and a blend of about 0.63. The sign test in `Gradient` and the
// final max keep `pow` off negative bases, where it is undefined.
inline constexpr const char* LIT_FS = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
out vec4 fragColor;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform vec3 uEmission;
uniform float uSmoothness;
uniform int uUnlit;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientEquator;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
uniform int uReflectionCube;
uniform samplerCube uReflection;
uniform vec3 uReflTop;
uniform vec3 uReflHorizon;
uniform vec3 uReflBottom;
uniform float uReflectionIntensity;
uniform sampler2DShadow uShadowMap;
uniform int uShadows;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform vec4 uFog;

vec3 Gradient(vec3 d) {
    return d.y >= 0.0 ? mix(uReflHorizon, uReflTop, pow(d.y, 0.6))
                      : mix(uReflHorizon, uReflBottom, pow(-d.y, 0.4));
}

float Shadow() {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (uShadows == 0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // 3x3 taps of the hardware-filtered compare: a soft edge about four texels wide.
    float lit = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            lit += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel * 1.3, p.z));
    return mix(1.0, lit / 9.0, uShadowStrength);
}

void main() {
    vec4 tex = texture(uMainTex, vUv);
    vec3 albedo = uColor.rgb * pow(tex.rgb, vec3(2.2));
    float alpha = uColor.a * tex.a;
    vec3 color;
    if (uUnlit == 1) {
        color = albedo + uEmission;
    } else {
        vec3 n = normalize(vNormal);
        vec3 v = normalize(uCameraPos - vWorld);
        vec3 l = -uLightDir;
        float ndl = max(dot(n, l), 0.0);
        float shadow = ndl > 0.0 ? Shadow() : 1.0;
        vec3 ambient = n.y >= 0.0 ? mix(uAmbientEquator, uAmbientSky, n.y)
                                  : mix(uAmbientEquator, uAmbientGround, -n.y);
        vec3 h = normalize(l + v);
        float highlight = pow(max(dot(n, h), 0.0), 8.0 + uSmoothness * 120.0) * uSmoothness * 0.6;
        vec3 r = reflect(-v, n);
        vec3 env = uReflectionCube == 1 ? pow(texture(uReflection, r).rgb, vec3(2.2)) : Gradient(r);
        float fresnel = 0.04 + 0.96 * pow(1.0 - max(dot(n, v), 0.0), 5.0);
        color = albedo * (ambient + uLightColor * (ndl * shadow)) + uLightColor * (highlight * ndl * shadow) +
                env * (fresnel * uSmoothness * uReflectionIntensity) + uEmission;
    }
    if (uFog.w > 0.0) {
        float d = length(uCameraPos - vWorld) * uFog.w;
        color = mix(color, uFog.rgb, clamp(1.0 - exp(-d * d), 0.0, 1.0));
    }
    fragColor = vec4(pow(max(color, vec3(0.0)), vec3(1.0 / 2.2)), alpha);
}
)";

// Reads position and instance matrix from the same slots as the lit shader, so the same buffers
// can feed both; slots 1 and 2 are not needed here.
inline constexpr const char* DEPTH_VS = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProj;
void main() {
    gl_Position = uViewProj * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0));
}
)";

// Writes no colour; the depth value comes from the interpolated position without any fragment
// code.
inline constexpr const char* DEPTH_FS = R"(#version 330 core
void main() {}
)";

// Needs a draw of three vertices and no attributes: ids 0, 1 and 2 give (-1, -1), (3, -1) and (-1,
// 3). Depth comes out as exactly 1, so a depth test against a buffer cleared to 1 has to accept
// equal values.
inline constexpr const char* SKY_VS = R"(#version 330 core
out vec2 vNdc;
void main() {
    // One triangle that covers the screen, at the far plane.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* SKY_FS = R"(#version 330 core
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform int uCube;
uniform samplerCube uSky;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uSunSize;
uniform float uExposure;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 d = normalize(far.xyz / far.w - uCameraPos);
    vec3 c;
    if (uCube == 1) {
        c = pow(texture(uSky, d).rgb, vec3(2.2)) * uExposure;
    } else {
        c = d.y >= 0.0 ? mix(uHorizon, uTop, pow(d.y, 0.6)) : mix(uHorizon, uBottom, pow(-d.y, 0.4));
        if (uSunSize > 0.0) {
            float s = dot(d, uSunDir);
            float disc = smoothstep(cos(uSunSize), cos(uSunSize * 0.7), s);
            float glow = pow(max(s, 0.0), 48.0) * 0.35 + pow(max(s, 0.0), 6.0) * 0.08;
            c += uSunColor * (disc * 2.0 + glow);
        }
    }
    fragColor = vec4(pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2)), 1.0);
}
)";

// Positions are already in world space, with no instance matrix. Slots 1 and 2 hold uv and colour
// here, so a mesh vertex layout does not fit.
inline constexpr const char* PARTICLE_VS = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// In additive mode alpha is multiplied into the colour and then set to 1, so a source-alpha blend
// factor cannot dim it twice: (1, 0.5, 0) at alpha 0.5 leaves as (0.5, 0.25, 0).
inline constexpr const char* PARTICLE_FS = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
uniform int uAdditive;
void main() {
    vec4 c = texture(uTex, vUv) * vColor;
    fragColor = uAdditive == 1 ? vec4(c.rgb * c.a, 1.0) : c;
}
)";

// Maps pixels to clip space with the origin at the lower left: on an 800 x 600 screen, (400, 150)
// lands at (0, -0.5). Both parts of `uScreen` must be non-zero.
inline constexpr const char* OVERLAY_VS = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The texture is always multiplied in, so a plain coloured shape needs a white texture bound.
inline constexpr const char* OVERLAY_FS = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
void main() {
    fragColor = texture(uTex, vUv) * vColor;
}
)";

}  // namespace tt::glsl
