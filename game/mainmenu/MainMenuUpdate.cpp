// The menu's fixed step. Input is polled once a frame: a press is a button down now and up at the poll before, a key
// went down likewise. The step ends early when the chapter cheat rebuilds the menu, while a chapter is about to
// start, and when the secret world is clicked.

#include "game/mainmenu/MainMenuState.h"

#include "engine/app/ApplicationDrivers.h"
#include "engine/app/Input.h"
#include "engine/app/KeyCodes.h"
#include "engine/app/QuestProfile.h"
#include "engine/controls/DesktopManager.h"
#include "engine/graphics/sprites/SprFile.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/dialogs/screens/SceneTimeline.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "game/mainmenu/GraveHints.h"
#include "game/mainmenu/MenuDialogHost.h"
#include "game/mainmenu/TrophyRoom.h"
#include "sdk/particles/host/GlimParticleSystem.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"

#include <algorithm>
#include <utility>

using Engine::CRefPtr;
using Engine::Controls::CBaseControl;
using Engine::Geometry::CVector2;

namespace {

// The achievements the cheat hands out when achievements are on.
constexpr int32_t kCheatAchievements[] = {103, 205, 301, 501, 601};
// The graves the cheat opens.
constexpr int32_t kCheatGraves[] = {3, 4, 5, 6};
// In touch mode the chapter cheat also wants the pointer held in this corner.
constexpr int32_t kChapterCheatCorner = 2;
constexpr int32_t kCursorNormal = 1;
constexpr int32_t kCursorSecretWorld = 4;

bool UpdateIsShownDialog(const CMenuDialog* pDialog) { return pDialog != nullptr && pDialog->IsShown(); }

// Shown with no opening or closing running.
bool IsSettled(const CMenuDialog* pDialog) { return UpdateIsShownDialog(pDialog) && !pDialog->IsFading(); }

// Left and top belong to the rectangle, right and bottom do not: with left 10 and right 20, x = 10
// is inside and x = 20 is outside. Rectangles that share an edge therefore never both claim a
// point.
bool ContainsPoint(const Engine::Geometry::CIntRect& rect, int32_t x, int32_t y)
{
    return rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom;
}

// A fade level one step on, kept in 0..1.
float StepFade(float fLevel, double fElapsed)
{
    // The level gains 2 per second, so a full fade takes half a second; a step of 0.1 s adds 0.2.
    // The clamp ends on exactly 1.0f, which is what lets callers compare with ==.
    return std::clamp(fLevel + static_cast<float>(2.0 * fElapsed), 0.0f, 1.0f);
}

void SetChecked(CBaseControl& control, bool bChecked)
{
    // Only the checked bit changes; the control's other style bits are kept.
    if (bChecked)
        control.m_nStyle |= Engine::Controls::STYLE_CHECKED;
    else
        control.m_nStyle &= ~static_cast<uint32_t>(Engine::Controls::STYLE_CHECKED);
}

void SetDesktopCursor(Engine::CApplication* pApp, int32_t nCursor)
{
    if (auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(pApp->GetDesktop()))
        pDesktop->SetCursorId(nCursor);
}

}  // namespace

bool CMainMenuState::HasSavedGame() const
{
    CQuestProfile* pProfile = GetGameApp()->GetProfileObject();
    if (pProfile == nullptr)
        return false;
    // Either a stored story save counts, or a chosen game mode with at least the first chapter
    // done. A profile with a chosen mode and no finished chapter has nothing to continue.
    return pProfile->m_storySave.GetSize() > 0 ||
           (pProfile->m_bGameModeChosen && pProfile->CountLeadingDoneChapters() >= 1);
}

