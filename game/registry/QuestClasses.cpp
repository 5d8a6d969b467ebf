// The quest classes content creates by name, registered before the entry point in this order: first the quest
// dialogs, controls and objects (the controls builder makes the dialogs and controls a place names under "class";
// the game part makes the objects an object block names under "Class", passing itself), then the quest logic objects
// (the puzzles an action-object block names under "Class", made with the game part and the block).
//
// The registered base is what the registry's base list holds and what the builder's style lookup walks. It is not
// always the C++ base: the resizable button is listed under the engine's button (whose default style it takes)
// though casts know it as a puzzle button, the panel and bubble statics are listed under the engine's static, and
// the erasing object under the quest object.

#include "engine/controls/ControlPointers.h"
#include "engine/reflection/Registrar.h"
#include "game/dialogs/BalloonFrame.h"
#include "game/dialogs/GuideDlg.h"
#include "game/dialogs/NoteBookDlg.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/quest/QuestExitButtonObject.h"
#include "game/dialogs/QuestStatics.h"
#include "game/dialogs/screens/IntroMenuDlg.h"
#include "game/dialogs/screens/PartVideoMenuDlg.h"
#include "game/quest/QuestCircleObject.h"
#include "game/quest/QuestHelpButtonObject.h"
#include "game/quest/QuestLeverObject.h"
#include "game/quest/QuestLogicObjectChapter2Clock.h"
#include "game/quest/QuestLogicObjectChapter2Safe.h"
#include "game/quest/QuestLogicObjectChapter3CodeLock.h"
#include "game/quest/QuestLogicObjectChapter3Telescope.h"
#include "game/quest/QuestLogicObjectChapter6SkullLock.h"
#include "game/quest/QuestLogicObjectErasingBoard.h"
#include "game/quest/QuestLogicObjectPaintBoard.h"
#include "game/quest/QuestMirrorObject.h"
#include "game/quest/QuestPaintObject.h"
#include "game/quest/QuestSkipButtonObject.h"
#include "game/quest/QuestSliderObject.h"
#include "game/registry/ConstructorArguments.h"

#include <cstdint>
#include <optional>

