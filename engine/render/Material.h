#pragma once
// How a surface looks: a JSON asset shared by reference by every renderer that names it.
//
//   {"type": "Material", "color": "#E8583A", "emissionColor": [0, 0, 0], "texture": "textures/Grass.png",
//    "textureScale": [4, 4], "textureOffset": [0, 0], "unlit": false,
//    "pattern": "Checker", "patternColor": "#C9573A", "patternScale": 1,
//    "glint": 0, "emissionPulse": 0}
//
// A colour with alpha below 1 is drawn blended, after every opaque surface. Changing a shared material
// changes every object that uses it; MeshRenderer::material() gives one object its own copy.
//
// A pattern is drawn by the shader, mixing `color` and `patternColor`, in tiles of `patternScale`
// world units: on boxes, planes and quads it lies on the faces starting at the edges (so it shows
// scale and motion on long floors); on round meshes it follows their texture coordinates. "Grid" draws
// lines on the tile borders, "Checker" alternates tiles, "Stripes" runs diagonal bands, "Noise" lays
// soft blotches. `glint` (0 to 1) sweeps a bright band across the surface every few seconds;
// `emissionPulse` makes the emission swell and fade that many times a second.

#include "engine/assets/Asset.h"
#include "engine/assets/SchemaFwd.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/render/Texture.h"

#include <memory>

namespace engine {

enum class MaterialPattern { None, Grid, Checker, Stripes, Noise };

template <>
struct EnumTraits<MaterialPattern> {
    static const std::vector<std::pair<const char*, MaterialPattern>>& entries();
};

struct MaterialProperties {
    Color color = Color::white();
    Color emissionColor = Color::black();
    Ref<Texture> texture;
    Vector2 textureScale = Vector2::one();
    Vector2 textureOffset = Vector2::zero();  // scrolled at run time for moving surfaces
    bool unlit = false;                       // colour as authored, no light, shadow or ambient
    MaterialPattern pattern = MaterialPattern::None;
    Color patternColor = Color::black();
    float patternScale = 1.f;    // world units per tile
    float glint = 0.f;           // strength of the sweeping highlight
    float emissionPulse = 0.f;   // swells of the emission per second; 0 keeps it steady
};

class Material : public Asset, public MaterialProperties {
public:
    static void Describe(Schema<Material>& s);

    bool transparent() const { return color.a < 1.f; }

    // A new material with the same properties, owned by the caller and known to no asset database.
    std::unique_ptr<Material> Clone() const;

    // White and lit: what a renderer without a material shows.
    static const MaterialProperties& Default();
};

}  // namespace engine
