/*
 * Start launches Fill as a sequence that moves the bar a little each frame and then loads the next
 * scene.
 */
#include "game/flow/Splash.h"

#include "engine/assets/Schema.h"

#include "game/flow/GameLoader.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"

void Splash::Start() {
    // Starting at waitTime means the loop in Fill never runs, so the scene load follows without a
    // wait.
    if (KESTRELBAY::StrideKit::GameLoader::skipDelays()) currentTime = waitTime;
    StartSequence(Fill());
}

engine::Sequence Splash::Fill() {
    while (currentTime < waitTime) {
        currentTime += engine::Time::deltaTime() * 0.7f;
        if (engine::Image* filler = loadingFiller.get()) filler->fillAmount = waitTime > 0.f ? currentTime / waitTime : 1.f;
        co_await engine::NextFrame{};
    }
    // The last step may overshoot waitTime, and a skipped loop sets nothing.
    if (engine::Image* filler = loadingFiller.get()) filler->fillAmount = 1.f;
    if (engine::Runtime* rt = engine::Runtime::TryCurrent()) rt->sceneManager().LoadSceneAsync(1);
}

void Splash::Describe(engine::Schema<Splash>& s) {
    s.Field("loadingFiller", &Splash::loadingFiller);
    s.Field("waitTime", &Splash::waitTime);
    s.Field("currentTime", &Splash::currentTime);
}
