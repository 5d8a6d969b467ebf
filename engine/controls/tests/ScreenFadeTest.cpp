/*
 * Drives a screen fade by setting its command field and ticking the desktop, then checks the
 * amount, the finished reports and the drawn fill. A command takes effect at the next tick, not
 * when it is set. The amount runs from 0 when faded in to 1 when faded out, and the fill's alpha
 * lies between two configured values by that amount. Finished reports are counted in the fixture's
 * journal.
 */
#include "engine/controls/ScreenFadeControl.h"
#include "engine/controls/tests/ControlsTestFont.h"
#include "engine/controls/tests/JournalControl.h"
#include "tests/support/PlaceBuilder.h"

#include <cmath>

namespace ControlsTests {
namespace {

using namespace Engine::Controls;
using Engine::CRefPtr;

class ScreenFadeTest : public DesktopFixture {
protected:
    // Without a place object the fade gets an 800 x 600 window and its default settings. With one,
    // its size, alphas and duration come from the object.
    CRefPtr<CScreenFadeControl> MakeFade(PlaceSDK::CPlaceObject* pObject = nullptr) {
        CRefPtr<CScreenFadeControl> pFade(new CScreenFadeControl());
        if (pObject)
            pFade->CreateFromPlaceObject(&desktop, CRefPtr<CBaseControl>(Root()), pObject, nullptr,
                                         Engine::CString(), CScreenFadeControl::kDefaultStyle, 0);
        else
            pFade->Create(&desktop, CRefPtr<CBaseControl>(Root()), 0, 0, 800, 600, Engine::CString(),
                          CScreenFadeControl::kDefaultStyle, 0);
        // The handler writes an entry of kind -20 to the journal, which is what Finished counts.
        pFade->m_finishedHandlers.Add(std::make_unique<CJournalHandler>(&journal, "finished"));
        return pFade;
    }
    // One update step of 0.125 s.
    void Step() {
        // Tick gets both the new time and the step, and the two have to agree. The step of 0.125
        // is exact in binary, so repeated steps add up without rounding.
        m_fNow += 0.125;
        desktop.Tick(m_fNow, 0.125);
    }
    size_t Finished() const { return journal.OfKind(-20).size(); }
    // The fills drawn by one paint pass.
    std::vector<SDrawnQuad> Paint() {
        // Earlier drawing is dropped first, so the returned quads belong to this pass alone.
        graphics.ClearCalls();
        desktop.DrawWindow(nullptr, nullptr);
        return QuadsDrawn(graphics);
    }

