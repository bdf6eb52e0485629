/*
 * Tests recording input and playing it back. A Replay, parsed from JSON steps, takes the place of
 * the devices in InputSystem, and an InputRecorder turns the frames that actions went through into
 * such JSON. The tests run frame by frame and gather what an action reports into a Seen, so live
 * and replayed frames can be compared whole. Other tests check where replay errors point, and the
 * last one covers TraceWriter, which writes one JSON line per frame.
 */
#include "InputTestSupport.h"

#include "tests/support/AllocationCounter.h"
#include "engine/core/FileIO.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/Replay.h"
#include "engine/input/TraceWriter.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace engine;
using namespace input_test;

namespace {

namespace fs = std::filesystem;

// Gives a test a folder of its own and removes it with its contents at the end of the scope, also
// when an ASSERT returns early.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "stride-input-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string.
        if (char* made = ::mkdtemp(pattern.data())) m_path = made;
    }
    ~TempFolder() {
        std::error_code ec;
        // With an error_code, a failed removal is not thrown. An exception leaving a destructor
        // would end the whole test program.
        fs::remove_all(m_path, ec);
    }
    fs::path operator/(const char* name) const { return m_path / name; }

private:
    fs::path m_path;
};

// Everything a reader can see of an action in one frame.
struct Seen {
    // A held button reads as {1, 0}, so this field serves buttons and vectors alike.
    Vector2 value;
    bool held = false, pressed = false, released = false;
    std::string device;
    bool operator==(const Seen&) const = default;
};
// googletest prints values through this operator, so a failed comparison shows the fields by name.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "(" << s.value.x << ", " << s.value.y << ") held " << s.held << " pressed " << s.pressed
              << " released " << s.released << " device '" << s.device << "'";
}
Seen See(const InputAction& a) {
    return {a.ReadVector2(), a.IsPressed(), a.WasPressedThisFrame(), a.WasReleasedThisFrame(), DeviceOf(a)};
}

// ASSERT needs a function that returns void, so refused text is recorded as a failure and null
// goes back to the caller.
std::unique_ptr<Replay> ParseReplay(const char* text) {
    std::vector<AssetError> errors;
    auto r = Replay::Parse(text, "replay.json", errors);
    EXPECT_TRUE(r) << Errors(errors);
    return r;
}

using ReplayTest = ActionsTest;

// The example lasts 140 frames, with Movement from frame 31 and Jump from frame 121.
TEST_F(ReplayTest, ExampleFileFrameByFrame) {
    std::vector<AssetError> errors;
    auto loaded = Replay::Load(STRIDE_FIXTURE_DIR "/input/replays/example.json", errors);
    ASSERT_TRUE(loaded) << Errors(errors);
    // The replay moves into the input system, so the test goes on with the returned reference.
    Replay& replay = input->StartReplay(std::move(loaded));
    replay.Check(*asset, errors);
    EXPECT_TRUE(errors.empty()) << Errors(errors);
    EXPECT_EQ(replay.frameCount(), 140);
    EXPECT_DOUBLE_EQ(replay.fixedDt(), 0.0166667);

    // Device input is ignored while a replay drives.
    input->keyboard().SetKey(Key::A, true);
    input->gamepad().SetButton(GamepadButton::South, true);

    const Seen idle{};
    const Seen moving{{1, 0}, true, false, false, "Replay"};
    // Runs one frame past the end, because the release of what frame 140 still held shows at frame
    // 141.
    for (int frame = 1; frame <= 141; ++frame) {
        SCOPED_TRACE(frame);
        // Asked before the frame runs: finished turns true once frame 140 has been played, so the
        // loop first sees it at 141.
        EXPECT_EQ(replay.finished(), frame > 140);
        Frame();
        EXPECT_EQ(replay.framesPlayed(), std::min(frame, 140));
        Seen move = See(*movement), jumpSeen = See(*jump);
        // The first frame of a change is both held and pressed. From frame 32 the action is just
        // held, and the release comes without a value or a device.
        if (frame <= 30) EXPECT_EQ(move, idle);
        else if (frame == 31) EXPECT_EQ(move, (Seen{{1, 0}, true, true, false, "Replay"}));
        else if (frame <= 140) EXPECT_EQ(move, moving);
        else EXPECT_EQ(move, (Seen{{0, 0}, false, false, true, ""}));

        if (frame <= 120) EXPECT_EQ(jumpSeen, idle);
        else if (frame == 121) EXPECT_EQ(jumpSeen, (Seen{{1, 0}, true, true, false, "Replay"}));
        else if (frame <= 140) EXPECT_EQ(jumpSeen, (Seen{{1, 0}, true, false, false, "Replay"}));
        else EXPECT_EQ(jumpSeen, (Seen{{0, 0}, false, false, true, ""})) << "after the end everything is released";
        EXPECT_EQ(See(*look), idle);
    }
    EXPECT_TRUE(replay.finished());
    EXPECT_EQ(ControlOf(*movement), "");

    // Without the replay the devices drive again.
    input->StopReplay();
    Frame();
    // A and South have been down since before the loop. The end of the replay released Jump, so
    // South now counts as a new press.
    EXPECT_EQ(movement->ReadVector2(), (Vector2{-1, 0}));
    EXPECT_TRUE(jump->WasPressedThisFrame());
}

