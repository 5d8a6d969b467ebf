#pragma once
// Creating scene objects by type, as scene reading does.

#include "engine/core/BlockList.h"
#include "engine/reflection/Type.h"
#include "engine/reflection/Value.h"
#include "engine/scene/Animatable.h"

namespace Engine::Scene {

// Creates an object of an animatable class (CAnimatable or a class that declares it among its bases) with the
// arguments, in memory from the allocator (the heap when null). No reference is taken: the caller takes the first.
// Throws the int 1, creating nothing, for a class that is not animatable, abstract or has no matching constructor.
CAnimatable* CreateAnimatableOfType(const Reflection::CType* pType, const Reflection::CValueList& args,
                                    CAllocator* pAllocator);

}  // namespace Engine::Scene
