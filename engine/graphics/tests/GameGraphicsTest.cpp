// The game application's drawing services over the renderer: made with the driver and wired into the loading
// runner, cursors from the common sprite file, the overlay fill through the quad batch, and the content restore a
// device reset leaves to the end of a loading run.

#include "engine/graphics/GameGraphics.h"

#include "engine/app/GameApplication.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/QuadBatch.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/NullGraphics.h"
#include "SprFileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Engine::CRefPtr;
using Engine::Graphics::CFont;
using Engine::Graphics::CGameGraphics;
using Engine::Graphics::CQuadVertex;
using Engine::Graphics::CSprFile;
using Engine::Graphics::CSprFileHolder;
using SprRuntimeTest::BuildSpr;
using TestSupport::CGraphics_Null;
using TestSupport::ErrorOf;

std::vector<CQuadVertex> VerticesOf(const TestSupport::SGraphicsCall& draw) {
    std::vector<CQuadVertex> out(draw.vertices.size() / sizeof(CQuadVertex));
    if (!out.empty())
        std::memcpy(out.data(), draw.vertices.data(), out.size() * sizeof(CQuadVertex));
    return out;
}

// The game application over a renderer it owns, as the shell leaves it once the driver is made.
class CGameOverRenderer : public Engine::CGameApplication {
public:
    // Takes the renderer over (the application deletes it); 1024 x 768.
    void UseRenderer(CGraphics_Null* pGraphics) {
        m_pGraphics = pGraphics;
        m_pGraphics->m_videoMode.m_nWidth = 1024;
        m_pGraphics->m_videoMode.m_nHeight = 768;
    }
};

// One item per spread collection whose units run a test function.
class CCallbackWork : public Engine::CLoadingWork {
public:
    CCallbackWork(int32_t nUnits, std::function<void(int32_t)> onUnit) : m_nUnits(nUnits), m_onUnit(std::move(onUnit)) {}
    int32_t GetUnitCount() override { return m_nUnits; }
    void RunUnit(int32_t nIndex) override { m_onUnit(nIndex); }

private:
    int32_t m_nUnits;
    std::function<void(int32_t)> m_onUnit;
};

class CCallbackSource : public Engine::ILoadingWorkSource {
public:
    explicit CCallbackSource(std::function<void(int32_t)> onUnit) : m_onUnit(std::move(onUnit)) {}
    CRefPtr<Engine::CLoadingWork> CollectWork(int32_t nMode) override {
        if (nMode != MODE_SPREAD)
            return nullptr;
        return CRefPtr<Engine::CLoadingWork>(new CCallbackWork(2, m_onUnit));
    }
    const Engine::ClassTypeNode* GetWorkType() const override { return Engine::CLoadingWork::GetStaticType(); }

private:
    std::function<void(int32_t)> m_onUnit;
};

TEST(GameGraphics, MadeWithTheDriverAndFeedingTheLoadingRunnerUntilTheDriverGoes) {
    CGameOverRenderer app;
    auto* pGraphics = new CGraphics_Null(nullptr);
    app.UseRenderer(pGraphics);
    ASSERT_TRUE(app.OnGraphicsCreate());
    auto* pServices = dynamic_cast<CGameGraphics*>(app.GetGameGraphics());
    ASSERT_NE(pServices, nullptr);
    EXPECT_EQ(pServices->GetGraphics(), pGraphics);
    const Engine::CLoadingRunner::SSources& sources = app.GetLoadingRunner().GetSources();
    EXPECT_EQ(sources.m_pSprites, pGraphics->GetSprFileManager().Get());
    EXPECT_EQ(sources.m_pPlaces, pGraphics->GetPlaceLoaderTasks());
    // Without a particle manager the particle slot hands out nothing.
    ASSERT_NE(sources.m_pParticles, nullptr);
    EXPECT_EQ(sources.m_pParticles->CollectWork(Engine::ILoadingWorkSource::MODE_SPREAD), nullptr);

    app.OnGraphicsDestroy();
    EXPECT_EQ(app.GetGameGraphics(), nullptr);
    EXPECT_EQ(app.GetLoadingRunner().GetSources().m_pSprites, nullptr);
    EXPECT_EQ(app.GetLoadingRunner().GetSources().m_pPlaces, nullptr);
    EXPECT_EQ(app.GetLoadingRunner().GetSources().m_pParticles, nullptr);
    pGraphics->ReleaseSpriteFiles();
}

