#pragma once
// A list with room for one element inside the object itself: most sprites have one frame and most frames one part,
// so loading a sprite file needs no heap block for those lists. A second element moves the list to the heap.

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace SprSDK {

template <class T>
class CInlineList {
    static_assert(std::is_nothrow_move_constructible_v<T>, "elements move between buffers without a way back");

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    CInlineList() noexcept : m_pBegin(Slot()), m_pEnd(Slot()), m_pCapacityEnd(Slot() + 1) {}
    CInlineList(const CInlineList& other) : CInlineList()
    {
        reserve(other.size());
        for (const T& item : other)
            push_back(item);
    }
    CInlineList(CInlineList&& other) noexcept : CInlineList() { TakeFrom(other); }
    ~CInlineList() { FreeAll(); }

    CInlineList& operator=(const CInlineList& other)
    {
        if (this != &other) {
            CInlineList copy(other);
            FreeAll();
            ResetToSlot();
            TakeFrom(copy);
        }
        return *this;
    }
    CInlineList& operator=(CInlineList&& other) noexcept
    {
        if (this != &other) {
            FreeAll();
            ResetToSlot();
            TakeFrom(other);
        }
        return *this;
    }

    size_t size() const noexcept { return static_cast<size_t>(m_pEnd - m_pBegin); }
    size_t capacity() const noexcept { return static_cast<size_t>(m_pCapacityEnd - m_pBegin); }
    bool empty() const noexcept { return m_pBegin == m_pEnd; }
    // True while the elements live in the object's own slot.
    bool IsInline() const noexcept { return m_pBegin == Slot(); }

    T* begin() noexcept { return m_pBegin; }
    T* end() noexcept { return m_pEnd; }
    const T* begin() const noexcept { return m_pBegin; }
    const T* end() const noexcept { return m_pEnd; }
    T& operator[](size_t i) noexcept { return m_pBegin[i]; }
    const T& operator[](size_t i) const noexcept { return m_pBegin[i]; }
    T& front() noexcept { return *m_pBegin; }
    T& back() noexcept { return m_pEnd[-1]; }
    const T& back() const noexcept { return m_pEnd[-1]; }

    void reserve(size_t count)
    {
        if (count > capacity())
            Grow(count, nullptr);
    }

    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        if (m_pEnd == m_pCapacityEnd) {
            // Built in the new buffer before the old elements move, so an argument that refers to one of them stays
            // valid.
            return *Grow(capacity() * 2 > size() + 1 ? capacity() * 2 : size() + 1, [&](T* p) {
                new (p) T(std::forward<Args>(args)...);
            });
        }
        new (m_pEnd) T(std::forward<Args>(args)...);
        return *m_pEnd++;
    }
    void push_back(const T& item) { emplace_back(item); }
    void push_back(T&& item) { emplace_back(std::move(item)); }

    void clear() noexcept
    {
        std::destroy(m_pBegin, m_pEnd);
        m_pEnd = m_pBegin;
    }

private:
    T* Slot() noexcept { return reinterpret_cast<T*>(m_Slot); }
    const T* Slot() const noexcept { return reinterpret_cast<const T*>(m_Slot); }

    void ResetToSlot() noexcept
    {
        m_pBegin = m_pEnd = Slot();
        m_pCapacityEnd = Slot() + 1;
    }

    void FreeAll() noexcept
    {
        clear();
        if (!IsInline())
            ::operator delete(static_cast<void*>(m_pBegin), std::align_val_t{alignof(T)});
    }

    // Moves to a heap buffer of newCapacity elements; construct (when given) builds one more element after the
    // moved ones. Returns that element, or the end.
    template <class Construct>
    T* Grow(size_t newCapacity, const Construct& construct)
    {
        T* pNew = static_cast<T*>(::operator new(newCapacity * sizeof(T), std::align_val_t{alignof(T)}));
        const size_t count = size();
        T* pAdded = pNew + count;
        if constexpr (!std::is_same_v<Construct, std::nullptr_t>) {
            try {
                construct(pAdded);
            } catch (...) {
                ::operator delete(static_cast<void*>(pNew), std::align_val_t{alignof(T)});
                throw;
            }
        }
        for (size_t i = 0; i < count; ++i) {
            new (pNew + i) T(std::move(m_pBegin[i]));
            m_pBegin[i].~T();
        }
        if (!IsInline())
            ::operator delete(static_cast<void*>(m_pBegin), std::align_val_t{alignof(T)});
        m_pBegin = pNew;
        m_pEnd = pNew + count;
        m_pCapacityEnd = pNew + newCapacity;
        if constexpr (!std::is_same_v<Construct, std::nullptr_t>)
            ++m_pEnd;
        return pAdded;
    }

    // Takes the other list's elements: its heap buffer as it is, or its inline element moved into this slot. This
    // list must be empty and inline.
    void TakeFrom(CInlineList& other) noexcept
    {
        if (other.IsInline()) {
            if (!other.empty()) {
                new (Slot()) T(std::move(*other.m_pBegin));
                m_pEnd = Slot() + 1;
            }
            other.clear();
            return;
        }
        m_pBegin = other.m_pBegin;
        m_pEnd = other.m_pEnd;
        m_pCapacityEnd = other.m_pCapacityEnd;
        other.ResetToSlot();
    }

    alignas(T) unsigned char m_Slot[sizeof(T)];
    T* m_pBegin;
    T* m_pEnd;
    T* m_pCapacityEnd;
};

}  // namespace SprSDK
