#include "game/quest/InventoryPanel.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/values/GameSettings.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/reflection/TypeNode.h"
#include "game/dialogs/QuestInventoryHint.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"

#include <algorithm>

namespace {

template <class TVector, class T>
bool Contains(const TVector& items, const T& item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

}  // namespace

bool CInventoryPanel::SItem::IsUsable() const
{
    if (m_nParts <= 0)
        return true;
    return m_nPartsCollected >= m_nParts || (m_bPartialUse && m_nPartsCollected > 0);
}

Engine::ClassTypeNode* CInventoryPanel::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CInventoryPanel, Engine::CReferenced>();
}

Engine::ClassTypeNode* CInventoryPanel::GetType() const { return GetStaticType(); }

CInventoryPanel::CInventoryPanel(CPartGame* pPartGame, PlaceSDK::CPlaceFile* pGamePlace,
                                 Engine::Graphics::CSprFile* pGameSprites, Engine::Graphics::CFont* pHOWhiteFont,
                                 Engine::Graphics::CFont* pHOYellowFont, Engine::Graphics::CFont* pItemFont)
    : m_pPartGame(pPartGame),
      m_pGamePlace(pGamePlace),
      m_pGameSprites(pGameSprites),
      m_pHOWhiteFont(pHOWhiteFont),
      m_pHOYellowFont(pHOYellowFont),
      m_pItemFont(pItemFont)
{
    // Read with the others of the panel; the row's layout takes its own measures.
    m_nUpperBorderHeight = Settings().GetInt("inventory_upper_border_height");
}

CInventoryPanel::~CInventoryPanel() = default;

void CInventoryPanel::Layout()
{
    if (!m_pGamePlace)
        return;
    const PlaceSDK::CPlaceLayer& layer = *m_pGamePlace->GetLayer("inventory")->GetLayer();
    const PlaceSDK::CPlaceTransform& t = m_pGamePlace->GetObject(layer, "inventory")->GetObject().GetTransform();
    const float fWidth = t.size.x * t.scale.x;
    const float fHeight = t.size.y * t.scale.y;
    const float fLeft = t.position.x - t.pivot.x * fWidth;
    const float fTop = t.position.y - t.pivot.y * fHeight;
    m_rcPanel = Engine::Geometry::CRect{fLeft, fTop, fLeft + fWidth, fTop + fHeight};
    // The coin counter's place, when the layer has one.
    if (const PlaceSDK::CPlaceObjectInstance* pCoins = PlaceSDK::CPlaceFile::FindObject(layer, "coins")) {
        const PlaceSDK::CPlaceTransform& c = pCoins->GetObject().GetTransform();
        const float fCoinWidth = c.size.x * c.scale.x;
        const float fCoinHeight = c.size.y * c.scale.y;
        const float fCoinLeft = c.position.x - c.pivot.x * fCoinWidth;
        const float fCoinTop = c.position.y - c.pivot.y * fCoinHeight;
        m_rcCoin = {static_cast<int32_t>(fCoinLeft), static_cast<int32_t>(fCoinTop),
                    static_cast<int32_t>(fCoinLeft + fCoinWidth), static_cast<int32_t>(fCoinTop + fCoinHeight)};
    }
    LayoutCells();
}

void CInventoryPanel::SetHOWhiteFont(Engine::Graphics::CFont* pFont) { m_pHOWhiteFont = Engine::CRefPtr<Engine::Graphics::CFont>(pFont); }
void CInventoryPanel::SetHOYellowFont(Engine::Graphics::CFont* pFont)
{
    m_pHOYellowFont = Engine::CRefPtr<Engine::Graphics::CFont>(pFont);
}
void CInventoryPanel::SetItemFont(Engine::Graphics::CFont* pFont) { m_pItemFont = Engine::CRefPtr<Engine::Graphics::CFont>(pFont); }
void CInventoryPanel::SetTextFont(Engine::Graphics::CFont* pFont) { m_pTextFont = Engine::CRefPtr<Engine::Graphics::CFont>(pFont); }
void CInventoryPanel::SetGameSprites(Engine::Graphics::CSprFile* pSprites) { m_pGameSprites = pSprites; }

bool CInventoryPanel::IsItemAnimating(const CQuestObject* pObject) const { return Contains(m_animatingItems, pObject); }

