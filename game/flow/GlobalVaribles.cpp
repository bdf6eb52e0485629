/*
 * Registers the session settings with the schema, one name per public field, so the asset's values
 * can be reached by name. Nothing is computed or checked here.
 */
#include "game/flow/GlobalVaribles.h"

#include "engine/assets/Schema.h"

void GlobalVaribles::Describe(engine::Schema<GlobalVaribles>& s) {
    s.Field("_quality", &GlobalVaribles::_quality);
    s.Field("adTry", &GlobalVaribles::adTry);
    s.Field("rewardNumber", &GlobalVaribles::rewardNumber);
    s.Field("Scene", &GlobalVaribles::Scene);
    s.Field("isFirstSession", &GlobalVaribles::isFirstSession);
    s.Field("gameState", &GlobalVaribles::gameState);
    s.Field("btnFlow", &GlobalVaribles::btnFlow);
    s.Field("ActiveScene", &GlobalVaribles::ActiveScene);
    s.Field("BackTry", &GlobalVaribles::BackTry);
    s.Field("loadingad", &GlobalVaribles::loadingad);
    s.Field("weather", &GlobalVaribles::weather);
    // Mode is a plain int and _mode an enum. They are two separate fields, and setting one leaves
    // the other as it was.
    s.Field("Mode", &GlobalVaribles::Mode);
    s.Field("_mode", &GlobalVaribles::_mode);
    s.Field("CurrentLevel", &GlobalVaribles::CurrentLevel);
    s.Field("IsTutorial", &GlobalVaribles::IsTutorial);
    s.Field("VersionCode", &GlobalVaribles::VersionCode);
}
