// Particle effects on the software Direct3D 9 device: the manager the application's factory makes over the driver,
// an effect shaped from a sprite file drawn into the back buffer, and a lost device that sends every particle file
// back to preparation through the game's restore host.

#include "engine/graphics/d3d9/tests/D3D9TestSupport.h"

#include "engine/app/GameApplication.h"
#include "engine/core/FileManager.h"
#include "engine/graphics/GameGraphics.h"
#include "engine/graphics/tests/SprFileTestSupport.h"
#include "sdk/particles/host/GlimFileManager.h"
#include "sdk/particles/host/GlimParticleSystem.h"
#include "sdk/particles/tests/GlimEffect.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using Engine::CGlimEmitterInstance;
using Engine::CGlimFileManager;
using Engine::CGlimParticleFile;
using Engine::CGlimParticleSystem;
using Engine::CRefPtr;

// A spot of light: opaque, white in the middle, black at the rim.
ImageTest::Pixel Spot(int32_t x, int32_t y)
{
    const float distance = std::hypot(static_cast<float>(x) - 15.5f, static_cast<float>(y) - 15.5f);
    const auto level = static_cast<uint8_t>(255.0f * std::max(0.0f, 1.0f - distance / 16.0f));
    return {level, level, level, 255};
}

// The game application as far as the restore host needs it: the particle manager it holds (not owned here).
class CGameWithParticles : public Engine::CGameApplication {
public:
    void UseParticles(Engine::IParticleFileManager* pParticles) { m_pParticles = pParticles; }
};

class GlimD3D9Test : public D3D9Test::CDriverTest {
protected:
    void SetUp() override
    {
        CDriverTest::SetUp();
        CFileManager& files = CFileManager::GetInstance();
        files.Reset();
        files.SetLooseFiles(true);
        files.GetFolders().push_back(m_data.Path().c_str());
        SprRuntimeTest::CSpriteSpec glow{"glow", {{32, 32}}, Spot};
        glow.autoCrop = false;
        const std::vector<uint8_t> spr = SprRuntimeTest::BuildSpr({glow}, 64, 6, false);
        m_data.Write("spr/glow.spr", std::string(spr.begin(), spr.end()));

        // Ten long-lived particles at the emitter, each a quarter-size square of the spot centred on it, drawn
        // additively.
        GlimTest::SGlimFile data = GlimTest::SEffect::FileOf(GlimTest::BurstOf(
            10, {{"Life", GlimTest::GlimConstant(1000.0f)}, {"Size", GlimTest::GlimConstant(0.25f)}}));
        GlimTest::SGlimShape shape;
        shape.name = "glow";
        shape.external = true;
        shape.sourceName = "spr/glow.spr";
        shape.frames.clear();
        data.shapes = {shape};
        data.emitters[0].layers[0].shapeId = shape.id;
        data.emitters[0].layers[0].additive = true;
        data.emitters[0].layers[0].pivotX = 0.5f;
        data.emitters[0].layers[0].pivotY = 0.5f;
        const std::vector<uint8_t> glim = GlimTest::CGlimBuilder::Build(data);
        m_data.Write("fx/glow.glim", std::string(glim.begin(), glim.end()));
    }
    void TearDown() override
    {
        m_pManager.reset();
        if (m_pDriver)
            m_pDriver->ReleaseSpriteFiles();
        CDriverTest::TearDown();
        CFileManager::GetInstance().Reset();
    }

    // The manager the application's factory makes over the driver.
    CGlimFileManager& MakeManager()
    {
        m_pManager.reset(Engine::CApplicationDrivers::GetParticleFactory()(&Driver()));
        auto* pManager = dynamic_cast<CGlimFileManager*>(m_pManager.get());
        EXPECT_NE(pManager, nullptr);
        return *pManager;
    }

    // One second of updates in 20 ms steps, as an owner runs them.
    static void RunOneSecond(CGlimParticleSystem& system)
    {
        for (int step = 1; step <= 50; ++step) {
            const float fTime = 0.02f * static_cast<float>(step);
            system.MarkFinished(fTime);
            system.RemoveDeadEmitters();
            system.SimulateAll(fTime, 0.02f);
            system.EmitAll(fTime, 0.02f);
        }
    }

    // Draws the file into a cleared 64 x 48 back buffer; false when the frame could not begin.
    bool DrawFrame(CGlimParticleFile& file)
    {
        if (!Driver().BeginFrame())
            return false;
        Driver().SetOrtho2D(64, 48, -1.0f, 1.0f);
        Driver().gClear(1);
        file.RenderAll();
        Driver().EndFrame();
        return true;
    }

    uint32_t BackBufferPixel(uint32_t x, uint32_t y)
    {
        const auto* pTarget = static_cast<Engine::Graphics::CRenderTarget_D3D9*>(Driver().GetDefaultRenderTarget().Get());
        return pTarget->GetSurface()->ReadPixel(x, y) & 0xFFFFFFu;
    }

