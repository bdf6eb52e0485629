/*
 * Start prepares the audio source and copies the authored surfaces into two tables keyed by ground
 * tag. Update then measures horizontal travel and plays steps, while the ground event plays
 * landings; both choose their list through ForGround.
 */
#include "game/presentation/PlayerFootsteps.h"

#include "engine/assets/Schema.h"

#include "game/player/Player.h"
#include "game/player/states/WalkPlayerState.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

namespace KESTRELBAY::StrideKit {

void PlayerFootsteps::Describe(engine::Schema<PlayerFootsteps>& s) {
    s.Field("surfaces", &PlayerFootsteps::surfaces);
    s.Field("defaultFootsteps", &PlayerFootsteps::defaultFootsteps);
    s.Field("defaultLandings", &PlayerFootsteps::defaultLandings);
    s.Field("stepOffset", &PlayerFootsteps::stepOffset);
    s.Field("footstepVolume", &PlayerFootsteps::footstepVolume);
}

void PlayerFootsteps::Start() {
    m_player.Reset(GetComponent<Player>());
    if (m_player) m_player->entityEvents.OnGroundEnter.AddListener(this, &PlayerFootsteps::Landing);
    engine::AudioSource* audio = GetComponent<engine::AudioSource>();
    m_audio.Reset(audio ? audio : &sceneObject().AddComponent<engine::AudioSource>());
    m_footsteps.clear();
    m_landings.clear();
    for (const Surface& surface : surfaces) {
        // Assignment replaces what is there, so if two surfaces share a tag the later one wins.
        // Surfaces edited after Start are not seen.
        m_footsteps[surface.tag] = surface.footsteps;
        m_landings[surface.tag] = surface.landings;
    }
}

// The fallback covers a missing player, no ground collider and an unlisted tag. A listed tag with
// an empty list returns that empty list, so the surface is silent.
const PlayerFootsteps::ClipList& PlayerFootsteps::ForGround(const std::unordered_map<std::string, ClipList>& sets,
                                                            const ClipList& fallback) const {
    const engine::Collider* ground = m_player ? m_player->groundHit.collider.get() : nullptr;
    if (!ground) return fallback;
    const auto it = sets.find(ground->tag());
    return it != sets.end() ? it->second : fallback;
}

void PlayerFootsteps::Update() {
    if (!m_player || !m_player->isGrounded() || !m_player->states() ||
        !m_player->states()->IsCurrentOfType<WalkPlayerState>())
        return;
    const engine::Vector3 p = transform().position();
    const engine::Vector3 lateral{p.x, 0.f, p.z};
    // This is the straight distance from the last step, not the path walked, and height is left
    // out. With an offset of 1.25, moving from x 0 to 1.2 is silent; reaching 1.3 plays a step,
    // and the next is measured from 1.3.
    if (engine::Vector3::Distance(m_lastLateralPosition, lateral) < stepOffset) return;
    PlayRandomClip(ForGround(m_footsteps, defaultFootsteps));
    // Moves on even if no clip was played, so a silent surface does not retry every frame.
    m_lastLateralPosition = lateral;
}

void PlayerFootsteps::Landing() {
    // Touching down while in water makes no landing sound.
    if (!m_player || m_player->onWater()) return;
    PlayRandomClip(ForGround(m_landings, defaultLandings));
}

void PlayerFootsteps::PlayRandomClip(const ClipList& clips) {
    if (clips.empty() || !m_audio) return;
    engine::AudioClip* clip = clips[static_cast<size_t>(m_random.Range(0, static_cast<int>(clips.size())))].get();
    if (clip) m_audio->PlayOneShot(clip, footstepVolume);
}

void PlayerFootsteps::Surface::Describe(engine::Schema<PlayerFootsteps::Surface>& s) {
    s.Field("tag", &PlayerFootsteps::Surface::tag);
    s.Field("footsteps", &PlayerFootsteps::Surface::footsteps);
    s.Field("landings", &PlayerFootsteps::Surface::landings);
}

}  // namespace KESTRELBAY::StrideKit
