// The two text and byte forms of a save slot: exact output, round trips, and damaged input that must
// read as none with a reason and never crash.

#include "NrbfTestBuilder.h"
#include "SaveTestSupport.h"

#include "game/flow/GameDataJson.h"
#include "game/flow/NrbfFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace save_test;

// The directory is fixed when the tests are compiled, through STRIDE_FIXTURE_DIR. Callers should
// check the result for emptiness before comparing against it, as the reference formatter test
// does.
std::string FixtureBytes(const std::string& name) {
    return storage_test::Slurp(std::filesystem::path(STRIDE_FIXTURE_DIR) / "saves" / name);
}

// Records that stress each field: extremes, empty and long text, non-ASCII text, odd float bits.
std::vector<GameData> EdgeRecords() {
    // Both round-trip tests, JSON and binary, walk this list, so a record added here must survive
    // both forms. That is why NaN is absent: JSON stores it as 0.0 and the comparison would fail.
    // The binary test appends its own NaN record instead.
    std::vector<GameData> out;
    out.push_back(Sample(0));
    out.push_back(Sample(5));
    // Needs a sample with at least two levels, because levels[0] and levels[1] are both indexed
    // below.
    GameData extreme = Sample(2);
    extreme.retries = std::numeric_limits<int>::min();
    extreme.collectedCoins = std::numeric_limits<int>::max();
    extreme.levels[0].coins = std::numeric_limits<int>::min();
    // The smallest positive float is subnormal, so a writer or parser that flushes such values to
    // zero loses it.
    extreme.levels[0].time = std::numeric_limits<float>::denorm_min();
    extreme.levels[1].time = std::numeric_limits<float>::max();
    extreme.ModeName = "";
    // Lengths are stored seven bits to a byte, lowest group first, with the top bit meaning that
    // another byte follows. 300 is 2 * 128 + 44 and becomes AC 02.
    extreme.createdAt = std::string(300, 'x');     // a two-byte length prefix
    // Two bytes hold lengths up to 16383, so 20000 needs a third: 1 * 16384 + 28 * 128 + 32
    // becomes A0 9C 01.
    extreme.updatedAt = std::string(20000, 'y');   // a three-byte one
    out.push_back(extreme);
    GameData text = Sample(1);
    // The escapes spell a three-byte and a four-byte UTF-8 sequence. The second lies above U+FFFF,
    // which code working in 16-bit units would have to split into a surrogate pair.
    text.ModeName = "Ünïcødé \xE2\x9C\x93 \xF0\x9F\x8E\xAE";
    // The nul is appended as its own one-character string, because a nul inside the literal would
    // end the text there when the literal is converted. Both forms must carry the text after it.
    text.createdAt = "quote \" backslash \\ newline \n tab \t nul " + std::string(1, '\0') + " end";
    // Negative zero equals 0.0f under ==, so only a comparison of the bits can notice that the
    // sign was lost.
    text.levels[0].time = -0.0f;
    out.push_back(text);
    return out;
}

TEST(SaveJson, WritesCompactTextWithKeysInStoredOrder) {
    // Compares the whole text, so key order, spacing and number style are all fixed here. A change
    // to any of them fails this test even if the reader would still accept the result.
    GameData d = Sample(2);
    // 61.8 has no exact float. Widened to double, the stored value prints as about 61.799999237,
    // so the expected "61.8" shows that the writer picks a short decimal that still identifies the
    // float. The other level shows that a whole number keeps its ".0".
    d.levels[1].time = 61.8f;
    EXPECT_EQ(d.ToJson(),
              R"({"retries":7,"levels":[{"locked":false,"coins":-3,"time":0.0,"stars":[true,true,false]},)"
              R"({"locked":true,"coins":14,"time":61.8,"stars":[false,false,false]}],"ModeName":"ADVANCE",)"
              R"("createdAt":"12/23/2026 04:05:06","updatedAt":"01/02/2027 23:59:59","collectedCoins":1234,)"
              R"("isThisModeLocked":true})");
    // A default record still writes every key, with an empty array and empty strings rather than
    // null. The reader refuses null for a string such as createdAt, so writing null would make a
    // slot that does not load.
    GameData empty;
    EXPECT_EQ(empty.ToJson(),
              R"({"retries":0,"levels":[],"ModeName":"","createdAt":"","updatedAt":"","collectedCoins":0,"isThisModeLocked":false})");
}

