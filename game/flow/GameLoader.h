#pragma once
// Loads a scene behind the loading screen: the screen shows, startDelay later the load begins, and
// finishDelay after it is done the screen hides. The loader sits on the object that Game keeps across
// loads, so its sequence lives through the scene change.
//
// A scene that cannot be loaded (unknown name, unreadable file) ends the sequence with an error in the
// log and the loading screen hidden, so the next load is not refused. With SetSkipDelays (the command
// line's --fast) the two delays are skipped.

#include "game/misc/Singleton.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Event.h"

#include <string>

namespace KESTRELBAY::StrideKit {

class UIAnimator;

class GameLoader : public Singleton<GameLoader> {
public:
    engine::Event<> OnLoadStart;
    engine::Event<> OnLoadFinish;
    engine::Ref<UIAnimator> loadingScreen;
    float startDelay = 1.f;
    float finishDelay = 1.f;

    static void Describe(engine::Schema<GameLoader>& s);

    bool isLoading() const { return m_isLoading; }
    float loadingProgress() const { return m_loadingProgress; }
    // The name of the active scene.
    std::string currentScene() const;

    // Loads the active scene again; ignored while a load runs.
    virtual void Reload();
    // Ignored while a load runs and for the active scene.
    virtual void Load(std::string scene);
    virtual void Load(int scene);

    static void SetSkipDelays(bool skip);
    static bool skipDelays();

    // Scene names are plain names of files in scenes/: letters, digits, '_', '-', ' '.
    static bool IsSceneName(const std::string& name);

protected:
    virtual engine::Sequence LoadRoutine(std::string scene);

private:
    void LoadByIndex(int scene) { Load(scene); }
    void Begin(const std::string& scene);
    bool m_isLoading = false;
    float m_loadingProgress = 0.f;
    engine::SequenceId m_sequence = 0;
};

}  // namespace KESTRELBAY::StrideKit
