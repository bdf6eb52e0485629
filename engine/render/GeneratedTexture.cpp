/*
 * Turns a small JSON description into a square RGBA texture. The loader reads the file, fills the
 * fields that Describe lists, and calls Generate only if no error was added on the way. Generate
 * works from the public fields alone, so code can also set them and call it without a file.
 */
#include "engine/render/GeneratedTexture.h"

#include "engine/assets/AssetLoaders.h"
#include "engine/assets/Schema.h"
#include "engine/core/FileIO.h"
#include "engine/math/Mathf.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>

namespace engine {

// The names a description may use for its shape. The specialisation has to stand before any code
// that uses the enum's traits.
template <>
struct EnumTraits<GeneratedShape> {
    static const std::vector<std::pair<const char*, GeneratedShape>>& entries() {
        static const std::vector<std::pair<const char*, GeneratedShape>> k{{"Radial", GeneratedShape::Radial},
                                                                           {"Vertical", GeneratedShape::Vertical}};
        return k;
    }
};

namespace {
// A description is a handful of numbers; anything much larger is not one.
constexpr std::uintmax_t k_maxFileBytes = 64 * 1024;

// Rounds to the nearest step: 0.5 gives 128 and 1 gives 255. The clamp keeps the cast within a
// byte.
uint8_t Byte(float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.f + 0.5f); }
}  // namespace

void GeneratedTexture::Describe(Schema<GeneratedTexture>& s) {
    s.Field("shape", &GeneratedTexture::shape);
    s.Field("size", &GeneratedTexture::size);
    s.Field("centerColor", &GeneratedTexture::centerColor);
    s.Field("edgeColor", &GeneratedTexture::edgeColor);
    s.Field("falloff", &GeneratedTexture::falloff);
}

void GeneratedTexture::Generate() {
    const int n = Mathf::Clamp(size, 1, k_maxSize);
    const float power = Mathf::Clamp(falloff, 0.1f, 16.f);
    std::vector<uint8_t> rgba(static_cast<size_t>(n) * static_cast<size_t>(n) * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Pixel centres from -1 to 1 across the image; rows run from the top down.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(n) * 2.f - 1.f;
            // With n = 64 the top row has v = 0.984, so the outermost pixels stop just short of
            // the pure end colours.
            const float v = 1.f - (static_cast<float>(y) + 0.5f) / static_cast<float>(n) * 2.f;
            // In a Radial corner t reaches about 1.39; the clamp below holds it at 1, the edge
            // colour.
            float t = shape == GeneratedShape::Radial ? std::sqrt(u * u + v * v) : (v + 1.f) * 0.5f;
            // With falloff 2 the halfway point 0.5 becomes 0.25, nearer to centerColor.
            t = std::pow(Mathf::Clamp01(t), power);
            const Color c = Color::Lerp(centerColor, edgeColor, t);
            uint8_t* p = rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)) * 4;
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
            p[3] = Byte(c.a);
        }
    SetPixels(n, n, std::move(rgba));
}

std::unique_ptr<Asset> detail::LoadGeneratedTextureFile(const std::filesystem::path& file, const std::string& rel,
                                                       std::vector<AssetError>& errors) {
    nlohmann::json j;
    std::string error;
    if (!ReadJsonFile(file, j, error, k_maxFileBytes)) {
        errors.push_back({rel, "", error + " (a generated texture is described in at most 64 KB)"});
        return nullptr;
    }
    if (!j.is_object()) {
        errors.push_back({rel, "", "not a JSON object"});
        return nullptr;
    }
    auto texture = std::make_unique<GeneratedTexture>();
    LoadContext ctx(rel, errors, nullptr);
    // The list belongs to the caller and may already hold entries, so only growth counts as a
    // failure here.
    const size_t before = errors.size();
    ReadFields(*Registry::Get().Find<GeneratedTexture>(), static_cast<Object*>(texture.get()), j, ctx, {"type"});
    // Generate would quietly clamp a bad size; a file gets an error instead. A falloff out of
    // range is only clamped.
    if (texture->size < 1 || texture->size > GeneratedTexture::k_maxSize)
        ctx.ErrorAt("/size", "must be from 1 to " + std::to_string(GeneratedTexture::k_maxSize));
    if (errors.size() != before) return nullptr;
    texture->Generate();
    return texture;
}

}  // namespace engine
