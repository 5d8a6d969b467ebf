#pragma once
// The games' clock: values tweened on a game's tween group, the hold at the start of play and the play time of a
// scene's sub-scene.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"

class CMiniGame;

namespace Engine {
class CTweenFloatAccelDecel;
namespace Scene {
class CScene;
}
}  // namespace Engine

// A value from fFrom to fTo on the game's tween group, starting dDelay after the group's time.
Engine::CRefPtr<Engine::CTweenFloatAccelDecel> MakeGameTween(const CMiniGame& game, float fFrom, float fTo,
                                                             double dDelay, double dDuration, double dAccel,
                                                             double dDecel);

// The first call makes the hold (0 to 1 over one second on the game's tween group) and keeps it; true once its
// interval has ended.
bool IsStartHoldOver(const CMiniGame& game, Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& pHold);

// The play time of the scene's sub-scene of that name in seconds (its length over the scene's frame rate); throws
// "Can't find child '%s' in place group object" when the scene has none.
double SubSceneDuration(const Engine::Scene::CScene& scene, const Engine::CString& name);
