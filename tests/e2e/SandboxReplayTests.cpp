// The sandbox course driven by its recorded input: once in this process, watching every gadget on the
// way, and twice through the game's own command line, which must give the same report both times.

#include "game/enemy/Enemy.h"
#include "game/objects/Checkpoint.h"
#include "game/objects/FallingPlatform.h"
#include "game/objects/Flash.h"
#include "game/objects/Panel.h"
#include "game/objects/Pickable.h"
#include "game/objects/Sign.h"
#include "game/objects/Toggle.h"
#include "game/player/Player.h"
#include "game/player/PlayerStateManager.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Replay.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>

using namespace engine;
using KESTRELBAY::StrideKit::Checkpoint;
using KESTRELBAY::StrideKit::Enemy;
using KESTRELBAY::StrideKit::FallingPlatform;
using KESTRELBAY::StrideKit::Panel;
using KESTRELBAY::StrideKit::Toggle;
using KESTRELBAY::StrideKit::Flash;
using KESTRELBAY::StrideKit::Pickable;
using KESTRELBAY::StrideKit::Player;
using KESTRELBAY::StrideKit::Sign;

namespace {

const std::string k_assets = STRIDE_DEFAULT_ASSET_DIR;
const std::string k_replay = k_assets + "/replays/sandbox.json";
// The finish line of the course, where its second part (ledge, pole, wall, water, enemies, platforms)
// begins, and where its last part (camera zones, fields, volumes, set pieces) begins.
constexpr float k_finishZ = 426.0f;
// Jump counts are sampled only while the player is short of this z, so jumps made on the later
// gadgets cannot change the expected maximum of 2.
constexpr float k_secondHalfZ = 162.5f;
// The single hit the run may take has to land beyond this z.
constexpr float k_zonesZ = 342.0f;

// Listeners and per-frame samples gather what happens while the replay steps the game in fixed
// 1/60 s frames, and the expectations are checked once the input has run out. Gadgets are judged
// by their effects on the player, such as rise speed, distance per frame, parent object or state
// entered.
TEST(SandboxReplay, CrossesTheCourseUsingEveryGadgetOnTheWay) {
    Runtime rt{RuntimeOptions{.assetRoot = k_assets}};
    std::vector<AssetError> errors;
    ASSERT_TRUE(rt.sceneManager().LoadSceneNow("sandbox", errors));
    for (auto& e : errors) ADD_FAILURE() << e.ToString();
    auto loaded = Replay::Load(k_replay, errors);
    ASSERT_NE(loaded, nullptr);
    // The replay is handed over to the input system here, so the loop has to ask the returned
    // reference, not the moved-from pointer, whether input is left.
    Replay& replay = InputSystem::Get().StartReplay(std::move(loaded));

    Player* player = rt.FindFirstObjectOfType<Player>();
    Pickable* box = rt.FindFirstObjectOfType<Pickable>();
    Checkpoint* checkpoint = rt.FindFirstObjectOfType<Checkpoint>();
    Sign* sign = rt.FindFirstObjectOfType<Sign>();
    // The order matters: the instance is tested before its image is read. The loop dereferences
    // both every frame, so the test has to stop here if either is missing.
    ASSERT_TRUE(player && box && checkpoint && sign && Flash::instance() && Flash::instance()->image);
    int pickUps = 0, throws = 0, signShows = 0, ledgeGrabs = 0, ledgeClimbs = 0;
    // The listeners are attached before the first frame is stepped, so events raised from the
    // first frame on are counted.
    sign->onShow.AddListener([&] { ++signShows; });
    player->playerEvents.OnLedgeGrabbed.AddListener([&] { ++ledgeGrabs; });
    player->playerEvents.OnLedgeClimbing.AddListener([&] { ++ledgeClimbs; });
    // A multiset keeps repeated entries, so the checks can tell one visit to a state from several,
    // as the two or more wall drags need.
    std::multiset<std::string> entered;
    std::vector<float> hurtAt;  // where the player was when a hit landed
    player->states()->events.onEnter.AddListener([&](KESTRELBAY::StrideKit::StateType t) {
        entered.emplace(t.name());
        if (t.name() == "HurtPlayerState") hurtAt.push_back(player->transform().position().z);
    });
    // The found object is dereferenced at once, so the name has to exist in the sandbox scene.
    // Only a missing Enemy component is left for the assert below.
    auto enemy = [&](const char* name) { return rt.FindObjectByName(name)->GetComponent<Enemy>(); };
    Enemy* walker = enemy("walker");
    Enemy* chaser = enemy("chaser");
    ASSERT_TRUE(walker && chaser);
    std::set<std::string> rodeOn;  // platforms the player was carried by
    FallingPlatform* falling = rt.FindObjectByName("fallingA")->GetComponent<FallingPlatform>();
    bool fell = false;
    player->playerEvents.OnPickUp.AddListener([&] { ++pickUps; });
    player->playerEvents.OnThrow.AddListener([&] { ++throws; });

    int maxJumps = 0;
    // A throwZ of 0 means that no throw has been recorded yet.
    float maxRise = 0, maxStep = 0, throwZ = 0;
    bool carriedAcrossFrames = false;
    int heldFrames = 0;
    float maxFlash = 0;
    while (!replay.finished()) {
        const Vector3 before = player->transform().position();
        rt.Frame(1.0 / 60.0);
        const Vector3 after = player->transform().position();
        // This is sampled after the frame, so it sees the counter as the frame left it. The
        // maximum survives the reset that lets later jumps start again.
        if (after.z < k_secondHalfZ) maxJumps = std::max(maxJumps, player->jumpCounter());
        // While something carries the player it is the parent of the player's transform, so the
        // parent's name tells which platform is being ridden. The set drops the repeats from frame
        // to frame.
        if (const Transform* parent = player->transform().parent()) rodeOn.insert(parent->sceneObject().name());
        // Latched, because the platform has come back by the end of the run and its final state no
        // longer shows that it fell.
        fell = fell || falling->falling();
        maxRise = std::max(maxRise, player->velocity.y);
        // Forward travel in one frame. Covering more than 15 units in 1/60 s would take over 900
        // units per second, so running or jumping cannot pass for the portal.
        maxStep = std::max(maxStep, after.z - before.z);
        if (box->beingHold()) ++heldFrames;
        maxFlash = std::max(maxFlash, Flash::instance()->image->color.a);
        // Stores the player's z on the first frame after the throw; from then on throwZ is no
        // longer 0 and stays put. The box has to end up beyond it.
        if (throws == 1 && throwZ == 0) throwZ = after.z;
        // heldFrames is a running total, so this turns true on the 21st held frame, about a third
        // of a second of carrying.
        carriedAcrossFrames = carriedAcrossFrames || heldFrames > 20;
        // Checked every frame, so a death ends the test where it happens instead of surfacing
        // later as a row of failed gadget checks.
        ASSERT_TRUE(player->isAlive());
    }

    EXPECT_EQ(maxJumps, 2) << "the wide gap takes an air jump";
    EXPECT_GT(maxRise, 20) << "the spring launched the player (a jump rises at 17)";
    EXPECT_GT(maxStep, 15) << "the portal moved the player ahead in one frame";
    EXPECT_EQ(maxFlash, 1) << "with a white-out";
    EXPECT_EQ(Flash::instance()->image->color.a, 0);
    EXPECT_EQ(signShows, 1) << "the sign by the start popped up as the player passed";
    EXPECT_FALSE(sign->showing());
    EXPECT_EQ(pickUps, 1);
    EXPECT_TRUE(carriedAcrossFrames) << "the box was carried";
    EXPECT_EQ(throws, 1);
    EXPECT_FALSE(box->beingHold());
    EXPECT_GT(box->transform().position().z, throwZ) << "thrown ahead";
    EXPECT_TRUE(checkpoint->activated());

    EXPECT_EQ(ledgeGrabs, 1);
    EXPECT_EQ(ledgeClimbs, 1) << "and climbed up it";
    EXPECT_EQ(entered.count("PoleClimbingPlayerState"), 1u);
    EXPECT_GE(entered.count("WallDragPlayerState"), 2u) << "up the chimney from wall to wall";
    EXPECT_EQ(entered.count("SwimPlayerState"), 1u);
    EXPECT_EQ(entered.count("StompPlayerState"), 1u);
    EXPECT_EQ(walker->health()->current(), 0) << "stomped";
    EXPECT_EQ(chaser->health()->current(), 0) << "spun away";
    // This has to be an assert, since the next line reads the first element and an empty vector
    // has none.
    ASSERT_EQ(hurtAt.size(), 1u) << "one hit in all";
    EXPECT_GT(hurtAt[0], k_zonesZ) << "the hazard of the last part, none on the way there";
    for (const char* ridden : {"fallingA", "moving", "floating", "spinning", "bridge"}) EXPECT_TRUE(rodeOn.count(ridden)) << ridden;
    EXPECT_TRUE(fell) << "the falling platform dropped under the player";
    EXPECT_FALSE(falling->activated()) << "and came back";
    EXPECT_TRUE(rt.FindObjectByName("panel")->GetComponent<Panel>()->activated());
    EXPECT_TRUE(rt.FindObjectByName("toggleA")->GetComponent<Toggle>()->state);
    EXPECT_TRUE(rt.FindObjectByName("toggleB")->GetComponent<Toggle>()->state) << "switched on by the first toggle";
    EXPECT_GT(player->transform().position().z, k_finishZ);
}

// Unique to this process: suites of other checkouts may run on the same machine at once.
std::filesystem::path RunDir(const std::string& name) {
    // The same name gives the same path throughout the process, which lets a test find the trace
    // after RunGame has returned.
    return std::filesystem::temp_directory_path() / ("stride_e2e_" + name + "-" + std::to_string(::getpid()));
}

// Plays the whole course in a separate process with a fresh data folder and returns its parsed
// report. Clearing the folder first keeps saves and reports of an earlier run out of this one.
nlohmann::json RunGame(const std::string& name) {
    const std::filesystem::path dir = RunDir(name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string report = (dir / "r.json").string();
    const std::string command = std::string(STRIDE_BINARY) + " --data-dir " + (dir / "data").string() +
                                " --scene sandbox --headless --replay " + k_replay + " --report " + report +
                                " --trace " + (dir / "t.jsonl").string() + " > " + (dir / "out.txt").string() + " 2>&1";
    // An ASSERT cannot be used in a function that returns a value, so a failed run is recorded
    // here and the callers stop on their is_object check.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    // The caller removes the folder once it has read what it needs (the trace too).
    std::ifstream in(report);
    // With exceptions turned off, a missing or malformed report gives a discarded value, which is
    // not an object.
    return nlohmann::json::parse(in, nullptr, false);
}

// FNV-1a, 64 bits: enough to tell two runs apart, and the same on every machine.
std::string Fnv1a64(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    // The xor comes before the multiplication, which wraps modulo 2^64. Reading bytes as unsigned
    // char keeps those above 127 from being sign-extended into the upper bits.
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
    // Sixteen hex digits and the terminator. Zero padding keeps the length fixed, so a hash with
    // leading zeros still matches its committed text.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

std::string ReadAll(const std::filesystem::path& file) {
    // Binary mode avoids newline translation, so the hash covers the exact bytes written.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The trace and the report of the recorded run, hashed against a committed value: any change of
// behaviour shows here. A change that is meant updates tests/e2e/golden/sandbox-replay.hash in the same
// commit, with a line saying why; the first word of the file is the hash.
TEST(SandboxReplay, TraceAndReportMatchTheCommittedHash) {
    nlohmann::json report = RunGame("golden");
    ASSERT_TRUE(report.is_object());
    // Real elapsed time differs from run to run and would change the hash.
    report.erase("wall_seconds");
    // The trace comes first, then the report in compact form. The JSON library keeps object keys
    // sorted, so the order in which the game wrote them does not matter.
    const std::string actual = Fnv1a64(ReadAll(RunDir("golden") / "t.jsonl") + report.dump());
    std::ifstream golden(std::string(STRIDE_FIXTURE_DIR) + "/../e2e/golden/sandbox-replay.hash");
    std::string expected;
    // Stream extraction stops at whitespace, so the explanation after the hash is ignored. If the
    // file cannot be read, expected stays empty and the comparison fails.
    golden >> expected;
    EXPECT_EQ(actual, expected) << "the sandbox replay behaves differently; if that is meant, put " << actual
                                << " first in tests/e2e/golden/sandbox-replay.hash with a line saying why";
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(RunDir("golden"));
}

TEST(SandboxReplay, TheGameReachesTheEndAliveTheSameWayEveryRun) {
    nlohmann::json first = RunGame("first");
    nlohmann::json second = RunGame("second");
    ASSERT_TRUE(first.is_object());
    ASSERT_TRUE(second.is_object());
    // Index 2 of the position array is z, the direction in which the course runs.
    EXPECT_GT(first["player"]["position"][2].get<double>(), k_finishZ) << first.dump();
    EXPECT_TRUE(first["player"]["alive"].get<bool>());
    EXPECT_EQ(first["player"]["health"], 2) << "the one hazard of the last part hit";
    first.erase("wall_seconds");
    second.erase("wall_seconds");
    // Compares the reports field by field, numbers exactly, so even a tiny drift between the runs
    // fails.
    EXPECT_EQ(first, second);
    if (!::testing::Test::HasFailure())
        for (const char* name : {"first", "second"}) std::filesystem::remove_all(RunDir(name));
}

}  // namespace
