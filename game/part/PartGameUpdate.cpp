// The game part's update step: the timers of the chapter's play, the pointer and keys of the step, the cheat keys,
// automatic play, the HUD state, the interaction, the cursor and the autosave, in that order; with the animations
// of the step, the location scenes, the step behind a mini-game, the click effect and the sparkle's choice.

#include "engine/app/GameApplication.h"
#include "engine/app/Input.h"
#include "engine/app/KeyCodes.h"
#include "engine/app/SocialHooks.h"
#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/core/Timer.h"
#include "engine/core/ValueHelpers.h"
#include "engine/core/XMLFile.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/ChapterMap.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/StrategyGuide.h"
#include "game/dialogs/achievements/Achievements.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/dialogs/screens/SceneFader.h"
#include "game/dialogs/screens/SceneTimeline.h"
#include "game/dialogs/screens/ScreenDialogs.h"
#include "game/dialogs/screens/TweenGroup.h"
#include "game/logic/QuestHintList.h"
#include "game/mainmenu/TrophyRoom.h"
#include "game/part/HudControlIds.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestExitButtonObject.h"
#include "game/quest/QuestLogicObject.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/particles/host/GlimFileManager.h"
#include "sdk/particles/host/GlimParticleSystem.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"
#include "sdk/place/PlaceSprFileList.h"
#include "sdk/place/PlaceSpriteFiles.h"

#include <algorithm>
#include <cmath>
#include <span>

using Engine::CRefPtr;
namespace Controls = Engine::Controls;
namespace Graphics = Engine::Graphics;
using Engine::Geometry::CRect;
using Engine::Geometry::CVector2;

namespace {

// Carries the chapter's play forward by one step and keeps its scenes, effects and clocks moving.
// StepUpdate opens a step record with BeginStep, fills it from the pointer, and lets keys, HUD
// tests and dialogs change it before and after the clicks are routed; EndStep closes it. The order
// matters, because a press cleared at one point is gone for whatever reads the record after it.
// UpdateBehindMiniGame is a reduced step that advances the same clocks without routing input to
// the game. UpdateAnimations leaves most of its work out until StepUpdate has started those
// clocks.
constexpr int32_t kUpdateBookButton = 1005;
constexpr int32_t kUpdateCombineButton = 1012;

}  // namespace

// --- Updates ---

void CPartGame::UpdateAnimations(double fTime, double fStep)
{
    const bool bTouch = m_pGameApp != nullptr && m_pGameApp->IsTouchInputEnabled();
    // The game tweens exist only after StepUpdate has started the clocks. Their presence is taken
    // to mean that the UI tweens exist too, which are read on the next line without a test of
    // their own.
    if (m_clocks.GetGameTweens()) {
        const double fUiTime = m_clocks.GetUiTweens()->GetElapsed();
        CSceneTimeline::Update(*this, fUiTime);
        CSceneTimeline::RemoveFinished(*this);

        // The trophy room's place is animated only while its dialog carries the visible style bit,
        // and its main sub-scene follows the UI clock, not the game clock.
        if (m_hud.GetTrophyRoom() && m_hud.GetTrophyRoomDialog() &&
            (m_hud.GetTrophyRoomDialog()->m_nStyle & Controls::STYLE_VISIBLE) != 0) {
            if (PlaceSDK::CPlaceFile* pPlace = m_hud.GetTrophyRoom()->GetPlace()) {
                pPlace->SetSubSceneTimeByName("main", fUiTime);
                pPlace->UpdateEmitters(false, 0.0f, 0.0f, true, fTime, fStep);
                pPlace->UpdateSpriteFrames(fTime);
                pPlace->UpdateMeshes(false, 0.0f, 0.0f, false, fTime, fStep);
            }
        }

        // Finished emitters are marked and removed first, so simulation and emission work on the
        // ones that remain. The clock is a parameter because the game's effects run on the game
        // clock and the effect files on the UI clock.
        const auto runEffects = [fStep](Engine::CGlimParticleSystem* pSystem, double fClock) {
            if (pSystem == nullptr)
                return;
            pSystem->MarkFinished(static_cast<float>(fClock));
            pSystem->RemoveDeadEmitters();
            pSystem->SimulateAll(static_cast<float>(fClock), static_cast<float>(fStep));
            pSystem->EmitAll(static_cast<float>(fClock), static_cast<float>(fStep));
        };
        PrepareLocationScenes(fStep);
        runEffects(m_resources.GetGameEffects(), m_clocks.GetGameTweens()->GetElapsed());
        runEffects(m_resources.GetEffectFiles(), fUiTime);

        // Any dimming for a character, however slight, holds these places still. They are known
        // only through weak pointers, so one that has been released in the meantime comes back
        // null and is passed over.
        if (m_frame.GetCharacterDim() == 0.0f) {
            for (const Engine::CWeakPtr<PlaceSDK::CPlaceFile>& pWeak : m_resources.GetWeakPlaces()) {
                PlaceSDK::CPlaceFile* pPlace = pWeak.Get();
                if (pPlace == nullptr)
                    continue;
                pPlace->SetSubSceneTime(-1, fUiTime);
                pPlace->UpdateEmitters(false, 0.0f, 0.0f, true, fTime, fStep);
                pPlace->UpdateSpriteFrames(fTime);
            }
        }
    }

    if (bTouch && m_windows.GetPanZoomView() && m_pGameApp->GetGraphics() != nullptr) {
        const Engine::Graphics::CVideoMode& mode = m_pGameApp->GetGraphics()->m_videoMode;
        // A zoom below 1 counts as 1, since otherwise the subtraction below would turn into an
        // addition and make the content taller than the screen.
        const float fZoom = std::max(m_windows.GetPanZoomView()->m_scale, 1.0f);
        float fLift = static_cast<float>(m_frame.GetInventoryHeight()) / 2.0f;
        if (m_pGameApp->GetDeviceProfile() == 1)
            fLift += (2.0f - fZoom) * 27.0f;
        // Zooming in takes a part of the lift off the content's height. With a height of 768, an
        // inventory of 100 and a zoom of 1.5, the lift is 50 and the height 768 - 0.5 * 50 = 743.
        // Device profile 1 adds 0.5 * 27 = 13.5 to the lift, which gives 736.25.
        m_windows.GetPanZoomView()->m_content = Engine::Geometry::CRect{
            0.0f, 0.0f, static_cast<float>(mode.m_nWidth), static_cast<float>(mode.m_nHeight) - (fZoom - 1.0f) * fLift};
    }
    // The game part's own scenes run on the game clock while one of them holds the player up.
    if (m_windows.GetScenePlayer() && m_windows.GetScenePlayer()->IsScenePlaying(true)) {
        // Update needs a place for this answer, but nothing here acts on it.
        bool bReturnInventoryObject = false;
        m_windows.GetScenePlayer()->Update(true, nullptr, bReturnInventoryObject, m_clocks.GetGameTime(), fStep);
    }
    // Drops the tap so that a later StepUpdate does not apply it again through ApplyTap.
    if (bTouch)
        m_input.DropTap();
    if (m_windows.GetPanZoomView())
        m_windows.GetPanZoomView()->Update(fTime);
}