    TestSupport::CTempDir m_data;
    std::unique_ptr<Engine::IParticleFileManager> m_pManager;
};

TEST_F(GlimD3D9Test, AnEffectShapedFromASpriteLightsPixelsAroundTheEmitterOnly)
{
    ASSERT_TRUE(Create());
    CGlimFileManager& manager = MakeManager();
    {
        CGlimParticleSystem system(&manager);
        CRefPtr<CGlimParticleFile> pFile = system.LoadFile("fx/glow.glim", false);
        CRefPtr<CGlimEmitterInstance> pEffect = pFile->CreateEmitter("Emitter", 0.0f);
        pEffect->m_fX = 32.0f;
        pEffect->m_fY = 24.0f;
        RunOneSecond(system);
        ASSERT_TRUE(pEffect->GetEmitter()->HasParticles());
        ASSERT_TRUE(DrawFrame(*pFile));
        EXPECT_EQ(pEffect->m_nAlive, 1);
        int lit = 0;
        for (uint32_t y = 20; y < 28; ++y)
            for (uint32_t x = 28; x < 36; ++x)
                lit += BackBufferPixel(x, y) != 0 ? 1 : 0;
        EXPECT_GT(lit, 32) << "around the emitter";
        // Nothing further than the quads reach: none in the far corner, none beyond 12 pixels of the emitter.
        int far = 0;
        for (uint32_t y = 0; y < 48; ++y)
            for (uint32_t x = 0; x < 64; ++x)
                if (BackBufferPixel(x, y) != 0 && (std::abs(int(x) - 32) > 12 || std::abs(int(y) - 24) > 12))
                    ++far;
        EXPECT_EQ(far, 0);
        EXPECT_EQ(BackBufferPixel(0, 0), 0u);
        EXPECT_EQ(BackBufferPixel(63, 47), 0u);
        // Additive blending of the library's source alpha and one.
        EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 1u);
        EXPECT_EQ(RenderState(D3DRS_DESTBLEND), static_cast<uint32_t>(D3DBLEND_ONE));
    }
    m_pManager->Shutdown();
}

TEST_F(GlimD3D9Test, ALostDeviceSendsEveryFileBackToPreparationAndItDrawsAgain)
{
    ASSERT_TRUE(Create());
    CGlimFileManager& manager = MakeManager();
    CGameWithParticles app;
    app.UseParticles(&manager);
    {
        Engine::Graphics::CGameGraphics services(&Driver(), &app);
        CGlimParticleSystem system(&manager);
        CRefPtr<CGlimParticleFile> pDrawn = system.LoadFile("fx/glow.glim", false);
        CRefPtr<CGlimEmitterInstance> pEffect = pDrawn->CreateEmitter("Emitter", 0.0f);
        pEffect->m_fX = 32.0f;
        pEffect->m_fY = 24.0f;
        RunOneSecond(system);
        ASSERT_TRUE(DrawFrame(*pDrawn));
        ASSERT_TRUE(pDrawn->IsReady());

        Controls().testCooperativeLevel = {D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET};
        EXPECT_FALSE(Driver().BeginFrame());
        EXPECT_TRUE(pDrawn->IsReady()) << "nothing happens before the reset";
        ASSERT_TRUE(Driver().BeginFrame());
        Driver().EndFrame();
        EXPECT_EQ(Device().GetResetCount(), 1);
        EXPECT_FALSE(pDrawn->IsReady());

        // The next preparation makes the textures again, and the effect shows as before.
        CRefPtr<Engine::CLoadingWork> pWork = manager.CollectWork(0);
        ASSERT_NE(pWork, nullptr);
        ASSERT_EQ(pWork->GetUnitCount(), 1);
        pWork->RunUnit(0);
        EXPECT_TRUE(pDrawn->IsReady());
        ASSERT_TRUE(DrawFrame(*pDrawn));
        EXPECT_NE(BackBufferPixel(32, 24), 0u);
        EXPECT_EQ(BackBufferPixel(1, 1), 0u);
    }
    app.UseParticles(nullptr);
    m_pManager->Shutdown();
}

TEST_F(GlimD3D9Test, TheFactoryAnswersNoneWhenTheParticleBufferCannotBeMade)
{
    ASSERT_TRUE(Create());
    const int32_t nLibraries = GlimParticles::CGlimLibrary::GetLibraryCount();
    Controls().createVertexBuffer = {E_OUTOFMEMORY};
    EXPECT_EQ(Engine::CApplicationDrivers::GetParticleFactory()(&Driver()), nullptr);
    EXPECT_EQ(GlimParticles::CGlimLibrary::GetLibraryCount(), nLibraries);
    bool bLogged = false;
    for (const std::string& line : Lines())
        bLogged = bLogged || line.rfind("CGlimFileManager::InitGraphics() : FAILED : ", 0) == 0;
    EXPECT_TRUE(bLogged);
}

}  // namespace
