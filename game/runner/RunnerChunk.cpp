/*
 * Describes one course chunk to the generator and keeps the collectables that were made with it.
 * Shape copies the authored numbers into a plain record, so the generator can work without the
 * component. AdoptCollectable fills the list that RestoreCollectables later walks, each time the
 * chunk is laid again.
 */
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

RunnerChunkShape RunnerChunk::Shape(std::string name) const {
    RunnerChunkShape shape;
    shape.name = std::move(name);
    shape.length = length;
    shape.exitHeight = exitHeight;
    shape.minDistance = minDistance;
    shape.weight = weight;
    shape.innerGap = innerGap;
    shape.innerRise = innerRise;
    shape.checkpoint = checkpoint;
    return shape;
}

// Back under the chunk, so that it travels and shows with it, and kept when taken.
void RunnerChunk::AdoptCollectable(Collectable& collectable) {
    collectable.SetPooled(true);
    collectable.transform().SetParent(&transform(), true);
    m_collectables.emplace_back(&collectable);
}

void RunnerChunk::RestoreCollectables() {
    // A reference may have gone empty, so each is checked; a collectable that has not vanished is
    // left untouched.
    for (auto& c : m_collectables)
        if (Collectable* collectable = c.get())
            if (collectable->vanished()) collectable->Restore();
}
