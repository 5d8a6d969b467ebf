// The quest object classes of the dialogs folder that content names by class; each takes the game part.

#include "engine/reflection/Registrar.h"
#include "game/dialogs/QuestExitButtonObject.h"

namespace {

const bool s_bRegistered = [] {
    Engine::Reflection::CClassRegistration<CQuestExitButtonObject>("CQuestExitButtonObject")
        .Base<CQuestObject>()
        .Constructor<CPartGame*>({"pPartGame"});
    return true;
}();

}  // namespace
