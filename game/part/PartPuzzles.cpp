// The ends of the puzzles and mini-games that action-object blocks start, what their results add to the chapter's
// counts, and the chapter's start at a marked block.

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

// Turns the end of a puzzle or mini-game into progress for the chapter. The result and the return
// to the game arrive as separate calls: RecordMiniGameResult adds the counts, while
// CompleteMiniGameBlock or CancelMiniGameBlock gives the HUD back and settles the controller kept
// in the frame's return record. That record is the state they share, and a null one means that no
// block waits for the mini-game. Completion ends in FireBlockOutputs, which hands control back to
// the logic graph. StartAtMarkedBlock stands apart: it opens a mini-game without such a record, or
// moves to a location.
void CPartPuzzles::RecordMiniGameResult(bool bSkipped, double fSeconds, int32_t nDoNotCount)
{
    // Counted before the early return below, so skipped and uncounted results still add their
    // time. A win of 40 seconds with nDoNotCount = 1 raises both time sums by 40 and leaves nWon
    // as it was.
    const int32_t nWon = m_game.m_progress.CountMiniGame(bSkipped, fSeconds, nDoNotCount == 0);
    if (bSkipped || nDoNotCount != 0)
        return;
    CQuestProfile* pProfile = m_game.GetProfile();
    if (!m_game.GetEnvironment().AreAchievementsEnabled() || pProfile == nullptr)
        return;
    // The profile takes the running total, not an increment, so storing the same win count twice
    // does no harm.
    pProfile->m_nAchievementCounterB = nWon;
    // The test is for equality, so a step matches just when the count lands on it: the fifth
    // counted win gives 300 + 5 = 305, the sixth matches nothing. The profile check keeps an
    // achievement from being unlocked again.
    for (const int32_t nCount : {1, 3, 5, 10, 20}) {
        const int32_t nAchievement = 300 + nCount;
        if (nWon == nCount && !pProfile->HasEarnedAchievement(nAchievement))
            m_game.UnlockAchievement(nAchievement);
    }
}

// Walks the connector lists of the block's master, not of the block passed in, list by list and
// connector by connector. The game time is read once, so later outputs carry the same time as the
// first one.
void CPartPuzzles::FireBlockOutputs(CLogicBlock* pBlock)
{
    const double fGameTime = m_game.m_clocks.GetGameTime();
    CLogicBlock* pMaster = pBlock->GetMaster();
    for (int32_t nList = 0; nList < pMaster->GetListCount(); ++nList) {
        LogicSDK::CLogicConnectorList* pList = pMaster->GetList(nList);
        for (int32_t i = 0; i < CLogicBlock::GetOutputConnectorCount(pList); ++i)
            m_game.GetLogicHost().ExecuteActionBlock(CLogicBlock::GetOutputConnector(pList, i), false, -1, true, false,
                                                     false, fGameTime, 0.0);
    }
}

void CPartPuzzles::CompleteMiniGameBlock()
{
    // The HUD is given back before the return record is looked at, so it becomes usable again even
    // when no block waits for this mini-game.
    m_game.SetInputBlocked(m_game.m_hud.GetHudDialog().Get(), false);
    m_game.SetInputBlocked(m_game.m_hud.GetMenuButtonDialog().Get(), false);
    CQuestActionObjectController* pController = m_game.m_frame.GetMiniGameReturn();
    if (pController == nullptr)
        return;
    // Dropped first: a connector may start the next mini-game.
    m_game.m_frame.SetMiniGameReturn(nullptr);
    // Marked before the outputs fire, so that whatever they start already finds this block
    // completed.
    pController->MarkCompleted();
    if (Engine::CRefPtr<CQuestTutorial> pTutorial = m_game.GetTutorial())
        pTutorial->OnLogicBlock(pController->GetBlock()->GetMaster()->m_sName);
    FireBlockOutputs(pController->GetBlock());
}

void CPartPuzzles::CancelMiniGameBlock()
{
    // The controller is dropped without MarkCompleted, so closing a mini-game without a result
    // does not count as finishing its block.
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
        // The rectangle serves for its size alone; the position is worked out from the screen's
        // centre. A 400 by 200 dialog on a 1024 by 768 buffer gets left 512 - 200 = 312 and top
        // 384 - 100 = 284, and ends at 712, 484.
        const Engine::Geometry::CIntRect rc = m_game.m_dialogs.GetSkipConfirm()->m_rcWindow;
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

void CPartPuzzles::StartAtMarkedBlock(double fNow, double fStep)
{
    if (!m_game.m_frame.TakeStartAtMarkedBlock())
        return;
    std::vector<LogicSDK::CLogicDocument*> documents;
    // The chapter's logic stands in when there is no chapter document, so the list has at least
    // one entry.
    documents.push_back(m_game.m_chapter.GetChapterDocument() != nullptr ? m_game.m_chapter.GetChapterDocument()
                                                                         : &m_game.m_chapter.GetChapterLogic());
    for (const auto& pDocument : m_game.m_chapter.GetHOLogic())
        documents.push_back(pDocument.get());
    CLogicBlock* pMarked = nullptr;
    for (LogicSDK::CLogicDocument* pDocument : documents) {
        LogicSDK::CLogicIterator it(*pDocument, false, false);
        while (pMarked == nullptr && it.Next()) {
            // The "@" counts at position 0 alone: a master named "@Door" matches, "Door@" does
            // not. The loop's null test then stops at this first match.
            if (IsActionObjectBlockAt(it) && it.GetCurrent()->GetMaster()->m_sName.Find("@") == 0)
                pMarked = it.GetCurrent()->GetMaster();
        }
        if (pMarked != nullptr)
            break;
    }
    if (pMarked == nullptr)
        return;
    // The property tells a mini-game block from other action objects; without it the block needs a
    // controller that some location holds.
    if (HasLogicProperty(pMarked->m_properties, "MiniGameClass")) {
        // No return record: this mini-game's end fires nothing.
        if (m_game.m_pGameApp != nullptr)
            m_game.m_pGameApp->StartMiniGame(m_game.m_connectors.ReadMiniGameParams(pMarked, false));
        return;
    }
    auto* pController = Engine::DynamicCast<CQuestActionObjectController>(m_game.FindControllerByBlock(pMarked));
    if (pController == nullptr)
        return;
    // The first location that holds the object wins. If none does, the game stays where it is.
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
