/*
 * Gives the mini-games their timing: tweens tied to a game's tween group, a one-second hold built
 * on such a tween, and a lookup of how long a named sub-scene plays.
 */
#include "game/minigames/MiniGameTiming.h"

#include "engine/core/Exception.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "game/minigames/MiniGame.h"

Engine::CRefPtr<Engine::CTweenFloatAccelDecel> MakeGameTween(const CMiniGame& game, float fFrom, float fTo,
                                                             double dDelay, double dDuration, double dAccel,
                                                             double dDecel)
{
    return Engine::CRefPtr<Engine::CTweenFloatAccelDecel>(
        new Engine::CTweenFloatAccelDecel(Engine::CRefPtr<Engine::CTweenNode>(game.GetTweenGroup().Get()), fFrom, fTo,
                                          dDelay, dDuration, dAccel, dDecel));
}

bool IsStartHoldOver(const CMiniGame& game, Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& pHold)
{
    // The caller's reference is the hold's state: the tween is made once, later calls just ask
    // whether it has ended, and clearing the reference makes the next call start a new hold.
    if (!pHold)
        pHold = MakeGameTween(game, 0.0f, 1.0f, 0.0, 1.0, 1.0, 1.0);
    return IsFadeTweenOver(*pHold);
}

double SubSceneDuration(const Engine::Scene::CScene& scene, const Engine::CString& name)
{
    // The first sub-scene with the name wins, and null entries are skipped.
    for (int i = 0; i < scene.GetNumSubScenes(); ++i)
        if (const Engine::Scene::CSubScene* pSubScene = scene.GetSubScene(i))
            if (pSubScene->GetName().Equals(name))
                return scene.GetSubSceneDuration(*pSubScene);
    throw Engine::CException("Can't find child '%s' in place group object", name.CStr());
}
