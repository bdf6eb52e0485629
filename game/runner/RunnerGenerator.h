#pragma once
// The endless course's layout, one chunk after another, from a seed: the same seed and the same chunk
// library always give the same course. The course gets harder with distance (wider gaps, higher steps,
// harder chunks let in), and every joint between two chunks is checked against the player's reach
// before it is handed out; a chunk whose own hardest jump is out of reach is never used. A rest chunk
// (a checkpoint) comes at least every `checkpointEvery` chunks.
//
// Next() neither allocates nor fails: the library is fixed when the generator is configured.

#include "game/runner/RunnerReach.h"

#include "engine/math/Random.h"

#include <cstdint>
#include <string>
#include <vector>

// What the generator knows of a chunk: its walkable part runs from z = 0 (at height 0, the entry) to
// z = length (at exitHeight, the exit), and its own hardest jump is innerGap wide and innerRise high.
struct RunnerChunkShape {
    std::string name;
    float length = 16;
    float exitHeight = 0;
    float minDistance = 0;  // course distance from which it may come
    float weight = 1;       // relative chance among the chunks allowed
    float innerGap = 0;
    float innerRise = 0;
    bool checkpoint = false;
};

struct RunnerCourseSettings {
    float rampDistance = 1500;   // distance at which the course reaches full difficulty
    int checkpointEvery = 6;     // chunks; 0: no rest chunks
    float reachMargin = 0.8f;    // share of the player's jump envelope any jump may use
    float maxGapShare = 0.85f;   // share of the allowed gap used at full difficulty
    float maxRiseShare = 0.7f;   // share of the allowed rise used at full difficulty
    float maxDrop = 3;           // deepest step down between chunks, at full difficulty
    float minHeight = -6;        // the course stays between these heights (relative to its start)
    float maxHeight = 8;
};

struct RunnerPlacement {
    int chunk = -1;       // index into the library
    int index = 0;        // 0 for the first chunk of the course
    float z = 0, y = 0;   // entry of the chunk
    float gap = 0;        // from the previous exit to this entry, along z
    float rise = 0;       // of this entry over the previous exit
    float difficulty = 0; // 0..1 when it was chosen
};

class RunnerGenerator {
public:
    // Names the chunks left out, and why, in `rejected`.
    void Configure(std::vector<RunnerChunkShape> chunks, const RunnerReach& reach, const RunnerCourseSettings& settings,
                   std::vector<std::string>* rejected = nullptr);
    // Starts the course at (z, y), which is also where distance is counted from.
    void Reset(uint64_t seed, float startZ, float startY);
    RunnerPlacement Next();

    const std::vector<RunnerChunkShape>& chunks() const { return m_chunks; }
    bool usable(int chunk) const;
    bool empty() const { return m_usableCount == 0; }
    const RunnerReach& reach() const { return m_reach; }
    const RunnerCourseSettings& settings() const { return m_settings; }
    float Difficulty(float distance) const;
    // The check every joint and every chunk passes: a jump of this gap and rise is within reach.
    bool Passable(float gap, float rise) const;
    // Where the next chunk's gap starts: the exit of the last one placed.
    float exitZ() const { return m_z; }
    float exitY() const { return m_y; }

private:
    int Pick(float distance, bool checkpoint);

    std::vector<RunnerChunkShape> m_chunks;
    std::vector<char> m_usable;
    int m_usableCount = 0;
    RunnerReach m_reach;
    RunnerCourseSettings m_settings;
    engine::Random m_random;
    float m_originZ = 0, m_originY = 0;
    float m_z = 0, m_y = 0;
    int m_index = 0;
    int m_sinceCheckpoint = 0;
    int m_last[2] = {-1, -1};
};
