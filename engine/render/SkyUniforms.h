#pragma once
// The sky's uniforms (SkyColor in Shaders.cpp), shared by every program that colours fog by the sky.

#include "engine/render/GlUtil.h"
#include "engine/render/RenderFrame.h"

namespace engine {

struct SkyUniforms {
    GLint top = -1, horizon = -1, bottom = -1, sunDir = -1, sunGlow = -1, haze = -1;

    void Locate(GLuint program) {
        top = glGetUniformLocation(program, "uSkyTop");
        horizon = glGetUniformLocation(program, "uSkyHorizon");
        bottom = glGetUniformLocation(program, "uSkyBottom");
        sunDir = glGetUniformLocation(program, "uSkySunDir");
        sunGlow = glGetUniformLocation(program, "uSkySunGlow");
        haze = glGetUniformLocation(program, "uSkyHaze");
    }
    // For the program in use.
    void Set(const RenderFrame& f) const {
        glUniform3f(top, f.skyTop.x, f.skyTop.y, f.skyTop.z);
        glUniform3f(horizon, f.skyHorizon.x, f.skyHorizon.y, f.skyHorizon.z);
        glUniform3f(bottom, f.skyBottom.x, f.skyBottom.y, f.skyBottom.z);
        glUniform3f(sunDir, f.lightDirection.x, f.lightDirection.y, f.lightDirection.z);
        glUniform3f(sunGlow, f.sunGlow.x, f.sunGlow.y, f.sunGlow.z);
        glUniform4f(haze, f.skyHaze[0], f.skyHaze[1], f.skyHaze[2], f.skyHaze[3]);
    }
};

}  // namespace engine
