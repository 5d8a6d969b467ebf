// The chapter's state inside the player's progress: one plain sequence of archive transfers, the same routine for
// both directions. Nothing here creates objects; a restore fills state into the objects the chapter load made, so a
// record from another chapter (or another version of it) must be refused before it indexes anything.

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "game/dialogs/ChapterMap.h"
#include "game/dialogs/Notebook.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/achievements/Achievements.h"
#include "game/logic/QuestControllers.h"
#include "game/part/LogicWalks.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"


using LogicSDK::CLogicBlock;

namespace {

// Saves and restores a chapter by walking its live objects in a fixed order. SerializeState reads
// a value into a local, passes it through the archive and sets it again, which changes nothing on
// a save and brings in the stored value on a restore. Values carry no names in the record, so the
// order of these steps is its format. SerializeControllers does the same for the controllers of a
// document's blocks. The Restore methods rebuild what takes more than setting a value: played
// scenes, the current location and the waiting message.
[[noreturn]] void ThrowBadSavedIndex(int64_t nIndex)
{
    throw Engine::CException("CPartGame::SerializeState(...) : FAILED : Bad saved index %d",
                             static_cast<int32_t>(nIndex));
}

// A position in a list of nCount entries, or -1; anything else was not written by this chapter.
int32_t SerializeIndex(CArchive& archive, int32_t nIndex, int32_t nCount)
{
    SerializeInt32(archive, nIndex);
    // The range is tested on reading only. With 5 entries, -1 to 4 pass and 5 throws; with an
    // empty list nothing but -1 passes.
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

// Makes four passes over the document, one for each kind of block, so the record groups
// controllers by kind and, within a kind, by the order of the walk. No count or block name is
// stored: a save and its restore have to meet the same blocks in the same order, and reordering
// the passes changes the format.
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
            // Counts the controllers of this pass; its one use is to tell in the exception how far
            // the walk came.
            ++nTaken;
        }
    }
}

