// The chapter's record and its end: the chapter's state inside the player's progress, one plain sequence of archive
// transfers, the same routine for both directions (nothing here creates objects; a restore fills state into the
// objects the chapter load made, so a record from another chapter or another version of it must be refused before
// it indexes anything); the start after the application's load, the chapter's counts as survey lines, and the end of
// a chapter: it is recorded in the profile, its achievements are unlocked, the review prompt may come once, and the
// end tween leads out of the chapter.

#include "engine/app/GameApplication.h"
#include "engine/core/Archive.h"
#include "engine/core/CheckedFormat.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/ChapterMap.h"
#include "game/dialogs/Notebook.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/achievements/Achievements.h"
#include "game/logic/QuestControllers.h"
#include "game/part/GameClockPause.h"
#include "game/part/LogicWalks.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceObject.h"

#include <algorithm>

using LogicSDK::CLogicBlock;

namespace {

// The game's page in the online store; the review prompt's "yes" opens it.
constexpr const char* kStorePageAddress = "https://www.quorvelgames.com/games/gloam-tides";

constexpr double kEndTweenSeconds = 2.0;

// Ends a transfer by exception at the first position that cannot belong to this chapter. The wide
// parameter takes signed and unsigned values alike, but the message shows the number cut to 32
// bits to fit its %d.
[[noreturn]] void ThrowBadSavedIndex(int64_t nIndex)
{
    throw Engine::CException("CPartGame::SerializeState(...) : FAILED : Bad saved index %d",
                             static_cast<int32_t>(nIndex));
}

// A position in a list of nCount entries, or -1; anything else was not written by this chapter.
int32_t SerializeIndex(CArchive& archive, int32_t nIndex, int32_t nCount)
{
    SerializeInt32(archive, nIndex);
    // Only reading checks the range. With 12 entries, -1 to 11 pass and 12 throws; with an empty
    // list only -1 passes. Callers can therefore index with any result that is not negative.
    if (!archive.IsWriting() && (nIndex < -1 || nIndex >= nCount))
        ThrowBadSavedIndex(nIndex);
    return nIndex;
}

// The position of the block in the top layer of its document, -1 when it is not there.
int32_t IndexInTopLayer(const LogicSDK::CLogicDocument& document, const CLogicBlock* pBlock)
{
    // The search below needs a layer 0. The position it finds there is what RestoreWaitingMessage
    // later turns back into a block.
    if (document.GetLayerCount() == 0)
        return -1;
    const LogicSDK::CLogicLayer* pLayer = document.GetLayer(0);
    for (int32_t i = 0; i < pLayer->GetBlockCount(); ++i) {
        if (pLayer->GetBlock(i) == pBlock)
            return i;
    }
    return -1;
}

}  // namespace

