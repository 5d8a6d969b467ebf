#pragma once
// The values of custom properties: one class per property type, each holding nothing but its payload. Values live
// in the arena of their document's property registry: they are destroyed in place and never deleted. A value
// stores itself with no type tag, length or version of its own; the record that holds it names its definition,
// which gives the type.

#include "engine/core/Archive.h"
#include "engine/core/ClassTypeNode.h"
#include "engine/core/Color.h"
#include "engine/core/String.h"
#include "engine/core/Vector.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/ValueOperations.h"
#include "engine/values/SettingValue.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace PlaceSDK {

// The property types as files store them.
enum EPropertyTypeId : int32_t {
    PROPERTY_STRING = 0,
    PROPERTY_INT = 1,
    PROPERTY_FLOAT = 2,
    PROPERTY_BOOL = 3,
    PROPERTY_CONTROL_POINT = 4,
    PROPERTY_LINK = 5,
    PROPERTY_COLOR = 6,
    PROPERTY_ENUM = 7,
    PROPERTY_FLAGS = 8,
    PROPERTY_PLACE_OBJECT = 9,
    PROPERTY_PLACE_LAYER = 10,
    PROPERTY_PLACE_FILE = 11,
    PROPERTY_PLACE_SCENE = 12,
    PROPERTY_PLACE_SCENE_INTERVAL = 13,
    PROPERTY_LOCALE_STRING = 14,
    PROPERTY_LOCALE_FONT = 15,
    PROPERTY_SAMPLE = 16,
    PROPERTY_MUSIC = 17,
    PROPERTY_SAMPLE_BANK_PART = 18,
    PROPERTY_LOGIC_FILE = 19,
    PROPERTY_LOGIC_LAYER = 20,
    PROPERTY_LOGIC_BLOCK = 21,
    PROPERTY_TYPE_COUNT = 22
};

// Payloads of the place's own property types. Each is a reflection type of its own (its own class node and boxed
// holder), also where two share a layout, so a value of one never converts into another. None has a formatter or a
// parser.

// "link": an identifier and a set of 32-bit identifiers, each held once. What they name lies with their users.
struct CPlaceLink {
    int32_t m_nIdentifier = -1;
    std::vector<uint32_t> m_entries;
};

// "enum": the item value; the definition's enum name names the enumeration.
struct CPlaceEnumItem {
    int32_t m_nValue = 0;
};

// "flags": a bit set over the items of the definition's enumeration.
struct CPlaceFlagBits {
    uint32_t m_nBits = 0;
};

// "place object": a place file, a layer of it, and the names leading to the object: the first an object of the layer,
// each further one a child of the group before it.
struct CPlaceObjectPath {
    Engine::CString m_sFile;
    Engine::CString m_sLayer;
    std::vector<Engine::CString> m_names;
};

// The payloads made of nCount strings, told apart by the id of their property type. Fields in stored order:
// "place layer" file, layer; "place file" file; the others as their users read them.
template <int32_t nTypeId, std::size_t nCount>
struct CPlaceNames {
    Engine::CString m_names[nCount];
};

using CPlaceLayerName = CPlaceNames<PROPERTY_PLACE_LAYER, 2>;
using CPlaceFileName = CPlaceNames<PROPERTY_PLACE_FILE, 1>;
using CPlaceSceneName = CPlaceNames<PROPERTY_PLACE_SCENE, 2>;
using CPlaceSceneIntervalName = CPlaceNames<PROPERTY_PLACE_SCENE_INTERVAL, 3>;
using CPlaceLocaleString = CPlaceNames<PROPERTY_LOCALE_STRING, 1>;
using CPlaceLocaleFont = CPlaceNames<PROPERTY_LOCALE_FONT, 1>;
using CPlaceSampleName = CPlaceNames<PROPERTY_SAMPLE, 2>;
using CPlaceMusicName = CPlaceNames<PROPERTY_MUSIC, 2>;
using CPlaceSampleBankPart = CPlaceNames<PROPERTY_SAMPLE_BANK_PART, 1>;
using CPlaceLogicFileName = CPlaceNames<PROPERTY_LOGIC_FILE, 1>;
using CPlaceLogicLayerName = CPlaceNames<PROPERTY_LOGIC_LAYER, 2>;
using CPlaceLogicBlockName = CPlaceNames<PROPERTY_LOGIC_BLOCK, 3>;

