/*
 * Records what tracked actions read, frame by frame, and writes it as JSON steps. Track gives each
 * action a channel; Capture reads the channels and either lengthens the last step or opens a new
 * one. Values lie in one flat array, where a step's first marks its block of one value per
 * channel, in channel order. Track, Capture and ToJson all rely on that layout.
 */
#include "engine/input/InputRecorder.h"

#include "engine/core/FileIO.h"
#include "engine/core/FloatChars.h"
#include "engine/input/InputSystem.h"

#include <nlohmann/json.hpp>

#include <utility>

#include <cmath>

namespace engine {

namespace {

// Shortest text that reads back as the same float, so a replay reproduces the recording bit for bit.
void AppendNumber(std::string& out, float v) {
    if (!std::isfinite(v)) v = 0.f;  // JSON has no NaN or infinity
    char buffer[32];
    auto [end, ec] = FloatToChars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, ec == std::errc() ? end : buffer);
}

void AppendNumber(std::string& out, double v) {
    // The shortest round-trip text of a double takes at most 24 characters, as in
    // -2.2250738585072014e-308.
    char buffer[32];
    auto [end, ec] = FloatToChars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, ec == std::errc() ? end : buffer);
}

}  // namespace

InputRecorder::InputRecorder(double fixedDt) : m_fixedDt(fixedDt) {}

InputRecorder::~InputRecorder() {
    // Detaches only while the system still points here, so a recorder set since then stays in
    // place.
    if (InputSystem* sys = InputSystem::TryGet())
        if (sys->recorder() == this) sys->SetRecorder(nullptr);
}

void InputRecorder::Track(InputActionAsset& actions) {
    auto list = actions.actions();
    for (size_t i = 0; i < list.size(); ++i) {
        bool known = false;
        // Names key the JSON steps, so they must be unique across sets: of two sets sharing an
        // action name, the first tracked keeps the channel.
        for (auto& c : m_channels) known = known || c.name == list[i].name();
        if (known) continue;
        m_channels.push_back({Ref<InputActionAsset>(&actions), i, list[i].name(), list[i].kind()});
        // Earlier steps did not see this action: it was released there.
        std::vector<Value> widened;
        // m_channels already counts the new channel, so the old width is its size less one. With
        // one old channel and two steps, values a, b become a, empty, b, empty, and first goes
        // from 0, 1 to 0, 2.
        widened.reserve(m_steps.size() * m_channels.size());
        for (auto& s : m_steps) {
            const size_t first = widened.size();
            widened.insert(widened.end(), m_values.begin() + static_cast<std::ptrdiff_t>(s.first),
                           m_values.begin() + static_cast<std::ptrdiff_t>(s.first + m_channels.size() - 1));
            widened.push_back({});
            s.first = first;
        }
        m_values = std::move(widened);
    }
}

InputRecorder::Value InputRecorder::Read(const Channel& c) const {
    Value v;
    const InputActionAsset* asset = c.asset.get();
    if (!asset) return v;
    const InputAction& a = asset->actions()[c.action];
    const InputControl* control = a.activeControl();
    if (c.kind == InputActionKind::Value2D) {
        v.vector = a.ReadVector2();
        v.mouse = control && control->deviceName == "Mouse" && v.vector.sqrMagnitude() > 0.f;
    } else {
        v.amount = a.ReadFloat();
        // A press that is over by the end of the frame is kept as a tap, since the held state no
        // longer shows it.
        v.tap = a.WasPressedThisFrame() && !a.IsPressed();
    }
    return v;
}

// Waits for the next Capture; a second click before that replaces the first.
void InputRecorder::RecordClick(Vector2 at) {
    m_pendingClick = true;
    m_pendingClickAt = at;
}

void InputRecorder::Capture() {
    ++m_frames;
    const size_t n = m_channels.size();
    const bool click = std::exchange(m_pendingClick, false);
    // A click opens a new step, so it belongs to that step's first frame. Three equal frames, a
    // click and two more equal frames give steps of 3 and 3.
    if (!m_steps.empty() && !click) {
        const Step& last = m_steps.back();
        bool same = true;
        for (size_t c = 0; c < n && same; ++c) same = Read(m_channels[c]) == m_values[last.first + c];
        if (same) {
            ++m_steps.back().frames;
            return;
        }
    }
    // Pushed before the values, while m_values.size() is still the index of this step's first one.
    m_steps.push_back({1, m_values.size(), click, m_pendingClickAt});
    for (size_t c = 0; c < n; ++c) m_values.push_back(Read(m_channels[c]));
}

// Channels stay, so capturing can go on without another Track.
void InputRecorder::Clear() {
    m_steps.clear();
    m_values.clear();
    m_frames = 0;
}

std::string InputRecorder::ToJson() const {
    std::string out = "{\"version\": 1, \"fixed_dt\": ";
    AppendNumber(out, m_fixedDt);
    out += ", \"steps\": [";
    for (size_t s = 0; s < m_steps.size(); ++s) {
        out += s ? ",\n  {\"frames\": " : "\n  {\"frames\": ";
        out += std::to_string(m_steps[s].frames);
        if (m_steps[s].click) {
            out += ", \"click\": [";
            AppendNumber(out, m_steps[s].clickAt.x);
            out += ", ";
            AppendNumber(out, m_steps[s].clickAt.y);
            out += ']';
        }
        for (size_t c = 0; c < m_channels.size(); ++c) {
            const Value& v = m_values[m_steps[s].first + c];
            const bool vector = m_channels[c].kind == InputActionKind::Value2D;
            // Idle channels are left out, so an absent name means zero or released. A tap is
            // written even at amount 0.
            if (vector ? v.vector.sqrMagnitude() == 0.f : v.amount == 0.f && !v.tap) continue;
            out += ", ";
            out += nlohmann::json(m_channels[c].name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            out += ": ";
            if (!vector) {
                // A button takes one of three forms: "tap", true for exactly 1, or a number such
                // as 0.7.
                if (v.tap) out += "\"tap\"";
                else if (v.amount == 1.f) out += "true";
                else AppendNumber(out, v.amount);
                continue;
            }
            if (v.mouse) out += "{\"value\": ";
            out += '[';
            AppendNumber(out, v.vector.x);
            out += ", ";
            AppendNumber(out, v.vector.y);
            out += ']';
            if (v.mouse) out += ", \"device\": \"Mouse\"}";
        }
        out += '}';
    }
    out += m_steps.empty() ? "]}\n" : "\n]}\n";
    return out;
}

bool InputRecorder::Save(const std::filesystem::path& path, std::string* error) const {
    return WriteFileAtomic(path, ToJson(), error);
}

}  // namespace engine
