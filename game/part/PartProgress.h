#pragma once
// How the chapter is being left (the application's result, the continue, saving and quit requests, whether the
// chapter runs and its state was loaded), the chapter's flags, its play time and the counts its statistics report
// and its record keeps, and where its end stands (done, recorded, the review asked).

#include <algorithm>
#include <cstdint>
#include <utility>

// The chapter's counts: what the statistics report and the chapter record keeps. The mini-game win counter and the
// hidden-object-without-hints counter start from the profile's carried values.
struct SChapterCounts {
    uint32_t nEmptyClicksInLocations = 0;
    uint32_t nEmptyClicksInHO = 0;
    uint32_t nCursorFreezesInHO = 0;
    uint32_t nIncorrectClicks = 0;
    uint32_t nIncorrectUses = 0;
    int32_t nMiniGamesSkipped = 0;
    int32_t nMiniGamesWon = 0;
    // Hidden-object scenes done and their time.
    int32_t nHOScenes = 0;
    double fHOTime = 0.0;
    double fLongestWonMiniGame = 0.0;
    double fLongestSkippedMiniGame = 0.0;
    // Play time of the chapter's mini-games, won or skipped, and of the won ones.
    double fMiniGameTime = 0.0;
    double fWonMiniGameTime = 0.0;
    // Achievements' progress: hidden-object scenes done without a hint, crystals found.
    int32_t nHOWithoutHints = 0;
    int32_t nCrystalsFound = 0;
};

class CPartProgress {
public:
    // --- How the chapter is being left ---
    // 0 while the chapter plays; 1 after the chapter-end fade, 2 after the exit fade.
    int32_t GetResult() const { return m_nResult; }
    void SetResult(int32_t nResult) { m_nResult = nResult; }
    // The application asks the chapter to continue: both continue flags are set.
    void SetContinueFlags() { m_bContinue1 = m_bContinue2 = true; }
    bool GetContinueFlag(int32_t nIndex) const { return nIndex == 0 ? m_bContinue1 : m_bContinue2; }
    bool IsSaveBlocked() const { return m_bSaveBlocked; }
    bool GetDoNotSave(int32_t nIndex) const { return nIndex == 0 ? m_bDoNotSave1 : m_bDoNotSave2; }
    // The chapter runs from its start until it is recorded; a save on leaving writes its state only while it runs.
    bool IsChapterRunning() const { return m_bChapterRunning; }
    void SetChapterRunning(bool bRunning) { m_bChapterRunning = bRunning; }
    // Whether the chapter started from a stored state.
    bool IsStateLoaded() const { return m_bStateLoaded; }
    void SetStateLoaded(bool bLoaded) { m_bStateLoaded = bLoaded; }
    // The debug quit key asked the game to close.
    void RequestQuit() { m_bQuit = true; }
    bool IsQuitRequested() const { return m_bQuit; }

    // --- The chapter's flags ---
    // Flags 1 to 7: the second is the map flag (never set: the chapter has no map), the fourth tells that
    // locations are named after the chapter list's file names; false for any other number.
    bool GetChapterFlag(int32_t nFlag) const
    {
        switch (nFlag) {
        case 1: return m_bChapterFlag1;
        case 2: return m_bHasMap;
        case 3: return m_bChapterFlag3;
        case 4: return m_bLocationsFromXml;
        case 5: return m_bChapterFlag5;
        case 6: return m_bChapterFlag6;
        case 7: return m_bChapterFlag7;
        default: return false;
        }
    }
    bool HasMap() const { return m_bHasMap; }
    bool AreLocationsFromXml() const { return m_bLocationsFromXml; }
    void SetLocationsFromXml(bool bFromXml) { m_bLocationsFromXml = bFromXml; }

    // --- Play time ---
    double GetPlayTime() const { return m_fPlayTime; }
    void AddPlayTime(double fSeconds) { m_fPlayTime += fSeconds; }
    // The chapter record puts back the time it kept.
    void RestorePlayTime(double fSeconds) { m_fPlayTime = fSeconds; }

    // --- The counts ---
    const SChapterCounts& GetCounts() const { return m_counts; }
    // The chapter record (and the profile's carried counters at the start) put back the counts they kept.
    void RestoreCounts(const SChapterCounts& counts) { m_counts = counts; }
    void CountEmptyClick(bool bHiddenObjectScene)
    {
        ++(bHiddenObjectScene ? m_counts.nEmptyClicksInHO : m_counts.nEmptyClicksInLocations);
    }
    void CountCursorFreezeInHO() { ++m_counts.nCursorFreezesInHO; }
    void CountIncorrectClick() { ++m_counts.nIncorrectClicks; }
    void CountIncorrectUse() { ++m_counts.nIncorrectUses; }
    // A mini-game ended after the seconds: skipped, or won (counted as a win unless bCountWin is false); the new
    // win count.
    int32_t CountMiniGame(bool bSkipped, double fSeconds, bool bCountWin)
    {
        m_counts.fMiniGameTime += fSeconds;
        if (bSkipped) {
            ++m_counts.nMiniGamesSkipped;
            m_counts.fLongestSkippedMiniGame = std::max(m_counts.fLongestSkippedMiniGame, fSeconds);
            return m_counts.nMiniGamesWon;
        }
        m_counts.fWonMiniGameTime += fSeconds;
        m_counts.fLongestWonMiniGame = std::max(m_counts.fLongestWonMiniGame, fSeconds);
        if (bCountWin)
            ++m_counts.nMiniGamesWon;
        return m_counts.nMiniGamesWon;
    }
    // A hidden-object scene is done (without a location of its own it adds no time); the new count of scenes done
    // without a hint.
    int32_t CountHiddenObjectScene(bool bHasLocation, double fSeconds, bool bWithoutHints)
    {
        ++m_counts.nHOScenes;
        if (bHasLocation) {
            m_counts.fHOTime += fSeconds;
            if (bWithoutHints)
                ++m_counts.nHOWithoutHints;
        }
        return m_counts.nHOWithoutHints;
    }
    // A crystal was found; the new count.
    int32_t CountCrystalFound() { return ++m_counts.nCrystalsFound; }

    // --- The chapter's end ---
    bool IsChapterDone() const { return m_bChapterDone; }
    // Whether the chapter was done before.
    bool SetChapterDone(bool bDone) { return std::exchange(m_bChapterDone, bDone); }
    // The chapter is recorded in the profile: it no longer runs.
    bool IsChapterRecorded() const { return m_bChapterRecorded; }
    void MarkChapterRecorded()
    {
        m_bChapterRecorded = true;
        m_bChapterRunning = false;
    }
    // The review prompt came once.
    bool IsReviewAsked() const { return m_bReviewAsked; }
    void MarkReviewAsked() { m_bReviewAsked = true; }

private:
    int32_t m_nResult = 0;
    bool m_bContinue1 = false;
    bool m_bContinue2 = false;
    bool m_bSaveBlocked = false;
    bool m_bChapterRunning = false;
    bool m_bDoNotSave1 = false;
    bool m_bDoNotSave2 = false;
    bool m_bStateLoaded = false;
    bool m_bQuit = false;
    bool m_bChapterFlag1 = true;
    bool m_bHasMap = false;
    bool m_bChapterFlag3 = true;
    bool m_bLocationsFromXml = true;
    bool m_bChapterFlag5 = false;
    bool m_bChapterFlag6 = true;
    bool m_bChapterFlag7 = true;
    double m_fPlayTime = 0.0;
    SChapterCounts m_counts;
    bool m_bChapterDone = false;
    bool m_bChapterRecorded = false;
    bool m_bReviewAsked = false;
};
