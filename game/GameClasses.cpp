// Every component, settings-asset and state class of the game, in one list: the scene loader,
// `stride validate`, authored bindings and state lists find a class here by its name. A new class is added
// here once; nothing registers itself.

#include "game/GameClasses.h"

#include "engine/assets/Schema.h"
#include "game/entity/StateClassRegistry.h"

#include "game/ads/AdsManager.h"
#include "game/ads/AppOpenAdManager.h"
#include "game/ads/AutoClose.h"
#include "game/ads/BannerHolder.h"
#include "game/ads/ConstentAds.h"
#include "game/ads/DisplayAds.h"
#include "game/ads/InHouseAd.h"
#include "game/ads/TestAdOverlay.h"
#include "game/analytics/Analytics.h"
#include "game/analytics/Ember_Analytics.h"
#include "game/analytics/Events.h"
#include "game/analytics/GameAnalyticsManager.h"
#include "game/analytics/NimboAnalytics.h"
#include "game/assist/AssistApplier.h"
#include "game/camera/CameraShakeSimple.h"
#include "game/camera/CameraTriggers.h"
#include "game/camera/FollowPlayer.h"
#include "game/camera/NimboCameraEvent.h"
#include "game/camera/OnAreaDetection.h"
#include "game/camera/PerlinCameraShake.h"
#include "game/camera/PlayerCamera.h"
#include "game/camera/ShakeableTransform.h"
#include "game/enemy/Enemy.h"
#include "game/enemy/EnemyAnimator.h"
#include "game/enemy/EnemyAudio.h"
#include "game/enemy/EnemyStateManager.h"
#include "game/enemy/EnemyStats.h"
#include "game/enemy/EnemyStatsManager.h"
#include "game/enemy/states/FollowEnemyState.h"
#include "game/enemy/states/IdleEnemyState.h"
#include "game/enemy/states/WaypointEnemyState.h"
#include "game/entity/Entity.h"
#include "game/entity/EntityStateManager.h"
#include "game/entity/EntityStateManagerListener.h"
#include "game/flow/Game.h"
#include "game/flow/GameLevelManager.h"
#include "game/flow/GameSaver.h"
#include "game/flow/GenericObject.h"
#include "game/flow/GlobalVaribles.h"
#include "game/flow/Level.h"
#include "game/flow/LevelController.h"
#include "game/flow/LevelEndTrigger.h"
#include "game/flow/LevelHolder.h"
#include "game/flow/LevelReference.h"
#include "game/flow/LevelScore.h"
#include "game/flow/LevelStarter.h"
#include "game/ghost/GhostPlayer.h"
#include "game/ghost/GhostRace.h"
#include "game/ghost/GhostRecorder.h"
#include "game/misc/Health.h"
#include "game/misc/Spinner.h"
#include "game/objects/Breakable.h"
#include "game/objects/Buoyancy.h"
#include "game/objects/Checkpoint.h"
#include "game/objects/CheckpointLook.h"
#include "game/objects/Collectable.h"
#include "game/objects/EntityHitbox.h"
#include "game/objects/EntityVolumeEffector.h"
#include "game/objects/Flash.h"
#include "game/objects/GravityField.h"
#include "game/objects/FallingPlatform.h"
#include "game/objects/Floater.h"
#include "game/objects/GridPlatform.h"
#include "game/objects/Hazard.h"
#include "game/objects/HitFlash.h"
#include "game/objects/ItemBox.h"
#include "game/objects/KillZone.h"
#include "game/objects/Mover.h"
#include "game/objects/Panel.h"
#include "game/objects/Pickable.h"
#include "game/objects/Pole.h"
#include "game/objects/Portal.h"
#include "game/objects/Rotator.h"
#include "game/objects/Sign.h"
#include "game/objects/Spring.h"
#include "game/objects/Star.h"
#include "game/objects/Volume.h"
#include "game/objects/Toggle.h"
#include "game/player/Player.h"
#include "game/player/PlayerInputManager.h"
#include "game/player/PlayerStateManager.h"
#include "game/player/PlayerStats.h"
#include "game/player/PlayerStatsManager.h"
#include "game/player/states/AirDivePlayerState.h"
#include "game/player/states/BackflipPlayerState.h"
#include "game/player/states/BrakePlayerState.h"
#include "game/player/states/CrawlingPlayerState.h"
#include "game/player/states/CrouchPlayerState.h"
#include "game/player/states/DiePlayerState.h"
#include "game/player/states/FallPlayerState.h"
#include "game/player/states/HurtPlayerState.h"
#include "game/player/states/IdlePlayerState.h"
#include "game/player/states/LedgeClimbingPlayerState.h"
#include "game/player/states/LedgeHangingPlayerState.h"
#include "game/player/states/PoleClimbingPlayerState.h"
#include "game/player/states/SpinPlayerState.h"
#include "game/player/states/StompPlayerState.h"
#include "game/player/states/SwimPlayerState.h"
#include "game/player/states/WalkPlayerState.h"
#include "game/player/states/WallDragPlayerState.h"
#include "game/presentation/PlayerAnimator.h"
#include "game/presentation/PlayerAudio.h"
#include "game/presentation/PlayerController.h"
#include "game/presentation/PlayerEventListener.h"
#include "game/presentation/PlayerFootsteps.h"
#include "game/presentation/PlayerLean.h"
#include "game/presentation/PlayerLevelPause.h"
#include "game/presentation/PlayerParticles.h"
#include "game/presentation/PlayerSpinTrail.h"
#include "game/setpieces/AnimationScenarist.h"
#include "game/setpieces/BriskRotator.h"
#include "game/setpieces/DeleteChild.h"
#include "game/setpieces/KitPrefabVariator.h"
#include "game/setpieces/ProjectilesThrower.h"
#include "game/setpieces/WaterAnimating.h"
#include "game/tutorial/LevelsStepTrigger.h"
#include "game/tutorial/TutorialHint.h"
#include "game/tutorial/TutorialTriggerListner.h"
#include "game/tutorial/TutorialTriggers.h"
#include "game/waypoint/MovingPlatform.h"
#include "game/waypoint/WaypointManager.h"
#include "game/flow/Fader.h"
#include "game/flow/GameController.h"
#include "game/flow/GameLoader.h"
#include "game/flow/LevelFailed.h"
#include "game/flow/LevelFinisher.h"
#include "game/flow/LevelPauser.h"
#include "game/flow/LevelRespawner.h"
#include "game/flow/MobileRig.h"
#include "game/flow/OutsidePages.h"
#include "game/flow/Splash.h"
#include "game/sfx/AudioSetting.h"
#include "game/sfx/MusicSetting.h"
#include "game/sfx/SfxSetting.h"
#include "game/sfx/SfxViewController.h"
#include "game/ui/HUD.h"
#include "game/ui/UIAnimator.h"
#include "game/ui/UIControls.h"
#include "game/ui/UIFocusKeeper.h"
#include "game/ui/UIHorizontalAutoScroll.h"
#include "game/ui/UILevelCard.h"
#include "game/ui/UILevelList.h"
#include "game/ui/UIMenuScreens.h"
#include "game/ui/UIPulse.h"
#include "game/ui/UISaveCard.h"
#include "game/ui/UISaveList.h"
#include "game/ui/UISettings.h"

