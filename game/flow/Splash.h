#pragma once
// The first scene's progress bar: fills loadingFiller from 0 to 1 (waitTime / 0.7 seconds with the
// defaults) and then opens build index 1, the menu. With --fast the bar is full at once.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"

namespace engine {
class Image;
}

class Splash : public engine::Component {
public:
    engine::Ref<engine::Image> loadingFiller;
    float waitTime = 5.f;
    float currentTime = 0.f;

    static void Describe(engine::Schema<Splash>& s);

protected:
    void Start() override;

private:
    engine::Sequence Fill();
};
