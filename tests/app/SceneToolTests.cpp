// stride scene vary / prune on fixture scenes copied to a scratch folder: what they change, what they
// print, and the files they refuse (left byte for byte as they were).

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Copies scene files into a scratch folder, runs the program's scene commands on them and reads
// the files back as JSON to see what changed. Stride returns a ToolRun with the exit code and the
// combined output, while Find and Active look up objects by id in the parsed result. The commands
// rewrite their input in place, so tests work on copies and parse the file again after a run.
struct ToolRun {
    int code = -1;
    std::string out;
};

class SceneTool : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run side by side in separate folders.
        // Anything left under the same name is removed first, because Fixture cannot copy over an
        // existing file.
        dir = fs::temp_directory_path() / ("stride-scenetool-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Each name can be copied once per test, since copy_file throws when the target already
    // exists.
    fs::path Fixture(const char* name) {
        const fs::path to = dir / "scenes" / name;
        fs::copy_file(fs::path(STRIDE_FIXTURE_DIR) / "scenetool" / "scenes" / name, to);
        return to;
    }
    // Runs the command once with stderr merged into the output, so a changing command takes effect
    // a single time. The code stays -1 if the program could not be started or was ended by a
    // signal.
    ToolRun Stride(const std::string& args) {
        ToolRun r;
        const std::string cmd = std::string(STRIDE_BINARY) + " --data-dir " + (dir / "data").string() + " " + args + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return r;
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
        const int status = pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }
    // A file that cannot be opened reads as an empty string.
    static std::string Slurp(const fs::path& f) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The object with this id anywhere in the document, or null.
    static const nlohmann::json* Find(const nlohmann::json& node, const std::string& id) {
        if (node.is_object() && node.value("id", "") == id) return &node;
        for (const char* key : {"objects", "children"})
            if (node.is_object() && node.contains(key))
                for (const auto& c : node[key])
                    if (const nlohmann::json* f = Find(c, id)) return f;
        return nullptr;
    }
    // Reads the object's own switch, not that of its parents, and a missing "active" counts as on.
    // An unknown id records a failure, so expecting false cannot pass merely because the object is
    // gone.
    static bool Active(const nlohmann::json& doc, const std::string& id) {
        const nlohmann::json* n = Find(doc, id);
        EXPECT_NE(n, nullptr) << id;
        return n && n->value("active", true);
    }

    fs::path dir;
};

TEST_F(SceneTool, VaryAppliesEachKitsSelectionAndLaysAFencesPillars) {
    const fs::path file = Fixture("kits.json");
    const ToolRun r = Stride("scene vary " + file.string());
    ASSERT_EQ(r.code, 0) << r.out;
    const nlohmann::json doc = nlohmann::json::parse(Slurp(file));

    EXPECT_FALSE(Active(doc, "t0")) << "the other type goes off";
    EXPECT_TRUE(Active(doc, "t1"));
    EXPECT_TRUE(Active(doc, "t1c0")) << "the selected colour";
    EXPECT_FALSE(Active(doc, "t1c1"));
    EXPECT_TRUE(Active(doc, "t1c2")) << "an [Ignore] colour keeps its state";
    EXPECT_FALSE(Active(doc, "t1c0s0"));
    EXPECT_TRUE(Active(doc, "t1c0s1")) << "the selected style";
    EXPECT_NE(r.out.find("/Props/[Type] Crates: switched off"), std::string::npos) << r.out;

    EXPECT_TRUE(Active(doc, "rails"));
    EXPECT_FALSE(Active(doc, "planks"));
    EXPECT_TRUE(Active(doc, "square"));
    EXPECT_FALSE(Active(doc, "round"));
    const nlohmann::json* rails = Find(doc, "rails");
    ASSERT_TRUE(rails && rails->contains("scale"));
    // The scale is a computed fraction, about 0.5556, so it is compared with a tolerance.
    EXPECT_NEAR((*rails)["scale"][2].get<double>(), 10.0 / 18, 1e-6);
    const nlohmann::json* square = Find(doc, "square");
    ASSERT_TRUE(square && square->contains("children"));
    EXPECT_EQ(Find(doc, "old"), nullptr) << "earlier pillars go";
    std::vector<double> zs;
    for (const auto& c : (*square)["children"]) zs.push_back(c["position"][2].get<double>());
    // Sorted because the order in which the pillars are stored does not matter, only where they
    // stand.
    std::sort(zs.begin(), zs.end());
    // The pillars cover a span of 10 from -5 to 5 in steps of 5/3, with the place at 0 left free:
    // six pillars instead of seven.
    const std::vector<double> want = {-5, -10.0 / 3, -5.0 / 3, 5.0 / 3, 10.0 / 3, 5};
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same
    // counter.
    ASSERT_EQ(zs.size(), want.size());
    for (size_t i = 0; i < zs.size(); ++i) EXPECT_NEAR(zs[i], want[i], 1e-5);
    EXPECT_NE(r.out.find("changes written"), std::string::npos);

    // Applying the same selection again changes no switch; the pillars are laid anew each time.
    const ToolRun again = Stride("scene vary " + file.string());
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(again.out.find("switched"), std::string::npos) << again.out;
}

