#pragma once
// GLSL 3.30 bodies of the renderer's programs (gl::BuildProgram puts the version line and the
// variant's defines in front).
//
// Colours are authored as they should look; the lit shader squares them into a roughly linear space,
// adds light there and takes the square root on the way out, so fully lit surfaces show their
// authored colour and light and shadow fall off softly.
//
// On a software rasteriser every instruction of a fragment shader runs for every pixel, both sides of
// a branch included, and a texture fetch costs as much as dozens of arithmetic instructions. So the
// lit shader comes in variants (pattern kind, texture, glint, soft shadows) chosen per material, light
// and fog are worked out per vertex, and the sky is coloured per vertex of a dome.

namespace engine::shaders {

// Variants of the lit shader, by define:
//   PATTERN 0..4   procedural pattern (none, grid, checker, stripes, noise) mixing the two colours
//   TEXTURED       the material's texture multiplies the colour
//   GLINT          a bright band sweeps across the surface now and then
//   SOFT_SHADOWS   two shadow cascades and two filtered taps; without it one cascade and one tap
extern const char* const k_meshVertex;
extern const char* const k_meshFragment;
extern const char* const k_shadowVertex;
extern const char* const k_shadowFragment;
extern const char* const k_skyVertex;
extern const char* const k_skyFragment;
extern const char* const k_sunVertex;
extern const char* const k_sunFragment;
extern const char* const k_edgeFilterVertex;
extern const char* const k_edgeFilterFragment;
extern const char* const k_particleVertex;
extern const char* const k_particleFragment;
extern const char* const k_trailVertex;
extern const char* const k_trailFragment;
extern const char* const k_uiVertex;
extern const char* const k_uiFragment;

}  // namespace engine::shaders