// Archive routines of the value records, one function for both directions; short transfers throw the archive's
// messages.
// uint32 identifier, uint32 count, the identifiers. Reading adds only the identifiers the set does not hold yet.
void SerializeIdSet(CArchive& ar, CPlaceLink& link);
// File, layer, uint32 count, the names. Reading appends the names to those held.
void SerializeNameList(CArchive& ar, CPlaceObjectPath& path);
// One uint32.
void SerializeWord(CArchive& ar, uint32_t& nWord);
// Same file, same layer and the same names in the same order.
bool NameListEquals(const CPlaceObjectPath& a, const CPlaceObjectPath& b);

namespace PropertyPayload {

void Serialize(CArchive& ar, Engine::CString& text);
void Serialize(CArchive& ar, int32_t& nValue);
void Serialize(CArchive& ar, float& fValue);
void Serialize(CArchive& ar, bool& bValue);
void Serialize(CArchive& ar, Engine::Geometry::CVector2& point);
void Serialize(CArchive& ar, CPlaceLink& link);
void Serialize(CArchive& ar, Engine::CColor& color);
void Serialize(CArchive& ar, CPlaceEnumItem& item);
void Serialize(CArchive& ar, CPlaceFlagBits& bits);
void Serialize(CArchive& ar, CPlaceObjectPath& path);
template <int32_t nTypeId, std::size_t nCount>
void Serialize(CArchive& ar, CPlaceNames<nTypeId, nCount>& names)
{
    for (Engine::CString& name : names.m_names)
        ::SerializeString(ar, name);
}

bool Equals(const Engine::CString& a, const Engine::CString& b);
bool Equals(int32_t a, int32_t b);
// Exact: a NaN equals nothing, 0.0 equals -0.0.
bool Equals(float a, float b);
bool Equals(bool a, bool b);
bool Equals(const Engine::Geometry::CVector2& a, const Engine::Geometry::CVector2& b);
// Links are never equal, not even to themselves.
bool Equals(const CPlaceLink& a, const CPlaceLink& b);
bool Equals(const Engine::CColor& a, const Engine::CColor& b);
bool Equals(const CPlaceEnumItem& a, const CPlaceEnumItem& b);
bool Equals(const CPlaceFlagBits& a, const CPlaceFlagBits& b);
bool Equals(const CPlaceObjectPath& a, const CPlaceObjectPath& b);
template <int32_t nTypeId, std::size_t nCount>
bool Equals(const CPlaceNames<nTypeId, nCount>& a, const CPlaceNames<nTypeId, nCount>& b)
{
    for (std::size_t i = 0; i < nCount; ++i) {
        if (!a.m_names[i].Equals(b.m_names[i]))
            return false;
    }
    return true;
}

}  // namespace PropertyPayload

// The root of the value classes. Its class node has the root of setting values as its base; every value class's node
// leads to it through its typed layer's node.
class CPlacePropertyValue : public Engine::CSettingValue {
public:
    static Engine::ClassTypeNode* TypeRef();

    // GetTypeKey answers the class node of the value's own class.
    // The payload's text through its reflection formatter; CReflectionException "Can't find formatter for type '%s'"
    // for the place's own payload types.
    virtual Engine::CString& ToString(Engine::CString& out) const = 0;
    // A boxed copy of the payload.
    virtual Engine::Reflection::CValue& ToValue(Engine::Reflection::CValue& out) const = 0;
    // Reads or writes the payload as the archive's direction says.
    virtual void Serialize(CArchive& ar) = 0;
};

// The typed layer of one payload type: holds the payload and does everything but storing it.
template <class TPayload>
class CPlaceTypedValue : public CPlacePropertyValue {
public:
    using Payload = TPayload;

    // The layer's class node, whose base is the root's.
    static Engine::ClassTypeNode* LayerTypeRef()
    {
        static Engine::ClassTypeNode s_node{TypeRef()};
        return &s_node;
    }

