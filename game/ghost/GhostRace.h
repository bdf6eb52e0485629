#pragma once
// A level run against a ghost. When the level starts, the best run kept for it (or the ghost given on
// the command line) appears as a translucent copy of the character and runs the course as it did. It
// collides with nothing, triggers nothing and collects nothing: the level plays exactly as without it.
// At each checkpoint and at the finish, the run's time is compared with the ghost's (lastSplit, OnSplit,
// and a line in the log), for the HUD.
//
// Watching instead of racing, the level's player stands aside (no input, no collider, not drawn), the
// camera follows the ghost, and the ghost's own clock can be paused, stepped and slowed (GhostPlayer):
// the watching controls (watchControls, authored in the scene) show, their first button selected for
// keyboard and gamepad players, and their texts say whether the ghost is paused, its speed and time.

#include "game/ghost/GhostClock.h"
#include "game/ghost/GhostPlayer.h"
#include "game/ghost/GhostRecording.h"
#include "game/misc/Singleton.h"
#include "game/objects/Checkpoint.h"
#include "game/player/Player.h"

#include "engine/assets/Prefab.h"
#include "engine/assets/SchemaFwd.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/render/MeshRenderer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Button;
class SceneObject;
class Text;
}  // namespace engine

class GhostRace : public KESTRELBAY::StrideKit::Singleton<GhostRace> {
public:
    enum class Kind { Off, Race, Watch };

    // The character whose model the ghost wears; none: prefabs/Player.json.
    engine::Ref<engine::Prefab> model;
    // The run's time minus the ghost's, in seconds, at each checkpoint both passed and at the finish:
    // negative when ahead.
    engine::Event<float> OnSplit;
    // Watching only; all optional.
    engine::Ref<engine::SceneObject> watchControls;
    engine::Ref<engine::Button> watchFirst;        // selected when the controls show
    engine::Ref<engine::Text> watchPauseLabel;     // "PAUSE" while playing, "PLAY" while paused
    engine::Ref<engine::Text> watchStatus;         // "0.50x", "PAUSED 0.50x"
    engine::Ref<engine::Text> watchTime;           // the ghost's time, "3.42 / 5.82"

    static constexpr const char* k_defaultModel = "prefabs/Player.json";

    static void Describe(engine::Schema<GhostRace>& s);

    // What the next level does with a ghost: the level screen's "race your best" or "watch your best".
    // Racing unless changed; kept until changed again.
    static void SetNextKind(Kind kind) { s_nextKind = kind; }
    static Kind nextKind() { return s_nextKind; }
    // A ghost played in the levels from now on instead of each level's best; null: the best again.
    static void SetGhost(std::shared_ptr<const GhostRecording> ghost) { s_ghost = std::move(ghost); }

    struct Split {
        int checkpoint = -1;  // the level's checkpoint by index; -1 for the finish
        float time = 0;       // the run's time there, in seconds
        float ghostTime = 0;  // the ghost's
        float delta() const { return time - ghostTime; }
    };
    // The latest comparison, for the HUD; none before the first.
    const std::optional<Split>& lastSplit() const { return m_lastSplit; }
    // How many comparisons were made in this run: a change tells the HUD that a new one is in.
    int splitCount() const { return m_splitCount; }
    // A difference as the HUD shows it: "-1.23" ahead, "+0.45" behind (hundredths, rounded).
    static std::string FormatDelta(float seconds);
    Kind kind() const { return m_kind; }
    // The ghost playing in this level; null when there is none.
    GhostPlayer* ghost() const { return m_ghost.get(); }

    // The level's finish: the run's time against the ghost's.
    void OnFinished(float time);

    // The watching controls, for the screen's buttons to bind (the ghost itself is made at run time).
    void PlayGhost();
    void PauseGhost();
    void StepGhost(int frames);
    void SetGhostSpeed(float speed);
    void ToggleGhostPause();

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    void OnCheckpoint(int index);
    void Report(const Split& split);
    void StandAside(KESTRELBAY::StrideKit::Player& player);
    void ComeBack();
    void ShowWatchControls();
    void UpdateWatchTexts();

    static inline Kind s_nextKind = Kind::Race;
    static inline std::shared_ptr<const GhostRecording> s_ghost;

    Kind m_kind = Kind::Off;
    std::shared_ptr<const GhostRecording> m_recording;
    engine::Ref<GhostPlayer> m_ghost;
    GhostClock m_clock;
    std::optional<Split> m_lastSplit;
    int m_splitCount = 0;
    std::vector<std::pair<engine::Ref<KESTRELBAY::StrideKit::Checkpoint>, engine::ListenerId>> m_checkpoints;
    // Watching: the player standing aside, and the renderers hidden with it.
    engine::Ref<KESTRELBAY::StrideKit::Player> m_aside;
    std::vector<engine::Ref<engine::MeshRenderer>> m_hidden;
    // What the watching texts show, so they change only when it does.
    bool m_shownPaused = false;
    float m_shownSpeed = -1.f;
    int64_t m_shownTime = -1;
};