TEST(SaveJson, RoundTripsEveryField) {
    for (const GameData& d : EdgeRecords()) {
        // ReadJson returns the record together with an error text, which the assertion prints on
        // failure. FromJson, used further down, gives only the record or nothing.
        GameDataRead back = GameData::ReadJson(d.ToJson());
        ASSERT_TRUE(back.data) << back.error;
        EXPECT_SAME_DATA(*back.data, d);
    }
}

TEST(SaveJson, FloatsReadBackToTheSame32BitValue) {
    // Picked for rounding trouble: 16777217 is 2^24 + 1, which a float cannot hold, so the literal
    // becomes 16777216. 3.4028235e38 is the largest float, 1.17549435e-38 the smallest normal one,
    // and 1e-45 rounds to the smallest subnormal. The nextafter values differ from 1 and 100 by a
    // single bit step, so one digit too few in the text would merge them with their neighbours.
    const float values[] = {0.1f, 1.0f / 3.0f, 61.7f, 123456.789f, 16777217.0f, 3.4028235e38f, 1.17549435e-38f,
                            1e-45f, -2.5e-7f, std::nextafter(1.0f, 2.0f), std::nextafter(100.0f, 0.0f)};
    for (float f : values) {
        GameData d = Sample(1);
        d.levels[0].time = f;
        GameDataRead back = GameData::ReadJson(d.ToJson());
        ASSERT_TRUE(back.data) << back.error;
        // Compares the four bytes rather than the values, so a result one step away fails and no
        // tolerance can hide it.
        EXPECT_EQ(std::memcmp(&back.data->levels[0].time, &f, sizeof f), 0) << f << " in " << d.ToJson();
    }
    // JSON has no NaN: a time that is not finite is stored as no time at all.
    GameData nan = Sample(1);
    nan.levels[0].time = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(GameData::FromJson(nan.ToJson()));
    EXPECT_EQ(GameData::FromJson(nan.ToJson())->levels[0].time, 0.0f);
}

TEST(SaveJson, ReadsKeysByNameWithDefaults) {
    // Keys come out of stored order, an unknown key holds nested values that must be skipped
    // whole, and several known keys are missing. The three levels have no stars, one star and five
    // stars, to exercise the default, the padding and the cut.
    auto d = GameData::FromJson(R"({"isThisModeLocked":true,"unknown":[1,{"x":2}],"retries":4,
        "levels":[{"coins":9},{"stars":[true]},{"stars":[false,true,true,true,true]}]})");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->retries, 4);
    EXPECT_TRUE(d->isThisModeLocked);
    EXPECT_EQ(d->ModeName, "");
    EXPECT_EQ(d->collectedCoins, 0);
    // Stops the test on a wrong count, since the indexing below would otherwise run past the end
    // of the vector.
    ASSERT_EQ(d->levels.size(), 3u);
    EXPECT_EQ(d->levels[0].coins, 9);
    EXPECT_FALSE(d->levels[0].locked);
    // A level without a stars key still owns a list, so code that dereferences stars after a read
    // finds three false flags rather than nothing.
    EXPECT_EQ(*d->levels[0].stars, std::vector<bool>(3, false));
    // Star lists always come out with three flags.
    EXPECT_EQ(*d->levels[1].stars, (std::vector<bool>{true, false, false}));
    // Five flags went in; the first three are kept in order and the rest are dropped.
    EXPECT_EQ(*d->levels[2].stars, (std::vector<bool>{false, true, true}));

    // A record without isThisModeLocked reads as unlocked, so leaving the key out opens the mode
    // rather than closing it.
    auto open = GameData::FromJson(R"({"retries":3,"levels":[],"ModeName":"STARTER"})");
    ASSERT_TRUE(open);
    EXPECT_FALSE(open->isThisModeLocked);
    EXPECT_TRUE(open->levels.empty());
}

