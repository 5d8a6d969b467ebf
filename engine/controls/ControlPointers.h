#pragma once
// The controls as the type registry sees them: boxed control pointers (T* and const T* of every control class,
// with their holders, null constructors and address comparers), the default-style attribute of a control class,
// the class factories, and the boxed form of the frame-control drawing flags. Everything is generated per class
// from the templates below, so a game class registers exactly like the engine's own:
//
//   RegisterControlClass<CMyDialog, CDialog>(record, "Game::CMyDialog", 0u);
//
// Control classes answer their class node through GetStaticType/GetType; the generic reflection holders key
// classes by a node of their own making, so controls carry holders that ask the control itself.

#include <cstdint>
#include <new>
#include <optional>
#include <type_traits>

#include "engine/controls/ControlsDrawing.h"
#include "engine/core/BlockList.h"
#include "engine/core/String.h"
#include "engine/reflection/Binders.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/Registrar.h"
#include "engine/reflection/TypeNode.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/ValueOperations.h"

namespace Engine::Controls {

// The style bits a new control of a class starts with; found on the class or, failing that, on its bases.
class CStyleAttribute : public Reflection::CAttribute {
    QV_CLASS_TYPE_NODE(CStyleAttribute, Reflection::CAttribute)
public:
    explicit CStyleAttribute(uint32_t nStyle) : m_nStyle(nStyle) {}
    uint32_t GetStyle() const { return m_nStyle; }

private:
    uint32_t m_nStyle;
};

// The style attribute of the type itself (first in list order), else of its bases, depth first in base order;
// none when no class of the chain carries one.
std::optional<uint32_t> FindStyleAttribute(const Reflection::CType* pType);
// The same, 0 when none is found.
uint32_t GetDefaultStyle(const Reflection::CType* pType);

// The boxed form of CControlsDrawing::CFrameControlDrawingFlags: a type of its own, so the registry never takes a
// plain unsigned integer for the flags or the reverse.
struct CFrameControlDrawingFlagsValue {
    int32_t nValue = 0;
};

// The flags type's descriptor ("Engine::Controls::CControlsDrawing::CFrameControlDrawingFlags").
Reflection::CType* FrameControlDrawingFlagsType();
// Exact-type readings of a boxed flags value and of a boxed const flags pointer; CException "Unable to convert"
// for any other type.
int32_t UnboxFrameControlDrawingFlags(const Reflection::CValue& value);
const CFrameControlDrawingFlagsValue* UnboxConstFrameControlDrawingFlagsPointer(const Reflection::CValue& value);
// Boxes a flags value.
Reflection::CValue& BoxFrameControlDrawingFlags(Reflection::CValue& out, int32_t nValue);
// Names a value of an enumeration type (the short name after the last "::"); a value that has a name keeps it.
void AddValueName(Reflection::CType* pType, const CString& fullName, int32_t nValue);

namespace Detail {

// The descriptor of the object behind a control pointer: the control's own class; a null pointer reports the
// pointer's static class.
template <class TClass>
Reflection::CType* ControlObjectType(const TClass* pControl)
{
    if (pControl == nullptr)
        return Reflection::DescriptorOf(TClass::GetStaticType());
    return Reflection::DescriptorOf(pControl->GetType());
}

// The control converted from TClass to the target class through the control's own class node.
template <class TClass>
void* ControlCast(const TClass* pControl, const ClassTypeNode* pTarget)
{
    if (pControl == nullptr)
        return nullptr;
    void* pAddress = const_cast<void*>(static_cast<const void*>(pControl));
    return TypeNodeCast(pAddress, pControl->GetType(), TClass::GetStaticType(), pTarget);
}

}  // namespace Detail

// Holds a control address (TPointer is T* or const T*) in a boxed value's room; never owns or counts the control.
template <class TPointer>
class CControlPointerHolder final : public Reflection::CValueHolder {
    static_assert(std::is_pointer_v<TPointer>);
    using TClass = std::remove_cv_t<std::remove_pointer_t<TPointer>>;

public:
    explicit CControlPointerHolder(TPointer pControl) : m_pControl(pControl) {}

    Reflection::CValueHolder* Clone(void* pRoom) const override
    {
        if (pRoom == nullptr)
            return nullptr;
        return new (pRoom) CControlPointerHolder(m_pControl);
    }
    Reflection::CType* GetType() const override
    {
        return Reflection::DescriptorOf(Reflection::TypeNodeOf<TPointer>());
    }
    Reflection::CType* GetObjectType() const override { return Detail::ControlObjectType<TClass>(m_pControl); }
    void* Cast(const ClassTypeNode* pTarget) const override { return Detail::ControlCast<TClass>(m_pControl, pTarget); }
    void* GetPointer() const override { return const_cast<void*>(static_cast<const void*>(m_pControl)); }

