// The inventory panel's own state: its type, its making over the game place, its layout on screen, its fonts and
// sprites, the animating and marked items, the selection from a hint, the page moves and an item's effect.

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
#include "game/part/QuestObjectHost.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"

#include <algorithm>
#include <cmath>

namespace {

// Compares by equality, so for the panel's pointer lists two entries match only when they are the
// same object. The search is linear.
template <class TVector, class T>
bool Contains(const TVector& items, const T& item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

}  // namespace

Engine::ClassTypeNode* CInventoryPanel::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CInventoryPanel, Engine::CReferenced>();
}

Engine::ClassTypeNode* CInventoryPanel::GetType() const { return GetStaticType(); }

// Sets no rectangles: they keep their defaults until Layout runs. The text font is not among the
// arguments either and stays null until SetTextFont.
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

// Defaulted here, where the included QuestInventoryHint.h completes the type m_pQuestHint refers
// to; the header only declares it.
CInventoryPanel::~CInventoryPanel() = default;

void CInventoryPanel::Layout()
{
    // Without a place nothing changes, so the rectangles of an earlier layout stay in force.
    if (!m_pGamePlace)
        return;
    // The row's layer "game" gives the cells, and the panel is the row with its menus on each side.
    LayoutCells();
    // Cleared before the layer is looked up, so a layout that finds no panel object falls back to
    // the row in GetScreenRect instead of keeping an old rectangle.
    m_placedPanelRect.reset();
    // A layer "inventory" of the place, when there is one, sets the panel's rectangle on screen and the coin
    // counter's place.
    PlaceSDK::CPlaceLayerInstance* pLayer = m_pGamePlace->FindLayer("inventory");
    if (pLayer == nullptr || pLayer->GetLayer() == nullptr)
        return;
    const PlaceSDK::CPlaceLayer& layer = *pLayer->GetLayer();
    // The two objects are looked up independently: a layer may give the panel's rectangle, the
    // coin counter's, both or neither.
    if (const PlaceSDK::CPlaceObjectInstance* pPanel = PlaceSDK::CPlaceFile::FindObject(layer, "inventory")) {
        const PlaceSDK::CPlaceTransform& t = pPanel->GetObject().GetTransform();
        const float fWidth = t.size.x * t.scale.x;
        const float fHeight = t.size.y * t.scale.y;
        // The pivot is a fraction of the scaled size, and the position is where the pivot lies.
        // With position 512, size 500, scale 2 and pivot 0.5 the width is 1000, the left edge 12
        // and the right edge 1012.
        const float fLeft = t.position.x - t.pivot.x * fWidth;
        const float fTop = t.position.y - t.pivot.y * fHeight;
        m_placedPanelRect = Engine::Geometry::CRect{fLeft, fTop, fLeft + fWidth, fTop + fHeight};
    }
    if (const PlaceSDK::CPlaceObjectInstance* pCoins = PlaceSDK::CPlaceFile::FindObject(layer, "coins")) {
        const PlaceSDK::CPlaceTransform& c = pCoins->GetObject().GetTransform();
        const float fCoinWidth = c.size.x * c.scale.x;
        const float fCoinHeight = c.size.y * c.scale.y;
        const float fCoinLeft = c.position.x - c.pivot.x * fCoinWidth;
        const float fCoinTop = c.position.y - c.pivot.y * fCoinHeight;
        // Each edge is cut to a whole pixel on its own, the far ones after the sum: left 10.7 and
        // width 50.5 give 10 and 61, not 10 and 60.
        m_rcCoin = {static_cast<int32_t>(fCoinLeft), static_cast<int32_t>(fCoinTop),
                    static_cast<int32_t>(fCoinLeft + fCoinWidth), static_cast<int32_t>(fCoinTop + fCoinHeight)};
    }
}

Engine::Geometry::CRect CInventoryPanel::GetScreenRect() const
{
    // The place's rectangle wins over the row's. GetHeight measures this result, so it follows the
    // same choice.
    if (m_placedPanelRect)
        return *m_placedPanelRect;
    return {static_cast<float>(m_PanelRect.left), static_cast<float>(m_PanelRect.top),
            static_cast<float>(m_PanelRect.right), static_cast<float>(m_PanelRect.bottom)};
}

// Follows the cells even when the place sets a panel rectangle of its own.
Engine::Geometry::CRect CInventoryPanel::GetInnerRect() const
{
    return {static_cast<float>(m_CellRect.left), static_cast<float>(m_CellRect.top),
            static_cast<float>(m_CellRect.right), static_cast<float>(m_CellRect.bottom)};
}

void CInventoryPanel::SetHOWhiteFont(Engine::Graphics::CFont* pFont) { m_pHOWhiteFont = Engine::CRefPtr<Engine::Graphics::CFont>(pFont); }
void CInventoryPanel::SetHOYellowFont(Engine::Graphics::CFont* pFont)
{
    m_pHOYellowFont = Engine::CRefPtr<Engine::Graphics::CFont>(pFont);
}
void CInventoryPanel::SetItemFont(Engine::Graphics::CFont* pFont) { m_pItemFont = Engine::CRefPtr<Engine::Graphics::CFont>(pFont); }
void CInventoryPanel::SetTextFont(Engine::Graphics::CFont* pFont) { m_pTextFont = Engine::CRefPtr<Engine::Graphics::CFont>(pFont); }
// Unlike the fonts, the sprite file is held weakly, so the panel does not keep it alive.
void CInventoryPanel::SetGameSprites(Engine::Graphics::CSprFile* pSprites) { m_pGameSprites = pSprites; }

