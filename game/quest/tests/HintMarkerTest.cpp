// The hint markers of a location: their fades, the tail's flight and its timing, the release of an object's
// markers into the fading effects, the fading effects' half second, the active places and the markers' drawing.

#include "game/quest/QuestHintMarker.h"
#include "game/quest/QuestObject.h"
#include "game/quest/tests/PuzzleFixture.h"
#include "sdk/particles/host/GlimFileManager.h"
#include "tools/content/GlimBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;
using Engine::Geometry::CMatrix23;
using Engine::Geometry::CVector2;

class HintMarkers : public PuzzleTest::PuzzleFixture {
protected:
    HintMarkers()
    {
        // The effects the markers and active places make, in the game part's two in-game sets (made here: the
        // fixture's game part was made before the content was open).
        Content::SGlimFile effects;
        for (const char* pName : {"hint_tail", "hint_inv", "active_place", "active_place_2"}) {
            effects.emitters.emplace_back();
            effects.emitters.back().name = pName;
        }
        for (const char* pPath : {"glim/in-game-created-abs.glim", "glim/in-game-created.glim"})
            m_pBank->Dir().Write(pPath, Content::Text(Content::CGlimBuilder::Build(effects)));
        auto* pParticles = dynamic_cast<Engine::CGlimFileManager*>(m_app.GetParticles());
        m_part.GetResources().SetEffectFiles(std::make_unique<Engine::CGlimParticleSystem>(pParticles));
        m_part.GetResources().SetCreatedAbsEffects(
            m_part.GetResources().GetEffectFiles()->LoadFileRef("glim/in-game-created-abs.glim"));
        m_part.GetResources().SetCreatedEffects(
            m_part.GetResources().GetEffectFiles()->LoadFileRef("glim/in-game-created.glim"));
        // The common place: the tail's path, 300 pixels straight, and the marker pictures.
        m_common.Layer("splines").Spline("hint", {{0.0f, 0.0f}, {300.0f, 0.0f}}, false);
        m_common.Layer("hint").Object("arrow").Sprite(1).At(-5, -5).Size(10, 10);
        m_common.Layer("hint_3").Object("glow").Sprite(1).At(-10, -10).Size(20, 20);
        m_part.GetResources().SetCommonPlace(CRefPtr<PlaceSDK::CPlaceFile>(m_common.File()));
        m_scene.Layer("bg").Object("door").Sprite(1).At(300, 200).Size(40, 40);
        m_pLocation = std::make_unique<CQuestLocationController>(&m_part, m_scene.File(), false);
        m_pDoor = m_part.GetControllerTable().Create<CQuestObject>(&m_part, nullptr,
                                                                   m_scene.File()->FindObject("door"));
    }
    ~HintMarkers() override
    {
        m_pLocation->ClearHintVisuals();
        m_part.GetResources().SetCommonPlace(nullptr);
        m_part.GetResources().SetCreatedAbsEffects(nullptr);
        m_part.GetResources().SetCreatedEffects(nullptr);
    }
    // The game clock and the location's markers advance by the step.
    bool Advance(double dt)
    {
        m_fNow += dt;
        m_part.GetClocks().GetGameTweens()->Advance(m_fNow, dt);
        return m_pLocation->UpdateHintMarkers(dt, &m_shownIndices);
    }
    CQuestHintMarker& Marker(size_t n = 0) { return *m_pLocation->GetHintMarkers().at(n); }

    TestSupport::CPlaceBuilder m_common{&m_app.Graphics()};
    TestSupport::CPlaceBuilder m_scene{&m_app.Graphics()};
    std::unique_ptr<CQuestLocationController> m_pLocation;
    CQuestObject* m_pDoor = nullptr;
    std::vector<int32_t> m_shownIndices;
};

