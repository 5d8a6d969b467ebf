#pragma once
// A sorted array of {name, value pointer} entries in an arena, with binary-search lookups. Names are unique and
// ordered by CString::Less (the shared empty string first, then unsigned bytes); the values belong to the map's
// owner.

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/core/BlockList.h"
#include "engine/core/String.h"

namespace Engine {

class CSettingValue;

namespace SortedNameMapDetail {

// True when an entry named entryName sorts before the C string key (see LowerBoundCStr).
bool EntryBeforeCStr(const CString& entryName, const char* pKey);
// Throws CException "Can't find setting named '%s'".
[[noreturn]] void ThrowNotFound(const char* pName);

}  // namespace SortedNameMapDetail

template <class TValue>
class CSortedNameMapT {
public:
    struct CEntry {
        CString name;
        TValue* pValue;
    };

    // Storage comes from the arena, which must outlive the map.
    explicit CSortedNameMapT(CBlockList& arena) : m_pArena(&arena) {}
    ~CSortedNameMapT() { FreeStorage(); }
    CSortedNameMapT(const CSortedNameMapT&) = delete;
    CSortedNameMapT& operator=(const CSortedNameMapT&) = delete;

    std::uint32_t Size() const { return m_nCount; }
    std::uint32_t Capacity() const { return m_nCapacity; }
    bool IsEmpty() const { return m_nCount == 0; }
    const CEntry& operator[](std::uint32_t nIndex) const { return m_pEntries[nIndex]; }
    const CEntry* begin() const { return m_pEntries; }
    const CEntry* end() const { return m_pEntries + m_nCount; }

    // The index of the first entry whose name is not before name.
    std::uint32_t LowerBound(const CString& name) const { return LowerBound16(m_pEntries, m_nCount, name); }
    // The same for a C string: the shared empty name is before any non-null key; nothing is before a null key.
    std::uint32_t LowerBoundCStr(const char* pName) const
    {
        return Search(m_pEntries, m_nCount,
                      [pName](const CEntry& entry) { return SortedNameMapDetail::EntryBeforeCStr(entry.name, pName); });
    }
    // The lower bound over any sorted array of entries with a CString name (the settings' definitions).
    template <class TEntry>
    static std::uint32_t LowerBound16(const TEntry* pEntries, std::uint32_t nCount, const CString& name)
    {
        return Search(pEntries, nCount, [&name](const TEntry& entry) { return entry.name.Less(name); });
    }

    // The value of exactly that name, or null.
    TValue* Find(const char* pName) const
    {
        const std::uint32_t nIndex = IndexOfCStr(pName);
        return nIndex < m_nCount ? m_pEntries[nIndex].pValue : nullptr;
    }
    // The value of exactly that name; CException "Can't find setting named '%s'" when there is none.
    TValue* FindSafe(const char* pName) const
    {
        const std::uint32_t nIndex = IndexOfCStr(pName);
        if (nIndex >= m_nCount)
            SortedNameMapDetail::ThrowNotFound(pName);
        return m_pEntries[nIndex].pValue;
    }
    // The same, by engine string (an empty name shows as empty in the message).
    TValue* FindSafeByString(const CString& name) const
    {
        const std::uint32_t nIndex = LowerBound(name);
        if (nIndex >= m_nCount || !m_pEntries[nIndex].name.Equals(name))
            SortedNameMapDetail::ThrowNotFound(name.CStr());
        return m_pEntries[nIndex].pValue;
    }
    bool Contains(const CString& name) const
    {
        const std::uint32_t nIndex = LowerBound(name);
        return nIndex < m_nCount && m_pEntries[nIndex].name.Equals(name);
    }
    bool Contains(const char* pName) const { return IndexOfCStr(pName) < m_nCount; }

