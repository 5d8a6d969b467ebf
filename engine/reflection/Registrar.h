#pragma once
// The registration sequence every reflected class and value type follows in its static initialiser: begin (name,
// pointer types, name index), attributes, bases, constructors, methods and properties, value operations.
//
//   static const bool s_bRegistered = [] {
//       CClassRegistration<CFoo>("Engine::CFoo").Base<CBar>().Constructor<int>({"nValue"})
//           .Property<&CFoo::SetAngle, &CFoo::GetAngle>("Angle").Method<&CFoo::Reset>("Reset");
//       return true;
//   }();

#include <exception>
#include <initializer_list>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/core/String.h"
#include "engine/reflection/Binders.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/ValueOperations.h"

namespace Engine::Reflection {

// One per registered type: its descriptor and the methods registered for it (to refuse duplicates). The method
// list only serves the registration: it is released when a registration step fails and at exit.
struct CRegistrar {
    CType* pType = nullptr;
    std::vector<CMethod*> methods;

    // Empties the method list and gives its storage back.
    void Release() { std::vector<CMethod*>().swap(methods); }
};

template <class T>
CRegistrar& RegistrarOf()
{
    static CRegistrar s_registrar;
    return s_registrar;
}

inline CTypeRegistry& Registry()
{
    return GetTypeRegistry().GetInstance();
}

void RegistrarAddBase(CRegistrar& registrar, CType* pBase);
void RegistrarAddConstructor(CRegistrar& registrar, CConstructor* pConstructor);
// Keeps the first of two methods with equal signatures: returns the binder already registered (the new one is
// destroyed) or the new one, now entered in the descriptor.
CMethod* RegistrarAddMethod(CRegistrar& registrar, CMethod* pMethod);

// A parameter's name and flags as a registration lists them: "pPartGame", or {"pActionObjectBlock", 1} for a
// parameter with flags. Flags take part in the signature that tells constructors apart, not in argument matching.
struct CParameterName {
    CParameterName(const char* pName, std::uint32_t nFlags = 0) : pName(pName), nFlags(nFlags) {}
    const char* pName;
    std::uint32_t nFlags;
};

// Parameter records of the given types, named and flagged from the list (missing names stay empty, their flags 0).
template <class... TArgs>
std::vector<CParameter*> MakeParameters(std::initializer_list<CParameterName> names)
{
    CTypeRegistry& registry = Registry();
    std::vector<CParameter*> parameters;
    parameters.reserve(sizeof...(TArgs));
    const CParameterName* pName = names.begin();
    auto add = [&](CType* pType) {
        CParameter* pParameter = registry.Carve<CParameter>();
        if (pName != names.end()) {
            pParameter->name = registry.CopyString(CString(pName->pName));
            pParameter->nFlags = pName->nFlags;
            ++pName;
        }
        pParameter->pType = pType;
        parameters.push_back(pParameter);
    };
    (add(BinderTypeOf<TArgs>()), ...);
    (void)add;
    return parameters;
}

// Creates the pointer and const pointer descriptors of T with their null-pointer constructors, gives the const
// pointer its address comparer, and marks them and T registered.
template <class T>
void ReflectPointerTypes(CType* pType)
{
    CTypeRegistry& registry = Registry();
    if constexpr (!std::is_pointer_v<T>) {
        CType* pPointer = registry.GetType(TypeNodeOf<T*>());
        pType->SetPointerType(pPointer);
        pPointer->SetNames(pType->GetShortName(), pType->GetScope());
        pPointer->SetPointee(pType);
        pPointer->SetRegistered(true);
        pPointer->AddConstructor(registry.Carve<CNullPointerConstructor<T*>>(&registry, pPointer));
    } else if (pType->IsConst()) {
        pType->SetRegistered(true);
        return;
    }
    using TConstPointer = std::add_pointer_t<std::add_const_t<T>>;
    CType* pConstPointer = registry.GetType(TypeNodeOf<TConstPointer>());
    pType->SetConstPointerType(pConstPointer);
    pConstPointer->SetNames(pType->GetShortName(), pType->GetScope());
    pConstPointer->SetConst(true);
    pConstPointer->SetPointee(pType);
    pConstPointer->SetRegistered(true);
    pConstPointer->AddConstructor(registry.Carve<CNullPointerConstructor<TConstPointer>>(&registry, pConstPointer));
    pConstPointer->SetComparer(registry.Carve<CAddressComparer<T>>());
    pType->SetRegistered(true);
}

// Claims T's descriptor for the registrar, names it (unless named already), makes its pointer types and enters its
// name.
template <class T>
CRegistrar& RegistrarBegin(CRegistrar& registrar, const CString& fullName, bool bAbstract)
{
    CTypeRegistry& registry = Registry();
    registrar.pType = registry.GetType(TypeNodeOf<T>());
    registrar.methods.clear();
    try {
        if (registrar.pType->GetShortName().IsEmpty())
            registrar.pType->SetName(fullName);
        registrar.pType->SetAbstract(bAbstract);
        ReflectPointerTypes<T>(registrar.pType);
        registry.AddTypeName(registrar.pType);
    } catch (...) {
        registrar.Release();
        throw;
    }
    return registrar;
}

template <class T>
CRegistrar& RegistrarBegin(const CString& fullName, bool bAbstract)
{
    return RegistrarBegin<T>(RegistrarOf<T>(), fullName, bAbstract);
}

// The registration of a class, step by step in declaration order. A step that throws releases the registrar's
// method list on the way out (the registration object goes while the exception is in flight).
template <class T>
class CClassRegistration {
public:
    explicit CClassRegistration(const CString& fullName, bool bAbstract = std::is_abstract_v<T>)
        : CClassRegistration(RegistrarOf<T>(), fullName, bAbstract)
    {
    }
    // The same into a registrar of the caller's.
    CClassRegistration(CRegistrar& registrar, const CString& fullName, bool bAbstract)
        : m_registrar(RegistrarBegin<T>(registrar, fullName, bAbstract))
    {
    }
    ~CClassRegistration()
    {
        if (std::uncaught_exceptions() > m_nUncaught)
            m_registrar.Release();
    }
    CClassRegistration(const CClassRegistration&) = delete;
    CClassRegistration& operator=(const CClassRegistration&) = delete;

