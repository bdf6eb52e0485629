#pragma once
// Base of the analytics providers the analytics manager fans events out to. The base accepts
// everything and sends nothing; a provider is ready to send once IsInitialize is set.

#include "engine/core/Component.h"

#include <string>

namespace engine {
template <class T>
class Schema;
}

class Analytics : public engine::Component {
public:
    bool IsInitialize = false;

    static void Describe(engine::Schema<Analytics>& s);

    virtual void Initialize() {}
    virtual bool IsInitializeSucced() { return IsInitialize; }
    virtual void SendCustomeEvent(const std::string& eventName) { (void)eventName; }
    virtual void SendCustomeEvent(const std::string& eventName, int number) { (void)eventName, (void)number; }
    virtual void SendCustomeEvent(const std::string& eventName, const std::string& dictionaryKey, int number) {
        (void)eventName, (void)dictionaryKey, (void)number;
    }

protected:
    void Start() override {}
};
