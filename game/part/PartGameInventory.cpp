// What the inventory panel's selection asks of the game part.

#include "game/part/PartGame.h"

void CPartGame::CloseCombineViews() { m_dialogSteps.CloseCombineDialogs(); }
