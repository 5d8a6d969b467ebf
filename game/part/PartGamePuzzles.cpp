// Puzzles and mini-games that action-object blocks start, what their results add to the chapter's counts, the skip
// button, and the chapter's start at a marked block.

#include "engine/app/GameApplication.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/reflection/Binders.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/TypeRegistry.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/logic/LogicPropertyHolder.h"
#include "game/logic/QuestControllers.h"
#include "game/part/GameClockPause.h"
#include "game/part/LogicWalks.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "game/registry/ConstructorArguments.h"
#include "sdk/logic/LogicBlockProperties.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceQueries.h"

#include <cmath>

using LogicSDK::CLogicBlock;
using LogicSDK::CLogicConnector;

namespace {

// The property of a mini-game block that must be there; the block's property map throws for a missing one.
Engine::CString RequiredString(const PlaceSDK::CPlaceCustomProperties& properties, const char* pName,
                               const CLogicBlock* pBlock)
{
    if (!HasLogicProperty(properties, pName))
        throw Engine::CException("Can't find setting named '%s' in block '%s'", pName,
                                 pBlock->GetMaster()->m_sName.CStr());
    return ReadStringProperty(properties, pName);
}

}  // namespace

// Builds a puzzle by class name. The block's PlaceFile property selects the location, its Class
// property selects the reflected type, and the new object is then handed to that location. A
// missing place, location or type throws with a name that leads back to the block or the class.
void CPartConnectors::CreateQuestLogicObject(CQuestActionObjectController* pController)
{
    CLogicBlock* pBlock = pController->GetBlock()->GetMaster();
    const PlaceSDK::CPlaceCustomProperties& properties = pBlock->m_properties;
    if (!m_game.m_resources.GetPlaceFiles())
        throw Engine::CException("CPartGame::CreateQuestLogicObject(...) : FAILED : No place files for block '%s'",
                                 pBlock->m_sName.CStr());
    CLogicPropertyHolder holder(properties);
    Engine::CRefPtr<PlaceSDK::CPlaceFile> pPlace =
        PlaceSDK::GetPlaceFileProperty(holder, *m_game.m_resources.GetPlaceFiles(), "PlaceFile");
    CQuestLocationController* pLocation = m_game.m_chapter.FindLocationByPlace(pPlace.Get());
    if (pLocation == nullptr)
        throw Engine::CException("CPartGame::CreateQuestLogicObject(...) : FAILED : No location shows block '%s'",
                                 pBlock->m_sName.CStr());
    // A location holds one active logic object at a time, so a repeated start for the same place
    // leaves the running puzzle untouched.
    if (pLocation->GetActiveLogicObject())
        return;
    const Engine::CString className = ReadStringProperty(properties, "Class");
    Engine::Reflection::CType* pType = Engine::Reflection::GetTypeRegistry().GetInstance().FindType(className);
    if (pType == nullptr)
        throw Engine::CException("Can't find reflector for class '%s'", className.CStr());
    // The values are passed by position: the game part first, then the action object block. A
    // puzzle class made this way needs a constructor with these parameters in this order.
    Engine::Reflection::CValueList args;
    Engine::Reflection::CValue partGame;
    BoxPartGameArgument(partGame, &m_game);
    args.PushBack(partGame);
    Engine::Reflection::CValue block;
    BoxActionObjectBlockArgument(block, Engine::DynamicCast<LogicSDK::CLogicActionObjectBlock>(pBlock));
    args.PushBack(block);
    Engine::CRefPtr<CQuestLogicObject> pObject(Engine::Reflection::CreateInstanceOf<CQuestLogicObject>(pType, args));
    // Init runs before the location gets the object; if it throws, the location is left with no
    // active puzzle.
    pObject->Init(pController);
    pLocation->SetActiveLogicObject(pObject.Get());
}

