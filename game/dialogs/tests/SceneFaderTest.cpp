/*
 * Checks a scene fader that shows one numbered entry and cross-fades for half a second when its
 * target changes. The first test uses a subclass that records entry and opacity in place of
 * drawing, so the blend can be compared as numbers. The others run the real fader on a place built
 * for the test. SetEntry accepts names the place lacks; the error comes later, from SetProgress or
 * DrawEntry.
 */
#include "engine/core/Exception.h"
#include "engine/graphics/DrawContext.h"
#include "engine/scene/Scene.h"
#include "game/dialogs/screens/SceneFader.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/PlaceBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

using Engine::CRefPtr;

// A fader that records which entry it draws with which opacity.
class CRecordingFader : public CSceneFader {
public:
    using CSceneFader::CSceneFader;
    // Takes the place of the real drawing when Draw calls it, so the first test can pass null for
    // both the place and the graphics. The pair is stored index first, although the opacity comes
    // first in the parameters.
    void DrawEntry(Engine::Graphics::CDrawContext&, const Engine::Geometry::CVector2&, float fAlpha,
                   int32_t nIndex) override
    {
        m_draws.emplace_back(nIndex, fAlpha);
    }
    // Draws and hands back what was drawn.
    std::vector<std::pair<int32_t, float>> DrawNow()
    {
        m_draws.clear();
        Engine::Graphics::CDrawContext context(nullptr);
        Draw(context, Engine::Geometry::CVector2(5.0f, 6.0f));
        return m_draws;
    }
    std::vector<std::pair<int32_t, float>> m_draws;
};

TEST(SceneFader, ATargetChangeCrossFadesForHalfASecondAndTheCurrentTargetChangesNothing)
{
    CRefPtr<CRecordingFader> fader(new CRecordingFader(nullptr));
    fader->SetOverlayAlpha(0.3f);
    EXPECT_EQ(fader->DrawNow(), (std::vector<std::pair<int32_t, float>>{{0, 1.0f}, {2, 0.3f}}));
    fader->Update(1.0, 0.25);
    fader->SetTarget(0, 1.0);
    EXPECT_FALSE(fader->IsFading());
    EXPECT_EQ(fader->GetClock(), 0.25) << "the current target keeps the sprite clock";

    fader->SetTarget(1, 10.0);
    EXPECT_EQ(fader->GetClock(), 0.0);
    EXPECT_EQ(fader->GetPrevious(), 0);
    // The eased value is 0.25 at this point of the half second: the new entry is drawn at twice that, the old one
    // at the rest.
    const double dQuarter = 10.0 + 0.5 * std::sqrt(0.125);
    // The ease begins as 2 * u * u for the elapsed share u of the half second: u = sqrt(0.125)
    // gives 2 * 0.125 = 0.25. The opacities below follow as 2 * 0.25 = 0.5 and 1 - 0.25 = 0.75.
    fader->Update(dQuarter, dQuarter - 10.0);
    ASSERT_NEAR(fader->GetFadeValue(), 0.25f, 1e-5f);
    const auto draws = fader->DrawNow();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].first, 1);
    EXPECT_NEAR(draws[0].second, 0.5f, 1e-5f);
    EXPECT_EQ(draws[1].first, 0);
    EXPECT_NEAR(draws[1].second, 0.75f, 1e-5f);
    EXPECT_EQ(draws[2], (std::pair<int32_t, float>{2, 0.3f}));

    // A second change restarts the half second; the entry that was current fades out.
    fader->SetTarget(2, 10.3);
    EXPECT_EQ(fader->GetPrevious(), 1);
    fader->Update(10.8, 0.1);
    EXPECT_TRUE(fader->IsFading()) << "still live at its very end";
    fader->Update(10.81, 0.01);
    EXPECT_FALSE(fader->IsFading());
    // Update adds its second argument to the clock, which the target change had set back to 0: 0.1
    // + 0.01 = 0.11.
    EXPECT_NEAR(fader->GetClock(), 0.11, 1e-12);
    // Entry 2 appears twice because it is now both the target and the overlay.
    EXPECT_EQ(fader->DrawNow(), (std::vector<std::pair<int32_t, float>>{{2, 1.0f}, {2, 0.3f}}));

    fader->SetTarget(0, 20.0);
    // Called in the middle of the fade from 2 to 0, Reset leaves entry 0 in full with nothing
    // fading out, and keeps the overlay's opacity.
    fader->Reset();
    EXPECT_EQ(fader->DrawNow(), (std::vector<std::pair<int32_t, float>>{{0, 1.0f}, {2, 0.3f}}));
}

