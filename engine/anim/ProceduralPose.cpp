/*
 * Turns the animator's current state into body and limb offsets each frame. Evaluate computes a
 * pose from its name, times, speeds and walk phase without touching any transform, and Blend mixes
 * two such poses during a cross-fade. LateUpdate advances the phase, evaluates, blends and passes
 * the result to Apply, which is where the transforms are written. Apply works by difference:
 * m_applied and m_added record what was last added, so they must change together with the
 * transforms. Start must run before the first LateUpdate, because it resolves the animator and the
 * parameter hashes.
 */
#include "engine/anim/ProceduralPose.h"

#include "engine/assets/Schema.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Registers the public settings under their field names. The phase, the hashes and the record of
// what was applied are runtime state and are left out.
void ProceduralPose::Describe(Schema<ProceduralPose>& s) {
    s.Field("animator", &ProceduralPose::animator);
    s.Field("body", &ProceduralPose::body);
    s.Field("head", &ProceduralPose::head);
    s.Field("leftArm", &ProceduralPose::leftArm);
    s.Field("rightArm", &ProceduralPose::rightArm);
    s.Field("leftLeg", &ProceduralPose::leftLeg);
    s.Field("rightLeg", &ProceduralPose::rightLeg);
    s.Field("lateralSpeedParameter", &ProceduralPose::lateralSpeedParameter);
    s.Field("verticalSpeedParameter", &ProceduralPose::verticalSpeedParameter);
    s.Field("runSpeed", &ProceduralPose::runSpeed);
    s.Field("strideLength", &ProceduralPose::strideLength);
    s.Field("bobHeight", &ProceduralPose::bobHeight);
    s.Field("leanAngle", &ProceduralPose::leanAngle);
    s.Field("limbSwing", &ProceduralPose::limbSwing);
    s.Field("squash", &ProceduralPose::squash);
    s.Field("spinSpeed", &ProceduralPose::spinSpeed);
}

namespace {
// One full cycle in radians, so `seconds * k_tau * 1.5f` inside a sine swings 1.5 times per
// second.
constexpr float k_tau = 6.28318531f;

// Volume-keeping squash: y by `k`, x and z by 1/sqrt(k).
Vector3 Squash(float k) {
    // The floor keeps the root and the quotient finite and the scale above zero, which Apply
    // relies on when it divides by the last scale. For k = 0.6 the sides become about 1.29, and
    // 0.6 * 1.29 * 1.29 is about 1.
    k = std::max(0.05f, k);
    const float side = 1.f / std::sqrt(k);
    return {side, k, side};
}
}  // namespace

