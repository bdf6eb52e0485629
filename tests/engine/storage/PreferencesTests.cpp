/*
 * Runs the preferences store against real files in a private temporary folder and checks what
 * survives a save and a load. The store is static and shared by the whole process, so the fixture
 * resets it around each test, and a restart is imitated by saving, resetting and loading the same
 * path. Typical tests call Load first to choose the file, then set values, then save and read back
 * through the store or through the raw bytes. Later tests damage the file on purpose and look at
 * three outcomes: what the store still answers, what it logged, and which files lie in the folder
 * afterwards.
 */
#include "engine/core/Preferences.h"

#include "StorageTestSupport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <variant>

namespace {

using namespace storage_test;
using engine::LogLevel;
using engine::Preferences;

class StoragePreferences : public ::testing::Test {
protected:
    // The store outlives each test object, so it is reset on both sides: before, against leftovers
    // from earlier code in the process, and after, so that no path into the deleted temporary
    // folder remains.
    void SetUp() override { Preferences::ResetForTests(); }
    void TearDown() override { Preferences::ResetForTests(); }

    // Saves, forgets everything and loads the file again, as a restart of the game would.
    void Reload() {
        // A failed ASSERT in a helper leaves only the helper. The calling test runs on with the
        // store as it was, so look at this message first when later checks fail too.
        ASSERT_TRUE(Preferences::Save()) << log.All();
        // The path is taken from the store before the reset, because the reset forgets it. This
        // local hides the fixture's member of the same name, so Reload also works for a test that
        // loaded another path.
        const fs::path file = Preferences::File();
        Preferences::ResetForTests();
        Preferences::Load(file);
        // Loading what Save has just written must not count as damage. Checking it here covers
        // each test that reloads.
        EXPECT_TRUE(DamagedFiles(file.parent_path()).empty()) << log.All();
    }

    // Picks out the files the store has moved aside, known by ".damaged-" in their name. Listing
    // yields nothing for a folder that does not exist, so this can be asked before the first save.
    static std::vector<fs::path> DamagedFiles(const fs::path& folder) {
        std::vector<fs::path> found;
        for (const auto& name : Listing(folder)) {
            if (name.find(".damaged-") != std::string::npos) found.push_back(folder / name);
        }
        return found;
    }