TEST_F(ReplayTest, PressesComeFromChangesBetweenStepsAndTapsFromTheStep) {
    input->StartReplay(ParseReplay(R"({"version": 1, "steps": [
        {"frames": 2, "Jump": true}, {"frames": 1, "Jump": true, "Look": [0.5, 0]}, {"frames": 1}, {"frames": 2, "Jump": "tap"},
        {"frames": 1, "Look": {"value": [7, -2], "device": "Mouse"}, "Jump": false}]})"));
    // The text has no "fixed_dt", so the default of 60 steps a second applies.
    EXPECT_DOUBLE_EQ(input->replay()->fixedDt(), 1.0 / 60.0);
    struct Expect { bool held, pressed, released; };
    // One row per frame: the steps last 2 + 1 + 1 + 2 + 1 = 7 frames. Jump stays held across the
    // change of step at frame 3, so there is no second press. Leaving it out releases it at frame
    // 4. A "tap" is pressed and released within each of its frames, 5 and 6, and is not held.
    const Expect jumps[] = {{true, true, false}, {true, false, false}, {true, false, false}, {false, false, true},
                            {false, true, true}, {false, true, true}, {false, false, false}};
    for (const auto& e : jumps) {
        Frame();
        EXPECT_EQ(jump->IsPressed(), e.held);
        EXPECT_EQ(jump->WasPressedThisFrame(), e.pressed);
        EXPECT_EQ(jump->WasReleasedThisFrame(), e.released);
    }
    // The last step has just been played. Look keeps its full value, as it is not limited to 1
    // like a button.
    EXPECT_EQ(look->ReadVector2(), (Vector2{7, -2}));
    EXPECT_EQ(DeviceOf(*look), "Mouse") << "a recorded mouse look replays as mouse look";
}

TEST_F(ReplayTest, ReplayingAllocatesNothing) {
    input->StartReplay(ParseReplay(R"({"version": 1, "steps": [{"frames": 3, "Jump": true, "Movement": [0, 1]}, {"frames": 3}]})"));
    // Starts counting after the parsing and StartReplay, which are free to allocate.
    test_support::AllocationCounter counter;
    // Eight polls over six frames cover the press, the release at frame 4 and two polls past the
    // end. PollInput is called directly so that the rest of a runtime frame is not counted.
    for (int i = 0; i < 8; ++i) input->PollInput();
    EXPECT_EQ(counter.count(), 0u);
}

// Records a replay while it plays and expects the same document back. The recorder joins equal
// neighbouring frames into one step and leaves out actions at rest.
TEST_F(ReplayTest, RecorderWritesTheReplayItPlays) {
    // Neighbouring steps have to differ. Two equal ones would come back joined, and the comparison
    // at the end would fail.
    const char* handWritten = R"({"version": 1, "fixed_dt": 0.02, "steps": [
        {"frames": 3},
        {"frames": 2, "Movement": [0.25, -1], "Jump": true},
        {"frames": 1, "Movement": [0.25, -1]},
        {"frames": 4, "Jump": true, "Look": {"value": [3.5, -2], "device": "Mouse"}},
        {"frames": 1, "Jump": "tap", "Look": [0.1, 0.3]},
        {"frames": 2, "Fire": true},
        {"frames": 1, "Fire": 0.25}]})";
    // The step length has to equal the "fixed_dt" in the text, since the recorder writes it out.
    InputRecorder recorder(0.02);
    recorder.Track(*asset);
    input->SetRecorder(&recorder);
    input->StartReplay(ParseReplay(handWritten));
    while (!input->replay()->finished()) Frame();
    // 3 + 2 + 1 + 4 + 1 + 2 + 1 = 14 frames.
    EXPECT_EQ(recorder.frameCount(), 14);
    // Compared as parsed JSON, so spacing and the order of keys do not matter.
    EXPECT_EQ(nlohmann::json::parse(recorder.ToJson()), nlohmann::json::parse(handWritten)) << recorder.ToJson();
}