TEST(SaveJson, DamagedTextReadsAsNoneWithAReason) {
    struct Case {
        std::string text;
        // Only a fragment of the message, looked up with find, so the text around it may change
        // without touching the table.
        std::string reason;
    };
    // Types are strict and nothing is coerced: "3", true and 3.5 are all refused as integers, and
    // so is 1e3, because a number in exponent form counts as fractional even when its value is
    // whole. The range cases sit one past each end of a 32-bit int, and 1e39 is above the largest
    // float, about 3.4e38. In the UTF-8 cases C3 wants a continuation byte and 28 is not one,
    // while ED A0 80 encodes the surrogate U+D800.
    const Case cases[] = {
        {"", "not valid JSON"},
        {"{\"retries\":3", "not valid JSON"},
        {"{\"retries\":3}}", "not valid JSON"},
        {"[]", "is an array, expected an object"},
        {"\"slot\"", "is a string, expected an object"},
        {"null", "is null, expected an object"},
        {"{\"ModeName\":\"\xC3\x28\"}", "not valid UTF-8"},
        {"{\"ModeName\":\"\xED\xA0\x80\"}", "not valid UTF-8"},
        {"{\"retries\":\"3\"}", "retries is a string, expected an integer"},
        {"{\"retries\":3.5}", "retries is a fractional number, expected an integer"},
        {"{\"retries\":2147483648}", "outside the 32-bit range"},
        {"{\"collectedCoins\":-2147483649}", "outside the 32-bit range"},
        {"{\"retries\":true}", "retries is a boolean"},
        {"{\"levels\":{}}", "levels is an object, expected an array"},
        {"{\"levels\":[1]}", "levels[0] is an integer, expected an object"},
        {"{\"levels\":[{},{\"locked\":0}]}", "levels[1].locked is an integer, expected true or false"},
        {"{\"levels\":[{\"coins\":1e3}]}", "levels[0].coins is a fractional number"},
        {"{\"levels\":[{\"time\":\"fast\"}]}", "levels[0].time is a string, expected a number"},
        {"{\"levels\":[{\"time\":1e39}]}", "outside the float range"},
        {"{\"levels\":[{\"stars\":true}]}", "levels[0].stars is a boolean, expected an array"},
        {"{\"levels\":[{\"stars\":[true,1]}]}", "levels[0].stars[1] is an integer"},
        {"{\"ModeName\":7}", "ModeName is an integer, expected a string"},
        {"{\"createdAt\":null}", "createdAt is null"},
        {"{\"updatedAt\":[]}", "updatedAt is an array"},
        {"{\"isThisModeLocked\":\"false\"}", "isThisModeLocked is a string, expected true or false"},
    };
    for (const Case& c : cases) {
        GameDataRead r = GameData::ReadJson(c.text);
        EXPECT_FALSE(r.data) << c.text;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.text << " gave: " << r.error;
    }
}

TEST(SaveJson, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    const std::size_t depth = 200000;
    // The brackets balance, so the text is valid JSON and cannot be refused as malformed. The
    // outermost bracket is the levels array itself, its first entry is already another array, and
    // the expected error therefore names levels[0]. Code that recurses once per bracket would go
    // 200000 calls deep.
    const std::string text = "{\"levels\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
    GameDataRead r = GameData::ReadJson(text);
    EXPECT_FALSE(r.data);
    EXPECT_NE(r.error.find("levels[0] is an array, expected an object"), std::string::npos) << r.error;
}

TEST(SaveJson, EveryTruncationReadsAsNone) {
    const std::string text = Sample(3).ToJson();
    // The record is one object closed by the last character, so each shorter prefix is incomplete.
    // The loop stops before the full length, which would read correctly, and starts with the empty
    // text.
    for (std::size_t n = 0; n < text.size(); ++n) {
        GameDataRead r = GameData::ReadJson(text.substr(0, n));
        EXPECT_FALSE(r.data) << n;
        EXPECT_FALSE(r.error.empty()) << n;
    }
}

// ------------------------------------------------------------------------------------------- binary

