// The profiles dialog's list: one row a player, the selected one over a highlight picture.

#include "game/dialogs/menu/MenuControls.h"

#include "engine/controls/PaintContext.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/TextRenderer.h"

void CPlayersListItem::Measure(int32_t& nWidth, int32_t& nHeight)
{
    if (!m_bFixedSize) {
        Engine::Controls::CListItem::Measure(nWidth, nHeight);
        return;
    }
    nWidth = m_bSmallSize ? 480 : 960;
    nHeight = m_bSmallSize ? 38 : 76;
}

// The highlight goes down first so the text lies over it. Without a font the method ends after the
// highlight and draws no text.
void CPlayersListItem::Draw(Engine::Controls::CPaintContext& context)
{
    auto* pList = dynamic_cast<CPlayersList*>(m_pOwner);
    Engine::Graphics::CDrawContext& draw = context.GetDrawContext();
    if (m_pHighlight != nullptr && pList != nullptr && pList->GetSelection() == this) {
        draw.Flush();
        Engine::Graphics::DrawSpriteInt(draw, *m_pHighlight, 30, -2, m_nColor, 4);
        draw.Flush();
    }
    Engine::CRefPtr<Engine::Graphics::CFont> pFont = m_pFont;
    // The row's own font wins, then the list's row font, then the list's general font. A row whose
    // owner is not a CPlayersList has just its own.
    if (!pFont && pList != nullptr)
        pFont = pList->GetRowFont() ? pList->GetRowFont() : pList->GetFont();
    if (!pFont)
        return;
    Engine::Graphics::CTextRenderer& renderer = context.GetTextRenderer();
    renderer.SetFont(pFont);
    renderer.m_nColor = m_nColor;
    Engine::Graphics::DrawTextUtf8(renderer, 0.0f, 0.0f, m_sText, 0.0f, 0.0f, 0, 0);
    draw.Flush();
}

void CPlayersList::Draw(Engine::Controls::CPaintContext& context)
{
    if (GetItemCount() == 0)
        return;
    // The item heights and the first visible item are read below, so the layout comes first.
    Layout();
    const int32_t nClientHeight = m_rcClient.bottom - m_rcClient.top;
    int32_t nOffset = 0;
    // Rows are drawn while they start inside the client area: with a height of 100 and rows of 38
    // they start at 0, 38 and 76, the last one reaching past the edge to 114. Hidden rows take no
    // space.
    for (int32_t i = GetFirstVisibleItem(); i < GetItemCount() && nOffset < nClientHeight; ++i) {
        Engine::Controls::CListItem* pItem = GetItem(i);
        if (pItem->IsHidden())
            continue;
        if (auto* pPlayer = dynamic_cast<CPlayersListItem*>(pItem)) {
            pPlayer->TakeListLook(m_pSelection, m_nItemColor);
        }
        context.PushClip(0, nOffset, {0, 0, pItem->Width(), pItem->Height()});
        pItem->Draw(context);
        context.PopClip();
        nOffset += pItem->Height();
    }
}