// Closes the chapter in a fixed order: achievements, profile changes and the reset of the finished
// save, the write to disk, then the recorded mark. Achievements have to come before that mark,
// because without bForce they are granted only while the chapter is unrecorded. The mark and the
// input block are set without a profile too, so UpdateChapterEnd can still go on to the end tween.
void CPartChapterRecord::CompleteChapterProgress(bool bForce)
{
    const int32_t nIndex = GetChapterIndex();
    CQuestProfile* pProfile = m_game.GetProfile();
    if (pProfile != nullptr && (bForce || !m_game.m_progress.IsChapterRecorded())) {
        // Index 0 asks for achievement 601 and index 4 for 605. An unknown chapter has index -1
        // and must be kept out, or it would ask for 600.
        if (nIndex >= 0 && !pProfile->HasEarnedAchievement(601 + nIndex))
            m_game.UnlockAchievement(601 + nIndex);
        if (!pProfile->m_bReplay && nIndex == 4 && !pProfile->HasEarnedAchievement(701))
            m_game.UnlockAchievement(701);
    }
    if (pProfile != nullptr) {
        const std::vector<int32_t>& order = m_game.m_pGameApp->GetChapterOrder();
        if (!pProfile->m_bReplay) {
            pProfile->m_bChapterSaved = false;
            pProfile->MarkChapterDone(order, m_game.m_nChapterId);
            // The story moves on only when the order holds another chapter: with five chapters,
            // index 3 sets slot 4, and index 4 leaves the slot as it is.
            if (nIndex + 1 < static_cast<int32_t>(order.size()))
                pProfile->m_nStoryChapterSlot = nIndex + 1;
            // Index 4 is the first to pass (4 + 1 > 4); index 3 does not. The length of the
            // chapter order plays no part in this test.
            if (nIndex + 1 > 4) {
                pProfile->m_bFinalChapter = true;
                pProfile->m_bBonus = true;
            }
            pProfile->m_storySave.Reset();
        } else {
            // This compares the chapter's id, while the tests above use its zero-based position in
            // the order; the two numbers are not interchangeable.
            if (m_game.GetEnvironment().AreAchievementsEnabled() && m_game.m_nChapterId == 5)
                pProfile->MarkChapterDone(order, 5);
            // A replay resets the save of its own slot and leaves the story save alone. The slot
            // comes from the profile, so it is held to the array's range first; a value outside
            // resets nothing.
            const int32_t nSlot = pProfile->m_nReplayChapterSlot;
            if (nSlot >= 0 && nSlot < CQuestProfile::kChapterCount)
                pProfile->m_replaySaves[static_cast<size_t>(nSlot)].Reset();
        }
        // The finished chapter goes to disk now: a failure or a kill before the next state (whose load may throw on
        // content it misses) would otherwise lose it with everything since the last save.
        if (m_game.m_pGameApp != nullptr)
            m_game.m_pGameApp->SaveConfig();
    }
    // The recorded chapter is over: the save on leaving writes no state of it, so the next chapter starts fresh
    // instead of reading this one's objects.
    m_game.m_progress.MarkChapterRecorded();
    m_game.SetInputBlocked(m_game.m_hud.GetHudDialog().Get());
    m_game.SetInputBlocked(m_game.m_hud.GetMenuButtonDialog().Get());
}

// A chain of conditions asked anew on each call. A blocking scene holds the chapter back, and with
// achievements enabled so do an open hidden-object result and achievements still pending. Once
// nothing holds it, CompleteChapterProgress sets the recorded mark, and the same call can start
// the end tween. With achievements off, an open result delays the tween alone.
void CPartChapterRecord::UpdateChapterEnd()
{
    const bool bBlockingScene =
        m_game.m_windows.GetScenePlayer() && m_game.m_windows.GetScenePlayer()->IsScenePlaying(true);
    const bool bDue = m_game.m_progress.IsChapterDone() && !m_game.m_progress.IsChapterRecorded() && !bBlockingScene;
    if (bDue && m_game.GetEnvironment().AreAchievementsEnabled()) {
        if (m_game.m_dialogs.IsHiddenResultOpen())
            return;
        // Pending achievements cost one call: they are cleared here and the method leaves, so
        // completion comes on a later call at the earliest.
        if (m_game.m_hud.GetAchievementsView() && !m_game.m_hud.GetAchievementsView()->GetPending().empty()) {
            m_game.m_hud.GetAchievementsView()->ClearPending();
            return;
        }
    }
    if (bDue)
        CompleteChapterProgress(false);
    // The recorded mark is asked for instead of bDue, so a tween held back by an open result gets
    // another try on the next call. The test for an existing fade lets it start once; without it
    // each call would put a new tween, back at 0, in place of the running one.
    if (m_game.m_progress.IsChapterRecorded() && !m_game.m_dialogs.IsHiddenResultOpen() &&
        !m_game.m_fades.GetChapterEndFade() && m_game.m_clocks.GetUiTweens())
        m_game.m_fades.SetChapterEndFade(Engine::CRefPtr<Engine::CTweenFloatAccelDecel>(
            new Engine::CTweenFloatAccelDecel(Engine::CRefPtr<Engine::CTweenNode>(m_game.m_clocks.GetUiTweens()), 0.0f,
                                              1.0f, 0.0, kEndTweenSeconds, 1.0, 1.0)));
}