TEST(GameGraphics, ServicesGivenByTheApplicationAreKeptAndNotReplaced) {
    CGameOverRenderer app;
    auto* pGraphics = new CGraphics_Null(nullptr);
    app.UseRenderer(pGraphics);
    {
        CGameGraphics mine(pGraphics, &app);
        app.SetGameGraphics(&mine);
        ASSERT_TRUE(app.OnGraphicsCreate());
        EXPECT_EQ(app.GetGameGraphics(), &mine);
        // A driver that goes takes only what was made for it.
        app.OnGraphicsDestroy();
        EXPECT_EQ(app.GetGameGraphics(), &mine);
        app.SetGameGraphics(nullptr);
    }
    pGraphics->ReleaseSpriteFiles();
}

TEST(GameGraphics, LoadingRunsMakeTheTexturesOfDeferredSpriteFiles) {
    SprRuntimeTest::CSprDataFolder data;
    data.Write("spr/level.spr", BuildSpr({{"a", {{20, 10}, {20, 10}}, nullptr}}));
    CRefPtr<CSprFile> file = data.m_graphics.GetSprFileManager()->OpenFile("spr/level.spr", true);
    ASSERT_GT(file->GetImageCount(), 0);
    EXPECT_EQ(data.m_graphics.Stats().texturesCreated, 0);

    CGameOverRenderer app;
    CGameGraphics services(&data.m_graphics, &app);
    app.SetGameGraphics(&services);
    Engine::CLoadingRunner::SSources sources;
    sources.m_pSprites = services.GetSpriteWorkSource();
    app.GetLoadingRunner().SetSources(sources);
    app.RunLoadingJob(false, false, -1, 0.0);
    EXPECT_EQ(data.m_graphics.Stats().texturesCreated, file->GetImageCount());
    for (int32_t i = 0; i < file->GetImageCount(); ++i)
        EXPECT_TRUE(file->GetImage(i)->IsTextureReady());
    app.SetGameGraphics(nullptr);
}

TEST(GameGraphics, CursorsAreTheSharedInstancesOfTheCommonSpriteFile) {
    SprRuntimeTest::CSprDataFolder data;
    CGameOverRenderer app;
    CGameGraphics services(&data.m_graphics, &app);
    app.SetGameGraphics(&services);

    // Nothing loaded yet: no cursor image, so the game draws its own pointer.
    EXPECT_FALSE(services.RegisterCursor("system_cursor_arrow", 1, 6, 1));
    app.RegisterSystemCursors();
    EXPECT_FALSE(app.AreHardwareCursorsAvailable());

    std::vector<SprRuntimeTest::CSpriteSpec> sprites;
    for (const Engine::SSystemCursor& cursor : Engine::CGameApplication::kSystemCursors) {
        bool bListed = false;
        for (const SprRuntimeTest::CSpriteSpec& spec : sprites)
            bListed = bListed || spec.name == cursor.pSprite;
        if (!bListed)
            sprites.push_back({cursor.pSprite, {{8, 8}}, nullptr});
    }
    sprites.push_back({"other", {{8, 8}}, nullptr});
    data.Write("spr/common.spr", BuildSpr(sprites));
    CRefPtr<CSprFileHolder> holder(new CSprFileHolder(data.m_graphics.GetSprFileManager().Get()));
    CRefPtr<CSprFile> common = Engine::Graphics::FindSprFile(*holder, "spr/common.spr");
    EXPECT_EQ(ErrorOf([&] { services.RegisterCursor("system_cursor_none", 12, 1, 1); }),
              "Can't find anim sprite 'system_cursor_none' in 'spr/common.spr'");

    // The arrow's shared instance is what the renderer is offered; whatever it answers, the other cursors are
    // offered only once it took the arrow.
    ASSERT_TRUE(ErrorOf([&] { app.RegisterSystemCursors(); }).empty());
    EXPECT_NE(common->FindAnimSprite("system_cursor_arrow")->m_pSharedInstance, nullptr);
    EXPECT_EQ(common->FindAnimSprite("system_cursor_back")->m_pSharedInstance != nullptr,
              app.AreHardwareCursorsAvailable());
    EXPECT_EQ(common->FindAnimSprite("other")->m_pSharedInstance, nullptr);
    app.SetGameGraphics(nullptr);
}

