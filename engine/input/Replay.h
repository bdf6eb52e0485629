#pragma once
// Recorded input, played back frame by frame. The file is JSON that a person can also write:
//
//   {"version": 1, "fixed_dt": 0.0166667, "steps": [
//     {"frames": 30},
//     {"frames": 90, "Movement": [1, 0]},
//     {"frames": 20, "Movement": [1, 0], "Jump": true}]}
//
// Each step holds its action values for `frames` frames: two-axis actions as [x, y], buttons as true
// while held, as a number for analog buttons (0..1, held from 0.5), or as "tap": pressed and released
// within each frame of the step. Actions a step does not
// name are released, so presses and releases follow from the changes between steps. A two-axis value
// may name the device it stands for, {"value": [x, y], "device": "Mouse"}, for readers that treat a
// device's values differently; otherwise the active control's device is "Replay". "fixed_dt" (default
// 1/60) is the frame time the run was recorded at.
//
// A step may also click the UI: "click": [x, y] presses and releases the pointer at that point, given
// as fractions of the screen from its top-left corner (as a screenshot shows it), in the step's first
// frame.

#include "engine/assets/LoadContext.h"
#include "engine/input/InputAction.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class InputActionAsset;

class Replay {
public:
    static std::unique_ptr<Replay> Load(const std::filesystem::path& path, std::vector<AssetError>& errors);
    // `file` names the source in errors.
    static std::unique_ptr<Replay> Parse(std::string_view jsonText, const std::string& file, std::vector<AssetError>& errors);

    double fixedDt() const { return m_fixedDt; }
    int64_t frameCount() const { return m_total; }
    int64_t framesPlayed() const { return m_played < m_total ? m_played : m_total; }
    // Every frame has been played; from then on every action reads released.
    bool finished() const { return m_played >= m_total; }
    void Rewind() { m_played = 0; m_step = 0; }

    // Names the replay uses that `actions` lacks, or values of the wrong kind, as errors of the replay file.
    void Check(const InputActionAsset& actions, std::vector<AssetError>& errors) const;
    // The same against several sets: a name is known when any of them has it.
    void Check(const std::vector<const InputActionAsset*>& actions, std::vector<AssetError>& errors) const;

    // True in the first frame of a step that clicks; `at` is the point as fractions from the top left.
    bool ClickThisFrame(Vector2& at) const;

    // The input system's side: one frame further, then what an action reads in it.
    void Advance();
    void Read(std::string_view action, InputActionKind kind, InputAction::Reading& out) const;

private:
    struct Channel {
        std::string name;
        InputActionKind kind;
        std::string firstPath;  // where the file first names it
        size_t control;         // the "Replay" control of this action
    };
    struct Value {
        Vector2 vector;
        float amount = 0.f;  // buttons
        bool tap = false;
        size_t control = 0;
    };
    struct Step {
        int64_t end;   // frames played when the step is over
        size_t first;  // its values: m_values[first + channel]
        int64_t begin = 0;
        bool click = false;
        Vector2 clickAt;
    };
    size_t ControlFor(size_t channel, const std::string& device);

    std::string m_file;
    double m_fixedDt = 1.0 / 60.0;
    std::vector<Channel> m_channels;
    std::deque<InputControl> m_controls;  // stable addresses: actions hold on to their active control
    std::vector<Value> m_values;
    std::vector<Step> m_steps;
    int64_t m_total = 0;
    int64_t m_played = 0;
    size_t m_step = 0;
};

}  // namespace engine
