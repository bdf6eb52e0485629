#include "game/camera/CameraTriggers.h"

#include "engine/assets/Schema.h"

#include "game/misc/GameTags.h"

#include <algorithm>

namespace {

// The zones the player is in, in the order it entered them, per camera-zone asset: a level's zones
// share one asset, so overlapping zones find each other through it. Entries are removed on exit,
// disable and destruction, so no entry outlives its zone.
struct OpenZone {
    const OnAreaDetection* asset;
    const CameraTriggers* self;       // identity only, never read through
    engine::Ref<CameraTriggers> zone; // empty once the zone is gone
};
std::vector<OpenZone>& OpenZones() {
    // Zones nest a few deep at most; entering one in play finds room.
    static std::vector<OpenZone> zones = [] {
        std::vector<OpenZone> made;
        made.reserve(8);
        return made;
    }();
    return zones;
}

CameraTriggers* InnermostOpenZone(const OnAreaDetection* asset) {
    const auto& zones = OpenZones();
    for (auto it = zones.rbegin(); it != zones.rend(); ++it)
        if (it->asset == asset && it->zone) return it->zone.get();
    return nullptr;
}

}  // namespace

void CameraTriggers::Describe(engine::Schema<CameraTriggers>& s) {
    s.Field("boxCollider", &CameraTriggers::boxCollider);
    s.Field("cameraSetting", &CameraTriggers::cameraSetting);
    s.Field("onAreaDetection", &CameraTriggers::onAreaDetection);
}

void CameraTriggers::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag(KESTRELBAY::StrideKit::GameTags::Player)) return;
    if (!m_inside) {
        m_inside = true;
        OpenZones().push_back({onAreaDetection.get(), this, engine::Ref<CameraTriggers>(this)});
    } else {
        // Entered again without an exit between (a teleport inside): this zone is the latest again.
        auto& zones = OpenZones();
        auto it = std::find_if(zones.begin(), zones.end(), [this](const OpenZone& z) { return z.self == this; });
        if (it != zones.end()) std::rotate(it, it + 1, zones.end());
    }
    cameraSetting.DefaultCameraSetting = false;
    Send(cameraSetting);
}

void CameraTriggers::OnTriggerExit(engine::Collider& other) {
    if (!other.CompareTag(KESTRELBAY::StrideKit::GameTags::Player)) return;
    Leave();
}

// The list of open zones is made with the first zone, at the load, not at the first entry in play.
void CameraTriggers::OnCreate() { (void)OpenZones(); }

void CameraTriggers::OnDisable() {
    // A zone switched off (its level deactivated) under the player hands the camera on as a leave does.
    if (m_inside) Leave();
}

void CameraTriggers::OnDestroy() {
    std::erase_if(OpenZones(), [this](const OpenZone& z) { return z.self == this; });
    m_inside = false;
}

void CameraTriggers::Leave() {
    const bool wasInside = m_inside;
    m_inside = false;
    std::erase_if(OpenZones(), [this](const OpenZone& z) { return z.self == this; });
    cameraSetting.DefaultCameraSetting = true;
    if (!wasInside) {
        // An exit this zone never saw the entry of: restore, as a lone zone does.
        Send(cameraSetting);
        return;
    }
    if (CameraTriggers* still = InnermostOpenZone(onAreaDetection.get())) {
        CameraSetting setting = still->cameraSetting;
        setting.DefaultCameraSetting = false;
        Send(setting);
        return;
    }
    Send(cameraSetting);
}

void CameraTriggers::Send(CameraSetting setting) {
    if (onAreaDetection) onAreaDetection->InvokeCameraEvent(setting);
}