void CPartGame::PrepareLocationScenes(double fStep)
{
    // Two locations at most are prepared: the current one, and either the host behind a window or,
    // during a transition, the location being left. Preparing gathers the places that the scenes
    // touched, and the refresh follows only when both locations are through.
    CQuestLocationController* pCurrent = m_chapter.GetCurrentLocation();
    if (pCurrent == nullptr)
        return;
    CQuestLocationController* locations[2] = {pCurrent, nullptr};
    size_t nLocations = 1;
    CQuestLocationController* pOther = nullptr;
    if (!IsTransitionRunning())
        // A window's host location keeps playing behind it.
        pOther = m_chapter.FindLocationByPlace(pCurrent->GetBackgroundPlace().Get());
    else
        pOther = m_transition.GetPrevious();
    // The test against the current location keeps its scenes from being advanced twice in one
    // step.
    if (pOther != nullptr && pOther != pCurrent)
        locations[nLocations++] = pOther;
    // Each place is refreshed once, at the clock of the location whose scenes set it. The lists reuse the memory of
    // the last frame's (taken from the part while in use, so a nested call makes its own).
    std::vector<std::pair<PlaceSDK::CPlaceFile*, double>> places = std::move(m_frame.GetSceneRefreshPlaces());
    std::vector<PlaceSDK::CPlaceFile*> touched = std::move(m_frame.GetSceneTouchedPlaces());
    places.clear();
    for (CQuestLocationController* pLocation : std::span<CQuestLocationController* const>(locations, nLocations)) {
        touched.clear();
        pLocation->PrepareScenes(&touched, pLocation->GetClockTime(), fStep);
        // The clock is read again after PrepareScenes, so the refresh uses the time as that call
        // left it.
        const double fClock = pLocation->GetClockTime();
        for (PlaceSDK::CPlaceFile* pPlace : touched) {
            const auto listed = [pPlace](const auto& entry) { return entry.first == pPlace; };
            // The first location to list a place decides its clock, and the current location comes
            // first. If a window at 12 seconds and its host at 40 both touch a place, it is
            // refreshed at 12.
            if (std::none_of(places.begin(), places.end(), listed))
                places.emplace_back(pPlace, fClock);
        }
    }
    for (const auto& [pPlace, fClock] : places)
        CScenePlayer::RefreshPlaceFile(*pPlace, fClock, fStep, true);
    m_frame.GetSceneRefreshPlaces() = std::move(places);
    m_frame.GetSceneTouchedPlaces() = std::move(touched);
}

void CPartGame::UpdateBehindMiniGame(double fTime, double fStep)
{
    // The view takes no input during the mini-game but is still updated. StepUpdate sets the
    // enabled state anew on each of its steps, so nothing has to be restored here.
    if (m_windows.GetPanZoomView()) {
        m_windows.GetPanZoomView()->SetEnabled(false);
        m_windows.GetPanZoomView()->Update(fTime);
    }
    if (m_pPlaylist)
        m_pPlaylist->Update();
    if (m_pGameApp != nullptr && m_pPlaylist && m_pPlaylist->GetBank()) {
        auto* pMiniGame = Engine::ScreenView<Engine::IMiniGame>(m_pGameApp->GetCurrentMiniGame().Get());
        if (pMiniGame != nullptr && pMiniGame->KeepsMusic())
            m_pPlaylist->GetBank()->PlayMusic(nullptr, 0, -1.0);
    }
    // The clocks move before the game time is read, so the connectors below run at this step's
    // time and not at the last one's.
    m_clocks.Advance(fTime, fStep);
    // Connectors waiting out a delay keep their time while the mini-game runs.
    const double fGameTime = m_clocks.GetGameTime();
    m_connectors.RunQueuedConnectors(false, false, false, fGameTime, fStep);
    // The widget objects keep their time with no location played.
    for (CQuestObject* pObject : m_chapter.GetQuestObjects())
        pObject->UpdateInactive(fTime, fStep);
    // The HUD message's countdown and fade.
    if (m_hud.GetHudDialog())
        m_dialogSteps.UpdateMessageFade(fStep);
    // The achievement notices, drawn over the mini-game, fade in, stand and go on the game clock as they do over the
    // game; the clicks are the mini-game's.
    if (GetEnvironment().AreAchievementsEnabled() && m_hud.GetAchievementsView())
        m_hud.GetAchievementsView()->UpdateNotices(-1, -1);
}

