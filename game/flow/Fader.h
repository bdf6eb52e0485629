#pragma once
// Fades a full-screen image to opaque and back, calling back when the fade is complete. A new fade
// stops the running one, whose callback is then never called. Fades follow scaled time: they freeze
// while the game is paused.

#include "game/misc/Singleton.h"

#include "engine/assets/SchemaFwd.h"

#include <functional>

namespace engine {
class Image;
}

namespace KESTRELBAY::StrideKit {

class Fader : public Singleton<Fader> {
public:
    float speed = 1.f;  // change of alpha per second

    static void Describe(engine::Schema<Fader>& s);

    void FadeOut() { FadeOut(nullptr); }
    void FadeIn() { FadeIn(nullptr); }
    void FadeOut(std::function<void()> onFinished);
    void FadeIn(std::function<void()> onFinished);
    virtual void SetAlpha(float alpha);
    float alpha() const;

protected:
    void OnCreate() override;

    engine::Ref<engine::Image> m_image;

private:
    engine::Sequence FadeOutRoutine(std::function<void()> onFinished);
    engine::Sequence FadeInRoutine(std::function<void()> onFinished);
    engine::SequenceId m_fade = 0;
};

}  // namespace KESTRELBAY::StrideKit
