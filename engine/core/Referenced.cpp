#include "engine/core/Referenced.h"

#include "engine/core/BlockList.h"

namespace Engine {

namespace {

// The arena keeps its memory until it is destroyed itself; giving an arena object back only lowers its live count.
void FreeBlock(void* pBlock, CBlockList* pArena) noexcept
{
    if (pArena != nullptr)
        pArena->Free(pBlock);
    else
        ::operator delete(pBlock);
}

}  // namespace

ClassTypeNode* CReferenced::GetStaticType() {
    static ClassTypeNode s_node{};
    return &s_node;
}

ClassTypeNode* CReferenced::GetType() const { return GetStaticType(); }

namespace {

// The object a Release on this thread is destroying, and the weak count its destructor left. Weak pointers may come
// and go while the destructor runs (children letting go of their parent), so the count that decides whether the
// memory is freed is the one at the end of the destructor, read while the counts are still alive.
struct SDestruction {
    const CReferenced* pObject;
    int32_t nFinalWeakCount;
};
thread_local SDestruction* t_pDestruction = nullptr;

}  // namespace

CReferenced::~CReferenced()
{
    if (t_pDestruction != nullptr && t_pDestruction->pObject == this)
        t_pDestruction->nFinalWeakCount = m_nWeakCount;
}

void CReferenced::Release() noexcept {
    if (--m_nRefCount != 0)
        return;
    m_nRefCount = kDestroyingCount;
    // Everything needed after the destructor is taken while the object is whole: the allocation starts at the most
    // derived object, which a second base class may place before this one. Nothing of the object is read after the
    // destructor has ended its life.
    void* pBlock = dynamic_cast<void*>(this);
    void* pCountsPlace = static_cast<CRefCounts*>(this);
    CBlockList* pArena = m_pArena;
    const int32_t nOffset = static_cast<int32_t>(static_cast<char*>(pCountsPlace) - static_cast<char*>(pBlock));
    SDestruction destruction{this, 0};
    SDestruction* pOuter = t_pDestruction;
    t_pDestruction = &destruction;
    this->~CReferenced();
    t_pDestruction = pOuter;
    if (destruction.nFinalWeakCount == 0) {
        // An arena keeps the memory of its objects, and raw pointers into it may still ask whether the object lives:
        // it reads as dead, as it would through a weak pointer.
        if (pArena != nullptr)
            ::new (pCountsPlace) CRefCounts(0, nOffset, pArena);
        FreeBlock(pBlock, pArena);
        return;
    }
    // The weak pointers read a fresh record of the counts: dead (strong count 0), with the way back to the block.
    ::new (pCountsPlace) CRefCounts(destruction.nFinalWeakCount, nOffset, pArena);
}

void CRefCounts::ReleaseWeak() noexcept {
    --m_nWeakCount;
    if (m_nWeakCount != 0 || m_nRefCount != 0 || m_nBlockOffset == kNotDestroyed)
        return;
    FreeBlock(reinterpret_cast<char*>(this) - m_nBlockOffset, m_pArena);
}

}  // namespace Engine
