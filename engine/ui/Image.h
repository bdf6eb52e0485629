#pragma once
// A coloured rectangle, optionally showing a sprite (a texture), filled from one side by fillAmount.
//
//   {"type": "Image", "color": "#FFFFFF", "sprite": "textures/Star.png", "fillAmount": 1,
//    "fillOrigin": "Left", "raycastTarget": true}
//
// fillAmount 0..1 shows that fraction of the width, from the left (or from the right) edge; the sprite
// is cut, not squeezed. Pointer presses test the whole rectangle.

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class FillOrigin { Left, Right };

template <>
struct EnumTraits<FillOrigin> {
    static const std::vector<std::pair<const char*, FillOrigin>>& entries();
};

class Image : public Graphic {
public:
    Ref<Texture> sprite;
    float fillAmount = 1.f;
    FillOrigin fillOrigin = FillOrigin::Left;

    static void Describe(Schema<Image>& s);
};

}  // namespace engine
