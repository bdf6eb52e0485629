#pragma once
// A component that writes every hook it receives into a shared journal, for order tests.

#include "engine/assets/SceneLoader.h"
#include "engine/assets/Schema.h"
#include "engine/core/Runtime.h"

#include <string>
#include <vector>

namespace probe {

// A settings asset shared by reference.
class ProbeSettings : public engine::Asset {
public:
    float speed = 1;
    std::vector<std::string> names;
    template <class S>
    static void Describe(S& s) {
        s.Field("speed", &ProbeSettings::speed);
        s.Field("names", &ProbeSettings::names);
    }
};

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

class Probe : public engine::Component {
public:
    std::string label = "?";
    int value = 0;
    engine::Event<> OnPoke;
    engine::Event<int> OnNumber;
    std::vector<int> received;
    engine::Ref<Probe> buddy;
    engine::Ref<engine::Transform> spot;
    engine::Ref<ProbeSettings> settings;
    engine::Ref<engine::Prefab> spawn;

    template <class S>
    static void Describe(S& s) {
        s.Field("label", &Probe::label);
        s.Field("value", &Probe::value);
        s.Field("buddy", &Probe::buddy);
        s.Field("spot", &Probe::spot);
        s.Field("settings", &Probe::settings);
        s.Field("spawn", &Probe::spawn);
        s.Event("OnPoke", &Probe::OnPoke);
        s.Event("OnNumber", &Probe::OnNumber);
        s.Operation("Ping", &Probe::Ping);
        s.Operation("Take", &Probe::Take);
    }

    void Ping() { Journal().push_back(label + ".Ping"); }
    void Take(int v) { received.push_back(v); }

protected:
    void Log(const char* what) { Journal().push_back(label + "." + what); }
    void OnCreate() override { Log("Create"); }
    void OnEnable() override { Log("Enable"); }
    void Start() override { Log("Start"); }
    void Update() override { Log("Update"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDisable() override { Log("Disable"); }
    void OnDestroy() override { Log("Destroy"); }
};

// A second class, so execution order between classes can be set.
class EarlyProbe : public Probe {
public:
    template <class S>
    static void Describe(S& s) { s.template Base<Probe>(); }
};

// Only Start and nothing per frame: must drop out of the update lists.
class Quiet : public engine::Component {
public:
    int starts = 0;
protected:
    void Start() override { ++starts; }
};

}  // namespace probe
