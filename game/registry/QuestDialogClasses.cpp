// The quest dialogs and controls of a chapter that its places name by class; the controls builder makes them by
// these names. The options window the pause dialog opens is the main menu's.

#include "engine/controls/ControlPointers.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/QuestDialogs.h"

namespace {

using Engine::Controls::RegisterControlClass;

// One record for each registration below, 28 in all. The array stands above s_bRegistered because
// statics of one file are initialised in order of definition, and the lambda there fills these
// records.
Engine::Reflection::CRegistrar s_records[28];

// Runs during static initialisation and hands each class a record of its own.
const bool s_bRegistered = [] {
    // Each call takes the next slot through i++: the message box gets s_records[0], the crystal
    // menu at the end s_records[27]. A further registration needs a larger array too, or it would
    // index past the end.
    int i = 0;
    // The base is given as a type, not by name, so CPuzzleDlg needs no line in this list. An empty
    // style means the class states no default style of its own.
    RegisterControlClass<CQuestMsgBoxDlg, CPuzzleDlg>(s_records[i++], "CQuestMsgBoxDlg", std::nullopt);
    RegisterControlClass<CQuestExitConfirmDlg, CPuzzleDlg>(s_records[i++], "CQuestExitConfirmDlg", std::nullopt);
    RegisterControlClass<CQuestSkipTutorialDlg, CPuzzleDlg>(s_records[i++], "CQuestSkipTutorialDlg", std::nullopt);
    RegisterControlClass<CQuestSkipDlg, CPuzzleDlg>(s_records[i++], "CQuestSkipDlg", std::nullopt);
    RegisterControlClass<CQuestGamePauseDlg, CPuzzleDlg>(s_records[i++], "CQuestGamePauseDlg", std::nullopt);
    RegisterControlClass<CQuestLocationCompleteDlg, CPuzzleDlg>(s_records[i++], "CQuestLocationCompleteDlg",
                                                                std::nullopt);
    RegisterControlClass<CQuestHiddenResultDlg, CPuzzleDlg>(s_records[i++], "CQuestHiddenResultDlg", std::nullopt);
    RegisterControlClass<CQuestCombineDlg, CPuzzleDlg>(s_records[i++], "CQuestCombineDlg", std::nullopt);
    RegisterControlClass<CQuestNoteBookDlg, CPuzzleDlg>(s_records[i++], "CQuestNoteBookDlg", std::nullopt);
    RegisterControlClass<CQuestGuideDlg, CPuzzleDlg>(s_records[i++], "CQuestGuideDlg", std::nullopt);
    RegisterControlClass<CQuestGuidePictureDlg, CPuzzleDlg>(s_records[i++], "CQuestGuidePictureDlg", std::nullopt);
    RegisterControlClass<CQuestHintDlg, CPuzzleDlg>(s_records[i++], "CQuestHintDlg", std::nullopt);
    // The first static in the list, set directly on the engine's static; the other statics here
    // name CPuzzleStatic as base, so CPuzzleHOResultStatic reaches CStatic in two steps.
    RegisterControlClass<CPuzzleStatic, Engine::Controls::CStatic>(s_records[i++], "CPuzzleStatic", std::nullopt);
    RegisterControlClass<CPuzzleHOResultStatic, CPuzzleStatic>(s_records[i++], "CPuzzleHOResultStatic", std::nullopt);
    RegisterControlClass<CQuestCombineStatic, CPuzzleStatic>(s_records[i++], "CQuestCombineStatic", std::nullopt);
    // Content finds the class by this exact string, so its spelling has to stay.
    RegisterControlClass<CPuzzleBaloonStatic, CPuzzleStatic>(s_records[i++], "CPuzzleBaloonStatic", std::nullopt);
    RegisterControlClass<CQuestMinigameCloseDlg, CPuzzleDlg>(s_records[i++], "CQuestMinigameCloseDlg", std::nullopt);
    RegisterControlClass<CQuestNothingToDoDlg, CPuzzleDlg>(s_records[i++], "CQuestNothingToDoDlg", std::nullopt);
    RegisterControlClass<CQuestSurveyCompleteDlg, CPuzzleDlg>(s_records[i++], "CQuestSurveyCompleteDlg", std::nullopt);
    RegisterControlClass<CMiniGameMenuDlg, CPuzzleDlg>(s_records[i++], "CMiniGameMenuDlg", std::nullopt);
    RegisterControlClass<CQuestMenuDlg, CPuzzleDlg>(s_records[i++], "CQuestMenuDlg", std::nullopt);
    RegisterControlClass<CQuestMenuButtonDlg, CPuzzleDlg>(s_records[i++], "CQuestMenuButtonDlg", std::nullopt);
    RegisterControlClass<CPuzzleVerticalCompressStatic, CPuzzleStatic>(s_records[i++], "CPuzzleVerticalCompressStatic",
                                                                       std::nullopt);
    // The three buttons share CPuzzleButton as registered base, which has no record of its own in
    // this list.
    RegisterControlClass<CPuzzleAnimatedButton, CPuzzleButton>(s_records[i++], "CPuzzleAnimatedButton", std::nullopt);
    RegisterControlClass<CPuzzleResizableButton, CPuzzleButton>(s_records[i++], "CPuzzleResizableButton", std::nullopt);
    RegisterControlClass<CPuzzleHintButton, CPuzzleButton>(s_records[i++], "CPuzzleHintButton", std::nullopt);
    RegisterControlClass<CPuzzleResizableStatic, CPuzzleStatic>(s_records[i++], "CPuzzleResizableStatic",
                                                                std::nullopt);
    // Registered as a static despite its name: its base is CPuzzleStatic, not CPuzzleDlg. It takes
    // the last slot.
    RegisterControlClass<CQuestCrystalMenu, CPuzzleStatic>(s_records[i++], "CQuestCrystalMenu", std::nullopt);
    return true;
}();

}  // namespace
