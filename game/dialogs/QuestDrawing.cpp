/*
 * Draws sprite frames, strips and text for the quest controls through objects that others use too.
 * The place sprite, the sprite instance and the text renderer are changed for one draw, and the
 * borrowed frame, colour or line spacing is put back afterwards. Drawing is queued, so the place
 * look and the text end with a flush to fix their layer, while DrawInstanceFrame and the strip
 * built on it leave flushing to the caller.
 */
#include "game/dialogs/QuestDrawing.h"

#include "engine/controls/BaseControl.h"
#include "engine/controls/PaintContext.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <algorithm>

Engine::Graphics::CSpriteInstance* PlaceInstanceOf(const Engine::Controls::CBaseControl& control)
{
    const auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(control.m_pPlaceObject);
    return pSprite != nullptr ? pSprite->GetSpriteInstance() : nullptr;
}

int32_t FrameCountOf(const Engine::Graphics::CSpriteInstance* pInstance)
{
    return pInstance != nullptr ? Engine::Graphics::SpriteFrameCount(*pInstance) : 0;
}

Engine::CColor WithAlpha(const Engine::CColor& colour, float fAlpha)
{
    return Engine::CColor(colour.r, colour.g, colour.b, fAlpha);
}

void DrawPlaceLook(const Engine::Controls::CBaseControl& control, Engine::Graphics::CDrawContext& dc, int32_t nFrame,
                   float fAlpha)
{
    PlaceSDK::CPlaceSpriteObject* pSprite = control.GetPlaceSprite();
    if (pSprite == nullptr)
        return;
    const int32_t nOldFrame = pSprite->GetFrame();
    const Engine::CColor oldColour = pSprite->GetColor();
    // With 4 frames, a request for 7 shows frame 3. The inner max keeps the upper bound at 0 when
    // there are no frames, since std::clamp needs its bounds in order.
    pSprite->SetFrame(std::clamp(nFrame, 0, std::max(pSprite->GetSpriteFrameCount() - 1, 0)));
    // The given alpha replaces the control's own instead of multiplying it: a control at 0.5 drawn
    // with 1 appears at 1.
    pSprite->SetColor(WithAlpha(control.m_Color, fAlpha));
    control.DrawPlaceSpriteAtClient(dc);
    pSprite->SetFrame(nOldFrame);
    pSprite->SetColor(oldColour);
    FlushLayer(dc);
}

void FlushLayer(Engine::Graphics::CDrawContext& dc)
{
    // Queued items are sorted by texture when they are drawn; what lies over something is drawn after it.
    if (dc.m_pGraphics != nullptr)
        dc.Flush();
}

void DrawInstanceFrame(Engine::Graphics::CDrawContext& dc, Engine::Graphics::CSpriteInstance& instance, int32_t nFrame,
                       int32_t x, int32_t y, float sx, float sy, uint32_t nColour, uint32_t nFlags)
{
    const int32_t nOldFrame = instance.m_Item.m_nFrame;
    instance.m_Item.m_nFrame = std::clamp(nFrame, 0, std::max(FrameCountOf(&instance) - 1, 0));
    Engine::Graphics::DrawSpriteScaledAt(dc, instance, x, y, sx, sy, nColour, nFlags);
    instance.m_Item.m_nFrame = nOldFrame;
}

// The middle frame is stretched by span over width, and the tiled flag turns that into repeats.
// From 100 to 400 with caps of 20 and 30 and a middle of 50, the span is 400 - 30 - 120 = 250,
// giving a scale of 5.
void DrawThreePieceStrip(Engine::Graphics::CDrawContext& dc, Engine::Graphics::CSpriteInstance& instance,
                         int32_t nFirst, int32_t nLeft, int32_t nTop, int32_t nRight, uint32_t nColour)
{
    const int32_t nLeftWidth = Engine::Graphics::SpriteFrameWidth(nFirst, instance);
    const int32_t nMiddleWidth = Engine::Graphics::SpriteFrameWidth(nFirst + 1, instance);
    const int32_t nRightWidth = Engine::Graphics::SpriteFrameWidth(nFirst + 2, instance);
    DrawInstanceFrame(dc, instance, nFirst, nLeft, nTop, 1.0f, 1.0f, nColour, kQuestDrawFlags);
    const int32_t nSpan = nRight - nRightWidth - (nLeft + nLeftWidth);
    // A strip no wider than its caps gets no middle, and a middle frame of zero width would divide
    // by zero. The caps are drawn regardless and overlap when the strip is narrower than both.
    if (nSpan > 0 && nMiddleWidth > 0)
        DrawInstanceFrame(dc, instance, nFirst + 1, nLeft + nLeftWidth, nTop,
                          static_cast<float>(nSpan) / static_cast<float>(nMiddleWidth), 1.0f, nColour,
                          kQuestTiledDrawFlags);
    DrawInstanceFrame(dc, instance, nFirst + 2, nRight - nRightWidth, nTop, 1.0f, 1.0f, nColour, kQuestDrawFlags);
}

void DrawControlText(const Engine::Controls::CBaseControl& control, Engine::Controls::CPaintContext& context,
                     const Engine::Geometry::CIntRect& box, int32_t nFlags, int32_t nLineStep)
{
    const Engine::CRefPtr<Engine::Graphics::CFont> pFont = control.GetFont();
    if (!pFont)
        return;
    Engine::Graphics::CTextRenderer& renderer = context.GetTextRenderer();
    renderer.SetFont(pFont);
    // Font and colour are not restored, so text drawn through this renderer has to set its own, as
    // is done here.
    renderer.m_nColor = Engine::CColor::Pack(control.m_Color);
    // The renderer is shared by every control painted after this one.
    const float fOldSpacing = renderer.m_fLineSpacing;
    // -1 keeps the spacing the renderer already has.
    if (nLineStep != -1)
        renderer.m_fLineSpacing = static_cast<float>(nLineStep);
    Engine::Graphics::DrawTextUtf8(renderer, static_cast<float>(box.left), static_cast<float>(box.top),
                                   control.m_sText, static_cast<float>(box.right - box.left),
                                   static_cast<float>(box.bottom - box.top), nFlags, 0);
    renderer.m_fLineSpacing = fOldSpacing;
    // Sends the text out now, so that whatever is queued later lies over it.
    context.GetDrawContext().Flush();
}