// --- Small objects and accessors ---

void CPartGame::ShowClickEffect()
{
    // Without created effects or an input there is neither an emitter to make nor a position for
    // it.
    if (!m_resources.GetCreatedAbsEffects() || m_pGameApp == nullptr || m_pGameApp->GetInput() == nullptr)
        return;
    const Engine::CMouseState& mouse = m_pGameApp->GetInput()->GetMouse();
    CRefPtr<Engine::CGlimEmitterInstance> pEmitter = m_navigation.CreateAbsEmitter("click");
    // The position is the raw mouse position. Neither the window's nor the view's transform is
    // applied, unlike the points that StepUpdate derives for the location.
    pEmitter->m_fX = static_cast<float>(mouse.m_x);
    pEmitter->m_fY = static_cast<float>(mouse.m_y);
    pEmitter->m_fZ = 0.0f;
}

void CPartGame::FlagPlacesInUse()
{
    // Marks the sprite entries of the current location's place, of the background behind it and of
    // the windows that can open from it.
    if (m_pGameApp == nullptr || m_chapter.GetCurrentLocation() == nullptr)
        return;
    const auto mark = [this](PlaceSDK::CPlaceFile* pPlace) {
        if (pPlace == nullptr)
            return;
        // Only a place whose sprite files are such a list has a holder to mark; the cast gives
        // null for other kinds and they are skipped.
        if (auto* pList = dynamic_cast<PlaceSDK::CPlaceSprFileList*>(&pPlace->GetSpriteFiles()))
            m_pGameApp->MarkHolderEntries(pList->GetHolder());
    };
    mark(m_chapter.GetCurrentLocation()->GetPlace().Get());
    mark(m_chapter.GetCurrentLocation()->GetBackgroundPlace().Get());
    for (CQuestLocationController* pWindow : m_chapter.GetCurrentLocation()->GetWindowLocations())
        mark(pWindow->GetPlace().Get());
}

void CPartGame::ChooseSparkleObject()
{
    // Gathers the active objects of the current location that are neither coins nor already marked
    // by their cursor, then lets the location sparkle on one of them. Windows and hidden-object
    // scenes with items get no sparkle.
    CQuestLocationController* pLocation = m_chapter.GetCurrentLocation();
    if (pLocation == nullptr || pLocation->IsHiddenObjectSceneWithItems() || pLocation->IsWindowLocation())
        return;
    // Objects the cursor already marks as usable need no sparkle.
    static constexpr int32_t kMarkedCursors[] = {1, 2, 3, 4, 10, 20, 21, 22, 23, 24, 25};
    // The list is kept in the frame state so that its memory is reused. It has to be emptied
    // first, or objects of an earlier call would still stand in it.
    m_frame.GetSparkleCandidates().clear();
    for (CQuestObject* pObject : m_chapter.GetQuestObjects()) {
        if (pObject->GetLocation() != pLocation || !pObject->IsActive() || pObject->IsCoin())
            continue;
        const bool bMarked = std::find(std::begin(kMarkedCursors), std::end(kMarkedCursors),
                                       pObject->GetCursorType()) != std::end(kMarkedCursors);
        if (!bMarked)
            m_frame.GetSparkleCandidates().push_back(pObject);
    }
    if (m_frame.GetSparkleCandidates().empty())
        return;
    const auto nCount = static_cast<int32_t>(m_frame.GetSparkleCandidates().size());
    int32_t nIndex = 0;
    if (m_pGameApp != nullptr && m_pGameApp->IsTouchInputEnabled()) {
        // Under touch input the location supplies the next index itself, where the mouse version
        // draws one at random.
        nIndex = pLocation->NextSparkleIndex(nCount);
    } else {
        // The empty list was turned away above, so the divisor is at least 1 and the remainder is
        // a valid index: a draw of 17 among 5 candidates picks index 2.
        nIndex = static_cast<int32_t>(Engine::GetGlobalRandom().Next() % static_cast<uint32_t>(nCount));
    }
    CQuestObject* pObject = m_frame.GetSparkleCandidates()[static_cast<size_t>(nIndex)];
    pLocation->ShowSparkle(pObject);
}

// --- Input of the application ---

bool CPartGame::KeyWentDown(int32_t nScanCode) const
{
    if (m_pGameApp == nullptr || m_pGameApp->GetInput() == nullptr)
        return false;
    return Engine::KeyWentDown(m_pGameApp->GetInput()->GetKeyboard(), nScanCode);
}

// Without an application no step counts as the frame's last, so whatever waits for the last step
// does not happen.
bool CPartGame::IsLastStep() const { return m_pGameApp != nullptr && m_pGameApp->IsLastStep(); }

bool CPartGame::IsTouchInput() const { return m_pGameApp != nullptr && m_pGameApp->IsTouchInputEnabled(); }

void CPartGame::MoveMouseTo(int32_t x, int32_t y)
{
    if (m_pGameApp != nullptr)
        m_pGameApp->SetMousePosition(x, y);
}

// --- Small routines of the update ---

