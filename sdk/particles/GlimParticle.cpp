/*
 * Serves particle records from one free list shared by the whole program. Allocate takes the head,
 * first refilling the list from a new block when it is empty; Free destroys what a record carries
 * and puts it back at the head. ReleaseAll frees the blocks only while no record is out, and
 * otherwise leaves a mark on which the last Free acts.
 */
#include "sdk/particles/GlimParticle.h"

#include "engine/core/BlockList.h"
#include "sdk/particles/GlimEmitter.h"

#include <cstring>
#include <type_traits>

namespace GlimParticles {

static_assert(std::is_trivially_copyable_v<CGlimParticle>, "pool records are raw memory");

namespace {

struct SPool {
    Engine::CBlockList blocks{sizeof(CGlimParticle) * GlimParticlePool::kBlockRecords};
    CGlimParticle* pFree = nullptr;
    int32_t nFree = 0;
    int32_t nBlocks = 0;
    // Records handed out and not yet returned.
    int64_t nOut = 0;
    bool bReleasePending = false;
};

SPool& Pool()
{
    static SPool s_pool;
    return s_pool;
}

}  // namespace

CGlimParticle* GlimParticlePool::Allocate()
{
    SPool& pool = Pool();
    if (!pool.pFree) {
        auto* pBlock = static_cast<CGlimParticle*>(pool.blocks.Allocate(sizeof(CGlimParticle) * kBlockRecords));
        ++pool.nBlocks;
        // Linked from the back, so record 0 ends up at the head and is handed out first.
        for (int32_t i = kBlockRecords - 1; i >= 0; --i) {
            pBlock[i].m_pNextFree = pool.pFree;
            pool.pFree = &pBlock[i];
        }
        pool.nFree += kBlockRecords;
    }
    CGlimParticle* pParticle = pool.pFree;
    pool.pFree = pParticle->m_pNextFree;
    --pool.nFree;
    ++pool.nOut;
    std::memset(static_cast<void*>(pParticle), 0, sizeof(CGlimParticle));
    return pParticle;
}

void GlimParticlePool::Free(CGlimParticle* pParticle)
{
    // The record still counts as out here, so returns nested in these destructors cannot take nOut
    // to 0 and release its block too early.
    for (int32_t i = 0; i < pParticle->m_nSubEmitterCount; ++i)
        delete pParticle->m_pSubEmitters[i].m_pEmitter;
    delete[] pParticle->m_pSubEmitters;
    pParticle->m_pSubEmitters = nullptr;
    pParticle->m_nSubEmitterCount = 0;
    SPool& pool = Pool();
    pParticle->m_pNextFree = pool.pFree;
    pool.pFree = pParticle;
    ++pool.nFree;
    if (--pool.nOut == 0 && pool.bReleasePending)
        ReleaseAll();
}

void GlimParticlePool::ReleaseAll()
{
    SPool& pool = Pool();
    pool.bReleasePending = pool.nOut > 0;
    if (pool.bReleasePending)
        return;
    pool.blocks.FreeAll();
    pool.pFree = nullptr;
    pool.nFree = 0;
    pool.nBlocks = 0;
}

int32_t GlimParticlePool::GetBlockCount()
{
    return Pool().nBlocks;
}

int32_t GlimParticlePool::GetFreeCount()
{
    return Pool().nFree;
}

}  // namespace GlimParticles
