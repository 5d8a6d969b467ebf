#pragma once
// Member binders: constructors that create instances from boxed arguments, methods that call a member function of
// a boxed object, and properties that pair a getter and a setter under one name. All are arena objects owned by
// their descriptor. Member functions are reached through typed thunks (the template binders below).

#include <cstddef>
#include <cstdint>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/BlockList.h"
#include "engine/core/String.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/Type.h"
#include "engine/reflection/Value.h"

namespace Engine::Reflection {

// One declared parameter of a constructor or method.
struct CParameter {
    CString name;
    CType* pType = nullptr;
    std::uint32_t nFlags = 0;
};

// Same count, and the same type (by class node) and flags at every position.
bool SameParameters(const std::vector<CParameter*>& a, const std::vector<CParameter*>& b);

// Gives memory of a created instance back: to the allocator when there is one, else to the heap.
void DeallocateInstance(void* pMemory, CAllocator* pAllocator);

class CConstructor : public CMetaObject {
    QV_CLASS_TYPE_NODE(CConstructor, CMetaObject)
public:
    CConstructor(CTypeRegistry* pRegistry, CType* pResultType, std::vector<CParameter*> parameters);
    ~CConstructor() override;

    // Visits the constructors of the result type's direct bases that have the same parameters.
    bool VisitBaseMembers(const CMetaVisitor& visitor) const override;
    // Creates an instance from the arguments into out; memory from the allocator when given, else the heap.
    virtual CValue& Create(CValue& out, const CValueList& args, CAllocator* pAllocator) const = 0;

    // True when every parameter has an argument at its position of exactly its type; extra arguments are ignored.
    bool Matches(const CValueList& args) const;

    CType* GetResultType() const { return m_pResultType; }
    const std::vector<CParameter*>& GetParameters() const { return m_parameters; }

private:
    CType* m_pResultType;
    std::vector<CParameter*> m_parameters;
};

class CMethod : public CMetaObject {
    QV_CLASS_TYPE_NODE(CMethod, CMetaObject)
public:
    CMethod(CTypeRegistry* pRegistry, const CString& name, CType* pOwnerType, CType* pResultType,
            std::vector<CParameter*> parameters);
    ~CMethod() override;

    // Visits the methods of the owner's direct bases with the same name and parameters.
    bool VisitBaseMembers(const CMetaVisitor& visitor) const override;
    // True when the binder has a const member function.
    virtual bool IsConst() const;
    // The modifying form: calls the member function on the boxed object (a value, a pointer or a pointer to
    // const of the owner class); the result, if any, is boxed into out.
    virtual CValue& Invoke(CValue& out, const CValue& object, const CValueList& args) const;
    // The const form: as Invoke, but a value or a pointer to const is served by the const member function only.
    virtual CValue& InvokeConst(CValue& out, const CValue& object, const CValueList& args) const;

    const CString& GetName() const { return m_name; }
    CType* GetOwnerType() const { return m_pOwnerType; }
    CType* GetResultType() const { return m_pResultType; }
    const std::vector<CParameter*>& GetParameters() const { return m_parameters; }

private:
    CString m_name;
    CType* m_pOwnerType;
    CType* m_pResultType;
    std::vector<CParameter*> m_parameters;
};

// Same const-ness, result and owner type, name, parameter count and parameter types (flags not compared).
struct CMemberSignature {
    static bool Equals(const CMethod& a, const CMethod& b);
};

class CProperty : public CMetaObject {
    QV_CLASS_TYPE_NODE(CProperty, CMetaObject)
public:
    CProperty(CTypeRegistry* pRegistry, CMethod* pSetter, CMethod* pGetter, CType* pOwnerType, CType* pValueType,
              const CString& name);
    ~CProperty() override;

    // Visits, in each direct base of the owner, the first property with the same name and value type.
    bool VisitBaseMembers(const CMetaVisitor& visitor) const override;

    // The getter's result for the boxed object.
    CValue& GetValue(CValue& out, const CValue& object) const;
    // Calls the setter with a copy of value.
    void SetValue(const CValue& object, const CValue& value) const;