    TPointer GetValue() const { return m_pControl; }

private:
    TPointer m_pControl;
};

// Boxes a control pointer (its address, not counted).
template <class TPointer>
Reflection::CValue& BoxControlPointer(Reflection::CValue& out, TPointer pControl)
{
    out.Emplace<CControlPointerHolder<TPointer>>(pControl);
    return out;
}

// A boxed value read as const T*: unchanged when boxed as exactly that, else converted through the holder from
// whatever control pointer it holds. CException "Unable to convert" when it holds no control of a related class.
template <class T>
const T* ValueCast(const Reflection::CValue& value)
{
    const Reflection::CValueHolder* pHolder = value.GetHolder();
    if (pHolder == nullptr)
        Reflection::ThrowUnableToConvert();
    const Reflection::CType* pType = pHolder->GetType();
    if (pType->GetClassNode() == Reflection::TypeNodeOf<const T*>())
        return static_cast<const CControlPointerHolder<const T*>*>(pHolder)->GetValue();
    // A plain value's Cast answers null; that is not a null control.
    if (pType->GetPointee() == nullptr)
        Reflection::ThrowUnableToConvert();
    return static_cast<const T*>(pHolder->Cast(T::GetStaticType()));
}

// The comparer of const T*: equal addresses, and first <= second as unsigned numbers.
template <class T>
class CControlPointerComparer final : public Reflection::CComparer {
public:
    bool Equal(const Reflection::CValue& a, const Reflection::CValue& b) const override
    {
        return ValueCast<T>(a) == ValueCast<T>(b);
    }
    bool LessOrEqual(const Reflection::CValue& a, const Reflection::CValue& b) const override
    {
        return reinterpret_cast<std::uintptr_t>(ValueCast<T>(a)) <= reinterpret_cast<std::uintptr_t>(ValueCast<T>(b));
    }
};

// The constructor of a control pointer type: a boxed null pointer.
template <class TPointer>
class CControlNullConstructor final : public Reflection::CConstructor {
public:
    CControlNullConstructor(Reflection::CTypeRegistry* pRegistry, Reflection::CType* pResultType)
        : CConstructor(pRegistry, pResultType, {})
    {
    }
    Reflection::CValue& Create(Reflection::CValue& out, const Reflection::CValueList&,
                               CAllocator*) const override
    {
        return BoxControlPointer<TPointer>(out, nullptr);
    }
};

// The default constructor of a control class: the object on memory from the allocator (or the heap), boxed as T*.
// A throwing constructor gives the memory back the way it came and the exception passes on.
template <class T>
class CClassFactoryNode final : public Reflection::CConstructor {
public:
    CClassFactoryNode(Reflection::CTypeRegistry* pRegistry, Reflection::CType* pResultType)
        : CConstructor(pRegistry, pResultType, {})
    {
    }
    Reflection::CValue& Create(Reflection::CValue& out, const Reflection::CValueList&,
                               CAllocator* pAllocator) const override
    {
        return BoxControlPointer<T*>(out, CreateInstance(pAllocator));
    }

    static T* CreateInstance(CAllocator* pAllocator)
    {
        void* pMemory = pAllocator != nullptr ? pAllocator->Allocate(sizeof(T)) : ::operator new(sizeof(T));
        try {
            return new (pMemory) T();
        } catch (...) {
            Reflection::DeallocateInstance(pMemory, pAllocator);
            throw;
        }
    }
};

// Makes T* and const T* of a control class, with their null constructors and the const pointer's comparer, and
// marks T complete. Pointer types stay out of the name index.
template <class T>
void ReflectPointerTypes(Reflection::CType* pType)
{
    Reflection::CTypeRegistry& registry = Reflection::Registry();
    if (pType->GetPointee() == nullptr) {
        Reflection::CType* pPointer = registry.GetType(Reflection::TypeNodeOf<T*>());
        pType->SetPointerType(pPointer);
        pPointer->SetNames(pType->GetShortName(), pType->GetScope());
        pPointer->SetPointee(pType);
        pPointer->SetRegistered(true);
        pPointer->AddConstructor(registry.Carve<CControlNullConstructor<T*>>(&registry, pPointer));
    } else if (pType->IsConst()) {
        pType->SetRegistered(true);
        return;
    }
    Reflection::CType* pConstPointer = registry.GetType(Reflection::TypeNodeOf<const T*>());
    pType->SetConstPointerType(pConstPointer);
    pConstPointer->SetNames(pType->GetShortName(), pType->GetScope());
    pConstPointer->SetConst(true);
    pConstPointer->SetPointee(pType);
    pConstPointer->SetRegistered(true);
    pConstPointer->AddConstructor(registry.Carve<CControlNullConstructor<const T*>>(&registry, pConstPointer));
    pConstPointer->SetComparer(registry.Carve<CControlPointerComparer<T>>());
    pType->SetRegistered(true);
}

// The registration of one control class: name, abstract flag cleared, pointer types, name index, then the style
// attribute (when given), the base (unless void) and the default constructor (when creatable).
template <class T, class TBase>
Reflection::CRegistrar& RegisterControlClass(Reflection::CRegistrar& record, const char* pFullName,
                                             std::optional<uint32_t> style, bool bCreatable = true)
{
    Reflection::CTypeRegistry& registry = Reflection::Registry();
    {
        const CString fullName(pFullName);
        record.pType = registry.GetType(T::GetStaticType());
        record.methods.clear();
        if (record.pType->GetShortName().IsEmpty())
            record.pType->SetName(fullName);
        record.pType->SetAbstract(false);
        Controls::ReflectPointerTypes<T>(record.pType);
        registry.AddTypeName(record.pType);
    }
    if (style)
        record.pType->AddAttribute(registry.Carve<CStyleAttribute>(*style));
    if constexpr (!std::is_void_v<TBase>) {
        static_assert(std::is_base_of_v<TBase, T>, "not a base of the class");
        record.pType->AddBase(Reflection::DescriptorOf(TBase::GetStaticType()));
    }
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        if (bCreatable)
            record.pType->AddConstructor(registry.Carve<CClassFactoryNode<T>>(&registry, record.pType));
    }
    return record;
}

}  // namespace Engine::Controls