bool CInventoryPanel::IsItemGroupMarked(const CQuestObject* pObject) const
{
    return Contains(m_markedGroupItems, pObject);
}

int32_t CInventoryPanel::IndexOf(const CQuestObject* pObject) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].m_pObject == pObject)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void CInventoryPanel::SelectItems(CQuestObject* pFirst, CQuestObject* pSecond)
{
    m_pSelected = pFirst;
    m_pSelected2 = pSecond;
}

namespace {

Engine::Graphics::CGraphics* GraphicsOf(Engine::Graphics::CSprFile* pFile)
{
    return pFile != nullptr ? pFile->GetGraphics() : nullptr;
}

}  // namespace

Engine::Geometry::CVector2 CInventoryPanel::DrawCoinCounter()
{
    Engine::Graphics::CGraphics* pGraphics = GraphicsOf(m_pGameSprites.Get());
    if (pGraphics == nullptr || !m_pTextFont)
        return {};
    Engine::Graphics::CTextRenderer renderer(pGraphics);
    renderer.SetFont(m_pTextFont);
    return Engine::Graphics::MeasureText(renderer, "x 99", 10000.0f, 0);
}

void CInventoryPanel::Draw(const Engine::Geometry::CVector2& /*coinSize*/)
{
    if (!m_pGamePlace)
        return;
    // The layer is laid out where the panel stands in the game place; the HUD matrix puts the panel's corner.
    if (PlaceSDK::CPlaceLayerInstance* pLayer = m_pGamePlace->FindLayer("inventory"))
        m_pGamePlace->RenderLayer(*pLayer->GetLayer(), -m_rcPanel.left, -m_rcPanel.top, 1.0f);
}

void CInventoryPanel::DrawTop(bool bFirst, bool bSecond, const Engine::Geometry::CVector2& coinSize)
{
    // The strip is the panel's frame pieces over its top edge; the flags choose whether the coin part shows.
    if (bFirst || bSecond)
        DrawHoFrame("inv-top-7", "inv-top-8", "inv-top-9");
    (void)coinSize;
}

void CInventoryPanel::DrawHoFrame(const char* pLeft, const char* pCentre, const char* pRight)
{
    Engine::Graphics::CSprFile* pFile = m_pGameSprites.Get();
    Engine::Graphics::CGraphics* pGraphics = GraphicsOf(pFile);
    if (pGraphics == nullptr)
        return;
    Engine::Graphics::CSpriteInstance* pL = pFile->GetAnimSpriteTexture(pLeft);
    Engine::Graphics::CSpriteInstance* pC = pFile->GetAnimSpriteTexture(pCentre);
    Engine::Graphics::CSpriteInstance* pR = pFile->GetAnimSpriteTexture(pRight);
    const float fWidth = m_rcPanel.right - m_rcPanel.left;
    const int32_t nLeftWidth = Engine::Graphics::SpriteFrameWidth(-1, *pL);
    const int32_t nRightWidth = Engine::Graphics::SpriteFrameWidth(-1, *pR);
    const int32_t nCentreWidth = std::max(1, Engine::Graphics::SpriteFrameWidth(-1, *pC));
    const float fTop = -static_cast<float>(Engine::Graphics::SpriteFrameHeight(-1, *pC));
    Engine::Graphics::CDrawContext context(pGraphics);
    Engine::Graphics::DrawSprite(context, *pL, 0.0f, -static_cast<float>(Engine::Graphics::SpriteFrameHeight(-1, *pL)),
                                 0xFFFFFFFFu, 0x44);
    const float fMiddle = std::max(0.0f, fWidth - static_cast<float>(nLeftWidth + nRightWidth));
    Engine::Graphics::DrawSpriteScaled(context, *pC, static_cast<float>(nLeftWidth), fTop,
                                       fMiddle / static_cast<float>(nCentreWidth), 1.0f, 0xFFFFFFFFu, 0x44);
    Engine::Graphics::DrawSprite(context, *pR, fWidth - static_cast<float>(nRightWidth),
                                 -static_cast<float>(Engine::Graphics::SpriteFrameHeight(-1, *pR)), 0xFFFFFFFFu, 0x44);
    context.Flush();
}

void CInventoryPanel::DrawOverlaySprite(CQuestLocationController* pLocation)
{
    // A picture scene shows its items by their own sprites in the scene; the panel lists their names as well.
    DrawClassicHiddenList(pLocation);
}