    CMethod* GetSetter() const { return m_pSetter; }
    CMethod* GetGetter() const { return m_pGetter; }
    CType* GetOwnerType() const { return m_pOwnerType; }
    CType* GetValueType() const { return m_pValueType; }
    const CString& GetName() const { return m_name; }

private:
    CMethod* m_pSetter;
    CMethod* m_pGetter;
    CType* m_pOwnerType;
    CType* m_pValueType;
    CString m_name;
    bool m_bFlag = false;
};

// The descriptor of a parameter, result or property type as the binders see it.
template <class T>
CType* BinderTypeOf()
{
    if constexpr (std::is_void_v<T>)
        return GetRootType();
    else
        return DescriptorOf<std::remove_cv_t<std::remove_reference_t<T>>>();
}

// An argument read from its boxed value: a pointer through ValueCast, any other type by its exact-type cast.
template <class T>
T ArgumentCast(const CValue& value)
{
    if constexpr (std::is_pointer_v<T>)
        return ValueCast<T>(value);
    else
        return Unbox<T>(value);
}

// The object a member function runs on, from a boxed pointer; a null pointer and a value that holds no pointer
// (a reflected object is only ever boxed as a pointer) raise "Unable to convert".
template <class TPointer>
TPointer TargetOf(const CValue& object)
{
    TPointer pObject = ValueCast<TPointer>(object);
    if (pObject == nullptr)
        ThrowUnableToConvert();
    return pObject;
}

// The result type of an argument converter: a function from a boxed value to one constructor argument.
template <auto pConverter>
using ConverterResult = decltype(pConverter(std::declval<const CValue&>()));

// Creates a T on memory from the allocator (or the heap) with arguments read by the converters, one per parameter
// in parameter order. An allocator that gives no memory makes a null T*.
template <class T, auto... pConverters>
class CConvertingConstructor final : public CConstructor {
public:
    using CConstructor::CConstructor;

    CValue& Create(CValue& out, const CValueList& args, CAllocator* pAllocator) const override
    {
        if (args.Size() < sizeof...(pConverters))
            throw CInvokeNotImplementedException();
        return CreateFrom(out, args, pAllocator, std::make_index_sequence<sizeof...(pConverters)>{});
    }

private:
    template <std::size_t... I>
    CValue& CreateFrom(CValue& out, const CValueList& args, CAllocator* pAllocator, std::index_sequence<I...>) const
    {
        if constexpr (std::is_abstract_v<T>) {
            throw 1;
        } else {
            // Arguments first (braces keep parameter order), so a conversion failure leaves nothing allocated.
            std::tuple<std::decay_t<ConverterResult<pConverters>>...> values{pConverters(args[I])...};
            void* pMemory = pAllocator != nullptr ? pAllocator->Allocate(sizeof(T)) : ::operator new(sizeof(T));
            if (pMemory == nullptr)
                return Box<T*>(out, nullptr);
            T* pObject;
            try {
                pObject = new (pMemory) T(std::get<I>(values)...);
            } catch (...) {
                DeallocateInstance(pMemory, pAllocator);
                throw;
            }
            return Box<T*>(out, pObject);
        }
    }
};

// The constructor whose arguments are read by the argument casts of their types.
template <class T, class... TArgs>
using CClassConstructor = CConvertingConstructor<T, &ArgumentCast<std::decay_t<TArgs>>...>;

// The constructor of a pointer type: a null pointer.
template <class TPointer>
class CNullPointerConstructor final : public CConstructor {
public:
    CNullPointerConstructor(CTypeRegistry* pRegistry, CType* pResultType)
        : CConstructor(pRegistry, pResultType, {})
    {
    }
    CValue& Create(CValue& out, const CValueList&, CAllocator*) const override
    {
        return Box<TPointer>(out, nullptr);
    }
};

// The constructor of a value type: its default (zero) value.
template <class T>
class CDefaultValueConstructor final : public CConstructor {
public:
    CDefaultValueConstructor(CTypeRegistry* pRegistry, CType* pResultType)
        : CConstructor(pRegistry, pResultType, {})
    {
    }
    CValue& Create(CValue& out, const CValueList&, CAllocator*) const override { return Box<T>(out, T{}); }
};

// Calls a member function of TClass through typed thunks: one for the const member function, one for the non-const
// one; either may be null.
template <class TClass, class TResult, class... TArgs>
class CMethodBinder final : public CMethod {
public:
    using ConstThunk = TResult (*)(const TClass*, std::decay_t<TArgs>&...);
    using MutableThunk = TResult (*)(TClass*, std::decay_t<TArgs>&...);

    // The thunk of a member function known at compile time (of TClass or of one of its bases).
    template <auto pFunction>
    static TResult CallConst(const TClass* pObject, std::decay_t<TArgs>&... args)
    {
        return (pObject->*pFunction)(args...);
    }
    template <auto pFunction>
    static TResult CallMutable(TClass* pObject, std::decay_t<TArgs>&... args)
    {
        return (pObject->*pFunction)(args...);
    }

    CMethodBinder(CTypeRegistry* pRegistry, const CString& name, CType* pOwnerType, CType* pResultType,
                  std::vector<CParameter*> parameters, ConstThunk pConst, MutableThunk pMutable)
        : CMethod(pRegistry, name, pOwnerType, pResultType, std::move(parameters)), m_pConst(pConst),
          m_pMutable(pMutable)
    {
    }