void CMainMenuState::Update(double fTime, double fElapsed)
{
    Engine::CGameApplication* pApp = GetGameApp();
    CMainMenuResources* pResources = GetMenuResources();
    CQuestProfile* pProfile = pApp->GetProfileObject();

    // The start fade and the chapter zoom put their tweens into this group, so a live one must
    // exist before either is created. It is advanced ahead of them, so they read this step's
    // values.
    if (!m_pTweens || !m_pTweens->IsAlive())
        m_pTweens = CRefPtr<CTweenGroup>(new CTweenGroup(false, fTime));
    m_pTweens->Advance(fTime, fElapsed);

    if (m_bQuitFade) {
        m_fQuitFadeLevel = StepFade(m_fQuitFadeLevel, fElapsed);
        if (m_fQuitFadeLevel == 1.0f && pApp->GetGraphics() != nullptr)
            pApp->GetGraphics()->m_bQuit = true;
    }
    if (m_bCreditsFade) {
        m_fCreditsFadeLevel = StepFade(m_fCreditsFadeLevel, fElapsed);
        if (m_fCreditsFadeLevel == 1.0f)
            m_bCreditsFadeDone = true;
    }

    // The effects keep 32-bit times.
    if (Engine::CGlimParticleSystem* pParticles = pResources != nullptr ? pResources->GetParticles(0) : nullptr) {
        // The effects run on the tween group's own elapsed time, not on fTime, so replacing the
        // group also changes the clock they see.
        const auto t = static_cast<float>(m_pTweens->GetElapsed());
        const auto dt = static_cast<float>(fElapsed);
        pParticles->MarkFinished(t);
        pParticles->RemoveDeadEmitters();
        pParticles->SimulateAll(t, dt);
        pParticles->EmitAll(t, dt);
    }

    // Runs ahead of the early returns below, so the fade that ends in a chapter start goes on
    // while the start request cuts the rest of the step short.
    UpdateStartFade(HasSavedGame());

    CMenuDialog* pExtrasView = GetDialog(DLG_EXTRAS_VIEW);
    // The release waits until the extras view is no longer shown, so its sprites are not touched
    // while they may still be drawn. Clearing the flag first makes this run once per request.
    if (m_bReleaseExtras && !UpdateIsShownDialog(pExtrasView)) {
        m_bReleaseExtras = false;
        if (Engine::Graphics::CSprFile* pExtras = pResources != nullptr ? pResources->GetExtrasSprites() : nullptr)
            pExtras->SetSpriteFlags(0);
        pApp->RunLoadingJob(false, false, -1, 0.0);
    }
    // The social network's button would follow its connection here; no network is reached on this platform.

    PlaceSDK::CPlaceFile* pSelector = pResources != nullptr ? pResources->GetSelectorPlace() : nullptr;
    if (pSelector != nullptr) {
        pSelector->UpdateSpriteFrames(fTime);
        pSelector->UpdateMeshes(false, 0.0f, 0.0f, true, fTime, fElapsed);
        pSelector->UpdateEmitters(false, 0.0f, 0.0f, true, fTime, fElapsed);
        pSelector->SetSubSceneTimeByName("main", fTime);
    }
    PlaceSDK::CPlaceFile* pRoomPlace = pResources != nullptr ? pResources->GetTrophyRoomPlace() : nullptr;
    if (pRoomPlace != nullptr) {
        pRoomPlace->SetSubSceneTimeByName("main", fTime);
        pRoomPlace->UpdateSpriteFrames(fTime);
        pRoomPlace->UpdateMeshes(false, 0.0f, 0.0f, false, fTime, fElapsed);
        pRoomPlace->UpdateEmitters(false, 0.0f, 0.0f, true, fTime, fElapsed);
    }

    // The pointer in the scene's coordinates, as the trophy room and the grave hints take it.
    CVector2 cursor;
    if (Engine::CInput* pInput = pApp->GetInput()) {
        const Engine::CMouseState& mouse = pInput->GetMouse();
        cursor = m_viewInverse.TransformPoint({static_cast<float>(mouse.m_x), static_cast<float>(mouse.m_y)});
    }

    CMenuDialog* pRoom = GetDialog(DLG_TROPHY_ROOM);
    CMenuDialog* pAchievements = GetDialog(DLG_ACHIEVEMENTS);
    // The room stands still while the achievements lie over it. An open buy or error dialog only
    // marks it busy, and Update is still called.
    if (UpdateIsShownDialog(pRoom) && !UpdateIsShownDialog(pAchievements) && m_pTrophyRoom) {
        const bool bBusy = UpdateIsShownDialog(GetDialog(DLG_TROPHY_BUY)) ||
                           UpdateIsShownDialog(GetDialog(DLG_TROPHY_ERROR)) || pRoom->IsFading();
        m_pTrophyRoom->Update(*this, cursor, bBusy, pRoom->IsFading(), fElapsed);
        // The pending trophy is cleared even when the place has no sub-scene of that name, so a
        // reveal is tried once and not repeated every step.
        if (!m_pTrophyRoom->GetPendingTrophy().IsEmpty()) {
            if (pRoomPlace != nullptr && HasPlaceSubScene(*pRoomPlace, m_pTrophyRoom->GetPendingTrophy().CStr()))
                CSceneTimeline::AddEntry(*this, m_pTrophyRoom->GetPendingTrophy().CStr(), *pRoomPlace);
            m_pTrophyRoom->ClearPendingTrophy();
        }
        // Requests 1 and 2 become posted commands. Request 3 only raises a flag, which the click
        // handling near the end of the step turns into id 1000.
        switch (m_pTrophyRoom->TakeRequest()) {
        case 1:
            PostCommand(CMD_SHOW_TROPHY_BUY);
            break;
        case 2:
            PostCommand(CMD_SHOW_TROPHY_ERROR);
            break;
        case 3:
            m_bRaiseAchievements = true;
            break;
        default:
            break;
        }
    }

    if (pApp->AreCheatsActive() && RunCheatKeys())
        return;

    const Engine::CMouseState& mouse = pApp->GetInput()->GetMouse();
    // Comes before the test for a requested start, so the chain and grave scenes still move on
    // while the menu waits for the chapter.
    UpdateSceneQueues(fTime, fElapsed, cursor);

    // Clicks wait with the host until the chapter starts or the start is given up.
    if (m_bStartGameRequested) {
        SetDesktopCursor(pApp, kCursorNormal);
        return;
    }

    CMenuDialog* pMain = GetDialog(DLG_MAIN);
    CMenuDialog* pCurrent = m_pHost->GetCurrentDialog();
    // The hit test takes the raw mouse position, not the scene coordinates in cursor that the
    // trophy room and the grave hints use.
    const bool bOver = HitSecretWorld(static_cast<float>(mouse.m_x), static_cast<float>(mouse.m_y));
    // A click counts only with the bonus unlocked, the chain scene no longer queued and the main
    // dialog current, so an open dialog can't be clicked through.
    const bool bSecretWorld = pProfile != nullptr && pProfile->m_bBonus &&
                              !CSceneTimeline::HasEntry(*this, "broken_chain") && pMain != nullptr &&
                              pCurrent == pMain && bOver;
    if (bSecretWorld)
        SetDesktopCursor(pApp, kCursorSecretWorld);

    // The bonus chapter's hint: over the spot (locked or not), or over a locked button of the extras.
    CMenuDialog* pExtras = GetDialog(DLG_EXTRAS);
    bool bHint = false;
    if (pExtras != nullptr && pCurrent == pExtras) {
        // The scan stops at the first disabled button under the pointer; enabled buttons give no
        // hint.
        for (int32_t nId = 1802; nId <= 1806 && !bHint; ++nId) {
            CBaseControl* pButton = pExtras->FindChild(nId).Get();
            bHint = pButton != nullptr && (pButton->m_nStyle & Engine::Controls::STYLE_DISABLED) != 0 &&
                    ContainsPoint(pButton->GetScreenOffset(), mouse.m_x, mouse.m_y);
        }
    } else {
        bHint = bOver && !m_bFadeFromBlack && !m_bStartGame;
    }
    // The highlight rises or falls by 2 per second instead of switching: from 0.9, a hinted step
    // of 0.1 s would reach 1.1 and is held at 1.0.
    m_fSecretWorldHighlight =
        std::clamp(m_fSecretWorldHighlight + static_cast<float>(2.0 * fElapsed) * (bHint ? 1.0f : -1.0f), 0.0f, 1.0f);

    const bool bPress = IsMouseButtonPressed(0);
    CMenuDialog* pAchievementView = GetDialog(DLG_ACHIEVEMENT_VIEW);
    // A press outside the achievement list is answered to the current dialog as id 2220. It counts
    // only once the list has finished opening, and not while a single achievement is shown over
    // it.
    if (bPress && IsSettled(pAchievements) && !UpdateIsShownDialog(pAchievementView) && pCurrent != nullptr &&
        !ContainsPoint(pAchievements->GetScreenOffset(), mouse.m_x, mouse.m_y))
        pCurrent->Answer(2220);

    if (bSecretWorld && bPress) {
        PlayBonusChapter();
        return;
    }

    CMenuDialog* pGameMode = GetDialog(DLG_GAME_MODE);
    if (pApp->IsTouchInputEnabled() && bPress && pGameMode != nullptr && pCurrent == pGameMode &&
        !pGameMode->IsFading()) {
        // The texts beside the radio buttons choose too.
        const std::pair<int32_t, bool> texts[] = {{1515, false}, {1516, true}};
        // Both radio buttons are set on each hit, so exactly one of them stays checked: 1515
        // checks 1508 and clears 1509, and 1516 does the reverse.
        for (const auto& [nText, bExpert] : texts) {
            CBaseControl* pText = pGameMode->FindChild(nText).Get();
            if (pText != nullptr && ContainsPoint(pText->GetScreenOffset(), mouse.m_x, mouse.m_y)) {
                SetChecked(Child(DLG_GAME_MODE, 1508), !bExpert);
                SetChecked(Child(DLG_GAME_MODE, 1509), bExpert);
            }
        }
    }

    UpdateChapterZoom();
    CSceneTimeline::Update(*this, fTime);

    // Auto play presses 1001 while the menu is idle, then answers the mode dialog with 1506. The
    // m_bAutoPlayGameMode flag keeps that second answer from being given again on later steps.
    if (pApp->IsAutoPlayActive()) {
        if (m_nCurrentCommand == CMD_IDLE && pMain != nullptr)
            pMain->Answer(1001);
        if (IsSettled(pGameMode) && !m_bAutoPlayGameMode && m_nCurrentCommand == CMD_PLAY && pProfile != nullptr &&
            !pProfile->m_bGameModeChosen) {
            m_bAutoPlayGameMode = true;
            pGameMode->Answer(1506);
        }
    }

    int32_t nId = m_pHost->TakeClickedId();
    // "backDlg" stands beside the dialogs and is never the host's current one: its way back out of the chapter view
    // is read from it here.
    if (CMenuDialog* pBack = GetDialog(DLG_BACK); pBack != nullptr && nId < 0)
        nId = pBack->TakeResult();
    const bool bAchievementIcon = nId >= 2221 && nId <= 2238;
    // A click on an achievement icon wins over the request to raise the list: id 2225 passes
    // through and the flag waits for a later step. Any other id, including none at all, is
    // replaced by 1000.
    if (!bAchievementIcon && m_bRaiseAchievements) {
        m_bRaiseAchievements = false;
        nId = 1000;
    }
    OnControlClicked(nId);

    // Follows the click handler, so a command posted by the click can be run within the same step.
    RunPendingCommand();
    CSceneTimeline::RemoveFinished(*this);
    m_fLastUpdateTime = fTime;
}