    double m_fNow = 1.0;
};

// The default duration is 0.5 s, so one step adds 0.125 / 0.5 = 0.25 and the fourth step reaches
// the end.
TEST_F(ScreenFadeTest, FadingOutTakesTheDurationAndTellsTheEndOnce) {
    auto pFade = MakeFade();
    pFade->m_nCommand = CScreenFadeControl::COMMAND_FADE_OUT;
    for (double fAmount : {0.25, 0.5, 0.75}) {
        Step();
        EXPECT_DOUBLE_EQ(pFade->m_fAmount, fAmount);
        EXPECT_EQ(Finished(), 0u);
    }
    Step();
    // The end value is compared exactly, as the fade has to land on 1.0 and not merely near it.
    EXPECT_EQ(pFade->m_fAmount, 1.0);
    EXPECT_EQ(Finished(), 1u);
    EXPECT_EQ(journal.OfKind(-20)[0].control, pFade.Get());
    // Further updates at the end must not report again.
    Step();
    Step();
    EXPECT_EQ(Finished(), 1u);

    // Asked again at the end: finished at the next update.
    pFade->m_nCommand = CScreenFadeControl::COMMAND_FADE_OUT;
    Step();
    EXPECT_EQ(Finished(), 2u);
    EXPECT_EQ(pFade->m_fAmount, 1.0);

    // Back in: clear again after the duration.
    pFade->m_nCommand = CScreenFadeControl::COMMAND_FADE_IN;
    for (int i = 0; i < 4; ++i)
        Step();
    EXPECT_EQ(pFade->m_fAmount, 0.0);
    EXPECT_EQ(Finished(), 3u);
}

// Two steps bring the amount to 2 x 0.25 = 0.5. The six steps after the stop would be more than
// enough to finish if the fade were still running.
TEST_F(ScreenFadeTest, StopFreezesTheAmountWithoutTellingTheEnd) {
    auto pFade = MakeFade();
    pFade->m_nCommand = CScreenFadeControl::COMMAND_FADE_OUT;
    Step();
    Step();
    pFade->m_nCommand = CScreenFadeControl::COMMAND_STOP;
    for (int i = 0; i < 6; ++i)
        Step();
    EXPECT_DOUBLE_EQ(pFade->m_fAmount, 0.5);
    EXPECT_FALSE(pFade->m_bRunning);
    EXPECT_EQ(Finished(), 0u);
}

// A duration of 0 or less must not be used as a divisor or run the fade backwards; it jumps to the
// end in one update, in both directions.
TEST_F(ScreenFadeTest, ADurationOfZeroOrLessEndsAtTheNextUpdate) {
    for (float fDuration : {0.0f, -1.0f}) {
        SCOPED_TRACE(fDuration);
        // The journal is shared by both rounds, so it is emptied for the counts to start at 0.
        journal.Clear();
        auto pFade = MakeFade();
        pFade->m_fDuration = fDuration;
        pFade->m_nCommand = CScreenFadeControl::COMMAND_FADE_OUT;
        Step();
        EXPECT_EQ(pFade->m_fAmount, 1.0);
        EXPECT_EQ(Finished(), 1u);
        pFade->m_nCommand = CScreenFadeControl::COMMAND_FADE_IN;
        Step();
        EXPECT_EQ(pFade->m_fAmount, 0.0);
        EXPECT_EQ(Finished(), 2u);
        Step();
        EXPECT_EQ(Finished(), 2u);
        // Takes this fade off the desktop, so the next round ticks a single one.
        pFade->Destroy();
    }
}

TEST_F(ScreenFadeTest, TheFillCoversTheScreenAtTheAlphaBetweenTheTwoWords) {
    // Drawing needs the quad batch, so the test cannot go on without it.
    ASSERT_TRUE(graphics.CreateQuadBatch());
    // Clear with the defaults: nothing is drawn.
    auto pPlain = MakeFade();
    EXPECT_TRUE(Paint().empty());
    // Removed so that the later passes, which expect exactly one quad, see the second fade only.
    pPlain->Destroy();

    TestSupport::CPlaceBuilder place;
    place.Object().Size(800, 600).Float("fade_in_alpha", 0.2f).Float("fade_out_alpha", 0.8f);
    place.Float("fade_duration", 1.0f);
    auto pFade = MakeFade(place.Last());
    EXPECT_EQ(pFade->m_nStyle, CScreenFadeControl::kDefaultStyle);
    EXPECT_EQ(pFade->m_fDuration, 1.0f);
    auto alphaDrawn = [this] {
        const std::vector<SDrawnQuad> quads = Paint();
        EXPECT_EQ(quads.size(), 1u);
        // ASSERT macros cannot be used in a lambda that returns a value, so an empty list is
        // handled by returning -1, which no alpha can equal.
        if (quads.empty())
            return -1;
        EXPECT_EQ(std::vector<float>({quads[0].left, quads[0].top, quads[0].right, quads[0].bottom}),
                  std::vector<float>({0, 0, 800, 600}));
        // The low 24 bits hold the colour, which has to be black; the top 8 bits hold the alpha.
        EXPECT_EQ(quads[0].color & 0xffffffu, 0u);
        return static_cast<int>(quads[0].color >> 24);
    };
    // Before any command the amount is 0 and the fill already has the fade-in alpha: 0.2 x 255 =
    // 51.
    EXPECT_EQ(alphaDrawn(), static_cast<int>(std::lround(0.2 * 255)));
    pFade->m_nCommand = CScreenFadeControl::COMMAND_FADE_OUT;
    Step();
    Step();
    Step();
    Step();
    // Four steps are 0.5 s of the 1 s duration, so the amount is 0.5 and the alpha 0.2 + 0.5 x
    // (0.8 - 0.2) = 0.5.
    EXPECT_FLOAT_EQ(pFade->GetAlpha(), 0.5f);
    // Four of these steps reach the end and four go beyond it. The alpha stays at 0.8, drawn as
    // 204.
    for (int i = 0; i < 8; ++i)
        Step();
    EXPECT_EQ(alphaDrawn(), static_cast<int>(std::lround(0.8 * 255)));
}

}  // namespace
}  // namespace ControlsTests