// The prompt belongs to the gap between a chapter being done and being recorded, so a call made
// after CompleteChapterProgress no longer finds that reason to ask. A blocking scene, a
// transition, the end fade or an open hidden-object result puts the question off without using up
// the profile's request, and a later call tries again.
void CPartChapterRecord::UpdateReviewPrompt()
{
    CQuestProfile* pProfile = m_game.GetProfile();
    if (!m_game.GetEnvironment().AreAchievementsEnabled() || pProfile == nullptr)
        return;
    bool bWanted = m_game.m_progress.IsChapterDone() && !m_game.m_progress.IsChapterRecorded();
    // This replaces the result above and does not add to it: at slot 0 a finished chapter without
    // a request asks nothing.
    if (pProfile->m_nStoryChapterSlot == 0)
        bWanted = pProfile->m_bReviewRequested;
    if (!bWanted)
        return;
    if ((m_game.m_windows.GetScenePlayer() && m_game.m_windows.GetScenePlayer()->IsScenePlaying(true)) ||
        m_game.m_transition.IsRunning() || m_game.m_fades.GetEndFade() || m_game.m_dialogs.IsHiddenResultOpen())
        return;
    // States -1 and 1 let the prompt through. A "yes" below stores 0, which stops it here from
    // then on; the other answer stores 1, so another chapter may ask again.
    if (pProfile->m_nReviewState != -1 && pProfile->m_nReviewState != 1)
        return;
    // From here on the request is used up, even when the asked mark then keeps the prompt from
    // showing.
    pProfile->m_bReviewRequested = false;
    // Auto-play sets the asked mark itself, so the next test leaves before a message box that
    // needs a player's answer.
    if (m_game.GetEnvironment().IsAutoPlayActive())
        m_game.m_progress.MarkReviewAsked();
    if (m_game.m_progress.IsReviewAsked())
        return;
    m_game.m_progress.MarkReviewAsked();

    Engine::CLocaleManager& locale = m_game.GetEnvironment().GetLocaleManager();
    const Engine::CString title = locale.FindString("WINDOW_TITLE");
    // The text comes from content: its one "%s" takes the title, and nothing else in it is read as a value.
    const Engine::CString text = Engine::FormatChecked(locale.FindString("REVIEW_POST_TEXT").CStr(), {title.CStr()});
    const std::vector<Engine::CString> buttons = {locale.FindString("REVIEW_POST_NEXT_TIME"),
                                                  locale.FindString("REVIEW_POST_YES")};
    // The result is a position in the button list above: 1 is the "yes", and any other value
    // counts as "next time".
    if (m_game.m_pGameApp->ShowMessageBox(title, text, buttons) == 1) {
        // The answer is stored before the progress is saved and the link opened, so it is already
        // in place if the player does not come back from the page.
        pProfile->m_nReviewState = 0;
        m_game.m_interaction.SaveProgress();
        m_game.m_pGameApp->OpenLink(kStorePageAddress);
    } else {
        pProfile->m_nReviewState = 1;
    }
}

// Walks the document once for each of four block classes and lets the controller of every matching
// block transfer itself. Nothing written here names a block, so the order of the filters and the
// order of the walk are part of the record's format: changing either would make an existing record
// fill the wrong controllers.
void CPartChapterRecord::SerializeControllers(CArchive& archive, LogicSDK::CLogicDocument& document)
{
    using Filter = bool (*)(const LogicSDK::CLogicIterator&);
    const Filter passes[] = {IsActionObjectBlockAt, IsActionBlockAt, IsSummatorBlockAt, IsMemoryBlockAt};
    for (Filter pTakes : passes) {
        // Counts the controllers done in this pass; it serves only the exception, as the position
        // where the walk stopped.
        int32_t nTaken = 0;
        LogicSDK::CLogicIterator it(document, false, false);
        while (it.Next()) {
            if (!pTakes(it))
                continue;
            CQuestLogicController* pController = m_game.FindControllerByBlock(it.GetCurrent());
            // Every block of these classes has one after a chapter load; without it the walk would lose its place.
            if (pController == nullptr)
                ThrowBadSavedIndex(nTaken);
            pController->Serialize(archive);
            ++nTaken;
        }
    }
}

