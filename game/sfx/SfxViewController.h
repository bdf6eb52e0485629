#pragma once
// The sound button: each click flips the sound switch, and 0.1 s later the icon follows (offImage
// while the sound is on, onImage while it is off: the icon shows what a click does).

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"

namespace engine {
class Image;
class Texture;
class Text;
}  // namespace engine

class SfxViewController : public engine::Component {
public:
    engine::Ref<engine::Image> sfxImage;
    engine::Ref<engine::Texture> onImage;
    engine::Ref<engine::Texture> offImage;
    engine::Ref<engine::Text> label;  // "SOUND ON" / "SOUND OFF"; optional

    static void Describe(engine::Schema<SfxViewController>& s);

    void ToggleButton();
    void SetButtonStatus();

protected:
    void Start() override;
};
