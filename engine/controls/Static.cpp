/*
 * Maps the text style bits of a static control to the text renderer's layout flags and paints its
 * sprite frame and text. ParseStyle lets the base class read its words first and then adds the
 * text words to the same m_nStyle. Nothing derived from the bits is stored: Draw converts them
 * through LayoutFlags on each paint, so a changed style shows at the next one. The sprite goes
 * first, the text over it, and the base class's drawing last.
 */
#include "engine/controls/Static.h"

#include "engine/controls/PaintContext.h"
#include "engine/core/Color.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/TextRenderer.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <algorithm>
#include <iterator>

namespace Engine::Controls {

void ParseTextStyle(CBaseControl& control) {
    static const CBaseControl::SStyleWord s_words[] = {
        {"middle", TEXT_MIDDLE}, {"top", TEXT_TOP},       {"left", TEXT_LEFT},
        {"right", TEXT_RIGHT},   {"bottom", TEXT_BOTTOM}, {"wordwrap", TEXT_WORDWRAP},
    };
    control.ApplyStyleWords(s_words, std::size(s_words));
}

ClassTypeNode* CStatic::GetStaticType() {
    static ClassTypeNode s_node{CBaseControl::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CStatic::GetType() const { return GetStaticType(); }

CStatic::CStatic() { m_Color = CColor(0.0f, 0.0f, 0.0f, 1.0f); }

void CStatic::ParseStyle() {
    CBaseControl::ParseStyle();
    ParseTextStyle(*this);
}

bool CStatic::HandleMessage(CControlMessage& message) {
    if (message.m_nKind == CM_SETFOCUS)
        return false;
    return CBaseControl::HandleMessage(message);
}

// A missing choice means centred on that axis: style 0 gives 0x20 with kAlignCentre. TEXT_TOP
// together with TEXT_BOTTOM counts as top. For example 0x1A, bottom, right and wrapped, gives
// kAlignBottom, kWordWrap and kAlignRight.
int32_t CStatic::LayoutFlags(uint32_t nStyle) {
    int32_t nFlags = 0;
    switch (nStyle & (TEXT_TOP | TEXT_BOTTOM)) {
    case 0: nFlags = 0x20; break;
    case TEXT_BOTTOM: nFlags = Graphics::CTextRenderer::kAlignBottom; break;
    default: nFlags = 0; break;
    }
    if (nStyle & TEXT_WORDWRAP)
        nFlags |= Graphics::CTextRenderer::kWordWrap;
    // Only a lone bit selects a flag here; TEXT_LEFT, or a mix such as TEXT_RIGHT with
    // TEXT_MIDDLE, adds none.
    switch (nStyle & (TEXT_LEFT | TEXT_RIGHT | TEXT_MIDDLE)) {
    case 0: nFlags |= Graphics::CTextRenderer::kAlignCentre; break;
    case TEXT_RIGHT: nFlags |= Graphics::CTextRenderer::kAlignRight; break;
    case TEXT_MIDDLE: nFlags |= Graphics::CTextRenderer::kJustify; break;
    default: break;
    }
    return nFlags;
}

void CStatic::Draw(CPaintContext& context) {
    Graphics::CDrawContext& drawContext = context.GetDrawContext();
    // Frame 9 of a four-frame sprite becomes min(9, 3) = 3; with no frames the inner max turns -1
    // into 0.
    if (PlaceSDK::CPlaceSpriteObject* pSprite = GetPlaceSprite()) {
        // Asked beyond the end, the sprite shows its last frame.
        if (m_nSpriteFrame >= 0)
            pSprite->SetFrame(std::min(m_nSpriteFrame, std::max(pSprite->GetSpriteFrameCount() - 1, 0)));
        DrawPlaceSpriteAtClient(drawContext);
        drawContext.Flush();
    }
    if (const CRefPtr<Graphics::CFont> pFont = GetFont()) {
        Graphics::CTextRenderer& renderer = context.GetTextRenderer();
        renderer.SetFont(pFont);
        renderer.m_nColor = CColor::Pack(m_Color);
        Graphics::DrawTextUtf8(renderer, static_cast<float>(m_rcClient.left), static_cast<float>(m_rcClient.top),
                               m_sText, static_cast<float>(m_rcClient.right - m_rcClient.left),
                               static_cast<float>(m_rcClient.bottom - m_rcClient.top), LayoutFlags(m_nStyle), 0);
        drawContext.Flush();
    }
    CBaseControl::Draw(context);
}

}  // namespace Engine::Controls
