#pragma once
// The holders of boxed values, boxing, and the exact-type casts (Unbox). One holder class per value type and per
// pointer type; the cast compares class nodes, never names, so a value of one type is never read as another, even
// one with the same representation. Pointers to reflected classes are the one exception: their casts accept
// pointers to objects of derived classes and convert them.

#include <type_traits>

#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeNode.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"

namespace Engine::Reflection {

// Holds a plain value of T. Lives in the boxed value's room when it fits, else on the heap.
template <class T>
class CTypedValueHolder final : public CValueHolder {
public:
    explicit CTypedValueHolder(const T& value) : m_value(value) {}

    CValueHolder* Clone(void* pRoom) const override
    {
        if constexpr (CValue::FitsRoom<CTypedValueHolder>()) {
            if (pRoom == nullptr)
                return nullptr;
            return new (pRoom) CTypedValueHolder(m_value);
        } else {
            return new CTypedValueHolder(m_value);
        }
    }
    CType* GetType() const override { return DescriptorOf<T>(); }
    CType* GetObjectType() const override { return GetRootType(); }

    const T& GetValue() const { return m_value; }

private:
    T m_value;
};

// Holds an address (TPointer is U* or const U*); never owns the object. Always lives in the room.
template <class TPointer>
class CPointerHolder final : public CValueHolder {
    static_assert(std::is_pointer_v<TPointer>);
    using TClass = std::remove_cv_t<std::remove_pointer_t<TPointer>>;

public:
    explicit CPointerHolder(TPointer pValue) : m_pValue(pValue) {}

    CValueHolder* Clone(void* pRoom) const override
    {
        if (pRoom == nullptr)
            return nullptr;
        return new (pRoom) CPointerHolder(m_pValue);
    }
    CType* GetType() const override { return DescriptorOf<TPointer>(); }
    // A pointed object reports its own class; a null pointer to a class reports the pointer's static class.
    CType* GetObjectType() const override
    {
        if constexpr (ReflectedClass<TClass>) {
            if (m_pValue == nullptr)
                return DescriptorOf<TClass>();
            return DescriptorOf(m_pValue->GetType());
        } else {
            return GetType();
        }
    }
    void* Cast(const ClassTypeNode* pTarget) const override
    {
        if constexpr (ReflectedClass<TClass>) {
            if (m_pValue == nullptr)
                return nullptr;
            return TypeNodeCast(GetPointer(), m_pValue->GetType(), TypeNodeOf<TClass>(), pTarget);
        } else {
            ThrowUnableToConvert();
        }
    }
    void* GetPointer() const override { return const_cast<void*>(static_cast<const void*>(m_pValue)); }
    bool IsPointer() const override { return true; }

    TPointer GetValue() const { return m_pValue; }

private:
    TPointer m_pValue;
};

// The holder class of a type's boxed values.
template <class T>
using HolderOf = std::conditional_t<std::is_pointer_v<T>, CPointerHolder<T>, CTypedValueHolder<T>>;

// Boxes a copy of value into out (a pointer: its address), releasing what out held.
template <class T>
CValue& Box(CValue& out, const T& value)
{
    out.Emplace<HolderOf<std::remove_cv_t<T>>>(value);
    return out;
}

// The exact-type cast: the value of type T held by a boxed value; CException "Unable to convert" for any other
// type and for an empty value. A pointer to a reflected class also accepts pointers to objects of classes that
// reach it (converted), and gives null for a plain value.
template <class T>
std::remove_cv_t<T> Unbox(const CValue& value)
{
    using U = std::remove_cv_t<T>;
    const CValueHolder* pHolder = value.GetHolder();
    if (pHolder == nullptr)
        ThrowUnableToConvert();
    if (pHolder->GetType()->GetClassNode() == TypeNodeOf<U>())
        return static_cast<const HolderOf<U>*>(pHolder)->GetValue();
    if constexpr (std::is_pointer_v<U>) {
        using TClass = std::remove_cv_t<std::remove_pointer_t<U>>;
        if constexpr (ReflectedClass<TClass>)
            return static_cast<U>(pHolder->Cast(TypeNodeOf<TClass>()));
    }
    ThrowUnableToConvert();
}

// A pointer read from a boxed value (TPointer is T* or const T*), as arguments, method targets and comparers read
// them: Unbox, except that a value holding no pointer at all raises "Unable to convert" instead of reading as null,
// so that a number never passes for a null pointer. A boxed null pointer reads as null.
template <class TPointer>
    requires std::is_pointer_v<TPointer>
TPointer ValueCast(const CValue& value)
{
    const CValueHolder* pHolder = value.GetHolder();
    if (pHolder == nullptr || !pHolder->IsPointer())
        ThrowUnableToConvert();
    return Unbox<TPointer>(value);
}

}  // namespace Engine::Reflection