// Turns a block's properties into start parameters and changes nothing in the game, so
// StartAtMarkedBlock can call it without a controller. The class, the place file and the menu
// place file are required and throw when absent; the remaining properties are optional.
// params.pBlock is left for StartMiniGame to fill in.
Engine::SMiniGameParams CPartConnectors::ReadMiniGameParams(CLogicBlock* pBlock, bool bDisableZoom)
{
    const PlaceSDK::CPlaceCustomProperties& properties = pBlock->GetMaster()->m_properties;
    Engine::SMiniGameParams params;
    params.className = RequiredString(properties, "MiniGameClass", pBlock);
    params.placeFile = RequiredString(properties, "PlaceFile", pBlock);
    params.menuPlaceFile = RequiredString(properties, "MenuPlaceFile", pBlock);
    params.particleFile = ReadStringProperty(properties, "GlimFile");
    params.stringParam = ReadStringProperty(properties, "MiniGameStringParam");
    // A missing property becomes -1, so a block can still pass 0 as a real value.
    params.nIntParam = HasLogicProperty(properties, "MiniGameIntParam")
                           ? LogicSDK::GetIntegerProperty(properties, "MiniGameIntParam")
                           : -1;
    // The mini-game gets the hint's text, not its id.
    if (HasLogicProperty(properties, "HintTextLocaleID"))
        params.hintTextId =
            m_game.GetEnvironment().GetLocaleManager().FindString(ReadStringProperty(properties, "HintTextLocaleID"));
    params.nSecondInt = m_game.m_nChapterId;
    params.bFlag = bDisableZoom;
    if (m_game.m_windows.GetInventory()) {
        const Engine::Geometry::CRect& rc = m_game.m_windows.GetInventory()->GetScreenRect();
        const float edges[4] = {rc.left, rc.top, rc.right, rc.bottom};
        // Rounds to the nearest whole pixel, with halves going away from zero: an edge at 12.5
        // becomes 13 and one at -0.5 becomes -1.
        for (int i = 0; i < 4; ++i)
            params.anInventoryRect[i] = static_cast<int32_t>(std::lround(edges[i]));
    }
    return params;
}

// Clears hints and floating text away, blocks the HUD, records which controller to return to and
// only then starts the mini-game. CompleteMiniGameBlock and CancelMiniGameBlock are the two ways
// back: both drop the record and give the HUD its input again.
void CPartConnectors::StartMiniGame(CQuestActionObjectController* pController, bool bDisableZoom)
{
    if (m_game.m_pGameApp == nullptr)
        return;
    if (m_game.GetEnvironment().IsAutoPlayActive() && m_game.m_pGameApp->IsAutoPlayStopAtMiniGames())
        m_game.GetEnvironment().SetAutoPlayActive(false);
    m_game.GetHintButton().ReleaseObjectEffects(m_game.GetCurrentLocation());
    m_game.GetHintButton().HideHintOverlay();
    m_game.GetLogicHost().EndFloatingMessage();
    // The start (the mini-game's load included) is not play time.
    CGameClockPause pause(m_game.GetAppTimer());
    if (Engine::IGameGraphics* pGraphics = m_game.m_pGameApp->GetGameGraphics())
        pGraphics->SetCursor(1);
    m_game.SetInputBlocked(m_game.m_hud.GetHudDialog().Get(), true);
    m_game.SetInputBlocked(m_game.m_hud.GetMenuButtonDialog().Get(), true);
    // CompleteMiniGameBlock reads this controller to learn whose outputs to fire. While it is set,
    // the renderer also leaves out the dragged item.
    m_game.m_frame.SetMiniGameReturn(pController);
    m_game.m_navigation.FinishFlights(m_game.m_clocks.GetGameTime(), 0.0);
    Engine::SMiniGameParams params = ReadMiniGameParams(pController->GetBlock(), bDisableZoom);
    Engine::SMiniGameBlock block;
    block.name = pController->GetBlock()->GetMaster()->m_sName;
    block.pLogicBlock = pController->GetBlock();
    block.bFlag1 = pController->HasObjectFlag1();
    block.bFlag2 = pController->HasObjectFlag2();
    const PlaceSDK::CPlaceCustomProperties& properties = pController->GetBlock()->GetMaster()->m_properties;
    // Presence and value travel separately, so a block that says false can be told from one that
    // says nothing.
    block.bHasDelayBlackBelow = HasLogicProperty(properties, "MiniGameDelayBlackBelow");
    block.bDelayBlackBelow = ReadBoolProperty(properties, "MiniGameDelayBlackBelow", false);
    // The pointer leads to a local of this method and ends with it; whatever is needed after the
    // start has to be copied out of the block.
    params.pBlock = &block;
    m_game.m_pGameApp->StartMiniGame(params);
}

// A skipped or uncounted result still goes to the progress counts, with the last argument telling
// whether it counts, but it stops there. Only a counted win moves on to the profile and the
// achievements.
void CPartPuzzles::RecordMiniGameResult(bool bSkipped, double fSeconds, int32_t nDoNotCount)
{
    const int32_t nWon = m_game.m_progress.CountMiniGame(bSkipped, fSeconds, nDoNotCount == 0);
    if (bSkipped || nDoNotCount != 0)
        return;
    CQuestProfile* pProfile = m_game.GetProfile();
    if (!m_game.GetEnvironment().AreAchievementsEnabled() || pProfile == nullptr)
        return;
    pProfile->m_nAchievementCounterB = nWon;
    for (const int32_t nCount : {1, 3, 5, 10, 20}) {
        // The achievement's number is 300 plus the number of wins. The fifth win matches 5 and
        // checks 305; the sixth matches no entry and unlocks nothing.
        const int32_t nAchievement = 300 + nCount;
        if (nWon == nCount && !pProfile->HasEarnedAchievement(nAchievement))
            m_game.UnlockAchievement(nAchievement);
    }
}

