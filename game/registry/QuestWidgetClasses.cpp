// The quest widget classes that object blocks name by class; each takes the game part.

#include "engine/reflection/Registrar.h"
#include "game/quest/QuestPaintObject.h"

namespace {

const bool s_bRegistered = [] {
    Engine::Reflection::CClassRegistration<CQuestPaintObject>("CQuestPaintObject")
        .Base<CQuestObject>()
        .Constructor<CPartGame*>({"pPartGame"});
    Engine::Reflection::CClassRegistration<CQuestErasingObject>("CQuestErasingObject")
        .Base<CQuestPaintObject>()
        .Constructor<CPartGame*>({"pPartGame"});
    return true;
}();

}  // namespace
