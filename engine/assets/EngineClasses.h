#pragma once
// The engine's own component and settings-asset classes, registered once by Registry::Get().

namespace engine {

class Registry;
void RegisterEngineClasses(Registry& r);

}  // namespace engine