TEST_F(ReplayTest, RecordedPlayReplaysExactly) {
    // A session of live input, every frame as readers saw it.
    struct Input { std::function<void(InputSystem&)> set; };
    // One entry per frame. The fourth puts Space down and up again before the frame runs, so a tap
    // shorter than a frame has to survive the recording too.
    const Input session[] = {
        {[](InputSystem&) {}},
        {[](InputSystem& s) { s.keyboard().SetKey(Key::D, true); }},
        {[](InputSystem& s) { s.keyboard().SetKey(Key::W, true); s.mouse().AddDelta({4, -1}); }},
        {[](InputSystem& s) { s.keyboard().SetKey(Key::Space, true); s.keyboard().SetKey(Key::Space, false); }},
        {[](InputSystem& s) { s.keyboard().SetKey(Key::Space, true); s.mouse().AddDelta({0.3f, 0}); }},
        {[](InputSystem& s) { s.gamepad().SetStick(GamepadStick::Left, {0.123f, 0.9f}); s.keyboard().ReleaseAll(); }},
        {[](InputSystem& s) { s.gamepad().SetStick(GamepadStick::Right, {0.7f, -0.7f}); }},
        {[](InputSystem& s) { s.gamepad().SetButtonValue(GamepadButton::RightTrigger, 0.6f); }},
        {[](InputSystem& s) { s.gamepad().Reset(); }},
        {[](InputSystem&) {}},
    };
    TempFolder tmp;
    std::vector<std::vector<Seen>> live;
    {
        // The inner block destroys the recorder before the replay starts, so the playback is not
        // recorded as well.
        InputRecorder recorder(1.0 / 60.0);
        recorder.Track(*asset);
        recorder.Track(*asset);  // tracked once however often it is named
        input->SetRecorder(&recorder);
        for (const auto& step : session) {
            step.set(*input);
            Frame();
            live.push_back({See(*movement), See(*jump), See(*fire), See(*look)});
        }
        std::string error;
        ASSERT_TRUE(recorder.Save(tmp / "play.json", &error)) << error;
    }
    EXPECT_EQ(input->recorder(), nullptr) << "a destroyed recorder detaches itself";

    std::vector<AssetError> errors;
    auto replay = Replay::Load(tmp / "play.json", errors);
    ASSERT_TRUE(replay) << Errors(errors);
    EXPECT_EQ(replay->frameCount(), static_cast<int64_t>(std::size(session)));
    input->gamepad().Reset();
    input->keyboard().ReleaseAll();
    Frame();  // the actions come to rest before the replay starts, as they were before the session
    input->StartReplay(std::move(replay));
    for (size_t f = 0; f < live.size(); ++f) {
        SCOPED_TRACE(f);
        Frame();
        const InputAction* actions[] = {movement, jump, fire, look};
        for (size_t a = 0; a < 4; ++a) {
            Seen seen = See(*actions[a]);
            Seen want = live[f][a];
            // Device names other than the mouse's read as the replay's own.
            if (!want.device.empty() && want.device != "Mouse") want.device = "Replay";
            // No tolerance: a stick value such as 0.123 has to come back from the file as the same
            // float.
            EXPECT_EQ(seen, want) << actions[a]->name();
        }
    }
}

// As with a broken asset, each text holds one mistake, the path is compared whole and the message
// is a fragment.
struct BadReplay {
    const char* json;
    const char* path;
    const char* message;
};

