/*
 * Builds byte strings for the reader's tests by appending records to one buffer. Each writer
 * returns the stream itself, so a save is written as one chain of calls in record order, and the
 * finished bytes are read from the same object. Nothing is checked: ids, array lengths and the
 * values after a class record are up to the caller.
 */
#pragma once
// Hand-made record streams for the reader's tests: the records of the binary save form, one call each.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace save_test {

class Stream {
public:
    Stream& U8(int v) { m_b.push_back(static_cast<char>(v)); return *this; }
    Stream& I32(std::int32_t v) { m_b.append(reinterpret_cast<const char*>(&v), 4); return *this; }
    Stream& F32(float v) { m_b.append(reinterpret_cast<const char*>(&v), 4); return *this; }
    Stream& Raw(std::string_view s) { m_b.append(s); return *this; }
    Stream& Text(std::string_view s) {
        auto n = static_cast<std::uint32_t>(s.size());
        do {
            // Length prefix, low seven bits first, the high bit set while more follow: 300 becomes
            // AC 02 in hex. The loop body runs once for an empty text, giving a single zero byte.
            std::uint8_t b = n & 0x7F;
            n >>= 7;
            U8(n ? (b | 0x80) : b);
        } while (n);
        return Raw(s);
    }
    Stream& Header(std::int32_t root = 1, std::int32_t major = 1, std::int32_t minor = 0) {
        return U8(0).I32(root).I32(-1).I32(major).I32(minor);
    }
    Stream& Library(std::int32_t id = 2) { return U8(12).I32(id).Text("StrideKit"); }
    // A GameData class record whose members are `names` (each retries-like Int32 unless named
    // otherwise: "levels" a LevelData[] class, "ModeName"/"createdAt"/"updatedAt" strings,
    // "isThisModeLocked" a boolean); the values follow from the caller.
    Stream& GameDataClass(std::int32_t id, std::initializer_list<std::string_view> names, std::int32_t lib = 2) {
        return Class(id, "KESTRELBAY.StrideKit.GameData", names, lib);
    }
    Stream& LevelDataClass(std::int32_t id, std::int32_t lib = 2) {
        return Class(id, "KESTRELBAY.StrideKit.LevelData", {"locked", "coins", "time", "stars"}, lib);
    }
    Stream& Class(std::int32_t id, std::string_view className, std::initializer_list<std::string_view> names,
                  std::int32_t lib = 2) {
        U8(5).I32(id).Text(className).I32(static_cast<std::int32_t>(names.size()));
        // Three passes, not one: all names, then all type codes, then the extra type data in the
        // same member order.
        for (auto n : names) Text(n);
        for (auto n : names) U8(TypeOf(n));
        for (auto n : names) {
            if (n == "levels") Text("KESTRELBAY.StrideKit.LevelData[]").I32(lib);
            else if (n == "stars" || n == "locked" || n == "isThisModeLocked") U8(1);
            else if (n == "time") U8(11);
            else if (TypeOf(n) == 0) U8(8);
        }
        return I32(lib);
    }
    Stream& String(std::int32_t id, std::string_view s) { return U8(6).I32(id).Text(s); }
    Stream& Ref(std::int32_t id) { return U8(9).I32(id); }
    Stream& Null() { return U8(10); }
    // The array names library 2, the default id of Library; the elements follow as records of the
    // caller.
    Stream& LevelArray(std::int32_t id, std::int32_t length) {
        return U8(7).I32(id).U8(0).I32(1).I32(length).U8(4).Text("KESTRELBAY.StrideKit.LevelData").I32(2);
    }
    Stream& Bools(std::int32_t id, std::initializer_list<int> flags) {
        U8(15).I32(id).I32(static_cast<std::int32_t>(flags.size())).U8(1);
        for (int f : flags) U8(f);
        return *this;
    }
    Stream& End() { return U8(11); }

    const std::string& bytes() const { return m_b; }
    operator std::string() const { return m_b; }

private:
    // The member's name alone picks its type code. An unlisted name such as coins gets 0, and then
    // 8 as extra data in Class, so a new string member must be listed here.
    static int TypeOf(std::string_view n) {
        if (n == "levels") return 4;
        if (n == "ModeName" || n == "createdAt" || n == "updatedAt") return 1;
        if (n == "stars") return 7;
        return 0;
    }
    std::string m_b;
};

}  // namespace save_test
