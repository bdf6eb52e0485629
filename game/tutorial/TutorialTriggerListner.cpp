/*
 * Toggles a hint object when the zone event carries this component's own kind, and hides a shown
 * one after a delay. It is subscribed only while enabled.
 */
#include "game/tutorial/TutorialTriggerListner.h"

#include "engine/assets/Schema.h"

#include "game/tutorial/TutorialTriggers.h"

void TutorialTriggerListner::Describe(engine::Schema<TutorialTriggerListner>& s) {
    s.Field("triggerType", &TutorialTriggerListner::triggerType);
    s.Field("triggerGameObject", &TutorialTriggerListner::triggerGameObject);
    s.Field("myStatus", &TutorialTriggerListner::myStatus);
    s.Operation("DisableObject", &TutorialTriggerListner::DisableObject);
}

void TutorialTriggerListner::OnEnable() {
    TutorialTriggers::levelTriggerEvent.AddListener(this, &TutorialTriggerListner::TutorialListner);
}

void TutorialTriggerListner::OnDisable() {
    TutorialTriggers::levelTriggerEvent.RemoveListener(this, &TutorialTriggerListner::TutorialListner);
}

void TutorialTriggerListner::TutorialListner(TriggerTypes type) {
    if (type != triggerType) return;
    myStatus = !myStatus;
    if (triggerGameObject) triggerGameObject->SetActive(myStatus);
    if (myStatus) Invoke("DisableObject", k_showSeconds);
}

void TutorialTriggerListner::DisableObject() {
    // myStatus stays true here on purpose of the toggle: enter makes it true, the timer hides the
    // object, and leaving makes it false instead of showing the hint again.
    if (triggerGameObject) triggerGameObject->SetActive(false);
}
