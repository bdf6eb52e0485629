#pragma once
// Plain values the mobile ad network's calls take and give: requests, sizes, positions, errors,
// response descriptions and rewards.

#include <string>

namespace engine {

// A plain request: no keywords, no extras.
struct AdRequest {};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// In density-independent units; the network turns them into pixels for the screen.
struct AdSize {
    int width = 320;
    int height = 50;
    static constexpr AdSize Banner() { return {320, 50}; }
};

struct AdError {
    int code = 0;
    std::string domain = "stand-in";
    std::string message;
    std::string GetMessage() const { return message; }
    // "Code: 3, Domain: stand-in, Message: No fill"
    std::string ToString() const;
};

// The network's account of the ad it served; empty for an ad that never loaded.
struct ResponseInfo {
    std::string responseId;
    std::string adUnitId;
    bool testAd = false;
    bool empty() const { return responseId.empty(); }
    std::string ToString() const;
};

struct Reward {
    std::string type = "reward";
    double amount = 1;
};

namespace AdErrorCode {
inline constexpr int k_internal = 0;
inline constexpr int k_invalidRequest = 1;
inline constexpr int k_network = 2;
inline constexpr int k_noFill = 3;
inline constexpr int k_notInitialized = 4;
inline constexpr int k_alreadyUsed = 5;
inline constexpr int k_showFailed = 6;
inline constexpr int k_anotherAdShowing = 7;
}  // namespace AdErrorCode

}  // namespace engine
