#pragma once
// A texture made from a few numbers instead of an image file: the asset describes it, the pixels are
// worked out when it loads.
//
//   {"type": "GeneratedTexture", "shape": "Radial", "size": 64,
//    "centerColor": [1, 1, 1, 0.1], "edgeColor": [1, 1, 1, 0.6], "falloff": 1.5}
//
// "Radial" runs from centerColor in the middle to edgeColor at the middle of each side (and beyond,
// into the corners); "Vertical" from centerColor at the bottom row to edgeColor at the top. falloff
// shapes the blend: 1 is even, larger keeps the centre colour further out. size is 1 to 512 pixels.

#include "engine/math/Color.h"
#include "engine/render/Texture.h"

#include <vector>

namespace engine {

template <class T>
class Schema;

enum class GeneratedShape { Radial, Vertical };

class GeneratedTexture : public Texture {
public:
    static constexpr int k_maxSize = 512;

    GeneratedShape shape = GeneratedShape::Radial;
    int size = 64;
    Color centerColor = Color::white();
    Color edgeColor = Color{1.f, 1.f, 1.f, 0.f};
    float falloff = 1.f;

    static void Describe(Schema<GeneratedTexture>& s);

    // Works out the pixels from the fields (size clamped into 1..k_maxSize, falloff into 0.1..16).
    void Generate();
};

}  // namespace engine