TEST(ReplayErrors, NameTheFileAndJsonPath) {
    // An action keeps one kind through a replay. When step 0 has Jump as true and step 1 as [1,
    // 0], the error lands on the later use and its message points back to the first. A frame count
    // has to be whole and at least 1, so 0 and 1.5 are both refused.
    const BadReplay cases[] = {
        {R"({"version": 2, "steps": []})", "/version", "unsupported version 2"},
        {R"({"steps": []})", "/version", "needs \"version\": 1"},
        {R"({"version": 1})", "/steps", "expected \"steps\""},
        {R"({"version": 1, "fixed_dt": 0, "steps": []})", "/fixed_dt", "above 0"},
        {R"({"version": 1, "speed": 1, "steps": []})", "/speed", "unknown field \"speed\""},
        {R"({"version": 1, "steps": [{"Jump": true}]})", "/steps/0", "needs \"frames\""},
        {R"({"version": 1, "steps": [{"frames": 0}]})", "/steps/0/frames", "whole number"},
        {R"({"version": 1, "steps": [{"frames": 1.5}]})", "/steps/0/frames", "whole number"},
        {R"({"version": 1, "steps": [{"frames": 1, "Jump": "held"}]})", "/steps/0/Jump", "expected [x, y]"},
        {R"({"version": 1, "steps": [{"frames": 1, "Move": [1]}]})", "/steps/0/Move", "expected [x, y]"},
        {R"({"version": 1, "steps": [{"frames": 1, "Fire": 1.5}]})", "/steps/0/Fire", "from 0 to 1"},
        {R"({"version": 1, "steps": [{"frames": 1, "Look": {"value": [1, 0], "devise": "Mouse"}}]})",
         "/steps/0/Look/devise", "unknown field \"devise\""},
        {R"({"version": 1, "steps": [{"frames": 1, "Jump": true}, {"frames": 1, "Jump": [1, 0]}]})", "/steps/1/Jump",
         "a button at /steps/0/Jump"},
        {R"({"version": 1, "steps": [)", "", "not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        std::vector<AssetError> errors;
        EXPECT_EQ(Replay::Parse(c.json, "runs/r.json", errors), nullptr);
        // Stops on an empty list, since the lines below read errors[0].
        ASSERT_EQ(errors.size(), 1u) << Errors(errors);
        EXPECT_EQ(errors[0].file, "runs/r.json");
        EXPECT_EQ(errors[0].path, c.path);
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
    }
}

// A replay can parse well and still not fit a set. Check reports each mismatch against the given
// set and leaves the replay usable, so it can still be started below.
TEST_F(ReplayTest, CheckNamesActionsTheSetLacksOrReadsOtherwise) {
    auto replay = ParseReplay(R"({"version": 1, "steps": [{"frames": 1, "Jmup": true}, {"frames": 1, "Jump": [1, 0]}]})");
    std::vector<AssetError> errors;
    replay->Check(*asset, errors);
    ASSERT_EQ(errors.size(), 2u) << Errors(errors);
    EXPECT_EQ(errors[0].ToString(), "replay.json: /steps/0/Jmup: no action \"Jmup\" in actions.json");
    EXPECT_EQ(errors[1].ToString(), "replay.json: /steps/1/Jump: action \"Jump\" is a button in actions.json");
    input->StartReplay(std::move(replay));
    Frame();
    Frame();
    // The second frame is the one that gives Jump as [1, 0].
    EXPECT_FALSE(jump->IsPressed()) << "a value of the wrong kind drives nothing";

    errors.clear();
    // A file that is not there is reported like a parse problem: null and one error naming the
    // file.
    EXPECT_EQ(Replay::Load(STRIDE_FIXTURE_DIR "/input/replays/missing.json", errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].file.find("missing.json"), std::string::npos);
}

// Rows go to a file with .partial added to its name, and Close gives it the final name, so a
// reader never finds half a trace under that name.
TEST(TraceWriter, OneJsonLinePerFrameAndTheFileAppearsWhole) {
    TempFolder tmp;
    const fs::path file = tmp / "trace.jsonl";
    TraceWriter trace;
    std::string error;
    ASSERT_TRUE(trace.Open(file, &error)) << error;
    trace.Write(1, 1.0 / 60.0, {0, 1, 2.5f}, {0, -9.81f, 6}, "WalkPlayerState", true);
    // JSON has no NaN or infinity, so both turn into null. The newline in the state has to be
    // escaped, or the row would spread over two lines.
    trace.Write(2, 0.0333333, {1e-7f, NAN, 3}, {0, 0, INFINITY}, "Odd \"state\"\n", false);
    EXPECT_FALSE(fs::exists(file)) << "unfinished traces keep the .partial name";
    // On a path, += appends text without a separator, which gives trace.jsonl.partial.
    EXPECT_TRUE(fs::exists(fs::path(file) += ".partial"));
    ASSERT_TRUE(trace.Close(&error)) << error;
    EXPECT_FALSE(fs::exists(fs::path(file) += ".partial"));

    std::string text;
    ASSERT_TRUE(ReadFile(file, text));
    std::istringstream lines(text);
    std::string line;
    std::vector<nlohmann::json> rows;
    while (std::getline(lines, line)) rows.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(rows.size(), 2u);
    // Compared as text to fix the order of the keys and the number format: the time keeps all the
    // digits of a double, while 2.5 stays short.
    EXPECT_EQ(text.substr(0, text.find('\n')),
              R"({"frame": 1, "time": 0.016666666666666666, "position": [0, 1, 2.5], "velocity": [0, -9.81, 6], )"
              R"("state": "WalkPlayerState", "grounded": true})");
    EXPECT_EQ(rows[1]["frame"], 2);
    EXPECT_EQ(rows[1]["position"][0].get<float>(), 1e-7f) << "floats are written so they read back the same";
    EXPECT_TRUE(rows[1]["position"][1].is_null());
    EXPECT_TRUE(rows[1]["velocity"][2].is_null());
    EXPECT_EQ(rows[1]["state"], "Odd \"state\"\n");
    EXPECT_EQ(rows[1]["grounded"], false);

    EXPECT_FALSE(trace.Open(tmp / "trace.jsonl" / "sub", &error)) << "a file cannot be a folder";
    EXPECT_FALSE(error.empty());
}

}  // namespace
