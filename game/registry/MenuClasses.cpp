// The menu control family that the menu's and the extras' places name by class: the buttons, statics, dialogs and
// other controls with the menu extension, and the music player and the two post dialogs, created without
// parameters by these names.

#include "engine/controls/ControlPointers.h"
#include "game/dialogs/menu/MenuButton.h"
#include "game/dialogs/menu/MenuControls.h"
#include "game/dialogs/menu/MenuStatic.h"
#include "game/dialogs/menu/MusicPlayerDlg.h"

namespace {

using Engine::Controls::RegisterControlClass;

Engine::Reflection::CRegistrar s_records[32];

const bool s_bMenuClassesRegistered = [] {
    int i = 0;
    RegisterControlClass<CMenuButton, Engine::Controls::CButton>(s_records[i++], "CMenuButton",
                                                                 Engine::Controls::CButton::kDefaultStyle);
    RegisterControlClass<CMenuResizebleButton, CMenuButton>(s_records[i++], "CMenuResizebleButton", std::nullopt);
    RegisterControlClass<CMenuResizebleButton2, CMenuResizebleButton>(s_records[i++], "CMenuResizebleButton2",
                                                                      std::nullopt);
    RegisterControlClass<CMenuTextButton, CMenuButton>(s_records[i++], "CMenuTextButton", std::nullopt);
    RegisterControlClass<CMenuCheckButton, CMenuButton>(s_records[i++], "CMenuCheckButton", std::nullopt);
    RegisterControlClass<CMenuRadioButton, CMenuButton>(s_records[i++], "CMenuRadioButton", std::nullopt);
    RegisterControlClass<CMenuExtrasButton, CMenuButton>(s_records[i++], "CMenuExtrasButton", std::nullopt);
    RegisterControlClass<CMenuAchievmentButton, CMenuButton>(s_records[i++], "CMenuAchievmentButton", std::nullopt);
    RegisterControlClass<CMenuFacebookButton, CMenuButton>(s_records[i++], "CMenuFacebookButton", std::nullopt);

    RegisterControlClass<CMenuStatic, Engine::Controls::CStatic>(s_records[i++], "CMenuStatic", std::nullopt);
    RegisterControlClass<CMenuStaticWithBulletText, CMenuStatic>(s_records[i++], "CMenuStaticWithBulletText",
                                                                 std::nullopt);
    RegisterControlClass<CMenuPageMarkStatic, CMenuStatic>(s_records[i++], "CMenuPageMarkStatic", std::nullopt);
    RegisterControlClass<CMenuStaticWithZoom, CMenuStatic>(s_records[i++], "CMenuStaticWithZoom", std::nullopt);
    RegisterControlClass<CMenuStaticResizable, CMenuStatic>(s_records[i++], "CMenuStaticResizable", std::nullopt);
    RegisterControlClass<CMenuStaticCompleteText, CMenuStatic>(s_records[i++], "CMenuStaticCompleteText",
                                                               std::nullopt);
    RegisterControlClass<CMenuStaticCompleteDescText, CMenuStatic>(s_records[i++], "CMenuStaticCompleteDescText",
                                                                   std::nullopt);
    RegisterControlClass<CMenuExtrasStatic, Engine::Controls::CStatic>(s_records[i++], "CMenuExtrasStatic",
                                                                       std::nullopt);

    RegisterControlClass<CMenuEdit, Engine::Controls::CEdit>(s_records[i++], "CMenuEdit", std::nullopt);
    RegisterControlClass<CMenuImage, Engine::Controls::CBaseControl>(s_records[i++], "CMenuImage", 0x60000000u);
    RegisterControlClass<CMenuSlider, Engine::Controls::CSlider>(s_records[i++], "CMenuSlider", std::nullopt);
    RegisterControlClass<CMenuList, Engine::Controls::CList>(s_records[i++], "CMenuList", std::nullopt);
    RegisterControlClass<CPlayersList, Engine::Controls::CList>(s_records[i++], "CPlayersList", std::nullopt);

    RegisterControlClass<CMainMenuDialog, CMenuDialog>(s_records[i++], "CMainMenuDialog", std::nullopt);
    RegisterControlClass<CBackButtonDialog, CMenuDialog>(s_records[i++], "CBackButtonDialog", std::nullopt);
    RegisterControlClass<CMenuIntroDialog, CMenuDialog>(s_records[i++], "CMenuIntroDialog", std::nullopt);
    RegisterControlClass<CMenuHintReminderDialog, CMenuIntroDialog>(s_records[i++], "CMenuHintReminderDialog",
                                                                    std::nullopt);
    RegisterControlClass<CQuestAchievDlg, CMenuDialog>(s_records[i++], "CQuestAchievDlg", std::nullopt);
    RegisterControlClass<CQuestMusicPlayerDlg, CMenuDialog>(s_records[i++], "CQuestMusicPlayerDlg", std::nullopt);
    RegisterControlClass<CQuestAchievmentsPostDlg, CMenuDialog>(s_records[i++], "CQuestAchievmentsPostDlg",
                                                                std::nullopt);
    RegisterControlClass<CQuestReviewPostDlg, CMenuDialog>(s_records[i++], "CQuestReviewPostDlg", std::nullopt);
    return true;
}();

}  // namespace
