#include "engine/ui/Graphic.h"

namespace engine {

ENGINE_REGISTER_ABSTRACT(Graphic, "Graphic")

}  // namespace engine
