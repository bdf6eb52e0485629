/*
 * Holds the GLSL text of the draw passes as constant strings, a vertex and a fragment stage for
 * each. The strings have no #version line and test macros such as TEXTURED, PATTERN and
 * SOFT_SHADOWS, so whoever compiles them must put the version and the chosen macros in front.
 * Macros that add varyings have to be the same in both stages, or the two stop matching. Mesh
 * shading squares authored colours, applies light and takes the square root at the end; the other
 * passes work on authored colours directly.
 */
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

// The sky seen along a unit direction, as authored colours: a gradient from the horizon up to the
// zenith and down to the nadir, a broad glow around the sun and, in fogged scenes, a band of haze at
// the horizon. Fog takes its colour from here, so far surfaces fade into the sky right behind them.
#define STRIDE_SKY_GLSL                                                                         \
    "uniform vec3 uSkyTop;\n"                                                                   \
    "uniform vec3 uSkyHorizon;\n"                                                               \
    "uniform vec3 uSkyBottom;\n"                                                                \
    "uniform vec3 uSkySunDir;\n"                                                                \
    "uniform vec3 uSkySunGlow;\n"                                                               \
    "uniform vec4 uSkyHaze;\n"                                                                  \
    "vec3 SkyColor(vec3 dir) {\n"                                                               \
    "    float up = clamp(dir.y, 0.0, 1.0), down = clamp(-dir.y, 0.0, 1.0);\n"                  \
    "    vec3 c = mix(uSkyHorizon, uSkyTop, sqrt(up));\n"                                       \
    "    c = mix(c, uSkyBottom, sqrt(down));\n"                                                 \
    "    float s = max(dot(dir, uSkySunDir), 0.0);\n"                                           \
    "    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4;\n"                                       \
    "    c += uSkySunGlow * (s8 * 0.30 + s2 * 0.06);\n"                                         \
    "    float band = 1.0 - smoothstep(0.0, 0.22, abs(dir.y));\n"                              \
    "    return mix(c, uSkyHaze.rgb, uSkyHaze.a * band);\n"                                     \
    "}\n"

