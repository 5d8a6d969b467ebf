// The chapter's counts as survey lines, and the chapter-done flag with the achievements it unlocks.

#include "engine/app/GameApplication.h"
#include "engine/core/Logger.h"
#include "game/part/PartGame.h"

#include <algorithm>

// Turns a chapter's counters into survey lines in the log, and marks the chapter as done together
// with the achievements that this unlocks. The survey keys carry the chapter ordinal as it is,
// while the achievement numbers build on the zero-based index from GetChapterIndex, which is -1
// when the ordinal is not positive. OnChapterEnd logs the total play time only while the chapter
// is not yet done, so it has to read that flag before SetChapterDone sets it.
int32_t CPartChapterRecord::GetChapterIndex() const
{
    const int32_t nOrdinal = m_game.GetChapterOrdinal();
    return nOrdinal > 0 ? nOrdinal - 1 : -1;
}

CQuestProfile* CPartGame::GetProfile() const
{
    return m_pGameApp != nullptr ? m_pGameApp->GetProfileObject() : nullptr;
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
    // Gives 0 when nothing was counted, so the division is skipped: 90 seconds over 3 scenes give
    // 30, over 0 scenes 0.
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
    // Skipped and won games share one average. Both counts are widened to 64 bits before they are
    // added, so the sum cannot overflow 32 bits.
    time("CHAPTER%i_AVG_MINIGAME_TIME",
         average(counts.fMiniGameTime, int64_t{counts.nMiniGamesSkipped} + int64_t{counts.nMiniGamesWon}));
    time("CHAPTER%i_AVG_WIN_MINIGAME_TIME", average(counts.fWonMiniGameTime, counts.nMiniGamesWon));
}

void CPartConnectors::OnChapterEnd()
{
    if (!m_game.m_progress.IsChapterDone())
        Engine::CLogger::GetInstance().SurveyFloat(
            Engine::CString::Format("CHAPTER%i_DONE_TOTAL_PLAY_TIME", m_game.GetChapterOrdinal()).CStr(),
            static_cast<float>(m_game.m_progress.GetPlayTime()));
    m_game.SetChapterDone(true);
}

void CPartGame::SetChapterDone(bool bDone)
{
    // The flag is stored before the early return below, so the chapter counts as done even without
    // a profile or with achievements off. The returned earlier state is what tells a fresh
    // completion from a repeated call.
    const bool bWasDone = m_progress.SetChapterDone(bDone);
    CQuestProfile* pProfile = GetProfile();
    if (!GetEnvironment().AreAchievementsEnabled() || pProfile == nullptr)
        return;
    const int32_t nIndex = m_record.GetChapterIndex();
    // Each chapter has its own number: index 0 gives 601, index 4 gives 605. An index of -1 is
    // refused because it would give 600.
    if (!bWasDone && bDone && nIndex >= 0 && !pProfile->HasEarnedAchievement(601 + nIndex))
        UnlockAchievement(601 + nIndex);
    if (!pProfile->m_bReplay && nIndex == 4 && !pProfile->HasEarnedAchievement(701))
        UnlockAchievement(701);
}
