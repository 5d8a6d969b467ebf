// The paint board puzzle: its tool board of brushes over the painting it checks.

#include "game/quest/QuestLogicObjectPaintBoard.h"

#include "game/quest/QuestObjectEvents.h"
#include "game/quest/QuestPaintObject.h"
#include "game/quest/ToolBoard.h"
#include "sdk/place/PlaceQueries.h"

namespace {

constexpr const char* kPaintBoardClass = "CQuestLogicObjectPaintBoard";

}  // namespace

CQuestLogicObjectPaintBoard::CQuestLogicObjectPaintBoard(CPartGame* pPartGame,
                                                         LogicSDK::CLogicActionObjectBlock* pBlock)
    : CQuestLogicObject(pPartGame, pBlock)
{
}

void CQuestLogicObjectPaintBoard::Init(CQuestActionObjectController* /*pController*/)
{
    // OnObjectEvent compares senders with the pointer found here, and AddHints passes it on, so
    // Init has to come first.
    m_pTarget = FindToolBoardTarget(*this, kPaintBoardClass);
}

bool CQuestLogicObjectPaintBoard::OnObjectEvent(intptr_t nValue)
{
    // A canvas reported again after completion stops here, so MarkCompleted is not repeated.
    if (IsCompleted())
        return false;
    const auto* pEvent = CQuestObjectEvent::Cast<CQuestPaintObjectEvent>(nValue);
    // The event type alone is not enough: another paint object's event passes the cast too, and
    // the sender comparison keeps it from finishing this board.
    if (pEvent == nullptr || pEvent->GetSender() != m_pTarget)
        return false;
    MarkCompleted();
    return true;
}

bool CQuestLogicObjectPaintBoard::AddHints(int32_t nValue, CQuestHintList& list, bool bAdd)
{
    return AddToolBoardHints(*this, m_pTarget, nValue, list, bAdd);
}