void CInventoryPanel::DrawSmall(const Engine::Geometry::CVector2& coinSize) { Draw(coinSize); }

void CInventoryPanel::DrawSmallTop(const Engine::Geometry::CVector2& coinSize) { DrawTop(true, true, coinSize); }

void CInventoryPanel::DrawSmallCovers() { DrawHoFrame("inv-top-4", "inv-top-5", "inv-top-6"); }

void CInventoryPanel::DrawSmallHoFrame(float /*x*/, float /*y*/) { DrawHoFrame("inv-top-7", "inv-top-8", "inv-top-9"); }

void CInventoryPanel::DrawDraggedItem(float x, float y, float fScale, uint32_t nFlags, float fAlpha)
{
    if (m_pSelected == nullptr || m_pSelected->m_pPlaceObject == nullptr)
        return;
    auto* pSpriteObject = dynamic_cast<PlaceSDK::CPlaceSpriteInstance*>(m_pSelected->m_pPlaceObject);
    Engine::Graphics::CSpriteInstance* pSprite = pSpriteObject != nullptr ? pSpriteObject->m_pSpriteInstance : nullptr;
    if (pSprite == nullptr || pSprite->m_pGraphics == nullptr)
        return;
    Engine::Graphics::CDrawContext context(pSprite->m_pGraphics);
    const uint32_t nAlpha = static_cast<uint32_t>(std::clamp(fAlpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    Engine::Graphics::DrawSpriteScaled(context, *pSprite, x, y, fScale, fScale, (nAlpha << 24) | 0xFFFFFFu, nFlags);
    context.Flush();
}

void CInventoryPanel::MovePage(int32_t nDelta)
{
    const int32_t nCount = static_cast<int32_t>(m_items.size());
    const int32_t nPage = std::max(1, m_nVisibleCount);
    const int32_t nLast = std::max(0, nCount - nPage);
    m_nFirstVisible = std::clamp(m_nFirstVisible + nDelta * nPage, 0, nLast);
}

void CInventoryPanel::Update(bool /*bRelease*/, bool bInput, bool /*bHiddenListShown*/,
                             const Engine::Geometry::CVector2& /*pointer*/, double fTime, double fStep)
{
    ++m_nUpdates;
    if (bInput)
        ++m_nInputUpdates;
    if (m_pQuestHint)
        m_pQuestHint->Update(fTime, fStep);
}

void CInventoryPanel::UpdateSelection(bool /*bRightOnly*/, const Engine::Geometry::CVector2& pointer,
                                      double /*fTime*/, double /*fStep*/)
{
    if (m_pSelected != nullptr) {
        CancelSelection(true);
        return;
    }
    const int32_t nCell = HitTestCell(pointer.x, pointer.y);
    if (nCell < 0)
        return;
    const size_t nIndex = static_cast<size_t>(nCell);
    if (nIndex < m_items.size() && m_items[nIndex].IsUsable())
        m_pSelected = m_items[nIndex].m_pObject;
}

bool CInventoryPanel::HasItemsAfterPage() const
{
    return static_cast<int32_t>(m_items.size()) > m_nFirstVisible + m_nVisibleCount;
}

bool CInventoryPanel::TakeIntoCell(CQuestObject* pObject)
{
    if (IndexOf(pObject) >= 0)
        return false;
    SItem item;
    item.m_pObject = pObject;
    m_items.push_back(item);
    return true;
}

int32_t CInventoryPanel::HitTestCell(float x, float y) const
{
    const float fWidth = m_rcInner.right - m_rcInner.left;
    if (m_nVisibleCount <= 0 || fWidth <= 0.0f || x < m_rcInner.left || x >= m_rcInner.right || y < m_rcInner.top ||
        y >= m_rcInner.bottom)
        return -1;
    return m_nFirstVisible + static_cast<int32_t>((x - m_rcInner.left) * static_cast<float>(m_nVisibleCount) / fWidth);
}

void CInventoryPanel::CreateItemEffect(int32_t nIndex)
{
    if (nIndex < 0 || nIndex >= static_cast<int32_t>(m_items.size()) || m_pPartGame == nullptr)
        return;
    const Engine::CRefPtr<Engine::CGlimEmitterInstance> pEmitter = m_pPartGame->CreateInventoryEmitter("item_inv_quest");
    if (pEmitter)
        AttachEffect(pEmitter.Get(), false, nIndex);
}
