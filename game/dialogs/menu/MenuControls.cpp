/*
 * Draws the menu's picture and slider from the sprite of the place object behind each control, and
 * makes the rows of the player list. The slider takes its track length, its fill and its look from
 * frames 0 and 1 of that sprite, so the art sets the geometry. It looks the sprite up again on
 * every call, while the picture keeps the instance it found first.
 */
#include "game/dialogs/menu/MenuControls.h"

#include "engine/controls/PaintContext.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <algorithm>

namespace {

Engine::Graphics::CSpriteInstance* PlaceInstanceOf(const Engine::Controls::CBaseControl& control)
{
    PlaceSDK::CPlaceSpriteObject* pSprite = control.GetPlaceSprite();
    return pSprite != nullptr ? pSprite->GetSpriteInstance() : nullptr;
}

}  // namespace

void CMenuImage::Draw(Engine::Controls::CPaintContext& context)
{
    if (m_pImage == nullptr) {
        m_pImage = PlaceInstanceOf(*this);
        return;
    }
    const int32_t nWidth = Engine::Graphics::SpriteFrameWidth(-1, *m_pImage);
    const int32_t nHeight = Engine::Graphics::SpriteFrameHeight(-1, *m_pImage);
    // The scales below divide by these sides. Each axis has its own scale, so proportions are not
    // kept: a 200 x 100 frame in a 400 x 300 client rectangle is drawn at 2 and 3.
    if (nWidth <= 0 || nHeight <= 0)
        return;
    const int32_t nClientWidth = m_rcClient.right - m_rcClient.left;
    const int32_t nClientHeight = m_rcClient.bottom - m_rcClient.top;
    Engine::Graphics::DrawSpriteScaledCenteredAt(
        context.GetDrawContext(), *m_pImage, (m_rcClient.left + m_rcClient.right) / 2,
        (m_rcClient.top + m_rcClient.bottom) / 2, static_cast<float>(nClientWidth) / static_cast<float>(nWidth),
        static_cast<float>(nClientHeight) / static_cast<float>(nHeight));
    context.GetDrawContext().Flush();
}

void CMenuSlider::CreateChildControls()
{
    Engine::Controls::CSlider::CreateChildControls();
    // Has to follow the library's call, so that whatever arrow sizes it leaves are overwritten.
    m_nArrowLength = 0;
    m_nArrowThickness = 0;
}

int32_t CMenuSlider::GetTrackLength() const
{
    Engine::Graphics::CSpriteInstance* pSprite = PlaceInstanceOf(*this);
    if (pSprite == nullptr)
        return Engine::Controls::CSlider::GetTrackLength();
    return Engine::Graphics::SpriteFrameWidth(0, *pSprite) - Engine::Graphics::SpriteFrameWidth(1, *pSprite);
}

int32_t CMenuSlider::GetFillWidth() const
{
    Engine::Graphics::CSpriteInstance* pSprite = PlaceInstanceOf(*this);
    const int32_t nThumb = pSprite != nullptr ? Engine::Graphics::SpriteFrameWidth(1, *pSprite) : 0;
    // The fill ends under the thumb's middle: a 20 wide thumb at offset 90 gives 100, which Draw
    // turns into half scale for a 200 wide bar.
    return nThumb / 2 + m_nThumbOffset;
}

void CMenuSlider::Draw(Engine::Controls::CPaintContext& context)
{
    Engine::Graphics::CSpriteInstance* pSprite = PlaceInstanceOf(*this);
    if (pSprite == nullptr)
        return;
    Engine::Graphics::CDrawContext& draw = context.GetDrawContext();
    pSprite->m_Item.m_nFrame = 0;
    const int32_t nBarWidth = std::max(Engine::Graphics::SpriteFrameWidth(0, *pSprite), 1);
    Engine::Graphics::DrawSpriteScaled(draw, *pSprite, static_cast<float>(m_rcClient.left),
                                       static_cast<float>(m_rcClient.top),
                                       static_cast<float>(GetFillWidth()) / static_cast<float>(nBarWidth), 1.0f,
                                       0xFFFFFFFFu, 4);
    pSprite->m_Item.m_nFrame = 1;
    // Drawn second, so the thumb covers the end of the fill.
    Engine::Graphics::DrawSpriteInt(draw, *pSprite, m_rcClient.left + m_nThumbOffset, m_rcClient.top - 3,
                                    0xFFFFFFFFu, 4);
    draw.Flush();
}

std::unique_ptr<Engine::Controls::CListItem> CPlayersList::CreateItem()
{
    return std::make_unique<CPlayersListItem>();
}
