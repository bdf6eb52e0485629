/*
 * Delays a single analytics event through Invoke, then sends it if a manager is alive.
 */
#include "game/analytics/Events.h"

#include "game/analytics/GameAnalyticsManager.h"

#include "engine/assets/Schema.h"

void Events::Describe(engine::Schema<Events>& s) {
    s.Field("eventName", &Events::eventName);
    s.Operation("SendEvent", &Events::SendEvent);
}

// Invoke takes the method by name, so this string must match the operation registered above.
void Events::Start() { Invoke("SendEvent", k_delay); }

void Events::SendEvent() {
    if (GameAnalyticsManager* manager = GameAnalyticsManager::Instance.get()) manager->SendCustomeEvent(eventName);
}