void CMainMenuState::UpdateStartFade(bool bHasSavedGame)
{
    const bool bLive = m_pStartFade && m_pStartFade->IsAlive();
    // A tween is made only when a fade is wanted and none is live. Fading from black runs from 1
    // to 0, starting a game from 0 to 1; if both flags are set, the fade from black wins.
    if ((m_bFadeFromBlack || m_bStartGame) && !bLive) {
        const float fFrom = m_bFadeFromBlack ? 1.0f : 0.0f;
        m_pStartFade = CRefPtr<Engine::CTweenFloatAccelDecel>(
            new Engine::CTweenFloatAccelDecel(m_pTweens, fFrom, 1.0f - fFrom, 0.0, 1.0, 0.0, 1.0));
    }
    if (!m_pStartFade)
        return;
    m_fBlackLevel = m_pStartFade->GetValue();
    if (!IsFadeTweenOver(*m_pStartFade))
        return;
    // The main dialog becomes usable only once the picture has fully appeared; a fade towards a
    // game start leaves its blocked state alone.
    if (m_bFadeFromBlack)
        if (CMenuDialog* pMain = GetDialog(DLG_MAIN))
            SetControlBlocked(*pMain, false);
    Engine::CGameApplication* pApp = GetGameApp();
    CQuestProfile* pProfile = pApp->GetProfileObject();
    // The social report's chapter-end notice does nothing on this platform; the flag is used up all the same.
    if (pApp->HasReturnedFromChapter() && pProfile != nullptr)
        pApp->SetReturnedFromChapter(false);
    m_pStartFade = nullptr;
    // The result is 2 when there is a game to continue or the profile is in replay, otherwise 1.
    // It is set only for a requested start, so a plain fade from black ends with no result.
    if (m_bStartGameRequested)
        m_nResult = bHasSavedGame || (pProfile != nullptr && pProfile->m_bReplay) ? 2 : 1;
    // Both flags must go down together with the tween, or the next step would see no live tween
    // and start the fade again.
    m_bFadeFromBlack = false;
    m_bStartGame = false;
}