TEST(SaveBinary, WritesTheSameBytesAsTheReferenceFormatter) {
    // save-peer.data was written by the runtime's own binary formatter (tests/interop) from the
    // values below; our writer must produce it byte for byte.
    GameData d;
    d.retries = 3;
    d.ModeName = "TUTORIAL";
    d.createdAt = "12/23/2026 04:05:06";
    d.updatedAt = "12/23/2026 04:10:00";
    d.collectedCoins = 5;
    d.isThisModeLocked = false;
    // Only what differs from a default level is set. Level b keeps zero coins, zero time and no
    // stars, so the fixture also fixes how defaults are written.
    LevelData a, b;
    a.coins = 4;
    a.time = 42.0f;
    *a.stars = {true, false, true};
    b.locked = true;
    d.levels = {a, b};
    const std::string peer = FixtureBytes("save-peer.data");
    // An empty fixture stops the test here instead of showing up as a byte difference in the
    // writer.
    ASSERT_FALSE(peer.empty());
    EXPECT_EQ(WriteGameDataNrbf(d), peer);
    // Reads the fixture and not our own output, so a mistake shared by writer and reader cannot
    // cancel itself out.
    GameDataRead back = ReadGameDataNrbf(peer);
    ASSERT_TRUE(back.data) << back.error;
    EXPECT_SAME_DATA(*back.data, d);
}

TEST(SaveBinary, RoundTripsEveryField) {
    std::vector<GameData> records = EdgeRecords();
    // The binary form stores the float's bits, so NaN must come back as NaN here, unlike in JSON.
    // NaN is unequal to itself, so the comparison cannot rest on == for times.
    GameData nan = Sample(1);
    nan.levels[0].time = std::numeric_limits<float>::quiet_NaN();
    records.push_back(nan);
    for (const GameData& d : records) {
        GameDataRead back = ReadGameDataNrbf(WriteGameDataNrbf(d));
        ASSERT_TRUE(back.data) << back.error;
        EXPECT_SAME_DATA(*back.data, d);
    }
}

TEST(SaveBinary, WritesIllFormedTextAsReplacementCharacters) {
    GameData d = Sample(0);
    // FF occurs nowhere in UTF-8. The writer swaps that one byte for U+FFFD, the three bytes EF BF
    // BD, and keeps the text around it. Written unchanged, it would produce a slot the reader
    // refuses, since strings that are not valid UTF-8 are rejected on reading.
    d.ModeName = "bad \xFF byte";
    GameDataRead back = ReadGameDataNrbf(WriteGameDataNrbf(d));
    ASSERT_TRUE(back.data) << back.error;
    EXPECT_EQ(back.data->ModeName, "bad \xEF\xBF\xBD byte");
}