// Names are compared exactly, and a branch sets only the fields it needs, so the others keep their
// neutral defaults. Motions driven by `seconds` have their own pace, while those driven by
// `normalizedTime` stretch with the state.
ProceduralPose::Pose ProceduralPose::Evaluate(std::string_view pose, float seconds, float normalizedTime, float phase,
                                              float lateralSpeed, float verticalSpeed) const {
    Pose p;
    // A negative lateral speed gives 0 here, and so does a runSpeed of zero, which would otherwise
    // be a divisor.
    const float run = runSpeed > 0.f ? Mathf::Clamp01(lateralSpeed / runSpeed) : 0.f;
    const float swing = std::sin(phase);
    // Each arm swings with the opposite leg, as in a natural gait.
    auto walkLimbs = [&](float amount) {
        p.leftArm = swing * amount;
        p.rightArm = -swing * amount;
        p.leftLeg = -swing * amount;
        p.rightLeg = swing * amount;
    };
    if (pose == "Idle") {
        // Breathing: a slow bob and a slight swell.
        const float b = std::sin(seconds * k_tau * 0.6f);
        p.offset.y = b * bobHeight * 0.5f;
        p.scale = Squash(1.f + b * 0.015f);
    } else if (pose == "Walk") {
        // With limbSwing at 40, the swing grows from 14 degrees at a standstill to 40 at runSpeed.
        walkLimbs(limbSwing * (0.35f + 0.65f * run));
        // The absolute value gives two rises per phase cycle, one for each step.
        p.offset.y = std::abs(std::sin(phase)) * bobHeight * (0.5f + run);
        p.euler.x = leanAngle * run;
    } else if (pose == "Brake") {
        p.euler.x = -leanAngle * 1.5f;
        p.leftLeg = p.rightLeg = -25.f;
        p.leftArm = p.rightArm = -30.f;
    } else if (pose == "Crouch") {
        p.scale = Squash(0.6f);
        p.offset.y = -0.2f;
    } else if (pose == "Crawl") {
        walkLimbs(limbSwing * 0.6f);
        p.scale = Squash(0.55f);
        p.offset.y = -0.25f;
        p.euler.x = 20.f;
    } else if (pose == "Jump" || pose == "DoubleJump") {
        // Stretched upwards while rising; a double jump adds a forward flip over its first loop.
        const float rise = Mathf::Clamp01(verticalSpeed / 10.f);
        // Falling clamps `rise` to 0, which leaves the body unstretched. At a vertical speed of 5
        // and squash 0.3, rise is 0.5 and the height factor 1.09.
        p.scale = Squash(1.f + squash * 0.6f * rise);
        p.leftArm = p.rightArm = -150.f * rise;
        p.leftLeg = 20.f;
        p.rightLeg = -30.f;
        // The clamp holds the flip at a full turn, which looks upright, once the first loop is
        // over.
        if (pose == "DoubleJump") p.euler.x = 360.f * Mathf::Clamp01(normalizedTime);
    } else if (pose == "Fall") {
        p.armSpread = 60.f;
        p.leftLeg = 15.f;
        p.rightLeg = -15.f;
        p.scale = Squash(1.f + squash * 0.2f);
    } else if (pose == "Land") {
        // Flattened on touch-down, springing back over the state.
        const float k = 1.f - squash * (1.f - Mathf::Clamp01(normalizedTime));
        p.scale = Squash(k);
        // Lowers the body by half the height it loses: with squash 0.3 it starts at k = 0.7 and
        // 0.15 down, and both return to rest by normalised time 1.
        p.offset.y = -(1.f - k) * 0.5f;
        p.leftArm = p.rightArm = 30.f * (1.f - Mathf::Clamp01(normalizedTime));
    } else if (pose == "Spin") {
        p.euler.y = std::fmod(seconds * spinSpeed, 360.f);
        p.armSpread = 85.f;
    } else if (pose == "AirDive") {
        p.euler.x = 75.f;
        p.leftArm = p.rightArm = -170.f;
        p.scale = Squash(1.f + squash * 0.5f);
    } else if (pose == "Stomp") {
        // A tight flip while hovering, then a straight drop.
        const float flip = std::min(seconds * spinSpeed, 360.f);
        // At 1080 degrees per second the flip lasts a third of a second. After that the angle is
        // 0, and the tucked legs and small scale give way to the stretched drop.
        p.euler.x = flip < 360.f ? flip : 0.f;
        p.scale = Squash(flip < 360.f ? 0.85f : 1.f + squash * 0.5f);
        p.leftLeg = p.rightLeg = flip < 360.f ? -60.f : 0.f;
    } else if (pose == "Backflip") {
        p.euler.x = -360.f * Mathf::Clamp01(normalizedTime);
        p.leftLeg = p.rightLeg = -45.f;
        p.armSpread = 30.f;
    } else if (pose == "Hurt") {
        p.euler.x = -25.f + std::sin(seconds * k_tau * 4.f) * 5.f;
        p.armSpread = 50.f;
        p.headPitch = -20.f;
    } else if (pose == "Die") {
        // The topple takes 0.4 seconds whatever the state's length, then holds.
        const float t = Mathf::Clamp01(seconds / 0.4f);
        p.euler.z = 90.f * t;
        p.offset.y = -0.4f * t;
        p.armSpread = 70.f * t;
    } else if (pose == "LedgeHang") {
        p.leftArm = p.rightArm = -175.f;
        p.euler.z = std::sin(seconds * k_tau * 0.5f) * 3.f;
        p.leftLeg = p.rightLeg = 10.f;
    } else if (pose == "LedgeClimb") {
        const float t = Mathf::Clamp01(normalizedTime);
        // Starts from the arm angle of LedgeHang, so the arms carry on from the hang. The half
        // sine below makes the lean and the leg tuck peak midway and vanish at both ends.
        p.leftArm = p.rightArm = Mathf::Lerp(-175.f, -40.f, t);
        p.euler.x = 30.f * std::sin(t * 3.14159265f);
        p.leftLeg = p.rightLeg = -60.f * std::sin(t * 3.14159265f);
    } else if (pose == "PoleClimb") {
        const float c = std::sin(seconds * k_tau * 1.5f);
        p.leftArm = -150.f + c * 20.f;
        p.rightArm = -150.f - c * 20.f;
        p.leftLeg = -30.f - c * 15.f;
        p.rightLeg = -30.f + c * 15.f;
    } else if (pose == "WallDrag") {
        p.euler.z = -12.f;
        p.leftArm = -160.f;
        p.rightArm = -40.f;
        p.scale = Squash(1.f + squash * 0.2f);
    } else if (pose == "Swim") {
        const float c = std::sin(seconds * k_tau * 1.2f);
        p.euler.x = 60.f;
        p.offset.y = c * bobHeight;
        p.leftArm = -90.f + c * 60.f;
        p.rightArm = -90.f - c * 60.f;
        p.leftLeg = c * 25.f;
        p.rightLeg = -c * 25.f;
    }
    return p;
}

