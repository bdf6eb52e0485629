/*
 * Turns replay JSON into a flat table of values, one row per step and one column per action, and
 * plays it back by frame number. Parsing goes over the steps twice: the first pass checks them and
 * collects the actions, the second fills the table, which needs the final number of columns. In
 * playback, Advance moves the frame counter and the current step, and Read and ClickThisFrame only
 * look at that position, so Advance has to come first in each frame. Problems are appended to the
 * caller's error list, and parsing that adds one returns null.
 */
#include "engine/input/Replay.h"

#include "engine/core/FileIO.h"
#include "engine/input/InputActionAsset.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

using json = nlohmann::json;

// Bounds a single step so that the running total of frames stays far inside int64_t.
constexpr int64_t k_maxStepFrames = 1'000'000'000;
// A replay holds one value per action and step: both counts are bounded before anything is reserved.
constexpr size_t k_maxActions = 64;
// 4,194,304 values: with the full 64 actions that leaves room for 65,536 steps.
constexpr size_t k_maxValues = size_t{1} << 22;

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// A double as a float without the undefined conversion of values beyond float range.
bool ToFloat(const json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // 1e39 is a fine double but lies above the largest float, about 3.4e38, so it is refused here
    // before the cast.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

// On failure x may already be written, so the result counts only when this returns true.
bool ReadVector(const json& v, Vector2& out) {
    return v.is_array() && v.size() == 2 && ToFloat(v[0], out.x) && ToFloat(v[1], out.y);
}

// One action value of a step: its kind, and what it holds. False (with an error) when malformed.
struct Parsed {
    InputActionKind kind = InputActionKind::Button;
    Vector2 vector;
    float amount = 0.f;
    bool tap = false;
    // Empty when the file names no device; the value then keeps its action's "Replay" control.
    std::string device;
};

// The JSON type picks the kind: booleans, numbers and "tap" are buttons, arrays and objects
// two-axis values. The action itself is not consulted, so Parse has to compare kinds between
// steps, and Check compares them with the real actions.
bool ParseValue(const json& v, Parsed& out, LoadContext& ctx) {
    if (v.is_boolean()) {
        out.kind = InputActionKind::Button;
        out.amount = v.get<bool>() ? 1.f : 0.f;
        return true;
    }
    if (v.is_number()) {
        out.kind = InputActionKind::Button;
        if (ToFloat(v, out.amount) && out.amount >= 0.f && out.amount <= 1.f) return true;
        ctx.Error("an analog button reads from 0 to 1, found " + v.dump());
        return false;
    }
    if (v == "tap") {
        out.kind = InputActionKind::Button;
        out.tap = true;
        return true;
    }
    out.kind = InputActionKind::Value2D;
    if (ReadVector(v, out.vector)) return true;
    if (v.is_object()) {
        // Keeps going after a bad field, so that one load reports every problem of the object.
        bool ok = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            LoadContext::Key k(ctx, it.key());
            if (it.key() == "value") {
                if (!ReadVector(it.value(), out.vector)) { ctx.Error("expected [x, y]"); ok = false; }
            } else if (it.key() == "device") {
                if (it.value().is_string() && !it.value().get<std::string>().empty()) {
                    out.device = it.value().get<std::string>();
                } else {
                    ctx.Error("expected a device name");
                    ok = false;
                }
            } else {
                ctx.Error("unknown field " + Quote(it.key()) + " of a two-axis value (value, device)");
                ok = false;
            }
        }
        if (!v.contains("value")) { ctx.Error("a two-axis value needs \"value\": [x, y]"); ok = false; }
        return ok;
    }
    ctx.Error("expected [x, y] for a two-axis action, true, false, a number 0..1 or \"tap\" for a button, found " +
              v.dump(-1, ' ', false, json::error_handler_t::replace));
    return false;
}

}  // namespace

// A file that cannot be read, or is refused by the size limit passed to ReadFile, becomes one
// error under its path.
std::unique_ptr<Replay> Replay::Load(const std::filesystem::path& path, std::vector<AssetError>& errors) {
    std::string text, err;
    if (!ReadFile(path, text, &err, k_maxReadBytes)) {
        errors.push_back({path.string(), "", err});
        return nullptr;
    }
    return Parse(text, path.string(), errors);
}