// Returns true only when the chapter cheat has set a result and Update must stop. The other keys
// change the profile and let the step go on.
bool CMainMenuState::RunCheatKeys()
{
    Engine::CGameApplication* pApp = GetGameApp();
    CQuestProfile* pProfile = pApp->GetProfileObject();
    if (pProfile == nullptr || pApp->GetInput() == nullptr)
        return false;
    const Engine::CKeyboardState& keyboard = pApp->GetInput()->GetKeyboard();

    // Every row of the key that matches runs.
    if (Engine::KeyWentDown(keyboard, Engine::KEY_F9)) {
        // In the trophy room the key adds one to the shared counter; elsewhere it unlocks the
        // bonus and final chapters and queues the graves, and ApplyProfile then brings the menu in
        // line.
        if (UpdateIsShownDialog(GetDialog(DLG_TROPHY_ROOM))) {
            ++pProfile->m_nSharedCounter;
        } else {
            pProfile->m_bBonus = true;
            pProfile->m_bFinalChapter = true;
            for (int32_t nGrave : kCheatGraves)
                pProfile->AddPendingId(nGrave);
            ApplyProfile(pProfile);
        }
        if (UpdateIsShownDialog(GetDialog(DLG_ACHIEVEMENTS)))
            EarnAllAchievements();
        if (pApp->AreAchievementsEnabled())
            for (int32_t nId : kCheatAchievements)
                if (!pProfile->HasEarnedAchievement(nId))
                    pProfile->m_earnedAchievements.push_back(nId);
    }

    bool bChapterCheat = Engine::KeyWentDown(keyboard, Engine::KEY_F5);
    // The pointer test replaces the key test but is reached only after the key went down, so touch
    // mode needs the key, the held button and the corner at once.
    if (bChapterCheat && pApp->IsTouchInputEnabled())
        bChapterCheat = pApp->GetInput()->GetMouse().m_buttons[0] != 0 && pApp->GetCursorCorner() == kChapterCheatCorner;
    if (bChapterCheat && RunChapterCheat(*pProfile))
        return true;

    if (Engine::KeyWentDown(keyboard, Engine::KEY_SCROLL))
        pProfile->m_bBonus = true;
    return false;
}