    // Inserts the pair at a position from LowerBound, moving later entries up; grows the storage when full.
    void InsertAt(std::uint32_t nIndex, const CString& name, TValue* pValue)
    {
        if (nIndex > m_nCount)
            nIndex = m_nCount;
        if (m_nCount == m_nCapacity)
            Reserve(m_nCapacity < 4 ? 4 : m_nCapacity * 2);
        new (&m_pEntries[m_nCount]) CEntry{CString(), nullptr};
        for (std::uint32_t i = m_nCount; i > nIndex; --i)
            m_pEntries[i] = std::move(m_pEntries[i - 1]);
        m_pEntries[nIndex].name = name;
        m_pEntries[nIndex].pValue = pValue;
        ++m_nCount;
    }
    // Grows the storage to at least n entries: new arena storage, entries moved, the old storage given back.
    void Reserve(std::uint32_t n)
    {
        if (n <= m_nCapacity)
            return;
        auto* pNew = static_cast<CEntry*>(m_pArena->Allocate(sizeof(CEntry) * n));
        for (std::uint32_t i = 0; i < m_nCount; ++i) {
            new (&pNew[i]) CEntry{std::move(m_pEntries[i].name), m_pEntries[i].pValue};
            m_pEntries[i].~CEntry();
        }
        if (m_pEntries != nullptr)
            m_pArena->Free(m_pEntries);
        m_pEntries = pNew;
        m_nCapacity = n;
    }

    // Destroys every value in place through its virtual destructor (their memory stays in the arena, whose live
    // count drops by one each), releases the names and leaves the map empty with its storage.
    void DeleteValues()
    {
        static_assert(std::has_virtual_destructor_v<TValue>, "values are destroyed through their root class");
        for (std::uint32_t i = 0; i < m_nCount; ++i) {
            TValue* pValue = m_pEntries[i].pValue;
            if (pValue != nullptr) {
                pValue->~TValue();
                m_pArena->Free(pValue);
            }
        }
        DestroyNames(m_pEntries, m_pEntries + m_nCount);
        m_nCount = 0;
    }
    // Releases the names and gives the storage back; the map is left empty without storage.
    void FreeStorage()
    {
        DestroyNames(m_pEntries, m_pEntries + m_nCount);
        if (m_pEntries != nullptr)
            m_pArena->Free(m_pEntries);
        m_pEntries = nullptr;
        m_nCount = 0;
        m_nCapacity = 0;
    }
    // Ends the entries of [pFirst, pLast): their names are released.
    static void DestroyNames(CEntry* pFirst, CEntry* pLast)
    {
        for (; pFirst != pLast; ++pFirst)
            pFirst->~CEntry();
    }
    // Ends the entries of [pFirst, pLast) whose value is a pair of strings: both strings are released.
    static void DestroyPairRange(CStringPair* pFirst, CStringPair* pLast)
    {
        for (; pFirst != pLast; ++pFirst)
            pFirst->~CStringPair();
    }

private:
    // The index of the entry named exactly pName, or m_nCount.
    std::uint32_t IndexOfCStr(const char* pName) const
    {
        const std::uint32_t nIndex = LowerBoundCStr(pName);
        if (pName != nullptr && nIndex < m_nCount && m_pEntries[nIndex].name.CompareCStr(pName) == 0)
            return nIndex;
        return m_nCount;
    }

    // The usual halving search: the first entry for which isBefore is false.
    template <class TEntry, class TBefore>
    static std::uint32_t Search(const TEntry* pEntries, std::uint32_t nCount, TBefore isBefore)
    {
        std::uint32_t nFirst = 0;
        while (nCount > 0) {
            const std::uint32_t nHalf = nCount / 2;
            if (isBefore(pEntries[nFirst + nHalf])) {
                nFirst += nHalf + 1;
                nCount -= nHalf + 1;
            } else {
                nCount = nHalf;
            }
        }
        return nFirst;
    }

    CBlockList* m_pArena;
    CEntry* m_pEntries = nullptr;
    std::uint32_t m_nCount = 0;
    std::uint32_t m_nCapacity = 0;
};

// The map of settings and of the place SDK's custom properties.
using CSortedNameMap = CSortedNameMapT<CSettingValue>;

}  // namespace Engine