    bool IsConst() const override { return m_pConst != nullptr; }
    CValue& Invoke(CValue& out, const CValue& object, const CValueList& args) const override
    {
        return Call(out, object, args, false);
    }
    CValue& InvokeConst(CValue& out, const CValue& object, const CValueList& args) const override
    {
        return Call(out, object, args, true);
    }

private:
    using Values = std::tuple<std::decay_t<TArgs>...>;

    CValue& Call(CValue& out, const CValue& object, const CValueList& args, bool bConstForm) const
    {
        if (args.Size() < sizeof...(TArgs))
            throw CInvokeNotImplementedException();
        return CallWith(out, object, args, bConstForm, std::index_sequence_for<TArgs...>{});
    }

    template <std::size_t... I>
    CValue& CallWith(CValue& out, const CValue& object, const CValueList& args, bool bConstForm,
                     std::index_sequence<I...> indices) const
    {
        Values values{ArgumentCast<std::decay_t<TArgs>>(args[I])...};
        const CType* pType = object.GetType();
        // Objects of reflected classes are only ever boxed as pointers.
        if (pType->GetPointee() != nullptr || ReflectedClass<TClass>) {
            if (pType->IsConst())
                return Finish(out, m_pConst, TargetOf<const TClass*>(object), values, indices);
            TClass* pObject = TargetOf<TClass*>(object);
            if (m_pConst != nullptr)
                return Finish(out, m_pConst, pObject, values, indices);
            return Finish(out, m_pMutable, pObject, values, indices);
        }
        if constexpr (std::is_copy_constructible_v<TClass> && !ReflectedClass<TClass>) {
            TClass copy = Unbox<TClass>(object);
            if (bConstForm || m_pConst != nullptr)
                return Finish(out, m_pConst, &copy, values, indices);
            return Finish(out, m_pMutable, &copy, values, indices);
        } else {
            ThrowUnableToConvert();
        }
    }

    template <class TThunk, class TObject, std::size_t... I>
    static CValue& Finish(CValue& out, TThunk pThunk, TObject* pObject, Values& values, std::index_sequence<I...>)
    {
        if (pThunk == nullptr)
            throw CInvokeNotImplementedException();
        if constexpr (std::is_void_v<TResult>) {
            pThunk(pObject, std::get<I>(values)...);
            out.Reset();
            return out;
        } else {
            return Box<std::remove_cv_t<std::remove_reference_t<TResult>>>(out, pThunk(pObject, std::get<I>(values)...));
        }
    }

    ConstThunk m_pConst;
    MutableThunk m_pMutable;
};

// The shape of a member function pointer type.
template <class TFunction>
struct CMemberFunction;
template <class TClass, class TResult, class... TArgs>
struct CMemberFunction<TResult (TClass::*)(TArgs...)> {
    using Result = TResult;
    using Args = std::tuple<TArgs...>;
    static constexpr bool kConst = false;
};
template <class TClass, class TResult, class... TArgs>
struct CMemberFunction<TResult (TClass::*)(TArgs...) const> {
    using Result = TResult;
    using Args = std::tuple<TArgs...>;
    static constexpr bool kConst = true;
};

// The binder's const thunk for a member function (null when it is none or not const).
template <class TBinder, auto pFunction>
constexpr typename TBinder::ConstThunk ConstThunkOf()
{
    if constexpr (std::is_null_pointer_v<decltype(pFunction)>)
        return nullptr;
    else if constexpr (CMemberFunction<decltype(pFunction)>::kConst)
        return &TBinder::template CallConst<pFunction>;
    else
        return nullptr;
}

// The binder's non-const thunk for a member function (null when it is none or const).
template <class TBinder, auto pFunction>
constexpr typename TBinder::MutableThunk MutableThunkOf()
{
    if constexpr (std::is_null_pointer_v<decltype(pFunction)>)
        return nullptr;
    else if constexpr (CMemberFunction<decltype(pFunction)>::kConst)
        return nullptr;
    else
        return &TBinder::template CallMutable<pFunction>;
}

// Creates an instance of a class that must be T or derive from it, on memory from the allocator when one is given;
// the caller owns the object. Throws the int 1 when the class does not derive from T (nothing is created), is
// abstract or has no matching constructor, and CException when no type is given (a class name nobody registered).
template <class T>
T* CreateInstanceOf(const CType* pType, const CValueList& args, CAllocator* pAllocator = nullptr)
{
    if (pType == nullptr)
        throw CException("Engine::Reflection::CreateInstanceAs(...) : FAILED : No type given");
    CType* pExpected = DescriptorOf<T>();
    if (pType->GetClassNode() != pExpected->GetClassNode() && !pType->IsDerivedFrom(pExpected))
        throw 1;
    CValue result;
    pType->CreateInstance(args, pAllocator, result);
    // Through the typed cast, so a T that is not the created class's primary base gets its own address.
    return Unbox<T*>(result);
}

}  // namespace Engine::Reflection