    template <class TAttribute, class... TArgs>
    CClassRegistration& Attribute(TArgs&&... args)
    {
        m_registrar.pType->AddAttribute(Registry().Carve<TAttribute>(std::forward<TArgs>(args)...));
        return *this;
    }

    template <class TBase>
    CClassRegistration& Base()
    {
        static_assert(std::is_base_of_v<TBase, T>, "not a base of the class");
        RegistrarAddBase(m_registrar, DescriptorOf<TBase>());
        return *this;
    }

    template <class... TArgs>
    CClassRegistration& Constructor(std::initializer_list<CParameterName> names = {})
    {
        CTypeRegistry& registry = Registry();
        RegistrarAddConstructor(m_registrar, registry.Carve<CClassConstructor<T, TArgs...>>(
                                                 &registry, m_registrar.pType, MakeParameters<TArgs...>(names)));
        return *this;
    }

    // A constructor whose arguments are read by converters of the caller's, one per parameter: each record is typed
    // by its converter's result and named and flagged from the list, e.g.
    // ConstructorWith<&ConvertPartGame, &ConvertBlock>({"pPartGame", {"pBlock", 1}}).
    template <auto... pConverters>
    CClassRegistration& ConstructorWith(std::initializer_list<CParameterName> names)
    {
        CTypeRegistry& registry = Registry();
        RegistrarAddConstructor(m_registrar,
                                registry.Carve<CConvertingConstructor<T, pConverters...>>(
                                    &registry, m_registrar.pType, MakeParameters<ConverterResult<pConverters>...>(names)));
        return *this;
    }

    // A method: Method<&CFoo::Get>("Get"), or with a const and a non-const member function of one signature,
    // Method<pConst, pMutable>("Get").
    template <auto pFirst, auto pSecond = nullptr>
    CClassRegistration& Method(const char* pName, std::initializer_list<CParameterName> names = {})
    {
        AddMethod<pFirst, pSecond>(CString(pName), names);
        return *this;
    }

