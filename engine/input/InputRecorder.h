#pragma once
// Records what actions read, frame by frame, and writes it as a replay file (see Replay.h), merging
// equal consecutive frames into one step. Buttons are recorded as held, as their analog value (a
// trigger part-way), or as "tap" when pressed and released within one frame; two-axis values that come
// from the mouse keep their device, so that a replay of mouse look reads as mouse look.

#include "engine/core/Object.h"
#include "engine/input/InputActionAsset.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

class InputRecorder {
public:
    // `fixedDt` is the frame time of the recorded run, written as "fixed_dt".
    explicit InputRecorder(double fixedDt);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Records every action of the set from the next frame on; names already tracked are skipped.
    void Track(InputActionAsset& actions);
    // One frame of what the tracked actions read now (the input system calls it at the end of every
    // poll once the recorder is set with InputSystem::SetRecorder).
    void Capture();
    // A UI click in the coming frame, as fractions of the screen from its top left; it starts a step
    // of its own ({"click": [x, y]}).
    void RecordClick(Vector2 at);
    void Clear();

    int64_t frameCount() const { return m_frames; }
    std::string ToJson() const;
    // Written atomically: a crash leaves the old file or the whole new one.
    bool Save(const std::filesystem::path& path, std::string* error = nullptr) const;

private:
    struct Channel {
        Ref<InputActionAsset> asset;
        size_t action;
        std::string name;
        InputActionKind kind;
    };
    struct Value {
        Vector2 vector;
        float amount = 0.f;  // buttons
        bool tap = false;
        bool mouse = false;
        bool operator==(const Value&) const = default;
    };
    struct Step {
        int64_t frames;
        size_t first;
        bool click = false;
        Vector2 clickAt;
    };
    Value Read(const Channel& c) const;

    double m_fixedDt;
    std::vector<Channel> m_channels;
    std::vector<Value> m_values;
    std::vector<Step> m_steps;
    int64_t m_frames = 0;
    bool m_pendingClick = false;
    Vector2 m_pendingClickAt;
};

}  // namespace engine