bool CMainMenuState::RunChapterCheat(CQuestProfile& profile)
{
    Engine::CGameApplication* pApp = GetGameApp();
    const bool bAchievements = pApp->AreAchievementsEnabled();
    bool bAdvance = true;
    if (bAchievements) {
        // The last chapter is left out: {1, 1, 0} has no main chapter open, while {1, 0, 0} has.
        // The size test comes first because end() - 1 is not valid on an empty list.
        const bool bMainOpen = profile.m_chapters.size() > 1 &&
                               std::any_of(profile.m_chapters.begin(), profile.m_chapters.end() - 1,
                                           [](int32_t nDone) { return nDone == 0; });
        if (!bMainOpen) {
            profile.m_bCompleted = true;
            bAdvance = false;
        } else {
            // Must be read before MarkChapterDone, because marking the chapter can change the
            // answer. Chapter numbers start at 1 here, so number 3 marks index 2.
            const bool bOnLastMain = profile.IsOnlyLastChapterOpen(true);
            profile.MarkChapterDone(pApp->GetChapterOrder(), m_nChapterNumber - 1);
            if (bOnLastMain)
                profile.m_bCompleted = true;
            else
                ++profile.m_nStoryChapterSlot;
        }
    }
    // These resets also apply when the story was only marked complete. The function then returns
    // false, so the menu carries on without result 5.
    profile.m_bProgressFlag1 = true;
    profile.m_bGameModeChosen = !bAchievements;
    profile.m_bExpertMode = false;
    profile.m_storySave.Reset();
    if (!bAdvance)
        return false;
    m_nResult = 5;
    return true;
}

