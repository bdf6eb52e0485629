#include "engine/render/Shaders.h"

namespace engine::shaders {

// Fog shared by every pass that draws in the world: x mode (0 none, 1 linear, 2 exp, 3 exp2),
// y start, z end, w density. Returns how much of the surface remains.
#define STRIDE_FOG_GLSL                                                            \
    "uniform vec4 uFog;\n"                                                         \
    "float FogKeep(float d) {\n"                                                   \
    "    if (uFog.x < 0.5) return 1.0;\n"                                          \
    "    if (uFog.x < 1.5) return clamp((uFog.z - d) / max(uFog.z - uFog.y, 1e-4), 0.0, 1.0);\n" \
    "    float k = uFog.w * d;\n"                                                  \
    "    return uFog.x < 2.5 ? exp(-k) : exp(-k * k);\n"                           \
    "}\n"

// Lighting is worked out per vertex (ambient from sky and ground, the sun, a rim, fog) and only the
// shadow test, the texture and the final blend run per pixel: on a software rasteriser the pixels are
// where the time goes, and primitives are flat or finely divided enough for per-vertex light.
// Colours are mixed in squared space (a cheap stand-in for linear light) and shown through sqrt.
const char* const k_meshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iEmission;
layout(location = 8) in vec4 iUvTransform;
layout(location = 9) in vec4 iParams;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uNormalOffset;
uniform bool uShadows;
uniform float uShadowStrength;
uniform vec2 uShadowFade;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
)" STRIDE_FOG_GLSL R"(
out vec2 vUv;
out vec3 vShadow;
out vec3 vLit;        // light on the surface in full sun
out vec3 vShadowed;   // the same in the shadow
out vec3 vAdd;        // emission and rim, not tinted by the surface
out float vFogKeep;
flat out vec4 vColor;
out float vReceives;   // > 0 where the shadow test can change anything
void main() {
    vec4 p = vec4(aPosition, 1.0);
    vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
    vec3 c0 = vec3(iRow0.x, iRow1.x, iRow2.x);
    vec3 c1 = vec3(iRow0.y, iRow1.y, iRow2.y);
    vec3 c2 = vec3(iRow0.z, iRow1.z, iRow2.z);
    // The cofactor matrix keeps normals perpendicular under non-uniform scale; its sign follows mirroring.
    mat3 cof = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1));
    float det = dot(c0, cross(c1, c2));
    vec3 n = normalize(cof * aNormal) * (det < 0.0 ? -1.0 : 1.0);
    vec3 toCamera = uCameraPos - world;
    float distance = length(toCamera);
    vec3 emission = iEmission.rgb * iEmission.rgb;
    if (iParams.x > 0.5) {
        // Unlit: the colour as authored.
        vLit = vec3(1.0);
        vShadowed = vec3(1.0);
        vAdd = emission;
        vReceives = 0.0;
    } else {
        float ndl = max(dot(n, uLightDir), 0.0);
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        vLit = ambient + uLightColor * ndl;
        // Far shadows fade out before the shadow map ends, so its edge never shows.
        float fade = clamp((distance - uShadowFade.x) / max(uShadowFade.y - uShadowFade.x, 1e-3), 0.0, 1.0);
        vShadowed = ambient + uLightColor * (ndl * mix(1.0 - uShadowStrength, 1.0, fade));
        float facing = max(dot(n, toCamera / max(distance, 1e-4)), 0.0);
        float rim = (1.0 - facing) * (1.0 - facing) * (1.0 - facing);
        vAdd = emission + uAmbientSky * (rim * 0.22);
        vReceives = (uShadows && iParams.y > 0.5 && fade < 1.0) ? ndl : 0.0;
    }
    vFogKeep = FogKeep(distance);
    vUv = aUv * iUvTransform.xy + iUvTransform.zw;
    vColor = iColor;
    vShadow = (uShadowMatrix * vec4(world + n * uNormalOffset, 1.0)).xyz;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* const k_meshFragment = R"(#version 330 core
in vec2 vUv;
in vec3 vShadow;
in vec3 vLit;
in vec3 vShadowed;
in vec3 vAdd;
in float vFogKeep;
flat in vec4 vColor;
in float vReceives;
uniform sampler2D uTexture;
uniform bool uHasTexture;
uniform sampler2DShadow uShadowMap;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    vec4 base = vColor;
    if (uHasTexture) base *= texture(uTexture, vUv);
    vec3 light = vLit;
    // One bilinear compare: a soft edge one shadow texel wide.
    if (vReceives > 0.0 && vShadow.z < 1.0) light = mix(vShadowed, vLit, texture(uShadowMap, vShadow));
    vec3 color = base.rgb * base.rgb * light + vAdd;
    color = mix(uFogColor, color, vFogKeep);
    fragColor = vec4(sqrt(max(color, vec3(0.0))), base.a);
}
)";

