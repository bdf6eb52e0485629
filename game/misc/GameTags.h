/*
 * Keeps tag spellings in one place as compile-time C strings, so that components such as Buoyancy,
 * Checkpoint and Collectable pass the same text to CompareTag. A string edited here stops matching
 * objects still authored with the old tag.
 */
#pragma once
// Tag strings compared with a scene object's tag.

namespace KESTRELBAY::StrideKit {

struct GameTags {
    static constexpr const char* Player = "Player";
    static constexpr const char* Enemy = "Enemy";
    static constexpr const char* Hazard = "Hazard";
    static constexpr const char* Platform = "Platform";
    static constexpr const char* Pole = "Pole";
    static constexpr const char* Panel = "Panel";
    static constexpr const char* Spring = "Spring";
    static constexpr const char* SurfaceGrass = "Surface/Grass";
    static constexpr const char* SurfaceWood = "Surface/Wood";
    static constexpr const char* SurfaceMetal = "Surface/Metal";
    static constexpr const char* VolumeWater = "Volume/Water";
    static constexpr const char* Optimizer = "Optimizer";
};

}  // namespace KESTRELBAY::StrideKit
