#pragma once
// What the boards worked with an inventory tool (painting, erasing) and the telescope share: the quest object they
// work on and their hint.

#include <cstdint>

class CQuestHintList;
class CQuestLogicObject;
class CQuestObject;

// The quest object of the board's "CustomParamMain1", which the boards worked with an inventory tool and the
// telescope work on; refuses a block without one as "<class>::Init(...)".
CQuestObject* FindToolBoardTarget(const CQuestLogicObject& board, const char* pClass);

// The hint of the boards worked with an inventory tool (painting, erasing): while the inventory holds the
// target's tool the hint points at the target with the tool, even on a done board; otherwise a done or disabled
// board has none, and any other gets the frame's hint.
bool AddToolBoardHints(CQuestLogicObject& board, CQuestObject* pTarget, int32_t nValue, CQuestHintList& list,
                       bool bAdd);