// Fills the registry folder by folder, then sets the execution order of two components. The kind
// of class decides the call: RegisterComponent, RegisterAsset, RegisterAbstract or, for states,
// the free function RegisterStateClass. The type comes from the template argument and the lookup
// key from the string, and the compiler does not compare the two, so a mistyped key still builds
// and leaves the class unfound under its real name. Renaming a C++ class needs no new key, while
// changing a key cuts off data that carries the old one.
void RegisterGameClasses() {
    // The flag lasts for the whole run and is a plain bool without a lock, so the first call has
    // to be finished before another thread makes one.
    static bool registered = false;
    if (registered) return;
    // Set before the first registration, so a call made from inside one of them would return at
    // once instead of starting the list again. For the same reason a first call cut short by an
    // exception is not resumed by the next one.
    registered = true;
    using namespace KESTRELBAY::StrideKit;
    // A reference rather than a copy, because the entries must stay in the shared registry after
    // this function returns. The RegisterStateClass calls below do not go through r.
    engine::Registry& r = engine::Registry::Get();

    // camera/
    r.RegisterComponent<CameraShakeSimple>("CameraShakeSimple");
    r.RegisterComponent<CameraTriggers>("CameraTriggers");
    r.RegisterComponent<FollowPlayer>("FollowPlayer");
    // This class and the next are registered as assets although they stand among components. The
    // kind has to match what the class is, so check its header before copying a neighbouring line
    // for a new class.
    r.RegisterAsset<NimboCameraEvent>("NimboCameraEvent");
    r.RegisterAsset<OnAreaDetection>("OnAreaDetection");
    r.RegisterComponent<PerlinCameraShake>("PerlinCameraShake");
    r.RegisterComponent<PlayerCamera>("PlayerCamera");
    r.RegisterComponent<ShakeableTransform>("ShakeableTransform");

    // enemy/
    r.RegisterComponent<Enemy>("Enemy");
    r.RegisterComponent<EnemyAnimator>("EnemyAnimator");
    r.RegisterComponent<EnemyAudio>("EnemyAudio");
    r.RegisterComponent<EnemyStateManager>("EnemyStateManager");
    // The stats pair is split by kind: EnemyStats is an asset and EnemyStatsManager a component.
    // PlayerStats and PlayerStatsManager below follow the same split.
    r.RegisterAsset<EnemyStats>("EnemyStats");
    r.RegisterComponent<EnemyStatsManager>("EnemyStatsManager");
    // State classes are looked up by the names in state lists, so the key must equal the text
    // written there, letter for letter. A new enemy state needs its include above and a line here,
    // or a list that names it finds no class.
    RegisterStateClass<FollowEnemyState>("FollowEnemyState");
    RegisterStateClass<IdleEnemyState>("IdleEnemyState");
    RegisterStateClass<WaypointEnemyState>("WaypointEnemyState");

    // entity/
    r.RegisterAbstract<Entity<>>("Entity");
    // Abstract: scenes add a concrete manager; the base class name reaches it in prefab overrides.
    r.RegisterAbstract<EntityStateManager<>>("EntityStateManager");
    // Unlike the two templates above, which are registered as abstract under keys without the
    // angle brackets, this is an ordinary component.
    r.RegisterComponent<EntityStateManagerListener>("EntityStateManagerListener");

    // flow/
    r.RegisterComponent<Game>("Game");
    r.RegisterComponent<GameLevelManager>("GameLevelManager");
    r.RegisterComponent<GameSaver>("GameSaver");
    r.RegisterAsset<GenericObject>("GenericObject");
    // The spelling of this key follows the class name. Correcting it in the string alone would
    // break the lookup for data that says GlobalVaribles. AdsManager holds a reference to this
    // asset and writes the quality tier, the first-session flag and its try counter into it.
    r.RegisterAsset<GlobalVaribles>("GlobalVaribles");
    r.RegisterComponent<Level>("Level");
    r.RegisterComponent<LevelController>("LevelController");
    r.RegisterComponent<LevelEndTrigger>("LevelEndTrigger");
    // An asset between components. LevelReference on the next line is a component despite the
    // similar name, so the two calls are not interchangeable.
    r.RegisterAsset<LevelHolder>("LevelHolder");
    r.RegisterComponent<LevelReference>("LevelReference");
    r.RegisterComponent<LevelScore>("LevelScore");
    r.RegisterComponent<LevelStarter>("LevelStarter");
    r.RegisterComponent<Fader>("Fader");
    r.RegisterComponent<GameController>("GameController");
    r.RegisterComponent<GameLoader>("GameLoader");
    r.RegisterComponent<LevelFailed>("LevelFailed");
    // AdsFlowHooks::SkipLevel reaches this component through LevelFinisher::instance(), not
    // through the key, and does nothing when there is no instance.
    r.RegisterComponent<LevelFinisher>("LevelFinisher");
    r.RegisterComponent<LevelPauser>("LevelPauser");
    r.RegisterComponent<LevelRespawner>("LevelRespawner");
    r.RegisterComponent<MobileRig>("MobileRig");
    // The last asset of this folder; the lines around it register components.
    r.RegisterAsset<OutsidePages>("OutsidePages");
    r.RegisterComponent<Splash>("Splash");

    // sfx/
    r.RegisterComponent<Audio>("Audio");
    // Audio, registered just above, has no header of its own name in the include list, so its
    // declaration arrives through one of the other headers. Dropping an include that looks
    // unneeded can therefore break that line.
    r.RegisterComponent<AudioSetting>("AudioSetting");
    r.RegisterComponent<MusicSetting>("MusicSetting");
    r.RegisterComponent<SfxSetting>("SfxSetting");
    r.RegisterComponent<SfxViewController>("SfxViewController");

    // ui/
    r.RegisterComponent<HUD>("HUD");
    r.RegisterComponent<UIAnimator>("UIAnimator");
    r.RegisterComponent<UIControls>("UIControls");
    r.RegisterComponent<UIFocusKeeper>("UIFocusKeeper");
    r.RegisterComponent<UIHorizontalAutoScroll>("UIHorizontalAutoScroll");
    r.RegisterComponent<UILevelCard>("UILevelCard");
    r.RegisterComponent<UILevelList>("UILevelList");
    r.RegisterComponent<UIMenuScreens>("UIMenuScreens");
    r.RegisterComponent<UIPulse>("UIPulse");
    r.RegisterComponent<UISaveCard>("UISaveCard");
    r.RegisterComponent<UISaveList>("UISaveList");
    r.RegisterComponent<UISettings>("UISettings");

    // misc/
    r.RegisterComponent<Health>("Health");
    r.RegisterComponent<Spinner>("Spinner");

    // objects/
    r.RegisterComponent<Breakable>("Breakable");
    r.RegisterComponent<Buoyancy>("Buoyancy");
    r.RegisterComponent<Checkpoint>("Checkpoint");
    r.RegisterComponent<Collectable>("Collectable");
    r.RegisterComponent<EntityHitbox>("EntityHitbox");
    r.RegisterComponent<EntityVolumeEffector>("EntityVolumeEffector");
    // Flash and HitFlash below are two classes with two keys. A lookup goes by the whole name, so
    // neither stands in for the other.
    r.RegisterComponent<Flash>("Flash");
    r.RegisterComponent<GravityField>("GravityField");
    r.RegisterComponent<FallingPlatform>("FallingPlatform");
    r.RegisterComponent<Floater>("Floater");
    r.RegisterComponent<GridPlatform>("GridPlatform");
    r.RegisterComponent<Hazard>("Hazard");
    r.RegisterComponent<HitFlash>("HitFlash");
    r.RegisterComponent<ItemBox>("ItemBox");
    r.RegisterComponent<KillZone>("KillZone");
    r.RegisterComponent<Mover>("Mover");
    r.RegisterComponent<Panel>("Panel");
    r.RegisterComponent<Pickable>("Pickable");
    r.RegisterComponent<Pole>("Pole");
    r.RegisterComponent<Portal>("Portal");
    // The unqualified name cannot mean QVS::BRISKSET::Rotator, because the using directive above
    // opens only KESTRELBAY::StrideKit. This class owns the short key "Rotator"; the other one is
    // registered further down under a longer key. Opening the QVS::BRISKSET namespace in this
    // function as well could make this line ambiguous.
    r.RegisterComponent<Rotator>("Rotator");
    r.RegisterComponent<Sign>("Sign");
    r.RegisterComponent<Spring>("Spring");
    r.RegisterComponent<Star>("Star");
    r.RegisterComponent<Volume>("Volume");
    r.RegisterComponent<Toggle>("Toggle");
    r.RegisterComponent<CheckpointLook>("CheckpointLook");

    // player/
    r.RegisterComponent<Player>("Player");
    r.RegisterComponent<PlayerInputManager>("PlayerInputManager");
    r.RegisterComponent<PlayerStateManager>("PlayerStateManager");
    // The only asset of the player folder. Registering it as a component would file it under the
    // wrong kind, although the key stayed the same.
    r.RegisterAsset<PlayerStats>("PlayerStats");
    r.RegisterComponent<PlayerStatsManager>("PlayerStatsManager");
    // The player's states follow, registered in the same way as the enemy's. The owner is part of
    // each name, which keeps the keys apart: "IdlePlayerState" here and "IdleEnemyState" above can
    // both exist, while a bare "Idle" would not tell them apart.
    RegisterStateClass<AirDivePlayerState>("AirDivePlayerState");
    RegisterStateClass<BackflipPlayerState>("BackflipPlayerState");
    RegisterStateClass<BrakePlayerState>("BrakePlayerState");
    RegisterStateClass<CrawlingPlayerState>("CrawlingPlayerState");
    RegisterStateClass<CrouchPlayerState>("CrouchPlayerState");
    RegisterStateClass<DiePlayerState>("DiePlayerState");
    RegisterStateClass<FallPlayerState>("FallPlayerState");
    RegisterStateClass<HurtPlayerState>("HurtPlayerState");
    RegisterStateClass<IdlePlayerState>("IdlePlayerState");
    RegisterStateClass<LedgeClimbingPlayerState>("LedgeClimbingPlayerState");
    RegisterStateClass<LedgeHangingPlayerState>("LedgeHangingPlayerState");
    RegisterStateClass<PoleClimbingPlayerState>("PoleClimbingPlayerState");
    RegisterStateClass<SpinPlayerState>("SpinPlayerState");
    RegisterStateClass<StompPlayerState>("StompPlayerState");
    RegisterStateClass<SwimPlayerState>("SwimPlayerState");
    RegisterStateClass<WalkPlayerState>("WalkPlayerState");
    RegisterStateClass<WallDragPlayerState>("WallDragPlayerState");

    // presentation/
    r.RegisterComponent<PlayerAnimator>("PlayerAnimator");
    r.RegisterComponent<PlayerAudio>("PlayerAudio");
    r.RegisterComponent<PlayerController>("PlayerController");
    r.RegisterComponent<PlayerEventListener>("PlayerEventListener");
    // This key appears again at the end of the function, where the component gets execution order
    // 200. That call finds the class by string and not by type, so change both strings together;
    // the compiler will not notice when they differ.
    r.RegisterComponent<PlayerFootsteps>("PlayerFootsteps");
    r.RegisterComponent<PlayerLean>("PlayerLean");
    r.RegisterComponent<PlayerLevelPause>("PlayerLevelPause");
    r.RegisterComponent<PlayerParticles>("PlayerParticles");
    r.RegisterComponent<PlayerSpinTrail>("PlayerSpinTrail");

    // ads/
    r.RegisterComponent<AdsManager>("AdsManager");
    // Only the class key is given here. The authored fields and callable operations of AdsManager
    // are named in its own Describe, so a new field or operation of that class needs no change in
    // this list.
    r.RegisterComponent<AppOpenAdManager>("AppOpenAdManager");
    r.RegisterComponent<AutoClose>("AutoClose");
    r.RegisterComponent<BannerHolder>("BannerHolder");
    // The key repeats the spelling of the class, as data must too. The same goes for
    // TutorialTriggerListner below.
    r.RegisterComponent<ConstentAds>("ConstentAds");
    r.RegisterComponent<DisplayAds>("DisplayAds");
    r.RegisterComponent<InHouseAd>("InHouseAd");
    r.RegisterComponent<TestAdOverlay>("TestAdOverlay");

    // analytics/
    r.RegisterComponent<Analytics>("Analytics");
    r.RegisterComponent<Ember_Analytics>("Ember_Analytics");
    r.RegisterComponent<Events>("Events");
    // AdsManager sends its skip-level event through GameAnalyticsManager::Instance and leaves the
    // event out when no instance exists, so a scene without this component still grants the
    // reward.
    r.RegisterComponent<GameAnalyticsManager>("GameAnalyticsManager");
    r.RegisterComponent<NimboAnalytics>("NimboAnalytics");

    // setpieces/ (the spinner by its qualified name: the framework's platform Rotator is another class)
    r.RegisterComponent<QVS::BRISKSET::AnimationScenarist>("AnimationScenarist");
    r.RegisterComponent<DeleteChild>("DeleteChild");
    r.RegisterComponent<KitPrefabVariator>("KitPrefabVariator");
    r.RegisterComponent<ProjectilesThrower>("ProjectilesThrower");
    // The key carries the namespace, written with dots, because "Rotator" is already taken in the
    // objects group. AnimationScenarist comes from the same namespace but has no rival, so its key
    // is the short name. Data that wants this class must use the full "QVS.BRISKSET.Rotator"; the
    // short key leads to the platform class.
    r.RegisterComponent<QVS::BRISKSET::Rotator>("QVS.BRISKSET.Rotator");
    r.RegisterComponent<WaterAnimating>("WaterAnimating");

    // tutorial/
    r.RegisterComponent<LevelsStepTrigger>("LevelsStepTrigger");
    r.RegisterComponent<TutorialHint>("TutorialHint");
    r.RegisterComponent<TutorialTriggerListner>("TutorialTriggerListner");
    r.RegisterComponent<TutorialTriggers>("TutorialTriggers");
    // waypoint/
    r.RegisterComponent<MovingPlatform>("MovingPlatform");
    // The waypoint classes are components, whereas WaypointEnemyState, in spite of its name, is a
    // state and is registered with the enemy.
    r.RegisterComponent<WaypointManager>("WaypointManager");

    // assist/
    r.RegisterComponent<AssistApplier>("AssistApplier");

    // ghost/
    r.RegisterComponent<GhostPlayer>("GhostPlayer");
    r.RegisterComponent<GhostRace>("GhostRace");
    // The key is used once more in the last call of this function, which takes the order from
    // GhostRecorder::k_executionOrder. The number therefore lives in the class and only the string
    // has to be kept equal here.
    r.RegisterComponent<GhostRecorder>("GhostRecorder");

    // After the player's own update, so the ground hit read here is this frame's (a ground destroyed last
    // frame is gone from it by then).
    r.SetExecutionOrder("PlayerFootsteps", 200);
    // After everything that poses the character, so a recorded frame holds what the frame showed.
    r.SetExecutionOrder("GhostRecorder", GhostRecorder::k_executionOrder);
}
