#pragma once
// The arguments the game hands to the constructors of the classes content creates by name: the game part
// ("pPartGame"), the action-object block that drives a puzzle ("pActionObjectBlock") and the application a mini-game
// runs in ("pApp"). Each is boxed as a plain value type of its own, whose descriptor has no name, no const form and a
// key that is neither the pointee's class node nor the pointee's registered pointer type (the logic blocks register
// theirs by name). A registration types its parameter records by these casts' results
// (CClassRegistration::ConstructorWith), and the factories read their arguments through them in parameter order,
// before any memory is taken.

#include "engine/reflection/Value.h"

class CPartGame;
namespace Engine {
class CGameApplication;
}
namespace LogicSDK {
class CLogicActionObjectBlock;
}

// The game part as a constructor argument; it reads as the pointer it holds.
struct CPartGameArgument {
    CPartGame* pPartGame = nullptr;
    operator CPartGame*() const { return pPartGame; }
};

// The block of an action-object block's puzzle as a constructor argument.
struct CActionObjectBlockArgument {
    LogicSDK::CLogicActionObjectBlock* pBlock = nullptr;
    operator LogicSDK::CLogicActionObjectBlock*() const { return pBlock; }
};

// The application as a mini-game's constructor argument.
struct CAppArgument {
    Engine::CGameApplication* pApp = nullptr;
    operator Engine::CGameApplication*() const { return pApp; }
};

// Box the arguments into out, releasing what it held.
Engine::Reflection::CValue& BoxPartGameArgument(Engine::Reflection::CValue& out, CPartGame* pPartGame);
Engine::Reflection::CValue& BoxActionObjectBlockArgument(Engine::Reflection::CValue& out,
                                                         LogicSDK::CLogicActionObjectBlock* pBlock);
Engine::Reflection::CValue& BoxAppArgument(Engine::Reflection::CValue& out, Engine::CGameApplication* pApp);

// The boxed game part, or a boxed pointer to an object whose class tree holds the game part (converted to it);
// CException "Unable to convert" for a value of any other type.
CPartGameArgument ConvertPartGameArgument(const Engine::Reflection::CValue& value);
// The boxed block, the same way over the block's class tree; a null block is refused too, since every puzzle's
// constructor reads its block's settings.
CActionObjectBlockArgument ConvertActionObjectBlockArgument(const Engine::Reflection::CValue& value);
// The boxed application; a boxed null reads as null (the mini-game's constructor decides), a value of any other type
// raises CException "Unable to convert".
CAppArgument ConvertAppArgument(const Engine::Reflection::CValue& value);