// Lights each vertex twice, in sun and in shadow, so that the fragment stage only mixes the two.
// iRow0 to iRow2 are the rows of the object-to-world matrix. The cofactor matrix is the
// determinant times the inverse transpose: under a scale of (2, 1, 1) it is diag(1, 2, 2) and
// turns the normal (1, 1, 0) towards (1, 2, 0). With strength 0.7 a shadowed vertex keeps 0.3 of
// the sun, and 0.65 halfway through the fade. Fog is squared to match the final square root: at
// keep 0 the surface shows exactly the sky's colour.
const char* const k_meshVertex = R"(
#ifndef PATTERN
#define PATTERN 0
#endif
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iEmission;       // w: pulses per second (0 steady)
layout(location = 8) in vec4 iUvTransform;
layout(location = 9) in vec4 iParams;         // x unlit, y receives shadows, z glint, w pattern tiles per unit
layout(location = 10) in vec4 iPatternColor;  // w: 1 where the pattern lies on the faces of a box
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix[2];
uniform vec2 uNormalOffset;
uniform bool uShadows;
uniform float uShadowStrength;
uniform vec2 uShadowFade;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
uniform float uTime;
)" STRIDE_FOG_GLSL STRIDE_SKY_GLSL R"(
out vec3 vLit;        // light on the surface in full sun, fog applied
out vec3 vShadowed;   // the same in the shadow
out vec3 vAdd;        // emission, rim and fog, not tinted by the surface
out vec3 vShadow0;
#ifdef SOFT_SHADOWS
out vec3 vShadow1;
#endif
flat out vec4 vColor;
#ifdef TEXTURED
out vec2 vUv;
#endif
#if PATTERN > 0
out vec2 vPattern;
flat out vec3 vColor2;
#endif
#ifdef GLINT
out float vGlintPhase;
flat out float vGlint;
#endif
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
    if (iEmission.w > 0.0) emission *= 0.55 + 0.45 * sin(uTime * iEmission.w * 6.2831853);
    vec3 lit, shadowed, add;
    if (iParams.x > 0.5) {
        // Unlit: the colour as authored.
        lit = vec3(1.0);
        shadowed = vec3(1.0);
        add = emission;
    } else {
        float ndl = max(dot(n, uLightDir), 0.0);
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        lit = ambient + uLightColor * ndl;
        // Far shadows fade out before the shadow map ends, so its edge never shows.
        float fade = clamp((distance - uShadowFade.x) / max(uShadowFade.y - uShadowFade.x, 1e-3), 0.0, 1.0);
        float receives = (uShadows && iParams.y > 0.5) ? 1.0 : 0.0;
        shadowed = ambient + uLightColor * (ndl * mix(1.0, mix(1.0 - uShadowStrength, 1.0, fade), receives));
        float facing = max(dot(n, toCamera / max(distance, 1e-4)), 0.0);
        float rim = (1.0 - facing) * (1.0 - facing) * (1.0 - facing);
        add = emission + uAmbientSky * (rim * 0.22);
    }
    // Fog folded in here: mix(fog, base * light + add, keep) is base * (keep * light) + the rest.
    vec3 fog = SkyColor(-toCamera / max(distance, 1e-4));
    float keep = FogKeep(distance);
    vLit = lit * keep;
    vShadowed = shadowed * keep;
    vAdd = add * keep + fog * fog * (1.0 - keep);
    vShadow0 = (uShadowMatrix[0] * vec4(world + n * uNormalOffset.x, 1.0)).xyz;
#ifdef SOFT_SHADOWS
    vShadow1 = (uShadowMatrix[1] * vec4(world + n * uNormalOffset.y, 1.0)).xyz;
#endif
    vColor = iColor;
#ifdef TEXTURED
    vUv = aUv * iUvTransform.xy + iUvTransform.zw;
#endif
#if PATTERN > 0
    // In world units along the object's own axes, from the corner of a box: tiles keep their size
    // however the object is scaled, start at its edges and travel with it.
    vec3 size = vec3(length(c0), length(c1), length(c2));
    vec3 local = (aPosition + 0.5) * size;
    vec3 an = abs(aNormal);
    vec2 onFace = an.x > 0.5 ? local.zy : (an.y > 0.5 ? local.xz : local.xy);
    vec2 alongUv = aUv * vec2(3.14159 * max(size.x, size.z), 2.0 * size.y);
    vPattern = (iPatternColor.w > 0.5 ? onFace : alongUv) * iParams.w;
    vColor2 = iPatternColor.rgb;
#endif
#ifdef GLINT
    // A diagonal band moving through the world: neighbouring pickups catch it one after another.
    vGlintPhase = dot(world, vec3(0.55, 0.45, 0.35)) - uTime * 0.45;
    vGlint = iParams.z * (0.6 + 0.4 * max(dot(n, normalize(uLightDir + toCamera / max(distance, 1e-4))), 0.0)) * keep;
#endif
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// The closing square root undoes the squaring of the authored colour, and max() keeps negative
// values out of it. Surfaces that receive no shadow have equal vLit and vShadowed, so the lookup
// changes nothing there. uShadowMap needs its compare mode on, since reading a sampler2DShadow is
// undefined without it. In FilteredSquare, x = 1 with w = 0.2 gives a = b = 0.05 and so 0.5, half
// of each tile. The checker's sum minus twice the product is an exclusive or, and 0.19 is the
// grid's average, 1 - 0.9 * 0.9.
const char* const k_meshFragment = R"(
#ifndef PATTERN
#define PATTERN 0
#endif
in vec3 vLit;
in vec3 vShadowed;
in vec3 vAdd;
in vec3 vShadow0;
#ifdef SOFT_SHADOWS
in vec3 vShadow1;
#endif
flat in vec4 vColor;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#if PATTERN > 0
in vec2 vPattern;
flat in vec3 vColor2;
#endif
#ifdef GLINT
in float vGlintPhase;
flat in float vGlint;
#endif
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;  // one texel of the map, in map coordinates
uniform vec4 uCascadeRect[2];
out vec4 fragColor;

// A square wave of period 2 (0 on [0, 1), 1 on [1, 2)) averaged over the pixel's footprint w: its
// integral is a triangle wave, so distant tiles blur to grey instead of flickering.
vec2 FilteredSquare(vec2 x, vec2 w) {
    vec2 a = abs(fract((x - 0.5 * w) * 0.5) - 0.5);
    vec2 b = abs(fract((x + 0.5 * w) * 0.5) - 0.5);
    return 0.5 - (a - b) / w;
}

float Hash(vec2 c) { return fract(sin(dot(c, vec2(127.1, 311.7))) * 43758.5453); }

float ValueNoise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float a = Hash(i), b = Hash(i + vec2(1.0, 0.0)), c = Hash(i + vec2(0.0, 1.0)), d = Hash(i + vec2(1.0, 1.0));
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

#if PATTERN > 0
// How much of the second colour shows, 0 to 1; every pattern fades to its average with distance.
float PatternMask(vec2 p) {
    vec2 w = max(fwidth(p), vec2(1e-4));
    float far = smoothstep(0.35, 0.9, max(w.x, w.y));
#if PATTERN == 1
    // Grid: lines a tenth of a tile wide on the tile borders.
    vec2 d = abs(fract(p + 0.5) - 0.5);
    vec2 line = 1.0 - smoothstep(vec2(0.05) - 0.5 * w, vec2(0.05) + 0.5 * w, d);
    return mix(max(line.x, line.y), 0.19, far);
#elif PATTERN == 2
    // Checker: alternate tiles.
    vec2 s = FilteredSquare(p, w);
    return mix(s.x + s.y - 2.0 * s.x * s.y, 0.5, far);
#elif PATTERN == 3
    // Stripes: diagonal bands of one tile each, as on warning tape.
    float q = (p.x + p.y) * 0.70710678;
    float wq = max(fwidth(q), 1e-4);
    return mix(FilteredSquare(vec2(q), vec2(wq)).x, 0.5, smoothstep(0.35, 0.9, wq));
#else
    // Noise: soft blotches over two scales (one at low quality: each costs four hashes a pixel).
#ifdef LOW_QUALITY
    float v = ValueNoise(p);
#else
    float v = ValueNoise(p) * 0.65 + ValueNoise(p * 2.7 + 13.1) * 0.35;
#endif
    return mix(smoothstep(0.2, 0.8, v), 0.5, far);
#endif
}
#endif

// 1 in full light, 0 in full shadow. Each cascade has a square of the map (its centre and half size in
// uCascadeRect); points outside every square are lit.
float SunLight() {
#ifdef SOFT_SHADOWS
    // The near cascade where it covers the point with room for the filter, else the far one.
    vec2 e0 = abs(vShadow0.xy - uCascadeRect[0].xy) - (uCascadeRect[0].zw - 2.0 * uShadowTexel);
    bool near = max(e0.x, e0.y) < 0.0 && vShadow0.z < 1.0;
    vec3 s = near ? vShadow0 : vShadow1;
    vec4 rect = near ? uCascadeRect[0] : uCascadeRect[1];
    // One bilinear compare (a 2x2 blend): a second one a texel apart cost a tenth or more of the frame
    // on a software rasteriser for a softening that hardly shows.
    float k = texture(uShadowMap, s);
#else
    vec3 s = vShadow0;
    vec4 rect = uCascadeRect[0];
    float k = texture(uShadowMap, s);
#endif
    vec2 e = abs(s.xy - rect.xy) - rect.zw;
    float inside = max(e.x, e.y) < 0.0 && s.z < 1.0 ? 1.0 : 0.0;
    return mix(1.0, k, inside);
}

void main() {
    vec4 base = vColor;
#if PATTERN > 0
    base.rgb = mix(base.rgb, vColor2, PatternMask(vPattern));
#endif
#ifdef TEXTURED
    base *= texture(uTexture, vUv);
#endif
    vec3 light = mix(vShadowed, vLit, SunLight());
    vec3 color = base.rgb * base.rgb * light + vAdd;
#ifdef GLINT
    float band = max(1.0 - abs(fract(vGlintPhase) - 0.5) * 14.0, 0.0);
    color += vec3(1.0, 0.96, 0.82) * (vGlint * band * band);
#endif
    fragColor = vec4(sqrt(max(color, vec3(0.0))), base.a);
}
)";