bool CInventoryPanel::IsItemAnimating(const CQuestObject* pObject) const
{
    // A picture list offers the items whose pictures its row shows now.
    const CQuestLocationController* pLocation = pObject != nullptr ? pObject->GetLocation() : nullptr;
    // The order of the tests matters: a null object or one without a location ends here as false.
    // So does an object of a word list, which IsItemGroupMarked answers for.
    return pLocation != nullptr && pLocation->IsPictureList() && pLocation->IsHOEntryAnimating(pObject);
}

void CInventoryPanel::AddFlyingItem(const CQuestObject* pObject)
{
    // One entry per object, however often it is added, so a single removal ends its flight for
    // HasFlyingItems.
    if (!Contains(m_flyingItems, pObject))
        m_flyingItems.push_back(pObject);
}

void CInventoryPanel::RemoveFlyingItem(const CQuestObject* pObject)
{
    // An object that is not in the list changes nothing. The pointer is only compared, not
    // followed.
    m_flyingItems.erase(std::remove(m_flyingItems.begin(), m_flyingItems.end(), pObject), m_flyingItems.end());
}

bool CInventoryPanel::IsItemGroupMarked(const CQuestObject* pObject) const
{
    // A word of the location's list on show offers its objects.
    if (pObject != nullptr && pObject->GetLocation() != nullptr && pObject->GetLocation()->IsHOGroupMarked(pObject))
        return true;
    // Marks made through MarkGroupItem count even when the location's own list does not mark the
    // object, and last until ClearGroupMarks.
    return Contains(m_markedGroupItems, pObject);
}

void CInventoryPanel::MarkGroupItem(const CQuestObject* pObject)
{
    if (!Contains(m_markedGroupItems, pObject))
        m_markedGroupItems.push_back(pObject);
}

int32_t CInventoryPanel::IndexOf(const CQuestObject* pObject) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // Matches the item's own object only, so a part whose composite holds the item gives -1.
        // The result counts from the first item, not from the first shown cell.
        if (m_items[i].m_pObject == pObject)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void CInventoryPanel::SelectItems(CQuestObject* pFirst, CQuestObject* pSecond)
{
    // Only the two pointers change: the drag marks and the lock stay as they were, and neither
    // object is checked against the items. Null empties a slot.
    m_pSelected = pFirst;
    m_pSelected2 = pSecond;
}

void CInventoryPanel::DrawDraggedItem(float x, float y, float fScale, uint32_t nFlags, float fAlpha)
{
    if (m_pSelected == nullptr || m_pSelected->GetPlaceObject() == nullptr)
        return;
    // The cast gives null for a place object that is not a sprite, and then nothing is drawn.
    auto* pSpriteObject = dynamic_cast<PlaceSDK::CPlaceSpriteInstance*>(m_pSelected->GetPlaceObject());
    Engine::Graphics::CSpriteInstance* pSprite = pSpriteObject != nullptr ? pSpriteObject->m_pSpriteInstance : nullptr;
    if (pSprite == nullptr || pSprite->m_pGraphics == nullptr)
        return;
    Engine::Graphics::CDrawContext context(pSprite->m_pGraphics);
    // The clamp keeps the value in one byte: unclamped, 1.2 would give 306, whose high bit the
    // shift below drops, leaving a faint 50. Adding 0.5 rounds, so 0.5 becomes 128.
    const uint32_t nAlpha = static_cast<uint32_t>(std::clamp(fAlpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    Engine::Graphics::DrawSpriteScaled(context, *pSprite, x, y, fScale, fScale, (nAlpha << 24) | 0xFFFFFFu, nFlags);
    context.Flush();
}

void CInventoryPanel::MovePage(int32_t nDelta)
{
    const int32_t nCount = static_cast<int32_t>(m_items.size());
    const int32_t nPage = std::max(1, m_nVisibleCount);
    // The last allowed first item still fills the page. With 20 items and 7 shown it is 13, so a
    // page on from 7 stops at 13, not 14, and a page back from there gives 6. Fewer items than a
    // page give 0, which also keeps the clamp's bounds in order.
    const int32_t nLast = std::max(0, nCount - nPage);
    m_nFirstVisible = std::clamp(m_nFirstVisible + nDelta * nPage, 0, nLast);
}

bool CInventoryPanel::HasItemsAfterPage() const
{
    // With 20 items and 7 shown, a first item of 12 leaves one more (20 > 19), while 13 leaves
    // none.
    return static_cast<int32_t>(m_items.size()) > m_nFirstVisible + m_nVisibleCount;
}

void CInventoryPanel::CreateItemEffect(int32_t nIndex)
{
    // The -1 that IndexOf gives for an absent object is accepted and does nothing. The effect
    // comes from the game part, so a panel without one starts none.
    if (nIndex < 0 || nIndex >= static_cast<int32_t>(m_items.size()) || m_pPartGame == nullptr)
        return;
    // False puts the effect on a cell of the row rather than on an entry of the classic list, so
    // the index counts items here.
    AttachEffect(QuestObjectHostOf(*m_pPartGame).CreateInventoryEffect("item_inv_quest").Get(), false, nIndex);
}
