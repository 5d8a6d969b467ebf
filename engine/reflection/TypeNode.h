#pragma once
// Class nodes as type keys, the walks over a class's base tree, and the checked pointer conversions built on them.
// Every reflected class reports its own node through its first virtual operation (GetType), so the node of an
// object's most derived class is always reachable from any of its sub-objects.

#include <concepts>
#include <cstdint>
#include <type_traits>

#include "engine/core/ClassTypeNode.h"
#include "engine/core/Referenced.h"

namespace Engine {

// Turns the address of an object of node's class into the address of its target-base sub-object; false (address
// untouched) when the target is not in node's base tree. Depth-first, primary before secondary.
bool AddOffsetTo(const ClassTypeNode* pNode, const ClassTypeNode* pTarget, void*& pAddress);
// The reverse of AddOffsetTo: from the target-base sub-object back to the object of node's class.
bool SubtractOffsetTo(const ClassTypeNode* pNode, const ClassTypeNode* pTarget, void*& pAddress);
// True when the target is the node itself or lies anywhere in its base tree.
bool Contains(const ClassTypeNode* pNode, const ClassTypeNode* pTarget);

// Converts an address typed as the from class into the to class through the complete object's node; throws
// CException "Unable to convert" when either class is outside the complete class's tree. Null stays null.
void* TypeNodeCast(void* pObject, const ClassTypeNode* pComplete, const ClassTypeNode* pFrom,
                   const ClassTypeNode* pTo);
// The same conversion, null instead of throwing.
void* DynamicCast(void* pObject, const ClassTypeNode* pComplete, const ClassTypeNode* pFrom,
                  const ClassTypeNode* pTo);

namespace Reflection {

// Down from the from class to the complete class, then up to the to class; false when either class is not in the
// complete class's tree.
bool FindBaseOffset(const ClassTypeNode* pComplete, void*& pAddress, const ClassTypeNode* pFrom,
                    const ClassTypeNode* pTo);

template <class... T>
struct CFirstType;
template <class T, class... TRest>
struct CFirstType<T, TRest...> {
    using Type = T;
};

// A class takes part in checked casts when it names itself as ReflectedSelf (QV_CLASS_TYPE_NODE), or when it
// declares its own GetType beside a static GetStaticType, as the counted engine classes (the root of counted
// objects, the controls) and the game's classes derived from them do. The member pointer's class tells a GetType
// the class declares from one it only inherits, so a class that names no node of its own never borrows its base's.
template <class T>
concept DeclaresTypeNode = requires {
    typename T::ReflectedSelf;
    requires std::is_same_v<typename T::ReflectedSelf, T>;
} || requires {
    { T::GetStaticType() } -> std::same_as<ClassTypeNode*>;
    requires std::is_same_v<decltype(&T::GetType), ClassTypeNode* (T::*)() const>;
};
template <class T>
concept ReflectedClass = DeclaresTypeNode<std::remove_cv_t<T>>;

// The node of a type: the class's own node for a reflected class, otherwise a zeroed key made on first use. Every
// use for the same type yields the same node.
template <class T>
ClassTypeNode* TypeNodeOf()
{
    using U = std::remove_cv_t<T>;
    if constexpr (ReflectedClass<U>) {
        return U::GetStaticType();
    } else {
        static ClassTypeNode s_node{};
        return &s_node;
    }
}

// Byte offset of the TBase sub-object inside a TDerived object, as the compiler lays it out.
template <class TDerived, class TBase>
std::int32_t BaseOffset()
{
    // Any suitably aligned non-null address serves: the adjustment of a non-virtual base is a constant.
    alignas(TDerived) static unsigned char s_probe[sizeof(TDerived)];
    auto* pDerived = reinterpret_cast<TDerived*>(s_probe);
    auto* pBase = static_cast<TBase*>(pDerived);
    return static_cast<std::int32_t>(reinterpret_cast<unsigned char*>(pBase) - s_probe);
}

// The node of class TDerived with up to two reflected bases; the first must start at offset 0.
template <class TDerived, class TPrimary = void, class TSecondary = void>
ClassTypeNode* MakeClassNode()
{
    static ClassTypeNode s_node = [] {
        ClassTypeNode node{};
        if constexpr (!std::is_void_v<TPrimary>) {
            static_assert(std::is_base_of_v<TPrimary, TDerived>, "primary base is not a base");
            node.m_pPrimaryBase = TypeNodeOf<TPrimary>();
        }
        if constexpr (!std::is_void_v<TSecondary>) {
            static_assert(std::is_base_of_v<TSecondary, TDerived>, "secondary base is not a base");
            node.m_pSecondaryBase = TypeNodeOf<TSecondary>();
            node.m_nSecondaryOffset = BaseOffset<TDerived, TSecondary>();
        }
        return node;
    }();
    return &s_node;
}

// The node of the object's most derived class.
template <ReflectedClass T>
ClassTypeNode* ObjectTypeNode(const T* pObject)
{
    return pObject->GetType();
}

}  // namespace Reflection

// Checked conversion of an object pointer between two classes of its hierarchy (up, down or across); throws
// CException "Unable to convert" when the object's class does not reach TTo. Null converts to null.
template <class TTo, class TFrom>
TTo* TypeNodeCast(TFrom* pObject)
{
    if (pObject == nullptr)
        return nullptr;
    void* pAddress = const_cast<void*>(static_cast<const void*>(pObject));
    return static_cast<TTo*>(TypeNodeCast(pAddress, Reflection::ObjectTypeNode(pObject),
                                          Reflection::TypeNodeOf<TFrom>(), Reflection::TypeNodeOf<TTo>()));
}

// The same conversion, null when the object's class does not reach TTo.
template <class TTo, class TFrom>
TTo* DynamicCast(TFrom* pObject)
{
    if (pObject == nullptr)
        return nullptr;
    void* pAddress = const_cast<void*>(static_cast<const void*>(pObject));
    return static_cast<TTo*>(DynamicCast(pAddress, Reflection::ObjectTypeNode(pObject),
                                         Reflection::TypeNodeOf<TFrom>(), Reflection::TypeNodeOf<TTo>()));
}

}  // namespace Engine

// Declares a class's node inside its body, as its first virtual operation: QV_CLASS_TYPE_NODE(CDerived, CPrimary,
// CSecondary), with zero, one or two reflected bases after the class itself.
#define QV_CLASS_TYPE_NODE(...)                                                                        \
public:                                                                                                \
    using ReflectedSelf = typename ::Engine::Reflection::CFirstType<__VA_ARGS__>::Type;                \
    static ::Engine::ClassTypeNode* GetStaticType()                                                    \
    {                                                                                                  \
        return ::Engine::Reflection::MakeClassNode<__VA_ARGS__>();                                     \
    }                                                                                                  \
    virtual ::Engine::ClassTypeNode* GetType() const                                                   \
    {                                                                                                  \
        return GetStaticType();                                                                        \
    }
