#include "game/minigames/MiniGameGridTile.h"

#include "engine/app/Input.h"
#include "engine/core/Color.h"
#include "engine/core/Exception.h"
#include "engine/graphics/DrawContext.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "game/minigames/MiniGame.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceQueries.h"

CMiniGameGridTile::CMiniGameGridTile(CMiniGame* pGame, PlaceSDK::CPlaceObjectInstance* pObject)
    : m_pGame(pGame), m_pObject(pObject)
{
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
    SetCentre(fLeft + static_cast<float>(nColumn) * fCellWidth + fCellWidth / 2.0f,
              fTop + static_cast<float>(nRow) * fCellHeight + fCellHeight / 2.0f);
    m_nColumn = nColumn;
    m_nRow = nRow;
}

void CMiniGameGridTile::DrawSprite(float fAlpha) const
{
    const auto* pSprite = dynamic_cast<const PlaceSDK::CPlaceSpriteInstance*>(m_pObject);
    if (pSprite == nullptr || pSprite->m_pSpriteInstance == nullptr)
        return;
    Engine::Graphics::CDrawContext context(ScreenGraphics(m_pGame->GetApplication()));
    Engine::Graphics::DrawSpriteCentered(context, *pSprite->m_pSpriteInstance, m_centre,
                                         Engine::CColor::WhiteWithAlpha(fAlpha), Engine::Graphics::DRAW_FILTER);
    context.Flush();
}

Engine::Geometry::CRect ReadGridField(const PlaceSDK::CPlaceFile& place, const char* pCaller)
{
    const PlaceSDK::CPlaceLayerInstance* pField = place.FindLayer("field");
    const PlaceSDK::CPlaceLayer* pLayer = pField != nullptr ? pField->GetLayer() : nullptr;
    if (pLayer != nullptr && pLayer->GetObjectCount() > 0) {
        const Engine::Geometry::CRect rect = PlaceSDK::ObjectScreenRect(pLayer->GetObject(0)->GetTransform());
        if (rect.right > rect.left && rect.bottom > rect.top)
            return rect;
    }
    throw Engine::CException("%s : FAILED : Invalid layer 'field'", pCaller);
}

const PlaceSDK::CPlaceLayer& ReadGridCells(const PlaceSDK::CPlaceFile& place, const char* pCaller, int32_t nCount)
{
    const PlaceSDK::CPlaceLayer* pCells = place.GetLayer("cells")->GetLayer();
    const int32_t nFound = pCells != nullptr ? pCells->GetObjectCount() : 0;
    if (pCells == nullptr || nFound != nCount)
        throw Engine::CException("%s : FAILED : Layer 'cells' must hold %d objects (found %d)", pCaller, nCount, nFound);
    return *pCells;
}

float LimitToRange(float v, float fLow, float fHigh) { return v < fLow ? fLow : (v > fHigh ? fHigh : v); }


bool IsLeftButtonDown(const CMiniGame& game)
{
    Engine::CInput* pInput = game.GetApplication()->GetInput();
    return pInput != nullptr && pInput->GetMouse().m_buttons[0] != 0;
}

void UseDesktopCursor(const CMiniGame& game)
{
    const auto* pApp = dynamic_cast<const Engine::CGameApplication*>(game.GetApplication());
    if (Engine::IGameGraphics* pGraphics = pApp != nullptr ? pApp->GetGameGraphics() : nullptr)
        pGraphics->SetCursor(pGraphics->GetDesktopCursor());
}

bool IsGridInputOpen(CMiniGame& game, Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& pHold)
{
    if (game.IsBusy())
        return false;
    UseDesktopCursor(game);
    return IsStartHoldOver(game, pHold);
}

bool IsStartHoldOver(CMiniGame& game, Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& pHold)
{
    const Engine::CRefPtr<CTweenGroup> pGroup = game.GetTweenGroup();
    if (!pHold)
        pHold = Engine::CRefPtr<Engine::CTweenFloatAccelDecel>(new Engine::CTweenFloatAccelDecel(
            Engine::CRefPtr<Engine::CTweenNode>(pGroup.Get()), 0.0f, 1.0f, 0.0, 1.0, 1.0, 1.0));
    return pHold->m_dStartTime + pHold->m_dDuration < pHold->m_dCurrentTime;
}
