/*
 * Lays, recycles and measures an endless course around the player. Start builds the pool,
 * configures and resets the generator and lays the opening stretch; Update then tracks distance,
 * lays ahead, passes checkpoints, recycles behind and moves the kill zone. m_slots holds the
 * instances for good, and only slot indices travel: from a kind's free list into the m_placed ring
 * when a chunk is laid, and back when it is recycled. A kind is one index shared by the prefabs,
 * the free lists and the generator's chunks.
 */
#include "game/runner/RunnerCourse.h"

#include "engine/assets/Schema.h"

#include "game/flow/Game.h"
#include "game/flow/GameLevel.h"
#include "game/flow/IReference.h"
#include "game/flow/Level.h"
#include "game/flow/LevelScore.h"
#include "game/objects/Collectable.h"
#include "game/player/Player.h"
#include "game/player/PlayerStatsManager.h"
#include "game/runner/RunnerChunk.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <cmath>
#include <string>

using KESTRELBAY::StrideKit::Collectable;
using KESTRELBAY::StrideKit::Game;
using KESTRELBAY::StrideKit::GameLevel;
using KESTRELBAY::StrideKit::LevelScore;
using KESTRELBAY::StrideKit::Player;
using KESTRELBAY::StrideKit::PlayerStats;

namespace {

// Where pooled chunks wait, out of sight and out of reach, each on a spot of its own so that none
// touches another. They stay active while they wait: switching a chunk on and off would add and remove
// its colliders and components every time, which costs far more than moving it.
constexpr float k_storedDepth = -500;
constexpr float k_storedSpacing = 60;
// The kill zone is moved when the player has gone this far from where it was put.
constexpr float k_killZoneStep = 10;
// A rest chunk counts as reached this far past its entry.
constexpr float k_checkpointReach = 1.5f;

Player* FindPlayer() {
    if (Player* p = Player::active()) return p;
    if (auto* level = KESTRELBAY::StrideKit::Level::instance()) return level->player();
    return nullptr;
}

}  // namespace

float RunnerCourse::BestDistanceOf(const GameLevel& level) { return level.time < 0 ? -level.time : 0.f; }

void RunnerCourse::RecordBestDistance(GameLevel& level, float distance) {
    // Only a longer run is written: with -250 stored, 300 makes it -300 and 200 changes nothing.
    if (distance > BestDistanceOf(level)) level.time = -distance;
}

void RunnerCourse::Start() {
    s_active.Reset(this);
    // Cast through uint32_t first, so a negative seed is not sign-extended: -1 becomes 4294967295.
    // An override is taken as it is.
    m_seed = s_seedOverride ? *s_seedOverride : static_cast<uint64_t>(static_cast<uint32_t>(seed));
    m_game.Reset(Game::instance());
    m_level = m_game ? m_game->GetCurrentLevel() : nullptr;
    m_best = m_level ? BestDistanceOf(*m_level) : 0.f;
    m_distance = 0;

    engine::Transform* from = origin.get();
    if (!from)
        if (const auto* reference = GetComponent<IReference>()) from = reference->TransformReference();
    m_originZ = from ? from->position().z : transform().position().z;

    BuildLibrary();
    // Two separate zeros: the player's distance counts from m_originZ, while the generator lays
    // chunks, and measures its difficulty, from courseStart.
    const engine::Vector3 start = courseStart ? courseStart->position() : transform().position();
    m_generator.Reset(m_seed, start.z, start.y);
    engine::Log::Info("Endless course: seed " + std::to_string(m_seed) + ", " + std::to_string(m_kindPrefabs.size()) +
                      " chunks, best distance " + std::to_string(static_cast<int>(m_best)));
    // Lays the opening stretch before the first Update; the library must be configured and the
    // generator reset by now.
    Advance(m_originZ);
}

void RunnerCourse::OnDisable() {
    // Another course may have become the active one since, and must not be cleared.
    if (s_active.get() == this) s_active.Reset();
}

