/*
 * Records received animation events by kind and in call order, and registers the sink as a
 * component.
 */
#include "AnimatorTestSupport.h"
#include "engine/assets/Schema.h"

namespace animtest {

void EventSink::Hit() {
    ++hits;
    seen.push_back("Hit");
}
void EventSink::Number(int n) {
    numbers.push_back(n);
    seen.push_back("Number");
}

}  // namespace animtest

ENGINE_REGISTER_COMPONENT(animtest::EventSink, "AnimTestEventSink")
