/*
 * Creates a scene object from its type descriptor, fixing CAnimatable as the class the result must
 * have.
 */
#include "engine/scene/SceneFactories.h"

#include "engine/reflection/Binders.h"

namespace Engine::Scene {

CAnimatable* CreateAnimatableOfType(const Reflection::CType* pType, const Reflection::CValueList& args,
                                    CAllocator* pAllocator)
{
    return Reflection::CreateInstanceOf<CAnimatable>(pType, args, pAllocator);
}

}  // namespace Engine::Scene
