/*
 * Checks the player's tuning values from the asset file up to the set in use. The shipped files
 * are loaded through a runtime and compared both with their raw JSON and with a
 * default-constructed PlayerStats, field by field, using the class's own Describe. Faulty fixture
 * files then show what the loader reports. Last, a small scene with a PlayerStatsManager shows how
 * partly authored sets fall back to defaults and how an operation called by name switches between
 * them.
 */
#include "game/player/PlayerStats.h"
#include "engine/assets/Schema.h"
#include "game/player/PlayerStatsManager.h"

#include "engine/assets/Asset.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace KESTRELBAY::StrideKit {
namespace {

// Walks the authored fields of PlayerStats with the same Describe the loader uses.
template <class F>
struct EachField {
    // Describe calls Field once per authored field; visit gets the name and a member pointer, so
    // one generic lambda can read that field from any PlayerStats. A field added to Describe is
    // thus covered without touching the test.
    F visit;
    template <class U, class C>
    EachField& Field(const std::string& name, U C::*member) {
        visit(name, member);
        return *this;
    }
};
// Lets the type be deduced from the braces around a lambda, whose own type can't be written out.
template <class F>
EachField(F) -> EachField<F>;

// A file that can't be read or parsed gives a discarded value, on which contains is false, so the
// field checks fail instead of throwing.
nlohmann::json ReadJson(const std::string& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
}

// The messages below are built from this also when there are no errors, so an empty list must not
// reach front().
std::string FirstError(const std::vector<engine::AssetError>& errors) {
    return errors.empty() ? "" : errors.front().ToString();
}

// Changing a compiled default without changing both files fails here, and so does the reverse.
// Fields that differ from the defaults on purpose are checked by value and left out of the
// comparison.
TEST(PlayerStatsAsset, ShippedSetsAuthorEveryFieldAtItsCompiledDefault) {
    struct Case {
        const char* path;
        int multiJumps;  // the one field the sandbox tunes: an air jump on top of the first
    };
    const Case cases[] = {
        {"settings/PlayerStats.json", 1},
        {"settings/SandboxPlayerStats.json", 2},
    };
    engine::Runtime rt{engine::RuntimeOptions{.assetRoot = STRIDE_DEFAULT_ASSET_DIR}};
    const PlayerStats defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<engine::AssetError> errors;
        const PlayerStats* loaded = rt.assets().Load<PlayerStats>(c.path, errors);
        ASSERT_NE(loaded, nullptr) << FirstError(errors);
        EXPECT_TRUE(errors.empty()) << FirstError(errors);
        EXPECT_EQ(loaded->multiJumps, c.multiJumps);
        // The layers of the course's ledges ("Ledge" 8, "Ledge, no climb" 10) and walls ("Wall" 9).
        EXPECT_EQ(loaded->ledgeHangingLayers, (1u << 8) | (1u << 10));
        EXPECT_EQ(loaded->ledgeClimbingLayers, 1u << 8);
        EXPECT_EQ(loaded->wallDragLayers, 1u << 9);
        // Unknown keys fail the load, so with every field present the file and the class agree exactly.
        const nlohmann::json file = ReadJson(std::string(STRIDE_DEFAULT_ASSET_DIR "/") + c.path);
        EachField fields{[&](const std::string& name, auto member) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(file.contains(name));
            // These four were compared with their expected values above; they must still be
            // present in the file, which the line before checks.
            if (name != "multiJumps" && name != "ledgeHangingLayers" && name != "ledgeClimbingLayers" &&
                name != "wallDragLayers") {
                EXPECT_EQ(loaded->*member, defaults.*member);
            }
        }};
        PlayerStats::Describe(fields);
    }
}

// Covers an unknown key and a value of the wrong type. The first error has to carry the path as it
// was passed to Load, and the field with a leading slash.
TEST(PlayerStatsAsset, AuthoringErrorsNameFileAndField) {
    struct Case {
        const char* path;
        const char* field;
    };
    const Case cases[] = {
        {"settings/Misspelt.json", "/topSpeeed"},
        {"settings/WrongType.json", "/multiJumps"},
    };
    engine::Runtime rt{engine::RuntimeOptions{.assetRoot = STRIDE_FIXTURE_DIR "/player"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<engine::AssetError> errors;
        rt.assets().Load<PlayerStats>(c.path, errors);
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.front().file, c.path);
        EXPECT_EQ(errors.front().path, c.field);
    }
}

class PlayerStatsManagerScene : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rt.sceneManager().LoadSceneNow("stats", errors)) << FirstError(errors);
        ASSERT_TRUE(errors.empty()) << FirstError(errors);
        manager = rt.FindObjectByName("Player")->GetComponent<PlayerStatsManager>();
        ASSERT_NE(manager, nullptr);
        // Start-up runs in the first frame, so the manager is ready before a test asks for its
        // current set.
        rt.Frame(1 / 60.0);
    }
    engine::Runtime rt{engine::RuntimeOptions{.assetRoot = STRIDE_FIXTURE_DIR "/player"}};
    std::vector<engine::AssetError> errors;
    // Points into the scene held by rt and is not owned here.
    PlayerStatsManager* manager = nullptr;
};

TEST_F(PlayerStatsManagerScene, AuthoredSetsOverrideOnlyWhatTheyName) {
    ASSERT_EQ(manager->stats.size(), 2u);
    const PlayerStats defaults;
    const PlayerStats& base = *manager->current();
    EXPECT_EQ(base.topSpeed, defaults.topSpeed);
    EXPECT_EQ(base.ledgeHangingLayers, 0u);

    const PlayerStats& agile = *manager->stats[1];
    EXPECT_EQ(agile.topSpeed, 9);
    EXPECT_EQ(agile.canPickUpOnAir, true);
    // Layer 31 is the top bit of the mask, making it 2147483904, which is more than a signed
    // 32-bit integer can hold; loading has to keep it unsigned.
    EXPECT_EQ(agile.ledgeHangingLayers, (1u << 8) | (1u << 31));
    EXPECT_EQ(agile.wallDragSkinOffset, (engine::Vector3{0, 0.1f, -0.2f}));
    EXPECT_EQ(agile.runningTopSpeed, defaults.runningTopSpeed);
    EXPECT_EQ(agile.multiJumps, defaults.multiJumps);
}

// Goes through the operation found by name instead of a direct C++ call, so the name itself is
// part of what is tested.
TEST_F(PlayerStatsManagerScene, AuthoredChangeSwitchesTheCurrentSet) {
    const engine::OperationInfo* change = manager->componentClass()->FindOperation("Change");
    ASSERT_NE(change, nullptr);
    struct Case {
        int to;
        size_t expected;
    };
    // The cases build on each other. With two sets, 2 and -1 are out of range and must leave set 1
    // in place; starting them from set 0 would not show whether a bad index falls back to the
    // first.
    for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{-1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.to);
        change->call(*manager, c.to);
        EXPECT_EQ(manager->current(), manager->stats[c.expected].get());
    }
}

}  // namespace
}  // namespace KESTRELBAY::StrideKit
