#include "game/quest/QuestObject.h"

#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"

#include <algorithm>

CQuestLocationController::CQuestLocationController(CPartGame* pPartGame, PlaceSDK::CPlaceFile* pPlace,
                                                   bool bHiddenObjectScene)
    : CQuestLogicController(pPartGame), m_bHiddenObjectScene(bHiddenObjectScene), m_pPlace(pPlace)
{
}

CQuestLocationController::~CQuestLocationController() = default;

Engine::CRefPtr<PlaceSDK::CPlaceFile> CQuestLocationController::GetPlace() const
{
    return m_pPlace;
}

void CQuestLocationController::CollectPlaceObjects()
{
    m_placeObjects.clear();
    if (!m_pPlace)
        return;
    PlaceSDK::CPlaceObjectIterator it(m_pPlace->GetDocument());
    it.SetIgnoreOpen(true);
    while (it.Next())
        m_placeObjects.push_back(it.GetCurrent());
}

bool CQuestLocationController::IsRelatedLocation(const CQuestLocationController* pLocation) const
{
    return std::find(m_relatedLocations.begin(), m_relatedLocations.end(), pLocation) != m_relatedLocations.end();
}

void CQuestLocationController::Activate(const CLogicActivation& /*activation*/)
{
    if (m_pBlock != nullptr)
        MarkReached(m_pBlock);
}

void CQuestLocationController::ShowHint(CQuestObject* pObject, intptr_t nValue, int32_t /*nVisual*/, bool /*bFlag*/)
{
    m_shownHints.emplace_back(pObject, nValue);
}

bool CQuestLocationController::IsHintShown(const CQuestObject* pObject, intptr_t nValue) const
{
    return std::find(m_shownHints.begin(), m_shownHints.end(), std::make_pair(pObject, nValue)) != m_shownHints.end();
}

void CQuestLocationController::RefreshHiddenObjectList()
{
    m_itemsToFind.erase(std::remove_if(m_itemsToFind.begin(), m_itemsToFind.end(),
                                       [](const CQuestObject* pObject) { return pObject->m_bDone; }),
                        m_itemsToFind.end());
}

void CQuestLocationController::OnCoinPut(CQuestObject* /*pObject*/) { ++m_nCoinsPut; }

void CQuestLocationController::OnHOItemFound(CQuestObject* pObject)
{
    pObject->m_bDone = true;
    m_itemsToFind.erase(std::remove(m_itemsToFind.begin(), m_itemsToFind.end(), pObject), m_itemsToFind.end());
}

CQuestObject::CQuestObject(CPartGame* pPartGame, LogicSDK::CLogicBlock* pObjectBlock,
                           PlaceSDK::CPlaceObjectInstance* pPlaceObject)
    : CQuestLogicController(pPartGame), m_pPlaceObject(pPlaceObject), m_pObjectBlock(pObjectBlock)
{
    if (pObjectBlock == nullptr)
        return;
    const PlaceSDK::CPlaceCustomProperties& properties = pObjectBlock->GetMaster()->m_properties;
    m_bClassicHiddenObject = ReadBoolProperty(properties, "ClassicHiddenObject", false);
    m_bPickupHintAlways = ReadBoolProperty(properties, "PickupHintAlways", false);
    m_bInventoryItem = HasLogicProperty(properties, "InventoryPosition");
    m_bHideAfterLoad = ReadBoolProperty(properties, "hide_after_load", false);
}

void CQuestObject::Activate(const CLogicActivation& /*activation*/) { MarkReached(m_pObjectBlock); }

bool CQuestObject::IsHidden() const
{
    return m_pPlaceObject != nullptr && m_pPlaceObject->GetObject().HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN);
}

void CQuestObject::OnHover(double /*fTime*/, double /*fStep*/) { m_bHovered = true; }

void CQuestObject::OnClick(double /*fTime*/, double /*fStep*/) { m_bClickPending = true; }
