#include "game/quest/InventoryPanel.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/reflection/TypeNode.h"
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

void CInventoryPanel::RelayoutClassicHiddenList()
{
    m_classicHiddenList.erase(std::remove_if(m_classicHiddenList.begin(), m_classicHiddenList.end(),
                                             [](const CQuestObject* pObject) { return pObject->m_bDone; }),
                              m_classicHiddenList.end());
}

int32_t CInventoryPanel::IndexOf(const CQuestObject* pObject) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].m_pObject == pObject)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void CInventoryPanel::BringIntoView(const CQuestObject* pFirst, const CQuestObject* pSecond)
{
    const int32_t nFirst = IndexOf(pFirst);
    const int32_t nSecond = IndexOf(pSecond);
    if (nFirst < 0 || nSecond < 0)
        return;
    const int32_t nLow = std::min(nFirst, nSecond);
    const int32_t nHigh = std::max(nFirst, nSecond);
    if (nLow >= m_nFirstVisible && nHigh < m_nFirstVisible + m_nVisibleCount)
        return;
    // The window ends at the later item when both fit; otherwise it starts at the earlier one.
    m_nFirstVisible = nHigh - nLow < m_nVisibleCount ? std::max(0, nHigh - m_nVisibleCount + 1) : nLow;
}

void CInventoryPanel::SelectItems(CQuestObject* pFirst, CQuestObject* pSecond)
{
    m_pSelected = pFirst;
    m_pSelected2 = pSecond;
}

void CInventoryPanel::Serialize(CArchive& archive, uint32_t /*nVersion*/)
{
    static const std::vector<CQuestObject*> kNone;
    const std::vector<CQuestObject*>& objects = m_pPartGame != nullptr ? m_pPartGame->m_questObjects : kNone;
    if (archive.IsWriting()) {
        archive.WriteUInt32(static_cast<uint32_t>(m_items.size()));
        for (const SItem& item : m_items) {
            const auto it = std::find(objects.begin(), objects.end(), item.m_pObject);
            archive.WriteInt32(it == objects.end() ? -1 : static_cast<int32_t>(it - objects.begin()));
            archive.WriteInt32(item.m_nPartsCollected);
        }
        return;
    }
    const int32_t nCount = archive.ReadCount(8);
    std::vector<SItem> items;
    items.reserve(static_cast<size_t>(nCount));
    for (int32_t i = 0; i < nCount; ++i) {
        const int32_t nObject = archive.ReadInt32();
        if (nObject < -1 || nObject >= static_cast<int32_t>(objects.size()))
            throw Engine::CException("CInventoryPanel::Serialize(...) : FAILED : Bad saved index %d", nObject);
        SItem item;
        item.m_pObject = nObject < 0 ? nullptr : objects[static_cast<size_t>(nObject)];
        item.m_nPartsCollected = archive.ReadInt32();
        items.push_back(item);
    }
    m_items.swap(items);
}

void CInventoryPanel::CancelSelection(bool bFlyBack)
{
    if (m_pSelected == nullptr)
        return;
    if (bFlyBack) {
        m_pSelected->m_bReturnFlight = true;
        m_pFlyingBack = m_pSelected;
    }
    m_pSelected = nullptr;
    m_bSelectionPending = false;
    m_bItemDragged = false;
    m_bDragStarted = false;
    m_bDropWait = false;
    m_bLabelShown = false;
}

void CInventoryPanel::Update(bool /*bRelease*/, bool bInput, bool /*bHiddenListShown*/,
                             const Engine::Geometry::CVector2& /*pointer*/, double /*fTime*/, double /*fStep*/)
{
    ++m_nUpdates;
    if (bInput)
        ++m_nInputUpdates;
}

void CInventoryPanel::UpdateSelection(bool /*bRightOnly*/, const Engine::Geometry::CVector2& pointer,
                                      double /*fTime*/, double /*fStep*/)
{
    if (m_pSelected != nullptr) {
        CancelSelection(true);
        return;
    }
    const float fWidth = m_rcInner.right - m_rcInner.left;
    if (m_nVisibleCount <= 0 || fWidth <= 0.0f || pointer.x < m_rcInner.left || pointer.x >= m_rcInner.right ||
        pointer.y < m_rcInner.top || pointer.y >= m_rcInner.bottom)
        return;
    const int32_t nCell = static_cast<int32_t>((pointer.x - m_rcInner.left) * m_nVisibleCount / fWidth);
    const size_t nIndex = static_cast<size_t>(m_nFirstVisible + nCell);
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