// Most steps copy a value from its owner into a local, transfer it and hand it back: on writing it
// returns unchanged, on reading it carries the archive's value. The sequence itself is the format,
// so moving, adding or dropping a step changes how all later bytes are read. A bad index throws in
// the middle, and what was restored before it stays restored; the caller cannot count on the old
// state after a failure.
void CPartChapterRecord::SerializeState(CArchive& archive, uint32_t nVersion)
{
    const bool bWriting = archive.IsWriting();
    const bool bAchievements = m_game.GetEnvironment().AreAchievementsEnabled();

    // An absent window or playlist leaves no mark in the archive. Reading therefore needs the same
    // ones present as writing had, or each later value would be taken from the wrong place.
    if (m_game.m_windows.GetInventory())
        m_game.m_windows.GetInventory()->Serialize(archive, nVersion);
    if (m_game.m_windows.GetChapterMap())
        m_game.m_windows.GetChapterMap()->Serialize(archive);
    if (m_game.m_windows.GetTutorial())
        m_game.m_windows.GetTutorial()->Serialize(archive);
    if (m_game.m_pPlaylist) {
        uint32_t nItem = static_cast<uint32_t>(m_game.m_pPlaylist->GetItemIndex());
        uint32_t nTrack = static_cast<uint32_t>(m_game.m_pPlaylist->GetTrackIndex());
        SerializeUInt32(archive, nItem);
        SerializeUInt32(archive, nTrack);
        // Both positions travel unsigned, so one upper bound is enough: a -1 would arrive as
        // 4294967295 and be refused.
        if (!bWriting) {
            const auto& items = m_game.m_pPlaylist->GetItems();
            // An empty playlist (or an item without tracks) stands at 0.
            if (nItem >= std::max<size_t>(items.size(), 1))
                ThrowBadSavedIndex(nItem);
            // Indexing with nItem relies on the check just above. An item with 4 tracks accepts 0
            // to 3; one without tracks accepts 0 alone.
            const size_t nTracks = items.empty() ? 0 : items[nItem].m_tracks.size();
            if (nTrack >= std::max<size_t>(nTracks, 1))
                ThrowBadSavedIndex(nTrack);
            m_game.m_pPlaylist->RestorePosition(static_cast<int32_t>(nItem), static_cast<int32_t>(nTrack));
        }
    }
    bool bMapDisabled = m_game.m_pending.IsMapDisabled();
    SerializeBool(archive, bMapDisabled);
    m_game.m_pending.SetMapDisabled(bMapDisabled);
    double fPlayTime = m_game.m_progress.GetPlayTime();
    SerializeDouble(archive, fPlayTime);
    m_game.m_progress.RestorePlayTime(fPlayTime);

    int32_t anHintPresses[4] = {m_game.m_hints.GetLocationPresses(), m_game.m_hints.GetHOPresses(),
                                m_game.m_hints.GetBookPresses(), m_game.m_hints.GetMapPresses()};
    // The array's order (locations, hidden objects, book, map) is the order in the record, and the
    // two setters below pick the values by the same positions.
    for (int32_t& nPresses : anHintPresses)
        SerializeInt32(archive, nPresses);
    m_game.m_hints.SetPresses(anHintPresses[0], anHintPresses[1]);
    m_game.m_hints.SetBookAndMapPresses(anHintPresses[2], anHintPresses[3]);
    // This is a copy. The transfers below fill it and RestoreCounts hands it back after the last
    // of them; a count transferred after that call would be lost on reading.
    SChapterCounts counts = m_game.m_progress.GetCounts();
    uint32_t* const counters[] = {&counts.nEmptyClicksInLocations, &counts.nEmptyClicksInHO, &counts.nCursorFreezesInHO,
                                  &counts.nIncorrectClicks, &counts.nIncorrectUses};
    for (uint32_t* pCounter : counters)
        SerializeUInt32(archive, *pCounter);
    SerializeInt32(archive, counts.nMiniGamesSkipped);
    SerializeInt32(archive, counts.nMiniGamesWon);
    SerializeInt32(archive, counts.nHOScenes);
    for (double* pTime : {&counts.fHOTime, &counts.fLongestWonMiniGame, &counts.fLongestSkippedMiniGame,
                          &counts.fMiniGameTime, &counts.fWonMiniGameTime})
        SerializeDouble(archive, *pTime);
    // With achievements on, the record holds three more integers here and the achievements view's
    // own data further down, so the option has to be the same when writing and reading.
    if (bAchievements) {
        int32_t nFindStreak = m_game.m_input.GetFindStreak();
        SerializeInt32(archive, nFindStreak);
        m_game.m_input.RestoreFindStreak(nFindStreak);
        SerializeInt32(archive, counts.nHOWithoutHints);
        SerializeInt32(archive, counts.nCrystalsFound);
    }
    m_game.m_progress.RestoreCounts(counts);

    if (bWriting) {
        archive.WriteUInt32(static_cast<uint32_t>(m_game.m_chapter.GetPlayedScenes().size()));
        for (const SPlayedScene& scene : m_game.m_chapter.GetPlayedScenes()) {
            archive.WriteString(scene.key);
            archive.WriteBool(scene.bFlag);
            archive.WriteString(scene.interval);
        }
    } else {
        // Each record holds at least its two length bytes and its flag.
        const int32_t nCount = archive.ReadCount(3);
        std::vector<SPlayedScene> scenes;
        scenes.reserve(static_cast<size_t>(nCount));
        for (int32_t i = 0; i < nCount; ++i) {
            SPlayedScene scene;
            SerializeString(archive, scene.key);
            scene.bFlag = archive.ReadBool();
            SerializeString(archive, scene.interval);
            scenes.push_back(scene);
        }
        // The scenes join the chapter's list first, because RestorePlayedScenes walks that list
        // and not the local one. It covers scenes recorded before the restore as well.
        m_game.m_chapter.AppendPlayedScenes(scenes);
        RestorePlayedScenes();
    }
    if (bAchievements && m_game.m_hud.GetAchievementsView())
        m_game.m_hud.GetAchievementsView()->Serialize(archive);

    SerializeControllers(archive, m_game.m_chapter.GetChapterDocument() != nullptr
                                      ? *m_game.m_chapter.GetChapterDocument()
                                      : m_game.m_chapter.GetChapterLogic());
    for (const auto& pDocument : m_game.m_chapter.GetHOLogic())
        SerializeControllers(archive, *pDocument);
    // Creation order is used because SortQuestObjects rearranges the other list. No count is
    // written, so both directions have to walk the same number of objects in the same order.
    for (CQuestObject* pObject : m_game.m_chapter.GetQuestObjectsInBlockOrder())
        pObject->Serialize(archive);
    for (CQuestLocationController* pLocation : m_game.m_chapter.GetLocations())
        pLocation->Serialize(archive);
    if (m_game.m_windows.GetNotebook())
        m_game.m_windows.GetNotebook()->Serialize(archive);

    // The location goes into the record as its position in the list, since a pointer means nothing
    // in a later run; -1 stands for no current location.
    const int32_t nLocation =
        SerializeIndex(archive, m_game.m_chapter.GetLocationIndex(m_game.m_chapter.GetCurrentLocation()),
                       static_cast<int32_t>(m_game.m_chapter.GetLocations().size()));
    // This waits until the locations have read their own state above, as the restore asks the
    // chosen one whether it is won.
    if (!bWriting)
        RestoreCurrentLocation(nLocation);
    for (CPartInput::EFailMessage kind :
         {CPartInput::EFailMessage::IncorrectUse, CPartInput::EFailMessage::IncorrectClick}) {
        int32_t nPrevious = m_game.m_input.GetPreviousMessage(kind);
        SerializeInt32(archive, nPrevious);
        m_game.m_input.SetPreviousMessage(kind, nPrevious);
    }
    float fHintCharge = m_game.m_hints.GetCharge();
    SerializeFloat(archive, fHintCharge);
    m_game.m_hints.SetCharge(fHintCharge);

    const LogicSDK::CLogicDocument& chapter = ChapterDocument();
    // The message whose character dialog is open waits for its click. One the record cannot name was answered by
    // the settle before the save (CPartDialogSteps::CloseMessageNow).
    int32_t nMessage = bWriting ? GetWaitingMessageIndex() : -1;
    const int32_t nTopBlocks = chapter.GetLayerCount() > 0 ? chapter.GetLayer(0)->GetBlockCount() : 0;
    // The bound comes from the same layer that IndexInTopLayer searches. A chapter without layers
    // gives 0, so only -1 passes.
    nMessage = SerializeIndex(archive, nMessage, nTopBlocks);
    if (!bWriting)
        RestoreWaitingMessage(nMessage);
}