// Position and matrix rows sit at the same attribute locations as in k_meshVertex, so one vertex
// layout can serve both programs. The pull is scaled by w to survive the perspective division: it
// moves a point by 2e-4 in normalised depth, whatever its distance. In that variant uLightViewProj
// has to be the matrix the surfaces were drawn with, or the depth test would compare unrelated
// depths.
const char* const k_shadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iRow0;
layout(location = 4) in vec4 iRow1;
layout(location = 5) in vec4 iRow2;
uniform mat4 uLightViewProj;
void main() {
    vec4 p = vec4(aPosition, 1.0);
    gl_Position = uLightViewProj * vec4(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p), 1.0);
#ifdef CLAMP_DEPTH
    // Without the context's depth clamp: casters in front of the map's near plane are flattened onto it
    // (its projection is orthographic, so w is 1).
    gl_Position.z = max(gl_Position.z, -gl_Position.w);
#endif
#ifdef PULL_TOWARDS_CAMERA
    // Edge lines in front of the surfaces they lie on, so that the depth test keeps the visible ones.
    gl_Position.z -= 2e-4 * gl_Position.w;
#endif
}
)";

// Writes no colour: depth comes from the rasteriser, and a shadow map needs nothing more. A colour
// buffer bound during this pass would receive undefined values, so colour writes have to be off or
// no colour attachment present.
const char* const k_shadowFragment = R"(
void main() {}
)";

