#pragma once
// One problem found in an asset file: the file, where in it (a JSON pointer) and what is wrong.

#include <string>

namespace engine {

struct AssetError {
    std::string file;
    std::string path;  // JSON pointer, "" for the whole file
    std::string message;
    std::string ToString() const { return file + ": " + (path.empty() ? "/" : path) + ": " + message; }
};

}  // namespace engine
