#include "engine/core/Referenced.h"

namespace Engine {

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
    const int32_t nOffset = static_cast<int32_t>(reinterpret_cast<char*>(pCounts) - static_cast<char*>(pBlock));
    this->~CReferenced();
    pCounts->m_nRefCount = 0;
    if (pCounts->m_nWeakCount == 0) {
        ::operator delete(pBlock);
        return;
    }
    pCounts->m_nBlockOffset = nOffset;
}

void CRefCounts::ReleaseWeak() noexcept {
    --m_nWeakCount;
    if (m_nWeakCount != 0 || m_nRefCount != 0 || m_nBlockOffset == kNotDestroyed)
        return;
    ::operator delete(reinterpret_cast<char*>(this) - m_nBlockOffset);
}

}  // namespace Engine
