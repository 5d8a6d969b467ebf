// The dialog classes of the game that content names, registered with the type registry before the entry point.

#include "engine/controls/ControlPointers.h"
#include "engine/reflection/TypeNode.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/menu/MenuDialog.h"

namespace {

Engine::Reflection::CRegistrar s_puzzleDlg;
Engine::Reflection::CRegistrar s_menuDialog;
Engine::Reflection::CRegistrar s_puzzleButton;
const bool s_bRegistered = [] {
    Engine::Controls::RegisterControlClass<CPuzzleDlg, Engine::Controls::CDialog>(s_puzzleDlg, "CPuzzleDlg", 0u);
    Engine::Controls::RegisterControlClass<CMenuDialog, Engine::Controls::CDialog>(s_menuDialog, "CMenuDialog", 0u);
    // The style of the engine's button: a visible, tab-stopping child.
    Engine::Controls::RegisterControlClass<CPuzzleButton, Engine::Controls::CButton>(s_puzzleButton, "CPuzzleButton",
                                                                                     0x68000008u);
    return true;
}();

}  // namespace