    // Declared before the path below, whose initializer uses it. Its destructor removes the whole
    // folder with whatever the test left there.
    TempDir dir;
    LogCapture log;
    // The "prefs" folder is not created here, so a first Save has to create it as well as the
    // file.
    const fs::path file = dir / "prefs" / "preferences.json";
};

// Compares representations, not values: 0.0f == -0.0f is true, yet their sign bits differ and this
// returns false.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

using Value = std::variant<int, float, std::string>;

// Calls the setter that matches the type held. A variant holds one alternative at a time, so one
// of the three branches runs.
void Set(const std::string& key, const Value& value) {
    if (auto* i = std::get_if<int>(&value)) Preferences::SetInt(key, *i);
    if (auto* f = std::get_if<float>(&value)) Preferences::SetFloat(key, *f);
    if (auto* s = std::get_if<std::string>(&value)) Preferences::SetString(key, *s);
}

// Checks that the key exists and reads back with its own type. Each getter gets a default that
// differs from the expected value, so a lost entry cannot pass by returning the default.
void ExpectStored(const std::string& key, const Value& value) {
    // Dumping the key as JSON escapes quotes, line breaks and zero bytes in the trace. dump throws
    // on invalid UTF-8, so keys given to this helper must be valid.
    SCOPED_TRACE("key " + nlohmann::json(key).dump());
    EXPECT_TRUE(Preferences::HasKey(key));
    if (auto* i = std::get_if<int>(&value)) {
        // Flipping the lowest bit gives a default that always differs: for a stored 3 the default
        // is 2, for 0 it is 1.
        EXPECT_EQ(Preferences::GetInt(key, *i ^ 1), *i);
    } else if (auto* f = std::get_if<float>(&value)) {
        float got = Preferences::GetFloat(key, 12345.f);
        // NaN is unequal to itself and its payload may change on the way through text, so one NaN
        // is accepted for another. Other floats must match bit for bit.
        EXPECT_TRUE(SameBits(got, *f) || (std::isnan(got) && std::isnan(*f))) << got << " vs " << *f;
    } else {
        EXPECT_EQ(Preferences::GetString(key, "<default>"), std::get<std::string>(value));
    }
}

TEST_F(StoragePreferences, AllTypesAndOddKeysSurviveRestart) {
    // Keys that could upset the file format: the empty key, characters that need escaping, a whole
    // JSON document, and the words the format itself uses. The strings with a zero byte carry
    // explicit lengths (3 + 1 + 6 = 10 for the key), since a constructor without one would stop at
    // the zero.
    const std::vector<std::pair<std::string, Value>> entries = {
        {"plain", 3},
        {"", std::string("empty key")},
        {"with \"quotes\"", -7},
        {"back\\slash/and/slashes", 2.5f},
        {"ключ", std::string("значение")},
        {"🎮 controller", std::string("🎮")},
        {"new\nline\ttab", std::numeric_limits<int>::min()},
        {std::string("nul\0inside", 10), std::string("nul\0value", 9)},
        {"{\"version\":2,\"entries\":[]}", std::numeric_limits<int>::max()},
        {"entries", std::string("")},
        {"type", std::string("quote \" backslash \\ slash / brace }")},
        {"value", 0},
        {"Plain", 0.1f},  // differs from "plain" by case only
    };
    Preferences::Load(file);
    // All entries are set before the first is checked, so a key that overwrites another, such as
    // "Plain" over "plain", shows up as a wrong value.
    for (const auto& [key, value] : entries) Set(key, value);
    for (const auto& [key, value] : entries) ExpectStored(key, value);
    Reload();
    for (const auto& [key, value] : entries) ExpectStored(key, value);
    EXPECT_TRUE(log.messages.empty()) << log.All();
}

TEST_F(StoragePreferences, FloatsSurviveRestartBitForBit) {
    // Values that a short decimal form would spoil. The neighbour of 1 is about 1.00000012 and
    // needs nine significant digits, and 1e-40f is subnormal. JSON has no number for infinity or
    // NaN, so the last three must take some other form in the file.
    const float cases[] = {
        0.1f,
        1.f / 3.f,
        -0.0f,
        0.0f,
        std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::min(),
        std::numeric_limits<float>::max(),
        -std::numeric_limits<float>::max(),
        std::numeric_limits<float>::epsilon(),
        std::nextafter(1.f, 2.f),
        16777216.f,
        3.14159265f,
        -123456.789f,
        1e-40f,
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(),
    };
    Preferences::Load(file);
    // The keys are "f" and the index, "f0" to "f16", so the failure trace leads back to the row in
    // the table.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        Preferences::SetFloat("f" + std::to_string(i), cases[i]);
    Reload();
    for (std::size_t i = 0; i < std::size(cases); ++i) ExpectStored("f" + std::to_string(i), cases[i]);
    // Whatever the floats, the file stays strict JSON.
    EXPECT_TRUE(nlohmann::json::accept(Slurp(file)));
}

TEST_F(StoragePreferences, ReadingAnotherTypeGivesDefault) {
    Preferences::Load(file);
    Preferences::SetInt("int", 3);
    Preferences::SetFloat("float", 2.0f);  // integral value: must not come back as an int
    Preferences::SetString("string", "12");
    Preferences::SetInt("retyped", 5);
    // Setting a key with another type replaces the entry. A key has one value, not one for each
    // type, so the old 5 must not be readable afterwards.
    Preferences::SetString("retyped", "now text");

    // The same checks run on values held in memory and then on values read from the file, so both
    // paths must treat types alike.
    for (bool afterRestart : {false, true}) {
        SCOPED_TRACE(afterRestart ? "after restart" : "before restart");
        if (afterRestart) Reload();
        EXPECT_EQ(Preferences::GetFloat("int", 7.5f), 7.5f);
        EXPECT_EQ(Preferences::GetString("int", "d"), "d");
        EXPECT_EQ(Preferences::GetInt("float", -1), -1);
        EXPECT_EQ(Preferences::GetString("float", "d"), "d");
        EXPECT_EQ(Preferences::GetInt("string", -1), -1);
        EXPECT_EQ(Preferences::GetFloat("string", 7.5f), 7.5f);
        EXPECT_EQ(Preferences::GetInt("retyped", -1), -1);
        EXPECT_EQ(Preferences::GetString("retyped"), "now text");
        EXPECT_EQ(Preferences::GetInt("missing", 42), 42);
        EXPECT_EQ(Preferences::GetString("missing"), "");
        EXPECT_FALSE(Preferences::HasKey("missing"));
        // The right type still reads.
        EXPECT_EQ(Preferences::GetInt("int"), 3);
        EXPECT_EQ(Preferences::GetFloat("float"), 2.0f);
        EXPECT_EQ(Preferences::GetString("string"), "12");
    }
}

TEST_F(StoragePreferences, DeletionsSurviveRestart) {
    Preferences::Load(file);
    Preferences::SetInt("keep", 1);
    Preferences::SetInt("drop", 2);
    // Puts both keys on disk first. The deletion then has to remove an entry that came from the
    // file, not one that was never written.
    Reload();
    Preferences::DeleteKey("drop");
    Reload();
    EXPECT_TRUE(Preferences::HasKey("keep"));
    EXPECT_FALSE(Preferences::HasKey("drop"));

    // The keys must go from memory at once, and the emptied store must still count as a change. If
    // Save skipped it, the old file would bring "keep" back.
    Preferences::DeleteAll();
    EXPECT_FALSE(Preferences::HasKey("keep"));
    Reload();
    EXPECT_FALSE(Preferences::HasKey("keep"));
}

TEST_F(StoragePreferences, SaveWritesOnlyWhenSomethingChanged) {
    Preferences::Load(file);
    // With nothing to write, Save still reports success.
    EXPECT_TRUE(Preferences::Save());
    EXPECT_FALSE(fs::exists(file)) << "nothing was set, nothing should be written";

    Preferences::SetInt("volume", 7);
    Preferences::SetFloat("sensitivity", 0.5f);
    Preferences::SetString("name", "Ada");
    ASSERT_TRUE(Preferences::Save());
    ASSERT_TRUE(fs::exists(file));
    // Loads the values back so that the steps below compare against what came from the file, not
    // against what the setters left in memory.
    Preferences::Load(file);

    // A sentinel in place of the file shows whether the next Save writes.
    struct Step {
        const char* name;
        std::function<void()> change;
        bool writes;
    };
    // The steps share one store and build on each other, so their order matters. "other type" sets
    // the text "8" over the int 8 of an earlier step, and "delete all again" changes nothing
    // because the step before it emptied the store.
    const Step steps[] = {
        {"nothing", [] {}, false},
        {"same int", [] { Preferences::SetInt("volume", 7); }, false},
        {"same float", [] { Preferences::SetFloat("sensitivity", 0.5f); }, false},
        {"same string", [] { Preferences::SetString("name", "Ada"); }, false},
        {"delete missing key", [] { Preferences::DeleteKey("missing"); }, false},
        {"other int", [] { Preferences::SetInt("volume", 8); }, true},
        {"negative zero", [] { Preferences::SetFloat("sensitivity", -0.0f); }, true},
        {"other type", [] { Preferences::SetString("volume", "8"); }, true},
        {"delete key", [] { Preferences::DeleteKey("name"); }, true},
        {"delete all", [] { Preferences::DeleteAll(); }, true},
        {"delete all again", [] { Preferences::DeleteAll(); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Put back in every round, since a step that writes replaces it. The word is not valid
        // JSON, so the accept check below fails if the store has not overwritten it.
        Spit(file, "sentinel");
        step.change();
        // The flag has to agree with what Save then does to the file. Setting an equal value or
        // deleting an absent key must leave it false.
        EXPECT_EQ(Preferences::HasUnsavedChanges(), step.writes);
        EXPECT_TRUE(Preferences::Save());
        if (step.writes) {
            EXPECT_TRUE(nlohmann::json::accept(Slurp(file)));
        } else {
            EXPECT_EQ(Slurp(file), "sentinel");
        }
        EXPECT_FALSE(Preferences::HasUnsavedChanges());
    }
}

TEST_F(StoragePreferences, FileHoldsVersionAndTypedEntriesInKeyOrder) {
    Preferences::Load(file);
    // Set out of order on purpose: the file must list a, b, c whatever the order of the calls.
    Preferences::SetString("b", "text");
    Preferences::SetInt("a", 3);
    Preferences::SetFloat("c", 0.25f);
    ASSERT_TRUE(Preferences::Save());

    // The ordinary json type sorts its keys when parsing and would hide a wrong order.
    // ordered_json keeps the order found in the file.
    const auto doc = nlohmann::ordered_json::parse(Slurp(file));
    const auto expected = nlohmann::ordered_json::parse(R"({"version": 1, "entries": {
        "a": {"type": "int", "value": 3},
        "b": {"type": "string", "value": "text"},
        "c": {"type": "float", "value": 0.25}}})");
    EXPECT_EQ(doc, expected) << doc.dump(2);  // ordered_json compares key order too

    // And a file written by hand in that form reads back.
    Spit(file, R"({"version":1,"entries":{"x":{"type":"float","value":1},"y":{"type":"int","value":-4}}})");
    // The float entry holds the integer literal 1. The "type" field decides how it reads, so it
    // must come back as 1.f.
    Preferences::Load(file);
    EXPECT_EQ(Preferences::GetFloat("x"), 1.f);
    EXPECT_EQ(Preferences::GetInt("y"), -4);
    EXPECT_TRUE(log.messages.empty()) << log.All();
}

TEST_F(StoragePreferences, DamagedFileIsMovedAsideAndReadAsEmpty) {
    // The rows range from text that does not parse, through a wrong outer shape, to one bad entry
    // under the key "a" in an otherwise sound file. 4294967296 is 2 to the 32nd and would turn
    // into 0 if cut to 32 bits, and 1e300 lies far beyond the largest float, about 3.4e38.
    const std::pair<const char*, std::string> cases[] = {
        {"empty file", ""},
        {"not JSON", "{\"version\":1,\"entries\":{"},
        {"not an object", "[1,2,3]"},
        {"null", "null"},
        {"invalid UTF-8", "{\"version\":1,\"entries\":{\"\xff\":{\"type\":\"int\",\"value\":1}}}"},
        {"no version", R"({"entries":{}})"},
        {"newer version", R"({"version":2,"entries":{}})"},
        {"no entries", R"({"version":1})"},
        {"entry not an object", R"({"version":1,"entries":{"a":3}})"},
        {"unknown type", R"({"version":1,"entries":{"a":{"type":"bool","value":true}}})"},
        {"missing value", R"({"version":1,"entries":{"a":{"type":"int"}}})"},
        {"int as text", R"({"version":1,"entries":{"a":{"type":"int","value":"3"}}})"},
        {"int as fraction", R"({"version":1,"entries":{"a":{"type":"int","value":3.5}}})"},
        {"int out of range", R"({"version":1,"entries":{"a":{"type":"int","value":4294967296}}})"},
        {"float out of range", R"({"version":1,"entries":{"a":{"type":"float","value":1e300}}})"},
        {"float as other text", R"({"version":1,"entries":{"a":{"type":"float","value":"fast"}}})"},
        {"string as number", R"({"version":1,"entries":{"a":{"type":"string","value":1}}})"},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        // Each round needs an empty folder, because exactly one moved file is expected further
        // down.
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        // The error of the previous round names the same path and would satisfy this round's log
        // check.
        log.messages.clear();
        Spit(dir / "preferences.json", content);
        // Gives the store unsaved content from another path, so the load below must also prove
        // that it drops what was there, even when the new file is unreadable.
        Preferences::Load(dir / "unrelated.json");
        Preferences::SetInt("unsaved", 1);

        Preferences::Load(dir / "preferences.json");
        EXPECT_FALSE(Preferences::HasKey("unsaved"));
        EXPECT_FALSE(Preferences::HasKey("a"));
        EXPECT_FALSE(Preferences::HasKey("good"));
        EXPECT_EQ(Preferences::File(), dir / "preferences.json");
        EXPECT_TRUE(log.Has(LogLevel::Error, (dir / "preferences.json").string())) << log.All();
        // Either nothing could be read, or what was (an unreadable entry as text beside its key) is
        // written back at once.
        if (fs::exists(dir / "preferences.json")) {
            const auto entries = nlohmann::json::parse(Slurp(dir / "preferences.json"))["entries"];
            EXPECT_FALSE(entries.contains("a"));
            // The one bad entry is the only one in these files, so the rewritten store holds its
            // text copy and nothing else.
            ASSERT_EQ(entries.size(), 1u);
            // rfind with position 0 can match only at the start, which makes this a "starts with"
            // test. The rest of the key after the prefix is left open.
            EXPECT_EQ(entries.begin().key().rfind("a.damaged-", 0), 0u);
        }
        const auto damaged = DamagedFiles(dir.path());
        // Stops here if the count is wrong, since the lines below index the first element.
        ASSERT_EQ(damaged.size(), 1u);
        EXPECT_TRUE(Slurp(damaged[0]) == content);

        // Play goes on: the next save starts a fresh file and leaves the damaged one alone.
        Preferences::SetInt("fresh", 1);
        ASSERT_TRUE(Preferences::Save()) << log.All();
        EXPECT_EQ(nlohmann::json::parse(Slurp(dir / "preferences.json"))["entries"]["fresh"]["value"], 1);
        EXPECT_TRUE(Slurp(damaged[0]) == content);
    }
}

TEST_F(StoragePreferences, MissingFileIsEmptyAndQuiet) {
    // Set before any file is chosen. Load replaces the content of the store, so this value must
    // vanish although there is no file to take its place.
    Preferences::SetInt("unsaved", 1);
    Preferences::Load(file);
    EXPECT_FALSE(Preferences::HasKey("unsaved"));
    EXPECT_FALSE(Preferences::HasUnsavedChanges());
    EXPECT_TRUE(log.messages.empty()) << log.All();
    EXPECT_TRUE(DamagedFiles(file.parent_path()).empty());
}

TEST_F(StoragePreferences, FailedSaveIsReportedAndKeepsChangesPending) {
    // A regular file stands where the folder would have to be, so neither the folder nor the file
    // can be created. Unlike a test with permission bits, this also fails for root.
    Spit(dir / "blocker", "a file where a folder should be");
    const fs::path blocked = dir / "blocker" / "preferences.json";
    Preferences::Load(blocked);
    Preferences::SetInt("level", 4);
    EXPECT_FALSE(Preferences::Save());
    EXPECT_TRUE(log.Has(LogLevel::Error, blocked.string())) << log.All();
    // A failed save must not clear the flag. Otherwise the next Save would see nothing to do and
    // the value would be lost on exit.
    EXPECT_TRUE(Preferences::HasUnsavedChanges());
    EXPECT_EQ(Preferences::GetInt("level"), 4);

    // With the obstacle gone, a plain second Save must succeed: it creates the missing folder and
    // writes the pending value without another Set call.
    fs::remove(dir / "blocker");
    EXPECT_TRUE(Preferences::Save()) << log.All();
    EXPECT_TRUE(fs::exists(blocked));
}

TEST_F(StoragePreferences, SaveWithoutFileFails) {
    // No Load has run since the reset, so the store has no path to write to.
    Preferences::SetInt("level", 4);
    EXPECT_FALSE(Preferences::Save());
    EXPECT_TRUE(log.Has(LogLevel::Error, "preferences")) << log.All();
}

TEST_F(StoragePreferences, InvalidUtf8MeansTheSameBeforeAndAfterRestart) {
    // Neither string is valid UTF-8: 0xff and 0xfe never occur in it, and 0xc3 starts a two-byte
    // sequence that the following space breaks off.
    const std::string key = "bad \xff\xfe key";
    const std::string value = "bad \xc3 value";
    Preferences::Load(file);
    Preferences::SetString(key, value);
    // Holds the same bad bytes as the first key but ends differently. The two must stay separate
    // entries, whatever the store does with the bytes.
    Preferences::SetInt("bad \xff\xfe other", 1);
    // The test does not fix what the text turns into. It asks only that the value is found and
    // reads the same before and after the restart.
    const std::string before = Preferences::GetString(key, "<default>");
    EXPECT_NE(before, "<default>");
    Reload();
    EXPECT_EQ(Preferences::GetString(key, "<default>"), before);
    EXPECT_EQ(Preferences::GetInt("bad \xff\xfe other"), 1);
}

}  // namespace

