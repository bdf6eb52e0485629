#include "engine/render/Material.h"

#include "engine/assets/Schema.h"

namespace engine {

void Material::Describe(Schema<Material>& s) {
    s.Field("color", &Material::color);
    s.Field("emissionColor", &Material::emissionColor);
    s.Field("texture", &Material::texture);
    s.Field("textureScale", &Material::textureScale);
    s.Field("textureOffset", &Material::textureOffset);
    s.Field("unlit", &Material::unlit);
}

std::unique_ptr<Material> Material::Clone() const {
    auto m = std::make_unique<Material>();
    static_cast<MaterialProperties&>(*m) = *this;
    m->SetName(name().empty() ? std::string("Material (Instance)") : name() + " (Instance)");
    return m;
}

const MaterialProperties& Material::Default() {
    static const MaterialProperties k_default;
    return k_default;
}

}  // namespace engine
