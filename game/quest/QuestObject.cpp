#include "game/quest/QuestObject.h"

void CQuestLocationController::Activate(const CLogicActivation& /*activation*/) { MarkReached(m_pBlock); }

void CQuestObject::Activate(const CLogicActivation& /*activation*/) { MarkReached(m_pObjectBlock); }
