/*
 * Writes a GameData as a .NET Remoting Binary Format stream and reads such a stream back. The
 * writer appends records straight to a string, with object ids planned ahead so that references
 * can come before the objects they name. Parser reads in two passes: Stream turns records into Obj
 * nodes keyed by id, then Build follows the references from the root and fills the GameData.
 * Writer and reader share the member tables, so a change to a table touches both. The first
 * failure ends the read, and its message becomes the result's error.
 */
#include "game/flow/NrbfFormat.h"

#include "game/flow/Utf8Text.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <set>

namespace KESTRELBAY::StrideKit {

// Numbers are copied between memory and stream byte for byte, with no swapping: the int 1 has to
// be 01 00 00 00 in both.
static_assert(std::endian::native == std::endian::little, "the record stream is little-endian");

namespace {

// Record types.
enum : std::uint8_t {
    // Each value is the byte that opens a record of that type, so the numbers are fixed by the
    // format. The parser refuses several of these types but can still name them in its messages
    // through RecordName.
    k_header = 0,
    k_classWithId = 1,
    k_systemClassWithMembers = 2,
    k_classWithMembers = 3,
    k_systemClassWithMembersAndTypes = 4,
    k_classWithMembersAndTypes = 5,
    k_objectString = 6,
    k_binaryArray = 7,
    k_memberPrimitiveTyped = 8,
    k_memberReference = 9,
    k_objectNull = 10,
    k_messageEnd = 11,
    k_library = 12,
    k_objectNullMultiple256 = 13,
    k_objectNullMultiple = 14,
    k_arraySinglePrimitive = 15,
    k_arraySingleObject = 16,
    k_arraySingleString = 17,
    k_methodCall = 21,
    k_methodReturn = 22,
};

// Member types and the primitive types used here.
enum : std::uint8_t { k_primitive = 0, k_string = 1, k_class = 4, k_primitiveArray = 7 };
// A separate numbering from the member types above: 1 means string there and boolean here.
enum : std::uint8_t { k_boolean = 1, k_int32 = 8, k_single = 11 };

// The root and the library take ids 1 and 2, which is why the writer's counter for everything else
// starts at 3.
constexpr std::int32_t k_rootId = 1;
constexpr std::int32_t k_libraryId = 2;
// The type name of the levels member carries the brackets; the array record itself names the
// element class, k_levelDataClass.
constexpr const char* k_levelArrayClass = "KESTRELBAY.StrideKit.LevelData[]";

// One row serves both directions: ClassRecord writes it and ClassWithTypes checks the stream
// against it. The className is null except for k_class rows, where both sides use it.
struct MemberDef {
    const char* name;
    std::uint8_t type;
    std::uint8_t primitive;     // for primitives and primitive arrays
    const char* className;      // for class members
};

// Row order matters twice. The writer emits the values in this order, and Parser::Values switches
// on the row index, so 0 is retries and 6 is isThisModeLocked. Moving or adding a row means
// changing both.
constexpr MemberDef k_gameDataMembers[] = {
    {"retries", k_primitive, k_int32, nullptr},
    {"levels", k_class, 0, k_levelArrayClass},
    {"ModeName", k_string, 0, nullptr},
    {"createdAt", k_string, 0, nullptr},
    {"updatedAt", k_string, 0, nullptr},
    {"collectedCoins", k_primitive, k_int32, nullptr},
    {"isThisModeLocked", k_primitive, k_boolean, nullptr},
};
// Bound by the same rule: rows 0 to 3 match the order in the writer's level loop and the LevelData
// switch in Values.
constexpr MemberDef k_levelDataMembers[] = {
    {"locked", k_primitive, k_boolean, nullptr},
    {"coins", k_primitive, k_int32, nullptr},
    {"time", k_primitive, k_single, nullptr},
    {"stars", k_primitiveArray, k_boolean, nullptr},
};

// ---------------------------------------------------------------------------------------------- writer

class Out {
public:
    // Clears the caller's string and keeps a reference to it, so the string must outlive this
    // object.
    explicit Out(std::string& bytes) : m_bytes(bytes) { m_bytes.clear(); }
    void U8(std::uint8_t v) { m_bytes.push_back(static_cast<char>(v)); }
    void I32(std::int32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    void Bool(bool v) { U8(v ? 1 : 0); }
    // Length-prefixed UTF-8: the length in 7-bit groups, low group first.
    void Text(std::string_view s) {
        auto n = static_cast<std::uint32_t>(s.size());
        // The loop body runs at least once, so an empty text still writes a length byte of 0. A
        // length of 300 becomes 0xAC (the low seven bits, 44, with the high bit set because more
        // follows) and then 0x02.
        do {
            std::uint8_t b = n & 0x7F;
            n >>= 7;
            U8(n ? (b | 0x80) : b);
        } while (n);
        m_bytes.append(s);
    }
private:
    void Raw(const void* p, std::size_t n) { m_bytes.append(static_cast<const char*>(p), n); }
    std::string& m_bytes;
};

// N is taken from the table, so the written member count matches its rows. Names, member types and
// type details go out in three passes because the format groups them that way instead of member by
// member.
template <std::size_t N>
void ClassRecord(Out& o, std::int32_t id, const char* name, const MemberDef (&members)[N]) {
    o.U8(k_classWithMembersAndTypes);
    o.I32(id);
    o.Text(name);
    o.I32(static_cast<std::int32_t>(N));
    for (const MemberDef& m : members) o.Text(m.name);
    for (const MemberDef& m : members) o.U8(m.type);
    // Only primitives, primitive arrays and classes have a detail entry; a string's member type
    // says all there is.
    for (const MemberDef& m : members) {
        if (m.type == k_primitive || m.type == k_primitiveArray) {
            o.U8(m.primitive);
        } else if (m.type == k_class) {
            o.Text(m.className);
            o.I32(k_libraryId);
        }
    }
    // This last id is the library of the class itself. It must already have been declared by a
    // library record, or the parser refuses the class.
    o.I32(k_libraryId);
}

}  // namespace

std::string WriteGameDataNrbf(const GameData& data) {
    std::string bytes;
    WriteGameDataNrbf(data, bytes);
    return bytes;
}

// Object ids run without gaps from 3. With two levels the levels array is 3, the three strings are
// 4, 5 and 6, the levels 7 and 8, and their star arrays 9 and 10. The loops below depend on that
// arithmetic, so an object added in between shifts every later id.
void WriteGameDataNrbf(const GameData& data, std::string& bytes) {
    Out o(bytes);
    // Ids as the runtime's formatter hands them out: the root, the library, then each object in the
    // order it is first met (strings inline, everything else queued behind a reference).
    std::int32_t next = 3;
    o.U8(k_header);
    o.I32(k_rootId);
    // The header id, followed by major version 1 and minor version 0, which Stream insists on when
    // reading.
    o.I32(-1);
    o.I32(1);
    o.I32(0);
    o.U8(k_library);
    o.I32(k_libraryId);
    o.Text(k_libraryName);

    ClassRecord(o, k_rootId, k_gameDataClass, k_gameDataMembers);
    // Every call writes a full string record under a new id, even for an empty or repeated text.
    // Invalid UTF-8 is converted first, because the parser refuses a string that is not valid.
    auto text = [&](const std::string& s) {
        o.U8(k_objectString);
        o.I32(next++);
        if (IsValidUtf8(s)) o.Text(s);
        else o.Text(ToValidUtf8(s));
    };
    // From here the values follow in the order of k_gameDataMembers, with no names beside them;
    // two swapped lines would put values into the wrong members.
    o.I32(data.retries);
    // The id is taken now, ahead of the strings, but the array record comes only after the root's
    // last value.
    const std::int32_t levelsId = next++;
    o.U8(k_memberReference);
    o.I32(levelsId);
    text(data.ModeName);
    text(data.createdAt);
    text(data.updatedAt);
    o.I32(data.collectedCoins);
    o.Bool(data.isThisModeLocked);

    o.U8(k_binaryArray);
    o.I32(levelsId);
    o.U8(0);  // single-dimensional
    // The rank, then the length of that single dimension.
    o.I32(1);
    o.I32(static_cast<std::int32_t>(data.levels.size()));
    o.U8(k_class);
    o.Text(k_levelDataClass);
    o.I32(k_libraryId);
    // Level ids are consecutive, so all references can be written before any level record exists.
    const std::int32_t firstLevelId = next;
    for (std::size_t i = 0; i < data.levels.size(); ++i) {
        o.U8(k_memberReference);
        o.I32(next++);
    }
    const std::int32_t firstStarsId = next;
    for (std::size_t i = 0; i < data.levels.size(); ++i) {
        const LevelData& level = data.levels[i];
        const auto id = static_cast<std::int32_t>(firstLevelId + static_cast<std::int32_t>(i));
        // Only the first level carries the class description. The others name the first one's id
        // as their metadata: level 8 in the two-level example points to 7.
        if (i == 0) {
            ClassRecord(o, id, k_levelDataClass, k_levelDataMembers);
        } else {
            o.U8(k_classWithId);
            o.I32(id);
            o.I32(firstLevelId);
        }
        o.Bool(level.locked);
        o.I32(level.coins);
        o.F32(level.time);
        o.U8(k_memberReference);
        // Star arrays are numbered straight after the levels, in the same order, so the id is
        // known before the array is written. For the second of two levels it is 9 + 1 = 10.
        o.I32(firstStarsId + static_cast<std::int32_t>(i));
    }
    // Stands in for a level without a star array, so that the reference written above still finds
    // an object.
    static const std::vector<bool> fresh(k_starsPerLevel, false);
    for (std::size_t i = 0; i < data.levels.size(); ++i) {
        const LevelData& level = data.levels[i];
        const std::vector<bool>& stars = level.stars ? *level.stars : fresh;
        o.U8(k_arraySinglePrimitive);
        o.I32(firstStarsId + static_cast<std::int32_t>(i));
        o.I32(static_cast<std::int32_t>(stars.size()));
        o.U8(k_boolean);
        for (bool s : stars) o.Bool(s);
    }
    // Must be the last byte: the parser rejects anything after it.
    o.U8(k_messageEnd);
}

// ---------------------------------------------------------------------------------------------- reader

namespace {

// What a parsed object turned out to be. Take compares this with the kind a field needs.
enum class Kind : std::uint8_t { GameData, LevelData, LevelArray, BoolArray, String };

// The names carry their article because they are placed into sentences such as "which is a string,
// not a LevelData".
const char* KindName(Kind k) {
    switch (k) {
        case Kind::GameData: return "a GameData";
        case Kind::LevelData: return "a LevelData";
        case Kind::LevelArray: return "a LevelData array";
        case Kind::BoolArray: return "a bool array";
        case Kind::String: return "a string";
    }
    return "an object";
}

// Gives null for a byte that is no known record type, which RecordText reports as unknown.
const char* RecordName(std::uint8_t t) {
    switch (t) {
        case k_header: return "header";
        case k_classWithId: return "class with id";
        case k_systemClassWithMembers: return "system class with members";
        case k_classWithMembers: return "class with members";
        case k_systemClassWithMembersAndTypes: return "system class with members and types";
        case k_classWithMembersAndTypes: return "class with members and types";
        case k_objectString: return "string";
        case k_binaryArray: return "array";
        case k_memberPrimitiveTyped: return "typed primitive";
        case k_memberReference: return "reference";
        case k_objectNull: return "null";
        case k_messageEnd: return "end";
        case k_library: return "library";
        case k_objectNullMultiple256: return "nulls";
        case k_objectNullMultiple: return "nulls";
        case k_arraySinglePrimitive: return "primitive array";
        case k_arraySingleObject: return "object array";
        case k_arraySingleString: return "string array";
        case k_methodCall: return "method call";
        case k_methodReturn: return "method return";
        default: return nullptr;
    }
}

// For 9 this gives "record type 9 (reference)", and for 42 "record type 42 (unknown)".
std::string RecordText(std::uint8_t t) {
    const char* name = RecordName(t);
    return "record type " + std::to_string(t) + (name ? std::string(" (") + name + ")" : std::string(" (unknown)"));
}

// Absent means the class description left the member out, Null that the stream holds an explicit
// null. Build treats both alike; id has a meaning only in state Id.
struct Ref {
    enum State : std::uint8_t { Absent, Null, Id } state = Absent;
    std::int32_t id = 0;
};

// One object from the stream, whatever its kind. Only the fields of its kind are filled, and
// members the stream leaves out keep the defaults given here.
struct Obj {
    Kind kind = Kind::String;
    // GameData
    std::int32_t retries = 0, collectedCoins = 0;
    bool modeLocked = false;
    Ref levels, modeName, createdAt, updatedAt;
    // LevelData
    bool locked = false;
    std::int32_t coins = 0;
    float time = 0;
    Ref stars;
    // LevelData array, bool array, string
    std::vector<std::int32_t> elements;
    std::vector<bool> flags;
    std::string text;

