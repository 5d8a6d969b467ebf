#pragma once
// The one argument every scene class is constructed with, boxed as the first value of an argument list when a
// scene object is created by class name.

#include "engine/reflection/Holders.h"
#include "engine/reflection/Value.h"

namespace PlaceSDK {
class IPlaceEntity;
}

namespace Engine::Scene {

class CObjectArena;

// A plain value type: its descriptor has no name and it converts to and from nothing.
struct CCreationParams {
    // The arena the object's memory comes from; null for an object of the heap.
    CObjectArena* pArena = nullptr;
    // The place object, modifier or morph target a wrapper animates, or null. A scene stream names the wrapper's
    // class apart from where it puts it, so a wrapper casts this to the kind it wraps and refuses any other.
    PlaceSDK::IPlaceEntity* pTarget = nullptr;
};

static_assert(Reflection::CValue::FitsRoom<Reflection::HolderOf<CCreationParams>>(),
              "creation params are boxed without a heap block");

// The creation params a boxed value holds; CException "Unable to convert" for a value of any other type.
CCreationParams AnyCastCreationParams(const Reflection::CValue& value);

}  // namespace Engine::Scene