const char* const k_shadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;
uniform mat4 uLightViewProj;
void main() {
    vec4 p = vec4(aPosition, 1.0);
    gl_Position = uLightViewProj * vec4(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p), 1.0);
}
)";

const char* const k_shadowFragment = R"(#version 330 core
void main() {}
)";

const char* const k_skyVertex = R"(#version 330 core
uniform mat4 uInverseViewProj;
uniform vec3 uCameraPos;
out vec3 vRay;
void main() {
    // One triangle over the whole view, on the far plane; the view ray is linear across the screen.
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vec4 far = uInverseViewProj * vec4(p, 1.0, 1.0);
    vRay = far.xyz / far.w - uCameraPos;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Powers by repeated squaring: llvmpipe's pow costs far more than a few multiplies.
const char* const k_skyFragment = R"(#version 330 core
in vec3 vRay;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uFogColor;
uniform float uFogHaze;
out vec4 fragColor;
void main() {
    vec3 dir = vRay * inversesqrt(dot(vRay, vRay));
    float y = dir.y;
    vec3 sky = y >= 0.0 ? mix(uHorizon, uTop, sqrt(y)) : mix(uHorizon, uGround, min(-y * 4.0, 1.0));
    float s = max(dot(dir, uSunDir), 0.0);
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16;
    float s256 = s32 * s32; s256 *= s256; s256 *= s256;
    sky += uSunColor * (s256 * s256 * 0.8 + s16 * s8 * 0.10);
    // Fogged scenes melt into the sky at the horizon.
    sky = mix(sky, uFogColor, uFogHaze * (1.0 - smoothstep(0.0, 0.18, abs(y))));
    fragColor = vec4(sky, 1.0);
}
)";

const char* const k_particleVertex = R"(#version 330 core
layout(location = 0) in vec4 iPositionSize;
layout(location = 1) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uCameraPos;
)" STRIDE_FOG_GLSL R"(
out vec2 vCorner;
out vec4 vColor;
out float vFogKeep;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1) * 2.0 - 1.0, float(gl_VertexID >> 1) * 2.0 - 1.0);
    vec3 world = iPositionSize.xyz + (uCameraRight * corner.x + uCameraUp * corner.y) * (iPositionSize.w * 0.5);
    vCorner = corner;
    vColor = iColor;
    vFogKeep = FogKeep(length(uCameraPos - world));
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* const k_particleFragment = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
in float vFogKeep;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    float r2 = dot(vCorner, vCorner);
    if (r2 >= 1.0) discard;
    float a = (1.0 - r2);
    fragColor = vec4(mix(uFogColor, vColor.rgb, vFogKeep), vColor.a * a * a);
}
)";

const char* const k_trailVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
)" STRIDE_FOG_GLSL R"(
out vec4 vColor;
out float vFogKeep;
void main() {
    vColor = aColor;
    vFogKeep = FogKeep(length(uCameraPos - aPosition));
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* const k_trailFragment = R"(#version 330 core
in vec4 vColor;
in float vFogKeep;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(mix(uFogColor, vColor.rgb, vFogKeep), vColor.a);
}
)";

const char* const k_uiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aParams;
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColor;
flat out vec2 vParams;
void main() {
    vUv = aUv;
    vColor = aColor;
    vParams = aParams;
    gl_Position = uTransform * vec4(aPosition, 0.0, 1.0);
}
)";

// x: 0 image, 1 distance-field text; y: the text's edge threshold (lower for outlines).
const char* const k_uiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
flat in vec2 vParams;
uniform sampler2D uSprite;
uniform sampler2D uFont;
out vec4 fragColor;
void main() {
    vec4 sprite = texture(uSprite, vUv);
    float d = texture(uFont, vUv).r;
    float w = max(fwidth(d) * 0.7, 1e-3);
    float coverage = smoothstep(vParams.y - w, vParams.y + w, d);
    fragColor = vParams.x < 0.5 ? sprite * vColor : vec4(vColor.rgb, vColor.a * coverage);
}
)";

}  // namespace engine::shaders
