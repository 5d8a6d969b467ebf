#pragma once
// Typed setting values: small objects in their owner's arena that hold one number or colour each, and the value
// types that make them. The root class is shared with the place SDK's custom property values.

#include <cstdint>

#include "engine/core/BlockList.h"
#include "engine/core/ClassTypeNode.h"
#include "engine/core/Color.h"
#include "engine/core/Exception.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/TypeNode.h"
#include "engine/reflection/Value.h"

namespace Engine {

// The root of setting and property values. Values live in an arena: they are destroyed in place, never deleted.
class CSettingValue {
public:
    // The class node of the kind of value held ("float", "int", "unsigned int", "Engine::CColor").
    virtual ClassTypeNode* GetTypeKey() const = 0;
    virtual ~CSettingValue();
    // Takes the value of another value of the same kind; CException "Unable to convert" for another kind.
    virtual void Assign(const CSettingValue& other) = 0;
    // True when other is of the same kind and holds the same value (a NaN component is never equal).
    virtual bool Equals(const CSettingValue& other) const = 0;

    // The root's own class node, which has no base.
    static ClassTypeNode* GetStaticType();

protected:
    CSettingValue() = default;
    CSettingValue(const CSettingValue&) = default;
    CSettingValue& operator=(const CSettingValue&) = default;
};

// A value of kind T: float, CColor, unsigned 32-bit or signed 32-bit integer.
template <class T>
class CTypedSettingValue final : public CSettingValue {
public:
    explicit CTypedSettingValue(const T& value) : m_value(value) {}

    ClassTypeNode* GetTypeKey() const override { return Reflection::TypeNodeOf<T>(); }
    void Assign(const CSettingValue& other) override
    {
        if (other.GetTypeKey() != GetTypeKey())
            Reflection::ThrowUnableToConvert();
        m_value = static_cast<const CTypedSettingValue&>(other).m_value;
    }
    bool Equals(const CSettingValue& other) const override
    {
        if (other.GetTypeKey() != GetTypeKey())
            return false;
        return Same(m_value, static_cast<const CTypedSettingValue&>(other).m_value);
    }

    const T& GetValue() const { return m_value; }
    void SetValue(const T& value) { m_value = value; }

private:
    static bool Same(const T& a, const T& b)
    {
        if constexpr (std::is_same_v<T, CColor>)
            return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
        else
            return a == b;
    }

    T m_value;
};

using CFloatSettingValue = CTypedSettingValue<float>;
using CColorSettingValue = CTypedSettingValue<CColor>;
using CUIntSettingValue = CTypedSettingValue<std::uint32_t>;
using CIntSettingValue = CTypedSettingValue<std::int32_t>;

// Makes the values of one kind. One object per kind for the whole run (SettingValueTypeOf).
class CSettingValueType {
public:
    virtual ~CSettingValueType();
    // A new value in the arena from a boxed value of the kind ("Unable to convert" for another type); zero when
    // pValue is null.
    virtual CSettingValue* Create(CBlockList& arena, const Reflection::CValue* pValue) const = 0;

    // The class node of the kind.
    ClassTypeNode* GetTypeKey() const { return m_pKey; }

protected:
    explicit CSettingValueType(ClassTypeNode* pKey) : m_pKey(pKey) {}

private:
    ClassTypeNode* m_pKey;
};

template <class T>
class CTypedSettingValueType final : public CSettingValueType {
public:
    CTypedSettingValueType() : CSettingValueType(Reflection::TypeNodeOf<T>()) {}

    CSettingValue* Create(CBlockList& arena, const Reflection::CValue* pValue) const override
    {
        const T value = pValue != nullptr ? Reflection::Unbox<T>(*pValue) : T{};
        void* pMemory = arena.Allocate(sizeof(CTypedSettingValue<T>));
        return new (pMemory) CTypedSettingValue<T>(value);
    }
};

// The program-wide value type registered under the key, or null.
CSettingValueType* FindSettingValueType(const ClassTypeNode* pKey);
// Enters a value type made by the caller under its key unless one is there; returns the one kept.
CSettingValueType* AddSettingValueType(CSettingValueType* pType);

// The value type of kind T, made on first use and kept until exit.
template <class T>
CSettingValueType* SettingValueTypeOf()
{
    CSettingValueType* pType = FindSettingValueType(Reflection::TypeNodeOf<T>());
    if (pType == nullptr)
        pType = AddSettingValueType(new CTypedSettingValueType<T>());
    return pType;
}

}  // namespace Engine
