/*
 * Fades the alpha of an Image on the same object over several frames. FadeOut and FadeIn each
 * start a sequence kept in m_fade, which steps alpha once a frame and then calls onFinished.
 */
#include "game/flow/Fader.h"

#include "engine/assets/Schema.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"

namespace KESTRELBAY::StrideKit {

void Fader::OnCreate() {
    Singleton<Fader>::OnCreate();
    m_image.Reset(GetComponent<engine::Image>());
    if (!m_image) engine::Log::Warning("Fader on " + sceneObject().name() + " has no Image to fade");
}

// Reads 0 without an image, so the loop in FadeOutRoutine has to test m_image as well or it would
// not end.
float Fader::alpha() const { return m_image ? m_image->color.a : 0.f; }

void Fader::SetAlpha(float alpha) {
    if (engine::Image* image = m_image.get()) image->color.a = alpha;
}

void Fader::FadeOut(std::function<void()> onFinished) {
    // Stopped first, or two sequences would change alpha at once.
    if (m_fade) StopSequence(m_fade);
    m_fade = StartSequence(FadeOutRoutine(std::move(onFinished)));
}

void Fader::FadeIn(std::function<void()> onFinished) {
    if (m_fade) StopSequence(m_fade);
    m_fade = StartSequence(FadeInRoutine(std::move(onFinished)));
}

engine::Sequence Fader::FadeOutRoutine(std::function<void()> onFinished) {
    // Without an image there is nothing to wait for.
    while (m_image && alpha() < 1.f) {
        // With speed 2 and frames of 0.25 s alpha goes 0, 0.5, 1, and onFinished follows a frame
        // later.
        SetAlpha(alpha() + speed * engine::Time::deltaTime());
        co_await engine::NextFrame{};
    }
    if (onFinished) onFinished();
}

engine::Sequence Fader::FadeInRoutine(std::function<void()> onFinished) {
    while (m_image && alpha() > 0.f) {
        SetAlpha(alpha() - speed * engine::Time::deltaTime());
        co_await engine::NextFrame{};
    }
    if (onFinished) onFinished();
}

void Fader::Describe(engine::Schema<Fader>& s) {
    s.Field("speed", &Fader::speed);
    // The casts pick the overloads without a callback.
    s.Operation("FadeOut", static_cast<void (Fader::*)()>(&Fader::FadeOut));
    s.Operation("FadeIn", static_cast<void (Fader::*)()>(&Fader::FadeIn));
    s.Operation("SetAlpha", &Fader::SetAlpha);
}

}  // namespace KESTRELBAY::StrideKit
