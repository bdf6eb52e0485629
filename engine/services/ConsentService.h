#pragma once
// The consent service: updates what it knows about the user's consent with request parameters,
// says whether a form is available, loads the form and shows it. The answer is remembered in
// consent.json in the data folder, so a user is asked once; Reset forgets it.
//
// Analytics may collect when consent is not required, or when the user has answered the form and
// agreed (CollectionAllowed).

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class ServiceHub;

// The values the game compares: Required is 2.
enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
enum class DebugGeography { Disabled = 0, EEA = 1, NotEEA = 2 };

struct ConsentDebugSettings {
    DebugGeography debugGeography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    ConsentDebugSettings debugSettings;
};

struct FormError {
    int errorCode = 0;
    std::string message;
};

class ConsentService;

class ConsentForm {
    struct Token {};

public:
    ConsentForm(Token, ServiceHub& hub) : m_hub(&hub) {}
    static std::shared_ptr<ConsentForm> Create(ServiceHub& hub) { return std::make_shared<ConsentForm>(Token{}, hub); }
    // Puts the form on screen; onDismissed(error or null) once the user has answered. A form is
    // shown once: load a new one to ask again.
    void Show(std::function<void(const FormError*)> onDismissed);
    bool used() const { return m_used; }

private:
    ServiceHub* m_hub;
    bool m_used = false;
};

class ConsentService {
public:
    explicit ConsentService(ServiceHub& hub);

    void Update(const ConsentRequestParameters& parameters, std::function<void(const FormError*)> onUpdated);
    bool IsConsentFormAvailable() const { return m_formAvailable; }
    void LoadForm(std::function<void(std::shared_ptr<ConsentForm>, const FormError*)> onLoaded);
    ConsentStatus status() const { return m_status; }
    bool consented() const { return m_consented; }
    bool CollectionAllowed() const;
    // Forgets the remembered answer (and its file).
    void Reset();

    // Called by the form when the user answers.
    void Record(bool consented);
    // What the last update asked for.
    const ConsentRequestParameters& lastParameters() const { return m_parameters; }

private:
    void LoadRemembered();
    ServiceHub& m_hub;
    ConsentRequestParameters m_parameters;
    ConsentStatus m_status = ConsentStatus::Unknown;
    bool m_formAvailable = false;
    bool m_remembered = false;
    bool m_consented = false;
};

}  // namespace engine
