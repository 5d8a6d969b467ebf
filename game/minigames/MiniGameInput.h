#pragma once
// The pointer and cursor helpers of the games that drag with the left button held.

#include "engine/core/Referenced.h"

class CMiniGame;

namespace Engine {
class CTweenFloatAccelDecel;
}

// The left button is down now.
bool IsLeftButtonDown(const CMiniGame& game);
// The graphics device's cursor becomes the controls desktop's cursor kind.
void UseDesktopCursor(const CMiniGame& game);
// A step of a grid game after the base's: nothing while the game is busy; otherwise the desktop's cursor, and true
// once the start hold is over.
bool IsGridInputOpen(CMiniGame& game, Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& pHold);
