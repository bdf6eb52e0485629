/*
 * Starts a timed sequence on enable that deactivates the scene object, and stops it on disable so
 * an old countdown cannot cut short the next showing.
 */
#include "game/ads/AutoClose.h"

#include "engine/assets/Schema.h"
#include "engine/core/SceneObject.h"

void AutoClose::Describe(engine::Schema<AutoClose>& s) { s.Field("waitTime", &AutoClose::waitTime); }

void AutoClose::OnEnable() { m_disableLoading = StartSequence(DisableLoading()); }

engine::Sequence AutoClose::DisableLoading() {
    co_await engine::WaitForSeconds{waitTime};
    if (sceneObject().activeInHierarchy()) sceneObject().SetActive(false);
}

void AutoClose::OnDisable() {
    // Disabling the component alone still closes the panel.
    if (sceneObject().activeInHierarchy()) sceneObject().SetActive(false);
    if (m_disableLoading) StopSequence(m_disableLoading);
    // Zero means there is no sequence to stop.
    m_disableLoading = 0;
}
