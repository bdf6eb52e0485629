// The player's own copy of an input asset in the data folder wins over the shipped one; a copy that
// cannot be used is logged and the shipped file loads.

#include "engine/assets/Asset.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/FileIO.h"
#include "engine/core/Log.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/Keyboard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace engine;

// Builds a set with the single button Jump, so a copy can be told from the shipped file by the key
// it binds. The key name is pasted in unescaped and has to be plain text.
std::string Asset(const char* key) {
    return std::string(R"({"type": "InputActions", "actions": [{"name": "Jump", "kind": "Button", "bindings": [{"key": ")") + key +
           R"("}]}]})";
}

Key JumpKey(InputActionAsset& a) { return static_cast<Key>(a.FindAction("Jump")->bindings()[0].control); }

TEST(InputOverride, ThePlayersCopyWinsAndAnUnusableOneFallsBackToTheShippedFile) {
    const fs::path dir = fs::temp_directory_path() / "stride_input_override";
    fs::remove_all(dir);
    fs::create_directories(dir / "shipped" / "input");
    fs::create_directories(dir / "data" / "input");
    std::ofstream(dir / "shipped" / "input" / "P.json") << Asset("Space");

    struct Case {
        const char* what;
        std::string copy;  // empty: none
        Key expected;
        bool logged;
    };
    // 2u << 20 is 2,097,152 spaces. JSON allows white space after the document, so size alone
    // rules this copy out.
    const std::string huge(2u << 20, ' ');
    for (const Case& c : {Case{"no copy", "", Key::Space, false}, Case{"a copy", Asset("J"), Key::J, false},
                          Case{"a damaged copy", "{not json", Key::Space, true},
                          Case{"an oversized copy", Asset("J") + huge, Key::Space, true}}) {
        SCOPED_TRACE(c.what);
        fs::remove(dir / "data" / "input" / "P.json");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the load.
        if (!c.copy.empty()) std::ofstream(dir / "data" / "input" / "P.json") << c.copy;
        std::vector<std::string> lines;
        // The sink writes into lines by reference, so it is removed before lines goes out of scope
        // and before an ASSERT can leave the loop.
        const int sink = Log::AddSink([&](LogLevel, std::string_view m) { lines.emplace_back(m); });
        // A database answers a path once, so each case needs a new one.
        AssetDatabase db(dir / "shipped");
        db.SetOverrideFolder(dir / "data", "input/");
        std::vector<AssetError> errors;
        auto* a = db.Load<InputActionAsset>("input/P.json", errors);
        Log::RemoveSink(sink);
        ASSERT_NE(a, nullptr);
        // A refused copy shows up in the log and not here, because the caller still gets a usable
        // set.
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(JumpKey(*a), c.expected);
        EXPECT_EQ(!lines.empty(), c.logged);
    }
    AssetDatabase db(dir / "shipped");
    db.SetOverrideFolder(dir / "data", "input/");
    EXPECT_TRUE(db.OverridePath("settings/X.json").empty()) << "only the named folder has copies";
    // This path begins with the right prefix but climbs out of the folder.
    EXPECT_TRUE(db.OverridePath("input/../../x.json").empty());
    fs::remove_all(dir);
}

}  // namespace