TEST(GameGraphics, AMissingArrowInTheCommonSpriteFileFailsTheRegistration) {
    SprRuntimeTest::CSprDataFolder data;
    data.Write("spr/common.spr", BuildSpr({{"other", {{8, 8}}, nullptr}}));
    CRefPtr<CSprFileHolder> holder(new CSprFileHolder(data.m_graphics.GetSprFileManager().Get()));
    Engine::Graphics::FindSprFile(*holder, "spr/common.spr");
    CGameOverRenderer app;
    CGameGraphics services(&data.m_graphics, &app);
    app.SetGameGraphics(&services);
    EXPECT_EQ(ErrorOf([&] { app.RegisterSystemCursors(); }),
              "Can't find anim sprite 'system_cursor_arrow' in 'spr/common.spr'");
    EXPECT_FALSE(app.AreHardwareCursorsAvailable());
    app.SetGameGraphics(nullptr);
}

// A desktop whose controls ask for one cursor.
class CCursorDesktop : public Engine::IControlsDesktop {
public:
    bool Create() override { return true; }
    void Tick(double, double) override {}
    void RouteInput(const Engine::Geometry::CMatrix23&) override {}
    const Engine::Geometry::CMatrix23& GetInputTransform() const override { return m_transform; }
    void ProcessPostedMessages() override {}
    void OnPointerLeft() override {}
    void DestroyContent() override {}
    int32_t GetCursorId() const override { return m_nCursor; }

    Engine::Geometry::CMatrix23 m_transform;
    int32_t m_nCursor = 12;
};

class CGameWithDesktop : public CGameOverRenderer {
public:
    // The application owns and deletes it.
    void UseDesktop(Engine::IControlsDesktop* pDesktop) { m_pDesktop = pDesktop; }
};

TEST(GameGraphics, TheCursorTheDesktopAsksForBecomesTheRenderersCursor) {
    CGameWithDesktop app;
    auto* pGraphics = new CGraphics_Null(nullptr);
    app.UseRenderer(pGraphics);
    {
        CGameGraphics services(pGraphics, &app);
        // Without a desktop: the arrow.
        EXPECT_EQ(services.GetDesktopCursor(), 1);
        auto* pDesktop = new CCursorDesktop;
        app.UseDesktop(pDesktop);
        services.SetCursor(services.GetDesktopCursor());
        EXPECT_EQ(pGraphics->GetCursorMode(), 12);
        pDesktop->m_nCursor = 20;
        services.SetCursor(services.GetDesktopCursor());
        EXPECT_EQ(pGraphics->GetCursorMode(), 20);
    }
    pGraphics->ReleaseSpriteFiles();
}

TEST(GameGraphics, TheBlackOverlayCoversTheScreenUnderTheIdentityAndPutsTheViewBack) {
    CGameOverRenderer app;
    auto* pGraphics = new CGraphics_Null(nullptr);
    app.UseRenderer(pGraphics);
    ASSERT_TRUE(pGraphics->CreateQuadBatch());
    {
        CGameGraphics services(pGraphics, &app);
        app.SetGameGraphics(&services);
        Engine::Geometry::CMatrix23 zoom;
        zoom.a = zoom.d = 2.0f;
        zoom.tx = 5.0f;
        pGraphics->SetTransform(zoom);

        pGraphics->ClearCalls();
        app.DrawBlackOverlay(0.0f);
        services.FillRect(0.0f, 0.0f, 10.0f, 10.0f, 0x00FFFFFFu);
        services.FillRect(0.0f, 0.0f, 0.0f, 10.0f, 0xFF000000u);
        EXPECT_EQ(pGraphics->Count("gDrawPrimitive"), 0);

        app.DrawBlackOverlay(0.5f);
        const std::vector<TestSupport::SGraphicsCall> draws = pGraphics->CallsNamed("gDrawPrimitive");
        ASSERT_EQ(draws.size(), 1u);
        const std::vector<CQuadVertex> quad = VerticesOf(draws[0]);
        ASSERT_EQ(quad.size(), 4u);
        float left = quad[0].x, right = quad[0].x, top = quad[0].y, bottom = quad[0].y;
        for (const CQuadVertex& v : quad) {
            left = std::min(left, v.x);
            right = std::max(right, v.x);
            top = std::min(top, v.y);
            bottom = std::max(bottom, v.y);
            EXPECT_EQ(v.color >> 24, 0x7Fu);
            EXPECT_EQ(v.color & 0x00FFFFFFu, 0u);
        }
        EXPECT_FLOAT_EQ(left, 0.0f);
        EXPECT_FLOAT_EQ(top, 0.0f);
        EXPECT_FLOAT_EQ(right, 1024.0f);
        EXPECT_FLOAT_EQ(bottom, 768.0f);
        EXPECT_EQ(pGraphics->GetTransform(), zoom);
        app.SetGameGraphics(nullptr);
    }
    pGraphics->ReleaseSpriteFiles();
}