// The inventory, the map, the tutorial, the playlist and the notebook take up room in the record
// only while they exist, and the achievement values only while achievements are enabled. A restore
// therefore needs the same set that was there at the save, or later values are read from the wrong
// place.
void CPartChapterRecord::SerializeState(CArchive& archive, uint32_t nVersion)
{
    const bool bWriting = archive.IsWriting();
    const bool bAchievements = m_game.GetEnvironment().AreAchievementsEnabled();

    if (m_game.m_windows.GetInventory())
        m_game.m_windows.GetInventory()->Serialize(archive, nVersion);
    if (m_game.m_windows.GetChapterMap())
        m_game.m_windows.GetChapterMap()->Serialize(archive);
    if (m_game.m_windows.GetTutorial())
        m_game.m_windows.GetTutorial()->Serialize(archive);
    if (m_game.m_pPlaylist) {
        // Kept unsigned so that one upper test covers both ends: a stored -1 reads as a huge
        // number and is refused like any other position past the end.
        uint32_t nItem = static_cast<uint32_t>(m_game.m_pPlaylist->GetItemIndex());
        uint32_t nTrack = static_cast<uint32_t>(m_game.m_pPlaylist->GetTrackIndex());
        SerializeUInt32(archive, nItem);
        SerializeUInt32(archive, nTrack);
        if (!bWriting) {
            const auto& items = m_game.m_pPlaylist->GetItems();
            // An empty playlist (or an item without tracks) stands at 0.
            if (nItem >= std::max<size_t>(items.size(), 1))
                ThrowBadSavedIndex(nItem);
            // nItem has passed its test by now, so the lookup stays inside the list; an empty list
            // is not indexed at all.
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
    for (int32_t& nPresses : anHintPresses)
        SerializeInt32(archive, nPresses);
    m_game.m_hints.SetPresses(anHintPresses[0], anHintPresses[1]);
    m_game.m_hints.SetBookAndMapPresses(anHintPresses[2], anHintPresses[3]);
    // This is a copy. The transfers below work on it, the achievement fields join in when enabled,
    // and RestoreCounts puts it back in one piece.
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
        // Played scenes are put at their end before the controllers, quest objects and locations
        // read their state, so what those restore is laid over the finished scenes and not the
        // other way round.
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
    // The position in the list is all that pairs a stored state with its object, so the list must
    // come out in the same order at every load of the chapter.
    for (CQuestObject* pObject : m_game.m_chapter.GetQuestObjectsInBlockOrder())
        pObject->Serialize(archive);
    for (CQuestLocationController* pLocation : m_game.m_chapter.GetLocations())
        pLocation->Serialize(archive);
    if (m_game.m_windows.GetNotebook())
        m_game.m_windows.GetNotebook()->Serialize(archive);

    const int32_t nLocation =
        SerializeIndex(archive, m_game.m_chapter.GetLocationIndex(m_game.m_chapter.GetCurrentLocation()),
                       static_cast<int32_t>(m_game.m_chapter.GetLocations().size()));
    // Has to follow the locations' own transfer, because RestoreCurrentLocation asks the location
    // whether it is won.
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
    // A document without layers counts as 0 blocks, so only -1 can pass. RestoreWaitingMessage
    // relies on this when it takes layer 0 without a test of its own.
    const int32_t nTopBlocks = chapter.GetLayerCount() > 0 ? chapter.GetLayer(0)->GetBlockCount() : 0;
    nMessage = SerializeIndex(archive, nMessage, nTopBlocks);
    if (!bWriting)
        RestoreWaitingMessage(nMessage);
}

// A loaded chapter document takes precedence over the chapter logic. Message positions have to be
// taken and looked up in the same document, so the choice here must agree with the one in
// RestoreWaitingMessage.
const LogicSDK::CLogicDocument& CPartChapterRecord::ChapterDocument() const
{
    return m_game.m_chapter.GetChapterDocument() != nullptr ? *m_game.m_chapter.GetChapterDocument()
                                                            : m_game.m_chapter.GetChapterLogic();
}

// Gives -1 both when no message waits and when the waiting one lies in another document or outside
// the top layer. CanRestoreWaitingMessage tells these cases apart.
int32_t CPartChapterRecord::GetWaitingMessageIndex() const
{
    const CQuestMessageController* pWaiting = m_game.m_messages.GetController();
    if (pWaiting == nullptr || pWaiting->GetBlock() == nullptr)
        return -1;
    const LogicSDK::CLogicDocument& chapter = ChapterDocument();
    if (&pWaiting->GetBlock()->GetDocument() != &chapter)
        return -1;
    return IndexInTopLayer(chapter, pWaiting->GetBlock());
}

// True also when nothing waits; false means that a message is open whose position the record
// cannot hold.
bool CPartChapterRecord::CanRestoreWaitingMessage() const
{
    return m_game.m_messages.GetController() == nullptr || GetWaitingMessageIndex() >= 0;
}

void CPartChapterRecord::RestorePlayedScenes()
{
    for (const SPlayedScene& scene : m_game.m_chapter.GetPlayedScenes()) {
        // The writer always joins the place file and the scene with ':'; a key without one names no scene.
        const int32_t nColon = scene.key.Find(":");
        if (nColon < 0 || !m_game.m_resources.GetPlaceFiles())
            continue;
        // Splits the key at the colon: in "hall:door" it stands at 4, so the place is the first 4
        // characters, "hall", and the scene is the 9 - 4 - 1 = 4 characters from position 5,
        // "door".
        const Engine::CString placeName = scene.key.Mid(0, nColon);
        const Engine::CString sceneName = scene.key.Mid(nColon + 1, scene.key.GetLength() - nColon - 1);
        Engine::CRefPtr<PlaceSDK::CPlaceFile> pPlace = m_game.m_resources.GetPlaceFiles()->GetPlaceFile(placeName);
        CQuestLocationController* pLocation = m_game.m_chapter.FindLocationByPlace(pPlace.Get());
        if (pLocation == nullptr)
            continue;
        pLocation->GetScenePlayer().SetSceneToEnd(sceneName, *pPlace, scene.interval);
    }
}

// Expects an index already checked against the location list; -1 means there was no current
// location and leaves things as they are.
void CPartChapterRecord::RestoreCurrentLocation(int32_t nIndex)
{
    if (nIndex < 0)
        return;
    CQuestLocationController* pLocation = m_game.m_chapter.GetLocations()[static_cast<size_t>(nIndex)];
    CPartGame::SLocationChange options;
    options.bInstant = true;
    m_game.GetLocationHost().ChangeLocation(pLocation, options);
    // The pending completion is not in the record, so for a won location it is set up again here,
    // with no delay.
    if (pLocation->IsWon()) {
        m_game.m_dialogs.SetLocationCompletePending(true);
        m_game.m_dialogs.SetLocationCompleteDelay(0.0);
    }
}

void CPartChapterRecord::RestoreWaitingMessage(int32_t nIndex)
{
    if (nIndex < 0)
        return;
    LogicSDK::CLogicDocument& chapter = m_game.m_chapter.GetChapterDocument() != nullptr
                                            ? *m_game.m_chapter.GetChapterDocument()
                                            : m_game.m_chapter.GetChapterLogic();
    CLogicBlock* pBlock = chapter.GetLayer(0)->GetBlock(nIndex);
    auto* pMessage = Engine::DynamicCast<CQuestMessageController>(m_game.FindControllerByBlock(pBlock));
    // Only a message waits for its dialog; any other block at that place is not this chapter's record.
    if (pMessage == nullptr)
        ThrowBadSavedIndex(nIndex);
    // The record holds just the message's position, so the message is brought back by activating
    // its controller anew.
    pMessage->Activate(CLogicActivation());
    m_game.m_messages.SetMessagePersons(1);
}