void RunnerCourse::BuildLibrary() {
    std::vector<RunnerChunkShape> shapes;
    m_kindPrefabs.clear();
    m_slots.clear();
    m_free.clear();
    engine::Runtime* rt = engine::Runtime::TryCurrent();
    if (!rt) return;
    // One instance of each prefab tells what the chunk is; the pool grows from it.
    for (const auto& ref : chunks) {
        const engine::Prefab* prefab = ref.get();
        if (!prefab) continue;
        // This index must mean the same chunk in m_kindPrefabs, m_free and shapes, so all three
        // grow together, and an empty reference is skipped before any of them does.
        const int kind = static_cast<int>(m_kindPrefabs.size());
        m_kindPrefabs.push_back(ref);
        m_free.emplace_back();
        const int slot = MakeInstance(kind);
        RunnerChunk* chunk = slot >= 0 ? m_slots[static_cast<std::size_t>(slot)].chunk.get() : nullptr;
        if (!chunk) {
            engine::Log::Error("RunnerCourse: " + prefab->path() + " has no RunnerChunk on its root; left out");
            shapes.push_back(RunnerChunkShape{prefab->path(), 0, 0, 0, 0, 0, 0, false});
            continue;
        }
        shapes.push_back(chunk->Shape(prefab->path()));
    }
    PlayerStats defaults;
    const Player* player = FindPlayer();
    // Without a player or its stats, the reach is worked out from default-constructed stats.
    const PlayerStats* stats = player && player->stats() ? player->stats()->current() : nullptr;
    RunnerCourseSettings settings;
    settings.rampDistance = rampDistance;
    settings.checkpointEvery = checkpointEvery;
    settings.reachMargin = reachMargin;
    settings.maxGapShare = maxGapShare;
    settings.maxRiseShare = maxRiseShare;
    settings.maxDrop = maxDrop;
    settings.minHeight = minHeight;
    settings.maxHeight = maxHeight;
    std::vector<std::string> rejected;
    m_generator.Configure(std::move(shapes), RunnerReach::FromStats(stats ? *stats : defaults), settings, &rejected);
    for (const std::string& why : rejected) engine::Log::Error("RunnerCourse: chunk " + why);
    if (m_generator.empty()) {
        engine::Log::Error("RunnerCourse: no usable chunk; the course ends after the authored stretch");
        return;
    }
    // The rest of the pool, and room in the free lists for every instance there will be.
    const int each = std::max(1, poolSize);
    for (int kind = 0; kind < static_cast<int>(m_kindPrefabs.size()); ++kind) {
        if (!m_generator.usable(kind)) continue;
        // Counts from 1, as the instance that gave the shape is already in the pool: a poolSize of
        // 3 makes two more.
        for (int i = 1; i < each; ++i) MakeInstance(kind);
    }
    // Room for k_maxPlaced further slots, so that returning a chunk or growing the pool by up to
    // 64 does not reallocate these vectors during play.
    for (auto& list : m_free) list.reserve(m_slots.size() + k_maxPlaced);
    m_slots.reserve(m_slots.size() + k_maxPlaced);
}

// A new instance of a chunk, stored away and free. Its collectables (which leave its hierarchy when
// they are created) are the collectables made with it.
int RunnerCourse::MakeInstance(int kind) {
    engine::Runtime* rt = engine::Runtime::TryCurrent();
    const engine::Prefab* prefab = m_kindPrefabs[static_cast<std::size_t>(kind)].get();
    if (!rt || !prefab) return -1;
    engine::Scene& scene = rt->activeScene();
    // Only objects from this index on are searched below, so collectables of earlier chunks are
    // not adopted again.
    const std::size_t before = scene.objectCount();
    const engine::Vector3 stored = StoredAt(static_cast<int>(m_slots.size()));
    engine::SceneObject* object = engine::Instantiate(*prefab, stored, engine::Quaternion::identity(), &transform());
    if (!object) return -1;
    RunnerChunk* chunk = object->GetComponent<RunnerChunk>();
    if (chunk) {
        const auto& objects = scene.objects();
        for (std::size_t i = before; i < objects.size(); ++i)
            if (auto* c = objects[i]->GetComponent<Collectable>()) {
                chunk->AdoptCollectable(*c);
                // Hooked up once per instance: laying the chunk again only restores the
                // collectable, and a second listener would count its coin twice.
                c->onCollect.AddListener(*this, [](Player&) {
                    if (LevelScore* score = LevelScore::instance()) score->SetCoins(score->coins() + 1);
                });
            }
    }
    Slot slot;
    slot.object.Reset(object);
    slot.chunk.Reset(chunk);
    slot.kind = kind;
    m_slots.push_back(slot);
    const int index = static_cast<int>(m_slots.size()) - 1;
    m_free[static_cast<std::size_t>(kind)].push_back(index);
    return index;
}

