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

using TestSupport::VerticesOf;

// The game application over a renderer it owns, as the shell leaves it once the driver is made.
class CGameOverRenderer : public Engine::CGameApplication {
public:
    // Takes the renderer over (the application deletes it); 1024 x 768.
    void UseRenderer(CGraphics_Null* pGraphics) {
        // The mode is written by hand because no device is opened here; the overlay and centring
        // tests expect numbers that follow from this size.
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

// Gives a new two-unit item for each spread collection and nothing in other modes. The function is
// copied into each item, so whatever it should remember between items has to live outside it,
// captured by reference.
class CCallbackSource : public Engine::ILoadingWorkSource {
public:
    explicit CCallbackSource(std::function<void(int32_t)> onUnit) : m_onUnit(std::move(onUnit)) {}
    CRefPtr<Engine::CLoadingWork> CollectWork(int32_t nMode) override {
        if (nMode != MODE_SPREAD)
            return nullptr;
        return CRefPtr<Engine::CLoadingWork>(new CCallbackWork(2, m_onUnit));
    }
    // The items declare no type of their own, so the base work type is what they report.
    const Engine::ClassTypeNode* GetWorkType() const override { return Engine::CLoadingWork::GetStaticType(); }

private:
    std::function<void(int32_t)> m_onUnit;
};

// Follows the driver's life: creation makes the services and fills the runner's slots, destruction
// empties both again. The runner holds plain pointers here, so a slot left filled after the driver
// has gone would point at objects of a dead driver.
TEST(GameGraphics, MadeWithTheDriverAndFeedingTheLoadingRunnerUntilTheDriverGoes) {
    CGameOverRenderer app;
    auto* pGraphics = new CGraphics_Null(nullptr);
    app.UseRenderer(pGraphics);
    ASSERT_TRUE(app.OnGraphicsCreate());
    // The application hands out an interface; the cast proves that the object behind it is the one
    // made by default.
    auto* pServices = dynamic_cast<CGameGraphics*>(app.GetGameGraphics());
    ASSERT_NE(pServices, nullptr);
    EXPECT_EQ(pServices->GetGraphics(), pGraphics);
    const Engine::CLoadingRunner::SSources& sources = app.GetLoadingRunner().GetSources();
    EXPECT_EQ(sources.m_pSprites, pGraphics->GetSprFileManager().Get());
    EXPECT_EQ(sources.m_pPlaces, pGraphics->GetPlaceLoaderTasks());
    // Without a particle manager the particle slot hands out nothing.
    ASSERT_NE(sources.m_pParticles, nullptr);
    // The slot is filled even so, because a particle manager may be made later than the driver;
    // what stands in it has to cope with there being none.
    EXPECT_EQ(sources.m_pParticles->CollectWork(Engine::ILoadingWorkSource::MODE_SPREAD), nullptr);

    app.OnGraphicsDestroy();
    EXPECT_EQ(app.GetGameGraphics(), nullptr);
    EXPECT_EQ(app.GetLoadingRunner().GetSources().m_pSprites, nullptr);
    EXPECT_EQ(app.GetLoadingRunner().GetSources().m_pPlaces, nullptr);
    EXPECT_EQ(app.GetLoadingRunner().GetSources().m_pParticles, nullptr);
    // OnGraphicsDestroy leaves the renderer itself alive, so its sprite files can still be
    // released here, before the application goes and deletes it.
    pGraphics->ReleaseSpriteFiles();
}

// Services set before OnGraphicsCreate stay in place through both creation and destruction, so the
// caller remains their owner and has to take them back itself.
TEST(GameGraphics, ServicesGivenByTheApplicationAreKeptAndNotReplaced) {
    CGameOverRenderer app;
    auto* pGraphics = new CGraphics_Null(nullptr);
    app.UseRenderer(pGraphics);
    {
        // The inner scope ends the services before the renderer and the application they point to.
        CGameGraphics mine(pGraphics, &app);
        app.SetGameGraphics(&mine);
        ASSERT_TRUE(app.OnGraphicsCreate());
        EXPECT_EQ(app.GetGameGraphics(), &mine);
        // A driver that goes takes only what was made for it.
        app.OnGraphicsDestroy();
        EXPECT_EQ(app.GetGameGraphics(), &mine);
        // The application must let go of the pointer before the scope ends, or it would be left
        // pointing at a destroyed object.
        app.SetGameGraphics(nullptr);
    }
    pGraphics->ReleaseSpriteFiles();
}

// A file opened for deferred loading has its images but no textures; a run with the sprite source
// in its slot makes one texture for each image.
TEST(GameGraphics, LoadingRunsMakeTheTexturesOfDeferredSpriteFiles) {
    SprRuntimeTest::CSprDataFolder data;
    data.Write("spr/level.spr", BuildSpr({{"a", {{20, 10}, {20, 10}}, nullptr}}));
    CRefPtr<CSprFile> file = data.m_graphics.GetSprFileManager()->OpenFile("spr/level.spr", true);
    // Without images the equality after the run would hold as 0 == 0 and prove nothing.
    ASSERT_GT(file->GetImageCount(), 0);
    EXPECT_EQ(data.m_graphics.Stats().texturesCreated, 0);

    CGameOverRenderer app;
    CGameGraphics services(&data.m_graphics, &app);
    app.SetGameGraphics(&services);
    // Starts from a fresh set with only the sprite slot filled in, so the textures counted below
    // can come from no other source.
    Engine::CLoadingRunner::SSources sources;
    sources.m_pSprites = services.GetSpriteWorkSource();
    app.GetLoadingRunner().SetSources(sources);
    app.RunLoadingJob(false, false, -1, 0.0);
    EXPECT_EQ(data.m_graphics.Stats().texturesCreated, file->GetImageCount());
    for (int32_t i = 0; i < file->GetImageCount(); ++i)
        EXPECT_TRUE(file->GetImage(i)->IsTextureReady());
    app.SetGameGraphics(nullptr);
}

// Goes through the three states of cursor registration: no common file loaded, a file without the
// sprite asked for, and a file that has them all. The first is a quiet refusal, the second an
// error.
TEST(GameGraphics, CursorsAreTheSharedInstancesOfTheCommonSpriteFile) {
    SprRuntimeTest::CSprDataFolder data;
    CGameOverRenderer app;
    CGameGraphics services(&data.m_graphics, &app);
    app.SetGameGraphics(&services);

    // Nothing loaded yet: no cursor image, so the game draws its own pointer.
    EXPECT_FALSE(services.RegisterCursor("system_cursor_arrow", 1, 6, 1));
    // With no common file the registration ends without an error and simply leaves hardware
    // cursors off.
    app.RegisterSystemCursors();
    EXPECT_FALSE(app.AreHardwareCursorsAvailable());

    std::vector<SprRuntimeTest::CSpriteSpec> sprites;
    // Several cursors of the table may name the same sprite, so each name is added once to keep
    // the built file free of duplicates.
    for (const Engine::SSystemCursor& cursor : Engine::CGameApplication::kSystemCursors) {
        bool bListed = false;
        for (const SprRuntimeTest::CSpriteSpec& spec : sprites)
            bListed = bListed || spec.name == cursor.pSprite;
        if (!bListed)
            sprites.push_back({cursor.pSprite, {{8, 8}}, nullptr});
    }
    // No cursor asks for this one; it shows that registration makes shared instances only for the
    // sprites it looks up.
    sprites.push_back({"other", {{8, 8}}, nullptr});
    data.Write("spr/common.spr", BuildSpr(sprites));
    CRefPtr<CSprFileHolder> holder(new CSprFileHolder(data.m_graphics.GetSprFileManager().Get()));
    CRefPtr<CSprFile> common = Engine::Graphics::FindSprFile(*holder, "spr/common.spr");
    // The same kind of call that returned false before the file was loaded now raises an error,
    // because the file is there and the name is not in it.
    EXPECT_EQ(ErrorOf([&] { services.RegisterCursor("system_cursor_none", 12, 1, 1); }),
              "Can't find anim sprite 'system_cursor_none' in 'spr/common.spr'");

    // The arrow's shared instance is what the renderer is offered; whatever it answers, the other cursors are
    // offered only once it took the arrow.
    ASSERT_TRUE(ErrorOf([&] { app.RegisterSystemCursors(); }).empty());
    EXPECT_NE(common->FindAnimSprite("system_cursor_arrow")->m_pSharedInstance, nullptr);
    // The test does not fix whether the null renderer takes the arrow; it ties the two outcomes
    // together, so it holds either way.
    EXPECT_EQ(common->FindAnimSprite("system_cursor_back")->m_pSharedInstance != nullptr,
              app.AreHardwareCursorsAvailable());
    EXPECT_EQ(common->FindAnimSprite("other")->m_pSharedInstance, nullptr);
    // The services were declared after the application and are destroyed first, so the pointer is
    // cleared while both still exist.
    app.SetGameGraphics(nullptr);
}

TEST(GameGraphics, AMissingArrowInTheCommonSpriteFileFailsTheRegistration) {
    SprRuntimeTest::CSprDataFolder data;
    data.Write("spr/common.spr", BuildSpr({{"other", {{8, 8}}, nullptr}}));
    CRefPtr<CSprFileHolder> holder(new CSprFileHolder(data.m_graphics.GetSprFileManager().Get()));
    // The returned reference is dropped on purpose: the holder alone keeps the file loaded for the
    // registration below.
    Engine::Graphics::FindSprFile(*holder, "spr/common.spr");
    CGameOverRenderer app;
    CGameGraphics services(&data.m_graphics, &app);
    app.SetGameGraphics(&services);
    // The arrow is the first cursor looked up, so its name is the one in the message, and the
    // error passes through the application to the caller.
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
    // The two setters only store what they are given, so a test can read back what reached the
    // desktop.
    void SetViewTransform(const Engine::Geometry::CMatrix23& transform) override { m_transform = transform; }
    void SetAllowedChars(const Engine::CString& characters) override { m_allowed = characters.CStr(); }
    int32_t GetCursorId() const override { return m_nCursor; }

    Engine::Geometry::CMatrix23 m_transform;
    // Differs from the arrow's 1, so a cursor taken from the desktop cannot be mistaken for the
    // fallback.
    int32_t m_nCursor = 12;
    // A marker that stays until SetAllowedChars is called, which tells a call that never came from
    // one with other characters.
    std::string m_allowed = "(none)";
};

class CGameWithDesktop : public CGameOverRenderer {
public:
    // The application owns and deletes it.
    void UseDesktop(Engine::IControlsDesktop* pDesktop) { m_pDesktop = pDesktop; }
};

// GetDesktopCursor only reads the number and SetCursor passes it to the renderer, so the two are
// called as a pair each time the desktop's wish may have changed.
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
        // Nothing tells the services of the change; the next pair of calls has to pick it up.
        pDesktop->m_nCursor = 20;
        services.SetCursor(services.GetDesktopCursor());
        EXPECT_EQ(pGraphics->GetCursorMode(), 20);
    }
    pGraphics->ReleaseSpriteFiles();
}

