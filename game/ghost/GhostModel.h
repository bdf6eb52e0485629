#pragma once
// The ghost's body: a copy of the character's model prefab that draws and poses, and nothing else. Every
// component but the mesh renderers, the animator and the procedural pose is left out (so no collider,
// no trigger, no input, no sound, no effects), nested prefab instances too (their contents are not
// known here), and the copy is untagged. Its renderers draw translucent and cast no shadow.

#include "engine/assets/Prefab.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

class GhostModel {
public:
    static constexpr float k_alpha = 0.4f;
    static constexpr const char* k_name = "Ghost";

    // The component classes a ghost keeps.
    static bool Keeps(std::string_view componentType);
    // The prefab's object tree without the components and instances a ghost leaves out.
    static nlohmann::json Strip(const nlohmann::json& root);
    // The path from the root to the model under it, from the character's "skin" reference ("Skin");
    // empty when the prefab names none.
    static std::string SkinPath(const nlohmann::json& root);

    struct Built {
        engine::SceneObject* root = nullptr;
        engine::Transform* skin = nullptr;
    };
    // The ghost in the active scene; an empty result (with the reason in the log) when it cannot be built.
    static Built Build(const engine::Prefab& model);
};