    // A property: "Set" + name with one parameter "value", "Get" + name with the value as result.
    template <auto pSetter, auto pGetter>
    CClassRegistration& Property(const char* pName)
    {
        using TSetArgs = typename CMemberFunction<decltype(pSetter)>::Args;
        static_assert(std::tuple_size_v<TSetArgs> == 1, "a setter takes one value");
        using TValue = std::remove_cv_t<std::remove_reference_t<std::tuple_element_t<0, TSetArgs>>>;
        using TGetResult = typename CMemberFunction<decltype(pGetter)>::Result;
        static_assert(std::is_same_v<TValue, std::remove_cv_t<std::remove_reference_t<TGetResult>>>,
                      "getter and setter disagree on the value type");
        CTypeRegistry& registry = Registry();
        const CString name(pName);
        CMethod* pSet = AddMethod<pSetter, nullptr>(CString("Set") + name, {"value"});
        CMethod* pGet = AddMethod<pGetter, nullptr>(CString("Get") + name, {});
        m_registrar.pType->AddProperty(registry.Carve<CProperty>(&registry, pSet, pGet, m_registrar.pType,
                                                                 BinderTypeOf<TValue>(), registry.CopyString(name)));
        return *this;
    }

    CRegistrar& GetRegistrar() { return m_registrar; }

private:
    template <class TResult, class TArgs>
    struct CMaker;
    template <class TResult, class... TArgs>
    struct CMaker<TResult, std::tuple<TArgs...>> {
        template <auto pFirst, auto pSecond>
        static CMethod* Make(CRegistrar& registrar, const CString& name, std::initializer_list<CParameterName> names)
        {
            using Binder = CMethodBinder<T, TResult, TArgs...>;
            typename Binder::ConstThunk pConst = ConstThunkOf<Binder, pFirst>();
            if (pConst == nullptr)
                pConst = ConstThunkOf<Binder, pSecond>();
            typename Binder::MutableThunk pMutable = MutableThunkOf<Binder, pFirst>();
            if (pMutable == nullptr)
                pMutable = MutableThunkOf<Binder, pSecond>();
            CTypeRegistry& registry = Registry();
            return RegistrarAddMethod(registrar, registry.Carve<Binder>(&registry, registry.CopyString(name),
                                                                         registrar.pType, BinderTypeOf<TResult>(),
                                                                         MakeParameters<TArgs...>(names), pConst,
                                                                         pMutable));
        }
    };

    template <auto pFirst, auto pSecond>
    CMethod* AddMethod(const CString& name, std::initializer_list<CParameterName> names)
    {
        using First = CMemberFunction<decltype(pFirst)>;
        if constexpr (!std::is_null_pointer_v<decltype(pSecond)>) {
            using Second = CMemberFunction<decltype(pSecond)>;
            static_assert(std::is_same_v<typename First::Result, typename Second::Result> &&
                              std::is_same_v<typename First::Args, typename Second::Args> &&
                              First::kConst != Second::kConst,
                          "a const and a non-const member function of one signature");
        }
        return CMaker<typename First::Result, typename First::Args>::template Make<pFirst, pSecond>(m_registrar, name,
                                                                                                    names);
    }

    CRegistrar& m_registrar;
    int m_nUncaught = std::uncaught_exceptions();
};

// The registration of a value type: its value operations and its default-value constructor.
template <class T>
class CValueTypeRegistration {
public:
    explicit CValueTypeRegistration(const CString& fullName, bool bAbstract = false)
        : m_registrar(RegistrarBegin<T>(fullName, bAbstract))
    {
    }

    template <class TComparer>
    CValueTypeRegistration& Comparer()
    {
        m_registrar.pType->SetComparer(Registry().Carve<TComparer>());
        return *this;
    }
    template <class TCalculator>
    CValueTypeRegistration& Calculator()
    {
        m_registrar.pType->SetCalculator(Registry().Carve<TCalculator>());
        return *this;
    }
    template <class TFormatter>
    CValueTypeRegistration& Formatter()
    {
        m_registrar.pType->SetFormatter(Registry().Carve<TFormatter>());
        return *this;
    }
    template <class TParser>
    CValueTypeRegistration& Parser()
    {
        m_registrar.pType->SetParser(Registry().Carve<TParser>());
        return *this;
    }
    // The parameterless constructor that boxes T's default value.
    CValueTypeRegistration& DefaultConstructor()
    {
        CTypeRegistry& registry = Registry();
        RegistrarAddConstructor(m_registrar,
                                registry.Carve<CDefaultValueConstructor<T>>(&registry, DescriptorOf<T>()));
        return *this;
    }

    CRegistrar& GetRegistrar() { return m_registrar; }

private:
    CRegistrar& m_registrar;
};

}  // namespace Engine::Reflection
