#pragma once
// The memory of one scene: every scene object and parameter vector is carved from it and never freed one by one.
// Giving memory back only counts it; the chunks go when the arena does.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <unordered_map>

#include "engine/core/BlockList.h"
#include "engine/core/Referenced.h"
#include "engine/scene/ReferenceTarget.h"

namespace Engine::Scene {

class CObjectArena {
public:
    // Usable bytes per chunk.
    static constexpr std::size_t kChunkBytes = 32764;
    // Objects nested deeper than this in a scene being read are refused: no tool makes such a scene, and a crafted
    // one would run the stack out.
    static constexpr std::size_t kMaxReadDepth = 256;

    CObjectArena();
    // Empties the object table (its objects may still give memory back), then frees every chunk. An arena whose
    // objects are still counted then says so (an assertion in debug builds, a log line in every build) and keeps
    // its chunks rather than free the memory those objects live in.
    ~CObjectArena();
    CObjectArena(const CObjectArena&) = delete;
    CObjectArena& operator=(const CObjectArena&) = delete;

    // nSize bytes rounded up to the alignment; a request larger than a chunk gets a chunk of its own. Never null.
    void* Allocate(std::size_t nSize) { return m_pBlocks->Allocate(nSize); }
    // Counts one allocation as given back; the bytes are not reused.
    void Free(void* pMemory) { m_pBlocks->Free(pMemory); }
    // Allocations (objects and parameter vectors) not given back yet.
    std::int32_t GetLiveCount() const { return m_pBlocks->GetLiveCount(); }
    // The chunks themselves: counted objects of the arena name them as their memory's owner.
    CBlockList& GetBlocks() { return *m_pBlocks; }
    const CBlockList& GetBlocks() const { return *m_pBlocks; }

    // The object table of a scene being read or written: objects by the tag a stored scene refers to them with.
    // Adding takes a reference; a tag already in the table keeps its first object and answers false.
    bool AddObject(std::uint32_t nTag, CReferenceTarget* pObject);
    CReferenceTarget* FindObject(std::uint32_t nTag) const;
    std::size_t GetObjectCount() const { return m_objects.size(); }
    // The tag an object was entered under; 0 when it is not in the table.
    std::uint32_t FindTag(const CReferenceTarget* pObject) const;
    // Drops the table's references.
    void ClearObjects();

    // Tags whose body is being read: a reference to one of them would close a loop.
    bool IsOpen(std::uint32_t nTag) const { return m_openTags.count(nTag) != 0; }
    void Open(std::uint32_t nTag) { m_openTags.insert(nTag); }
    void Close(std::uint32_t nTag) { m_openTags.erase(nTag); }

    // How deep the object being read is nested in the scene being read: every reader of a nested object counts
    // itself in (CReadDepth), whatever the object table and its open tags say, so that no stream nests deeper than
    // the stack allows. Throws CException "Scene serialization error: Objects nested too deep" past the cap.
    void EnterNested();
    void LeaveNested() { --m_nReadDepth; }
    std::size_t GetReadDepth() const { return m_nReadDepth; }

private:
    // On the heap, so that an arena destroyed under live objects can leave their memory behind.
    std::unique_ptr<CBlockList> m_pBlocks;
    std::map<std::uint32_t, CRefPtr<CReferenceTarget>> m_objects;
    // The table the other way round, for writers that look an object's tag up for every reference.
    std::unordered_map<const CReferenceTarget*, std::uint32_t> m_tags;
    std::set<std::uint32_t> m_openTags;
    std::size_t m_nReadDepth = 0;
};

// Counts one level of nesting of the arena's scene read for its lifetime.
class CReadDepth {
public:
    explicit CReadDepth(CObjectArena& arena) : m_arena(arena) { m_arena.EnterNested(); }
    ~CReadDepth() { m_arena.LeaveNested(); }
    CReadDepth(const CReadDepth&) = delete;
    CReadDepth& operator=(const CReadDepth&) = delete;

private:
    CObjectArena& m_arena;
};

}  // namespace Engine::Scene

namespace Engine {

// Standard-library storage from a scene arena (every allocation counts as one live arena object), or from the heap
// when the arena is null. Giving storage back to an arena only counts it down.
template <class T>
class ArenaAllocator {
public:
    using value_type = T;

    // Element counts stay 32-bit, whatever the platform's size type.
    static constexpr std::size_t kMaxCount = 0xFFFFFFFFu;

    explicit ArenaAllocator(Scene::CObjectArena* pArena = nullptr) noexcept : m_pArena(pArena) {}
    template <class U>
    ArenaAllocator(const ArenaAllocator<U>& other) noexcept : m_pArena(other.GetArena())
    {
    }

    T* allocate(std::size_t n)
    {
        static_assert(alignof(T) <= alignof(std::max_align_t), "arena memory is aligned for any scalar only");
        if (n > max_size())
            throw std::bad_array_new_length();
        const std::size_t nBytes = n * sizeof(T);
        return static_cast<T*>(m_pArena != nullptr ? m_pArena->Allocate(nBytes) : ::operator new(nBytes));
    }
    void deallocate(T* p, std::size_t)
    {
        if (m_pArena != nullptr)
            m_pArena->Free(p);
        else
            ::operator delete(p);
    }
    std::size_t max_size() const noexcept
    {
        const std::size_t nBySize = static_cast<std::size_t>(-1) / sizeof(T);
        return nBySize < kMaxCount ? nBySize : kMaxCount;
    }

    Scene::CObjectArena* GetArena() const noexcept { return m_pArena; }

    template <class U>
    friend bool operator==(const ArenaAllocator& a, const ArenaAllocator<U>& b) noexcept
    {
        return a.GetArena() == b.GetArena();
    }

private:
    Scene::CObjectArena* m_pArena;
};

}  // namespace Engine
