/*
 * Describes a material's asset fields and makes copies and defaults of its values. The drawable
 * values sit in the MaterialProperties base, which lets Clone and Default handle them without the
 * asset around them.
 */
#include "engine/render/Material.h"

#include "engine/assets/Schema.h"

namespace engine {

const std::vector<std::pair<const char*, MaterialPattern>>& EnumTraits<MaterialPattern>::entries() {
    static const std::vector<std::pair<const char*, MaterialPattern>> k{
        {"None", MaterialPattern::None},       {"Grid", MaterialPattern::Grid},   {"Checker", MaterialPattern::Checker},
        {"Stripes", MaterialPattern::Stripes}, {"Noise", MaterialPattern::Noise}};
    return k;
}

void Material::Describe(Schema<Material>& s) {
    s.Field("color", &Material::color);
    s.Field("emissionColor", &Material::emissionColor);
    s.Field("texture", &Material::texture);
    s.Field("textureScale", &Material::textureScale);
    s.Field("textureOffset", &Material::textureOffset);
    s.Field("unlit", &Material::unlit);
    s.Field("pattern", &Material::pattern);
    s.Field("patternColor", &Material::patternColor);
    s.Field("patternScale", &Material::patternScale);
    s.Field("glint", &Material::glint);
    s.Field("emissionPulse", &Material::emissionPulse);
}

std::unique_ptr<Material> Material::Clone() const {
    auto m = std::make_unique<Material>();
    // Assigns only the base part, so the copy keeps its own asset identity and new fields in the
    // base are copied without a change here.
    static_cast<MaterialProperties&>(*m) = *this;
    // "Rock" becomes "Rock (Instance)".
    m->SetName(name().empty() ? std::string("Material (Instance)") : name() + " (Instance)");
    return m;
}

// One shared constant, built at first use; callers may keep the reference.
const MaterialProperties& Material::Default() {
    static const MaterialProperties k_default;
    return k_default;
}

}  // namespace engine
