#pragma once
// The endless course of an INFINITE_RUNNER level, on the level's root: after the level's authored
// stretch it lays chunks (prefabs with a RunnerChunk) ahead of the player as the generator draws them
// from the seed, and takes back those far behind. The chunks come from a pool made when the level
// starts (and grown, once, when a stretch asks for more of one chunk than it holds), so a frame of play
// makes and destroys nothing. A kill zone follows below the course; passing
// the entry of a rest chunk moves the respawn point there.
//
// Distance is counted along the course from the level's start point to the furthest point reached.
// The best distance lives in the level's record: an endless level is never finished, so its `time`
// (the best completion time of other levels) holds minus the best distance; 0 or a positive value means
// no distance yet. Kept negative, the score's best-time rule never replaces it, and the save forms
// carry it as any time. It is written into the record as soon as it grows, and reaches the slot with
// the next save: the one at the end of the run (game over), or any later one. An endless level cannot
// be finished, so reaching `unlockNextAt` is what opens the next level of the mode.

#include "game/runner/RunnerGenerator.h"

#include "engine/assets/Prefab.h"
#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace KESTRELBAY::StrideKit {
class Game;
class GameLevel;
class Player;
}  // namespace KESTRELBAY::StrideKit

class RunnerChunk;

class RunnerCourse : public engine::Component {
public:
    int seed = 1;                                      // `stride --seed N` replaces it
    std::vector<engine::Ref<engine::Prefab>> chunks;   // the chunk library
    engine::Ref<engine::Transform> courseStart;        // where the first chunk's entry goes (the stretch's end)
    engine::Ref<engine::Transform> origin;             // distance 0; default: the level's start point
    engine::Ref<engine::Transform> killZone;           // kept below the course, under the player
    float killZoneDepth = 12;                          // below the lowest chunk in play
    float aheadDistance = 90;                          // chunks are laid this far ahead of the player
    float behindDistance = 30;                         // and taken back this far behind
    int poolSize = 3;                                  // instances made of each chunk at the start (more when needed)
    float rampDistance = 1500;
    int checkpointEvery = 6;
    float reachMargin = 0.8f;
    float maxGapShare = 0.85f;
    float maxRiseShare = 0.7f;
    float maxDrop = 3;
    float minHeight = -6;
    float maxHeight = 8;
    float unlockNextAt = 0;                            // distance that opens the mode's next level; 0: none

    static constexpr int k_maxPlaced = 64;

    static void Describe(engine::Schema<RunnerCourse>& s);

    // The course of the level being played; none outside the endless mode.
    static RunnerCourse* active() { return s_active.get(); }
    static void SetSeedOverride(std::optional<uint64_t> seed) { s_seedOverride = seed; }
    // The best distance a level record holds (0 for none), and the record of a new one.
    static float BestDistanceOf(const KESTRELBAY::StrideKit::GameLevel& level);
    static void RecordBestDistance(KESTRELBAY::StrideKit::GameLevel& level, float distance);

    uint64_t courseSeed() const { return m_seed; }
    float distance() const { return m_distance; }
    float bestDistance() const { return m_best; }
    // Chunks laid since the start, chunks in play now, instances made in all.
    int placedCount() const { return m_placedTotal; }
    int liveCount() const { return m_count; }
    int instanceCount() const { return static_cast<int>(m_slots.size()); }
    const RunnerGenerator& generator() const { return m_generator; }
    float lastCheckpointZ() const { return m_checkpointZ; }

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    struct Slot {
        engine::Ref<engine::SceneObject> object;
        engine::Ref<RunnerChunk> chunk;
        int kind = -1;
    };
    struct Placed {
        int slot = -1;
        float z = 0, y = 0, end = 0;
        bool checkpoint = false, passed = false;
    };

    void BuildLibrary();
    int MakeInstance(int kind);
    engine::Vector3 StoredAt(int slot) const;
    void Advance(float playerZ);
    void PlaceNext();
    void RecycleBehind(float playerZ);
    void PassCheckpoints(KESTRELBAY::StrideKit::Player& player);
    void FollowWithKillZone(float playerZ);
    void TrackDistance(float playerZ);

    static inline engine::Ref<RunnerCourse> s_active;
    static inline std::optional<uint64_t> s_seedOverride;

    RunnerGenerator m_generator;
    std::vector<engine::Ref<engine::Prefab>> m_kindPrefabs;  // usable library, by kind
    std::vector<Slot> m_slots;
    std::vector<std::vector<int>> m_free;                    // per kind, free slots
    std::array<Placed, k_maxPlaced> m_placed{};              // ring, oldest first
    int m_head = 0, m_count = 0;
    int m_placedTotal = 0;
    uint64_t m_seed = 0;
    float m_originZ = 0;
    float m_distance = 0, m_best = 0;
    float m_checkpointZ = -1e30f;
    float m_killZoneZ = 0, m_killZoneY = 0;
    bool m_killZonePlaced = false;
    engine::Ref<KESTRELBAY::StrideKit::Game> m_game;
    KESTRELBAY::StrideKit::GameLevel* m_level = nullptr;  // inside m_game's level lists: valid while m_game lives
};
