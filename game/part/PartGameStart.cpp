// The start of a chapter and the settling of a chapter before its state is stored.

#include "engine/app/GameApplication.h"
#include "engine/core/Exception.h"
#include "game/part/GameClockPause.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceObject.h"

Engine::CTimer* CPartGame::GetAppTimer() const
{
    return m_pGameApp != nullptr ? &m_pGameApp->GetTimer() : nullptr;
}

double CPartGame::GetSetting(const char* pName) const
{
    if (m_pGameApp == nullptr)
        throw Engine::CException("Can't find setting named '%s'", pName);
    return static_cast<double>(m_pGameApp->GetGameSettings().GetFloat(pName));
}

void CPartChapterRecord::AfterStateLoad(bool bLoaded)
{
    m_game.m_progress.SetStateLoaded(bLoaded);
    m_game.m_navigation.StartChapter(bLoaded);
}

void CPartNavigation::StartChapter(bool bRestored)
{
    // The pages of the chapters before this one in the chapter order (-1: a chapter outside the order).
    const int32_t nSlot = m_game.GetChapterOrdinal();
    m_game.m_dialogSteps.BuildNotebookPages(nSlot > 0 ? nSlot - 1 : -1);
    const CGameClockPause pause(m_game.GetAppTimer());
    // The level data's findings go to the log; a touch build does without them.
    if (!m_game.IsTouchInput()) {
        m_game.GetDebugChecks().CheckSpriteFrames();
        m_game.GetDebugChecks().CheckInvisibleZones();
        m_game.GetDebugChecks().CheckObjectPlacement();
    }
    if (!bRestored) {
        // Location 0 only holds the items that start in the inventory; play starts in the next one.
        if (m_game.m_chapter.GetLocations().size() < 2)
            throw Engine::CException("CPartGame::StartChapter(...) : FAILED : chapter has fewer than two locations");
        SLocationChange options;
        options.bInstant = true;
        m_game.GetLocationHost().ChangeLocation(m_game.m_chapter.GetLocations()[1], options);
    }
    for (CQuestLocationController* pLocation : m_game.m_chapter.GetLocations())
        if (const Engine::CRefPtr<CQuestLogicObject> pPuzzle = pLocation->GetActiveLogicObject())
            pPuzzle->CheckData();
    m_game.GetHudLayout().LayoutHudDialogs();
    if (m_game.m_windows.GetInventory())
        m_game.m_windows.GetInventory()->CreateQuestHint();
    if (bRestored)
        RefreshHiddenObjectLists();
    if (m_game.m_chapter.GetCurrentLocation() != nullptr && m_game.m_pPlaylist &&
        !IsCutsceneLocation(m_game.m_chapter.GetCurrentLocation()))
        m_game.m_pPlaylist->SkipCutsceneItem();
    // The group members and the inventory entry go with the object.
    if (bRestored)
        for (CQuestObject* pObject : m_game.m_chapter.GetQuestObjects())
            if (pObject->HidesAfterLoad())
                pObject->Hide();
    if (m_game.m_pPlaylist)
        m_game.m_pPlaylist->PlayCurrentTrack();
}

void CPartNavigation::RefreshHiddenObjectLists()
{
    for (CQuestLocationController* pLocation : m_game.m_chapter.GetLocations())
        if (pLocation->HasItemsToFind())
            pLocation->RefreshHiddenObjectList();
}

void CPartGame::PrepareForSaving(bool bMiniGame) { m_navigation.SettleForSave(bMiniGame); }

void CPartNavigation::SettleForSave(bool bMiniGameWasRunning)
{
    const double fNow = m_game.m_clocks.GetGameTime();
    if (bMiniGameWasRunning)
        m_game.CompleteMiniGameBlock();
    CompleteDonePuzzles(fNow, 0.0);
    m_game.m_dialogSteps.CloseMessageNow(fNow, 0.0);
    m_game.GetLocationHost().CancelInteraction(true, true, false, true);
    FinishFlights(fNow, 0.0);
    m_game.m_connectors.UpdateObjectAnimations(true, 0.0);
    FinishAllLocationScenes();
    m_game.FlushQueuedActions(fNow, 0.0);
    m_game.m_connectors.RunQueuedConnectors(true, false, false, fNow, 0.0);
    m_game.m_connectors.FinishPending(false, fNow, 0.0);
}