ProceduralPose::Pose ProceduralPose::Blend(const Pose& a, const Pose& b, float t) {
    // Clamping keeps the mixed scale between the two inputs, so it stays positive when both are.
    t = Mathf::Clamp01(t);
    auto mix = [t](float x, float y) { return x + (y - x) * t; };
    auto mix3 = [&](Vector3 x, Vector3 y) { return Vector3{mix(x.x, y.x), mix(x.y, y.y), mix(x.z, y.z)}; };
    Pose p;
    p.offset = mix3(a.offset, b.offset);
    // Angles are mixed as plain degrees per axis, not as rotations: halfway between 90 and 0 is
    // 45.
    p.euler = mix3(a.euler, b.euler);
    p.scale = mix3(a.scale, b.scale);
    p.leftArm = mix(a.leftArm, b.leftArm);
    p.rightArm = mix(a.rightArm, b.rightArm);
    p.leftLeg = mix(a.leftLeg, b.leftLeg);
    p.rightLeg = mix(a.rightLeg, b.rightLeg);
    p.armSpread = mix(a.armSpread, b.armSpread);
    p.headPitch = mix(a.headPitch, b.headPitch);
    return p;
}

void ProceduralPose::Start() {
    // An animator that was assigned beforehand wins; otherwise parents are searched before
    // children.
    if (!animator) animator = Ref<Animator>(GetComponentInParent<Animator>());
    if (!animator) animator = Ref<Animator>(GetComponentInChildren<Animator>());
    // Hashed once here, so changing a parameter name after Start has no effect on the lookups in
    // LateUpdate.
    m_lateralHash = Animator::StringToHash(lateralSpeedParameter);
    m_verticalHash = Animator::StringToHash(verticalSpeedParameter);
}

void ProceduralPose::LateUpdate() {
    Animator* a = animator.get();
    if (!a || !body) {
        // The flag limits the warning to one per component rather than one per frame.
        if (!m_warned) {
            m_warned = true;
            Log::Warning("ProceduralPose on \"" + sceneObject().name() + "\": needs an animator and a body transform");
        }
        return;
    }
    // These feed both Evaluate calls below. The lateral speed also drives the phase, where one
    // strideLength covered adds pi, half a cycle, and the wrap at k_tau keeps the float small
    // enough to stay precise.
    const float lateral = a->GetFloat(m_lateralHash);
    const float vertical = a->GetFloat(m_verticalHash);
    // The walk cycle follows the distance covered: one swing per stride.
    if (strideLength > 0.f) m_phase = std::fmod(m_phase + lateral * Time::deltaTime() / strideLength * 3.14159265f, k_tau);
    Pose p = Evaluate(a->currentPose(), a->stateTime(), a->normalizedTime(), m_phase, lateral, vertical);
    if (a->IsInTransition()) {
        // The incoming pose is held at its first moment for the whole fade, but it shares the walk
        // phase, so limbs keep swinging when fading into Walk or Crawl.
        const Pose next = Evaluate(a->nextPose(), 0.f, 0.f, m_phase, lateral, vertical);
        p = Blend(p, next, a->transitionProgress());
    }
    Apply(p);
}

// Applying a neutral pose removes the last one and resets the record too, so posing can resume
// later without undoing it twice.
void ProceduralPose::OnDisable() {
    // Leave the model at rest.
    if (body) Apply(Pose{});
}

void ProceduralPose::Apply(const Pose& p) {
    // Undo what was added last frame, then add this frame's pose.
    auto rotate = [this](Transform* t, int slot, Quaternion q) {
        // A missing limb is skipped before its slot is written, so the slot keeps describing what
        // was really added.
        if (!t) return;
        // The pose is multiplied on the right, so the inverse of the old one must come first on
        // that side to cancel it and leave the base rotation.
        t->SetLocalRotation(t->localRotation() * Quaternion::Inverse(m_added[slot]) * q);
        m_added[slot] = q;
    };
    if (Transform* b = body.get()) {
        // Subtracting the old offset first keeps movement made by other code and stops offsets
        // from piling up each frame.
        b->SetLocalPosition(b->localPosition() - m_applied.offset + p.offset);
        const Vector3 s = b->localScale();
        const Vector3& was = m_applied.scale;
        // Scale is undone by division because it was added by multiplication: a base of 2 squashed
        // to 1.4 by 0.7 returns to 2 before the new factor applies.
        b->SetLocalScale({s.x / was.x * p.scale.x, s.y / was.y * p.scale.y, s.z / was.z * p.scale.z});
        rotate(b, 0, Quaternion::Euler(p.euler));
    }
    rotate(head.get(), 1, Quaternion::Euler(p.headPitch, 0.f, 0.f));
    // The spread has opposite signs on the two arms, so they open to opposite sides.
    rotate(leftArm.get(), 2, Quaternion::Euler(p.leftArm, 0.f, p.armSpread));
    rotate(rightArm.get(), 3, Quaternion::Euler(p.rightArm, 0.f, -p.armSpread));
    rotate(leftLeg.get(), 4, Quaternion::Euler(p.leftLeg, 0.f, 0.f));
    rotate(rightLeg.get(), 5, Quaternion::Euler(p.rightLeg, 0.f, 0.f));
    // Must come last, since the offset and scale steps above still need the previous pose.
    m_applied = p;
}

}  // namespace engine
