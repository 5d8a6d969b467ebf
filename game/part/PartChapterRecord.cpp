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

[[noreturn]] void ThrowBadSavedIndex(int64_t nIndex)
{
    throw Engine::CException("CPartGame::SerializeState(...) : FAILED : Bad saved index %d",
                             static_cast<int32_t>(nIndex));
}

// A position in a list of nCount entries, or -1; anything else was not written by this chapter.
int32_t SerializeIndex(CArchive& archive, int32_t nIndex, int32_t nCount)
{
    SerializeInt32(archive, nIndex);
    if (!archive.IsWriting() && (nIndex < -1 || nIndex >= nCount))
        ThrowBadSavedIndex(nIndex);
    return nIndex;
}

// The position of the block in the top layer of its document, -1 when it is not there.
int32_t IndexInTopLayer(const LogicSDK::CLogicDocument& document, const CLogicBlock* pBlock)
{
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

void CPartChapterRecord::CompleteChapterProgress(bool bForce)
{
    const int32_t nIndex = GetChapterIndex();
    CQuestProfile* pProfile = m_game.GetProfile();
    if (pProfile != nullptr && (bForce || !m_game.GetProgress().IsChapterRecorded())) {
        if (nIndex >= 0 && !pProfile->HasEarnedAchievement(601 + nIndex))
            m_game.UnlockAchievement(601 + nIndex);
        if (!pProfile->m_bReplay && nIndex == 4 && !pProfile->HasEarnedAchievement(701))
            m_game.UnlockAchievement(701);
    }
    if (pProfile != nullptr) {
        const std::vector<int32_t>& order = m_game.GetGameApplication()->GetChapterOrder();
        if (!pProfile->m_bReplay) {
            pProfile->m_bChapterSaved = false;
            pProfile->MarkChapterDone(order, m_game.GetChapterId());
            if (nIndex + 1 < static_cast<int32_t>(order.size()))
                pProfile->m_nStoryChapterSlot = nIndex + 1;
            if (nIndex + 1 > 4) {
                pProfile->m_bFinalChapter = true;
                pProfile->m_bBonus = true;
            }
            pProfile->m_storySave.Reset();
        } else {
            if (m_game.GetEnvironment().AreAchievementsEnabled() && m_game.GetChapterId() == 5)
                pProfile->MarkChapterDone(order, 5);
            const int32_t nSlot = pProfile->m_nReplayChapterSlot;
            if (nSlot >= 0 && nSlot < CQuestProfile::kChapterCount)
                pProfile->m_replaySaves[static_cast<size_t>(nSlot)].Reset();
        }
        // The finished chapter goes to disk now: a failure or a kill before the next state (whose load may throw on
        // content it misses) would otherwise lose it with everything since the last save.
        if (m_game.GetGameApplication() != nullptr)
            m_game.GetGameApplication()->SaveConfig();
    }
    // The recorded chapter is over: the save on leaving writes no state of it, so the next chapter starts fresh
    // instead of reading this one's objects.
    m_game.GetProgress().MarkChapterRecorded();
    m_game.GetHud().SetInputBlocked(true);
}

void CPartChapterRecord::UpdateChapterEnd()
{
    const bool bBlockingScene =
        m_game.GetWindows().GetScenePlayer() && m_game.GetWindows().GetScenePlayer()->IsScenePlaying(true);
    const bool bDue =
        m_game.GetProgress().IsChapterDone() && !m_game.GetProgress().IsChapterRecorded() && !bBlockingScene;
    if (bDue && m_game.GetEnvironment().AreAchievementsEnabled()) {
        if (m_game.GetDialogs().IsHiddenResultOpen())
            return;
        if (m_game.GetHud().GetAchievementsView() && !m_game.GetHud().GetAchievementsView()->GetPending().empty()) {
            m_game.GetHud().GetAchievementsView()->ClearPending();
            return;
        }
    }
    if (bDue)
        CompleteChapterProgress(false);
    if (m_game.GetProgress().IsChapterRecorded() && !m_game.GetDialogs().IsHiddenResultOpen() &&
        !m_game.GetFades().GetChapterEndFade() && m_game.GetClocks().GetUiTweens())
        m_game.GetFades().SetChapterEndFade(Engine::CRefPtr<Engine::CTweenFloatAccelDecel>(
            new Engine::CTweenFloatAccelDecel(Engine::CRefPtr<Engine::CTweenNode>(m_game.GetClocks().GetUiTweens()),
                                              0.0f, 1.0f, 0.0, kEndTweenSeconds, 1.0, 1.0)));
}

void CPartChapterRecord::UpdateReviewPrompt()
{
    CQuestProfile* pProfile = m_game.GetProfile();
    if (!m_game.GetEnvironment().AreAchievementsEnabled() || pProfile == nullptr)
        return;
    bool bWanted = m_game.GetProgress().IsChapterDone() && !m_game.GetProgress().IsChapterRecorded();
    if (pProfile->m_nStoryChapterSlot == 0)
        bWanted = pProfile->m_bReviewRequested;
    if (!bWanted)
        return;
    if ((m_game.GetWindows().GetScenePlayer() && m_game.GetWindows().GetScenePlayer()->IsScenePlaying(true)) ||
        m_game.GetTransition().IsRunning() || m_game.GetFades().GetEndFade() ||
        m_game.GetDialogs().IsHiddenResultOpen())
        return;
    if (pProfile->m_nReviewState != -1 && pProfile->m_nReviewState != 1)
        return;
    pProfile->m_bReviewRequested = false;
    if (m_game.GetEnvironment().IsAutoPlayActive())
        m_game.GetProgress().MarkReviewAsked();
    if (m_game.GetProgress().IsReviewAsked())
        return;
    m_game.GetProgress().MarkReviewAsked();

    Engine::CLocaleManager& locale = m_game.GetEnvironment().GetLocaleManager();
    const Engine::CString title = locale.FindString("WINDOW_TITLE");
    // The text comes from content: its one "%s" takes the title, and nothing else in it is read as a value.
    const Engine::CString text = Engine::FormatChecked(locale.FindString("REVIEW_POST_TEXT").CStr(), {title.CStr()});
    const std::vector<Engine::CString> buttons = {locale.FindString("REVIEW_POST_NEXT_TIME"),
                                                  locale.FindString("REVIEW_POST_YES")};
    if (m_game.GetGameApplication()->ShowMessageBox(title, text, buttons) == 1) {
        pProfile->m_nReviewState = 0;
        m_game.GetInteraction().SaveProgress();
        m_game.GetGameApplication()->OpenLink(kStorePageAddress);
    } else {
        pProfile->m_nReviewState = 1;
    }
}

void CPartChapterRecord::SerializeControllers(CArchive& archive, LogicSDK::CLogicDocument& document)
{
    using Filter = bool (*)(const LogicSDK::CLogicIterator&);
    const Filter passes[] = {IsActionObjectBlockAt, IsActionBlockAt, IsSummatorBlockAt, IsMemoryBlockAt};
    for (Filter pTakes : passes) {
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

void CPartChapterRecord::SerializeState(CArchive& archive, uint32_t nVersion)
{
    const bool bWriting = archive.IsWriting();
    const bool bAchievements = m_game.GetEnvironment().AreAchievementsEnabled();

    if (m_game.GetWindows().GetInventory())
        m_game.GetWindows().GetInventory()->Serialize(archive, nVersion);
    if (m_game.GetWindows().GetChapterMap())
        m_game.GetWindows().GetChapterMap()->Serialize(archive);
    if (m_game.GetWindows().GetTutorial())
        m_game.GetWindows().GetTutorial()->Serialize(archive);
    if (m_game.GetMusicPlaylist()) {
        uint32_t nItem = static_cast<uint32_t>(m_game.GetMusicPlaylist()->GetItemIndex());
        uint32_t nTrack = static_cast<uint32_t>(m_game.GetMusicPlaylist()->GetTrackIndex());
        SerializeUInt32(archive, nItem);
        SerializeUInt32(archive, nTrack);
        if (!bWriting) {
            const auto& items = m_game.GetMusicPlaylist()->GetItems();
            // An empty playlist (or an item without tracks) stands at 0.
            if (nItem >= std::max<size_t>(items.size(), 1))
                ThrowBadSavedIndex(nItem);
            const size_t nTracks = items.empty() ? 0 : items[nItem].m_tracks.size();
            if (nTrack >= std::max<size_t>(nTracks, 1))
                ThrowBadSavedIndex(nTrack);
            m_game.GetMusicPlaylist()->RestorePosition(static_cast<int32_t>(nItem), static_cast<int32_t>(nTrack));
        }
    }
    bool bMapDisabled = m_game.GetPending().IsMapDisabled();
    SerializeBool(archive, bMapDisabled);
    m_game.GetPending().SetMapDisabled(bMapDisabled);
    double fPlayTime = m_game.GetProgress().GetPlayTime();
    SerializeDouble(archive, fPlayTime);
    m_game.GetProgress().RestorePlayTime(fPlayTime);

    int32_t anHintPresses[4] = {m_game.GetHints().GetLocationPresses(), m_game.GetHints().GetHOPresses(),
                                m_game.GetHints().GetBookPresses(), m_game.GetHints().GetMapPresses()};
    for (int32_t& nPresses : anHintPresses)
        SerializeInt32(archive, nPresses);
    m_game.GetHints().SetPresses(anHintPresses[0], anHintPresses[1]);
    m_game.GetHints().SetBookAndMapPresses(anHintPresses[2], anHintPresses[3]);
    SChapterCounts counts = m_game.GetProgress().GetCounts();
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
    if (bAchievements) {
        int32_t nFindStreak = m_game.GetInput().GetFindStreak();
        SerializeInt32(archive, nFindStreak);
        m_game.GetInput().RestoreFindStreak(nFindStreak);
        SerializeInt32(archive, counts.nHOWithoutHints);
        SerializeInt32(archive, counts.nCrystalsFound);
    }
    m_game.GetProgress().RestoreCounts(counts);

    if (bWriting) {
        archive.WriteUInt32(static_cast<uint32_t>(m_game.GetChapter().GetPlayedScenes().size()));
        for (const SPlayedScene& scene : m_game.GetChapter().GetPlayedScenes()) {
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
        m_game.GetChapter().AppendPlayedScenes(scenes);
        RestorePlayedScenes();
    }
    if (bAchievements && m_game.GetHud().GetAchievementsView())
        m_game.GetHud().GetAchievementsView()->Serialize(archive);

    SerializeControllers(archive, m_game.GetChapter().GetChapterDocument() != nullptr
                                      ? *m_game.GetChapter().GetChapterDocument()
                                      : m_game.GetChapter().GetChapterLogic());
    for (const auto& pDocument : m_game.GetChapter().GetHOLogic())
        SerializeControllers(archive, *pDocument);
    for (CQuestObject* pObject : m_game.GetChapter().GetQuestObjectsInBlockOrder())
        pObject->Serialize(archive);
    for (CQuestLocationController* pLocation : m_game.GetChapter().GetLocations())
        pLocation->Serialize(archive);
    if (m_game.GetWindows().GetNotebook())
        m_game.GetWindows().GetNotebook()->Serialize(archive);

    const int32_t nLocation = SerializeIndex(archive, m_game.GetChapter().GetLocationIndex(m_game.GetCurrentLocation()),
                                             static_cast<int32_t>(m_game.GetChapter().GetLocations().size()));
    if (!bWriting)
        RestoreCurrentLocation(nLocation);
    for (CPartInput::EFailMessage kind :
         {CPartInput::EFailMessage::IncorrectUse, CPartInput::EFailMessage::IncorrectClick}) {
        int32_t nPrevious = m_game.GetInput().GetPreviousMessage(kind);
        SerializeInt32(archive, nPrevious);
        m_game.GetInput().SetPreviousMessage(kind, nPrevious);
    }
    float fHintCharge = m_game.GetHints().GetCharge();
    SerializeFloat(archive, fHintCharge);
    m_game.GetHints().SetCharge(fHintCharge);

    const LogicSDK::CLogicDocument& chapter = ChapterDocument();
    // The message whose character dialog is open waits for its click. One the record cannot name was answered by
    // the settle before the save (CPartDialogSteps::CloseMessageNow).
    int32_t nMessage = bWriting ? GetWaitingMessageIndex() : -1;
    const int32_t nTopBlocks = chapter.GetLayerCount() > 0 ? chapter.GetLayer(0)->GetBlockCount() : 0;
    nMessage = SerializeIndex(archive, nMessage, nTopBlocks);
    if (!bWriting)
        RestoreWaitingMessage(nMessage);
}

const LogicSDK::CLogicDocument& CPartChapterRecord::ChapterDocument() const
{
    return m_game.GetChapter().GetChapterDocument() != nullptr ? *m_game.GetChapter().GetChapterDocument()
                                                               : m_game.GetChapter().GetChapterLogic();
}

int32_t CPartChapterRecord::GetWaitingMessageIndex() const
{
    const CQuestMessageController* pWaiting = m_game.GetMessages().GetController();
    if (pWaiting == nullptr || pWaiting->GetBlock() == nullptr)
        return -1;
    const LogicSDK::CLogicDocument& chapter = ChapterDocument();
    if (&pWaiting->GetBlock()->GetDocument() != &chapter)
        return -1;
    return IndexInTopLayer(chapter, pWaiting->GetBlock());
}

bool CPartChapterRecord::CanRestoreWaitingMessage() const
{
    return m_game.GetMessages().GetController() == nullptr || GetWaitingMessageIndex() >= 0;
}

void CPartChapterRecord::RestorePlayedScenes()
{
    for (const SPlayedScene& scene : m_game.GetChapter().GetPlayedScenes()) {
        // The writer always joins the place file and the scene with ':'; a key without one names no scene.
        const int32_t nColon = scene.key.Find(":");
        if (nColon < 0 || !m_game.GetResources().GetPlaceFiles())
            continue;
        const Engine::CString placeName = scene.key.Mid(0, nColon);
        const Engine::CString sceneName = scene.key.Mid(nColon + 1, scene.key.GetLength() - nColon - 1);
        Engine::CRefPtr<PlaceSDK::CPlaceFile> pPlace = m_game.GetResources().GetPlaceFiles()->GetPlaceFile(placeName);
        CQuestLocationController* pLocation = m_game.GetChapter().FindLocationByPlace(pPlace.Get());
        if (pLocation == nullptr)
            continue;
        pLocation->GetScenePlayer().SetSceneToEnd(sceneName, *pPlace, scene.interval);
    }
}

void CPartChapterRecord::RestoreCurrentLocation(int32_t nIndex)
{
    if (nIndex < 0)
        return;
    CQuestLocationController* pLocation = m_game.GetChapter().GetLocations()[static_cast<size_t>(nIndex)];
    CPartGame::SLocationChange options;
    options.bInstant = true;
    m_game.GetLocationHost().ChangeLocation(pLocation, options);
    if (pLocation->IsWon()) {
        m_game.GetDialogs().SetLocationCompletePending(true);
        m_game.GetDialogs().SetLocationCompleteDelay(0.0);
    }
}

void CPartChapterRecord::RestoreWaitingMessage(int32_t nIndex)
{
    if (nIndex < 0)
        return;
    LogicSDK::CLogicDocument& chapter = m_game.GetChapter().GetChapterDocument() != nullptr
                                            ? *m_game.GetChapter().GetChapterDocument()
                                            : m_game.GetChapter().GetChapterLogic();
    CLogicBlock* pBlock = chapter.GetLayer(0)->GetBlock(nIndex);
    auto* pMessage = Engine::DynamicCast<CQuestMessageController>(m_game.FindControllerByBlock(pBlock));
    // Only a message waits for its dialog; any other block at that place is not this chapter's record.
    if (pMessage == nullptr)
        ThrowBadSavedIndex(nIndex);
    pMessage->Activate(CLogicActivation());
    m_game.GetMessages().SetMessagePersons(1);
}

void CPartChapterRecord::AfterStateLoad(bool bLoaded)
{
    m_game.GetProgress().SetStateLoaded(bLoaded);
    m_game.GetNavigation().StartChapter(bLoaded);
}

int32_t CPartChapterRecord::GetChapterIndex() const
{
    const int32_t nOrdinal = m_game.GetChapterOrdinal();
    return nOrdinal > 0 ? nOrdinal - 1 : -1;
}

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
    const auto average = [](double fTotal, int64_t nCount) { return nCount != 0 ? fTotal / nCount : 0.0; };

    count("CHAPTER%i_TOTAL_HINT_PRESSED_TIMES_IN_GAME", static_cast<uint32_t>(m_game.GetHints().GetLocationPresses()));
    count("CHAPTER%i_TOTAL_HINT_PRESSED_TIMES_IN_HO", static_cast<uint32_t>(m_game.GetHints().GetHOPresses()));
    count("CHAPTER%i_BOOK_PRESSED_TIMES", static_cast<uint32_t>(m_game.GetHints().GetBookPresses()));
    count("CHAPTER%i_MAP_PRESSED_TIMES", static_cast<uint32_t>(m_game.GetHints().GetMapPresses()));
    const SChapterCounts& counts = m_game.GetProgress().GetCounts();
    count("CHAPTER%i_INCORRECT_CLICK_COUNT", counts.nIncorrectClicks);
    count("CHAPTER%i_INCORRECT_USE_COUNT", counts.nIncorrectUses);
    time("CHAPTER%i_PLAY_TIME", m_game.GetProgress().GetPlayTime());
    count("CHAPTER%i_TOTAL_EMPTY_CLICKS_IN_GAME", counts.nEmptyClicksInLocations);
    count("CHAPTER%i_TOTAL_EMPTY_CLICKS_IN_HO", counts.nEmptyClicksInHO);
    count("CHAPTER%i_TOTAL_CURSOR_FREEZ_IN_HO", counts.nCursorFreezesInHO);
    time("CHAPTER%i_AVG_HO_TIME", average(counts.fHOTime, counts.nHOScenes));
    count("CHAPTER%i_TOTAL_MINIGAME_SKIP", static_cast<uint32_t>(counts.nMiniGamesSkipped));
    count("CHAPTER%i_TOTAL_MINIGAME_WIN", static_cast<uint32_t>(counts.nMiniGamesWon));
    time("CHAPTER%i_MAX_MINIGAME_WIN_TIME", counts.fLongestWonMiniGame);
    time("CHAPTER%i_MAX_MINIGAME_SKIP_TIME", counts.fLongestSkippedMiniGame);
    time("CHAPTER%i_AVG_MINIGAME_TIME",
         average(counts.fMiniGameTime, int64_t{counts.nMiniGamesSkipped} + int64_t{counts.nMiniGamesWon}));
    time("CHAPTER%i_AVG_WIN_MINIGAME_TIME", average(counts.fWonMiniGameTime, counts.nMiniGamesWon));
}
