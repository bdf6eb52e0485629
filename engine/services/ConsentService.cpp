/*
 * Decides whether analytics may collect, from an answer the user gives once and consent.json keeps
 * between runs. Update turns the configuration and the remembered answer into a status and a form
 * availability, and LoadForm hands out a form only if an Update has made one available. A shown
 * form ends in Record, which changes the answer in memory and on disk. Results reach the callers
 * through ServiceHub::After, not from inside the call.
 */
#include "engine/services/ConsentService.h"

#include "engine/core/Application.h"
#include "engine/core/FileIO.h"
#include "engine/core/Log.h"
#include "engine/services/BoundedJson.h"
#include "engine/services/ServiceHub.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {
constexpr const char* k_fileName = "consent.json";
constexpr JsonBounds k_bounds{4096, 4};

std::filesystem::path RememberedFile() { return Application::persistentDataPath() / k_fileName; }
}  // namespace

ConsentService::ConsentService(ServiceHub& hub) : m_hub(hub) { LoadRemembered(); }

void ConsentService::LoadRemembered() {
    std::error_code ec;
    const auto file = RememberedFile();
    // No file is the normal first run, so there is no warning. symlink_status looks at the entry
    // itself, so a dangling link counts as present and goes on to the read.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return;
    nlohmann::json j;
    std::string error;
    if (!ReadJsonBounded(file, k_bounds, j, error) || !j.is_object() || !j.contains("consented") ||
        !j["consented"].is_boolean()) {
        Log::Warning(file.string() + ": " + (error.empty() ? "/consented: expected true or false" : error) +
                     "; the user will be asked again");
        return;
    }
    // The status stays Unknown until Update runs; only the answer itself is restored here.
    m_remembered = true;
    m_consented = j["consented"].get<bool>();
}

void ConsentService::Update(const ConsentRequestParameters& parameters, std::function<void(const FormError*)> onUpdated) {
    m_parameters = parameters;
    const ConsentConfig& c = m_hub.config().consent;
    const double delay = m_hub.Draw(c.latency);
    // The connection counts as it is at the call: going offline during the delay does not fail the
    // update. A failed update leaves the earlier status and availability in place.
    const bool fails = c.updateFails || !m_hub.online();
    m_hub.After(delay, [this, fails, onUpdated] {
        const ConsentConfig& cfg = m_hub.config().consent;
        if (fails) {
            FormError e{1, cfg.updateFails ? "consent information could not be updated" : "no connection"};
            if (onUpdated) onUpdated(&e);
            return;
        }
        // Obtained means answered, not agreed: a remembered refusal also gives Obtained, and
        // CollectionAllowed still returns false.
        if (!cfg.required) m_status = ConsentStatus::NotRequired;
        else m_status = m_remembered ? ConsentStatus::Obtained : ConsentStatus::Required;
        m_formAvailable = cfg.required && cfg.formAvailable;
        if (onUpdated) onUpdated(nullptr);
    });
}

void ConsentService::LoadForm(std::function<void(std::shared_ptr<ConsentForm>, const FormError*)> onLoaded) {
    const ConsentConfig& c = m_hub.config().consent;
    const double delay = m_hub.Draw(c.latency);
    const bool fails = c.loadFails || !m_formAvailable;
    ServiceHub* hub = &m_hub;
    m_hub.After(delay, [hub, fails, onLoaded, this] {
        if (!onLoaded) return;
        if (fails) {
            FormError e{2, m_formAvailable ? "the form could not be loaded" : "no form available"};
            onLoaded(nullptr, &e);
            return;
        }
        onLoaded(ConsentForm::Create(*hub), nullptr);
    });
}

bool ConsentService::CollectionAllowed() const {
    if (!m_hub.config().consent.required) return true;
    // Does not look at m_status, so a remembered yes counts even before the first Update.
    return m_remembered && m_consented;
}

void ConsentService::Record(bool consented) {
    // Memory changes before the write, so the answer holds for this run even when the file cannot
    // be written.
    m_remembered = true;
    m_consented = consented;
    m_status = ConsentStatus::Obtained;
    nlohmann::ordered_json j;
    j["version"] = 1;
    j["consented"] = consented;
    std::string error;
    if (!WriteFileAtomic(RememberedFile(), j.dump(2) + "\n", &error))
        Log::Error("cannot remember the consent answer: " + error);
}

void ConsentService::Reset() {
    m_remembered = false;
    m_consented = false;
    m_status = ConsentStatus::Unknown;
    m_formAvailable = false;
    std::error_code ec;
    std::filesystem::remove(RememberedFile(), ec);
}

void ConsentForm::Show(std::function<void(const FormError*)> onDismissed) {
    ServiceHub* hub = ServiceHub::TryGet();
    // Compares pointers before any use, since the hub that made the form may be gone. In that case
    // onDismissed is not called.
    if (hub != m_hub || !hub) return;
    auto dismiss = [hub, onDismissed](FormError* error) {
        if (!error) {
            hub->After(0, [onDismissed] { if (onDismissed) onDismissed(nullptr); });
            return;
        }
        // Copies the error, because the caller's FormError lives on the stack and is gone when the
        // queued callback runs.
        FormError e = *error;
        hub->After(0, [onDismissed, e] { if (onDismissed) onDismissed(&e); });
    };
    if (m_used) {
        FormError e{3, "the form has been shown already"};
        return dismiss(&e);
    }
    if (hub->config().consent.showFails) {
        FormError e{4, "the form could not be shown"};
        return dismiss(&e);
    }
    m_used = true;
    if (!hub->screen().OpenConsentForm(hub->now(), [hub, dismiss](bool consented) {
            // Recorded before the dismissal is queued, so onDismissed already sees the new answer.
            hub->consent().Record(consented);
            dismiss(nullptr);
        })) {
        FormError e{5, "another form is on show"};
        dismiss(&e);
    }
}

}  // namespace engine
