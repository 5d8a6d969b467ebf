#include "game/quest/QuestObject.h"

#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceObject.h"

CQuestLocationController::CQuestLocationController(CPartGame* pPartGame, PlaceSDK::CPlaceFile* pPlace,
                                                   bool bHiddenObjectScene)
    : CQuestLogicController(pPartGame), m_pPlace(pPlace), m_bHiddenObjectScene(bHiddenObjectScene)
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

void CQuestLocationController::Activate(const CLogicActivation& /*activation*/)
{
    if (m_pBlock != nullptr)
        MarkReached(m_pBlock);
}

void CQuestObject::Activate(const CLogicActivation& /*activation*/) { MarkReached(m_pObjectBlock); }