    // Both are used only while Build walks the graph: references finds shared and unreachable
    // objects, visiting marks those whose contents are being read.
    int references = 0;
    bool visiting = false;
};

// The position in members is the stream order and the value is the table row. A LevelData that
// lists coins before locked gives {1, 0}.
struct Layout {
    Kind kind;
    std::vector<std::uint8_t> members;  // indices into the member table, in stream order
};

// Nested records: a levels array inside a GameData, a LevelData inside it, a star array inside that.
constexpr int k_maxDepth = 4;

// Meant for a single Run over one stream: position, error and objects are not reset. It only views
// the bytes, so they must stay alive until Run returns.
class Parser {
public:
    explicit Parser(std::string_view bytes) : m_b(bytes) {}

    // Builds into a local GameData and hands it over only when both passes succeed, so a failed
    // read yields an error and no half-filled data.
    GameDataRead Run() {
        GameDataRead result;
        if (Stream()) {
            GameData data;
            if (Build(data)) {
                result.data = std::move(data);
                return result;
            }
        }
        result.error = m_error;
        return result;
    }

private:
    // Keeps the first message, so a caller that fails again on the way out cannot hide the cause.
    // The message reports m_pos, which is why callers step back over a byte they have just read
    // and refused. It returns false so that it can end a read in one statement.
    bool Fail(const std::string& what) {
        if (m_error.empty()) m_error = "binary save: byte " + std::to_string(m_pos) + ": " + what;
        return false;
    }
    // Gives no byte position, because by then the whole stream has been consumed and faults
    // concern object ids.
    bool BuildFail(const std::string& what) {
        if (m_error.empty()) m_error = "binary save: " + what;
        return false;
    }
    // Cannot wrap below zero, since each read checks the bytes left before it moves m_pos. New
    // reads must keep to that order.
    std::size_t Left() const { return m_b.size() - m_pos; }
    bool Need(std::size_t n, const char* what) {
        if (Left() >= n) return true;
        return Fail("the stream ends inside " + std::string(what));
    }
    bool U8(std::uint8_t& v, const char* what) {
        if (!Need(1, what)) return false;
        v = static_cast<std::uint8_t>(m_b[m_pos++]);
        return true;
    }
    bool I32(std::int32_t& v, const char* what) {
        if (!Need(4, what)) return false;
        // Copied instead of read through a pointer, because the value can start at any byte and
        // need not be aligned.
        std::memcpy(&v, m_b.data() + m_pos, 4);
        m_pos += 4;
        return true;
    }
    bool F32(float& v, const char* what) {
        if (!Need(4, what)) return false;
        std::memcpy(&v, m_b.data() + m_pos, 4);
        m_pos += 4;
        return true;
    }
    bool Bool(bool& v, const char* what) {
        std::uint8_t b;
        if (!U8(b, what)) return false;
        // Only 0 and 1 are accepted. A larger byte usually means the read is out of step, so it
        // fails here instead of passing as true.
        if (b > 1) {
            --m_pos;
            return Fail(std::string(what) + " is the byte " + std::to_string(b) + ", not a boolean");
        }
        v = b == 1;
        return true;
    }
    // For lengths that callers loop over or reserve memory for. A claimed 1000000 entries with 20
    // bytes left fails here, before anything is allocated.
    bool Count(std::int32_t& n, const char* what) {
        if (!I32(n, what)) return false;
        if (n < 0) return Fail(std::string(what) + " is negative (" + std::to_string(n) + ")");
        // Every entry takes at least one byte.
        if (static_cast<std::size_t>(n) > Left())
            return Fail(std::string(what) + " " + std::to_string(n) + " exceeds the " + std::to_string(Left()) +
                        " bytes left");
        return true;
    }
    // Reverses Out::Text. The bytes 0xAC 0x02 give 44 + (2 << 7) = 300.
    bool Text(std::string& out, const char* what) {
        std::uint32_t n = 0;
        for (int shift = 0;; shift += 7) {
            std::uint8_t b;
            if (!U8(b, what)) return false;
            // The fifth byte has room for only three more bits of a 31-bit length. The test also
            // refuses a set high bit, so the loop ends after five bytes at most.
            if (shift == 28 && b > 0x07) return Fail("the length of " + std::string(what) + " is too large");
            n |= static_cast<std::uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        if (n > Left())
            return Fail("the length " + std::to_string(n) + " of " + std::string(what) + " exceeds the " +
                        std::to_string(Left()) + " bytes left");
        std::string_view s = m_b.substr(m_pos, n);
        // Refused and not converted, unlike in the writer.
        if (!IsValidUtf8(s)) return Fail(std::string(what) + " is not valid UTF-8");
        out.assign(s);
        m_pos += n;
        return true;
    }
    // Libraries must be declared before use, so a library record that comes later in the stream
    // does not help.
    bool Library(std::int32_t id, const char* what) {
        if (m_libraries.count(id)) return true;
        return Fail(std::string(what) + " names library " + std::to_string(id) + ", which was not declared");
    }
    // Files an empty object under its id and refuses 0 and repeats. The pointer handed out stays
    // valid while more objects are added, because map nodes do not move.
    bool NewObject(std::int32_t id, Kind kind, Obj*& out) {
        if (id == 0) return Fail("object id 0");
        auto [it, added] = m_objects.try_emplace(id);
        if (!added) return Fail("object id " + std::to_string(id) + " appears twice");
        it->second.kind = kind;
        out = &it->second;
        return true;
    }

    // Reads top-level records until the end record. Objects may come in any order, since
    // references are resolved only in Build; libraries and class descriptions must precede their
    // use.
    bool Stream() {
        std::uint8_t t;
        if (!U8(t, "the header")) return false;
        if (t != k_header) {
            --m_pos;
            return Fail("the stream starts with " + RecordText(t) + ", not a header");
        }
        std::int32_t headerId, major, minor;
        // The root id is only remembered here, as the object usually comes later; Build checks it.
        // The header id is read to get past it and is not checked.
        if (!I32(m_root, "the header") || !I32(headerId, "the header") || !I32(major, "the header") ||
            !I32(minor, "the header"))
            return false;
        if (major != 1 || minor != 0)
            return Fail("format version " + std::to_string(major) + "." + std::to_string(minor) + ", expected 1.0");
        for (;;) {
            if (!U8(t, "the stream before its end record")) return false;
            if (t == k_messageEnd) {
                // The end record must also be the end of the data.
                if (Left() != 0) return Fail(std::to_string(Left()) + " bytes after the end record");
                return true;
            }
            if (t == k_library) {
                std::int32_t id;
                std::string name;
                if (!I32(id, "a library record") || !Text(name, "a library name")) return false;
                if (!m_libraries.insert(id).second) return Fail("library id " + std::to_string(id) + " appears twice");
                continue;
            }
            std::int32_t id;
            // The id is not needed at this level, because NewObject has already filed the object
            // under it.
            if (!Object(t, 0, id)) return false;
        }
    }

    // A record that makes an object (after its type byte); `id` receives the object's id.
    bool Object(std::uint8_t t, int depth, std::int32_t& id) {
        // Bounds the recursion through inline records. A GameData at depth 0 with everything
        // nested puts the array at 1, a level at 2 and its stars at 3, within the limit of 4.
        if (depth > k_maxDepth) return Fail("records nested too deeply");
        switch (t) {
            case k_classWithMembersAndTypes: return ClassWithTypes(depth, id);
            case k_classWithId: return ClassWithId(depth, id);
            case k_objectString: {
                Obj* o;
                std::string text;
                // The text is read before the object is filed, so a broken string leaves no entry
                // behind.
                if (!I32(id, "a string record") || !Text(text, "a string")) return false;
                if (!NewObject(id, Kind::String, o)) return false;
                o->text = std::move(text);
                return true;
            }
            case k_binaryArray: return BinaryArray(depth, id);
            case k_arraySinglePrimitive: return PrimitiveArray(id);
            // These forms are always refused. They are read just far enough to put the class name
            // into the message.
            case k_systemClassWithMembers:
            case k_systemClassWithMembersAndTypes:
            case k_classWithMembers: {
                std::string name;
                std::int32_t ignored;
                if (!I32(ignored, "a class record") || !Text(name, "a class name")) return false;
                if (t != k_classWithMembers) return Fail("foreign class '" + Printable(name) + "'");
                if (name != k_gameDataClass && name != k_levelDataClass)
                    return Fail("unknown class '" + Printable(name) + "'");
                return Fail("class '" + name + "' without member types");
            }
            default: --m_pos; return Fail(RecordText(t) + " where an object was expected");
        }
    }

    // Checks a class description against the member table, then reads the values. Members may be
    // missing or in another order, but unknown or repeated ones fail, as do wrong types. The order
    // found is kept in a Layout, because the values and any later record that refers to this class
    // follow it.
    bool ClassWithTypes(int depth, std::int32_t& id) {
        std::string name;
        if (!I32(id, "a class record") || !Text(name, "a class name")) return false;
        Layout layout;
        const MemberDef* defs;
        std::size_t defCount;
        if (name == k_gameDataClass) {
            layout.kind = Kind::GameData;
            defs = k_gameDataMembers;
            defCount = std::size(k_gameDataMembers);
        } else if (name == k_levelDataClass) {
            layout.kind = Kind::LevelData;
            defs = k_levelDataMembers;
            defCount = std::size(k_levelDataMembers);
        } else {
            return Fail("unknown class '" + Printable(name) + "'");
        }
        std::int32_t count;
        if (!Count(count, "the member count")) return false;
        // More members than the table has rows would need a repeated or unknown one, so the count
        // is refused at once.
        if (static_cast<std::size_t>(count) > defCount)
            return Fail(name + " with " + std::to_string(count) + " members, expected at most " +
                        std::to_string(defCount));
        for (std::int32_t i = 0; i < count; ++i) {
            std::string member;
            if (!Text(member, "a member name")) return false;
            std::size_t k = 0;
            while (k < defCount && member != defs[k].name) ++k;
            if (k == defCount) return Fail("unknown member '" + Printable(member) + "' of " + name);
            for (std::uint8_t seen : layout.members)
                if (seen == k) return Fail("member '" + member + "' of " + name + " appears twice");
            layout.members.push_back(static_cast<std::uint8_t>(k));
        }
        // Walks the layout and not the table, because types come in the order in which the stream
        // named the members.
        for (std::uint8_t k : layout.members) {
            std::uint8_t type;
            if (!U8(type, "the member types")) return false;
            if (type != defs[k].type) {
                --m_pos;
                return Fail("member '" + std::string(defs[k].name) + "' of " + name + " has member type " +
                            std::to_string(type) + ", expected " + std::to_string(defs[k].type));
            }
        }
        // Mirrors the third pass of ClassRecord: members without a detail entry take no bytes
        // here, and reading one for a string would put everything after it out of step.
        for (std::uint8_t k : layout.members) {
            const MemberDef& m = defs[k];
            if (m.type == k_primitive || m.type == k_primitiveArray) {
                std::uint8_t p;
                if (!U8(p, "the member types")) return false;
                if (p != m.primitive) {
                    --m_pos;
                    return Fail("member '" + std::string(m.name) + "' of " + name + " has primitive type " +
                                std::to_string(p) + ", expected " + std::to_string(m.primitive));
                }
            } else if (m.type == k_class) {
                std::string className;
                std::int32_t lib;
                if (!Text(className, "a member class name") || !I32(lib, "a member class library")) return false;
                if (className != m.className)
                    return Fail("member '" + std::string(m.name) + "' of " + name + " has class '" +
                                Printable(className) + "', expected " + m.className);
                if (!Library(lib, "a member class")) return false;
            }
        }
        std::int32_t lib;
        if (!I32(lib, "a class record") || !Library(lib, name.c_str())) return false;
        Obj* o;
        // Filed before its values are read, so an inline object inside them cannot claim the same
        // id.
        if (!NewObject(id, layout.kind, o)) return false;
        // Stored before the values as well: a record nested in them may already refer to this
        // class.
        m_layoutStore.push_back(std::move(layout));
        const Layout& stored = m_layoutStore.back();
        m_layouts.emplace(id, &stored);
        return Values(stored, id, depth);
    }

    // Reads an object whose class was described earlier. Each object registers the layout under
    // its own id, so if 7 holds the description and 8 names 7, a later 9 may name either.
    bool ClassWithId(int depth, std::int32_t& id) {
        std::int32_t metadata;
        if (!I32(id, "a class record") || !I32(metadata, "a class record")) return false;
        auto it = m_layouts.find(metadata);
        if (it == m_layouts.end())
            return Fail("class record refers to class metadata " + std::to_string(metadata) + ", which was not declared");
        Obj* o;
        if (!NewObject(id, it->second->kind, o)) return false;
        const Layout& layout = *it->second;
        m_layouts.emplace(id, &layout);
        return Values(layout, id, depth);
    }

    // The member values of object `id` in the order of its layout. Map nodes stay where they are
    // while inline records add objects, so `o` remains valid throughout.
    bool Values(const Layout& layout, std::int32_t id, int depth) {
        // The entry exists already, because both callers file the object first; the lookup adds
        // nothing.
        Obj& o = m_objects[id];
        for (std::uint8_t k : layout.members) {
            bool ok;
            if (layout.kind == Kind::GameData) {
                // The case numbers are rows of k_gameDataMembers, and the default stands for its
                // last row.
                switch (k) {
                    case 0: ok = I32(o.retries, "retries"); break;
                    case 1: ok = Reference(o.levels, depth, "levels"); break;
                    case 2: ok = Reference(o.modeName, depth, "ModeName"); break;
                    case 3: ok = Reference(o.createdAt, depth, "createdAt"); break;
                    case 4: ok = Reference(o.updatedAt, depth, "updatedAt"); break;
                    case 5: ok = I32(o.collectedCoins, "collectedCoins"); break;
                    default: ok = Bool(o.modeLocked, "isThisModeLocked"); break;
                }
            } else {
                // The same for k_levelDataMembers, where the default is the stars reference.
                switch (k) {
                    case 0: ok = Bool(o.locked, "locked"); break;
                    case 1: ok = I32(o.coins, "coins"); break;
                    case 2: ok = F32(o.time, "time"); break;
                    default: ok = Reference(o.stars, depth, "stars"); break;
                }
            }
            if (!ok) return false;
        }
        return true;
    }

    // A member that holds an object: a reference, null, or the object's record inline.
    bool Reference(Ref& r, int depth, const char* member) {
        std::uint8_t t;
        if (!U8(t, member)) return false;
        // The id may belong to an object further on in the stream, so whether it exists is left to
        // Take.
        if (t == k_memberReference) {
            r.state = Ref::Id;
            return I32(r.id, member);
        }
        if (t == k_objectNull) {
            r.state = Ref::Null;
            return true;
        }
        // Any record that makes an accepted object passes here, even one of the wrong kind for
        // this member; Take compares the kinds later.
        if (t == k_objectString || t == k_binaryArray || t == k_arraySinglePrimitive || t == k_classWithId ||
            t == k_classWithMembersAndTypes) {
            r.state = Ref::Id;
            return Object(t, depth + 1, r.id);
        }
        --m_pos;
        return Fail(RecordText(t) + " as the value of " + member);
    }

    // Accepts two forms, a bool array and an array of LevelData. Shape, rank and element type are
    // checked in turn, because each decides how the following bytes are to be read.
    bool BinaryArray(int depth, std::int32_t& id) {
        std::uint8_t shape, type;
        std::int32_t rank, length;
        if (!I32(id, "an array record") || !U8(shape, "an array record")) return false;
        if (shape != 0) return Fail("array shape " + std::to_string(shape) + ", only single-dimensional arrays are stored");
        if (!I32(rank, "an array record")) return false;
        if (rank != 1) return Fail("array of rank " + std::to_string(rank));
        if (!Count(length, "the array length") || !U8(type, "an array record")) return false;
        Obj* o;
        if (type == k_primitive) {
            std::uint8_t p;
            if (!U8(p, "an array record")) return false;
            if (p != k_boolean) return Fail("array of primitive type " + std::to_string(p) + ", only bool arrays are stored");
            if (!NewObject(id, Kind::BoolArray, o)) return false;
            return Flags(*o, length);
        }
        if (type != k_class) return Fail("array of member type " + std::to_string(type));
        std::string className;
        std::int32_t lib;
        if (!Text(className, "the array's class name") || !I32(lib, "an array record")) return false;
        if (className != k_levelDataClass) return Fail("array of unknown class '" + Printable(className) + "'");
        if (!Library(lib, "an array")) return false;
        // Filed ahead of its elements, so that an inline level cannot reuse the array's id.
        if (!NewObject(id, Kind::LevelArray, o)) return false;
        std::vector<std::int32_t> elements;
        elements.reserve(static_cast<std::size_t>(length));
        for (std::int32_t i = 0; i < length; ++i) {
            std::uint8_t t;
            if (!U8(t, "the levels array")) return false;
            std::int32_t element;
            // An entry is either a reference to a level or the level's own record; in both cases
            // only the id is kept.
            if (t == k_memberReference) {
                if (!I32(element, "the levels array")) return false;
            } else if (t == k_classWithMembersAndTypes || t == k_classWithId) {
                if (!Object(t, depth + 1, element)) return false;
            } else if (t == k_objectNull || t == k_objectNullMultiple || t == k_objectNullMultiple256) {
                // Nulls are refused and not skipped: dropping one would move the later levels to
                // other positions. This covers the single null and both forms that stand for a run
                // of nulls.
                --m_pos;
                return Fail("a null entry in the levels array");
            } else {
                --m_pos;
                return Fail(RecordText(t) + " as an entry of the levels array");
            }
            elements.push_back(element);
        }
        o->elements = std::move(elements);
        return true;
    }

    // The short form for arrays of primitives, which carries no shape or rank. It gives the same
    // BoolArray object as the primitive branch of BinaryArray.
    bool PrimitiveArray(std::int32_t& id) {
        std::int32_t length;
        std::uint8_t p;
        if (!I32(id, "an array record") || !Count(length, "the array length") || !U8(p, "an array record")) return false;
        if (p != k_boolean) return Fail("array of primitive type " + std::to_string(p) + ", only bool arrays are stored");
        Obj* o;
        if (!NewObject(id, Kind::BoolArray, o)) return false;
        return Flags(*o, length);
    }

    // Relies on Count having limited the length before this reserve.
    bool Flags(Obj& o, std::int32_t length) {
        o.flags.reserve(static_cast<std::size_t>(length));
        for (std::int32_t i = 0; i < length; ++i) {
            bool b;
            if (!Bool(b, "a star flag")) return false;
            o.flags.push_back(b);
        }
        return true;
    }

    // ------------------------------------------------------------------ from records to the record graph

    // The object a reference names, which must be of `kind` and (unless a string) referenced once.
    struct Place {
        const char* field;
        long long index = -1;          // an entry of the levels array
        const char* member = nullptr;  // a member of that entry
        // Spells out where in the save a fault lies: field "levels", index 2 and member "stars"
        // give "levels[2].stars", while the field alone gives "levels".
        std::string Text() const {
            std::string out = field;
            if (index >= 0) out += "[" + std::to_string(index) + "]";
            if (member) out += std::string(".") + member;
            return out;
        }
    };

    // Looks up a referenced object and counts the reference. The cycle test comes first, so an
    // entry that points back to the root is reported as a cycle and not as a wrong kind. Strings
    // may be shared, so ModeName and createdAt can name the same one; other objects have a single
    // owner. Returns null once the error is set.
    Obj* Take(std::int32_t id, Kind kind, const Place& place) {
        auto it = m_objects.find(id);
        if (it == m_objects.end()) {
            BuildFail(place.Text() + " refers to object " + std::to_string(id) + ", which is not in the stream");
            return nullptr;
        }
        Obj& o = it->second;
        if (o.visiting) {
            BuildFail(place.Text() + " refers back to object " + std::to_string(id) + ": a reference cycle");
            return nullptr;
        }
        if (o.kind != kind) {
            BuildFail(place.Text() + " refers to object " + std::to_string(id) + ", which is " + KindName(o.kind) +
                      ", not " + KindName(kind));
            return nullptr;
        }
        if (o.references > 0 && kind != Kind::String) {
            BuildFail("object " + std::to_string(id) + " is referenced more than once");
            return nullptr;
        }
        ++o.references;
        return &o;
    }

    // A null or absent string counts as success and leaves the output empty.
    bool String(const Ref& r, const char* where, std::string& out) {
        out.clear();
        if (r.state != Ref::Id) return true;
        Obj* o = Take(r.id, Kind::String, Place{where});
        if (!o) return false;
        out = o->text;
        return true;
    }

    // Copies the object graph into the GameData, starting at the root. Only objects named by a
    // reference are visited, and the check at the end catches the rest.
    bool Build(GameData& data) {
        auto it = m_objects.find(m_root);
        if (it == m_objects.end()) return BuildFail("the root object " + std::to_string(m_root) + " is not in the stream");
        Obj& root = it->second;
        if (root.kind != Kind::GameData)
            return BuildFail("the root object is " + std::string(KindName(root.kind)) + ", not a GameData");
        // Nothing refers to the root, so it is counted by hand; otherwise the final loop would
        // report it as unreachable. The visiting mark stays set, so any reference to it is a
        // cycle.
        root.references = 1;
        root.visiting = true;
        data.retries = root.retries;
        data.collectedCoins = root.collectedCoins;
        data.isThisModeLocked = root.modeLocked;
        if (!String(root.modeName, "ModeName", data.ModeName) || !String(root.createdAt, "createdAt", data.createdAt) ||
            !String(root.updatedAt, "updatedAt", data.updatedAt))
            return false;
        // An absent or null levels member leaves the list as the new GameData has it.
        if (root.levels.state == Ref::Id) {
            Obj* array = Take(root.levels.id, Kind::LevelArray, Place{"levels"});
            if (!array) return false;
            array->visiting = true;
            data.levels.resize(array->elements.size());
            for (std::size_t i = 0; i < array->elements.size(); ++i) {
                const auto index = static_cast<long long>(i);
                Obj* level = Take(array->elements[i], Kind::LevelData, Place{"levels", index});
                if (!level) return false;
                level->visiting = true;
                LevelData& out = data.levels[i];
                out.locked = level->locked;
                out.coins = level->coins;
                out.time = level->time;
                // Without a star array the level keeps the flags it was created with.
                if (level->stars.state == Ref::Id) {
                    Obj* flags = Take(level->stars.id, Kind::BoolArray, Place{"levels", index, "stars"});
                    if (!flags) return false;
                    // Always three flags: missing ones are not collected, extra ones mean nothing.
                    for (std::size_t s = 0; s < flags->flags.size() && s < out.stars->size(); ++s)
                        (*out.stars)[s] = flags->flags[s];
                }
                // Cleared once the level is done. If the array lists the same level twice, the
                // second entry is then reported as a repeated reference and not as a cycle.
                level->visiting = false;
            }
            array->visiting = false;
        }
        // Every object in the stream must have been used. The map is ordered by id, so the message
        // names the lowest one left over.
        for (const auto& [id, o] : m_objects)
            if (o.references == 0)
                return BuildFail("object " + std::to_string(id) + " (" + KindName(o.kind) + ") is not reachable from the root");
        return true;
    }

    std::string_view m_b;
    std::size_t m_pos = 0;
    // Empty until the first failure; Fail and BuildFail rely on that to keep the earliest message.
    std::string m_error;
    std::int32_t m_root = 0;
    std::map<std::int32_t, Obj> m_objects;
    std::deque<Layout> m_layoutStore;                  // element addresses stay put
    std::map<std::int32_t, const Layout*> m_layouts;  // by the id of each object of the class
    // Ids declared so far, filled by Stream and consulted by Library.
    std::set<std::int32_t> m_libraries;
};

}  // namespace

// The bytes need to live only for this call, since the result holds its own strings and not views
// into them.
GameDataRead ReadGameDataNrbf(std::string_view bytes) { return Parser(bytes).Run(); }

}  // namespace KESTRELBAY::StrideKit
