// The dialog classes of the game that content names, registered with the type registry before the entry point.

#include "engine/controls/ControlPointers.h"
#include "engine/reflection/TypeNode.h"
#include "game/dialogs/menu/MenuDialog.h"

namespace {

Engine::Reflection::CRegistrar s_menuDialog;
const bool s_bGameDialogClassesRegistered = [] {
    Engine::Controls::RegisterControlClass<CMenuDialog, Engine::Controls::CDialog>(s_menuDialog, "CMenuDialog", 0u);
    return true;
}();

}  // namespace
