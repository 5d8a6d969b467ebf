// The puzzle classes that action-object blocks name by class; each takes the game part and its block.

#include "engine/reflection/Registrar.h"
#include "game/quest/QuestLogicObjectChapter2Clock.h"
#include "game/quest/QuestLogicObjectChapter2Safe.h"
#include "game/quest/QuestLogicObjectChapter3CodeLock.h"
#include "game/quest/QuestLogicObjectChapter3Telescope.h"
#include "game/quest/QuestLogicObjectChapter6SkullLock.h"
#include "game/quest/QuestLogicObjectErasingBoard.h"
#include "game/quest/QuestLogicObjectPaintBoard.h"
#include "sdk/logic/LogicObjects.h"

namespace {

// Ties one puzzle class to the name content uses for it, with CQuestLogicObject as its single
// registered base.
template <class T>
void RegisterPuzzle(const char* pName)
{
    // The parameter names pair with the constructor types by position: "pPartGame" with
    // CPartGame*, "pActionObjectBlock" with the block pointer. Both names are plain strings, so
    // swapping them would still compile.
    Engine::Reflection::CClassRegistration<T>(pName)
        .template Base<CQuestLogicObject>()
        .template Constructor<CPartGame*, LogicSDK::CLogicActionObjectBlock*>({"pPartGame", "pActionObjectBlock"});
}

// The lambda runs while the program's statics are initialised; the bool exists to give it an
// initializer to run from.
const bool s_bRegistered = [] {
    // The compiler cannot check the string against the type, so a renamed class must keep the
    // string content uses.
    RegisterPuzzle<CQuestLogicObjectChapter2Clock>("CQuestLogicObjectChapter2Clock");
    RegisterPuzzle<CQuestLogicObjectChapter2Safe>("CQuestLogicObjectChapter2Safe");
    RegisterPuzzle<CQuestLogicObjectChapter3CodeLock>("CQuestLogicObjectChapter3CodeLock");
    RegisterPuzzle<CQuestLogicObjectChapter6SkullLock>("CQuestLogicObjectChapter6SkullLock");
    RegisterPuzzle<CQuestLogicObjectPaintBoard>("CQuestLogicObjectPaintBoard");
    // The telescope and the erasing board.
    RegisterPuzzle<CQuestLogicObjectChapter3Telescope>("CQuestLogicObjectChapter3Telescope");
    RegisterPuzzle<CQuestLogicObjectErasingBoard>("CQuestLogicObjectErasingBoard");
    return true;
}();

}  // namespace
