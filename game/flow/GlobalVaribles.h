#pragma once
// Shared settings of the ad and session flow, one asset referenced by the ad manager. Most of its
// fields are declared for authoring only; the ones that operations use are marked.

#include "engine/assets/Asset.h"
#include "engine/assets/SchemaFwd.h"

#include <string>
#include <utility>
#include <vector>

enum class GameState : int { Pause = 0, Fail = 1, Complete = 2, Home = 3, GamePlay = 4 };
enum class BtnFlow : int { Nil = 0, Restart = 1, Home = 2, Next = 3 };
enum class Scenes : int { Splash = 0, Home = 1, Gameplay = 2 };
enum class MyQualitySettings : int { Low = 0, Medium = 1, High = 2 };

class GlobalVaribles : public engine::Asset {
public:
    enum class Modes : int { Easy = 0, Medium = 1, Hard = 2, Arcade = 3 };

    MyQualitySettings _quality = MyQualitySettings::Low;  // used: chosen by the ad manager's quality set-up
    int adTry = 0;                                        // used: 0 when the ad manager is created
    int rewardNumber = 0;                                 // used: which reward a rewarded video grants (1 = skip)
    int Scene = 0;                                        // used: 0 when the ad manager starts
    bool isFirstSession = false;                          // used: the first run of the app

    GameState gameState = GameState::Pause;
    BtnFlow btnFlow = BtnFlow::Nil;
    Scenes ActiveScene = Scenes::Splash;
    int BackTry = 0;
    bool loadingad = false;
    int weather = 0;
    int Mode = 0;
    Modes _mode = Modes::Easy;
    int CurrentLevel = 0;
    bool IsTutorial = false;
    int VersionCode = 0;

    static void Describe(engine::Schema<GlobalVaribles>& s);
};

template <>
struct engine::EnumTraits<MyQualitySettings> {
    static const std::vector<std::pair<const char*, MyQualitySettings>>& entries() {
        static const std::vector<std::pair<const char*, MyQualitySettings>> e = {
            {"Low", MyQualitySettings::Low}, {"Medium", MyQualitySettings::Medium}, {"High", MyQualitySettings::High}};
        return e;
    }
};
