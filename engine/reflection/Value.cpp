/*
 * Implements copying, destruction, comparison and subtraction of boxed values, and the growable
 * list that holds them. A value owns one holder, either inside its own room or on the heap, so
 * copies go through Clone with the destination's room and never share a holder. The list follows
 * the same idea: it starts in its built-in room and moves to the heap when it outgrows it.
 * Comparison and subtraction are delegated to the operations found on the operands' type
 * descriptors.
 */
#include "engine/reflection/Value.h"

#include <limits>
#include <stdexcept>

#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/ValueOperations.h"

namespace Engine::Reflection {

CValueHolder::~CValueHolder() = default;

void* CValueHolder::Cast(const ClassTypeNode*) const
{
    return nullptr;
}

void* CValueHolder::GetPointer() const
{
    return nullptr;
}

bool CValueHolder::IsPointer() const
{
    return false;
}

CValue::CValue(const CValue& other)
{
    if (other.m_pHolder != nullptr)
        m_pHolder = other.m_pHolder->Clone(m_room);
}

CValue& CValue::operator=(const CValue& other)
{
    if (this != &other) {
        // Clone first: other may be owned by the value this one holds.
        CValue copy(other);
        // The second Clone is needed because copy's holder may sit in copy's own room and cannot
        // be handed over. If that Clone throws, this value is left empty.
        Reset();
        if (copy.m_pHolder != nullptr)
            m_pHolder = copy.m_pHolder->Clone(m_room);
    }
    return *this;
}

void CValue::Reset()
{
    CValueHolder* pHolder = m_pHolder;
    if (pHolder == nullptr)
        return;
    // Cleared first, so the value already reads as empty while the holder's destructor runs.
    m_pHolder = nullptr;
    // A holder in the room gets only its destructor call, since its memory belongs to this value;
    // the test relies on the CValueHolder part starting at the room's first byte.
    if (static_cast<void*>(pHolder) == m_room)
        pHolder->~CValueHolder();
    else
        delete pHolder;
}

CType* CValue::GetType() const
{
    return m_pHolder != nullptr ? m_pHolder->GetType() : GetRootType();
}

bool CValue::Equals(const CValue& a, const CValue& b)
{
    // Settled before the types are consulted, because an empty value reports the root descriptor
    // as its type.
    if (a.IsEmpty() || b.IsEmpty())
        return a.IsEmpty() && b.IsEmpty();
    CComparer* pA = a.GetType()->GetComparer();
    CComparer* pB = b.GetType()->GetComparer();
    if (pA == nullptr && pB == nullptr)
        throw CComparisonNotPermittedException();
    if (pA == pB)
        return pA->Equal(a, b);
    // With two different comparers, the one of a's type wins.
    if (pA != nullptr) {
        CValue copy(b);
        return pA->Equal(a, copy);
    }
    CValue copy(a);
    return pB->Equal(copy, b);
}

CValue& CValue::Calculate(CValue& out, const CValue& a, const CValue& b)
{
    // A calculator reads both operands with its typed casts, which need a holder on each side.
    if (a.IsEmpty() || b.IsEmpty())
        throw CCalculationNotPermittedException();
    CCalculator* pA = a.GetType()->GetCalculator();
    CCalculator* pB = b.GetType()->GetCalculator();
    if (pA == nullptr && pB == nullptr)
        throw CCalculationNotPermittedException();
    if (pA == pB)
        return pA->Subtract(out, a, b);
    if (pA != nullptr) {
        CValue copy(b);
        return pA->Subtract(out, a, copy);
    }
    // Operands keep their places even when b's calculator does the work: 7 and 2 give 7 - 2, not 2
    // - 7.
    CValue copy(a);
    return pB->Subtract(out, copy, b);
}

void CValue::DestroyRange(CValue* pFirst, CValue* pLast)
{
    for (; pFirst != pLast; ++pFirst)
        pFirst->Reset();
}

CValueList::CValueList()
{
    // With no storage yet and a request of two, this takes the built-in room.
    Reserve(kRoomValues);
}

CValueList::CValueList(const CValueList& other)
{
    // Reserving the full size up front means the loop never reallocates: five values get one heap
    // block of five, two or fewer stay in the room.
    Reserve(other.Size() > kRoomValues ? other.Size() : kRoomValues);
    for (const CValue& value : other)
        PushBack(value);
}

CValueList& CValueList::operator=(const CValueList& other)
{
    if (this != &other) {
        // Copied before Clear, since other may live inside a value held by this list; a throw
        // while copying also leaves this list unchanged.
        CValueList copy(other);
        Clear();
        Reserve(copy.Size());
        for (const CValue& value : copy)
            PushBack(value);
    }
    return *this;
}

CValueList::~CValueList()
{
    Clear();
    ReleaseStorage(m_pBegin);
}

// Gives back raw storage only; the caller must have destroyed the elements already.
void CValueList::ReleaseStorage(CValue* pStorage)
{
    if (pStorage == nullptr)
        return;
    if (IsRoom(pStorage))
        m_bRoomInUse = false;
    else
        ::operator delete(static_cast<void*>(pStorage));
}

void CValueList::Reserve(std::uint32_t n)
{
    if (Capacity() >= n)
        return;
    const std::uint32_t nCount = Size();
    CValue* pStorage;
    bool bRoom = false;
    // The room is eligible only while the list has no storage at all, that is, on its first
    // Reserve.
    if (!m_bRoomInUse && m_pBegin == nullptr && n <= kRoomValues) {
        pStorage = reinterpret_cast<CValue*>(m_room);
        bRoom = true;
    } else {
        // Keeps the byte count within 32 bits: with a 32-byte CValue, n may be at most 134217727.
        if (n > std::numeric_limits<std::uint32_t>::max() / sizeof(CValue))
            throw std::length_error("vector<T> too long");
        pStorage = static_cast<CValue*>(::operator new(sizeof(CValue) * n));
    }
    std::uint32_t nCopied = 0;
    try {
        // Elements are copied, not moved bytewise, because a holder may lie inside its value. The
        // old ones stay intact until all copies exist, so a throw undoes the new copies and leaves
        // the list as it was.
        for (; nCopied < nCount; ++nCopied)
            new (&pStorage[nCopied]) CValue(m_pBegin[nCopied]);
    } catch (...) {
        for (std::uint32_t i = 0; i < nCopied; ++i)
            pStorage[i].~CValue();
        if (!bRoom)
            ::operator delete(static_cast<void*>(pStorage));
        throw;
    }
    for (CValue* p = m_pBegin; p != m_pEnd; ++p)
        p->~CValue();
    ReleaseStorage(m_pBegin);
    if (bRoom)
        m_bRoomInUse = true;
    m_pBegin = pStorage;
    m_pEnd = pStorage + nCount;
    m_pLimit = pStorage + n;
}

void CValueList::PushBack(const CValue& value)
{
    if (m_pEnd == m_pLimit) {
        const std::uint32_t nCount = Size();
        const std::uint32_t nCapacity = Capacity();
        if (nCount == std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("vector<T> too long");
        // Grows by half, but by at least one: capacities run 2, 3, 4, 6, 9, 13. If adding half
        // would overflow, one more is requested.
        std::uint32_t nGrow = nCount + 1;
        if (nCapacity <= std::numeric_limits<std::uint32_t>::max() - nCapacity / 2 &&
            nCapacity + nCapacity / 2 > nGrow)
            nGrow = nCapacity + nCapacity / 2;
        // The value may be one of our own elements: find it again by index after the move.
        const bool bInside = &value >= m_pBegin && &value < m_pEnd;
        const std::ptrdiff_t nIndex = bInside ? &value - m_pBegin : 0;
        Reserve(nGrow);
        const CValue& source = bInside ? m_pBegin[nIndex] : value;
        new (m_pEnd) CValue(source);
        // Advanced only after construction, so a throwing copy never leaves an unbuilt element in
        // the range.
        ++m_pEnd;
        return;
    }
    new (m_pEnd) CValue(value);
    ++m_pEnd;
}

void CValueList::Clear()
{
    for (CValue* p = m_pBegin; p != m_pEnd; ++p)
        p->~CValue();
    m_pEnd = m_pBegin;
}

}  // namespace Engine::Reflection