// Executes the output connectors list by list and in connector order within a list. They share one
// game time and a step of 0, so the whole batch happens at a single moment of the game's clock.
void CPartPuzzles::FireBlockOutputs(CLogicBlock* pBlock)
{
    const double fGameTime = m_game.m_clocks.GetGameTime();
    CLogicBlock* pMaster = pBlock->GetMaster();
    for (int32_t nList = 0; nList < pMaster->GetListCount(); ++nList) {
        LogicSDK::CLogicConnectorList* pList = pMaster->GetList(nList);
        for (int32_t i = 0; i < CLogicBlock::GetOutputConnectorCount(pList); ++i)
            m_game.GetLogicHost().ExecuteActionBlock(CLogicBlock::GetOutputConnector(pList, i), false, -1, true, false, false,
                                              fGameTime, 0.0);
    }
}

void CPartPuzzles::CompleteMiniGameBlock()
{
    // Input is given back before the test for a controller, so the HUD also comes alive again
    // after a mini-game that left no return record, such as one begun by StartAtMarkedBlock.
    m_game.SetInputBlocked(m_game.m_hud.GetHudDialog().Get(), false);
    m_game.SetInputBlocked(m_game.m_hud.GetMenuButtonDialog().Get(), false);
    CQuestActionObjectController* pController = m_game.m_frame.GetMiniGameReturn();
    if (pController == nullptr)
        return;
    // Dropped first: a connector may start the next mini-game.
    m_game.m_frame.SetMiniGameReturn(nullptr);
    // The controller is marked before its outputs run, so the actions they start find this block
    // already completed.
    pController->MarkCompleted();
    if (Engine::CRefPtr<CQuestTutorial> pTutorial = m_game.GetTutorial())
        pTutorial->OnLogicBlock(pController->GetBlock()->GetMaster()->m_sName);
    FireBlockOutputs(pController->GetBlock());
}

// Ends the mini-game without marking the block or firing its outputs, so the chapter does not move
// on. A selected or dragged item is let go as well.
void CPartPuzzles::CancelMiniGameBlock()
{
    m_game.m_frame.SetMiniGameReturn(nullptr);
    if (m_game.m_windows.GetInventory()) {
        m_game.m_windows.GetInventory()->Deselect();
        m_game.m_windows.GetInventory()->StopDrag();
    }
    m_game.SetInputBlocked(m_game.m_hud.GetHudDialog().Get(), false);
    m_game.SetInputBlocked(m_game.m_hud.GetMenuButtonDialog().Get(), false);
}

void CPartPuzzles::OpenSkipConfirmDialog()
{
    m_game.m_dialogs.SetSkipConfirm(m_game.CreateSkipConfirmDialog());
    if (m_game.m_dialogs.GetSkipConfirm()) {
        int32_t nWidth = 0;
        int32_t nHeight = 0;
        m_game.GetBackBufferSize(nWidth, nHeight);
        const Engine::Geometry::CIntRect rc = m_game.m_dialogs.GetSkipConfirm()->m_rcWindow;
        // The two halves are cut to whole numbers separately. With a back buffer 1024 wide and a
        // window 301 wide, the left edge is 512 - 150 = 362 and the right edge 362 + 301 = 663, so
        // the window keeps its exact size.
        const int32_t nLeft = nWidth / 2 - (rc.right - rc.left) / 2;
        const int32_t nTop = nHeight / 2 - (rc.bottom - rc.top) / 2;
        m_game.m_dialogs.GetSkipConfirm()->MoveWindow(nLeft, nTop, nLeft + rc.right - rc.left,
                                                      nTop + rc.bottom - rc.top);
        // Shown like the other dialogs: without the style it would neither draw nor take the player's answer, and
        // the HUD stays blocked until it is answered.
        m_game.m_dialogs.GetSkipConfirm()->m_nStyle |= Engine::Controls::STYLE_VISIBLE;
        m_game.m_dialogs.GetSkipConfirm()->Show();
    }
    if (m_game.m_windows.GetInventory())
        m_game.m_windows.GetInventory()->Deselect();
    m_game.SetInputBlocked(m_game.m_hud.GetHudDialog().Get(), true);
}

