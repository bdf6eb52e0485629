#include "game/assist/AssistApplier.h"

#include "engine/assets/Schema.h"

#include "game/assist/AssistSettings.h"
#include "game/flow/Level.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

using KESTRELBAY::StrideKit::Level;
using KESTRELBAY::StrideKit::Player;
using KESTRELBAY::StrideKit::PlayerStats;
using KESTRELBAY::StrideKit::PlayerStatsManager;

namespace {

// Copies every authored field, so that an adjusted copy differs from its set only where an assist says.
struct StatsCopier {
    const PlayerStats& from;
    PlayerStats& to;
    template <class M>
    void Field(const char*, M PlayerStats::*member) {
        to.*member = from.*member;
    }
};

Player* FindLevelPlayer() {
    if (Level* level = Level::instance())
        if (Player* p = level->player()) return p;
    engine::Runtime* rt = engine::Runtime::TryCurrent();
    return rt ? rt->FindFirstObjectOfType<Player>() : nullptr;
}

}  // namespace

void AssistApplier::Describe(engine::Schema<AssistApplier>& s) { s.Operation("Apply", &AssistApplier::Apply); }

// Already when the level is built, so that its very first frame runs at the game's speed.
void AssistApplier::OnEnable() {
    m_changedListener = AssistSettings::OnChanged.AddListener(*this, [this] { Apply(); });
    ApplyTimeScale(AssistSettings::current());
}

void AssistApplier::Start() { Apply(); }

void AssistApplier::OnDisable() {
    if (m_changedListener) AssistSettings::OnChanged.RemoveListener(m_changedListener);
    m_changedListener = 0;
    Restore();
}

void AssistApplier::Apply() {
    const AssistSettings::Values v = AssistSettings::current();
    if (!m_player) m_player.Reset(FindLevelPlayer());
    if (Player* p = m_player.get()) {
        p->ignoreDamage = v.noDamage;
        if (PlayerStatsManager* manager = p->stats()) ApplyStats(*manager, v.extraAirJump || v.longerGraceJump);
    }
    ApplyTimeScale(v);
    if (v.any()) engine::Log::Info("Assists in force: " + v.Describe());
}

void AssistApplier::ApplyTimeScale(const AssistSettings::Values& v) {
    // A paused level keeps its 0; resuming plays at AssistSettings::PlayTimeScale().
    if (engine::Time::timeScale() <= 0) return;
    m_timeScaleSet = v.timeScale();
    engine::Time::SetTimeScale(m_timeScaleSet);
}

void AssistApplier::ApplyStats(PlayerStatsManager& manager, bool adjust) {
    if (m_authored.empty() && m_adjusted.empty()) m_authored = manager.stats;
    if (manager.stats.size() != m_authored.size()) {
        engine::Log::Warning("AssistApplier: the player's parameter sets changed under it; the assists leave them alone");
        return;
    }
    int currentIndex = -1;
    for (size_t i = 0; i < manager.stats.size(); ++i)
        if (manager.current() && manager.stats[i].get() == manager.current()) currentIndex = static_cast<int>(i);

    std::vector<std::unique_ptr<PlayerStats>> adjusted;
    if (adjust) {
        const AssistSettings::Values v = AssistSettings::current();
        for (const auto& set : m_authored) {
            if (!set) {
                adjusted.push_back(nullptr);
                continue;
            }
            auto copy = std::make_unique<PlayerStats>();
            StatsCopier copier{*set, *copy};
            PlayerStats::Describe(copier);
            if (v.extraAirJump) copy->multiJumps += 1;
            if (v.longerGraceJump) copy->coyoteJumpThreshold *= AssistSettings::k_graceJumpFactor;
            adjusted.push_back(std::move(copy));
        }
    }
    for (size_t i = 0; i < m_authored.size(); ++i)
        manager.stats[i] = adjust ? engine::Ref<PlayerStats>(adjusted[i].get()) : m_authored[i];
    // The same set stays current, in its new form; the old copies go only after the switch.
    if (currentIndex >= 0) manager.Change(currentIndex);
    m_adjusted = std::move(adjusted);
}

void AssistApplier::Restore() {
    if (Player* p = m_player.get()) {
        p->ignoreDamage = false;
        if (PlayerStatsManager* manager = p->stats(); manager && !m_authored.empty()) ApplyStats(*manager, false);
    }
    // Only a speed this set is taken back: a pause or another owner of the time scale keeps its own.
    if (m_timeScaleSet >= 0 && engine::Time::timeScale() == m_timeScaleSet) engine::Time::SetTimeScale(1);
    m_timeScaleSet = -1;
}