std::unique_ptr<Replay> Replay::Parse(std::string_view jsonText, const std::string& file, std::vector<AssetError>& errors) {
    json doc;
    std::string error;
    if (!ParseJson(jsonText, doc, error)) {
        errors.push_back({file, "", error});
        return nullptr;
    }
    if (!doc.is_object()) {
        errors.push_back({file, "", "expected {\"version\": 1, \"fixed_dt\": ..., \"steps\": [...]}"});
        return nullptr;
    }
    auto replay = std::make_unique<Replay>();
    replay->m_file = file;
    LoadContext ctx(file, errors, nullptr);
    // The list may already hold errors of other files, so success is judged by whether it grew,
    // not by whether it is empty.
    const size_t before = errors.size();
    // Top-level fields are checked in whatever order they come; "steps" is let through here and
    // handled below. Without "fixed_dt" the default of 1/60 stays.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        LoadContext::Key k(ctx, key);
        const json& v = it.value();
        if (key == "version") {
            if (v != 1) ctx.Error("unsupported version " + v.dump() + " (this build reads version 1)");
        } else if (key == "fixed_dt") {
            if (v.is_number() && v.get<double>() > 0.0 && v.get<double>() <= 1.0) replay->m_fixedDt = v.get<double>();
            else ctx.Error("expected a frame time in seconds, above 0 and at most 1");
        } else if (key != "steps") {
            ctx.Error("unknown field " + Quote(key) + " of a replay (version, fixed_dt, steps)");
        }
    }
    if (!doc.contains("version")) ctx.ErrorAt("/version", "a replay needs \"version\": 1");
    auto steps = doc.find("steps");
    if (steps == doc.end() || !steps->is_array()) {
        ctx.ErrorAt("/steps", "expected \"steps\": [{\"frames\": n, \"Action\": value, ...}, ...]");
        return nullptr;
    }

    // First pass: check every step and learn the actions and their kinds.
    LoadContext::Key ks(ctx, "steps");
    std::vector<Parsed> parsed;
    for (size_t i = 0; i < steps->size(); ++i) {
        LoadContext::Key ki(ctx, i);
        const json& step = (*steps)[i];
        if (!step.is_object()) { ctx.Error("expected {\"frames\": n, ...}"); continue; }
        // Only JSON integers pass, so 30.0 is refused. An unsigned number too big for int64_t
        // turns negative in the conversion and fails the lower bound.
        auto frames = step.find("frames");
        if (frames == step.end()) {
            ctx.Error("a step needs \"frames\": n");
        } else if (!frames->is_number_integer() || frames->get<int64_t>() < 1 || frames->get<int64_t>() > k_maxStepFrames) {
            LoadContext::Key kf(ctx, "frames");
            ctx.Error("expected a whole number of frames from 1 to " + std::to_string(k_maxStepFrames));
        }
        for (auto it = step.begin(); it != step.end(); ++it) {
            // "frames" and "click" are reserved in a step, so an action with either name cannot be
            // driven by a replay.
            if (it.key() == "frames") continue;
            LoadContext::Key ka(ctx, it.key());
            if (it.key() == "click") {
                Vector2 at;
                if (!ReadVector(it.value(), at) || at.x < 0.f || at.x > 1.f || at.y < 0.f || at.y > 1.f)
                    ctx.Error("expected [x, y] as fractions of the screen from 0 to 1");
                continue;
            }
            Parsed p;
            // A malformed value is already reported and must not create a channel, or its guessed
            // kind would cause misleading mismatch errors later.
            if (!ParseValue(it.value(), p, ctx)) continue;
            auto& channels = replay->m_channels;
            auto ch = std::find_if(channels.begin(), channels.end(), [&](const Channel& c) { return c.name == it.key(); });
            if (ch == channels.end()) {
                if (channels.size() >= k_maxActions) {
                    ctx.Error("a replay names at most " + std::to_string(k_maxActions) + " actions");
                    return nullptr;
                }
                // The control goes in first, so that size() - 1 is its index for the channel. The
                // current path is kept with it to let later errors point at the first use.
                replay->m_controls.push_back({it.key(), "Replay"});
                channels.push_back({it.key(), p.kind, ctx.path(), replay->m_controls.size() - 1});
            } else if (ch->kind != p.kind) {
                ctx.Error(Quote(it.key()) + " is " + (ch->kind == InputActionKind::Button ? "a button" : "a two-axis value") +
                          " at " + ch->firstPath + ", so it cannot be " +
                          (p.kind == InputActionKind::Button ? "a button" : "a two-axis value") + " here");
            }
        }
    }
    // The second pass repeats none of the checks, so nothing may get past this point with an
    // error.
    if (errors.size() != before) return nullptr;

    // Second pass: one value per action and step.
    const size_t n = replay->m_channels.size();
    // Dividing the limit instead of multiplying the counts avoids overflow. With no actions there
    // are no values to bound, and the test for zero also guards the division.
    if (n != 0 && steps->size() > k_maxValues / n) {
        ctx.Error(std::to_string(steps->size()) + " steps of " + std::to_string(n) + " actions are more than a replay holds (" +
                  std::to_string(k_maxValues) + " values)");
        return nullptr;
    }
    replay->m_values.reserve(steps->size() * n);
    for (const json& step : *steps) {
        const size_t first = replay->m_values.size();
        // Every action gets a released value first, so one that the step does not name reads as
        // let go.
        for (size_t c = 0; c < n; ++c) replay->m_values.push_back({{}, 0.f, false, replay->m_channels[c].control});
        Step added{0, first, 0, false, {}};
        for (auto it = step.begin(); it != step.end(); ++it) {
            if (it.key() == "frames") continue;
            if (it.key() == "click") {
                // The range from 0 to 1 was checked in the first pass.
                added.click = ReadVector(it.value(), added.clickAt);
                continue;
            }
            Parsed p;
            ParseValue(it.value(), p, ctx);
            // The search needs no end test, because the first pass made a channel for every action
            // name.
            size_t c = 0;
            while (replay->m_channels[c].name != it.key()) ++c;
            Value& v = replay->m_values[first + c];
            v.vector = p.vector;
            v.amount = p.amount;
            v.tap = p.tap;
            if (!p.device.empty()) v.control = replay->ControlFor(c, p.device);
        }
        // Frames count from 1 and both ends are included: steps of 30, 90 and 20 frames cover 1 to
        // 30, 31 to 120 and 121 to 140.
        added.begin = replay->m_total + 1;
        replay->m_total += step["frames"].get<int64_t>();
        added.end = replay->m_total;
        replay->m_steps.push_back(added);
    }
    return replay;
}

