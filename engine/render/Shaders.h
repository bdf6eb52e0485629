#pragma once
// GLSL 3.30 sources of the renderer's programs.
//
// Colours are authored as they should look; the lit shader squares them into a roughly linear space,
// adds light there and takes the square root on the way out, so fully lit surfaces show their
// authored colour and light and shadow fall off softly.

namespace engine::shaders {

extern const char* const k_meshVertex;
extern const char* const k_meshFragment;
extern const char* const k_shadowVertex;
extern const char* const k_shadowFragment;
extern const char* const k_skyVertex;
extern const char* const k_skyFragment;
extern const char* const k_particleVertex;
extern const char* const k_particleFragment;
extern const char* const k_trailVertex;
extern const char* const k_trailFragment;
extern const char* const k_uiVertex;
extern const char* const k_uiFragment;

}  // namespace engine::shaders
