#pragma once
// Intrusive reference counting. A counted object carries a strong count (owners) and a weak count (observers). The
// last strong release destroys the object; its memory stays until the last weak pointer lets go, so a weak pointer
// never reads freed memory and can always tell whether its object is still alive.
//
// The counts are plain integers: counted objects and every pointer to them belong to one thread (the main thread).
// Code that hands a counted object to another thread guards it with its own lock.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/core/ClassTypeNode.h"

namespace Engine {

class CBlockList;

// The counts of a counted object. They outlive the object's destruction (weak pointers read them until the memory
// is freed), so they sit in a base without virtual functions, reached by a plain base conversion that does not
// depend on the object's dynamic type.
class CRefCounts {
public:
    // True while some owner holds the object (also while its destructor runs).
    bool IsAlive() const noexcept { return m_nRefCount > 0; }
    int32_t GetRefCount() const noexcept { return m_nRefCount; }
    int32_t GetWeakCount() const noexcept { return m_nWeakCount; }
    // The arena the object was carved from, or null for an object of the heap.
    CBlockList* GetArena() const noexcept { return m_pArena; }
    // Takes one weak reference.
    void AddWeakRef() noexcept { ++m_nWeakCount; }
    // Drops one weak reference; frees the memory of an already destroyed object when it was the last one.
    void ReleaseWeak() noexcept;

protected:
    CRefCounts() noexcept = default;
    CRefCounts(const CRefCounts&) noexcept {}
    CRefCounts& operator=(const CRefCounts&) noexcept { return *this; }
    ~CRefCounts() = default;

private:
    friend class CReferenced;

    // The counts left behind by a destroyed object whose memory weak pointers still hold.
    CRefCounts(int32_t nWeakCount, int32_t nBlockOffset, CBlockList* pArena) noexcept
        : m_nWeakCount(nWeakCount), m_nBlockOffset(nBlockOffset), m_pArena(pArena) {}

    // Offset of these counts inside the allocated object while the memory outlives the destruction; negative while
    // the object has not been destroyed, so a weak release never frees a live (or never owned) object.
    static constexpr int32_t kNotDestroyed = -1;

    int32_t m_nRefCount = 0;
    int32_t m_nWeakCount = 0;
    int32_t m_nBlockOffset = kNotDestroyed;
    // Arena memory is never freed one by one: where the memory of a heap object would be freed, an arena object
    // only lowers its arena's live count.
    CBlockList* m_pArena = nullptr;
};

class CReferenced : public CRefCounts {
public:
    // The strong count while the destructor runs: references the destructor takes and drops on its own object can
    // never bring it to zero a second time.
    static constexpr int32_t kDestroyingCount = 0x40000000;

    CReferenced() noexcept = default;
    // A copy is a new object: it starts fresh, whatever the counts of the original.
    CReferenced(const CReferenced&) noexcept : CRefCounts() {}
    CReferenced& operator=(const CReferenced&) noexcept { return *this; }

    // The class node of the object's own class; every counted class that takes part in checked casts overrides it.
    virtual ClassTypeNode* GetType() const;
    virtual ~CReferenced();

    // The root node: no bases. Classes derived directly from this one name it as their primary base.
    static ClassTypeNode* GetStaticType();

    // Takes one strong reference.
    void AddRef() noexcept { ++m_nRefCount; }
    // Drops one strong reference; dropping the last destroys the object, and frees it when no weak pointer remains.
    void Release() noexcept;

protected:
    // Marks the object as carved from the arena; its constructor calls this, with the arena that holds its memory.
    void SetArena(CBlockList* pArena) noexcept { m_pArena = pArena; }
};

// The counts of an object that may already be destroyed: those of a destroyed object are a record made in its
// place after the destructor, which the pointer reaches only through launder.
inline CRefCounts* CountsOf(CRefCounts* pCounts) noexcept { return std::launder(pCounts); }

// Owns a counted object through one unit of its strong count while non-null.
template <class T>
class CRefPtr {
public:
    CRefPtr() noexcept = default;
    CRefPtr(std::nullptr_t) noexcept {}
    // Explicit: a fresh object (count 0) passed where a counted pointer is expected would be destroyed as soon as
    // that temporary pointer went away.
    explicit CRefPtr(T* p) noexcept : m_p(p) {
        if (m_p)
            m_p->AddRef();
    }
    CRefPtr(const CRefPtr& other) noexcept : CRefPtr(other.m_p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    CRefPtr(const CRefPtr<U>& other) noexcept : CRefPtr(other.Get()) {}
    CRefPtr(CRefPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    // Checked here rather than in the class body, so that a class can hold counted pointers to its own kind.
    ~CRefPtr() {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                      "counted objects are freed with the plain operator delete");
        if (m_p)
            m_p->Release();
    }

    CRefPtr& operator=(const CRefPtr& other) noexcept {
        Assign(other.m_p);
        return *this;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    CRefPtr& operator=(const CRefPtr<U>& other) noexcept {
        Assign(other.Get());
        return *this;
    }
    CRefPtr& operator=(CRefPtr&& other) noexcept {
        if (this != &other) {
            T* pOld = m_p;
            m_p = std::exchange(other.m_p, nullptr);
            if (pOld)
                pOld->Release();
        }
        return *this;
    }
    CRefPtr& operator=(T* p) noexcept {
        Assign(p);
        return *this;
    }
    CRefPtr& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }

    // The new object gains its reference before the old one loses its own, so assigning an object to a pointer
    // that (directly or through the old object) already holds it never destroys it.
    void Assign(T* p) noexcept {
        if (p)
            p->AddRef();
        T* pOld = m_p;
        m_p = p;
        if (pOld)
            pOld->Release();
    }
    // The pointer is null before the old object is released, so its destructor never sees itself through it.
    void Reset() noexcept {
        T* pOld = m_p;
        m_p = nullptr;
        if (pOld)
            pOld->Release();
    }

    T* Get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }
    // Non-null and owned: false for a fresh object that nobody owns yet and for a destroyed one.
    bool IsLive() const noexcept { return m_p && CountsOf(m_p)->IsAlive(); }

