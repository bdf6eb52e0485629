#include "game/runner/RunnerChunk.h"

#include "engine/assets/Schema.h"

#include "game/objects/Collectable.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

using KESTRELBAY::StrideKit::Collectable;

void RunnerChunk::Describe(engine::Schema<RunnerChunk>& s) {
    s.Field("length", &RunnerChunk::length);
    s.Field("exitHeight", &RunnerChunk::exitHeight);
    s.Field("minDistance", &RunnerChunk::minDistance);
    s.Field("weight", &RunnerChunk::weight);
    s.Field("innerGap", &RunnerChunk::innerGap);
    s.Field("innerRise", &RunnerChunk::innerRise);
    s.Field("checkpoint", &RunnerChunk::checkpoint);
}

RunnerChunkSpec RunnerChunk::Spec(std::string name) const {
    RunnerChunkSpec spec;
    spec.name = std::move(name);
    spec.length = length;
    spec.exitHeight = exitHeight;
    spec.minDistance = minDistance;
    spec.weight = weight;
    spec.innerGap = innerGap;
    spec.innerRise = innerRise;
    spec.checkpoint = checkpoint;
    return spec;
}

// Back under the chunk, so that it travels and shows with it, and kept when taken.
void RunnerChunk::AdoptCollectable(Collectable& collectable) {
    collectable.SetPooled(true);
    collectable.transform().SetParent(&transform(), true);
    m_collectables.emplace_back(&collectable);
}

void RunnerChunk::RestoreCollectables() {
    for (auto& c : m_collectables)
        if (Collectable* collectable = c.get())
            if (collectable->vanished()) collectable->Restore();
}