// The running document when one is set, otherwise the loaded chapter logic. Writing and reading
// have to make the same choice, because a block's position counts only in the document it was
// taken from.
const LogicSDK::CLogicDocument& CPartChapterRecord::ChapterDocument() const
{
    return m_game.m_chapter.GetChapterDocument() != nullptr ? *m_game.m_chapter.GetChapterDocument()
                                                            : m_game.m_chapter.GetChapterLogic();
}

// Gives -1 in three cases: nothing waits, the waiting controller has no block, or its block is not
// in the top layer of the chapter's document, such as one from a hidden-object scene.
int32_t CPartChapterRecord::GetWaitingMessageIndex() const
{
    const CQuestMessageController* pWaiting = m_game.m_messages.GetController();
    if (pWaiting == nullptr || pWaiting->GetBlock() == nullptr)
        return -1;
    const LogicSDK::CLogicDocument& chapter = ChapterDocument();
    // Compares addresses, so only the very same document object passes.
    if (&pWaiting->GetBlock()->GetDocument() != &chapter)
        return -1;
    return IndexInTopLayer(chapter, pWaiting->GetBlock());
}

// Lets a caller ask before saving whether the open message would survive. SerializeState writes -1
// both for no message and for one it cannot place, so a message that fails this test would not
// come back.
bool CPartChapterRecord::CanRestoreWaitingMessage() const
{
    return m_game.m_messages.GetController() == nullptr || GetWaitingMessageIndex() >= 0;
}

