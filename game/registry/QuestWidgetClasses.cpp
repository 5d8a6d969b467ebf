// The quest widget classes that object blocks name by class; each takes the game part. The coin is not among them:
// the game part makes it for blocks marked "Coin".

#include "engine/reflection/Registrar.h"
#include "game/quest/QuestCircleObject.h"
#include "game/quest/QuestHelpButtonObject.h"
#include "game/quest/QuestLeverObject.h"
#include "game/quest/QuestMirrorObject.h"
#include "game/quest/QuestPaintObject.h"
#include "game/quest/QuestSkipButtonObject.h"
#include "game/quest/QuestSliderObject.h"

namespace {

const bool s_bRegistered = [] {
    Engine::Reflection::CClassRegistration<CQuestPaintObject>("CQuestPaintObject")
        .Base<CQuestObject>()
        .Constructor<CPartGame*>({"pPartGame"});
    Engine::Reflection::CClassRegistration<CQuestErasingObject>("CQuestErasingObject")
        .Base<CQuestPaintObject>()
        .Constructor<CPartGame*>({"pPartGame"});
    Engine::Reflection::CClassRegistration<CQuestCircleObject>("CQuestCircleObject")
        .Base<CQuestObject>()
        .Constructor<CPartGame*>({"pPartGame"});
    Engine::Reflection::CClassRegistration<CQuestLeverObject>("CQuestLeverObject")
        .Base<CQuestObject>()
        .Constructor<CPartGame*>({"pPartGame"});
    Engine::Reflection::CClassRegistration<CQuestHelpButtonObject>("CQuestHelpButtonObject")
        .Base<CQuestObject>()
        .Constructor<CPartGame*>({"pPartGame"});
    // The mirror, the skip button and the slider.
    Engine::Reflection::CClassRegistration<CQuestMirrorObject>("CQuestMirrorObject")
        .Base<CQuestObject>()
        .Constructor<CPartGame*>({"pPartGame"});
    Engine::Reflection::CClassRegistration<CQuestSkipButtonObject>("CQuestSkipButtonObject")
        .Base<CQuestObject>()
        .Constructor<CPartGame*>({"pPartGame"});
    Engine::Reflection::CClassRegistration<CQuestSliderObject>("CQuestSliderObject")
        .Base<CQuestObject>()
        .Constructor<CPartGame*>({"pPartGame"});
    return true;
}();

}  // namespace