TEST_F(HintMarkers, WithoutDisplayTimeAMarkerFadesInOverASecondAndOutOverAThird)
{
    CQuestHintMarker marker(0.0f);
    // A marker with no source fades in where it stands.
    marker.FlyBySpline(m_part, true, true);
    ASSERT_TRUE(marker.IsFadingIn());
    bool bPosition = false;
    bool bInventory = false;
    struct SStep {
        double dt;
        float fVisibility;
        bool bFadingIn, bFadingOut, bFinished;
    };
    const SStep steps[] = {{0.5, 0.5f, true, false, false},
                           {0.5, 1.0f, false, true, false},
                           {0.3, 0.1f, false, true, false},
                           {0.05, 0.0f, false, false, true}};
    for (const SStep& step : steps) {
        marker.Update(bPosition, bInventory, step.dt, CMatrix23::Identity());
        EXPECT_NEAR(marker.GetVisibility(), step.fVisibility, 1e-5f) << step.dt;
        EXPECT_EQ(marker.IsFadingIn(), step.bFadingIn);
        EXPECT_EQ(marker.IsFadingOut(), step.bFadingOut);
        EXPECT_EQ(marker.IsFinished(), step.bFinished);
        EXPECT_FALSE(bPosition);
        EXPECT_FALSE(bInventory);
    }

    // A marker of the location on an object that no source sends fades in, but its tail flies on its own from the
    // hint button first, and a tail still flying holds every fade. Its display time ("hint_emitter_display_time",
    // 3 s) then holds it up that long.
    m_pLocation->AddHintMarkerForObject(m_pDoor, nullptr, nullptr, false, -1);
    CQuestHintMarker& shown = Marker();
    ASSERT_TRUE(shown.IsFadingIn());
    ASSERT_TRUE(shown.GetTailEmitter());
    ASSERT_EQ(shown.GetFlightControllers().size(), 1u);
    const double fFlight = shown.GetFlightControllers()[0]->m_dDuration;
    Advance(fFlight / 2.0);
    EXPECT_EQ(shown.GetVisibility(), 0.0f);
    EXPECT_TRUE(shown.IsFadingIn());
    Advance(fFlight / 2.0 + 0.01);
    ASSERT_FALSE(shown.GetTailEmitter()) << "the tail has arrived";
    EXPECT_EQ(shown.GetVisibility(), 0.0f);
    // The step that ends the fade-in counts towards the display time.
    for (const double dt : {1.0, 0.5})
        Advance(dt);
    EXPECT_TRUE(shown.IsShown());
    EXPECT_FLOAT_EQ(shown.GetDisplayTime(), 1.5f);
    Advance(1.5);
    EXPECT_TRUE(shown.IsFadingOut());
}

TEST_F(HintMarkers, ATailFlightTakesLessTimePerPixelTheLongerItIs)
{
    struct SCase {
        float L;
        double T;
    };
    const SCase cases[] = {{300.0f, 1.0 - 0.7 * 290.0 / 1990.0},
                           {5.0f, 5.0 / 300.0},
                           {3000.0f, 3000.0 * 0.3 / 300.0},
                           {1000.0f, 1000.0 * (1.0 - 0.7 * 990.0 / 1990.0) / 300.0}};
    for (const SCase& c : cases)
        EXPECT_NEAR(CQuestHintMarker::FlightTime(1.0, c.L), c.T, 1e-9) << c.L;
    EXPECT_NEAR(CQuestHintMarker::FlightTime(2.0, 300.0f), 2.0 * cases[0].T, 1e-9);
}

TEST_F(HintMarkers, AMarkerAtAPointSentByAnObjectFliesInTwoStagesAndThenFadesIn)
{
    // From the hint button's place (no HUD: the corner) to (300, 0): the path's own 300 pixels.
    const double T = 1.0 - 0.7 * 290.0 / 1990.0;
    m_pLocation->AddHintMarkerAt(m_pDoor, nullptr, false, false, 300.0f, 0.0f);
    ASSERT_EQ(m_pLocation->GetHintMarkers().size(), 1u);
    CQuestHintMarker& marker = Marker();
    ASSERT_EQ(marker.GetFlightControllers().size(), 2u);
    EXPECT_NEAR(marker.GetFlightControllers()[0]->m_dDuration + marker.GetFlightControllers()[1]->m_dDuration, T, 1e-6);
    ASSERT_TRUE(marker.GetTailEmitter());

    // The first stage asks for the inventory effect; the marker stays hidden until the tail has arrived.
    Advance(0.01);
    EXPECT_TRUE(marker.GetInventoryEmitter());
    EXPECT_FALSE(marker.IsFadingIn());
    Advance(T - 0.02);
    EXPECT_TRUE(marker.GetTailEmitter());
    EXPECT_FALSE(marker.IsFadingIn());
    EXPECT_NEAR(marker.GetTailEmitter()->m_fX, 300.0f, 10.0f);
    Advance(0.02);
    EXPECT_FALSE(marker.GetTailEmitter());
    EXPECT_TRUE(marker.IsFadingIn());
    EXPECT_EQ(marker.GetVisibility(), 0.0f);
    EXPECT_TRUE(Advance(0.5));
    EXPECT_FLOAT_EQ(marker.GetVisibility(), 0.5f);
    EXPECT_TRUE(m_shownIndices.empty());
}

