/*
 * Searches a class descriptor for the controller attributes; a null descriptor gives null, so the
 * result of a failed type lookup can be passed in.
 */
#include "engine/scene/SceneAttributes.h"

namespace Engine::Scene {

CValueTypeAttribute* FindValueTypeAttribute(const Reflection::CType* pType)
{
    return pType != nullptr ? pType->FindAttribute<CValueTypeAttribute>() : nullptr;
}

CDefaultControllerAttribute* FindDefaultControllerAttribute(const Reflection::CType* pType)
{
    return pType != nullptr ? pType->FindAttribute<CDefaultControllerAttribute>() : nullptr;
}

}  // namespace Engine::Scene
