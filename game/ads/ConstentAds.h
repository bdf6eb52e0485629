#pragma once
// Gathers the user's consent before the first frame: updates the consent information (with the
// debug geography set to the European Economic Area for the authored test device), loads the form
// when one is available and shows it while consent is required. After the form is dismissed a fresh
// one is loaded, shown again only if consent is still required. Runs independently of ad start-up.

#include "engine/core/Component.h"

#include <memory>
#include <string>

namespace engine {
template <class T>
class Schema;
class ConsentForm;
struct FormError;
}  // namespace engine

class ConstentAds : public engine::Component {
public:
    std::shared_ptr<engine::ConsentForm> _consentForm;
    // The hashed id (32 hexadecimal characters) of the development device that sees the EEA form.
    std::string testDeviceHashedId;

    static void Describe(engine::Schema<ConstentAds>& s);

protected:
    void Start() override;

private:
    void OnConsentInfoUpdated(const engine::FormError* error);
    void LoadConsentForm();
    void OnLoadConsentForm(std::shared_ptr<engine::ConsentForm> form, const engine::FormError* error);
    void OnShowForm(const engine::FormError* error);
};