TEST_F(StoragePreferences, OneDamagedEntryCostsThatEntryOnly) {
    // A file written by the store itself, then damaged in one entry's bytes.
    Preferences::Load(file);
    // The values are JSON text themselves, so their quotes stand escaped in the file. The
    // replacements below search for these escaped forms.
    for (int slot = 0; slot < 4; ++slot)
        Preferences::SetString(std::to_string(slot), "{\"retries\":" + std::to_string(slot) + ",\"levels\":[]}");
    Preferences::SetInt("Music", 1);
    ASSERT_TRUE(Preferences::Save());
    const std::string good = Slurp(file);

    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> kept;     // keys still readable
        std::vector<std::string> damaged;  // keys kept aside as text
    };
    // Returns a copy of the good file with the first match of "inside" replaced. If the store's
    // layout changes and the text is no longer found, the expectation names it and replace then
    // throws, so a case cannot quietly test an undamaged file.
    auto damage = [&](const std::string& inside, const std::string& with) {
        std::string t = good;
        const auto at = t.find(inside);
        EXPECT_NE(at, std::string::npos) << inside;
        return t.replace(at, inside.size(), with);
    };
    // A raw control byte is not allowed in a JSON string, and the second case drops the colon
    // after "value". In the third, "Music" is the only int, so the first match is the right one.
    // The cut relies on key order: what follows slot 1 is gone, so those keys appear neither as
    // kept nor as damaged.
    const Case cases[] = {
        {"bad byte inside slot 2's text", damage("\\\"retries\\\":2", "\\\"retr\x01ies\\\":2"), {"0", "1", "3", "Music"}, {"2"}},
        {"broken syntax in slot 1", damage("\"value\": \"{\\\"retries\\\":1", "\"value\" \"{\\\"retries\\\":1"), {"0", "2", "3", "Music"}, {"1"}},
        {"valid JSON, one entry of the wrong type", damage("\"type\": \"int\"", "\"type\": \"bool\""), {"0", "1", "2", "3"}, {"Music"}},
        {"cut off after slot 1", good.substr(0, good.find("\"2\"")), {"0", "1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Preferences::ResetForTests();
        // Removes the store and the moved file of the round before. Listing returns its own set of
        // names, so deleting while looping over it is fine.
        for (const auto& name : Listing(file.parent_path())) fs::remove(file.parent_path() / name);
        Spit(file, c.text);
        Preferences::Load(file);
        for (const auto& key : c.kept) EXPECT_TRUE(Preferences::HasKey(key)) << key << "\n" << log.All();
        // Slot 3 is missing in the cut-off case. Where it survives, its text must be whole, which
        // shows that reading resumed at the right place after the damage.
        if (Preferences::HasKey("3")) {
            EXPECT_EQ(Preferences::GetString("3"), "{\"retries\":3,\"levels\":[]}");
        }
        EXPECT_EQ(Preferences::DamagedKeys(), c.damaged);
        for (const auto& key : c.damaged) EXPECT_FALSE(Preferences::HasKey(key));
        // The damaged file is kept as it was, and the store written next holds every entry it read,
        // the unreadable ones as text beside their key.
        const auto aside = DamagedFiles(file.parent_path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(Slurp(aside[0]) == c.text);
        EXPECT_FALSE(Preferences::HasUnsavedChanges()) << "what was read is on disk at once, before any crash";
        ASSERT_TRUE(Preferences::Save()) << log.All();
        const auto saved = nlohmann::json::parse(Slurp(file))["entries"];
        for (const auto& key : c.kept) EXPECT_TRUE(saved.contains(key)) << key;
        for (const auto& key : c.damaged) {
            bool keptAside = false;
            // The suffix after ".damaged-" is left open, so the saved keys are searched for the
            // prefix.
            for (const auto& [k, v] : saved.items()) keptAside = keptAside || k.rfind(key + ".damaged-", 0) == 0;
            EXPECT_TRUE(keptAside) << key;
        }
    }
}

// Save may write only if the unreadable thing could be moved out of the way first. Each case says
// whether that happens, and the moved files and the result of Save must both agree with it.
TEST_F(StoragePreferences, FileThatCannotBeReadOrKeptIsNeverWrittenOver) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool movedAside;
    };
    // The folder stays where it is, so saving must fail. The brackets would cost a parser that
    // recurses one stack frame per level, and 1e400 exceeds the largest double, about 1.8e308.
    // Both of those files are moved, which leaves the path free.
    const Case cases[] = {
        {"a folder where the file should be", [&] { fs::create_directories(file / "inner"); }, false},
        {"nested deeper than any store", [&] { Spit(file, std::string(100000, '[') + std::string(100000, ']')); }, true},
        {"a number beyond double range", [&] { Spit(file, R"({"version":1e400,"entries":{}})"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Preferences::ResetForTests();
        // Clears the whole folder, since the first case leaves a directory at the very path where
        // the next one writes a file.
        fs::remove_all(file.parent_path());
        fs::create_directories(file.parent_path());
        c.arrange();
        Preferences::Load(file);
        EXPECT_FALSE(Preferences::LoadProblem().empty());
        EXPECT_EQ(DamagedFiles(file.parent_path()).size(), c.movedAside ? 1u : 0u) << log.All();
        Preferences::SetInt("fresh", 1);
        EXPECT_EQ(Preferences::Save(), c.movedAside) << log.All();
    }
}

TEST_F(StoragePreferences, ReadOnlyLoadChangesNothing) {
    fs::create_directories(file.parent_path());
    // One sound entry and one with an unknown type and no value. In the normal mode such a file
    // would be moved and rewritten.
    const std::string damaged = R"({"version":1,"entries":{"0":{"type":"string","value":"x"},"Music":{"type":"bool"}}})";
    Spit(file, damaged);
    Preferences::Load(file, Preferences::LoadMode::ReadOnly);
    EXPECT_TRUE(Preferences::HasKey("0"));
    EXPECT_EQ(Preferences::DamagedKeys(), std::vector<std::string>{"Music"});
    EXPECT_FALSE(Preferences::LoadProblem().empty());
    Preferences::SetInt("x", 1);
    // After a read-only load Save refuses, even with a change pending.
    EXPECT_FALSE(Preferences::Save());
    // Comparing the full listing also rules out a moved copy or a leftover temporary file.
    EXPECT_EQ(Listing(file.parent_path()), std::set<std::string>{"preferences.json"});
    EXPECT_TRUE(Slurp(file) == damaged);
}

TEST_F(StoragePreferences, FifoOrDeviceIsRefusedWithoutBlocking) {
    fs::create_directories(file.parent_path());
    // Opening a FIFO for reading normally waits until some process opens it for writing, and here
    // none does.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    Preferences::Load(file);  // would wait for a writer forever if opened blocking
    EXPECT_TRUE(log.Has(LogLevel::Error, "not a regular file")) << log.All();
    EXPECT_FALSE(Preferences::HasKey("anything"));
    Preferences::ResetForTests();
    Preferences::Load("/dev/zero");  // neither read without end nor moved
    // Asks the store instead of the log, because the log still holds the same words from the FIFO
    // above and would match in any case.
    EXPECT_NE(Preferences::LoadProblem().find("not a regular file"), std::string::npos);
    EXPECT_TRUE(fs::exists("/dev/zero"));
}
