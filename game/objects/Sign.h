#pragma once
// A sign that pops up a world-space text panel while the player stands in front of it, facing it with
// the camera looking at its face, and pops it down when the player leaves or turns round.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Sequence.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

#include <string>

namespace KESTRELBAY::StrideKit {

class Sign : public engine::Component {
public:
    std::string text = "Hello World";
    float viewAngle = 90;  // degrees off the sign's front within which the player reads it
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::Text> uiText;
    float scaleDuration = 0.25f;
    engine::Event<> onShow;
    engine::Event<> onHide;

    static void Describe(engine::Schema<Sign>& s);

    bool showing() const { return m_showing; }

    virtual void Show();
    virtual void Hide();
    engine::Sequence Scale(engine::Vector3 from, engine::Vector3 to);

protected:
    void OnCreate() override;

public:
    void OnTriggerExit(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;

private:
    void StartScale(engine::Vector3 to);
    engine::Transform* panel() const;

    engine::Vector3 m_initialScale;
    bool m_showing = false;
    engine::SequenceId m_scaling = 0;
    engine::Ref<engine::Collider> m_collider;
    engine::Ref<engine::Camera> m_camera;
};

}  // namespace KESTRELBAY::StrideKit
