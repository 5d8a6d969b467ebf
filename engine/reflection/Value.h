#pragma once
// Boxed values: one uniform, fixed-size carrier for a value of any registered type. The value lives in a
// type-specific holder, normally built inside the boxed value's own room, so that passing numbers, colours,
// engine strings and pointers through reflection never touches the heap.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "engine/core/ClassTypeNode.h"

namespace Engine::Reflection {

class CType;

// The holder of one boxed value. Holders that fit build their copies in the room they are given; the others live
// on the heap.
class CValueHolder {
public:
    virtual ~CValueHolder();
    // A copy for another boxed value: built in pRoom when it fits there, else on the heap.
    virtual CValueHolder* Clone(void* pRoom) const = 0;
    // The descriptor of the held value's type.
    virtual CType* GetType() const = 0;
    // The descriptor of the object behind the value (a pointed object's own class; the root type for plain values).
    virtual CType* GetObjectType() const = 0;
    // The held object's address converted to the class of the node; null for plain values.
    virtual void* Cast(const ClassTypeNode* pTarget) const;
    // The held pointer; null for plain values.
    virtual void* GetPointer() const;
    // True for holders of a pointer (null or not): tells a null pointer from a plain value, whose Cast and
    // GetPointer answer null alike.
    virtual bool IsPointer() const;
};

// Room for the largest holder that lives in place: a vtable pointer and 16 bytes of payload (the colour).
inline constexpr std::size_t kValueRoomSize = sizeof(void*) + 16;
inline constexpr std::size_t kValueRoomAlign = alignof(void*);

class CValue {
public:
    CValue() = default;
    CValue(const CValue& other);
    CValue& operator=(const CValue& other);
    ~CValue() { Reset(); }

    // The holder's type, or the root descriptor for an empty value.
    CType* GetType() const;
    bool IsEmpty() const { return m_pHolder == nullptr; }
    CValueHolder* GetHolder() const { return m_pHolder; }
    // True when the holder lives in this value's room.
    bool IsInRoom() const { return m_pHolder != nullptr && static_cast<const void*>(m_pHolder) == m_room; }
    // Destroys the holder; the value becomes empty.
    void Reset();

    // Builds a holder in the room when it fits, else on the heap, releasing what the value held before.
    template <class THolder, class... TArgs>
    THolder* Emplace(TArgs&&... args)
    {
        Reset();
        THolder* pHolder;
        if constexpr (FitsRoom<THolder>())
            pHolder = new (m_room) THolder(std::forward<TArgs>(args)...);
        else
            pHolder = new THolder(std::forward<TArgs>(args)...);
        m_pHolder = pHolder;
        return pHolder;
    }

    template <class THolder>
    static constexpr bool FitsRoom()
    {
        return sizeof(THolder) <= kValueRoomSize && alignof(THolder) <= kValueRoomAlign;
    }

    // Both empty: true; one empty: false; otherwise the comparer of a's type, else of b's. Throws
    // CComparisonNotPermittedException when neither type has a comparer.
    static bool Equals(const CValue& a, const CValue& b);
    // out = a - b through the calculator of a's type, else of b's. Throws CCalculationNotPermittedException when
    // neither type has a calculator or either operand is empty.
    static CValue& Calculate(CValue& out, const CValue& a, const CValue& b);
    // Destroys each value of [pFirst, pLast) and leaves it empty.
    static void DestroyRange(CValue* pFirst, CValue* pLast);

private:
    CValueHolder* m_pHolder = nullptr;
    alignas(kValueRoomAlign) unsigned char m_room[kValueRoomSize];
};

// A vector of boxed values with room for two inside itself, so argument lists of up to two values need no heap.
// The room serves once: a list that has moved to the heap stays there.
class CValueList {
public:
    static constexpr std::uint32_t kRoomValues = 2;

    CValueList();
    CValueList(const CValueList& other);
    CValueList& operator=(const CValueList& other);
    ~CValueList();

    // Grows the capacity to at least n values.
    void Reserve(std::uint32_t n);
    // Appends a copy of value, which may be an element of this list.
    void PushBack(const CValue& value);
    // Destroys every element; the storage stays.
    void Clear();

    std::uint32_t Size() const { return static_cast<std::uint32_t>(m_pEnd - m_pBegin); }
    std::uint32_t Capacity() const { return static_cast<std::uint32_t>(m_pLimit - m_pBegin); }
    bool IsEmpty() const { return m_pBegin == m_pEnd; }
    // True while the elements live in the list's own room.
    bool IsInRoom() const { return m_bRoomInUse; }
    const CValue& operator[](std::uint32_t nIndex) const { return m_pBegin[nIndex]; }
    CValue& operator[](std::uint32_t nIndex) { return m_pBegin[nIndex]; }
    const CValue* begin() const { return m_pBegin; }
    const CValue* end() const { return m_pEnd; }

private:
    bool IsRoom(const CValue* p) const { return static_cast<const void*>(p) == m_room; }
    void ReleaseStorage(CValue* pStorage);

    alignas(CValue) unsigned char m_room[kRoomValues * sizeof(CValue)];
    bool m_bRoomInUse = false;
    CValue* m_pBegin = nullptr;
    CValue* m_pEnd = nullptr;
    CValue* m_pLimit = nullptr;
};

}  // namespace Engine::Reflection