void CMainMenuState::UpdateSceneQueues(double fTime, double fElapsed, const CVector2& cursor)
{
    const bool bStartFade = m_pStartFade && m_pStartFade->IsAlive();
    PlaceSDK::CPlaceFile* pSelector = GetMenuResources()->GetSelectorPlace();
    auto* pBank = dynamic_cast<Engine::Sound::CSampleBankFile*>(GetMusicChannel().Get());
    const auto play = [&](const char* pScene, const char* pEffect) {
        CSceneTimeline::AddEntry(*this, pScene, *pSelector);
        if (pBank != nullptr)
            pBank->PlayFx(pEffect);
    };

    // No queued entry can mean that the scene has not begun or that it is over, and
    // m_bChainStarted tells the two apart. The first pass starts scene and sound, and the pass
    // after the scene has gone clears the request.
    if (m_nChainBreak != 0 && !bStartFade && !CSceneTimeline::HasEntry(*this, "broken_chain")) {
        if (m_bChainStarted) {
            m_nChainBreak = 0;
        } else {
            m_bChainStarted = true;
            play("broken_chain", "chains_action");
        }
    }

    if (!m_bGraveAnimation) {
        if (m_pGraveHints) {
            // Hints follow the pointer only with the main dialog current and no black left on
            // screen; otherwise they are given the point 0, 0.
            const bool bFollow = m_pHost->GetCurrentDialog() == GetDialog(DLG_MAIN) && m_fBlackLevel == 0.0f;
            m_pGraveHints->Update(fElapsed, bFollow ? cursor.x : 0.0f, bFollow ? cursor.y : 0.0f);
        }
        return;
    }
    if (bStartFade || m_nGraveHold != 0)
        return;
    // An index off the queue ends the animation rather than read past it.
    if (m_nGraveIndex < 0 || m_nGraveIndex >= static_cast<int32_t>(m_pendingGraves.size())) {
        m_bGraveAnimation = false;
    } else {
        const Engine::CString& grave = m_pendingGraves[static_cast<size_t>(m_nGraveIndex)];
        // Start and finish take separate steps. With two graves queued, grave 0 plays, its end
        // moves the index to 1 and clears the flag, the next step starts grave 1, and its end
        // makes the index 2, which stops the animation.
        if (!CSceneTimeline::HasEntry(*this, grave.CStr())) {
            if (m_bGraveStarted) {
                m_bGraveStarted = false;
                if (++m_nGraveIndex >= static_cast<int32_t>(m_pendingGraves.size()))
                    m_bGraveAnimation = false;
            } else {
                m_bGraveStarted = true;
                play(grave.CStr(), "mainmenu_grave");
            }
        }
    }
    // The timeline is advanced here as well, so grave scenes keep playing when Update returns
    // early for a requested start.
    CSceneTimeline::Update(*this, fTime);
    CSceneTimeline::RemoveFinished(*this);
    m_fGraveStepTime = fTime;
}

void CMainMenuState::StartChapterZoom(bool bIn, bool bLayer)
{
    PlaceSDK::CPlaceFile& selector = *GetMenuResources()->GetSelectorPlace();
    // The tween lasts as long as the sub-scene, which lets UpdateChapterZoom use the tween's
    // elapsed time directly as scene time.
    const double fLength = GetPlaceSubSceneDuration(selector, "zoom");
    m_pZoomTween = CRefPtr<Engine::CTweenFloatAccelDecel>(
        new Engine::CTweenFloatAccelDecel(m_pTweens, 0.0f, 1.0f, 0.0, fLength, 0.0, 0.0));
    m_bZoomIn = bIn;
    m_bZoomLayer = bLayer;
    m_bZoomRunning = true;
}