// The sky dome: unit directions around the camera, coloured per vertex and put on the far plane.
const char* const k_skyVertex = R"(
layout(location = 0) in vec3 aDirection;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
)" STRIDE_SKY_GLSL R"(
out vec3 vColor;
void main() {
    vColor = SkyColor(aDirection);
    vec4 p = uViewProj * vec4(uCameraPos + aDirection, 1.0);
    gl_Position = p.xyww;
}
)";

// SkyColor already returns authored colours, so they go out without the square root that ends the
// mesh shader. The vertex stage puts w into z, which gives depth 1 after the division; over a
// depth buffer cleared to 1, the test has to let equal depths pass or the sky vanishes. The
// gradient is only interpolated here, so the dome's vertex spacing sets how fine it looks.
const char* const k_skyFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

// The sun's disc and its tight glow: a small square around the sun's direction, added onto the sky.
const char* const k_sunVertex = R"(
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uSunDir;
uniform vec3 uRight;
uniform vec3 uUp;
uniform float uSize;   // tangent of the square's half width
out vec2 vCorner;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1) * 2.0 - 1.0, float(gl_VertexID >> 1) * 2.0 - 1.0);
    vCorner = corner;
    vec3 dir = uSunDir + (uRight * corner.x + uUp * corner.y) * uSize;
    vec4 p = uViewProj * vec4(uCameraPos + dir, 1.0);
    gl_Position = p.xyww;
}
)";

const char* const k_sunFragment = R"(
in vec2 vCorner;
uniform vec3 uSunColor;
uniform float uDisc;   // radius of the disc as a share of the square's half width
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    float disc = 1.0 - smoothstep(uDisc * 0.85, uDisc, r);
    float glow = max(1.0 - r, 0.0);
    glow *= glow * glow;
    fragColor = vec4(uSunColor * (disc * 0.9 + glow * 0.35), 1.0);
}
)";

// One triangle over the whole target.
const char* const k_edgeFilterVertex = R"(
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Softens stair-stepped edges after the scene is drawn. Five unfiltered reads per pixel (fetches are
// what a software rasteriser pays for): where the brightness jumps between the pixel and its
// neighbours, the pixel takes in some of the neighbour across the edge, more at the corners of a
// staircase than along its treads. Low-contrast detail is left alone.
const char* const k_edgeFilterFragment = R"(
uniform sampler2D uScene;
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(uScene, 0) - 1;
    vec3 c = texelFetch(uScene, p, 0).rgb;
    vec3 n = texelFetch(uScene, ivec2(p.x, min(p.y + 1, last.y)), 0).rgb;
    vec3 s = texelFetch(uScene, ivec2(p.x, max(p.y - 1, 0)), 0).rgb;
    vec3 e = texelFetch(uScene, ivec2(min(p.x + 1, last.x), p.y), 0).rgb;
    vec3 w = texelFetch(uScene, ivec2(max(p.x - 1, 0), p.y), 0).rgb;
    float lc = Luma(c), ln = Luma(n), ls = Luma(s), le = Luma(e), lw = Luma(w);
    float lo = min(lc, min(min(ln, ls), min(le, lw)));
    float hi = max(lc, max(max(ln, ls), max(le, lw)));
    float range = hi - lo;
    float edge = clamp((range - max(0.03, hi * 0.08)) * 10.0, 0.0, 1.0);
    float dn = abs(ln - lc), ds = abs(ls - lc), de = abs(le - lc), dw = abs(lw - lc);
    vec3 across = dn + ds >= de + dw ? (dn >= ds ? n : s) : (de >= dw ? e : w);
    float corner = clamp(abs((ln + ls + le + lw) * 0.25 - lc) / max(range, 1e-4), 0.0, 1.0);
    float k = edge * (0.2 + 0.3 * smoothstep(0.25, 0.75, corner));
    fragColor = vec4(mix(c, across, k), 1.0);
}
)";

