#pragma once
// One run of a level as a ghost: what level and mode it was, how long it took, which assists were on,
// and, frame by frame, where the character was and how it looked: its world position and rotation, its
// model's pose under it (lean, ledge and pole offsets), its state and its animator's parameters.
//
// A recording holds exactly what a ghost file can hold: positions as the floats they were, rotations,
// model offsets and float parameters quantised (GhostFile), so a recording written and read back is
// the same recording.

#include "game/flow/Modes.h"

#include "engine/anim/Animator.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GhostPose {
    engine::Vector3 position;
    engine::Quaternion rotation;
    engine::Vector3 skinPosition;  // the model's local pose under the character
    engine::Quaternion skinRotation;
    int state = -1;  // index in stateNames, -1 for none
};

class GhostRecording {
public:
    // Bounds of what a ghost may hold (a ghost file holding more is damaged).
    static constexpr size_t k_maxFrames = 216000;  // an hour at 60 frames a second
    static constexpr size_t k_maxParameters = 32;
    static constexpr size_t k_maxStates = 64;
    static constexpr size_t k_maxNameLength = 64;
    static constexpr size_t k_maxSplits = 256;
    static constexpr int k_maxLevel = 9999;
    static constexpr float k_maxCoordinate = 1e6f;

    // Quantisation steps.
    static constexpr float k_rotationScale = 32767.f;   // quaternion components
    static constexpr float k_skinScale = 4096.f;        // model offsets, per unit
    static constexpr float k_parameterScale = 1024.f;   // float parameters

    struct Parameter {
        int hash = 0;
        engine::AnimatorParameterType type = engine::AnimatorParameterType::Float;
        bool operator==(const Parameter&) const = default;
    };
    // The run clock when the character passed a checkpoint (the level's checkpoint by its index).
    struct Split {
        int checkpoint = 0;
        int64_t time = 0;  // microseconds
        bool operator==(const Split&) const = default;
    };

    Modes mode = TUTORIAL;
    int level = 0;
    float time = 0;              // the run's time on the level clock, in seconds
    uint8_t assists = 0;         // AssistSettings flags in force during the run
    int gameSpeed = 100;         // percent
    std::vector<std::string> stateNames;
    std::vector<Parameter> parameters;
    std::vector<Split> splits;

    bool assisted() const { return assists != 0; }

    size_t frameCount() const { return m_frames.size(); }
    // Microseconds on the run clock; strictly increasing from frame to frame.
    int64_t frameTime(size_t frame) const { return m_frames[frame].time; }
    GhostPose pose(size_t frame) const;
    // The parameters' values in the frame, one per entry of `parameters`: a float as itself (quantised),
    // an int or a bool as its value, a trigger as how many times it was set since the run began.
    float value(size_t frame, size_t parameter) const;
    // The duration of the whole recording, in seconds.
    double duration() const { return m_frames.empty() ? 0.0 : static_cast<double>(m_frames.back().time) * 1e-6; }

    // The last frame at or before `time` (microseconds); 0 before the first. Binary search.
    size_t FrameAt(int64_t at) const;

    // Appends a frame, quantised as the file keeps it. `values` holds one entry per parameter in the
    // stored form: a float through StoredFloat, an int or bool as itself, a trigger's set count.
    void AddFrame(int64_t at, const GhostPose& pose, const int32_t* values);
    void Reserve(size_t frames);
    void ClearFrames();

    // The stored form of one frame, for the file's encoder and decoder.
    struct Frame {
        int64_t time = 0;
        engine::Vector3 position;
        std::array<int16_t, 4> rotation{0, 0, 0, static_cast<int16_t>(k_rotationScale)};
        std::array<int32_t, 3> skinPosition{};
        std::array<int16_t, 4> skinRotation{0, 0, 0, static_cast<int16_t>(k_rotationScale)};
        int16_t state = -1;
        bool operator==(const Frame&) const = default;
    };
    const Frame& frame(size_t i) const { return m_frames[i]; }
    // Quantised parameter values of frame i (parameters.size() of them).
    const int32_t* quantisedValues(size_t i) const { return m_values.data() + i * parameters.size(); }
    void AddStoredFrame(const Frame& f, const int32_t* values);

    static std::array<int16_t, 4> QuantiseRotation(engine::Quaternion q);
    static engine::Quaternion RotationOf(const std::array<int16_t, 4>& q);
    static int32_t StoredFloat(float value);

    bool operator==(const GhostRecording&) const = default;

private:
    std::vector<Frame> m_frames;
    std::vector<int32_t> m_values;
};
