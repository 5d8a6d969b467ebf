#pragma once
// The link lists of scene objects. Most objects have one owner and reference one or two parts, so a list keeps its
// first entries inside the object and moves to the heap only when it grows beyond that room.

#include <algorithm>
#include <cstddef>
#include <new>

namespace Engine::Scene {

// A list of counted pointers: each entry holds one strong reference to its object. An entry leaves the list before
// its reference is dropped, so a destructor that the drop runs sees the list without it.
template <class T, int N>
class CCountedList {
    static_assert(N > 0);

public:
    CCountedList() = default;
    CCountedList(const CCountedList&) = delete;
    CCountedList& operator=(const CCountedList&) = delete;
    ~CCountedList()
    {
        Clear();
        if (m_pData != m_room)
            ::operator delete(m_pData);
    }

    int Size() const { return m_nSize; }
    bool IsEmpty() const { return m_nSize == 0; }
    T* operator[](int nIndex) const { return m_pData[nIndex]; }
    // True while the entries live in the object's own room.
    bool IsInRoom() const { return m_pData == m_room; }

    // Index of the object's entry, -1 when it has none.
    int Find(const T* pObject) const
    {
        for (int i = 0; i < m_nSize; ++i) {
            if (m_pData[i] == pObject)
                return i;
        }
        return -1;
    }

    // Inserts before the entry at nIndex (0..Size) and takes a reference.
    void Insert(int nIndex, T* pObject)
    {
        if (m_nSize == m_nCapacity)
            Grow();
        std::move_backward(m_pData + nIndex, m_pData + m_nSize, m_pData + m_nSize + 1);
        m_pData[nIndex] = pObject;
        ++m_nSize;
        pObject->AddRef();
    }

    // Takes the entry out, then drops its reference.
    void EraseAt(int nIndex)
    {
        T* pObject = m_pData[nIndex];
        std::move(m_pData + nIndex + 1, m_pData + m_nSize, m_pData + nIndex);
        --m_nSize;
        pObject->Release();
    }

    void Clear()
    {
        while (m_nSize > 0)
            EraseAt(m_nSize - 1);
    }

private:
    void Grow()
    {
        const int nCapacity = m_nCapacity * 2;
        T** pData = static_cast<T**>(::operator new(sizeof(T*) * static_cast<std::size_t>(nCapacity)));
        std::copy(m_pData, m_pData + m_nSize, pData);
        if (m_pData != m_room)
            ::operator delete(m_pData);
        m_pData = pData;
        m_nCapacity = nCapacity;
    }

    T* m_room[N] = {};
    T** m_pData = m_room;
    int m_nSize = 0;
    int m_nCapacity = N;
};

}  // namespace Engine::Scene