TEST(GameGraphics, DebugTextIsDrawnWithAFontGeneratedOnceAndScaledFromTheCorner) {
    SprRuntimeTest::CSprDataFolder data;
    CGraphics_Null& graphics = data.m_graphics;
    graphics.m_videoMode.m_nWidth = 1024;
    graphics.m_videoMode.m_nHeight = 768;
    ASSERT_TRUE(graphics.CreateQuadBatch());
    CGameGraphics services(&graphics, nullptr);

    const auto extent = [&](float fScale) {
        graphics.ClearCalls();
        services.DrawDebugText("fps 60  12.5M", 0xFFFFFFFFu, fScale);
        float right = 0.0f, bottom = 0.0f;
        int quads = 0;
        for (const TestSupport::SGraphicsCall& draw : graphics.CallsNamed("gDrawPrimitive"))
            for (const CQuadVertex& v : VerticesOf(draw)) {
                right = std::max(right, v.x);
                bottom = std::max(bottom, v.y);
                ++quads;
            }
        return std::make_tuple(right, bottom, quads / 4);
    };
    const auto [right, bottom, glyphs] = extent(1.0f);
    ASSERT_NE(services.GetDebugFont(), nullptr);
    CFont* pFont = services.GetDebugFont();
    // One quad a visible character at least.
    EXPECT_GE(glyphs, 10);
    EXPECT_GT(right, 0.0f);
    const auto [right2, bottom2, glyphs2] = extent(2.0f);
    EXPECT_EQ(services.GetDebugFont(), pFont);
    EXPECT_EQ(glyphs2, glyphs);
    EXPECT_NEAR(right2, 2.0f * right, 1.0f);
    EXPECT_NEAR(bottom2, 2.0f * bottom, 1.0f);
    // The view is the caller's again.
    EXPECT_TRUE(graphics.IsTransformIdentity());
}

TEST(GameGraphics, AResetDuringALoadingRunRestartsItAndTheContentComesBackWhenItEnds) {
    CGameOverRenderer app;
    auto* pGraphics = new CGraphics_Null(nullptr);
    app.UseRenderer(pGraphics);
    app.GetLoadingRunner().SetSleepFunction([](uint32_t) {});
    // The loading frames draw through the batch, whose buffers come back with the renderer's own objects.
    ASSERT_TRUE(pGraphics->CreateQuadBatch());
    CRefPtr<Engine::Graphics::CHardwareTexture> pContent =
        pGraphics->CreateHardwareTexture(Engine::Graphics::CHardwareTextureDesc());
    ASSERT_TRUE(pContent);
    const int nRestored = pGraphics->Stats().texturesRestored;
    {
        CGameGraphics services(pGraphics, &app);
        app.SetGameGraphics(&services);
        ASSERT_TRUE(app.OnGraphicsCreate());

        std::vector<int> restoredDuringRun;
        bool bReset = false;
        CCallbackSource source([&](int32_t) {
            if (!bReset) {
                bReset = true;
                pGraphics->InvalidateDeviceObjects(true);
                // The reset itself makes the run start over.
                pGraphics->RestoreDeviceObjects();
            }
            restoredDuringRun.push_back(pGraphics->Stats().texturesRestored);
        });
        Engine::CLoadingRunner::SSources sources = app.GetLoadingRunner().GetSources();
        sources.m_pSamples = &source;
        app.GetLoadingRunner().SetSources(sources);

        app.RunLoadingJob(true, false, -1, 0.0);
        ASSERT_TRUE(bReset);
        // The first unit, then both units again after the start over.
        ASSERT_EQ(restoredDuringRun.size(), 3u);
        for (int n : restoredDuringRun)
            EXPECT_EQ(n, nRestored);
        EXPECT_EQ(pGraphics->Stats().texturesRestored, nRestored + 1);
        EXPECT_TRUE(pContent->IsCreated());
        EXPECT_FALSE(services.IsRestorePending());

        // Outside a loading run a reset brings the content back at once.
        pGraphics->InvalidateDeviceObjects(true);
        pGraphics->RestoreDeviceObjects();
        EXPECT_EQ(pGraphics->Stats().texturesRestored, nRestored + 2);
        app.SetGameGraphics(nullptr);
        app.OnGraphicsDestroy();
    }
    pContent = nullptr;
    pGraphics->ReleaseSpriteFiles();
}