// Builds a camera-facing square without corner data: vertex numbers 0 to 3 give (-1, -1), (1, -1),
// (-1, 1) and (1, 1), the order of a triangle strip. Both attributes therefore have to advance per
// instance, not per vertex. iPositionSize.w is the full width, hence the half, and it holds only
// while uCameraRight and uCameraUp have unit length. Fog is worked out per corner: in linear mode
// from 20 to 100, a corner 60 away keeps half its colour and takes the rest from the sky behind
// it.
const char* const k_particleVertex = R"(
layout(location = 0) in vec4 iPositionSize;
layout(location = 1) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uCameraPos;
)" STRIDE_FOG_GLSL STRIDE_SKY_GLSL R"(
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1) * 2.0 - 1.0, float(gl_VertexID >> 1) * 2.0 - 1.0);
    vec3 world = iPositionSize.xyz + (uCameraRight * corner.x + uCameraUp * corner.y) * (iPositionSize.w * 0.5);
    vCorner = corner;
    vec3 toPoint = world - uCameraPos;
    float d = length(toPoint);
    vColor = vec4(mix(SkyColor(toPoint / max(d, 1e-4)), iColor.rgb, FogKeep(d)), iColor.a);
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// r2 reaches 1 on the circle that touches the square's sides; discarding beyond it spares blending
// about a fifth of the pixels. Squaring the fall-off lets it meet the rim smoothly: the factor is
// 1 at the centre, 0.5625 at half the radius (r2 = 0.25) and 0.036 at nine tenths. The colour is
// not multiplied by alpha, so the blend function has to do that.
const char* const k_particleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r2 = dot(vCorner, vCorner);
    if (r2 >= 1.0) discard;
    float a = (1.0 - r2);
    fragColor = vec4(vColor.rgb, vColor.a * a * a);
}
)";

// Positions arrive in world space, so the strip's shape has to be finished before it gets here.
// Fog is taken at the vertices and interpolated, so a long segment shows only the fog of its ends.
// With a density of 0.01, a vertex 100 units away keeps exp(-1), about 0.37 of its colour, in both
// exponential modes; at 50 units exp keeps 0.61 and exp2 0.78.
const char* const k_trailVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
)" STRIDE_FOG_GLSL STRIDE_SKY_GLSL R"(
out vec4 vColor;
void main() {
    vec3 toPoint = aPosition - uCameraPos;
    float d = length(toPoint);
    vColor = vec4(mix(SkyColor(toPoint / max(d, 1e-4)), aColor.rgb, FogKeep(d)), aColor.a);
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Fog is already in the colour, and any fading comes from the vertex alphas: between ends of 1 and
// 0 the middle gets 0.5. As with particles, the blend function has to apply the alpha.
const char* const k_trailFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

// Images and text share this program: the fragment stage reads both textures at the same uv and
// aParams.x picks the result. aParams is flat, taken from one vertex of each triangle, so its
// vertices should all carry the same values. For text with a threshold of 0.5 and a fwidth of 0.1,
// w is 0.07 and coverage climbs from 0 at 0.43 to 1 at 0.57; following fwidth keeps edges about
// equally sharp at different sizes. uTransform alone decides where a quad lands, on the screen or
// in the world.
const char* const k_uiVertex = R"(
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
const char* const k_uiFragment = R"(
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
