// The dialogs of the screens outside a chapter's play, made by class from the layers "Intro-dlg" and "Video-dlg" of
// "place/game.place".

#include "engine/controls/ControlPointers.h"
#include "game/dialogs/screens/IntroMenuDlg.h"
#include "game/dialogs/screens/PartVideoMenuDlg.h"

namespace {

using Engine::Controls::RegisterControlClass;

Engine::Reflection::CRegistrar s_records[2];

const bool s_bRegistered = [] {
    RegisterControlClass<CIntroMenuDlg, CPuzzleDlg>(s_records[0], "CIntroMenuDlg", std::nullopt);
    RegisterControlClass<CPartVideoMenuDlg, CPuzzleDlg>(s_records[1], "CPartVideoMenuDlg", std::nullopt);
    return true;
}();

}  // namespace
