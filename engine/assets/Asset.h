#pragma once
// The base of every asset: an object loaded from a file under the asset root, once per path, and shared
// by everything that refers to it (AssetDatabase loads them).

#include "engine/core/Object.h"

#include <string>

namespace engine {

class Asset : public Object {
public:
    // Path relative to the asset root, with forward slashes ("settings/PlayerStats.json").
    const std::string& path() const { return m_path; }

private:
    friend class AssetDatabase;
    std::string m_path;
};

}  // namespace engine