TEST_F(SceneTool, AFenceWithoutFrequencyGetsEndPillarsOnlyAndBelowMinusOneNone) {
    struct Case {
        double frequency;
        size_t pillars;
    };
    // The border is -1 itself: -0.5 still gets the two end pillars, -1 already gets none.
    for (const Case c : {Case{0, 2}, Case{-0.5, 2}, Case{-1, 0}, Case{-3, 0}}) {
        const fs::path file = dir / "scenes" / "fence.json";
        // Parsed afresh for each case, so no pillars or frequency carry over from the case before.
        nlohmann::json doc = nlohmann::json::parse(Slurp(fs::path(STRIDE_FIXTURE_DIR) / "scenetool/scenes/kits.json"));
        // Removing the first object moves the fence to index 0, which the next line relies on.
        doc["objects"].erase(0);
        doc["objects"][0]["components"][0]["fencePillarsFrequency"] = c.frequency;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the program opens it.
        std::ofstream(file) << doc.dump(1);
        const ToolRun r = Stride("scene vary " + file.string());
        ASSERT_EQ(r.code, 0) << r.out;
        const nlohmann::json result = nlohmann::json::parse(Slurp(file));
        const nlohmann::json* square = Find(result, "square");
        ASSERT_NE(square, nullptr);
        // A result without a "children" key counts as no pillars.
        const size_t n = square->contains("children") ? (*square)["children"].size() : 0;
        EXPECT_EQ(n, c.pillars) << "frequency " << c.frequency;
    }
}

TEST_F(SceneTool, PruneDeletesWhatIsNotActiveInTheHierarchyUnderItsObjectOnly) {
    const fs::path file = Fixture("prune.json");
    const ToolRun dry = Stride("scene prune --dry-run " + file.string());
    EXPECT_EQ(dry.code, 0) << dry.out;
    EXPECT_EQ(Slurp(file), Slurp(fs::path(STRIDE_FIXTURE_DIR) / "scenetool/scenes/prune.json")) << "a dry run writes nothing";

    const ToolRun r = Stride("scene prune " + file.string());
    ASSERT_EQ(r.code, 0) << r.out;
    const nlohmann::json doc = nlohmann::json::parse(Slurp(file));
    EXPECT_NE(Find(doc, "a"), nullptr);
    EXPECT_NE(Find(doc, "a2"), nullptr);
    EXPECT_EQ(Find(doc, "a1"), nullptr);
    EXPECT_EQ(Find(doc, "b"), nullptr);
    EXPECT_EQ(Find(doc, "b1"), nullptr);
    EXPECT_NE(Find(doc, "outside"), nullptr) << "outside the tool's object: kept";
    // Messages name objects by their path of names, such as /Kit/A/A1, while the lookups above use
    // ids.
    EXPECT_NE(r.out.find("/Kit/A/A1: deleted"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("/Kit/B: deleted"), std::string::npos) << r.out;

    // A second run on the pruned file must find no more to delete and still exit with 0.
    const ToolRun nothing = Stride("scene prune " + file.string());
    EXPECT_EQ(nothing.code, 0);
    EXPECT_NE(nothing.out.find("nothing to prune"), std::string::npos) << nothing.out;
}

TEST_F(SceneTool, ABrokenFileOrAResultThatWouldNotValidateIsRefusedAndLeftAsItWas) {
    // Both files must end the same way: exit code 1, a message that says so, and unchanged bytes.
    for (const char* name : {"broken.json", "prune-referenced.json"}) {
        const fs::path file = Fixture(name);
        const std::string before = Slurp(file);
        const ToolRun r = Stride("scene prune " + file.string());
        EXPECT_EQ(r.code, 1) << name << ": " << r.out;
        EXPECT_NE(r.out.find("not changed"), std::string::npos) << r.out;
        EXPECT_EQ(Slurp(file), before) << name;
    }
    // Only failure is required for a missing file, not a particular code; a missing verb must give
    // exactly 2.
    EXPECT_NE(Stride("scene vary " + (dir / "scenes" / "missing.json").string()).code, 0);
    EXPECT_EQ(Stride("scene").code, 2) << "a verb is required";
}

}  // namespace