TEST(SceneFader, AProgressDrivenEntryTakesItsShareOfItsSubScenesLength)
{
    TestSupport::CPlaceBuilder place(nullptr, "place/common.place");
    place.File()->GetScene()->GetTime().fScale = 10.0f;
    // 40 units at 10 a second last 4 seconds, so a progress of 0.25 is 1 second into the
    // animation.
    place.SubScene("growing", 40.0);
    CRefPtr<CSceneFader> fader(new CSceneFader(place.File()));
    fader->SetEntry(0, "growing", true, nullptr, 0.0f, false, false);
    fader->SetEntry(1, "ready", false, nullptr, 0.0f, false, false);
    fader->SetEntry(2, "missing", true, nullptr, 0.0f, false, false);
    fader->SetProgress(0.25f);
    EXPECT_DOUBLE_EQ(fader->GetEntry(0).m_dAnimTime, 1.0);
    // Only the current entry follows the progress.
    fader->SetTarget(1, 0.0);
    // Entry 0 would move to 3 seconds if it still followed. Entry 1 is current but was set without
    // the progress flag, so it stays at 0.
    fader->SetProgress(0.75f);
    EXPECT_DOUBLE_EQ(fader->GetEntry(0).m_dAnimTime, 1.0);
    EXPECT_EQ(fader->GetEntry(1).m_dAnimTime, 0.0);
    fader->SetTarget(2, 0.0);
    EXPECT_EQ(ErrorOf([&] { fader->SetProgress(0.5f); }),
              "Scene 'missing' not found in Place file 'place/common.place'");
}

TEST(SceneFader, ALayerEntryNeedsItsLayerAndItsCentreObject)
{
    TestSupport::CPlaceBuilder place(nullptr, "place/common.place");
    // The layer exists but has no 'center' object, so entry 0 fails at the object and entry 1 at
    // the layer.
    place.Layer("pumpkin").Object("rim");
    CRefPtr<CSceneFader> fader(new CSceneFader(place.File()));
    fader->SetEntry(0, "pumpkin", false, nullptr, 0.0f, false, false);
    fader->SetEntry(1, "pumpkin_ready", false, nullptr, 0.0f, false, false);
    Engine::Graphics::CDrawContext context(nullptr);
    const Engine::Geometry::CVector2 point(10.0f, 10.0f);
    EXPECT_EQ(ErrorOf([&] { fader->DrawEntry(context, point, 1.0f, 0); }),
              "Can't find object 'center' in place layer 'pumpkin' in place file 'place/common.place'");
    EXPECT_EQ(ErrorOf([&] { fader->DrawEntry(context, point, 1.0f, 1); }),
              "Can't find layer 'pumpkin_ready' in place file 'place/common.place'");
}

TEST(SceneFader, ALayerEntryDrawsWithItsCentreOnThePointAndASpriteEntryStepsItsFrames)
{
    TestSupport::CGraphics_Null graphics(nullptr);
    ASSERT_TRUE(graphics.CreateQuadBatch());
    TestSupport::CPlaceBuilder place(&graphics, "place/common.place");
    // The object's centre lies at 10 + 2 / 2 = 11. Putting it on 100 shifts the layer by 89, which
    // is where the picture at 0 lands.
    place.Layer("pumpkin").Object("center").At(10, 10).Size(2, 2);
    place.Object("picture").Sprite(1).At(0, 0).Size(10, 10);
    place.Layer("frames").Object("anim").Sprite(4).At(0, 0).Size(10, 10);
    Engine::Graphics::CSpriteInstance* pAnim = place.Last()->GetSpriteInstance();
    ASSERT_NE(pAnim, nullptr);
    CRefPtr<CSceneFader> fader(new CSceneFader(place.File()));
    fader->SetEntry(0, "pumpkin", false, nullptr, 0.0f, false, false);
    Engine::Graphics::CDrawContext context(&graphics);
    graphics.ClearCalls();
    fader->DrawEntry(context, Engine::Geometry::CVector2(100.0f, 100.0f), 0.5f, 0);
    context.Flush();
    const std::vector<TestSupport::SDrawnQuad> quads = graphics.DrawnQuads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].left, 89.0f);
    EXPECT_FLOAT_EQ(quads[0].top, 89.0f);
    // The top byte holds the opacity: 0.5 * 255 = 127.5, and the tolerance allows rounding either
    // way.
    EXPECT_NEAR(static_cast<float>(quads[0].color >> 24), 127.5f, 1.0f);

    // Five frames into four: back and forth shows frame 2, round and round frame 1, neither keeps the frame.
    fader->Update(0.0, 5.0);
    struct SCase {
        bool bPingPong, bWrap;
        int32_t nFrame;
    };
    // With 4 frames, step 5 is 5 mod 4 = 1 going round, and 2 going back and forth when the end
    // frame counts twice (0 1 2 3 3 2). The cases must keep this order: the last one expects the
    // frame 1 left by the case before it.
    for (const SCase& c : {SCase{true, false, 2}, SCase{false, true, 1}, SCase{false, false, 1}}) {
        fader->SetEntry(1, "", false, pAnim, 1.0f, c.bPingPong, c.bWrap);
        fader->DrawEntry(context, Engine::Geometry::CVector2(0.0f, 0.0f), 1.0f, 1);
        EXPECT_EQ(pAnim->m_Item.m_nFrame, c.nFrame) << c.bPingPong << c.bWrap;
    }
    context.Flush();
}

}  // namespace
