#pragma once
// The chapter's record and its end: the chapter's state inside the player's progress (written and read by one
// routine) and the steps that restore it, the start after the application's load, the chapter's counts as survey
// lines, the profile's record of a finished chapter, the end fade and the review prompt. It works on the game part
// it belongs to.

#include <cstdint>

class CArchive;

namespace LogicSDK {
class CLogicDocument;
}

class CPartGame;

class CPartChapterRecord {
public:
    explicit CPartChapterRecord(CPartGame& game) : m_game(game) {}
    CPartChapterRecord(const CPartChapterRecord&) = delete;
    CPartChapterRecord& operator=(const CPartChapterRecord&) = delete;

    // --- The chapter's state in the player's progress ---
    // Writes or reads the chapter's state: inventory, map, tutorial, playlist, counts, played scenes, controllers,
    // objects, locations, notebook, the current location and the waiting message. A read refuses an index this
    // chapter did not write ("CPartGame::SerializeState(...) : FAILED : Bad saved index %d"). (The game part's
    // SerializeState comes here.)
    void SerializeState(CArchive& archive, uint32_t nVersion);
    // The four passes over one logic document: action-object, action, summator and memory controllers.
    void SerializeControllers(CArchive& archive, LogicSDK::CLogicDocument& document);
    // Loading steps of the chapter record.
    void RestorePlayedScenes();
    void RestoreCurrentLocation(int32_t nIndex);
    void RestoreWaitingMessage(int32_t nIndex);
    // The message whose dialog waits for its click as the record names it: its block's position in the top layer of
    // the chapter logic; -1 when none waits or when it lies elsewhere (a hidden-object logic, a deeper layer), where
    // the record cannot name it.
    int32_t GetWaitingMessageIndex() const;
    // No message waits, or the record names the one that does.
    bool CanRestoreWaitingMessage() const;
    // After the application's load, with or without a restored record: the chapter starts. (The game part's
    // AfterStateLoad comes here.)
    void AfterStateLoad(bool bLoaded);

    // --- Statistics and the chapter end ---
    // The survey lines of the chapter's counts; written by the teardown.
    void ReportStatistics();
    // Records the chapter in the profile (force: even when already recorded).
    void CompleteChapterProgress(bool bForce);
    // Each frame: records the finished chapter and starts the end fade; asks once for a review.
    void UpdateChapterEnd();
    void UpdateReviewPrompt();
    // The 0-based position of the chapter in the application's chapter order, -1 when absent.
    int32_t GetChapterIndex() const;

private:
    // The chapter logic the record's indices count in.
    const LogicSDK::CLogicDocument& ChapterDocument() const;

    CPartGame& m_game;
};