void CMainMenuState::UpdateChapterZoom()
{
    if (!m_pZoomTween || !m_pZoomTween->IsAlive())
        return;
    Engine::CGameApplication* pApp = GetGameApp();
    PlaceSDK::CPlaceFile& selector = *GetMenuResources()->GetSelectorPlace();
    // The two layers cross-fade: a view alpha of 0.25 leaves the zoom layer's sprites at 0.75.
    const auto fadeLayers = [&](float fViewAlpha) {
        SetLayerAlpha(*selector.GetLayer("freemode")->GetLayer(), fViewAlpha);
        SetSpriteObjectsAlpha(*selector.GetLayer("zoom")->GetLayer(), 1.0f - fViewAlpha, "complete");
    };
    const Engine::CTweenFloatAccelDecel& tween = *m_pZoomTween;
    // A tween that has run counts as 1, so the last step lands on the end value whatever progress
    // it reports.
    const auto p = tween.HasRun() ? 1.0f : static_cast<float>(std::clamp(tween.GetProgress(), 0.0, 1.0));
    if (m_bZoomLayer)
        fadeLayers(m_bZoomIn ? p : 1.0f - p);
    const double fElapsed = std::clamp(tween.m_dCurrentTime - tween.m_dStartTime, 0.0, tween.m_dDuration);
    // Zooming out plays the same sub-scene backwards: with a length of 2 s and 0.5 s elapsed, the
    // scene stands at 1.5 s.
    selector.SetSubSceneTimeByName("zoom", m_bZoomIn ? fElapsed : tween.m_dDuration - fElapsed);
    if (!IsFadeTweenOver(tween))
        return;

    const bool bAchievements = pApp->AreAchievementsEnabled();
    if (m_bZoomIn) {
        m_bChapterView = true;
        if (m_bZoomLayer)
            fadeLayers(1.0f);
        if (!bAchievements) {
            SetBonusChapterPicture(true, false);
            SetBonusChapterPicture(false, false);
        }
    } else {
        // The social report's menu notice does nothing on this platform.
        m_bChapterView = false;
        if (CMenuDialog* pMain = GetDialog(DLG_MAIN))
            SetControlVisible(*pMain, true);
        if (m_bZoomLayer) {
            fadeLayers(0.0f);
            // The view's way back hides again.
            if (CMenuDialog* pBack = GetDialog(DLG_BACK)) {
                if (CBaseControl* pWayBack = pBack->FindChild(1113).Get())
                    SetControlVisible(*pWayBack, false);
                // The flag is read and cleared in one go, so the back dialog is hidden only if it
                // had been shown for the chapter view.
                if (std::exchange(m_bBackShownForChapterView, false))
                    SetControlVisible(*pBack, false);
            }
            if (bAchievements) {
                SetBonusChapterPicture(true, true);
                SetBonusChapterPicture(false, false);
            } else {
                const CQuestProfile* pProfile = pApp->GetProfileObject();
                // The picture is hidden only for a profile that has the bonus or has just the last
                // chapter open; with no profile it is shown.
                const bool bShown =
                    pProfile == nullptr || !(pProfile->IsOnlyLastChapterOpen(false) || pProfile->m_bBonus);
                SetBonusChapterPicture(true, bShown);
                SetBonusChapterPicture(false, false);
                if (CMenuDialog* pExtras = GetDialog(DLG_EXTRAS)) {
                    m_pHost->CenterDialog(*pExtras);
                    m_pHost->OpenDialog(pExtras, true, 0.0);
                }
            }
            // Reset only after a zoom out with the layer. That path leaves the main dialog's
            // blocked state alone, while a zoom out without the layer unblocks it.
            m_bZoomLayer = false;
        } else if (CMenuDialog* pMain = GetDialog(DLG_MAIN)) {
            SetControlBlocked(*pMain, false);
        }
    }
    // With the tween dropped, later calls return at the top until StartChapterZoom makes a new
    // one, so the closing work above runs once per zoom.
    m_pZoomTween = nullptr;
    m_bZoomRunning = false;
}
