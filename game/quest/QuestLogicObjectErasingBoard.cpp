/*
 * Completes its puzzle block when one particular quest object reports itself erased. Init looks
 * that object up, OnObjectEvent compares the sender of each erasing event with it, and AddHints
 * passes it to the shared tool board hints, so Init has to run before the other two.
 */
#include "game/quest/QuestLogicObjectErasingBoard.h"

#include "game/quest/QuestObject.h"
#include "game/quest/QuestObjectEvents.h"
#include "game/quest/ToolBoard.h"

CQuestLogicObjectErasingBoard::CQuestLogicObjectErasingBoard(CPartGame* pPartGame,
                                                             LogicSDK::CLogicActionObjectBlock* pBlock)
    : CQuestLogicObject(pPartGame, pBlock)
{
}

void CQuestLogicObjectErasingBoard::Init(CQuestActionObjectController* /*pController*/)
{
    m_pBoardObject = FindToolBoardTarget(*this, "CQuestLogicObjectErasingBoard");
}

bool CQuestLogicObjectErasingBoard::OnObjectEvent(intptr_t nValue)
{
    // Once the board is completed, a repeated event neither disables the object nor marks
    // completion again.
    if (IsCompleted())
        return false;
    const auto* pEvent = CQuestObjectEvent::Cast<CQuestErasingObjectEvent>(nValue);
    if (pEvent == nullptr || pEvent->GetSender() != m_pBoardObject)
        return false;
    m_pBoardObject->SetEnabled(false);
    MarkCompleted();
    return true;
}

bool CQuestLogicObjectErasingBoard::AddHints(int32_t nValue, CQuestHintList& list, bool bAdd)
{
    return AddToolBoardHints(*this, m_pBoardObject, nValue, list, bAdd);
}