// The desktop's input transform and accepted characters are set through the services; without a desktop both
// calls do nothing.
TEST(GameGraphics, DesktopTransformResetAndAcceptedCharactersReachTheDesktop) {
    CGameWithDesktop app;
    auto* pGraphics = new CGraphics_Null(nullptr);
    app.UseRenderer(pGraphics);
    {
        CGameGraphics services(pGraphics, &app);
        // No desktop has been set at this point, so both calls have to return without touching
        // one.
        services.ResetDesktopTransform();
        services.SetAcceptedCharacters("abc");
        auto* pDesktop = new CCursorDesktop;
        app.UseDesktop(pDesktop);
        // The transform is moved away from the identity first; otherwise the reset would have
        // nothing to undo and the check would pass without it.
        pDesktop->m_transform.a = 0.5f;
        pDesktop->m_transform.tx = -40.0f;
        services.ResetDesktopTransform();
        EXPECT_TRUE(pDesktop->m_transform.IsIdentity());
        services.SetAcceptedCharacters(" 09AZaz");
        EXPECT_EQ(pDesktop->m_allowed, " 09AZaz");
    }
    pGraphics->ReleaseSpriteFiles();
}

// The fill must be in screen pixels whatever view is set at the time, so it is drawn under the
// identity and the former transform is put back afterwards.
TEST(GameGraphics, TheBlackOverlayCoversTheScreenUnderTheIdentityAndPutsTheViewBack) {
    CGameOverRenderer app;
    auto* pGraphics = new CGraphics_Null(nullptr);
    app.UseRenderer(pGraphics);
    // The fill is drawn through the quad batch, so the batch has to exist before the first call.
    ASSERT_TRUE(pGraphics->CreateQuadBatch());
    {
        CGameGraphics services(pGraphics, &app);
        app.SetGameGraphics(&services);
        Engine::Geometry::CMatrix23 zoom;
        // Drawn under this view the right edge would land at 2 * 1024 + 5 = 2053 instead of 1024,
        // so a missing identity cannot go unnoticed.
        zoom.a = zoom.d = 2.0f;
        zoom.tx = 5.0f;
        pGraphics->SetTransform(zoom);

        pGraphics->ClearCalls();
        // Three ways to have nothing to draw: an overlay of opacity 0, a colour whose alpha byte
        // is 0, and a rectangle of width 0. None may reach the renderer.
        app.DrawBlackOverlay(0.0f);
        services.FillRect(0.0f, 0.0f, 10.0f, 10.0f, 0x00FFFFFFu);
        services.FillRect(0.0f, 0.0f, 0.0f, 10.0f, 0xFF000000u);
        EXPECT_EQ(pGraphics->Count("gDrawPrimitive"), 0);

        app.DrawBlackOverlay(0.5f);
        const std::vector<TestSupport::SGraphicsCall> draws = pGraphics->CallsNamed("gDrawPrimitive");
        ASSERT_EQ(draws.size(), 1u);
        const std::vector<CQuadVertex> quad = VerticesOf(draws[0]);
        ASSERT_EQ(quad.size(), 4u);
        // The smallest and largest coordinates are collected, so the check does not depend on the
        // order of the corners.
        float left = quad[0].x, right = quad[0].x, top = quad[0].y, bottom = quad[0].y;
        for (const CQuadVertex& v : quad) {
            left = std::min(left, v.x);
            right = std::max(right, v.x);
            top = std::min(top, v.y);
            bottom = std::max(bottom, v.y);
            // Half opacity is 0.5 * 255 = 127.5, cut down to 127 = 0x7F; the remaining three bytes
            // stay 0 for black.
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
    // There is no application here: debug text needs only the renderer, its size and the quad
    // batch.
    CGameGraphics services(&graphics, nullptr);

    // Draws the text once at the given scale and returns the rightmost and lowest vertex and the
    // number of quads. Both extents are measured from 0, the corner the text is scaled from. Calls
    // are cleared first so that each measurement sees only its own draw.
    const auto extent = [&](float fScale) {
        graphics.ClearCalls();
        // The text has ten visible characters and two spaces, which is where the lower bound of
        // ten quads comes from.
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
    // The second call must reuse the font of the first. Doubling the scale keeps the number of
    // quads and doubles both extents, with one pixel allowed for rounding.
    const auto [right2, bottom2, glyphs2] = extent(2.0f);
    EXPECT_EQ(services.GetDebugFont(), pFont);
    EXPECT_EQ(glyphs2, glyphs);
    EXPECT_NEAR(right2, 2.0f * right, 1.0f);
    EXPECT_NEAR(bottom2, 2.0f * bottom, 1.0f);
    // The view is the caller's again.
    EXPECT_TRUE(graphics.IsTransformIdentity());
}

// A device reset in the middle of a loading run restores the renderer's own objects at once but
// holds the content back until the run ends. The restored-textures counter, read inside the units
// and after the run, shows when the content came back.
TEST(GameGraphics, AResetDuringALoadingRunRestartsItAndTheContentComesBackWhenItEnds) {
    CGameOverRenderer app;
    auto* pGraphics = new CGraphics_Null(nullptr);
    app.UseRenderer(pGraphics);
    // Replaces the runner's waiting with nothing, so the test does not spend real time between
    // steps.
    app.GetLoadingRunner().SetSleepFunction([](uint32_t) {});
    // The loading frames draw through the batch, whose buffers come back with the renderer's own objects.
    ASSERT_TRUE(pGraphics->CreateQuadBatch());
    // This texture stands for the game's content: it is the one whose return the counter is
    // watched for.
    CRefPtr<Engine::Graphics::CHardwareTexture> pContent =
        pGraphics->CreateHardwareTexture(Engine::Graphics::CHardwareTextureDesc());
    ASSERT_TRUE(pContent);
    // Taken before the run, so the checks below count only what is restored afterwards.
    const int nRestored = pGraphics->Stats().texturesRestored;
    {
        CGameGraphics services(pGraphics, &app);
        app.SetGameGraphics(&services);
        // The services are already set, so creation keeps them and only wires the runner's
        // sources.
        ASSERT_TRUE(app.OnGraphicsCreate());

        std::vector<int> restoredDuringRun;
        bool bReset = false;
        CCallbackSource source([&](int32_t) {
            // The reset happens once only. Repeated in each pass, it would restart the run every
            // time and the run would never finish.
            if (!bReset) {
                bReset = true;
                pGraphics->InvalidateDeviceObjects(true);
                // The reset itself makes the run start over.
                pGraphics->RestoreDeviceObjects();
            }
            // Read after the reset in the same unit, so the first entry already shows that the
            // restore has been put off.
            restoredDuringRun.push_back(pGraphics->Stats().texturesRestored);
        });
        // A copy of the slots filled by OnGraphicsCreate with only the samples slot changed; a
        // fresh set would drop the others.
        Engine::CLoadingRunner::SSources sources = app.GetLoadingRunner().GetSources();
        sources.m_pSamples = &source;
        app.GetLoadingRunner().SetSources(sources);

        app.RunLoadingJob(true, false, -1, 0.0);
        ASSERT_TRUE(bReset);
        // The first unit, then both units again after the start over.
        ASSERT_EQ(restoredDuringRun.size(), 3u);
        for (int n : restoredDuringRun)
            EXPECT_EQ(n, nRestored);
        // Exactly one more than before the run: the content comes back once, at the end, even
        // though the run was started over.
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
    // Drops the test's own reference while the renderer that made the texture still exists.
    pContent = nullptr;
    pGraphics->ReleaseSpriteFiles();
}

// A particle manager that hands out one counted item per collection.
class CFakeParticles : public Engine::IParticleFileManager, public Engine::ILoadingWorkSource {
public:
    // Keeps its counts in the manager, because the items come and go with each collection while
    // the manager stays. The reference means that no item may outlive the manager.
    class CWork : public Engine::CLoadingWork {
    public:
        CWork(CFakeParticles& owner, int32_t nUnits) : m_owner(owner), m_nUnits(nUnits) {}
        static Engine::ClassTypeNode* GetStaticType() {
            // The function-local static gives the type a single node, made at first use, with the
            // base work type as its parent; its address is the same on every call.
            static Engine::ClassTypeNode s_node{Engine::CLoadingWork::GetStaticType()};
            return &s_node;
        }
        Engine::ClassTypeNode* GetType() const override { return GetStaticType(); }
        void Finish() override { ++m_owner.m_nFinished; }
        int32_t GetUnitCount() override { return m_nUnits; }
        void RunUnit(int32_t) override {
            // Counted before the hook runs, so the unit that asks for a restart is included.
            ++m_owner.m_nUnitsRun;
            if (m_owner.m_onUnit)
                m_owner.m_onUnit();
        }

    private:
        CFakeParticles& m_owner;
        int32_t m_nUnits;
    };

    void Shutdown() override {}
    void InvalidateDeviceObjects() override { ++m_nInvalidated; }
    void ReportFiles() override {}
    // Each spread collection makes a new item with two units still to run; other modes get none
    // and are not counted.
    CRefPtr<Engine::CLoadingWork> CollectWork(int32_t nMode) override {
        if (nMode != MODE_SPREAD)
            return nullptr;
        ++m_nCollected;
        return CRefPtr<Engine::CLoadingWork>(new CWork(*this, 2));
    }
    // Reports the item's own type here, not the base type as the callback source does.
    const Engine::ClassTypeNode* GetWorkType() const override { return CWork::GetStaticType(); }

    int m_nCollected = 0;
    int m_nInvalidated = 0;
    int m_nFinished = 0;
    int m_nUnitsRun = 0;
    // Optional: an item runs its units without it while it is unset.
    std::function<void()> m_onUnit;
};

class CGameWithParticles : public CGameOverRenderer {
public:
    // The application owns and deletes it.
    void UseParticles(CFakeParticles* pParticles) { m_pParticles = pParticles; }
};

// Covers a manager that appears after OnGraphicsCreate has filled the slots: it has to be picked
// up without wiring the sources again, and a restart has to get a new item from it.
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
    // Asks for a restart from inside the first unit and never again, so the second pass can run to
    // its end.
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
    // One unit of the first item and two of the second: 1 + 2 = 3.
    EXPECT_EQ(pParticles->m_nUnitsRun, 3);
    app.OnGraphicsDestroy();
    pGraphics->ReleaseSpriteFiles();
}

TEST(GameGraphics, ALostDeviceInvalidatesTheParticleFilesThroughTheApplicationsManager) {
    CGameWithParticles app;
    CFakeParticles particles;
    app.UseParticles(&particles);
    CGraphics_Null graphics(nullptr);
    CGameGraphics services(&graphics, &app);
    // The services own no particle files, so the call ends up at the application's manager, which
    // counts it.
    services.RestoreParticleObjects();
    EXPECT_EQ(particles.m_nInvalidated, 1);
    // Without an application there is no manager to reach; the call does nothing and the count
    // stays at 1.
    CGameGraphics(&graphics, nullptr).RestoreParticleObjects();
    EXPECT_EQ(particles.m_nInvalidated, 1);
    // The manager lives on the stack here, so it is taken back before the application would delete
    // it.
    app.UseParticles(nullptr);
}


TEST(GameGraphics, TheScreenIsClearedWithTheColourGivenAtFullOpacity) {
    CGraphics_Null graphics(nullptr);
    CGameGraphics services(&graphics, nullptr);
    // A leftover global alpha of 0.25; the clear has to bring it back to 1, so that what is drawn
    // next is not faded.
    graphics.SetGlobalAlpha(0.25f);
    graphics.ClearCalls();
    // Red in the low byte, alpha in the high one.
    services.ClearScreen(0x80FF3300u);
    EXPECT_EQ(graphics.Count("gClear"), 1);
    EXPECT_FLOAT_EQ(graphics.GetGlobalAlpha(), 1.0f);
    // The bytes of 0x80FF3300 from low to high are red 0x00, green 0x33, blue 0xFF and alpha 0x80,
    // each divided by 255. Four different values make a swapped channel visible.
    EXPECT_FLOAT_EQ(graphics.GetClearColor(0), 0.0f);
    EXPECT_FLOAT_EQ(graphics.GetClearColor(1), 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(graphics.GetClearColor(2), 1.0f);
    EXPECT_FLOAT_EQ(graphics.GetClearColor(3), 0x80 / 255.0f);
    // A second colour with black channels and full alpha shows that nothing of the first one is
    // kept.
    services.ClearScreen(0xFF000000u);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(graphics.GetClearColor(i), 0.0f);
    EXPECT_FLOAT_EQ(graphics.GetClearColor(3), 1.0f);
    graphics.ReleaseSpriteFiles();
}

// The horizontal extents of the quads drawn since the last clear, left to right, and the vertical extent of all.
struct SStripDrawn {
    // One pair of left and right edge for each quad, sorted; the vertical extent is kept once,
    // since the pieces of a strip share it.
    std::vector<std::pair<float, float>> spans;
    float top = 0.0f;
    float bottom = 0.0f;
};

// Turns the recorded draw calls into rectangles. Every four vertices form one quad, wherever the
// batch put the boundary between its calls, and a remainder of fewer than four is ignored.
SStripDrawn StripDrawn(CGraphics_Null& graphics) {
    SStripDrawn out;
    bool bFirst = true;
    for (const TestSupport::SGraphicsCall& draw : graphics.CallsNamed("gDrawPrimitive")) {
        const std::vector<CQuadVertex> vertices = VerticesOf(draw);
        for (size_t q = 0; q + 4 <= vertices.size(); q += 4) {
            float left = vertices[q].x, right = vertices[q].x;
            for (size_t v = q; v < q + 4; ++v) {
                left = std::min(left, vertices[v].x);
                right = std::max(right, vertices[v].x);
                // The first vertex sets both limits; starting from the zeros in the struct would
                // pin the top at 0.
                out.top = bFirst ? vertices[v].y : std::min(out.top, vertices[v].y);
                out.bottom = bFirst ? vertices[v].y : std::max(out.bottom, vertices[v].y);
                bFirst = false;
            }
            out.spans.emplace_back(left, right);
        }
    }
    // Ordered by left edge, so the comparison does not depend on whether the caps or the middle
    // were drawn first.
    std::sort(out.spans.begin(), out.spans.end());
    return out;
}

// A strip has three frames: left cap, middle and right cap. The caps keep their width at the edges
// and the middle fills the rest, stretched if it is one pixel wide and otherwise repeated.
TEST(GameGraphics, ASpriteStripPutsTheCapsAtTheEdgesAndFillsBetweenThem) {
    SprRuntimeTest::CSprDataFolder data;
    CGraphics_Null& graphics = data.m_graphics;
    graphics.m_videoMode.m_nWidth = 1024;
    graphics.m_videoMode.m_nHeight = 768;
    ASSERT_TRUE(graphics.CreateQuadBatch());
    // Both sprites have caps 4 and 6 wide and differ only in the middle, 1 against 3, so the
    // middle's width alone decides between stretching and repeating.
    data.Write("spr/bars.spr", BuildSpr({{"thin", {{4, 10}, {1, 10}, {6, 10}}, nullptr},
                                         {"wide", {{4, 10}, {3, 10}, {6, 10}}, nullptr}}));
    CRefPtr<CSprFileHolder> holder(new CSprFileHolder(graphics.GetSprFileManager().Get()));
    CRefPtr<CSprFile> file = Engine::Graphics::FindSprFile(*holder, "spr/bars.spr");
    Engine::Graphics::CSpriteInstance* pThin = file->GetAnimSpriteTexture("thin");
    Engine::Graphics::CSpriteInstance* pWide = file->GetAnimSpriteTexture("wide");
    CGameOverRenderer app;
    CGameGraphics services(&graphics, &app);
    app.SetGameGraphics(&services);
    using Spans = std::vector<std::pair<float, float>>;

    struct SCase {
        const char* what;
        Engine::Graphics::CSpriteInstance* pSprite;
        Engine::Geometry::CIntRect rect;
        Spans spans;
    };
    // The first rectangle is 30 wide; less 10 for the caps, one stretched piece covers 20. The
    // second leaves 10, filled by three pieces of 3 and one cut to 1. The third grows from 6 to
    // 12, which leaves 2 for the middle.
    const SCase cases[] = {
        {"a one-pixel middle is stretched", pThin, {100, 50, 130, 70}, {{100, 104}, {104, 124}, {124, 130}}},
        {"a wider middle is repeated and the last piece cut",
         pWide,
         {100, 50, 120, 70},
         {{100, 104}, {104, 107}, {107, 110}, {110, 113}, {113, 114}, {114, 120}}},
        // 6 is narrower than the caps (10): widened by (10 - 6) / 2 + 1 = 3 on both sides.
        {"a narrow rectangle is widened", pThin, {100, 50, 106, 70}, {{97, 101}, {101, 103}, {103, 109}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Drawing a strip goes through all three frames of this shared instance; a start on frame
        // 1 shows whether it is put back, not just left at the first or last.
        c.pSprite->m_Item.m_nFrame = 1;
        graphics.ClearCalls();
        app.DrawSpriteStrip(c.rect, 0xFFFFFFFFu, *c.pSprite);
        const SStripDrawn drawn = StripDrawn(graphics);
        EXPECT_EQ(drawn.spans, c.spans);
        // Frames 10 high, centred in a rectangle 20 high.
        EXPECT_FLOAT_EQ(drawn.top, 55.0f);
        // The offset is (20 - 10) / 2 = 5 on each side, so 50 to 70 becomes 55 to 65: the strip is
        // stretched across, never in height.
        EXPECT_FLOAT_EQ(drawn.bottom, 65.0f);
        // The sprite's own frame is left as it was.
        EXPECT_EQ(c.pSprite->m_Item.m_nFrame, 1);
    }

    graphics.ClearCalls();
    // A colour with alpha 0 must produce no draw call at all.
    app.DrawSpriteStrip({100, 50, 130, 70}, 0x00FFFFFFu, *pThin);
    EXPECT_EQ(graphics.Count("gDrawPrimitive"), 0);
    app.SetGameGraphics(nullptr);
}

// Anything with a window rectangle and MoveWindow, as the controls have.
struct SMovable {
    // Takes edges, not a position and a size, so the caller has to work out the right and bottom
    // from the size it wants to keep.
    void MoveWindow(int32_t l, int32_t t, int32_t r, int32_t b) { m_rcWindow = {l, t, r, b}; }
    Engine::Geometry::CIntRect m_rcWindow;
};

// The corner is half of the free space, rounded down, and the far edges are that corner plus the
// old size. For 100 x 50 this gives 462, 359; for 101 x 51 it is 923 / 2 = 461 and 717 / 2 = 358,
// with the size still 101 x 51.
TEST(GameGraphics, ACentredControlKeepsItsSizeInWholePixels) {
    CGameOverRenderer app;
    auto* pGraphics = new CGraphics_Null(nullptr);
    app.UseRenderer(pGraphics);
    SMovable even{{3, 4, 103, 54}};
    app.CentreControl(even);
    EXPECT_EQ(even.m_rcWindow, (Engine::Geometry::CIntRect{462, 359, 562, 409}));
    SMovable odd{{0, 0, 101, 51}};
    app.CentreControl(odd);
    EXPECT_EQ(odd.m_rcWindow, (Engine::Geometry::CIntRect{461, 358, 562, 409}));
    pGraphics->ReleaseSpriteFiles();
}

// Two holders over three sprite files: the scene keeps a and b, the shared set b and c.
class CHolderFixture : public ::testing::Test {
protected:
    // Each file has one sprite of two frames. File b is found through both holders, which makes it
    // the shared case in the tests below.
    void SetUp() override {
        for (const char* name : {"spr/a.spr", "spr/b.spr", "spr/c.spr"})
            m_data.Write(name, BuildSpr({{"s", {{8, 8}, {8, 8}}, nullptr}}));
        m_scene = CRefPtr<CSprFileHolder>(new CSprFileHolder(m_data.m_graphics.GetSprFileManager().Get()));
        m_shared = CRefPtr<CSprFileHolder>(new CSprFileHolder(m_data.m_graphics.GetSprFileManager().Get()));
        m_a = Engine::Graphics::FindSprFile(*m_scene, "spr/a.spr");
        m_b = Engine::Graphics::FindSprFile(*m_scene, "spr/b.spr");
        Engine::Graphics::FindSprFile(*m_shared, "spr/b.spr");
        m_c = Engine::Graphics::FindSprFile(*m_shared, "spr/c.spr");
        m_app.SetGameGraphics(&m_services);
    }
    // The services are declared after the application and so destroyed before it; the pointer has
    // to be cleared before that happens.
    void TearDown() override { m_app.SetGameGraphics(nullptr); }

    // True only if every image has the given state and there is at least one, so a file without
    // images fails for either value instead of passing both checks.
    static bool AllUsed(const CSprFile& file, bool bUsed) {
        for (int32_t i = 0; i < file.GetImageCount(); ++i)
            if (file.GetImage(i)->m_bInUse != bUsed)
                return false;
        return file.GetImageCount() > 0;
    }
    static bool AllTextured(const CSprFile& file, bool bTextured) {
        for (int32_t i = 0; i < file.GetImageCount(); ++i)
            if (file.GetImage(i)->IsTextureReady() != bTextured)
                return false;
        return file.GetImageCount() > 0;
    }

    // Declared first and so destroyed last: the renderer and its file manager outlive the
    // services, holders and files that use them.
    SprRuntimeTest::CSprDataFolder m_data;
    CGameOverRenderer m_app;
    CGameGraphics m_services{&m_data.m_graphics, &m_app};
    CRefPtr<CSprFileHolder> m_scene;
    CRefPtr<CSprFileHolder> m_shared;
    CRefPtr<CSprFile> m_a, m_b, m_c;
};

// Giving up an entry clears the in-use mark of the file's images. The return value tells whether
// anything was given up, and a file stays marked if it is in the exclusion list or in the second
// holder.
TEST_F(CHolderFixture, EntriesAreGivenUpOnlyForFilesNeitherExcludedNorShared) {
    EXPECT_TRUE(m_app.IsFileInHolder(*m_scene, m_a.Get()));
    EXPECT_TRUE(m_app.IsFileInHolder(*m_scene, m_b.Get()));
    EXPECT_FALSE(m_app.IsFileInHolder(*m_scene, m_c.Get()));
    EXPECT_FALSE(m_app.IsFileInHolder(*m_scene, nullptr));

    // b is the shared holder's too, a is excluded: nothing is left to give up.
    EXPECT_FALSE(m_app.ReleaseHolderEntriesExcept(*m_scene, m_shared.Get(), {m_a.Get()}));
    EXPECT_TRUE(AllUsed(*m_a, true));
    EXPECT_TRUE(AllUsed(*m_b, true));

    // With a no longer excluded it is given up, while b is still protected by the shared holder.
    EXPECT_TRUE(m_app.ReleaseHolderEntriesExcept(*m_scene, m_shared.Get(), {}));
    EXPECT_TRUE(AllUsed(*m_a, false));
    EXPECT_TRUE(AllUsed(*m_b, true));

    // Marks all files of the holder as used again, which undoes the release above and sets up the
    // next step.
    m_app.MarkHolderEntries(*m_scene);
    EXPECT_TRUE(AllUsed(*m_a, true));
    EXPECT_TRUE(AllUsed(*m_b, true));

    // The owner's own files are the exclusions; without a second holder b goes too.
    EXPECT_TRUE(m_app.ReleaseHolderEntriesExceptOwned(*m_shared, *m_scene));
    // b is in both holders, so it counts as owned by the scene and stays; c is in the shared
    // holder alone and is given up.
    EXPECT_TRUE(AllUsed(*m_b, true));
    EXPECT_TRUE(AllUsed(*m_c, false));
    EXPECT_TRUE(m_app.ReleaseHolderEntriesExcept(*m_scene, nullptr, {}));
    EXPECT_TRUE(AllUsed(*m_b, false));
}

// Releasing a file drops its textures at once, unless the given holder lists it. Getting them back
// takes a loading run, started for the listed graphic items.
TEST_F(CHolderFixture, AFileIsReleasedUnlessListedAndItsTexturesComeBackWithALoadingRun) {
    ASSERT_TRUE(AllTextured(*m_a, true));
    // The scene holds a, so the call refuses and leaves the textures alone; the shared holder does
    // not, so the next call goes through.
    EXPECT_FALSE(m_app.ReleaseFileUnlessListed(*m_scene, *m_a));
    EXPECT_TRUE(AllTextured(*m_a, true));
    EXPECT_TRUE(m_app.ReleaseFileUnlessListed(*m_shared, *m_a));
    EXPECT_TRUE(AllTextured(*m_a, false));

    // Both given up entirely; only the item of the image kind is wanted again.
    EXPECT_TRUE(m_app.ReleaseFileUnlessListed(*m_scene, *m_c));
    // Clears the in-use marks as well, so that a texture can only come back because its image is
    // named in the list below.
    m_a->SetAllImagesUsed(false);
    m_c->SetAllImagesUsed(false);
    Engine::CLoadingRunner::SSources sources;
    sources.m_pSprites = m_services.GetSpriteWorkSource();
    m_app.GetLoadingRunner().SetSources(sources);
    // Both items point at a real image, but the second carries kind 0 and is passed over, so c
    // stays without textures.
    m_app.RestoreTexturesWithLoading({{Engine::SGraphicItem::kImageKind, m_a->GetImage(0)}, {0, m_c->GetImage(0)}});
    EXPECT_TRUE(AllTextured(*m_a, true));
    EXPECT_TRUE(AllTextured(*m_c, false));
    // The restore runs to its end inside the call; no loading is left over for the caller.
    EXPECT_FALSE(m_app.GetLoadingRunner().IsLoading());
}

// Content whose sample and map managers hand out one item of a unit per collection.
class CContentWithManagers : public Engine::IGameContent {
public:
    class CSource : public Engine::ILoadingWorkSource {
    public:
        // Ignores the mode and never runs dry: each call makes another item of one unit. The item
        // counts into this source through the captured pointer, so the source has to outlive it.
        CRefPtr<Engine::CLoadingWork> CollectWork(int32_t) override {
            return CRefPtr<Engine::CLoadingWork>(new CCallbackWork(1, [this](int32_t) { ++m_nRun; }));
        }
        const Engine::ClassTypeNode* GetWorkType() const override { return Engine::CLoadingWork::GetStaticType(); }
        int m_nRun = 0;
    };
    void ChooseTextureFormat() override {}
    void LoadSoundBanks(const Engine::CString&, const Engine::CString&) override {}
    void ReloadSoundBanks(const Engine::CString&) override {}
    void MakeResourceHolders() override {}
    void LoadCommonFiles() override {}
    void CreateFont(const Engine::CString&, const Engine::CLocaleManager::CFontInfo&) override {}
    void PrepareSoundPart(const Engine::CString&) override {}
    CRefPtr<Engine::CReferenced> FindSoundPart(const Engine::CString&) override { return nullptr; }
    void SetLoadingPlace(Engine::CReferenced*) override {}
    void DrawLoadingPlace(float, const Engine::CString&) override {}
    void ReleaseCommonFiles() override {}
    void Release() override {}
    // Only these two managers matter to the test; the rest of the interface does nothing.
    Engine::ILoadingWorkSource* GetSampleWorkSource() override { return &m_samples; }
    Engine::ILoadingWorkSource* GetMapWorkSource() override { return &m_maps; }

    CSource m_samples;
    CSource m_maps;
};

class CGameWithContent : public CGameOverRenderer {
public:
    // The application owns and deletes it.
    void UseContent(Engine::IGameContent* pContent) { m_pContent.reset(pContent); }
};

// The application fills the sample and map slots itself, before any content exists. What stands in
// them looks for the content at each collection, so content made later is found without setting
// the sources again.
TEST(GameGraphics, TheSampleAndMapManagersOfTheContentFeedTheRunnerOnceTheContentIsMade) {
    CGameWithContent app;
    const Engine::CLoadingRunner::SSources& sources = app.GetLoadingRunner().GetSources();
    ASSERT_NE(sources.m_pSamples, nullptr);
    ASSERT_NE(sources.m_pMaps, nullptr);
    // No content yet: nothing to collect.
    EXPECT_EQ(sources.m_pSamples->CollectWork(Engine::ILoadingWorkSource::MODE_NOW), nullptr);
    EXPECT_EQ(sources.m_pMaps->CollectWork(Engine::ILoadingWorkSource::MODE_NOW), nullptr);

    auto* pContent = new CContentWithManagers;
    app.UseContent(pContent);
    // This application has no renderer and no graphics services, and the job still runs the units
    // of both managers.
    app.RunLoadingJob(false, false, -1, 0.0);
    // A lower bound, because the sources hand out an item at every collection and the number of
    // collections in a run is not what is tested.
    EXPECT_GE(pContent->m_samples.m_nRun, 1);
    EXPECT_GE(pContent->m_maps.m_nRun, 1);
}

}  // namespace
