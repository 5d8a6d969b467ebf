#pragma once
// The process-wide catalogue of type descriptors. Descriptors are bound to class nodes (the fast path) and, for
// named registrations, entered by full name. Every descriptor, binder and permanent name is carved from the
// registry's arena; nothing is freed one by one.

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "engine/core/BlockList.h"
#include "engine/core/String.h"
#include "engine/reflection/Type.h"

namespace Engine::Reflection {

class CTypeRegistry {
public:
    // Usable bytes per arena block: 32 KiB blocks including the link header.
    static constexpr std::size_t kBlockBytes = 32768;

    CTypeRegistry();
    ~CTypeRegistry();
    CTypeRegistry(const CTypeRegistry&) = delete;
    CTypeRegistry& operator=(const CTypeRegistry&) = delete;

    // Bytes (rounded up to the arena alignment) that live as long as the registry; never null.
    void* Allocate(std::size_t nSize) { return m_arena.Allocate(nSize); }
    // Lowers the live count only.
    void Free(void* pMemory) { m_arena.Free(pMemory); }
    // A permanent copy of a string in the arena (pool class -1: never freed); "" gives the shared empty string.
    CString CopyString(const CString& text);

    // Constructs an object in the arena; a throwing constructor gives its block back.
    template <class T, class... TArgs>
    T* Carve(TArgs&&... args)
    {
        void* pMemory = Allocate(sizeof(T));
        try {
            return new (pMemory) T(std::forward<TArgs>(args)...);
        } catch (...) {
            Free(pMemory);
            throw;
        }
    }
    // Destroys an arena object and gives it back.
    template <class T>
    void Destroy(T* pObject)
    {
        if (pObject == nullptr)
            return;
        pObject->~T();
        Free(pObject);
    }

    // A new descriptor in the arena, bound to the node and listed for destruction.
    CType* CreateType(ClassTypeNode* pNode);
    // The descriptor a registration fills in: the node's (created when missing, adopted when not yet registered),
    // or a fresh one carrying the same names when the node's descriptor is already registered.
    CType* GetType(ClassTypeNode* pNode);
    // Enters the descriptor under its full name; the index is sorted again at the next lookup.
    void AddTypeName(CType* pType);
    // The descriptor of that exact full name, or null. The first lookup after a registration sorts the index and
    // throws CReflectionException "Duplicate type name found '%s'" for the first name entered twice.
    CType* FindType(const CString& fullName);

    // The descriptor of void: the type of an empty value and the result of methods returning nothing.
    CType* GetRootType() const { return m_pRootType; }
    void SetRootType(CType* pType) { m_pRootType = pType; }

    const CBlockList& GetArena() const { return m_arena; }
    // Descriptors created in the arena, in creation order.
    const std::vector<CType*>& GetAllTypes() const { return m_allTypes; }

private:
    struct CNameEntry {
        CString name;
        CType* pType;
    };

    CBlockList m_arena;
    CType* m_pRootType = nullptr;
    std::vector<CNameEntry> m_nameIndex;
    bool m_bSorted = true;
    std::vector<CType*> m_allTypes;
};

// Reaches the one registry; creates it on first use.
class CTypeRegistryHolder {
public:
    // The registry, created (with its root descriptor) on first use.
    CTypeRegistry& GetInstance();

private:
    CTypeRegistry* m_pRegistry = nullptr;
};

// The process-wide holder. The registry it creates is never destroyed: static destructors of any translation unit
// may still reach descriptors through class nodes, so it is left to process exit.
CTypeRegistryHolder& GetTypeRegistry();

// The fast path: the node's descriptor, created in the one registry when none is bound yet.
inline CType* DescriptorOf(ClassTypeNode* pNode)
{
    return pNode->m_pType != nullptr ? pNode->m_pType : GetTypeRegistry().GetInstance().CreateType(pNode);
}

template <class T>
CType* DescriptorOf()
{
    return DescriptorOf(TypeNodeOf<T>());
}

// The descriptor a registration of T fills in. Registration path only: once T is registered, this hands out a fresh
// duplicate descriptor (see GetType); every other user takes DescriptorOf.
template <class T>
CType* TypeOf()
{
    return GetTypeRegistry().GetInstance().GetType(TypeNodeOf<T>());
}

// The registry's root descriptor (void).
inline CType* GetRootType()
{
    return GetTypeRegistry().GetInstance().GetRootType();
}

}  // namespace Engine::Reflection
