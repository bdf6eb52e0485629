#pragma once
// Opens another scene of the build: on its own after `delay` seconds (a title card), when an authored
// event calls Load (a menu button), or when `key` is pressed. The title and menu scenes use it until the
// full loading screen and level screens take over.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/input/Keyboard.h"

#include <optional>
#include <string>

namespace KESTRELBAY::StrideKit {

class SceneLink : public engine::Component {
public:
    std::string scene;  // by name, as in the build list
    float delay = -1;   // seconds before it opens by itself; negative: only when asked
    std::string key;    // keyboard key by its binding-file name ("Space", "Return"); empty: none

    static void Describe(engine::Schema<SceneLink>& s);

    void Load();

protected:
    void Start() override;
    void Update() override;

private:
    std::optional<engine::Key> m_key;
    bool m_wasDown = true;  // a key already held when the scene opens does not count
    bool m_loading = false;
};

}  // namespace KESTRELBAY::StrideKit
