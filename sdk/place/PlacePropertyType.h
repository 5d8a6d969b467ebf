#pragma once
// Property types: one object per payload type for the whole run, named and numbered by the property registries,
// which make the values of custom properties from boxed values and read text through the payload's parser.

#include "engine/core/BlockList.h"
#include "engine/core/String.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/ValueOperations.h"
#include "engine/values/SettingValue.h"
#include "sdk/place/PlacePropertyValue.h"

#include <cstdint>
#include <new>

namespace PlaceSDK {

class CPlacePropertyType : public Engine::CSettingValueType {
public:
    // A new value in the arena: the type's default for an empty source, else a copy of the payload the source holds,
    // which must be of this type's payload type (CException "Unable to convert" otherwise, the arena's live count
    // unchanged). The caller owns the value.
    virtual CPlacePropertyValue* CreateValue(Engine::CBlockList& arena,
                                             const Engine::Reflection::CValue& source) const = 0;
    // The payload type's parser's reading of the text, into out; CReflectionException
    // "Can't find parser for type '%s'" for the place's own payload types.
    virtual Engine::Reflection::CValue& ParseValue(Engine::Reflection::CValue& out,
                                                   const Engine::CString& text) const = 0;

    Engine::CSettingValue* Create(Engine::CBlockList& arena, const Engine::Reflection::CValue* pValue) const override;

    // The id files store and the type's name, both set by the property registries.
    int32_t GetId() const { return m_nId; }
    const Engine::CString& GetName() const { return m_sName; }
    void SetId(int32_t nId) { m_nId = nId; }
    void SetName(const Engine::CString& name) { m_sName.Assign(name); }

protected:
    explicit CPlacePropertyType(Engine::ClassTypeNode* pValueClass) : CSettingValueType(pValueClass) {}

private:
    int32_t m_nId = 1;
    Engine::CString m_sName;
};

// The property type of payload type TPayload; keyed by its value class's node.
template <class TPayload>
class CPlaceTypedPropertyType final : public CPlacePropertyType {
public:
    CPlaceTypedPropertyType() : CPlacePropertyType(CPlaceValue<TPayload>::GetStaticType()) {}

    CPlacePropertyValue* CreateValue(Engine::CBlockList& arena,
                                     const Engine::Reflection::CValue& source) const override
    {
        // Unboxed before allocating, so that a refused source leaves the arena untouched.
        const TPayload payload = source.IsEmpty() ? TPayload{} : Engine::Reflection::Unbox<TPayload>(source);
        void* pMemory = arena.Allocate(sizeof(CPlaceValue<TPayload>));
        return new (pMemory) CPlaceValue<TPayload>(payload);
    }
    Engine::Reflection::CValue& ParseValue(Engine::Reflection::CValue& out,
                                           const Engine::CString& text) const override
    {
        return Engine::Reflection::DescriptorOf<TPayload>()->GetParser()->Parse(out, text);
    }
};

// The one property type of payload type TPayload, made on first use and kept until exit.
template <class TPayload>
CPlacePropertyType* GetPropertyTypeInstance()
{
    Engine::CSettingValueType* pType = Engine::FindSettingValueType(CPlaceValue<TPayload>::GetStaticType());
    if (pType == nullptr)
        pType = Engine::AddSettingValueType(new CPlaceTypedPropertyType<TPayload>());
    return static_cast<CPlacePropertyType*>(pType);
}

// The property type of a stored id; null for an id outside 0..21, and before the first property registry is made.
CPlacePropertyType* GetPropertyTypeById(int32_t nId);
// Enters a type under its id (the registries' constructor does, for each type).
void SetPropertyTypeById(int32_t nId, CPlacePropertyType* pType);

}  // namespace PlaceSDK
