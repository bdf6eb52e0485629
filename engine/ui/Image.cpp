/*
 * Registers the image's fields on top of Graphic's and supplies the name table for FillOrigin, a
 * static that callers may keep a reference to.
 */
#include "engine/ui/Image.h"

#include "engine/assets/Schema.h"

namespace engine {

const std::vector<std::pair<const char*, FillOrigin>>& EnumTraits<FillOrigin>::entries() {
    static const std::vector<std::pair<const char*, FillOrigin>> k{{"Left", FillOrigin::Left}, {"Right", FillOrigin::Right}};
    return k;
}

void Image::Describe(Schema<Image>& s) {
    s.Base<Graphic>();
    s.Field("sprite", &Image::sprite);
    s.Field("fillAmount", &Image::fillAmount);
    s.Field("fillOrigin", &Image::fillOrigin);
}

}  // namespace engine
