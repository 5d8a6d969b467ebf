// The menu control family that the menu's and the extras' places name by class: the buttons, statics, dialogs and
// other controls with the menu part, and the music player and the two post dialogs, created without parameters by
// these names. The menu part itself (CMenuControlExt) has no name and no descriptor: only casts over the class
// nodes reach it.

#include "engine/controls/ControlPointers.h"
#include "engine/controls/Dialog.h"
#include "game/dialogs/menu/MenuButton.h"
#include "game/dialogs/menu/MenuControls.h"
#include "game/dialogs/menu/MenuStatic.h"
#include "game/dialogs/menu/MusicPlayerDlg.h"

namespace {

using Engine::Controls::RegisterControlClass;

// The styles a new player list and a new menu image start with; every other class takes its bases'.
constexpr uint32_t kPlayersListStyle = 0x40000000u;  // child
constexpr uint32_t kMenuImageStyle = 0x60000000u;    // child, visible

Engine::Reflection::CRegistrar s_records[31];

// A dialog that the registry also lists under the engine's dialog, after its menu base.
template <class T>
void RegisterDialogOverTwoBases(Engine::Reflection::CRegistrar& record, const char* pName)
{
    Engine::Reflection::RegistrarAddBase(RegisterControlClass<T, CMenuDialog>(record, pName, std::nullopt),
                                         Engine::Reflection::DescriptorOf<Engine::Controls::CDialog>());
}

const bool s_bMenuClassesRegistered = [] {
    constexpr std::optional<uint32_t> kNone = std::nullopt;
    int i = 0;
    RegisterDialogOverTwoBases<CQuestAchievDlg>(s_records[i++], "CQuestAchievDlg");
    RegisterControlClass<CPlayersList, Engine::Controls::CList>(s_records[i++], "CPlayersList", kPlayersListStyle);
    RegisterControlClass<CMenuButton, Engine::Controls::CButton>(s_records[i++], "CMenuButton", kNone);
    RegisterControlClass<CMenuResizebleButton, CMenuButton>(s_records[i++], "CMenuResizebleButton", kNone);
    RegisterControlClass<CMenuResizebleButton2, CMenuResizebleButton>(s_records[i++], "CMenuResizebleButton2", kNone);
    RegisterControlClass<CMenuIntroDialog, CMenuDialog>(s_records[i++], "CMenuIntroDialog", kNone);
    RegisterControlClass<CMenuHintReminderDialog, CMenuDialog>(s_records[i++], "CMenuHintReminderDialog", kNone);
    RegisterControlClass<CMenuTextButton, CMenuButton>(s_records[i++], "CMenuTextButton", kNone);
    RegisterControlClass<CMenuCheckButton, CMenuButton>(s_records[i++], "CMenuCheckButton", kNone);
    RegisterControlClass<CMenuRadioButton, CMenuButton>(s_records[i++], "CMenuRadioButton", kNone);
    RegisterControlClass<CMenuExtrasButton, CMenuButton>(s_records[i++], "CMenuExtrasButton", kNone);
    RegisterControlClass<CMenuAchievmentButton, CMenuButton>(s_records[i++], "CMenuAchievmentButton", kNone);
    RegisterControlClass<CMenuFacebookButton, CMenuButton>(s_records[i++], "CMenuFacebookButton", kNone);
    RegisterControlClass<CMenuDialog, Engine::Controls::CDialog>(s_records[i++], "CMenuDialog", kNone);
    RegisterDialogOverTwoBases<CMainMenuDialog>(s_records[i++], "CMainMenuDialog");
    RegisterDialogOverTwoBases<CBackButtonDialog>(s_records[i++], "CBackButtonDialog");
    RegisterControlClass<CMenuEdit, Engine::Controls::CEdit>(s_records[i++], "CMenuEdit", kNone);
    RegisterControlClass<CMenuStatic, Engine::Controls::CStatic>(s_records[i++], "CMenuStatic", kNone);
    RegisterControlClass<CMenuStaticWithBulletText, CMenuStatic>(s_records[i++], "CMenuStaticWithBulletText", kNone);
    RegisterControlClass<CMenuPageMarkStatic, CMenuStatic>(s_records[i++], "CMenuPageMarkStatic", kNone);
    RegisterControlClass<CMenuExtrasStatic, Engine::Controls::CStatic>(s_records[i++], "CMenuExtrasStatic", kNone);
    RegisterControlClass<CMenuStaticCompleteText, CMenuStatic>(s_records[i++], "CMenuStaticCompleteText", kNone);
    RegisterControlClass<CMenuStaticCompleteDescText, CMenuStatic>(s_records[i++], "CMenuStaticCompleteDescText",
                                                                   kNone);
    RegisterControlClass<CMenuStaticWithZoom, CMenuStatic>(s_records[i++], "CMenuStaticWithZoom", kNone);
    RegisterControlClass<CMenuStaticResizable, CMenuStatic>(s_records[i++], "CMenuStaticResizable", kNone);
    RegisterControlClass<CMenuSlider, Engine::Controls::CSlider>(s_records[i++], "CMenuSlider", kNone);
    RegisterControlClass<CMenuList, Engine::Controls::CList>(s_records[i++], "CMenuList", kNone);
    RegisterControlClass<CMenuImage, Engine::Controls::CBaseControl>(s_records[i++], "CMenuImage", kMenuImageStyle);

    // The extras' music player and the two post dialogs.
    RegisterControlClass<CQuestMusicPlayerDlg, CMenuDialog>(s_records[i++], "CQuestMusicPlayerDlg", kNone);
    RegisterControlClass<CQuestAchievmentsPostDlg, CMenuDialog>(s_records[i++], "CQuestAchievmentsPostDlg", kNone);
    RegisterControlClass<CQuestReviewPostDlg, CMenuDialog>(s_records[i++], "CQuestReviewPostDlg", kNone);
    return true;
}();

}  // namespace
