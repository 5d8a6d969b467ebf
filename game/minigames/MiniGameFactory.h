#pragma once
// The mini-games are made by their registered class names; the application reaches this maker through its screen
// makers.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"

namespace Engine {
class CGameApplication;
class CGameState;
}  // namespace Engine

// Makes the registered mini-game class of that name for the application; throws "Can't find mini-game class '%s'"
// for a name the type registry does not know, and the integer 1 for a class that is no mini-game.
Engine::CRefPtr<Engine::CGameState> CreateMiniGame(Engine::CGameApplication* pApp, const Engine::CString& className);
