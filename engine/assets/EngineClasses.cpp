// Every component and settings-asset class of the engine, in one list: the scene loader, `stride validate`
// and authored bindings find a class here by its name. Registered when the registry is first used.

#include "engine/assets/EngineClasses.h"

#include "engine/assets/Schema.h"

#include "engine/anim/Animator.h"
#include "engine/anim/ProceduralPose.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraNoise.h"
#include "engine/camera/FramingTransposer.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Billboard.h"
#include "engine/render/Camera.h"
#include "engine/render/GeneratedTexture.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/OnScreenControl.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

// Ties each class to the name used for it in authored JSON; changing a string here breaks the
// files that use it. The call chosen matters, as readers check the kind: LoadJsonAsset creates
// only classes of kind Asset that are not abstract, and the execution order table accepts only
// kind Component. Use `r` here, not Registry::Get(), which is what runs this function.
void RegisterEngineClasses(Registry& r) {
    // anim/
    r.RegisterComponent<engine::Animator>("Animator");
    r.RegisterComponent<engine::ProceduralPose>("ProceduralPose");

    // audio/
    r.RegisterComponent<engine::AudioListener>("AudioListener");
    r.RegisterComponent<engine::AudioSource>("AudioSource");

    // camera/
    r.RegisterComponent<engine::CameraBrain>("CameraBrain");
    r.RegisterComponent<CameraNoise>("CameraNoise");
    r.RegisterComponent<FramingTransposer>("FramingTransposer");
    r.RegisterComponent<engine::VirtualCamera>("VirtualCamera");

    // physics/
    r.RegisterComponent<engine::CharacterController>("CharacterController");
    // An abstract class can be looked up by name but not created. A binding may give "Collider" as
    // its component and reach whichever component IsA Collider.
    r.RegisterAbstract<engine::Collider>("Collider");
    r.RegisterComponent<engine::BoxCollider>("BoxCollider");
    r.RegisterComponent<engine::SphereCollider>("SphereCollider");
    r.RegisterComponent<engine::CapsuleCollider>("CapsuleCollider");
    r.RegisterComponent<engine::MeshCollider>("MeshCollider");
    r.RegisterComponent<engine::Rigidbody>("Rigidbody");

    // render/
    r.RegisterComponent<engine::Camera>("Camera");
    r.RegisterComponent<engine::Light>("Light");
    // Has no entry in the loader table of AssetDatabase, so a file of type "Material" is created
    // through this registration and filled from its described fields.
    r.RegisterAsset<engine::Material>("Material");
    r.RegisterComponent<MeshRenderer>("MeshRenderer");
    r.RegisterComponent<ParticleSystem>("ParticleSystem");
    r.RegisterComponent<engine::RenderSettings>("RenderSettings");
    r.RegisterComponent<engine::TrailRenderer>("TrailRenderer");
    r.RegisterComponent<Billboard>("Billboard");
    // Also listed in that loader table, which is asked first, so files of this type go to
    // LoadGeneratedTextureFile and not through the general field reader.
    r.RegisterAsset<GeneratedTexture>("GeneratedTexture");

    // ui/
    r.RegisterComponent<engine::Button>("Button");
    r.RegisterComponent<engine::Canvas>("Canvas");
    r.RegisterComponent<engine::CanvasGroup>("CanvasGroup");
    r.RegisterComponent<engine::EventSystem>("EventSystem");
    r.RegisterComponent<engine::HorizontalLayoutGroup>("HorizontalLayoutGroup");
    r.RegisterAbstract<engine::Graphic>("Graphic");
    r.RegisterComponent<engine::Image>("Image");
    // Only the base of the on-screen controls; the button and the stick below are the ones a file
    // can create.
    r.RegisterAbstract<engine::OnScreenControl>("OnScreenControl");
    r.RegisterComponent<engine::OnScreenButton>("OnScreenButton");
    r.RegisterComponent<engine::OnScreenStick>("OnScreenStick");
    r.RegisterComponent<RectTransform>("RectTransform");
    r.RegisterComponent<engine::Scrollbar>("Scrollbar");
    r.RegisterComponent<engine::ScrollRect>("ScrollRect");
    r.RegisterComponent<engine::Text>("Text");

    // Late in the frame by default; the authored execution order table may still move them.
    r.SetExecutionOrder("Animator", Animator::k_executionOrder);
    // Classes are named by the strings registered above, which the compiler cannot check, so keep
    // the two in step. The numbers live in the classes themselves.
    r.SetExecutionOrder("ProceduralPose", ProceduralPose::k_executionOrder);
    r.SetExecutionOrder("EventSystem", EventSystem::k_executionOrder);
}

}  // namespace engine