int32_t CPartGame::GetCursorKind() const
{
    const int32_t nKind = m_pointer.GetKind();
    // No requested kind means the plain arrow, the same cursor that StepUpdate sets over the
    // social overlay. This comes before the hardware test, so it holds with and without hardware
    // cursors.
    if (nKind == -1)
        return 1;
    // Without hardware cursors the requested kinds are not told apart and all map to 12.
    if (m_pGameApp == nullptr || !m_pGameApp->AreHardwareCursorsAvailable())
        return 12;
    switch (nKind) {
    case 0: return 3;
    case 1:
    case 2: return 11;
    case 3: return 4;
    case 4: return 14;
    case 5: return 15;
    case 7: return 10;
    case 8:
    case 9: return nKind;
    case 10: return 13;
    // Kinds 20 to 25 pass through unchanged. Anything else without a case gives 12, among them
    // kind 5, which StepUpdate requests while the cursor is frozen.
    default: return nKind >= 20 && nKind <= 25 ? nKind : 12;
    }
}

// --- The update ---

void CPartGame::StepUpdate(double fNow, double fStep)
{
    // This pointer holds only until the location changes, so it is read again after
    // FinishLocationChange and once more near the end of the step.
    CQuestLocationController* pLocation = m_chapter.GetCurrentLocation();
    Engine::CInput* pInput = m_pGameApp != nullptr ? m_pGameApp->GetInput() : nullptr;
    CQuestProfile* pProfile = m_pGameApp != nullptr ? m_pGameApp->GetProfileObject() : nullptr;
    const bool bTouch = IsTouchInput();
    const bool bAutoPlay = GetEnvironment().IsAutoPlayActive();
    const bool bLastStep = IsLastStep();
    SStepInput& in = m_input.BeginStep();

    // Phase A, bookkeeping.
    in.bInputAllowed =
        !(pLocation != nullptr && pLocation->HasFlaggedScene()) && !m_pending.IsInventoryHiddenAfterScene();
    m_progress.AddPlayTime(fStep);
    m_frame.MarkFirstUpdateDone();
    if (m_fades.IsStartFadeOn()) {
        // The fade loses 1 per second, so from full darkness it lasts one second however the time
        // is cut into steps. The clamp makes it stop at exactly 0, which the comparison below
        // relies on.
        m_fades.SetStartFadeAlpha(std::clamp(m_fades.GetStartFadeAlpha() - static_cast<float>(fStep), 0.0f, 1.0f));
        const bool bKeep =
            GetEnvironment().AreAchievementsEnabled() && pProfile != nullptr && pProfile->HasChapterEntry();
        // With achievements on and a chapter entry in the profile, the fade stays switched on at 0
        // and is not ended here.
        if (m_fades.GetStartFadeAlpha() == 0.0f && !bKeep)
            m_fades.EndStartFade();
    }
    m_messages.HoldCharacters(IsLive(m_dialogs.GetCharacter().Get()), fStep);
    float fPanelLevel = 0.0f;
    m_hudLayout.GetHoPanelLevel(fPanelLevel, in.bPanelOpen);
    // The pointer starts each step without a request, so the cursor chosen at the end reflects
    // this step alone.
    m_pointer.Clear();
    if (m_pPlaylist)
        m_pPlaylist->Update();
    m_clocks.Advance(fNow, fStep);
    if (m_pGameApp != nullptr) {
        // A fade time of 0 darkens and clears at once.
        const float fFadeTime = m_pGameApp->GetGameSettings().GetFloat("person_fade_time");
        // The share of the whole fade that this step covers: a step of 0.1 with a fade time of 0.5
        // gives 0.2, five steps for the full way. It is added while characters are shown and
        // subtracted otherwise.
        const float fChange = fFadeTime > 0.0f ? static_cast<float>(fStep) / fFadeTime : 1.0f;
        m_frame.AdvanceCharacterDim(m_messages.GetCharactersShown() > 0 ? fChange : -fChange);
    }
    // Taken only while the clocks have not been started, so the notices are attached and the
    // inventory emitters created on the first step and not again.
    if (!m_clocks.GetGameTweens()) {
        m_clocks.Start(fNow, fStep);
        // The achievement notices fade on the game clock, which exists from here on.
        if (m_hud.GetAchievementsView())
            m_hud.GetAchievementsView()->FadeNoticesUnder(CRefPtr<Engine::CTweenNode>(m_clocks.GetGameTweens()));
        for (CQuestObject* pObject : m_chapter.GetQuestObjects()) {
            // Being marked as in the inventory is not enough; the inventory window must also list
            // the object before it gets an emitter.
            if (pObject->IsInInventory() && m_windows.GetInventory() && m_windows.GetInventory()->IndexOf(pObject) >= 0)
                pObject->CreateInventoryEmitter();
        }
    }
    // The reference is held for the whole step, so the object stays valid even if FinishTutorial
    // further down ends the tutorial. Later uses therefore ask IsLive again.
    CRefPtr<CQuestTutorial> pTutorial = GetTutorial();
    if (IsLive(pTutorial.Get()) && !IsBusy()) {
        // A missing profile counts as expert. Other players are first asked whether to skip, once
        // the start fade is no longer dark, and the tutorial stands still while that question is
        // open. An expert's tutorial does not wait for the fade.
        const bool bExpert = pProfile == nullptr || pProfile->m_bExpertMode;
        if (!bExpert && !m_fades.IsStartFadeDark())
            m_dialogSteps.UpdateSkipTutorialConfirm();
        if ((bExpert || !m_fades.IsStartFadeDark()) && !m_dialogs.GetSkipTutorial()) {
            m_interaction.UpdateTutorialGestures();
            pTutorial->Update(fNow, fStep);
        }
    }
    if (IsLive(m_hud.GetHudDialog().Get()) && m_pGameApp != nullptr) {
        auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(m_pGameApp->GetDesktop());
        CRefPtr<Engine::Controls::CBaseControl> pBook = m_hud.GetHudDialog()->FindChild(kUpdateBookButton);
        // The hover sound belongs to the book button, so it is cut off as soon as the pointer is
        // over something else.
        if (pDesktop != nullptr && pDesktop->GetHover() != pBook.Get()) {
            CRefPtr<Engine::Sound::CSampleBankFile> pBank = GetCommonSampleBank();
            if (pBank && pBank->IsFxPlaying("cursor_over_book"))
                pBank->StopFx("cursor_over_book");
        }
    }
    // This is the state before FinishLocationChange below. Later parts of the step ask
    // IsTransitionRunning instead, since the transition may have ended by then.
    in.bTransition = m_transition.GetSource() != nullptr && IsLive(m_transition.GetClock());
    in.fGameTime = m_clocks.GetGameTime();
    in.fGameStep = fStep;
    // Read before UpdateTrophyRoom, so F5 and the click routing below go by how the room stood
    // when the step began.
    const bool bTrophyRoomShown = m_hud.GetTrophyRoomDialog() && m_hud.GetTrophyRoomDialog()->IsShownInChain(true);

    // Phase B, timers and services.
    m_pFrameSteps->UpdateTrophyRoom(fStep);
    // The block is worked out anew on each step, so the button becomes usable again by itself when
    // the sliding, the transition or the busy state ends.
    if (m_hud.GetHudDialog())
        SetInputBlocked(m_hud.GetHudDialog()->FindChild(kUpdateCombineButton).Get(),
                        (m_windows.GetInventory() && m_windows.GetInventory()->IsSliding()) || IsTransitionRunning() ||
                            IsBusy());
    if (GetEnvironment().AreAchievementsEnabled() && m_hud.GetHudDialog())
        UpdateGuideButton();
    m_pFrameSteps->UpdateCombineTip();
    m_connectors.RunQueuedConnectors(false, false, false, in.fGameTime, in.fGameStep);
    m_connectors.UpdateObjectAnimations(false, in.fGameStep);
    const float fMessageFade = m_pFrameSteps->UpdateMessageFade(in.fGameStep);
    m_navigation.FinishLocationChange(in.bTransition, in.fGameTime, in.fGameStep);
    // FinishLocationChange may have switched locations. With the old pointer the rest of the step
    // would work on the location just left.
    pLocation = m_chapter.GetCurrentLocation();
    // The achievement notices take a press that falls on them.
    bool bNoticeTookPress = false;
    if (GetEnvironment().AreAchievementsEnabled() && m_hud.GetAchievementsView()) {
        // A position of -1, -1 tells the notices that nothing was pressed; UpdateBehindMiniGame
        // passes the same. If a notice takes a press, it is withdrawn from the step record further
        // down, before the clicks are routed.
        int32_t x = -1;
        int32_t y = -1;
        if (IsMouseButtonPressed(0))
            GetMousePosition(x, y);
        bNoticeTookPress = m_hud.GetAchievementsView()->UpdateNotices(x, y);
    }
    m_pFrameSteps->UpdateHintGlow(true, fStep);

    // Phase C, the pointer.
    if (pInput != nullptr) {
        // The buttons are read once a frame: a press or a release is acted on in the frame's last step only, as in
        // the mini-games. A frame that runs several steps (a slow frame) would otherwise take one press once a step:
        // a tutorial step's click would also continue the step shown after it, an object would be clicked twice.
        const Engine::CMouseState& mouse = pInput->GetMouse();
        in.bPress = bLastStep && mouse.m_buttons[0] && !mouse.m_prevButtons[0];
        // Holding is a state and not a change, so it is reported on each step of a frame, unlike
        // the presses and releases around it.
        in.bHeld = mouse.m_buttons[0] != 0;
        in.bRelease = bLastStep && !mouse.m_buttons[0] && mouse.m_prevButtons[0];
        in.bRightPress = bLastStep && mouse.m_buttons[1] && !mouse.m_prevButtons[1];
        in.mouse = CVector2{static_cast<float>(mouse.m_x), static_cast<float>(mouse.m_y)};
    }
    if (bTouch) {
        // Under touch a press counts only as a finished tap, or at once inside the inventory area,
        // where a drag has to start with the finger still down. ApplyTap stands first in the
        // condition so that it runs on every touch step.
        if (!m_input.ApplyTap(bLastStep) && in.bPress && !m_interaction.IsPointInInventoryArea(in.mouse))
            in.bPress = false;
    }
    m_interaction.ClearTouchHover();
    // One mouse position is kept in several spaces: the window transform gives the location point,
    // the view transform on top of it the design point, and the HUD uses the raw position. A hit
    // test has to take the one its rectangles are given in.
    in.location = m_spaces.GetWindow().TransformPoint(in.mouse);
    in.design = m_spaces.GetView().TransformPoint(in.location);
    in.hud = in.mouse;
    CQuestObject* pSelected = m_windows.GetInventory() ? m_windows.GetInventory()->GetSelected() : nullptr;
    in.bSelectedAtStart = pSelected != nullptr;
    // Read before the keys and the automatic play, so a hint requested later in this step does not
    // change how its drop rectangle is built.
    const bool bAutomatic = bAutoPlay || m_hints.IsAutoHintNow();
    if (pSelected != nullptr && m_pGameApp != nullptr) {
        const float fPercent = m_pGameApp->GetGameSettings().GetFloat("inventory_object_use_percent");
        // The item's picture (its sprite's current frame) sets the size of what it covers when it is dropped.
        float fWidth = 0.0f;
        float fHeight = 0.0f;
        if (const Engine::Graphics::CSpriteInstance* pPicture = pSelected->GetPictureInstance()) {
            fWidth = static_cast<float>(Engine::Graphics::SpriteFrameWidth(-1, *pPicture));
            fHeight = static_cast<float>(Engine::Graphics::SpriteFrameHeight(-1, *pPicture));
        }
        // With a setting of 1, a picture 200 wide gets a scale of 0.25 and so a half width of 25,
        // a rectangle 50 wide. Touch input halves that to 25. Without a picture the rectangle
        // shrinks to the centre point.
        const float fScale = fPercent * 0.25f * (bTouch ? 0.5f : 1.0f);
        const float fHalfWidth = 0.5f * fWidth * fScale;
        const float fHalfHeight = 0.5f * fHeight * fScale;
        // The centre is where the dragged picture is drawn, the pointer plus the drag offset, and
        // not the pointer itself.
        const CVector2 centre =
            m_spaces.GetWindow().TransformPoint(CVector2{in.mouse.x + m_windows.GetInventory()->GetDragOffset().x,
                                                         in.mouse.y + m_windows.GetInventory()->GetDragOffset().y});
        in.dropRect =
            CRect{centre.x - fHalfWidth, centre.y - fHalfHeight, centre.x + fHalfWidth, centre.y + fHalfHeight};
        in.bHasDropRect = true;
        // An item that is selected but not being dragged is used by tapping a target, so the
        // finger's square replaces the picture's rectangle. Automatic play has no finger and keeps
        // the picture's.
        if (bTouch && !bAutomatic && !m_windows.GetInventory()->IsItemDragged())
            in.dropRect = m_interaction.GetTouchSquare(in.mouse);
    } else if (bTouch && !bAutomatic) {
        in.dropRect = m_interaction.GetTouchSquare(in.mouse);
        in.bHasDropRect = true;
    }
    if (IsLive(m_hud.GetHudDialog().Get())) {
        m_hud.GetHudDialog()->Update(fNow, fStep);
        // The HUD buttons' hover caption follows the dialog's hovered item.
        m_hudLayout.UpdateHudCaption(fNow, fStep, in.mouse);
    }
    // IsTouchInput is false without an application, so the pointer needs no test of its own behind
    // bTouch.
    if (bTouch && m_pGameApp->IsDeviceSmall())
        m_interaction.UpdateEdgeScroll(in.mouse, in.fGameStep);

    // Phase D, keys and automatic play.
    bool bToggleF1 = false, bToggleD = false, bToggleO = false, bToggleC = false, bDumpLogic = false;
    if (GetEnvironment().AreCheatsActive()) {
        if (KeyWentDown(Engine::KEY_F5)) {
            if (bTrophyRoomShown) {
                if (pProfile != nullptr)
                    ++pProfile->m_nSharedCounter;
            } else {
                if (m_pGameApp->GetGraphics() != nullptr)
                    m_pGameApp->GetGraphics()->m_bQuit = true;
                m_progress.RequestQuit();
            }
        }
        if (KeyWentDown(Engine::KEY_F8))
            m_pFrameSteps->SetChapterDone(true);
        in.bCheatA = KeyWentDown(Engine::KEY_A);
        in.bCheatZ = KeyWentDown(Engine::KEY_Z);
        if (KeyWentDown(Engine::KEY_H)) {
            m_hints.RequestAutoHint();
            in.bAutoHintFromKey = true;
        }
        // The toggles wait for the frame's last step. A frame with two steps would otherwise see
        // the same key press twice and switch the aid on and off again.
        bToggleF1 = bLastStep && KeyWentDown(Engine::KEY_F1);
        bToggleD = bLastStep && KeyWentDown(Engine::KEY_D);
        bToggleO = bLastStep && KeyWentDown(Engine::KEY_O);
        bDumpLogic = KeyWentDown(Engine::KEY_L);
        bToggleC = bLastStep && KeyWentDown(Engine::KEY_C);
        if (bTouch) {
            if (in.bPress && m_pGameApp->GetCursorCorner() == 0)
                m_hints.RequestAutoHint();
            // AdvanceTouchHold stands before the corner test, so the hold time is kept wherever
            // the finger is. Holding for more than one second in corner 2 ends the chapter, and a
            // press in corner 0 asks for a hint.
            if (m_input.AdvanceTouchHold(in.bHeld, fStep) > 1.0f && m_pGameApp->GetCursorCorner() == 2)
                m_pFrameSteps->SetChapterDone(true);
        }
    }
    if (bToggleF1)
        m_debugAids.ToggleOverlay();
    if (m_hints.IsAutoHintNow())
        m_dialogSteps.FinishTutorial();
    // Read once and used to the end of the step, so that a dialog opened further down does not
    // change the rules halfway.
    const bool bBusy = IsBusy();
    // A frozen cursor is set back to its stored position and its press discarded. While the game
    // is busy it is left free, so a dialog can still be reached.
    if (m_input.IsCursorFrozen() && !bBusy) {
        in.bPress = false;
        m_pFrameSteps->MoveMouseTo(m_input.GetFreezePos()[0], m_input.GetFreezePos()[1]);
    }
    // A scene that holds the player up takes both buttons out of the step; bScenePlaying passes
    // the reason on to later parts.
    if (pLocation != nullptr && pLocation->IsScenePlaying(true)) {
        in.bPress = false;
        in.bRightPress = false;
        in.bScenePlaying = true;
    }
    // Automatic play switches itself off at an active puzzle it does not play through. The state
    // is therefore asked again below and not taken from bAutoPlay.
    if (GetEnvironment().IsAutoPlayActive()) {
        if (m_pGameApp->IsAutoPlayThroughPuzzles() && pLocation != nullptr && pLocation->GetActiveLogicObject() &&
            !m_interaction.PlaysThroughPuzzle(pLocation))
            GetEnvironment().SetAutoPlayActive(false);
    }
    if (GetEnvironment().IsAutoPlayActive()) {
        if (IsLive(pTutorial.Get()) && !pTutorial->IsFinished())
            m_dialogSteps.FinishTutorial();
        m_hints.AdvanceAutoHintTimer(static_cast<float>(fStep));
        // A timer that runs out in an earlier step of the frame stays below zero until the last
        // step, where the hint is requested and the timer refilled. Hints during a transition are
        // requested but not counted.
        if (m_hints.GetAutoHintTimer() < 0.0f && bLastStep) {
            m_hints.RequestAutoHint();
            m_hints.SetAutoHintTimer(m_pGameApp->GetGameSettings().GetFloat("full_auto_hint_time"));
            if (!IsTransitionRunning())
                m_hints.CountAutoHint();
        }
    }
    // Automatic hints move the mouse to the middle of the screen. One asked for with the H key
    // leaves it where the player has it.
    if (m_hints.IsAutoHintNow() && !in.bAutoHintFromKey && m_pGameApp != nullptr &&
        m_pGameApp->GetGraphics() != nullptr) {
        const Engine::Graphics::CVideoMode& mode = m_pGameApp->GetGraphics()->m_videoMode;
        m_pFrameSteps->MoveMouseTo(mode.m_nWidth / 2, mode.m_nHeight / 2);
    }

    // Phase E, hints and HUD state.
    const bool bMayOpen = m_navigation.CanOpenMap();
    // The list gets the press as it stands here, before the busy test further down clears it.
    GetHintList().Update(in.design, in.bPress, bMayOpen, in.fGameTime, in.fGameStep);
    m_frame.SetCustomRender(false);
    bool bOverUiEnded = false;
    if (m_windows.GetInventory()) {
        const CRect inner = m_hudLayout.GetInventoryInnerOnScreen();
        const CRect panel = m_hudLayout.GetInventoryPanelOnScreen();
        const auto inside = [](const CRect& r, const CVector2& p) {
            return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
        };
        // Inside the inner rectangle the pointer is over the HUD. It also counts as over the UI
        // only where the panel does not cover it, so a point on the panel sets bOverHud alone.
        if (inside(inner, in.hud)) {
            in.bOverHud = true;
            if (!inside(panel, in.hud)) {
                in.bOverUi = true;
                bOverUiEnded = true;
            }
        }
    }
    if (!in.bOverUi && pLocation != nullptr && pLocation->IsWindowLocation() &&
        m_hudControls.HitTestCoinPanel(false, static_cast<int32_t>(std::lround(in.hud.x)),
                                       static_cast<int32_t>(std::lround(in.hud.y))))
        in.bOverUi = true;
    if (!bOverUiEnded && !in.bOverUi && m_interaction.IsOverHudButtons(in.hud))
        in.bOverUi = true;
    // The exit area wins over the UI: a pointer in both must still be able to leave the location.
    if (in.bOverUi) {
        float afInventory[4];
        m_hudLayout.GetInventoryRect(afInventory);
        if (m_interaction.IsPointInExitArea(CRect{afInventory[0], afInventory[1], afInventory[2], afInventory[3]},
                                            in.mouse.x, in.mouse.y))
            in.bOverUi = false;
    }
    // An item dragged by finger is meant for the scene beneath it, so the HUD under the finger
    // must not catch the drop. A selected item implies that the inventory exists.
    if (bTouch && in.bHasDropRect && pSelected != nullptr && m_windows.GetInventory()->IsItemDragged()) {
        in.bOverUi = false;
        in.bOverHud = false;
    }
    if (bTouch && in.bPress)
        m_dialogSteps.HandleTouchMessagePress();
    // Presses and cheat keys are cleared only here, after the hint list and the touch message have
    // had the press. What follows sees none while the game is busy.
    if (bBusy) {
        in.bCheatA = false;
        in.bCheatZ = false;
        in.bRightPress = false;
        in.bPress = false;
    }
    if (m_windows.GetPanZoomView())
        m_windows.GetPanZoomView()->SetEnabled(!bBusy && !(pLocation != nullptr && pLocation->IsWindowLocation()));
    if (bToggleD)
        m_debugAids.ToggleObjectLabels();
    if (bToggleO)
        m_debugAids.ToggleWorkspaceBars();
    if (bDumpLogic)
        m_debugChecks.DumpLogic();
    if (bToggleC)
        m_debugAids.ToggleLabelFilter();
    m_interaction.UpdateHudButtons(bMayOpen, fMessageFade);
    // Standing after the busy test, this does not let a press made during a busy step continue the
    // tutorial.
    if (in.bPress && IsLive(pTutorial.Get()))
        pTutorial->OnContinueClick();
    if (bTouch)
        m_interaction.UpdateTouchDrag(bLastStep);
    // The list goes through UpdateHoPanel first and then to UpdateHintOverlay, together with the
    // panel's answer whether the overlay is wanted.
    std::vector<int32_t> hintEntries;
    const bool bHintOverlay =
        m_interaction.UpdateHoPanel(in.location, in.bPress, in.fGameTime, in.fGameStep, hintEntries);
    m_pFrameSteps->UpdateHintCharge(in.fGameTime, in.fGameStep);
    m_pFrameSteps->UpdateHintOverlay(bHintOverlay, hintEntries, in.fGameTime, in.fGameStep);
    // During a transition, or when a notice took the press, the pointer is treated as over the UI.
    // That keeps the routing below from acting on the scene.
    if (IsTransitionRunning() || bNoticeTookPress) {
        in.bOverUi = true;
        in.bPress = false;
        in.bHeld = false;
    }
    // Remembered before the clicks are routed, so that the code below can tell a character dialog
    // that closes in this step from one that was not there.
    const bool bCharacterLive = IsLive(m_dialogs.GetCharacter().Get());
    // Characters speak in the main location, so an open window is left first. The press goes with
    // it and does not land in the location behind.
    if (m_messages.GetCharactersShown() > 0 && pLocation != nullptr && pLocation->IsWindowLocation()) {
        m_pFrameSteps->GoBack(false, in.fGameTime, in.fGameStep);
        in.bPress = false;
    }

    // Phase F, the interaction.
    in.pUsed = nullptr;
    if (!bTrophyRoomShown)
        m_interaction.RouteClicks(fNow, fStep);
    // When input is not allowed the menu's result is cleared and not just ignored, or the command
    // would be carried out once input returns.
    if (in.bInputAllowed)
        m_pFrameSteps->HandleHudCommand(in.fGameTime, in.fGameStep, fNow, fStep);
    else if (m_hud.GetHudDialog())
        m_hud.GetHudDialog()->ClearMenuResult();
    bool bClick = in.bPress;
    // A live character dialog reads the mouse itself, because in.bPress may have been cleared
    // above. If the dialog was live before the routing and is gone now, the press has done its
    // work and counts no further. In other cases the step's own press stands.
    if (IsLive(m_dialogs.GetCharacter().Get()) && pInput != nullptr)
        bClick = pInput->GetMouse().m_buttons[0] && !pInput->GetMouse().m_prevButtons[0];
    else if (bCharacterLive)
        bClick = false;
    m_pFrameSteps->UpdateCharacterDialog(bClick, in.bOverHud, in.fGameTime, in.fGameStep);
    m_pFrameSteps->UpdateDialogSteps(in.bOverHud, in.bOverUi, in.fGameTime, in.fGameStep);
    // pUsed was reset before the routing, so a press is judged only by an object used in this
    // step.
    m_interaction.UpdateMisclicks(in.bOverHud, in.bPress, in.pUsed, fStep);
    m_puzzles.StartAtMarkedBlock(in.fGameTime, in.fGameStep);

    // Phase G, the tail.
    for (CQuestLocationController* pEach : m_chapter.GetLocations())
        pEach->ReleaseKeptLogicObject();
    m_pFrameSteps->UpdateTailDialogs(in.bInputAllowed, in.fGameStep);
    m_record.UpdateReviewPrompt();
    m_record.UpdateChapterEnd();
    m_interaction.CheckEndTweens();
    // The interaction and the dialogs may have changed the location since the last read.
    pLocation = m_chapter.GetCurrentLocation();
    // Under touch input the scene shows itself for its first three seconds before the hint comes.
    if (pLocation != nullptr && pLocation->IsHiddenObjectScene() && !IsTransitionRunning() &&
        (!bTouch || pLocation->GetClockTime() > 3.0))
        m_pFrameSteps->ShowClassicHoHint();
    Engine::IGameGraphics* pGraphics = m_pGameApp != nullptr ? m_pGameApp->GetGameGraphics() : nullptr;
    // With an item selected the cursor is not touched here.
    if (m_windows.GetInventory() == nullptr || m_windows.GetInventory()->GetSelected() == nullptr) {
        if (m_input.IsCursorFrozen() && !bBusy)
            m_pointer.Request(5);
        // If the desktop cursor is already 12 it stays so, whatever kind the step requested.
        if (pGraphics != nullptr)
            pGraphics->SetCursor(pGraphics->GetDesktopCursor() == 12 ? 12 : GetCursorKind());
    }
    // Over the social layer's overlay the pointer is the plain arrow, whatever the game asked for.
    const Engine::Social::CSocialBaseReportItem* pSocial =
        m_pGameApp != nullptr ? m_pGameApp->GetSocialListener() : nullptr;
    // Set after the game's own choice so that this one wins, also while an item is selected.
    if (pGraphics != nullptr && pSocial != nullptr && pSocial->IsOverlayShown())
        pGraphics->SetCursor(1);
    m_interaction.UpdateWindowTransform();
    m_hints.EndAutoHintStep();
    if (!in.bInputAllowed) {
        // Only the location where the block began is noted; later blocked steps do not overwrite
        // it. The first step that allows input clears it.
        if (m_frame.GetInputBlockedLocation() == nullptr)
            m_frame.SetInputBlockedLocation(pLocation);
    } else {
        m_frame.SetInputBlockedLocation(nullptr);
    }
    if (m_frame.IsSaveRequested()) {
        // The request is cleared before the save check, so a new request raised during the check
        // is kept for the next step.
        m_frame.SetSaveRequested(false);
        m_interaction.CheckAutoSave();
    }
    // Closes the record opened by BeginStep. The reference to it is used until here, so further
    // work on the step's input belongs above this line.
    m_input.EndStep();
}
