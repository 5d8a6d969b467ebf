// The stroke drawn through a word: its share of the box's diagonal by the growth, and its opacity.

#include "engine/graphics/DrawContext.h"
#include "game/minigames/Stroke.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/TestFont.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(StrokeDrawing, TheStrokeGrowsAlongTheDiagonalAtItsOpacity)
{
    TestSupport::CGraphics_Null graphics(nullptr);
    ASSERT_TRUE(graphics.CreateQuadBatch());
    // A frame of 10 x 20 pixels serves as the stroke sprite.
    const Engine::CRefPtr<Engine::Graphics::CFont> pFont = TestSupport::MakeTestFont(&graphics);
    const Engine::Graphics::CSpriteInstance& sprite = *pFont->GetSprite();

    // A box 30 wide and 40 high, left at 100, centred on 50: its diagonal runs from (100, 70) to (130, 30).
    struct SCase {
        const char* pName;
        float fOpacity, fGrowth;
        bool bDrawn;
        float fCentreX, fCentreY;
        uint32_t nAlpha;
    } cases[] = {{"whole", 0.5f, 2.0f, true, 115.0f, 50.0f, 127u},
                 {"half", 1.0f, 1.5f, true, 107.5f, 60.0f, 255u},
                 {"beyond the end", 2.0f, 3.0f, true, 115.0f, 50.0f, 255u},
                 {"not started", 1.0f, 1.0f, false, 0.0f, 0.0f, 0u}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        graphics.ClearCalls();
        Engine::Graphics::CDrawContext context(&graphics);
        DrawStroke(context, c.fOpacity, c.fGrowth, 100.0f, 50.0f, 30.0f, 40.0f, sprite);
        context.Flush();
        const std::vector<TestSupport::SDrawnQuad> quads = graphics.DrawnQuads();
        ASSERT_EQ(quads.size(), c.bDrawn ? 1u : 0u);
        if (!c.bDrawn)
            continue;
        EXPECT_NEAR((quads[0].left + quads[0].right) / 2.0f, c.fCentreX, 0.5f);
        EXPECT_NEAR((quads[0].top + quads[0].bottom) / 2.0f, c.fCentreY, 0.5f);
        EXPECT_EQ(quads[0].color >> 24, c.nAlpha);
    }
}

}  // namespace
