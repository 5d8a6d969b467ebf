/*
 * Keeps a grid tile's centre and rectangle together and draws its sprite there. The constructor
 * takes both from the place object, and that rectangle fixes the size SetCentre later carries
 * along. SetGridPlace goes through SetCentre and then records the column and row.
 */
#include "game/minigames/MiniGameGridTile.h"

#include "engine/core/Color.h"
#include "engine/graphics/DrawContext.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/minigames/MiniGame.h"
#include "sdk/place/PlaceQueries.h"

CMiniGameGridTile::CMiniGameGridTile(CMiniGame* pGame, PlaceSDK::CPlaceObjectInstance* pObject)
    : m_pGame(pGame), m_pObject(pObject)
{
    // A cell without an object can still be moved and given a grid place.
    if (pObject == nullptr)
        return;
    m_centre = PlaceSDK::ObjectCenter(pObject->GetObject());
    m_rect = PlaceSDK::ObjectScreenRect(pObject->GetObject().GetTransform());
}

void CMiniGameGridTile::SetCentre(float x, float y)
{
    const float fHalfWidth = (m_rect.right - m_rect.left) / 2.0f;
    const float fHalfHeight = (m_rect.bottom - m_rect.top) / 2.0f;
    m_rect.left = x - fHalfWidth;
    m_rect.right = x + fHalfWidth;
    m_rect.top = y - fHalfHeight;
    m_rect.bottom = y + fHalfHeight;
    m_centre = {x, y};
}

void CMiniGameGridTile::SetGridPlace(int32_t nColumn, int32_t nRow, float fLeft, float fTop, float fCellWidth,
                                     float fCellHeight)
{
    // Column 2 with fLeft 100 and cells 50 wide gives 100 + 100 + 25 = 225.
    SetCentre(fLeft + static_cast<float>(nColumn) * fCellWidth + fCellWidth / 2.0f,
              fTop + static_cast<float>(nRow) * fCellHeight + fCellHeight / 2.0f);
    m_nColumn = nColumn;
    m_nRow = nRow;
}

void CMiniGameGridTile::DrawSprite(float fAlpha) const
{
    // The cast gives null for a cell without an object too, so such a cell draws nothing.
    const auto* pSprite = dynamic_cast<const PlaceSDK::CPlaceSpriteInstance*>(m_pObject);
    if (pSprite == nullptr || pSprite->m_pSpriteInstance == nullptr)
        return;
    Engine::Graphics::CDrawContext context(ScreenGraphics(m_pGame->GetApplication()));
    Engine::Graphics::DrawSpriteCentered(context, *pSprite->m_pSpriteInstance, m_centre,
                                         Engine::CColor::WhiteWithAlpha(fAlpha), Engine::Graphics::DRAW_FILTER);
    context.Flush();
}

float LimitToRange(float v, float fLow, float fHigh) { return v < fLow ? fLow : (v > fHigh ? fHigh : v); }