namespace {

using Engine::Controls::CButton;
using Engine::Controls::CDialog;
using Engine::Controls::CStatic;

// The puzzle button's and the hint button's own default style: the bare child bit. The builder hands a control its
// class's style as its whole starting style, so a puzzle button starts hidden, out of the tab order and without its
// hover look until its place names the style words "visible", "tabstop" and "focus_on_hover".
constexpr uint32_t kPuzzleButtonStyle = Engine::Controls::STYLE_CHILD;

// A dialog or control, made without arguments; a style only where the class carries one of its own.
template <class T, class TBase>
void Control(const char* pName, std::optional<uint32_t> style = std::nullopt)
{
    Engine::Controls::RegisterControlClass<T, TBase>(Engine::Reflection::RegistrarOf<T>(), pName, style);
}

template <class T>
void Dialog(const char* pName)
{
    Control<T, CPuzzleDlg>(pName);
}

// A quest object, made with the game part.
template <class T, class TBase = CQuestObject>
void QuestObject(const char* pName)
{
    Engine::Reflection::CClassRegistration<T>(pName).template Base<TBase>().template ConstructorWith<
        &ConvertPartGameArgument>({"pPartGame"});
}

// A quest logic object, made with the game part and the action-object block that drives it.
template <class T>
void QuestLogicObject(const char* pName)
{
    Engine::Reflection::CClassRegistration<T>(pName)
        .template Base<CQuestLogicObject>()
        .template ConstructorWith<&ConvertPartGameArgument, &ConvertActionObjectBlockArgument>(
            {"pPartGame", {"pActionObjectBlock", 1}});
}

void RegisterQuestDialogsControlsAndObjects()
{
    Control<CPuzzleDlg, CDialog>("CPuzzleDlg");
    Dialog<CMiniGameMenuDlg>("CMiniGameMenuDlg");
    Dialog<CQuestMenuDlg>("CQuestMenuDlg");
    Dialog<CQuestMinigameCloseDlg>("CQuestMinigameCloseDlg");
    Dialog<CQuestSkipDlg>("CQuestSkipDlg");
    Dialog<CQuestGamePauseDlg>("CQuestGamePauseDlg");
    Dialog<CQuestExitConfirmDlg>("CQuestExitConfirmDlg");
    Dialog<CQuestSkipTutorialDlg>("CQuestSkipTutorialDlg");
    Dialog<CQuestNothingToDoDlg>("CQuestNothingToDoDlg");
    QuestObject<CQuestPaintObject>("CQuestPaintObject");
    Dialog<CQuestSurveyCompleteDlg>("CQuestSurveyCompleteDlg");
    Dialog<CQuestLocationCompleteDlg>("CQuestLocationCompleteDlg");
    Dialog<CQuestMenuButtonDlg>("CQuestMenuButtonDlg");
    Dialog<CQuestHiddenResultDlg>("CQuestHiddenResultDlg");
    Dialog<CQuestCombineDlg>("CQuestCombineDlg");
    Control<CQuestCombineStatic, CPuzzleStatic>("CQuestCombineStatic");
    Control<CPuzzleStatic, CStatic>("CPuzzleStatic");
    Control<CPuzzleResizableStatic, CStatic>("CPuzzleResizableStatic");
    // Spelled as content names it.
    Control<CPuzzleBaloonStatic, CStatic>("CPuzzleBaloonStatic");
    Control<CPuzzleResizableButton, CButton>("CPuzzleResizableButton");
    Control<CPuzzleHOResultStatic, CPuzzleStatic>("CPuzzleHOResultStatic");
    Control<CPuzzleVerticalCompressStatic, CPuzzleStatic>("CPuzzleVerticalCompressStatic");
    Control<CPuzzleButton, CButton>("CPuzzleButton", kPuzzleButtonStyle);
    Control<CPuzzleHintButton, CPuzzleButton>("CPuzzleHintButton", kPuzzleButtonStyle);
    Control<CPuzzleAnimatedButton, CPuzzleButton>("CPuzzleAnimatedButton");
    Dialog<CQuestMsgBoxDlg>("CQuestMsgBoxDlg");
    Dialog<CQuestNoteBookDlg>("CQuestNoteBookDlg");
    Dialog<CQuestGuideDlg>("CQuestGuideDlg");
    Dialog<CQuestGuidePictureDlg>("CQuestGuidePictureDlg");
    Control<CQuestCrystalMenu, CPuzzleStatic>("CQuestCrystalMenu");
    Dialog<CQuestHintDlg>("CQuestHintDlg");
    Dialog<CIntroMenuDlg>("CIntroMenuDlg");
    Dialog<CPartVideoMenuDlg>("CPartVideoMenuDlg");
    QuestObject<CQuestObject, CQuestLogicController>("CQuestObject");
    QuestObject<CQuestErasingObject>("CQuestErasingObject");
    QuestObject<CQuestCircleObject>("CQuestCircleObject");
    QuestObject<CQuestSliderObject>("CQuestSliderObject");
    QuestObject<CQuestLeverObject>("CQuestLeverObject");
    QuestObject<CQuestMirrorObject>("CQuestMirrorObject");
    QuestObject<CQuestExitButtonObject>("CQuestExitButtonObject");
    QuestObject<CQuestSkipButtonObject>("CQuestSkipButtonObject");
    QuestObject<CQuestHelpButtonObject>("CQuestHelpButtonObject");
}

// Their base, CQuestLogicObject, stays nameless and has no constructor: content cannot make it by name.
void RegisterQuestLogicObjects()
{
    QuestLogicObject<CQuestLogicObjectErasingBoard>("CQuestLogicObjectErasingBoard");
    QuestLogicObject<CQuestLogicObjectChapter3Telescope>("CQuestLogicObjectChapter3Telescope");
    QuestLogicObject<CQuestLogicObjectChapter3CodeLock>("CQuestLogicObjectChapter3CodeLock");
    QuestLogicObject<CQuestLogicObjectChapter2Safe>("CQuestLogicObjectChapter2Safe");
    QuestLogicObject<CQuestLogicObjectChapter6SkullLock>("CQuestLogicObjectChapter6SkullLock");
    QuestLogicObject<CQuestLogicObjectPaintBoard>("CQuestLogicObjectPaintBoard");
    QuestLogicObject<CQuestLogicObjectChapter2Clock>("CQuestLogicObjectChapter2Clock");
}

const bool s_bClassesRegistered = [] {
    RegisterQuestDialogsControlsAndObjects();
    RegisterQuestLogicObjects();
    return true;
}();

}  // namespace