// A particle manager that hands out one counted item per collection.
class CFakeParticles : public Engine::IParticleFileManager, public Engine::ILoadingWorkSource {
public:
    class CWork : public Engine::CLoadingWork {
    public:
        CWork(CFakeParticles& owner, int32_t nUnits) : m_owner(owner), m_nUnits(nUnits) {}
        static Engine::ClassTypeNode* GetStaticType() {
            static Engine::ClassTypeNode s_node{Engine::CLoadingWork::GetStaticType()};
            return &s_node;
        }
        Engine::ClassTypeNode* GetType() const override { return GetStaticType(); }
        void Finish() override { ++m_owner.m_nFinished; }
        int32_t GetUnitCount() override { return m_nUnits; }
        void RunUnit(int32_t) override {
            ++m_owner.m_nUnitsRun;
            if (m_owner.m_onUnit)
                m_owner.m_onUnit();
        }

    private:
        CFakeParticles& m_owner;
        int32_t m_nUnits;
    };

    void Shutdown() override {}
    CRefPtr<Engine::CLoadingWork> CollectWork(int32_t nMode) override {
        if (nMode != MODE_SPREAD)
            return nullptr;
        ++m_nCollected;
        return CRefPtr<Engine::CLoadingWork>(new CWork(*this, 2));
    }
    const Engine::ClassTypeNode* GetWorkType() const override { return CWork::GetStaticType(); }

    int m_nCollected = 0;
    int m_nFinished = 0;
    int m_nUnitsRun = 0;
    std::function<void()> m_onUnit;
};

class CGameWithParticles : public CGameOverRenderer {
public:
    // The application owns and deletes it.
    void UseParticles(CFakeParticles* pParticles) { m_pParticles = pParticles; }
};

TEST(GameGraphics, TheParticleManagerMadeAfterTheDriverFeedsTheRunnerAndIsReplacedOnARestart) {
    CGameWithParticles app;
    auto* pGraphics = new CGraphics_Null(nullptr);
    app.UseRenderer(pGraphics);
    ASSERT_TRUE(pGraphics->CreateQuadBatch());
    app.GetLoadingRunner().SetSleepFunction([](uint32_t) {});
    ASSERT_TRUE(app.OnGraphicsCreate());
    // The shell makes the particle manager only once the driver exists.
    auto* pParticles = new CFakeParticles;
    app.UseParticles(pParticles);
    bool bRestarted = false;
    pParticles->m_onUnit = [&] {
        if (!bRestarted) {
            bRestarted = true;
            app.GetLoadingRunner().RequestRestart();
        }
    };

    app.RunLoadingJob(true, false, -1, 0.0);
    ASSERT_TRUE(bRestarted);
    // The first item is finished and replaced by a fresh one, whose two units run after the restart.
    EXPECT_EQ(pParticles->m_nCollected, 2);
    EXPECT_EQ(pParticles->m_nFinished, 2);
    EXPECT_EQ(pParticles->m_nUnitsRun, 3);
    app.OnGraphicsDestroy();
    pGraphics->ReleaseSpriteFiles();
}

}  // namespace
