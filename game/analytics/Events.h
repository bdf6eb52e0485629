#pragma once
// Sends its authored event name through the analytics manager 1 s of game time after it starts.

#include "engine/core/Component.h"

#include <string>

namespace engine {
template <class T>
class Schema;
}

class Events : public engine::Component {
public:
    static constexpr float k_delay = 1.f;

    std::string eventName;

    static void Describe(engine::Schema<Events>& s);

protected:
    void Start() override;

private:
    void SendEvent();
};
