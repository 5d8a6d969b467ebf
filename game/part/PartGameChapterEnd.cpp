// The end of a chapter: it is recorded in the profile, its achievements are unlocked, the review prompt may come
// once, and the end tween leads out of the chapter.

#include "engine/app/GameApplication.h"
#include "engine/core/CheckedFormat.h"
#include "engine/core/LocaleManager.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/achievements/Achievements.h"
#include "game/part/PartGame.h"

namespace {

// The game's page in the online store; the review prompt's "yes" opens it.
constexpr const char* kStorePageAddress = "https://www.quorvelgames.com/games/gloam-tides";

constexpr double kEndTweenSeconds = 2.0;

}  // namespace

void CPartChapterRecord::CompleteChapterProgress(bool bForce)
{
    const int32_t nIndex = GetChapterIndex();
    CQuestProfile* pProfile = m_game.GetProfile();
    if (pProfile != nullptr && (bForce || !m_game.m_progress.IsChapterRecorded())) {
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
            if (nIndex + 1 < static_cast<int32_t>(order.size()))
                pProfile->m_nStoryChapterSlot = nIndex + 1;
            if (nIndex + 1 > 4) {
                pProfile->m_bFinalChapter = true;
                pProfile->m_bBonus = true;
            }
            pProfile->m_storySave.Reset();
        } else {
            if (m_game.GetEnvironment().AreAchievementsEnabled() && m_game.m_nChapterId == 5)
                pProfile->MarkChapterDone(order, 5);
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

void CPartChapterRecord::UpdateChapterEnd()
{
    const bool bBlockingScene = m_game.m_windows.GetScenePlayer() && m_game.m_windows.GetScenePlayer()->IsScenePlaying(true);
    const bool bDue = m_game.m_progress.IsChapterDone() && !m_game.m_progress.IsChapterRecorded() && !bBlockingScene;
    if (bDue && m_game.GetEnvironment().AreAchievementsEnabled()) {
        if (m_game.m_dialogs.IsHiddenResultOpen())
            return;
        if (m_game.m_hud.GetAchievementsView() && !m_game.m_hud.GetAchievementsView()->GetPending().empty()) {
            m_game.m_hud.GetAchievementsView()->ClearPending();
            return;
        }
    }
    if (bDue)
        CompleteChapterProgress(false);
    if (m_game.m_progress.IsChapterRecorded() && !m_game.m_dialogs.IsHiddenResultOpen() &&
        !m_game.m_fades.GetChapterEndFade() && m_game.m_clocks.GetUiTweens())
        m_game.m_fades.SetChapterEndFade(Engine::CRefPtr<Engine::CTweenFloatAccelDecel>(
            new Engine::CTweenFloatAccelDecel(Engine::CRefPtr<Engine::CTweenNode>(m_game.m_clocks.GetUiTweens()), 0.0f,
                                              1.0f, 0.0, kEndTweenSeconds, 1.0, 1.0)));
}

void CPartChapterRecord::UpdateReviewPrompt()
{
    CQuestProfile* pProfile = m_game.GetProfile();
    if (!m_game.GetEnvironment().AreAchievementsEnabled() || pProfile == nullptr)
        return;
    bool bWanted = m_game.m_progress.IsChapterDone() && !m_game.m_progress.IsChapterRecorded();
    if (pProfile->m_nStoryChapterSlot == 0)
        bWanted = pProfile->m_bReviewRequested;
    if (!bWanted)
        return;
    if ((m_game.m_windows.GetScenePlayer() && m_game.m_windows.GetScenePlayer()->IsScenePlaying(true)) ||
        m_game.m_transition.IsRunning() || m_game.m_fades.GetEndFade() || m_game.m_dialogs.IsHiddenResultOpen())
        return;
    if (pProfile->m_nReviewState != -1 && pProfile->m_nReviewState != 1)
        return;
    pProfile->m_bReviewRequested = false;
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
    if (m_game.m_pGameApp->ShowMessageBox(title, text, buttons) == 1) {
        pProfile->m_nReviewState = 0;
        m_game.m_interaction.SaveProgress();
        m_game.m_pGameApp->OpenLink(kStorePageAddress);
    } else {
        pProfile->m_nReviewState = 1;
    }
}