engine::Vector3 RunnerCourse::StoredAt(int slot) const {
    const engine::Vector3 at = transform().position();
    // Slot 0 waits at 60 along x from the course, slot 1 at 120; the + 1 keeps the first one off
    // the course's own line.
    return {at.x + k_storedSpacing * static_cast<float>(slot + 1), k_storedDepth, at.z};
}

void RunnerCourse::Update() {
    Player* player = FindPlayer();
    if (!player) return;
    const float z = player->transform().position().z;
    // The order matters: RecycleBehind reads the m_checkpointZ that PassCheckpoints may just have
    // moved, and the kill zone is measured against the chunks still in play.
    TrackDistance(z);
    Advance(z);
    PassCheckpoints(*player);
    RecycleBehind(z);
    FollowWithKillZone(z);
}

void RunnerCourse::TrackDistance(float playerZ) {
    const float d = playerZ - m_originZ;
    // Going back never lowers the distance, and the negated comparison makes a NaN position return
    // here too.
    if (!(d > m_distance)) return;
    // Compared before m_distance is updated, so it holds only in the call that crosses the mark:
    // with unlockNextAt at 500, a step from 498 to 501 opens the level and one from 501 to 503
    // does not.
    const bool opens = unlockNextAt > 0 && m_distance < unlockNextAt && d >= unlockNextAt;
    m_distance = d;
    if (opens && m_game && m_game->IsNextLevellocked()) {
        m_game->UnlockNextLevel();
        engine::Log::Info("Endless course: " + std::to_string(static_cast<int>(unlockNextAt)) + " reached; the next level is open");
    }
    if (m_distance <= m_best) return;
    m_best = m_distance;
    if (m_game && m_level) RecordBestDistance(*m_level, m_best);
}

// With aheadDistance 90 and the player at z 100, chunks are laid while the course's exit is below
// 190, up to k_maxPlaced in play.
void RunnerCourse::Advance(float playerZ) {
    if (m_generator.empty()) return;
    while (m_count < k_maxPlaced && m_generator.exitZ() < playerZ + aheadDistance) PlaceNext();
}

void RunnerCourse::PlaceNext() {
    const RunnerPlacement p = m_generator.Next();
    if (p.chunk < 0) return;
    std::vector<int>& free = m_free[static_cast<std::size_t>(p.chunk)];
    if (free.empty()) {
        // The window asked for more of one chunk than the pool holds: one more, once.
        engine::Log::Debug("RunnerCourse: pool of " + m_kindPrefabs[static_cast<std::size_t>(p.chunk)]->path() + " grows");
        if (MakeInstance(p.chunk) < 0) return;
    }
    const int slotIndex = free.back();
    free.pop_back();
    // Taken only now: MakeInstance may have grown m_slots and moved its elements.
    Slot& slot = m_slots[static_cast<std::size_t>(slotIndex)];
    engine::SceneObject* object = slot.object.get();
    if (!object) return;
    object->transform().SetPosition({transform().position().x, p.y, p.z});
    if (RunnerChunk* chunk = slot.chunk.get()) chunk->RestoreCollectables();
    const RunnerChunkShape& shape = m_generator.chunks()[static_cast<std::size_t>(p.chunk)];
    // The next place in the ring is head plus count, wrapped: head 62 and count 5 give 67 % 64 =
    // 3. Advance keeps the count below 64, so no chunk in play is overwritten.
    Placed& placed = m_placed[static_cast<std::size_t>((m_head + m_count) % k_maxPlaced)];
    placed.slot = slotIndex;
    placed.z = p.z;
    placed.y = p.y;
    placed.end = p.z + shape.length;
    placed.checkpoint = shape.checkpoint;
    placed.passed = false;
    ++m_count;
    ++m_placedTotal;
}