// A point that no object sends (a puzzle's own point) has no flight to make: no tail waits at the screen's corner,
// and the marker fades in at the point at once.
TEST_F(HintMarkers, AMarkerAtAPointWithoutASourceShowsThereWithoutATail)
{
    m_pLocation->AddHintMarkerAt(nullptr, nullptr, false, false, 300.0f, 200.0f);
    ASSERT_EQ(m_pLocation->GetHintMarkers().size(), 1u);
    CQuestHintMarker& marker = Marker();
    EXPECT_FALSE(marker.GetTailEmitter());
    EXPECT_TRUE(marker.IsFadingIn());
    EXPECT_TRUE(Advance(0.5));
    EXPECT_FLOAT_EQ(marker.GetVisibility(), 0.5f);
    EXPECT_EQ(marker.GetPosition(), (CVector2{300.0f, 200.0f}));
}

TEST_F(HintMarkers, ReleasingTheObjectOfAFlyingMarkerMovesItsTailToTheFadingEffectsWhichGoAfterHalfASecond)
{
    m_pLocation->AddHintMarkerForObject(m_pDoor, nullptr, nullptr, false, 3);
    CQuestHintMarker& marker = Marker();
    EXPECT_EQ(marker.GetPosition(), (CVector2{300.0f, 200.0f}));
    ASSERT_TRUE(marker.GetTailEmitter());
    EXPECT_TRUE(marker.IsFadingIn());
    ASSERT_EQ(marker.GetFlightControllers().size(), 1u);
    Advance(0.1);
    EXPECT_EQ(m_shownIndices, (std::vector<int32_t>{3}));
    CRefPtr<Engine::CGlimEmitterInstance> pTail = marker.GetTailEmitter();

    // Another object's release leaves the marker alone.
    m_pLocation->ClearObjectHints(nullptr);
    EXPECT_TRUE(marker.GetTailEmitter());

    m_pLocation->ClearObjectHints(m_pDoor);
    EXPECT_FALSE(marker.GetTailEmitter());
    EXPECT_TRUE(marker.IsFadingOut());
    ASSERT_EQ(m_pLocation->GetFadingEffects().size(), 1u);
    EXPECT_EQ(m_pLocation->GetFadingEffects()[0].pEmitter.Get(), pTail.Get());

    Advance(0.25);
    ASSERT_EQ(m_pLocation->GetFadingEffects().size(), 1u);
    EXPECT_FLOAT_EQ(m_pLocation->GetFadingEffects()[0].fAge, 0.25f);
    EXPECT_EQ(pTail->m_nEmitting, 1);
    Advance(0.25);
    EXPECT_TRUE(m_pLocation->GetFadingEffects().empty());
    EXPECT_EQ(pTail->m_nEmitting, 0);
    // The marker had not shown yet: it is finished at once and goes.
    EXPECT_TRUE(m_pLocation->GetHintMarkers().empty());
}

TEST_F(HintMarkers, AShownHintGetsAMarkerAndClearingStopsEveryEmitter)
{
    m_pLocation->ShowHint(m_pDoor, 0, -1, false);
    EXPECT_TRUE(m_pLocation->IsHintShown(m_pDoor, 0));
    ASSERT_EQ(m_pLocation->GetHintMarkers().size(), 1u);
    EXPECT_EQ(Marker().GetTarget(), m_pDoor);
    EXPECT_EQ(Marker().GetHintIndex(), -1);
    CRefPtr<Engine::CGlimEmitterInstance> pTail = Marker().GetTailEmitter();
    ASSERT_TRUE(pTail);

    m_pLocation->ShowActivePlace(m_pDoor, false);
    m_pLocation->ShowActivePlace(m_pDoor, true);
    ASSERT_EQ(m_pLocation->GetActivePlaces().size(), 2u);
    CRefPtr<Engine::CGlimEmitterInstance> pPlace = m_pLocation->GetActivePlaces()[0];
    m_pLocation->ClearActivePlaces();
    EXPECT_TRUE(m_pLocation->GetActivePlaces().empty());
    EXPECT_EQ(pPlace->m_nEmitting, 0);

    m_pLocation->ClearHintVisuals();
    EXPECT_TRUE(m_pLocation->GetHintMarkers().empty());
    EXPECT_EQ(pTail->m_nEmitting, 0);
}

