/*
 * Creates type descriptors in an arena, binds them to class nodes and finds them by full name.
 * AddTypeName only appends to the name index; FindType sorts it and looks for duplicates when
 * something was added since the last sort. A process-wide holder builds the registry on first use
 * and gives it the descriptor of void as its root.
 */
#include "engine/reflection/TypeRegistry.h"

#include <algorithm>
#include <cstring>

#include "engine/reflection/ReflectionException.h"

namespace Engine::Reflection {

// Leaves space for the link header in each block: with 8-byte pointers and 16-byte alignment,
// 32768 - 16 = 32752 bytes.
CTypeRegistry::CTypeRegistry()
    : m_arena(kBlockBytes - CBlockList::RoundUp(sizeof(void*), alignof(std::max_align_t)))
{
    m_nameIndex.reserve(256);
    m_allTypes.reserve(256);
}

CTypeRegistry::~CTypeRegistry()
{
    for (CType* pType : m_allTypes) {
        pType->~CType();
        Free(pType);
    }
    // The names keep their characters in the arena, so they must go before FreeAll.
    m_nameIndex.clear();
    m_allTypes.clear();
    m_arena.FreeAll();
}

CString CTypeRegistry::CopyString(const CString& text)
{
    const std::int32_t nLength = text.GetLength();
    if (nLength == 0)
        return CString();
    auto* pHeader = static_cast<CStringHeader*>(Allocate(sizeof(CStringHeader) + nLength + 1));
    // The atomic count needs constructing in this raw memory; it starts at 1 for the string
    // returned below.
    new (&pHeader->shareCount) std::atomic<std::int32_t>(1);
    pHeader->length = nLength;
    pHeader->poolClass = -1;
    pHeader->capacity = nLength;
    char* pChars = reinterpret_cast<char*>(pHeader + 1);
    std::memcpy(pChars, text.CStr(), static_cast<std::size_t>(nLength));
    pChars[nLength] = '\0';
    return CString::AdoptHeader(pHeader);
}

CType* CTypeRegistry::CreateType(ClassTypeNode* pNode)
{
    CType* pType = Carve<CType>(this, pNode);
    // Replaces any earlier binding, so after a repeated registration DescriptorOf yields the
    // newest descriptor.
    pNode->m_pType = pType;
    m_allTypes.push_back(pType);
    return pType;
}

CType* CTypeRegistry::GetType(ClassTypeNode* pNode)
{
    CType* pType = pNode->m_pType;
    if (pType == nullptr)
        return CreateType(pNode);
    if (!pType->IsRegistered())
        return pType;
    // A second registration of the node: a descriptor of its own, so that the duplicate name surfaces at the next
    // lookup instead of silently merging two registrations. It belongs to the registry like every other one, so it
    // is listed and goes with the registry.
    const CString shortName = pType->GetShortName();
    const CString scope = pType->GetScope();
    CType* pFresh = CreateType(pNode);
    pFresh->SetNames(shortName, scope);
    return pFresh;
}

void CTypeRegistry::AddTypeName(CType* pType)
{
    m_nameIndex.push_back({CopyString(pType->GetFullName()), pType});
    m_bSorted = false;
}

CType* CTypeRegistry::FindType(const CString& fullName)
{
    auto less = [](const CNameEntry& a, const CNameEntry& b) { return a.name.Less(b.name); };
    if (!m_bSorted) {
        std::sort(m_nameIndex.begin(), m_nameIndex.end(), less);
        // Set before the check, so a duplicate throws in one lookup and later ones proceed until
        // AddTypeName clears the flag.
        m_bSorted = true;
        // Sorting puts equal names side by side, so comparing neighbours is enough.
        for (std::size_t i = 1; i < m_nameIndex.size(); ++i) {
            if (m_nameIndex[i - 1].name.Equals(m_nameIndex[i].name))
                throw CReflectionException("Duplicate type name found '%s'", m_nameIndex[i].name.CStr());
        }
    }
    auto it = std::lower_bound(m_nameIndex.begin(), m_nameIndex.end(), fullName,
                               [](const CNameEntry& entry, const CString& name) { return entry.name.Less(name); });
    // lower_bound gives the first name not less than fullName, which may be a greater one, so
    // equality is still tested.
    if (it != m_nameIndex.end() && it->name.Equals(fullName))
        return it->pType;
    return nullptr;
}

CTypeRegistry& CTypeRegistryHolder::GetInstance()
{
    if (m_pRegistry == nullptr) {
        // Stored before the root descriptor is made, so a nested GetInstance call would find this
        // registry instead of building a second.
        m_pRegistry = new CTypeRegistry();
        m_pRegistry->SetRootType(m_pRegistry->GetType(TypeNodeOf<void>()));
    }
    return *m_pRegistry;
}

CTypeRegistryHolder& GetTypeRegistry()
{
    static CTypeRegistryHolder s_holder;
    return s_holder;
}

}  // namespace Engine::Reflection
