#pragma once
// Puts the assist options in force in a level: the player's parameter sets are swapped for adjusted
// copies (an extra air jump, a longer grace jump), hits are ignored (no damage), and the level plays at
// the chosen game speed. The authored sets are never changed, so the next level or a level without
// assists starts from them as they are. A change of the settings during the level applies at once.

#include "game/assist/AssistSettings.h"
#include "game/player/Player.h"
#include "game/player/PlayerStats.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

#include <memory>
#include <vector>

class AssistApplier : public engine::Component {
public:
    static void Describe(engine::Schema<AssistApplier>& s);

    // Applies what is in force now (AssistSettings::current()) to the level's player and to the time scale.
    virtual void Apply();

    KESTRELBAY::StrideKit::Player* player() const { return m_player.get(); }

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void ApplyStats(KESTRELBAY::StrideKit::PlayerStatsManager& manager, bool adjust);
    void ApplyTimeScale(const AssistSettings::Values& values);
    void Restore();

    engine::Ref<KESTRELBAY::StrideKit::Player> m_player;
    // The player's sets as authored, and the adjusted copies in use instead (empty when none are).
    std::vector<engine::Ref<KESTRELBAY::StrideKit::PlayerStats>> m_authored;
    std::vector<std::unique_ptr<KESTRELBAY::StrideKit::PlayerStats>> m_adjusted;
    engine::ListenerId m_changedListener = 0;
    float m_timeScaleSet = -1;  // the time scale this set last, -1 when it set none
};
