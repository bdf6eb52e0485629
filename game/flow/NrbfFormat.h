#pragma once
// The binary form of a save slot: the GameData object graph as an NRBF record stream (the binary
// remoting format), written and read by our own code for exactly the two record classes.
//
// Written layout (the same bytes the runtime's own binary formatter produces for these classes):
//   header (root 1) · library 2 (k_libraryName) · GameData 1 with its seven typed members and values
//   (strings inline, `levels` by reference) · the LevelData[] array · each LevelData (the first with
//   its class record, the others by metadata id) · each star array (bool[]) · end record.
//
// The reader is strict and bounded: it builds only KESTRELBAY.StrideKit.GameData and
// KESTRELBAY.StrideKit.LevelData, strings, 32-bit integers, floats, booleans and arrays of them; it
// never trusts a declared length beyond the bytes left; it rejects any other class or record type,
// members of another name or type, duplicate ids, references to missing objects, cycles, objects
// referenced twice or not at all, and bytes after the end record, each with a reason.

#include "game/flow/GameData.h"

#include <string>
#include <string_view>

namespace KESTRELBAY::StrideKit {

inline constexpr const char* k_libraryName = "StrideKit, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
inline constexpr const char* k_gameDataClass = "KESTRELBAY.StrideKit.GameData";
inline constexpr const char* k_levelDataClass = "KESTRELBAY.StrideKit.LevelData";

std::string WriteGameDataNrbf(const GameData& data);
// The same bytes into `bytes`, whose room is reused.
void WriteGameDataNrbf(const GameData& data, std::string& bytes);
GameDataRead ReadGameDataNrbf(std::string_view bytes);

}  // namespace KESTRELBAY::StrideKit
