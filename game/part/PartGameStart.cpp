// The start of a chapter and the settling of a chapter before its state is stored.

#include "engine/core/Exception.h"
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

void CPartGame::AfterStateLoad(bool bLoaded)
{
    m_progress.SetStateLoaded(bLoaded);
    StartChapter(bLoaded);
}

void CPartGame::StartChapter(bool bRestored)
{
    // The pages of the chapters before this one in the chapter order (-1: a chapter outside the order).
    const int32_t nSlot = GetChapterOrdinal();
    m_dialogSteps.BuildNotebookPages(nSlot > 0 ? nSlot - 1 : -1);
    const CGameClockPause pause(GetAppTimer());
    // The level data's findings go to the log; a touch build does without them.
    if (!IsTouchInput()) {
        CheckSpriteFrames();
        CheckInvisibleZones();
        CheckObjectPlacement();
    }
    if (!bRestored) {
        // Location 0 only holds the items that start in the inventory; play starts in the next one.
        if (m_chapter.GetLocations().size() < 2)
            throw Engine::CException("CPartGame::StartChapter(...) : FAILED : chapter has fewer than two locations");
        SLocationChange options;
        options.bInstant = true;
        ChangeLocation(m_chapter.GetLocations()[1], options);
    }
    for (CQuestLocationController* pLocation : m_chapter.GetLocations())
        if (const Engine::CRefPtr<CQuestLogicObject> pPuzzle = pLocation->GetActiveLogicObject())
            pPuzzle->CheckData();
    LayoutHudDialogs();
    if (m_pInventory)
        m_pInventory->CreateQuestHint();
    if (bRestored)
        RefreshHiddenObjectLists();
    if (m_chapter.GetCurrentLocation() != nullptr && m_pPlaylist && !IsCutsceneLocation(m_chapter.GetCurrentLocation()))
        m_pPlaylist->SkipCutsceneItem();
    // The group members and the inventory entry go with the object.
    if (bRestored)
        for (CQuestObject* pObject : m_chapter.GetQuestObjects())
            if (pObject->m_bHideAfterLoad)
                pObject->Hide();
    if (m_pPlaylist)
        m_pPlaylist->PlayCurrentTrack();
}

void CPartGame::RefreshHiddenObjectLists()
{
    for (CQuestLocationController* pLocation : m_chapter.GetLocations())
        if (pLocation->HasItemsToFind())
            pLocation->RefreshHiddenObjectList();
}

void CPartGame::PrepareForSaving(bool bMiniGame) { SettleForSave(bMiniGame); }

void CPartGame::SettleForSave(bool bMiniGameWasRunning)
{
    const double fNow = m_clocks.GetGameTime();
    if (bMiniGameWasRunning)
        CompleteMiniGameBlock();
    CompleteDonePuzzles(fNow, 0.0);
    m_dialogSteps.CloseMessageNow(fNow, 0.0);
    CancelInteraction(true, true, false, true);
    FinishFlights(fNow, 0.0);
    m_connectors.UpdateObjectAnimations(true, 0.0);
    FinishAllLocationScenes();
    FlushQueuedActions(fNow, 0.0);
    m_connectors.RunQueuedConnectors(true, false, false, fNow, 0.0);
    m_connectors.FinishPending(false, fNow, 0.0);
}
