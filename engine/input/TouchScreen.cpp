#include "engine/input/TouchScreen.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

bool TouchScreen::Present() {
#ifdef __EMSCRIPTEN__
    // Outside a page (the node build) there is no navigator.
    return EM_ASM_INT({
               return typeof navigator !== 'undefined' && (navigator.maxTouchPoints > 0 ||
                                                           (typeof window !== 'undefined' && 'ontouchstart' in window))
                          ? 1 : 0;
           }) != 0;
#else
    return false;
#endif
}

}  // namespace engine
