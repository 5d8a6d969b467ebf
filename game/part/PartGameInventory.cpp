// What the inventory panel's selection asks of the game part.

#include "game/part/PartGame.h"

void CPartGame::AttachCursorItem(CQuestObject* pObject, bool /*bFlag*/) { m_pCursorItem = pObject; }

void CPartGame::CloseCombineViews() { CloseCombineDialogs(); }
