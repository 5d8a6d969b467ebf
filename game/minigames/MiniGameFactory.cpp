/*
 * Creates a mini-game by reflection: the class name is looked up in the type registry, and the
 * type found is constructed with the boxed application as its one argument.
 */
#include "game/minigames/MiniGameFactory.h"

#include "engine/app/GameState.h"
#include "engine/core/Exception.h"
#include "engine/reflection/Registrar.h"
#include "engine/reflection/Type.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"
#include "game/minigames/MiniGame.h"
#include "game/registry/ConstructorArguments.h"

Engine::CRefPtr<Engine::CGameState> CreateMiniGame(Engine::CGameApplication* pApp, const Engine::CString& className)
{
    const Engine::Reflection::CType* pType = Engine::Reflection::Registry().FindType(className);
    // Stops here so that the error can name the class asked for.
    if (pType == nullptr)
        throw Engine::CException("Can't find mini-game class '%s'", className.CStr());
    Engine::Reflection::CValue app;
    BoxAppArgument(app, pApp);
    Engine::Reflection::CValueList args;
    args.PushBack(app);
    return Engine::CRefPtr<Engine::CGameState>(Engine::Reflection::CreateInstanceOf<CMiniGame>(pType, args));
}