// Chunks wholly behind the player go back to the pool, but never the one the player would respawn on
// or any after it (before the first rest chunk the player respawns in the authored stretch).
void RunnerCourse::RecycleBehind(float playerZ) {
    while (m_count > 0) {
        const Placed& oldest = m_placed[static_cast<std::size_t>(m_head)];
        // With behindDistance 30 and the player at 200, an end at 165 may go and one at 175 stays.
        // m_checkpointZ starts far below the course, so nothing is recycled before the first rest
        // chunk is passed. The ring is in course order, so the first chunk that must stay ends the
        // loop.
        if (!(oldest.end + behindDistance < playerZ) || oldest.end > m_checkpointZ) break;
        Slot& slot = m_slots[static_cast<std::size_t>(oldest.slot)];
        if (engine::SceneObject* object = slot.object.get()) object->transform().SetPosition(StoredAt(oldest.slot));
        m_free[static_cast<std::size_t>(slot.kind)].push_back(oldest.slot);
        m_head = (m_head + 1) % k_maxPlaced;
        --m_count;
    }
}

void RunnerCourse::PassCheckpoints(Player& player) {
    const engine::Vector3 p = player.transform().position();
    for (int i = 0; i < m_count; ++i) {
        Placed& placed = m_placed[static_cast<std::size_t>((m_head + i) % k_maxPlaced)];
        // Entries rise along the ring, so the first one ahead of the player ends the search.
        if (placed.z > p.z) break;
        // The passed flag lets a rest chunk count once each time it is laid, so walking back over
        // an older one does not pull the respawn point back.
        if (!placed.checkpoint || placed.passed || p.z < placed.z + k_checkpointReach || !player.isAlive()) continue;
        placed.passed = true;
        m_checkpointZ = placed.z;
        // One unit above the entry height and 1.5 past the edge: an entry at z 96 puts the respawn
        // at 97.5.
        player.SetRespawn({transform().position().x, placed.y + 1, placed.z + k_checkpointReach},
                          engine::Quaternion::identity());
    }
}

void RunnerCourse::FollowWithKillZone(float playerZ) {
    engine::Transform* zone = killZone.get();
    if (!zone || m_count == 0) return;
    float lowest = m_placed[static_cast<std::size_t>(m_head)].y;
    for (int i = 1; i < m_count; ++i) lowest = std::min(lowest, m_placed[static_cast<std::size_t>((m_head + i) % k_maxPlaced)].y);
    const float y = lowest - killZoneDepth;
    // A lower course moves the zone at once, while a higher one waits until the player has gone 10
    // from the last spot. With the lowest entry at -4 and a depth of 12 the zone belongs at -16;
    // if it stands at -14 it drops right away.
    if (m_killZonePlaced && std::abs(playerZ - m_killZoneZ) < k_killZoneStep && y >= m_killZoneY) return;
    m_killZonePlaced = true;
    m_killZoneZ = playerZ;
    m_killZoneY = y;
    zone->SetPosition({transform().position().x, y, playerZ});
}

void RunnerCourse::Describe(engine::Schema<RunnerCourse>& s) {
    s.Field("seed", &RunnerCourse::seed);
    s.Field("chunks", &RunnerCourse::chunks);
    s.Field("courseStart", &RunnerCourse::courseStart);
    s.Field("origin", &RunnerCourse::origin);
    s.Field("killZone", &RunnerCourse::killZone);
    s.Field("killZoneDepth", &RunnerCourse::killZoneDepth);
    s.Field("aheadDistance", &RunnerCourse::aheadDistance);
    s.Field("behindDistance", &RunnerCourse::behindDistance);
    s.Field("poolSize", &RunnerCourse::poolSize);
    s.Field("rampDistance", &RunnerCourse::rampDistance);
    s.Field("checkpointEvery", &RunnerCourse::checkpointEvery);
    s.Field("reachMargin", &RunnerCourse::reachMargin);
    s.Field("maxGapShare", &RunnerCourse::maxGapShare);
    s.Field("maxRiseShare", &RunnerCourse::maxRiseShare);
    s.Field("maxDrop", &RunnerCourse::maxDrop);
    s.Field("minHeight", &RunnerCourse::minHeight);
    s.Field("maxHeight", &RunnerCourse::maxHeight);
    s.Field("unlockNextAt", &RunnerCourse::unlockNextAt);
}
