/*
 * Hands out arena memory for a chapter's objects and keeps the counts in step: an allocation adds
 * its rounded size and raises both live counts. Undoing works for the newest allocation alone,
 * because just one size is remembered.
 */
#include "game/part/ObjectPool.h"

void* CObjectPool::Allocate(std::size_t nSize)
{
    void* pMemory = m_blocks.Allocate(nSize);
    m_nLastSize = Engine::CBlockList::RoundUp(nSize, m_blocks.GetAlignment());
    m_nBytesRequested += m_nLastSize;
    ++m_nLiveCount;
    ++m_nSecondLiveCount;
    return pMemory;
}

void CObjectPool::Free(void* /*pMemory*/)
{
    UndoAllocation();
}

void CObjectPool::UndoAllocation()
{
    m_blocks.Free(nullptr);
    m_nBytesRequested -= m_nLastSize;
    m_nLastSize = 0;
    --m_nLiveCount;
    --m_nSecondLiveCount;
}

void CObjectPool::OnDestroyed()
{
    --m_nLiveCount;
    --m_nSecondLiveCount;
}

void CObjectPool::FreeAll()
{
    m_blocks.FreeAll();
    m_nLiveCount = 0;
    m_nSecondLiveCount = 0;
    m_nBytesRequested = 0;
    m_nLastSize = 0;
}