    // Another class's value: CException "Unable to convert".
    void Assign(const Engine::CSettingValue& other) override
    {
        if (other.GetTypeKey() != GetTypeKey())
            Engine::Reflection::ThrowUnableToConvert();
        m_value = static_cast<const CPlaceTypedValue&>(other).m_value;
    }
    // Another class's value is never equal.
    bool Equals(const Engine::CSettingValue& other) const override
    {
        if (other.GetTypeKey() != GetTypeKey())
            return false;
        return PropertyPayload::Equals(m_value, static_cast<const CPlaceTypedValue&>(other).m_value);
    }
    Engine::CString& ToString(Engine::CString& out) const override
    {
        const Engine::Reflection::CFormatter* pFormatter =
            Engine::Reflection::DescriptorOf<TPayload>()->GetFormatter();
        Engine::Reflection::CValue boxed;
        ToValue(boxed);
        const unsigned char nOptions = 0;
        return pFormatter->Format(out, boxed, &nOptions);
    }
    Engine::Reflection::CValue& ToValue(Engine::Reflection::CValue& out) const override
    {
        return Engine::Reflection::Box(out, m_value);
    }

    const TPayload& GetValue() const { return m_value; }
    TPayload& GetValue() { return m_value; }

protected:
    explicit CPlaceTypedValue(const TPayload& value) : m_value(value) {}

    TPayload m_value;
};

// The value class of one property type: the typed layer and the stored form.
template <class TPayload>
class CPlaceValue final : public CPlaceTypedValue<TPayload> {
public:
    explicit CPlaceValue(const TPayload& value) : CPlaceTypedValue<TPayload>(value) {}

    // The class node, whose base is the typed layer's.
    static Engine::ClassTypeNode* GetStaticType()
    {
        static Engine::ClassTypeNode s_node{CPlaceTypedValue<TPayload>::LayerTypeRef()};
        return &s_node;
    }
    Engine::ClassTypeNode* GetTypeKey() const override { return GetStaticType(); }
    void Serialize(CArchive& ar) override { PropertyPayload::Serialize(ar, this->m_value); }
};

using CPlaceStringValue = CPlaceValue<Engine::CString>;
using CPlaceIntValue = CPlaceValue<int32_t>;
using CPlaceFloatValue = CPlaceValue<float>;
using CPlaceBoolValue = CPlaceValue<bool>;
using CPlaceControlPointValue = CPlaceValue<Engine::Geometry::CVector2>;
using CPlaceLinkValue = CPlaceValue<CPlaceLink>;
using CPlaceColorValue = CPlaceValue<Engine::CColor>;
using CPlaceEnumValue = CPlaceValue<CPlaceEnumItem>;
using CPlaceFlagsValue = CPlaceValue<CPlaceFlagBits>;
using CPlaceObjectRefValue = CPlaceValue<CPlaceObjectPath>;
using CPlaceLayerRefValue = CPlaceValue<CPlaceLayerName>;
using CPlaceFileRefValue = CPlaceValue<CPlaceFileName>;
using CPlaceSceneRefValue = CPlaceValue<CPlaceSceneName>;
using CPlaceSceneIntervalRefValue = CPlaceValue<CPlaceSceneIntervalName>;
using CPlaceLocaleStringValue = CPlaceValue<CPlaceLocaleString>;
using CPlaceLocaleFontValue = CPlaceValue<CPlaceLocaleFont>;
using CPlaceSampleRefValue = CPlaceValue<CPlaceSampleName>;
using CPlaceMusicRefValue = CPlaceValue<CPlaceMusicName>;
using CPlaceSampleBankPartValue = CPlaceValue<CPlaceSampleBankPart>;
using CPlaceLogicFileRefValue = CPlaceValue<CPlaceLogicFileName>;
using CPlaceLogicLayerRefValue = CPlaceValue<CPlaceLogicLayerName>;
using CPlaceLogicBlockRefValue = CPlaceValue<CPlaceLogicBlockName>;

// The value as the class of V, or null when it is of another class.
template <class V>
const V* ValueAs(const CPlacePropertyValue* pValue)
{
    return pValue != nullptr && pValue->GetTypeKey() == V::GetStaticType() ? static_cast<const V*>(pValue) : nullptr;
}

}  // namespace PlaceSDK
