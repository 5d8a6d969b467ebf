#pragma once
// Typed custom properties of blocks and connectors by name: the integers that int, enum and flags properties hold,
// and setting a property together with its type (and the enumeration its definition names).

#include "engine/reflection/Holders.h"
#include "sdk/place/PlaceCustomProperties.h"
#include "sdk/place/PlacePropertyType.h"

#include <cstdint>

namespace LogicSDK {

// Sets the value with its type; the registry gains a definition of the name when it has none.
template <class TValue>
void SetTypedProperty(PlaceSDK::CPlaceCustomProperties& properties, const char* pName,
                      PlaceSDK::EPropertyTypeId nType, const TValue& value)
{
    Engine::Reflection::CValue boxed;
    Engine::Reflection::Box(boxed, value);
    properties.SetValue(Engine::CString(pName), PlaceSDK::GetPropertyTypeById(nType), boxed);
}

// The integer held by a property of the int, enum or flags type; nDefault when the set has no such value.
int32_t GetIntegerProperty(const PlaceSDK::CPlaceCustomProperties& properties, const char* pName,
                           int32_t nDefault = 0);
// Sets a flags property and names its enumeration in the registry.
void SetFlagsProperty(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, uint32_t nBits,
                      const char* pEnumName);
// Sets an enum property; a null enumeration name leaves the definition's as it is.
void SetEnumProperty(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, int32_t nValue,
                     const char* pEnumName);

}  // namespace LogicSDK
