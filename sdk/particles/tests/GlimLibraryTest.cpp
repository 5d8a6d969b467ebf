/*
 * Tests the particle library's start and end of life, the particle pool and the exception types,
 * with a recording graphics object in place of a real device. A library is made with flags, gets
 * its vertex buffer in InitGraphics and gives it back in ReleaseGraphics or its destructor. The
 * pool and the library count are static, so tests share them within a process, and the pool tests
 * need every earlier library to be gone.
 */
#include "sdk/particles/GlimEmitter.h"
#include "sdk/particles/GlimLibrary.h"
#include "sdk/particles/GlimParticle.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GlimFakes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace GlimParticles;
using TestSupport::CRecordingGlimGraphics;
using TestSupport::ErrorOf;

TEST(GlimLibrary, RefusesAnotherSdkVersionNamingBoth)
{
    try {
        // Versions pack one number per byte: 0x10110 reads as 1.1.16 and 0x1010F, accepted below,
        // as 1.1.15.
        CreateParticleLibrary(0x10110, 3);
        FAIL() << "no exception";
    } catch (const CGlimException& e) {
        EXPECT_STREQ(e.GetExceptionMessage(), "Incompatible Glim.dll and SDK version (DLL = 1.1.15, SDK = 1.1.16)");
    }
    IGlimParticleLibrary* pLibrary = CreateParticleLibrary(0x1010F, 3);
    ASSERT_NE(pLibrary, nullptr);
    EXPECT_EQ(pLibrary->GetBatchSize(), 512);
    DestroyParticleLibrary(pLibrary);
    DestroyParticleLibrary(nullptr);
}

TEST(GlimLibrary, ParticleVertexBufferFollowsTheVertexFlag)
{
    struct SCase {
        uint32_t flags;
        const char* call;
        size_t cpuBytes;
    };
    // 2048 vertices are four times the batch size of 512. Flags 3 give 24-byte vertices and flags
    // 0 give 28-byte ones, so the CPU-side array takes 49152 or 57344 bytes.
    for (const SCase& c : {SCase{3, "CreateVertexBuffer(2048, 24, 0x10009)", 2048 * 24},
                           SCase{0, "CreateVertexBuffer(2048, 28, 0x1000D)", 2048 * 28}}) {
        CRecordingGlimGraphics graphics;
        CGlimLibrary library(c.flags);
        library.InitGraphics(&graphics, nullptr);
        ASSERT_EQ(graphics.calls.size(), 1u);
        EXPECT_EQ(graphics.calls[0], c.call);
        EXPECT_EQ(library.GetVertexArray().size(), c.cpuBytes);
        ASSERT_EQ(library.GetVertexBuffer(), graphics.buffers[0].get());

        library.ReleaseGraphics();
        EXPECT_EQ(graphics.buffers[0]->released, 1);
        EXPECT_EQ(library.GetVertexBuffer(), nullptr);
        EXPECT_TRUE(library.GetVertexArray().empty());
        // Releasing drops the buffer and the array but keeps the graphics pointer.
        EXPECT_EQ(library.GetGraphics(), &graphics);
    }
}

TEST(GlimLibrary, FailedVertexBufferCarriesTheGraphicsCode)
{
    CRecordingGlimGraphics graphics;
    graphics.results["CreateVertexBuffer"] = -5;
    CGlimLibrary library(3);
    try {
        library.InitGraphics(&graphics, nullptr);
        FAIL() << "no exception";
    } catch (const GlimGraphics::CGlimGraphicsException& e) {
        EXPECT_STREQ(e.GetExceptionMessage(), "Can't particles vertex buffer");
        EXPECT_EQ(e.GetResultCode(), -5);
    }
    EXPECT_EQ(library.GetVertexBuffer(), nullptr);
}

TEST(GlimLibrary, DestroyingReleasesTheVertexBuffer)
{
    CRecordingGlimGraphics graphics;
    {
        CGlimLibrary library(3);
        library.InitGraphics(&graphics, nullptr);
    }
    EXPECT_EQ(graphics.buffers[0]->released, 1);
}

TEST(GlimLibrary, PoolIsSharedAndFreedWithTheLastLibrary)
{
    const int32_t nBefore = CGlimLibrary::GetLibraryCount();
    // The block counts below hold only if the pool starts empty, which needs a library count of
    // zero.
    ASSERT_EQ(nBefore, 0) << "another test left a library alive";
    auto pFirst = std::make_unique<CGlimLibrary>(3);
    auto pSecond = std::make_unique<CGlimLibrary>(0);
    EXPECT_EQ(CGlimLibrary::GetLibraryCount(), 2);

    CGlimParticle* pParticle = GlimParticlePool::Allocate();
    EXPECT_EQ(GlimParticlePool::GetBlockCount(), 1);
    EXPECT_EQ(GlimParticlePool::GetFreeCount(), GlimParticlePool::kBlockRecords - 1);
    GlimParticlePool::Free(pParticle);

    pFirst.reset();
    EXPECT_EQ(GlimParticlePool::GetBlockCount(), 1) << "a library is still alive";
    pSecond.reset();
    EXPECT_EQ(CGlimLibrary::GetLibraryCount(), 0);
    EXPECT_EQ(GlimParticlePool::GetBlockCount(), 0);
    EXPECT_EQ(GlimParticlePool::GetFreeCount(), 0);

    // A new library takes no block by itself; the pool stays empty until something is allocated.
    CGlimLibrary third(3);
    EXPECT_EQ(GlimParticlePool::GetBlockCount(), 0);
    EXPECT_EQ(GlimParticlePool::GetFreeCount(), 0);
}

TEST(GlimLibrary, PoolGrowsBy64RecordsAndHandsOutZeroedOnes)
{
    CGlimLibrary library(3);
    std::vector<CGlimParticle*> taken;
    // 65 is one more than a block holds, so the last record forces a second block, and 2 * 64 - 65
    // leaves 63 free.
    for (int i = 0; i < 65; ++i) {
        taken.push_back(GlimParticlePool::Allocate());
        taken.back()->m_fWidth = 7.0f;
    }
    EXPECT_EQ(GlimParticlePool::GetBlockCount(), 2);
    EXPECT_EQ(GlimParticlePool::GetFreeCount(), 63);
    // The record goes back still holding the width 7.0, so the zero read after the next Allocate
    // shows that old contents do not leak into a new particle.
    GlimParticlePool::Free(taken.back());
    taken.pop_back();
    CGlimParticle* pReused = GlimParticlePool::Allocate();
    EXPECT_EQ(pReused->m_fWidth, 0.0f);
    taken.push_back(pReused);
    for (CGlimParticle* pParticle : taken)
        GlimParticlePool::Free(pParticle);
    // Freeing records does not give blocks back, so all 2 * 64 are free while the library lives.
    EXPECT_EQ(GlimParticlePool::GetFreeCount(), 128);
}

TEST(GlimException, CopiesKeepTheTextAndTheDefaultHasNone)
{
    const CGlimException original("Unable to find Glim emitter '%s'", "fire");
    const CGlimException copy(original);
    EXPECT_STREQ(copy.GetExceptionMessage(), "Unable to find Glim emitter 'fire'");
    EXPECT_STREQ(CGlimException().GetExceptionMessage(), "");
    const GlimGraphics::CGlimGraphicsException graphics(-7, "Can't create shape texture");
    // Read through the base class, as a handler for CGlimException would see it.
    const CGlimException& base = graphics;
    EXPECT_STREQ(base.GetExceptionMessage(), "Can't create shape texture");
    EXPECT_EQ(ErrorOf([&] { throw graphics; }), "Can't create shape texture");
}
