/*
 * Reads and writes named properties as plain integers, so callers need not handle the value
 * classes. Writing goes through SetTypedProperty, which boxes the value and stores it under its
 * type, and then names the enumeration in the registry of the same property set.
 */
#include "sdk/logic/LogicBlockProperties.h"

#include "sdk/place/PlacePropertyRegistry.h"
#include "sdk/place/PlacePropertyValue.h"

namespace LogicSDK {

int32_t GetIntegerProperty(const PlaceSDK::CPlaceCustomProperties& properties, const char* pName, int32_t nDefault)
{
    const PlaceSDK::CPlacePropertyValue* pValue = properties.FindValue(Engine::CString(pName));
    // The bits are unsigned and the result is signed, so a set top bit comes back negative:
    // 0x80000000 reads as -2147483648.
    if (const auto* pFlags = PlaceSDK::ValueAs<PlaceSDK::CPlaceFlagsValue>(pValue))
        return static_cast<int32_t>(pFlags->GetValue().m_nBits);
    if (const auto* pEnum = PlaceSDK::ValueAs<PlaceSDK::CPlaceEnumValue>(pValue))
        return pEnum->GetValue().m_nValue;
    if (const auto* pInt = PlaceSDK::ValueAs<PlaceSDK::CPlaceIntValue>(pValue))
        return pInt->GetValue();
    return nDefault;
}

void SetFlagsProperty(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, uint32_t nBits,
                      const char* pEnumName)
{
    // The value goes in first, because that gives the registry the definition which SetEnumName
    // then names.
    SetTypedProperty(properties, pName, PlaceSDK::PROPERTY_FLAGS, PlaceSDK::CPlaceFlagBits{nBits});
    properties.GetRegistry().SetEnumName(Engine::CString(pName), Engine::CString(pEnumName));
}

void SetEnumProperty(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, int32_t nValue,
                     const char* pEnumName)
{
    SetTypedProperty(properties, pName, PlaceSDK::PROPERTY_ENUM, PlaceSDK::CPlaceEnumItem{nValue});
    if (pEnumName != nullptr)
        properties.GetRegistry().SetEnumName(Engine::CString(pName), Engine::CString(pEnumName));
}

}  // namespace LogicSDK