TEST(SaveBinary, ReadsOtherValidLayouts) {
    // Members in another order or missing, null strings and levels, records inline instead of behind
    // references, shared strings, star arrays of other lengths.
    Stream inlined;
    // Values follow in the order the class lists its members: locked flag, ModeName as string 3,
    // then array 4 with two levels. Level 5 declares its class and holds two stars. The next level
    // starts with record type 1, object id 7 and metadata id 5, which reuses the class of level 5
    // without listing members again. Its stars use the general array record, type 7: id 8, shape
    // 0, rank 1, length 5, boolean elements, then the flags 1 1 1 0 1. Ref(3) gives createdAt the
    // ModeName string, and the null is updatedAt.
    inlined.Header().Library()
        .GameDataClass(1, {"isThisModeLocked", "ModeName", "levels", "createdAt", "updatedAt"})
        .U8(1).String(3, "STARTER")
        .LevelArray(4, 2)
            .LevelDataClass(5).U8(1).I32(8).F32(2.5f).Bools(6, {1, 1})
            .U8(1).I32(7).I32(5).U8(0).I32(9).F32(0)
            .U8(7).I32(8).U8(0).I32(1).I32(5).U8(0).U8(1).U8(1).U8(1).U8(1).U8(0).U8(1)
        .Ref(3).Null()
        .End();
    GameDataRead r = ReadGameDataNrbf(inlined.bytes());
    ASSERT_TRUE(r.data) << r.error;
    EXPECT_TRUE(r.data->isThisModeLocked);
    // The class in this stream has no retries member, so the default stands.
    EXPECT_EQ(r.data->retries, 0);
    EXPECT_EQ(r.data->ModeName, "STARTER");
    // Strings may be shared between members. Levels may not: the damaged table refuses an object
    // that two entries refer to.
    EXPECT_EQ(r.data->createdAt, "STARTER");
    // A null string reads as empty text, whereas the JSON reader refuses null.
    EXPECT_EQ(r.data->updatedAt, "");
    ASSERT_EQ(r.data->levels.size(), 2u);
    EXPECT_TRUE(r.data->levels[0].locked);
    EXPECT_EQ(r.data->levels[0].coins, 8);
    EXPECT_EQ(r.data->levels[0].time, 2.5f);
    EXPECT_EQ(*r.data->levels[0].stars, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(r.data->levels[1].coins, 9);
    // The flags 1 1 1 0 1 are cut to the first three, while the two flags of level 0 were padded
    // with false, so both forms end with three flags.
    EXPECT_EQ(*r.data->levels[1].stars, (std::vector<bool>{true, true, true}));

    Stream nulls;
    // Null levels read as an empty list, but a null entry inside a levels array is damage.
    nulls.Header().Library().GameDataClass(1, {"levels", "ModeName"}).Null().Null().End();
    GameDataRead n = ReadGameDataNrbf(nulls.bytes());
    ASSERT_TRUE(n.data) << n.error;
    EXPECT_TRUE(n.data->levels.empty());
}

// Besides single bad fields, the table fixes rules for the object graph: ids are unique and not
// zero, references must resolve to an object of the expected kind, levels must not be shared or
// form a cycle, and an object that the root does not reach is an error even when it is well
// formed.
TEST(SaveBinary, DamagedStreamsReadAsNoneWithAReason) {
    // Builds a new stream on each call, so the cases share no bytes. It declares library 2, which
    // the class records name; the undeclared library case leaves it out for that reason.
    const auto header = [] { return Stream().Header().Library(); };
    struct Case {
        const char* what;
        // The table fills this from Stream chains, which convert to their bytes when the case is
        // initialised.
        std::string bytes;
        std::string reason;
    };
    // Five groups of seven one-bits give 35 bits, or 34359738367. That does not fit a 32-bit
    // length, and a decoder that dropped the upper bits would see a different number.
    const std::string huge7bit = "\xFF\xFF\xFF\xFF\x7F";
    // Counts are measured against the bytes that remain: after the huge member count only the end
    // record is left, hence "1 bytes left", and 90 4E decodes to 16 + 78 * 128 = 10000 with just
    // three bytes behind it. "Game\x01" and "Data" are separate literals because D and a are hex
    // digits and would be taken into the escape. C0 AF is an overlong form of a slash, and ED B0
    // 80 encodes the surrogate U+DC00.
    const Case cases[] = {
        {"empty", "", "ends inside the header"},
        {"no header", Stream().End(), "starts with record type 11 (end), not a header"},
        {"version", Stream().Header(1, 2, 0).End(), "format version 2.0"},
        {"no end record", header().GameDataClass(1, {}), "ends inside the stream before its end record"},
        {"bytes after the end", header().GameDataClass(1, {}).End().U8(0), "1 bytes after the end record"},
        {"unknown class", header().Class(1, "KESTRELBAY.StrideKit.Cheat", {}).End(), "unknown class 'KESTRELBAY.StrideKit.Cheat'"},
        {"foreign type name", header().Class(1, "System.Diagnostics.Process", {}).End(), "unknown class 'System.Diagnostics.Process'"},
        {"foreign system class", header().U8(4).I32(1).Text("System.Collections.Hashtable").I32(0).End(),
         "foreign class 'System.Collections.Hashtable'"},
        {"class without types", header().U8(3).I32(1).Text("KESTRELBAY.StrideKit.GameData").I32(0).End(), "without member types"},
        {"binary class name", header().Class(1, "Game\x01" "Data", {}).End(), "unknown class 'Game\\x01Data'"},
        {"class name not UTF-8", header().Class(1, "Game\xFF", {}).End(), "a class name is not valid UTF-8"},
        {"unknown member", header().GameDataClass(1, {"retries", "evil"}).I32(1).I32(2).End(), "unknown member 'evil' of KESTRELBAY.StrideKit.GameData"},
        {"member twice", header().GameDataClass(1, {"retries", "retries"}).I32(1).I32(2).End(), "member 'retries' of KESTRELBAY.StrideKit.GameData appears twice"},
        {"too many members", header().U8(5).I32(1).Text("KESTRELBAY.StrideKit.LevelData").I32(5).Raw(std::string(40, 'a')).End(), "with 5 members, expected at most 4"},
        {"huge member count", header().U8(5).I32(1).Text("KESTRELBAY.StrideKit.GameData").I32(0x7FFFFFFF).End(), "the member count 2147483647 exceeds the 1 bytes left"},
        {"negative member count", header().U8(5).I32(1).Text("KESTRELBAY.StrideKit.GameData").I32(-1).End(), "the member count is negative"},
        {"wrong member type", header().U8(5).I32(1).Text("KESTRELBAY.StrideKit.GameData").I32(1).Text("retries").U8(1).I32(2).End(), "member 'retries' of KESTRELBAY.StrideKit.GameData has member type 1, expected 0"},
        {"wrong primitive type", header().U8(5).I32(1).Text("KESTRELBAY.StrideKit.GameData").I32(1).Text("retries").U8(0).U8(9).I32(2).I32(0).I32(0).End(), "has primitive type 9, expected 8"},
        {"wrong member class", header().U8(5).I32(1).Text("KESTRELBAY.StrideKit.GameData").I32(1).Text("levels").U8(4).Text("System.Object[]").I32(2).I32(2).End(), "has class 'System.Object[]'"},
        {"undeclared library", Stream().Header().GameDataClass(1, {}).End(), "names library 2, which was not declared"},
        {"library twice", header().Library().End(), "library id 2 appears twice"},
        {"duplicate object id", header().GameDataClass(1, {}).GameDataClass(1, {}).End(), "object id 1 appears twice"},
        {"object id 0", header().GameDataClass(0, {}).End(), "object id 0"},
        {"huge string length", header().GameDataClass(1, {"ModeName"}).U8(6).I32(3).Raw(huge7bit).End(), "is too large"},
        {"string longer than the stream", header().GameDataClass(1, {"ModeName"}).U8(6).I32(3).U8(0x90).U8(0x4E).Raw("abc"), "the length 10000 of a string exceeds the 3 bytes left"},
        {"invalid UTF-8", header().GameDataClass(1, {"ModeName"}).String(3, "\xC0\xAF").End(), "a string is not valid UTF-8"},
        {"surrogate in UTF-8", header().GameDataClass(1, {"ModeName"}).String(3, "\xED\xB0\x80").End(), "not valid UTF-8"},
        {"missing root", Stream().Header(5).Library().GameDataClass(1, {}).End(), "the root object 5 is not in the stream"},
        {"root not a GameData", Stream().Header(3).Library().String(3, "x").End(), "the root object is a string, not a GameData"},
        {"cycle through the root", header().GameDataClass(1, {"levels"}).Ref(1).End(), "refers back to object 1: a reference cycle"},
        {"array holding itself", header().GameDataClass(1, {"levels"}).Ref(3).LevelArray(3, 1).Ref(3).End(), "levels[0] refers back to object 3: a reference cycle"},
        {"stars refer to their level", header().GameDataClass(1, {"levels"}).Ref(3).LevelArray(3, 1).Ref(4)
             .LevelDataClass(4).U8(0).I32(0).F32(0).Ref(4).End(), "levels[0].stars refers back to object 4"},
        {"referenced twice", header().GameDataClass(1, {"levels"}).Ref(3).LevelArray(3, 2).Ref(4).Ref(4)
             .LevelDataClass(4).U8(0).I32(0).F32(0).Null().End(), "object 4 is referenced more than once"},
        {"missing object", header().GameDataClass(1, {"levels"}).Ref(99).End(), "levels refers to object 99, which is not in the stream"},
        {"wrong object kind", header().GameDataClass(1, {"levels"}).Ref(3).String(3, "x").End(), "levels refers to object 3, which is a string, not a LevelData array"},
        {"unreachable object", header().GameDataClass(1, {}).String(3, "stray").End(), "object 3 (a string) is not reachable from the root"},
        {"huge array length", header().GameDataClass(1, {"levels"}).Ref(3).LevelArray(3, 0x7FFFFFFF).End(), "the array length 2147483647 exceeds"},
        {"negative array length", header().GameDataClass(1, {"levels"}).Ref(3).LevelArray(3, -4).End(), "the array length is negative"},
        {"huge bool array", header().GameDataClass(1, {}).U8(15).I32(3).I32(0x40000000).U8(1).End(), "exceeds"},
        {"null level", header().GameDataClass(1, {"levels"}).Ref(3).LevelArray(3, 1).Null().End(), "a null entry in the levels array"},
        {"many null levels", header().GameDataClass(1, {"levels"}).Ref(3).LevelArray(3, 3).U8(13).U8(3).End(), "a null entry in the levels array"},
        {"string as a level", header().GameDataClass(1, {"levels"}).Ref(3).LevelArray(3, 1).String(4, "x").End(), "record type 6 (string) as an entry of the levels array"},
        {"boolean byte", header().GameDataClass(1, {"isThisModeLocked"}).U8(2).End(), "isThisModeLocked is the byte 2, not a boolean"},
        {"star flag byte", header().GameDataClass(1, {}).U8(15).I32(3).I32(1).U8(1).U8(7).End(), "a star flag is the byte 7"},
        {"int array", header().GameDataClass(1, {}).U8(15).I32(3).I32(1).U8(8).I32(0).End(), "array of primitive type 8, only bool arrays are stored"},
        {"multi-dimensional array", header().GameDataClass(1, {}).U8(7).I32(3).U8(2).End(), "array shape 2"},
        {"rank 2", header().GameDataClass(1, {}).U8(7).I32(3).U8(0).I32(2).End(), "array of rank 2"},
        {"array of objects", header().GameDataClass(1, {}).U8(7).I32(3).U8(0).I32(1).I32(0).U8(2).End(), "array of member type 2"},
        {"object array record", header().GameDataClass(1, {}).U8(16).I32(3).I32(0).End(), "record type 16 (object array) where an object was expected"},
        {"typed primitive", header().GameDataClass(1, {}).U8(8).U8(8).I32(0).End(), "record type 8 (typed primitive) where an object was expected"},
        {"method call", header().U8(21).End(), "record type 21 (method call)"},
        {"unknown record type", header().U8(99).End(), "record type 99 (unknown)"},
        {"reference as a member value kind", header().GameDataClass(1, {"ModeName"}).U8(12).End(), "record type 12 (library) as the value of ModeName"},
        {"undeclared metadata", header().U8(1).I32(1).I32(77).End(), "class metadata 77, which was not declared"},
    };
    for (const Case& c : cases) {
        GameDataRead r = ReadGameDataNrbf(c.bytes);
        EXPECT_FALSE(r.data) << c.what;
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.what << " gave: " << r.error;
    }
}

TEST(SaveBinary, EveryTruncationReadsAsNone) {
    const std::string bytes = WriteGameDataNrbf(Sample(3));
    // The stream is complete only with its end record, so a cut at any point before the full
    // length must be refused, even one that leaves the record's fields intact.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        GameDataRead r = ReadGameDataNrbf(std::string_view(bytes).substr(0, n));
        EXPECT_FALSE(r.data) << n;
        // The prefix shows that the message came from the binary reader, whichever check stopped
        // the read.
        EXPECT_NE(r.error.find("binary save: "), std::string::npos) << n;
    }
}