// Reuses the control for the same action and device, so a thousand mouse steps add only one.
// Growing the deque at its end leaves pointers handed out by Read valid.
size_t Replay::ControlFor(size_t channel, const std::string& device) {
    const std::string& name = m_channels[channel].name;
    for (size_t i = 0; i < m_controls.size(); ++i)
        if (m_controls[i].name == name && m_controls[i].deviceName == device) return i;
    m_controls.push_back({name, device});
    return m_controls.size() - 1;
}

void Replay::Check(const InputActionAsset& actions, std::vector<AssetError>& errors) const {
    for (const Channel& c : m_channels) {
        const InputAction* a = actions.FindAction(c.name);
        if (!a) errors.push_back({m_file, c.firstPath, "no action " + Quote(c.name) + " in " + actions.path()});
        else if (a->kind() != c.kind)
            errors.push_back({m_file, c.firstPath, "action " + Quote(c.name) + " is " +
                                                       (a->kind() == InputActionKind::Button ? "a button" : "a two-axis value") +
                                                       " in " + actions.path()});
    }
}

// The first set that has the name decides which kind is expected. Null sets are skipped, and the
// paths of all the others are joined with "or" for the messages.
void Replay::Check(const std::vector<const InputActionAsset*>& sets, std::vector<AssetError>& errors) const {
    for (const Channel& c : m_channels) {
        const InputAction* a = nullptr;
        std::string where;
        for (const InputActionAsset* set : sets) {
            if (!set) continue;
            if (!where.empty()) where += " or ";
            where += set->path();
            if (!a) a = set->FindAction(c.name);
        }
        if (!a) errors.push_back({m_file, c.firstPath, "no action " + Quote(c.name) + " in " + where});
        else if (a->kind() != c.kind)
            errors.push_back({m_file, c.firstPath, "action " + Quote(c.name) + " is " +
                                                       (a->kind() == InputActionKind::Button ? "a button" : "a two-axis value") +
                                                       " in " + where});
    }
}

bool Replay::ClickThisFrame(Vector2& at) const {
    if (m_played < 1 || m_played > m_total || m_step >= m_steps.size()) return false;
    const Step& s = m_steps[m_step];
    // Only the first frame of the step matches, so a click step of 20 frames clicks once.
    if (!s.click || m_played != s.begin) return false;
    at = s.clickAt;
    return true;
}

void Replay::Advance() {
    // Stops at one past the total, which is how Read tells the last frame from the time after it.
    // Before the first call the counter is 0 and everything reads released.
    if (m_played <= m_total) ++m_played;
    while (m_step < m_steps.size() && m_played > m_steps[m_step].end) ++m_step;
}

void Replay::Read(std::string_view action, InputActionKind kind, InputAction::Reading& out) const {
    out = {};
    // Within this range Advance has left m_step on a valid step, so the row lookup below needs no
    // check of its own.
    if (m_played < 1 || m_played > m_total) return;
    for (size_t c = 0; c < m_channels.size(); ++c) {
        if (m_channels[c].name != action) continue;
        // An action of the other kind stays released instead of getting a converted value.
        if (m_channels[c].kind != kind) return;
        const Value& v = m_values[m_steps[m_step].first + c];
        const InputControl* control = &m_controls[v.control];
        if (kind == InputActionKind::Value2D) {
            out.vector = v.vector;
            // [0.3, 0.4] has length 0.5, and that length is what is compared with the press point.
            out.value = v.vector.magnitude();
            out.down = out.value >= k_inputPressPoint;
            if (v.vector.sqrMagnitude() > 0.f) out.control = control;
        } else {
            out.value = v.amount;
            out.down = v.amount >= k_inputPressPoint;
            out.tapped = v.tap;
            // A part-way trigger below the press point still reports its amount but names no
            // active control.
            if (out.down || out.tapped) out.control = control;
        }
        return;
    }
}

}  // namespace engine
