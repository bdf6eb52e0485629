/*
 * Runs the consent flow as a chain of callbacks: update the information, load a form, show it,
 * then load again after dismissal. An error at any step is logged and ends the chain. The loop
 * also ends when a loaded form finds the status no longer Required. Each callback holds a Ref
 * instead of a bare this, so an answer arriving after the component is gone does nothing.
 */
#include "game/ads/ConstentAds.h"

#include "engine/assets/Schema.h"
#include "engine/core/Log.h"
#include "engine/services/ConsentService.h"
#include "engine/services/ServiceHub.h"

#include <algorithm>
#include <cctype>

void ConstentAds::Describe(engine::Schema<ConstentAds>& s) { s.Field("testDeviceHashedId", &ConstentAds::testDeviceHashedId); }

void ConstentAds::Start() {
    engine::ConsentDebugSettings debug;
    debug.debugGeography = engine::DebugGeography::EEA;
    // The cast to unsigned char matters: isxdigit is undefined for negative char values.
    const bool hex = testDeviceHashedId.size() == 32 &&
                     std::all_of(testDeviceHashedId.begin(), testDeviceHashedId.end(),
                                 [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
    // Only warns: a 31-character id is logged and still passed on, while an empty one adds no test
    // device and logs nothing.
    if (!testDeviceHashedId.empty() && !hex)
        engine::Log::Warning("ConstentAds: testDeviceHashedId is not 32 hexadecimal characters; passed on as it is");
    if (!testDeviceHashedId.empty()) debug.testDeviceHashedIds.push_back(testDeviceHashedId);
    engine::ConsentRequestParameters request;
    request.tagForUnderAgeOfConsent = false;
    request.debugSettings = debug;
    engine::Ref<ConstentAds> self(this);
    engine::ServiceHub::Get().consent().Update(request, [self](const engine::FormError* error) {
        if (ConstentAds* c = self.get()) c->OnConsentInfoUpdated(error);
    });
}

void ConstentAds::OnConsentInfoUpdated(const engine::FormError* error) {
    if (error) {
        engine::Log::Error(error->message);
        return;
    }
    if (engine::ServiceHub::Get().consent().IsConsentFormAvailable()) LoadConsentForm();
}

void ConstentAds::LoadConsentForm() {
    engine::Ref<ConstentAds> self(this);
    engine::ServiceHub::Get().consent().LoadForm([self](std::shared_ptr<engine::ConsentForm> form, const engine::FormError* error) {
        if (ConstentAds* c = self.get()) c->OnLoadConsentForm(std::move(form), error);
    });
}

void ConstentAds::OnLoadConsentForm(std::shared_ptr<engine::ConsentForm> form, const engine::FormError* error) {
    if (error) {
        engine::Log::Error(error->message);
        return;
    }
    // Stored before the status check, so the member owns the form while it is on screen and a form
    // that is not required stays loaded but unshown.
    _consentForm = std::move(form);
    if (engine::ServiceHub::Get().consent().status() != engine::ConsentStatus::Required || !_consentForm) return;
    engine::Ref<ConstentAds> self(this);
    _consentForm->Show([self](const engine::FormError* e) {
        if (ConstentAds* c = self.get()) c->OnShowForm(e);
    });
}

void ConstentAds::OnShowForm(const engine::FormError* error) {
    if (error) {
        engine::Log::Error(error->message);
        return;
    }
    LoadConsentForm();
}
