#pragma once
// How a surface looks: a JSON asset shared by reference by every renderer that names it.
//
//   {"type": "Material", "color": "#E8583A", "emissionColor": [0, 0, 0], "texture": "textures/Grass.png",
//    "textureScale": [4, 4], "textureOffset": [0, 0], "unlit": false}
//
// A colour with alpha below 1 is drawn blended, after every opaque surface. Changing a shared material
// changes every object that uses it; MeshRenderer::material() gives one object its own copy.

#include "engine/assets/Asset.h"
#include "engine/assets/SchemaFwd.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/render/Texture.h"

#include <memory>

namespace engine {

struct MaterialProperties {
    Color color = Color::white();
    Color emissionColor = Color::black();
    Ref<Texture> texture;
    Vector2 textureScale = Vector2::one();
    Vector2 textureOffset = Vector2::zero();  // scrolled at run time for moving surfaces
    bool unlit = false;                       // colour as authored, no light, shadow or ambient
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