    // Assigns [pFirst, pLast) element by element onto pDest; returns the end of the destination range.
    static CRefPtr* CopyRange(const CRefPtr* pFirst, const CRefPtr* pLast, CRefPtr* pDest) noexcept {
        for (; pFirst != pLast; ++pFirst, ++pDest)
            pDest->Assign(pFirst->m_p);
        return pDest;
    }

    friend bool operator==(const CRefPtr& a, const CRefPtr& b) noexcept { return a.m_p == b.m_p; }
    friend bool operator==(const CRefPtr& a, const T* p) noexcept { return a.m_p == p; }
    friend bool operator==(const CRefPtr& a, std::nullptr_t) noexcept { return a.m_p == nullptr; }

private:
    T* m_p = nullptr;
};

// Releases every counted pointer of [pFirst, pLast).
template <class T>
void DestroyCountedRefRange(CRefPtr<T>* pFirst, CRefPtr<T>* pLast) noexcept {
    for (; pFirst != pLast; ++pFirst)
        pFirst->Reset();
}

// Observes a counted object through one unit of its weak count while non-null. It gives access to the object only
// while the object is alive; a destroyed object reads as null.
template <class T>
class CWeakPtr {
public:
    CWeakPtr() noexcept = default;
    CWeakPtr(std::nullptr_t) noexcept {}
    explicit CWeakPtr(T* p) noexcept : m_p(p) {
        if (m_p)
            CountsOf(m_p)->AddWeakRef();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    CWeakPtr(const CRefPtr<U>& other) noexcept : CWeakPtr(other.Get()) {}
    CWeakPtr(const CWeakPtr& other) noexcept : CWeakPtr(other.m_p) {}
    CWeakPtr(CWeakPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ~CWeakPtr() { Release(); }

    CWeakPtr& operator=(const CWeakPtr& other) noexcept {
        Assign(other.m_p);
        return *this;
    }
    CWeakPtr& operator=(CWeakPtr&& other) noexcept {
        if (this != &other) {
            T* pOld = m_p;
            m_p = std::exchange(other.m_p, nullptr);
            if (pOld)
                CountsOf(pOld)->ReleaseWeak();
        }
        return *this;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    CWeakPtr& operator=(const CRefPtr<U>& other) noexcept {
        Assign(other.Get());
        return *this;
    }
    CWeakPtr& operator=(T* p) noexcept {
        Assign(p);
        return *this;
    }
    CWeakPtr& operator=(std::nullptr_t) noexcept {
        Release();
        return *this;
    }

    // Same order as the counted pointer: the new target's weak count first, then the old target's release.
    void Assign(T* p) noexcept {
        if (p)
            CountsOf(p)->AddWeakRef();
        T* pOld = m_p;
        m_p = p;
        if (pOld)
            CountsOf(pOld)->ReleaseWeak();
    }
    void Release() noexcept {
        T* pOld = m_p;
        m_p = nullptr;
        if (pOld)
            CountsOf(pOld)->ReleaseWeak();
    }

    bool IsLive() const noexcept { return m_p && CountsOf(m_p)->IsAlive(); }
    // The object while it is alive, else null.
    T* Get() const noexcept { return IsLive() ? m_p : nullptr; }
    T* operator->() const noexcept { return Get(); }
    explicit operator bool() const noexcept { return IsLive(); }
    // A new owning reference to the object, or null when it is gone.
    CRefPtr<T> Lock() const noexcept { return CRefPtr<T>(Get()); }

    // Weak pointers compare their live targets; a dead target counts as null.
    friend bool operator==(const CWeakPtr& a, const CWeakPtr& b) noexcept { return a.Get() == b.Get(); }
    friend bool operator==(const CWeakPtr& a, const T* p) noexcept { return a.Get() == p; }
    friend bool operator==(const CWeakPtr& a, std::nullptr_t) noexcept { return a.Get() == nullptr; }

private:
    T* m_p = nullptr;
};

}  // namespace Engine
