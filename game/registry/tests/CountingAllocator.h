#pragma once
// An allocator over the heap that counts what it hands out and checks what it takes back; it can be told to hand
// out nothing.

#include "engine/core/BlockList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace RegistryTest {

class CCountingAllocator final : public Engine::CAllocator {
public:
    void* Allocate(std::size_t nSize) override
    {
        ++m_nAllocations;
        if (m_bRefuse)
            return nullptr;
        void* pMemory = std::malloc(nSize);
        m_live.insert(pMemory);
        return pMemory;
    }
    void Free(void* pMemory) override
    {
        EXPECT_EQ(m_live.erase(pMemory), 1u);
        std::free(pMemory);
    }

    // What is handed out and not yet back.
    std::set<void*> m_live;
    int m_nAllocations = 0;
    bool m_bRefuse = false;
};

}  // namespace RegistryTest
