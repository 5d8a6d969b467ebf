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

CReferenced::~CReferenced() = default;

void CReferenced::Release() noexcept {
    if (--m_nRefCount != 0)
        return;
    m_nRefCount = kDestroyingCount;
    // Everything needed after the destructor is taken while the object is whole: the allocation starts at the most
    // derived object, which a second base class may place before this one.
    void* pBlock = dynamic_cast<void*>(this);
    CRefCounts* pCounts = this;
    CBlockList* pArena = m_pArena;
    const int32_t nOffset = static_cast<int32_t>(reinterpret_cast<char*>(pCounts) - static_cast<char*>(pBlock));
    this->~CReferenced();
    pCounts->m_nRefCount = 0;
    if (pCounts->m_nWeakCount == 0) {
        FreeBlock(pBlock, pArena);
        return;
    }
    pCounts->m_nBlockOffset = nOffset;
}

void CRefCounts::ReleaseWeak() noexcept {
    --m_nWeakCount;
    if (m_nWeakCount != 0 || m_nRefCount != 0 || m_nBlockOffset == kNotDestroyed)
        return;
    FreeBlock(reinterpret_cast<char*>(this) - m_nBlockOffset, m_pArena);
}

}  // namespace Engine
