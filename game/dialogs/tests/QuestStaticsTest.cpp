/*
 * Checks the quest statics by direct calls, with no desktop or graphics. Style keys reach a static
 * through its place object, so m_pPlaceObject is set before ParseStyle and the line getters are
 * asked after it. The layout flags come from a plain static function, and the flash runs on times
 * fed by hand.
 */
#include "game/dialogs/QuestStatics.h"

#include "tests/support/PlaceBuilder.h"

#include <gtest/gtest.h>

namespace {

TEST(QuestStatics, LineStepsFollowTheStepKeyOrTheCompressionOfLongTexts)
{
    TestSupport::CPlaceBuilder place;
    place.Object().Int("new_line_step", 5).Int("MaxLines", 2).Float("NextLineCompressRatio", 0.5f);

    Engine::CRefPtr<CPuzzleStatic> pPlain(new CPuzzleStatic());
    pPlain->m_pPlaceObject = place.Last();
    pPlain->ParseStyle();
    EXPECT_EQ(pPlain->GetTextLineStep(80.0f, 20.0f), 5);
    // The compression keys belong to the compressing static only.
    EXPECT_EQ(pPlain->GetMaxLines(), 100);

    Engine::CRefPtr<CPuzzleVerticalCompressStatic> pCompress(new CPuzzleVerticalCompressStatic());
    pCompress->m_pPlaceObject = place.Last();
    pCompress->ParseStyle();
    const struct {
        float fHeight;
        int32_t nStep;
    } cases[] = {{80.0f, -20}, {40.0f, 0}, {59.9f, 0}, {100.0f, -30}};
    for (const auto& c : cases)
        EXPECT_EQ(pCompress->GetTextLineStep(c.fHeight, 20.0f), c.nStep) << c.fHeight;
}

TEST(QuestStatics, TextFlagsFollowTheStyleTable)
{
    using namespace Engine::Controls;
    // Opposites do not add up: TOP beats BOTTOM and LEFT beats RIGHT, so neither pair leaves a bit
    // of the 0x12 that BOTTOM with RIGHT gives.
    const struct {
        uint32_t nStyle;
        int32_t nFlags;
    } cases[] = {
        {0, 0x21},
        {TEXT_BOTTOM | TEXT_RIGHT, 0x12},
        {TEXT_TOP | TEXT_BOTTOM | TEXT_MIDDLE, 0x4},
        {TEXT_TOP | TEXT_WORDWRAP | TEXT_LEFT, 0x40},
        {TEXT_LEFT | TEXT_RIGHT, 0x20},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CStatic::LayoutFlags(c.nStyle), c.nFlags) << c.nStyle;
}

TEST(QuestStatics, ACombineFlashPeaksHalfASecondInAndRunsOutAfterOne)
{
    Engine::CRefPtr<CQuestCombineStatic> pSlot(new CQuestCombineStatic());
    pSlot->StartFlash();
    double dNow = 0.0;
    float fPeak = 0.0f;
    double dPeakAt = 0.0;
    // 120 steps make 1.2 s, past the flash's end; the peak may be off by one step, hence 0.011.
    for (int i = 0; i < 120; ++i) {
        dNow += 0.01;
        pSlot->Update(dNow, 0.01);
        if (pSlot->GetFlashAlpha() > fPeak) {
            fPeak = pSlot->GetFlashAlpha();
            dPeakAt = dNow;
        }
    }
    EXPECT_NEAR(fPeak, 1.0f, 1e-4);
    EXPECT_NEAR(dPeakAt, 0.5, 0.011);
    EXPECT_FLOAT_EQ(pSlot->GetFlash(), 0.0f);
    EXPECT_DOUBLE_EQ(pSlot->GetTime(), dNow);
}

}  // namespace