TEST_F(HintMarkers, ShownMarkersDrawTheirPictureAtTheirPlaceOnTheScreenAndTheBackButtonPassDrawsNone)
{
    TestSupport::CGraphics_Null& graphics = m_app.Graphics();
    if (graphics.GetQuadBatch().GetVertexBuffer() == nullptr) {
        ASSERT_TRUE(graphics.CreateQuadBatch());
    }
    // The first has faded in halfway when the second comes.
    m_pLocation->AddHintMarkerAt(nullptr, nullptr, false, true, 100.0f, 50.0f);
    Advance(0.5);
    m_pLocation->AddHintMarkerAt(nullptr, nullptr, false, true, 400.0f, 300.0f);
    ASSERT_FLOAT_EQ(Marker(0).GetVisibility(), 0.5f);
    ASSERT_EQ(Marker(1).GetVisibility(), 0.0f);
    m_part.GetSpaces().SetView(CMatrix23{2.0f, 0.0f, 10.0f, 0.0f, 2.0f, 20.0f});

    graphics.ClearCalls();
    m_pLocation->RenderHintMarkers(true, 1.0f);
    EXPECT_TRUE(graphics.DrawnQuads().empty());

    m_pLocation->RenderHintMarkers(false, 1.0f);
    const std::vector<TestSupport::SDrawnQuad> quads = graphics.DrawnQuads();
    ASSERT_EQ(quads.size(), 1u);
    // (100, 50) on the screen is (210, 120); the 10-pixel arrow centred there at the view's scale.
    EXPECT_FLOAT_EQ(quads[0].left, 200.0f);
    EXPECT_FLOAT_EQ(quads[0].right, 220.0f);
    EXPECT_EQ(quads[0].color >> 24, 128u);
    EXPECT_TRUE(graphics.GetTransform().IsIdentity());

    // A marker of a picture the common place lacks, once its tail has brought it in.
    m_pLocation->AddHintMarkerForObject(m_pDoor, nullptr, nullptr, false, 7);
    CQuestHintMarker& unknown = Marker(2);
    for (int32_t i = 0; i < 200 && unknown.GetVisibility() <= 0.0f; ++i)
        Advance(0.05);
    ASSERT_GT(unknown.GetVisibility(), 0.0f);
    ASSERT_EQ(unknown.GetHintIndex(), 7);
    EXPECT_THROW(m_pLocation->RenderHintMarkers(false, 1.0f), Engine::CException);
}

}  // namespace

namespace {

TEST_F(HintMarkers, TheChapterContentsCommonPlaceHoldsThePathOfTheTail)
{
    for (const char* pPath : {"place/common.place", "spr/common.spr"})
        m_pBank->Dir().Write(pPath, m_dir.Read(std::string("data/") + pPath));
    m_part.GetResources().SetCommonPlace(
        m_part.GetResources().GetPlaceFiles()->LoadPlaceFile("place/common.place", false));
    m_part.GetSpaces().SetView(CMatrix23::Identity());
    m_pLocation->AddHintMarkerAt(nullptr, nullptr, false, true, 300.0f, 0.0f);
    CQuestHintMarker& marker = Marker();
    ASSERT_NE(marker.GetSpline(), nullptr);
    // Its ends lie 300 pixels apart, as the flight's: the path is fitted without scaling.
    EXPECT_NEAR(marker.GetSplineFit().a * marker.GetSplineFit().a + marker.GetSplineFit().c * marker.GetSplineFit().c,
                1.0f, 1e-4f);
    EXPECT_GT(marker.GetSpline()->GetSpline().GetLength(), 300.0f);

    // A common place without the path refuses the flight with the place's message.
    TestSupport::CPlaceBuilder bare(&m_app.Graphics());
    bare.Layer("splines");
    m_part.GetResources().SetCommonPlace(CRefPtr<PlaceSDK::CPlaceFile>(bare.File()));
    EXPECT_THROW(marker.FlyBySpline(m_part, false, false), Engine::CException);
}

}  // namespace
