#pragma once
// On the root of each chunk prefab of the endless course (assets/prefabs/chunks/): the chunk's size and
// how hard it is, for the generator, and the collectables it carries, restored each time the pool puts
// the chunk out again. The walkable part runs from local z = 0 (height 0) to z = length (exitHeight).

#include "game/runner/RunnerGenerator.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <vector>

namespace KESTRELBAY::StrideKit {
class Collectable;
}

class RunnerChunk : public engine::Component {
public:
    float length = 16;
    float exitHeight = 0;
    float minDistance = 0;   // course distance from which the chunk may come
    float weight = 1;
    float innerGap = 0;      // its widest jump, along z
    float innerRise = 0;     // its highest jump up
    bool checkpoint = false; // a rest chunk: passing its entry moves the respawn point there

    static void Describe(engine::Schema<RunnerChunk>& s);

    RunnerChunkShape Shape(std::string name) const;
    // The collectables made with the chunk (they leave its hierarchy when they are created).
    void AdoptCollectable(KESTRELBAY::StrideKit::Collectable& collectable);
    // Puts every collectable back as it was made.
    void RestoreCollectables();
    std::size_t collectableCount() const { return m_collectables.size(); }

private:
    std::vector<engine::Ref<KESTRELBAY::StrideKit::Collectable>> m_collectables;
};