// Puts the recorded scenes back into their end state, in the order they were recorded. A key
// without a colon, or a place no location of this chapter uses, is passed over and does not fail
// the restore.
void CPartChapterRecord::RestorePlayedScenes()
{
    for (const SPlayedScene& scene : m_game.m_chapter.GetPlayedScenes()) {
        // The writer always joins the place file and the scene with ':'; a key without one names no scene.
        const int32_t nColon = scene.key.Find(":");
        if (nColon < 0 || !m_game.m_resources.GetPlaceFiles())
            continue;
        // For "hall.place:open" the colon is at 10 and the length is 15: the place is the first 10
        // characters, and the scene is the 15 - 10 - 1 = 4 characters from 11 on, "open".
        const Engine::CString placeName = scene.key.Mid(0, nColon);
        const Engine::CString sceneName = scene.key.Mid(nColon + 1, scene.key.GetLength() - nColon - 1);
        Engine::CRefPtr<PlaceSDK::CPlaceFile> pPlace = m_game.m_resources.GetPlaceFiles()->GetPlaceFile(placeName);
        // A null place yields a null location here, so the dereference of pPlace below is reached
        // only with a real place.
        CQuestLocationController* pLocation = m_game.m_chapter.FindLocationByPlace(pPlace.Get());
        if (pLocation == nullptr)
            continue;
        pLocation->GetScenePlayer().SetSceneToEnd(sceneName, *pPlace, scene.interval);
    }
}

void CPartChapterRecord::RestoreCurrentLocation(int32_t nIndex)
{
    // SerializeIndex has already held the index below the location count, so only -1 is left to
    // turn away; the current location then stays as it is.
    if (nIndex < 0)
        return;
    CQuestLocationController* pLocation = m_game.m_chapter.GetLocations()[static_cast<size_t>(nIndex)];
    CPartGame::SLocationChange options;
    options.bInstant = true;
    m_game.GetLocationHost().ChangeLocation(pLocation, options);
    // The location was won before the save, so its completion is set pending again, this time with
    // no delay.
    if (pLocation->IsWon()) {
        m_game.m_dialogs.SetLocationCompletePending(true);
        m_game.m_dialogs.SetLocationCompleteDelay(0.0);
    }
}

// Comes last in SerializeState because it activates the message's controller and does not just
// fill in state; by then the controllers and the current location are restored.
void CPartChapterRecord::RestoreWaitingMessage(int32_t nIndex)
{
    if (nIndex < 0)
        return;
    // Makes the same choice as ChapterDocument, whose result is const, while the block looked up
    // here is needed non-const.
    LogicSDK::CLogicDocument& chapter = m_game.m_chapter.GetChapterDocument() != nullptr
                                            ? *m_game.m_chapter.GetChapterDocument()
                                            : m_game.m_chapter.GetChapterLogic();
    CLogicBlock* pBlock = chapter.GetLayer(0)->GetBlock(nIndex);
    auto* pMessage = Engine::DynamicCast<CQuestMessageController>(m_game.FindControllerByBlock(pBlock));
    // Only a message waits for its dialog; any other block at that place is not this chapter's record.
    if (pMessage == nullptr)
        ThrowBadSavedIndex(nIndex);
    pMessage->Activate(CLogicActivation());
    m_game.m_messages.SetMessagePersons(1);
}

