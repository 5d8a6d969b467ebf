/*
 * Turns a boxed creation argument back into typed params, by value.
 */
#include "engine/scene/CreationParams.h"

namespace Engine::Scene {

CCreationParams AnyCastCreationParams(const Reflection::CValue& value)
{
    return Reflection::Unbox<CCreationParams>(value);
}

}  // namespace Engine::Scene
