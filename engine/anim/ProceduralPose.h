#pragma once
// Poses a model built of primitives from its animator: the pose named by the current state (blended
// into the next one during a cross-fade) moves the body and limb transforms, so a player can read
// what the character does: a bob when idle, swinging limbs and a forward lean when walking, a stretch
// when jumping, a squash on landing, a turn when spinning, a flip, a dive.
//
// Poses are applied on top of whatever the transforms hold (the change since the last frame is
// undone first), so code that moves the same transforms (a player moving its skin on a ledge) keeps
// working. Runs after the animator in the late update.
//
// Known poses: Idle, Walk, Brake, Crouch, Crawl, Jump, DoubleJump, Fall, Land, Spin, AirDive, Stomp,
// Backflip, Hurt, Die, LedgeHang, LedgeClimb, PoleClimb, WallDrag, Swim. Any other pose is neutral.

#include "engine/anim/Animator.h"
#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <array>
#include <string>
#include <string_view>

namespace engine {

class ProceduralPose : public Component {
public:
    Ref<Animator> animator;       // none: the animator on this object or above it
    Ref<Transform> body;          // what leans, squashes, spins and bobs (a child of the character)
    Ref<Transform> head;
    Ref<Transform> leftArm, rightArm, leftLeg, rightLeg;  // swung about their local X axis
    std::string lateralSpeedParameter = "Lateral Speed";
    std::string verticalSpeedParameter = "Vertical Speed";
    float runSpeed = 8.f;         // lateral speed of the fullest lean and swing
    float strideLength = 1.25f;   // distance of one step
    float bobHeight = 0.05f;
    float leanAngle = 12.f;
    float limbSwing = 40.f;
    float squash = 0.3f;          // how much landing flattens the body
    float spinSpeed = 1080.f;     // degrees per second of the spin pose

    static constexpr int k_executionOrder = Animator::k_executionOrder + 100;

    static void Describe(Schema<ProceduralPose>& s);

    // One pose: where the body goes relative to its rest (offset, Euler degrees, scale) and how far
    // the limbs turn (degrees about X; arms also spread about Z).
    struct Pose {
        Vector3 offset;
        Vector3 euler;
        Vector3 scale = Vector3::one();
        float leftArm = 0.f, rightArm = 0.f, leftLeg = 0.f, rightLeg = 0.f, armSpread = 0.f, headPitch = 0.f;
    };
    // What a pose looks like `seconds` into its state, at a walk phase (radians) and speeds.
    Pose Evaluate(std::string_view pose, float seconds, float normalizedTime, float phase, float lateralSpeed,
                  float verticalSpeed) const;
    static Pose Blend(const Pose& a, const Pose& b, float t);

    const Pose& applied() const { return m_applied; }

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    void Apply(const Pose& p);

    Pose m_applied;
    // Rotations last added to body, head, left arm, right arm, left leg, right leg.
    Quaternion m_added[6] = {Quaternion::identity(), Quaternion::identity(), Quaternion::identity(),
                             Quaternion::identity(), Quaternion::identity(), Quaternion::identity()};
    float m_phase = 0.f;
    int m_lateralHash = 0, m_verticalHash = 0;
    bool m_warned = false;
};

}  // namespace engine