TEST(SaveBinary, EveryChangedByteReadsAsARecordOrAReason) {
    // Not every change is detectable (a coin count is any integer), but none may crash, and whatever
    // reads as a record writes and reads back the same.
    const std::string bytes = WriteGameDataNrbf(Sample(2));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // 00 and 01 are the two valid booleans, so they can flip a flag unnoticed. 7F and 80 sit
        // on either side of the bit that continues a length, and FF sets every bit. Where the byte
        // already has the value, the input is simply the intact record.
        for (int value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            std::string changed = bytes;
            changed[i] = static_cast<char>(value);
            GameDataRead r = ReadGameDataNrbf(changed);
            // Exactly one of the two must be present: a record with an empty error, or no record
            // with a reason. Both or neither fails.
            EXPECT_NE(r.data.has_value(), !r.error.empty()) << i;
            if (!r.data) continue;
            // A changed byte may yield odd but readable values, such as a NaN time or a negative
            // count. Writing them out again checks that the reader accepts nothing that the writer
            // cannot store.
            GameDataRead again = ReadGameDataNrbf(WriteGameDataNrbf(*r.data));
            ASSERT_TRUE(again.data) << again.error;
            EXPECT_SAME_DATA(*again.data, *r.data);
        }
    }
}

}  // namespace