// The flag is stored before the chapter starts, so that whatever StartChapter sets off can already
// read it.
void CPartChapterRecord::AfterStateLoad(bool bLoaded)
{
    m_game.m_progress.SetStateLoaded(bLoaded);
    m_game.m_navigation.StartChapter(bLoaded);
}

// Turns the one-based ordinal into a zero-based index: 1 gives 0 and 5 gives 4. An ordinal of 0 or
// below, such as the -1 of an unknown chapter, gives -1.
int32_t CPartChapterRecord::GetChapterIndex() const
{
    const int32_t nOrdinal = m_game.GetChapterOrdinal();
    return nOrdinal > 0 ? nOrdinal - 1 : -1;
}

// Sends the counts and times to the log's survey, reading the state without changing it. Each key
// gets the chapter's ordinal: for ordinal 3, "CHAPTER%i_PLAY_TIME" becomes "CHAPTER3_PLAY_TIME".
void CPartChapterRecord::ReportStatistics()
{
    Engine::CLogger& log = Engine::CLogger::GetInstance();
    const int32_t nOrdinal = m_game.GetChapterOrdinal();
    const auto key = [nOrdinal](const char* pFormat) { return Engine::CString::Format(pFormat, nOrdinal); };
    const auto count = [&](const char* pFormat, uint32_t nValue) {
        log.SurveyInt(key(pFormat).CStr(), static_cast<int>(nValue));
    };
    const auto time = [&](const char* pFormat, double fValue) {
        log.SurveyFloat(key(pFormat).CStr(), static_cast<float>(fValue));
    };
    // A total of 90.0 over 3 gives 30.0; with nothing counted the result is 0.0 and no division by
    // zero takes place.
    const auto average = [](double fTotal, int64_t nCount) { return nCount != 0 ? fTotal / nCount : 0.0; };

    count("CHAPTER%i_TOTAL_HINT_PRESSED_TIMES_IN_GAME", static_cast<uint32_t>(m_game.m_hints.GetLocationPresses()));
    count("CHAPTER%i_TOTAL_HINT_PRESSED_TIMES_IN_HO", static_cast<uint32_t>(m_game.m_hints.GetHOPresses()));
    count("CHAPTER%i_BOOK_PRESSED_TIMES", static_cast<uint32_t>(m_game.m_hints.GetBookPresses()));
    count("CHAPTER%i_MAP_PRESSED_TIMES", static_cast<uint32_t>(m_game.m_hints.GetMapPresses()));
    const SChapterCounts& counts = m_game.m_progress.GetCounts();
    count("CHAPTER%i_INCORRECT_CLICK_COUNT", counts.nIncorrectClicks);
    count("CHAPTER%i_INCORRECT_USE_COUNT", counts.nIncorrectUses);
    time("CHAPTER%i_PLAY_TIME", m_game.m_progress.GetPlayTime());
    count("CHAPTER%i_TOTAL_EMPTY_CLICKS_IN_GAME", counts.nEmptyClicksInLocations);
    count("CHAPTER%i_TOTAL_EMPTY_CLICKS_IN_HO", counts.nEmptyClicksInHO);
    count("CHAPTER%i_TOTAL_CURSOR_FREEZ_IN_HO", counts.nCursorFreezesInHO);
    time("CHAPTER%i_AVG_HO_TIME", average(counts.fHOTime, counts.nHOScenes));
    count("CHAPTER%i_TOTAL_MINIGAME_SKIP", static_cast<uint32_t>(counts.nMiniGamesSkipped));
    count("CHAPTER%i_TOTAL_MINIGAME_WIN", static_cast<uint32_t>(counts.nMiniGamesWon));
    time("CHAPTER%i_MAX_MINIGAME_WIN_TIME", counts.fLongestWonMiniGame);
    time("CHAPTER%i_MAX_MINIGAME_SKIP_TIME", counts.fLongestSkippedMiniGame);
    // Both counts are widened before they are added, so the sum cannot overflow 32 bits. With 2
    // skipped and 3 won games the total is divided by 5, while the average of won games divides by
    // 3.
    time("CHAPTER%i_AVG_MINIGAME_TIME",
         average(counts.fMiniGameTime, int64_t{counts.nMiniGamesSkipped} + int64_t{counts.nMiniGamesWon}));
    time("CHAPTER%i_AVG_WIN_MINIGAME_TIME", average(counts.fWonMiniGameTime, counts.nMiniGamesWon));
}