void CPartConnectors::SkipLogicObject(double fTime1, double fTime2)
{
    if (m_game.GetEnvironment().AreAchievementsEnabled()) {
        // With achievements enabled a skip takes two calls. The first opens the confirm dialog and
        // returns; the next one finds the dialog, destroys it and carries on. Without achievements
        // the first call already skips.
        if (!m_game.m_dialogs.GetSkipConfirm()) {
            m_game.GetPuzzles().OpenSkipConfirmDialog();
            return;
        }
        m_game.m_dialogs.GetSkipConfirm()->Destroy();
        m_game.m_dialogs.SetSkipConfirm(nullptr);
    }
    CQuestLocationController* pLocation = m_game.GetCurrentLocation();
    Engine::CRefPtr<CQuestLogicObject> pPuzzle = pLocation != nullptr ? pLocation->GetActiveLogicObject() : nullptr;
    if (!pPuzzle)
        return;
    Engine::CLogger& log = Engine::CLogger::GetInstance();
    const char* pLocationName =
        pLocation->GetBlock() != nullptr ? pLocation->GetBlock()->GetMaster()->m_sName.CStr() : "";
    const Engine::CString name = pPuzzle->GetName();
    const int32_t nOrdinal = m_game.GetChapterOrdinal();
    // A puzzle that can be skipped as a whole logs two values, the chapter's play time under the
    // key and the puzzle's own time under the key with "_TIME" added, and ends there. Any other
    // puzzle logs the chapter's time alone and moves on by one step.
    if (pPuzzle->IsSkippable() || pPuzzle->IsSkippableByButton()) {
        const Engine::CString key = Engine::CString::Format(
            "CHAPTER%i_SKIP_PRESSED_IN_GAME_LOCATION_<%s>_LOGIC_OBJECT_CONTROLLER_SKIPPED_<%s>", nOrdinal,
            pLocationName, name.CStr());
        log.SurveyFloat(key.CStr(), static_cast<float>(m_game.m_progress.GetPlayTime()));
        log.SurveyFloat((key + "_TIME").CStr(), static_cast<float>(pPuzzle->GetPlayTime()));
        pPuzzle->SkipWhole();
        return;
    }
    log.SurveyFloat(
        Engine::CString::Format("CHAPTER%i_SKIP_PRESSED_IN_GAME_LOCATION_<%s>_LOGIC_OBJECT_CONTROLLER_STEP_<%s>",
                                nOrdinal, pLocationName, name.CStr())
            .CStr(),
        static_cast<float>(m_game.m_progress.GetPlayTime()));
    pPuzzle->SkipStep(fTime1, fTime2);
}

void CPartPuzzles::StartAtMarkedBlock(double fNow, double fStep)
{
    if (!m_game.m_frame.TakeStartAtMarkedBlock())
        return;
    // The chapter's document is searched before the hidden object ones, so a mark in the chapter
    // wins over marks elsewhere.
    std::vector<LogicSDK::CLogicDocument*> documents;
    documents.push_back(m_game.m_chapter.GetChapterDocument() != nullptr ? m_game.m_chapter.GetChapterDocument()
                                                                         : &m_game.m_chapter.GetChapterLogic());
    for (const auto& pDocument : m_game.m_chapter.GetHOLogic())
        documents.push_back(pDocument.get());
    CLogicBlock* pMarked = nullptr;
    for (LogicSDK::CLogicDocument* pDocument : documents) {
        LogicSDK::CLogicIterator it(*pDocument, false, false);
        while (pMarked == nullptr && it.Next()) {
            // A result of 0 means that the mark opens the name: "@attic" is taken, "attic@" is
            // not. The loop condition ends the walk at the first match.
            if (IsActionObjectBlockAt(it) && it.GetCurrent()->GetMaster()->m_sName.Find("@") == 0)
                pMarked = it.GetCurrent()->GetMaster();
        }
        if (pMarked != nullptr)
            break;
    }
    if (pMarked == nullptr)
        return;
    if (HasLogicProperty(pMarked->m_properties, "MiniGameClass")) {
        // No return record: this mini-game's end fires nothing.
        if (m_game.m_pGameApp != nullptr)
            m_game.m_pGameApp->StartMiniGame(m_game.m_connectors.ReadMiniGameParams(pMarked, false));
        return;
    }
    auto* pController = Engine::DynamicCast<CQuestActionObjectController>(m_game.FindControllerByBlock(pMarked));
    if (pController == nullptr)
        return;
    // The chapter moves to the first location that holds the action object; the object itself is
    // not run. If no location holds it, the current one stays.
    for (CQuestLocationController* pLocation : m_game.m_chapter.GetLocations()) {
        if (m_game.GetHiddenScenes().IsActionObjectInLocation(*pController, *pLocation)) {
            CPartGame::SLocationChange options;
            options.fNow = fNow;
            options.fStep = fStep;
            m_game.GetLocationHost().ChangeLocation(pLocation, options);
            return;
        }
    }
}
