// The hint button: its recharge over the game clock, the periodic glow that lights an object of the location, the
// hint overlay of the common place, and the handler of every HUD button press.

#include "engine/app/GameApplication.h"
#include "game/part/PartGame.h"

#include "engine/app/Input.h"
#include "engine/app/KeyCodes.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/quest/QuestHintMarker.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceEmitterRuntime.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceGlimObject.h"
#include "sdk/place/PlaceInstance.h"

#include <algorithm>

using Engine::Controls::CBaseControl;

namespace {

// The centre of a control's screen rectangle, in integer halves.
void CentreOf(const CBaseControl& control, float& x, float& y)
{
    // Integer division drops the half pixel before the conversion to float: left 10 and right 15
    // give 12, not 12.5.
    const Engine::Geometry::CIntRect rect = control.GetScreenOffset();
    x = static_cast<float>((rect.left + rect.right) / 2);
    y = static_cast<float>((rect.top + rect.bottom) / 2);
}

// Touches the disabled bit alone, so the other style bits, the visible one among them, keep their
// state.
void SetDisabled(CBaseControl& control, bool bDisabled)
{
    if (bDisabled)
        control.m_nStyle |= Engine::Controls::STYLE_DISABLED;
    else
        control.m_nStyle &= ~Engine::Controls::STYLE_DISABLED;
}

}  // namespace

// The control is looked up anew on each call and is null without a HUD dialog, so callers test the
// result. Id 1004 is the one HandleHudCommand treats as a hint press.
Engine::CRefPtr<CBaseControl> CPartHintButton::GetControl() const
{
    return m_game.m_hud.GetHudDialog() ? m_game.m_hud.GetHudDialog()->FindChild(1004) : nullptr;
}

// out receives the centre of the hint button; pOut1 and pOut2 receive the place of pReference's
// item in the inventory and may be null. bScreenSpace chooses the space of out and pOut1, while
// pOut2 stays in screen coordinates either way.
void CPartHintButton::GetHudControlPosition(Engine::Geometry::CVector2& out, const CQuestObject* pReference,
                                            Engine::Geometry::CVector2* pOut1, Engine::Geometry::CVector2* pOut2,
                                            bool bScreenSpace) const
{
    out = {};
    if (const Engine::CRefPtr<CBaseControl> pButton = GetControl()) {
        const Engine::Geometry::CIntRect rect = pButton->GetScreenOffset();
        out = {static_cast<float>((rect.left + rect.right) / 2), static_cast<float>((rect.top + rect.bottom) / 2)};
    }
    // The window matrix is applied even when no button was found, so out is then the image of the
    // zero point and not necessarily zero itself.
    if (!bScreenSpace)
        out = m_game.m_spaces.GetWindow().TransformPoint(out);
    if (pOut1 == nullptr && pOut2 == nullptr)
        return;
    Engine::Geometry::CVector2 point;
    if (m_game.m_windows.GetInventory() && pReference != nullptr) {
        const Engine::Geometry::CPoint screen = m_game.m_windows.GetInventory()->GetItemScreenPosition(pReference);
        point = {static_cast<float>(screen.x), static_cast<float>(screen.y)};
    }
    if (pOut2 != nullptr)
        *pOut2 = point;
    if (pOut1 != nullptr)
        *pOut1 = bScreenSpace ? point : m_game.m_spaces.GetWindow().TransformPoint(point);
}

// Without an application or a profile the answer is false, so the normal hint settings and the
// periodic glow apply.
bool CPartGame::IsExpertMode() const
{
    const CQuestProfile* pProfile = m_pGameApp != nullptr ? m_pGameApp->GetProfileObject() : nullptr;
    return pProfile != nullptr && pProfile->m_bExpertMode;
}

// Two things hide the HUD: a flagged scene in the current location, or a pending scene that keeps
// the inventory hidden. With no current location the second one decides alone.
bool CPartGame::IsHudShown() const
{
    return !(m_chapter.GetCurrentLocation() != nullptr && m_chapter.GetCurrentLocation()->HasFlaggedScene()) &&
           !m_pending.IsInventoryHiddenAfterScene();
}

bool CPartGame::IsTransitionLive() const { return m_transition.IsLive(); }

// Runs once per step: moves the fader, adds charge, announces the moment the charge becomes full,
// then brings the button's state and picture into line. The order matters, because the later steps
// read the charge the earlier ones left.
void CPartHintButton::UpdateHintCharge(double fGameTime, double fGameStep)
{
    if (m_game.m_chapter.GetCurrentLocation() == nullptr)
        return;
    // Gates just the sound and the sparkle below. With the HUD hidden the hint still recharges and
    // the fader still switches.
    const bool bMayCelebrate = m_game.IsHudShown();
    if (m_game.m_hud.GetFader())
        m_game.m_hud.GetFader()->Update(fGameTime, fGameStep);
    Engine::CRefPtr<CBaseControl> pButton = GetControl();
    // A busy game or a live transition disables the button and stops the recharge. The fader was
    // updated before this return, so a fade already under way still advances.
    if (m_game.IsBusy() || m_game.IsTransitionLive()) {
        if (pButton)
            SetDisabled(*pButton, true);
        return;
    }

    const bool bHiddenObjectScene = m_game.m_chapter.GetCurrentLocation()->IsHiddenObjectSceneWithItems();
    const bool bExpert = m_game.IsExpertMode();
    const char* pSetting = bExpert ? (bHiddenObjectScene ? "expert_hint_charge_in_ho_time" : "expert_hint_charge_time")
                                   : (bHiddenObjectScene ? "hint_charge_in_ho_time" : "hint_charge_time");
    // The setting is the game time a full recharge takes: 40 gives a rate of 0.025, so a step of
    // 0.5 adds 0.0125. With cheats on, the rate of 1 fills the charge in one unit of time.
    float fRate = 1.0f / static_cast<float>(m_game.GetSetting(pSetting));
    if (m_game.GetEnvironment().AreCheatsActive())
        fRate = 1.0f;

    // Kept from before both ways the charge can grow here, the timed recharge and the cheat key,
    // so the test for "just became full" below catches either.
    const float fOld = m_game.m_hints.GetCharge();
    m_game.m_hints.AddCharge(fRate * static_cast<float>(fGameStep));
    if (m_game.m_hud.GetFader())
        m_game.m_hud.GetFader()->SetProgress(m_game.m_hints.GetCharge());

    // The cheat lights the active hint targets of the current location and fills the charge at
    // once; objects elsewhere in the chapter are passed over.
    if (m_game.GetEnvironment().AreCheatsActive() && m_game.KeyWentDown(Engine::KEY_F2)) {
        for (CQuestObject* pObject : m_game.m_chapter.GetQuestObjects())
            if (pObject->IsHintTarget() && pObject->IsActive() &&
                pObject->GetLocation() == m_game.m_chapter.GetCurrentLocation())
                pObject->LightHintGlow();
        m_game.m_hints.SetCharge(1.0f);
    }

    // True on the step that fills the charge; on the next one fOld is already 1.0f, so the sound
    // and sparkle are not repeated. The exact comparison needs the charge to stop at exactly 1.0f,
    // as does the enabling of the button below.
    if (fOld != 1.0f && m_game.m_hints.GetCharge() == 1.0f) {
        if (bMayCelebrate) {
            if (Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = m_game.GetCommonSampleBank();
                pBank && pBank->HasSample("hidden_hint_charge"))
                pBank->PlayFx("hidden_hint_charge");
            if (pButton) {
                Engine::CRefPtr<Engine::CGlimEmitterInstance> pEmitter =
                    m_game.m_navigation.CreateAbsEmitter("hint_ready");
                if (pEmitter) {
                    CentreOf(*pButton, pEmitter->m_fX, pEmitter->m_fY);
                    pEmitter->m_fZ = 0.0f;
                }
            }
        }
        if (m_game.m_hud.GetFader())
            SceneFaderSetTarget(*m_game.m_hud.GetFader(), 1, fGameTime);
    }
    // Anything short of a full charge keeps the button disabled. This also undoes the disabling
    // done above while the game was busy.
    if (pButton)
        SetDisabled(*pButton, m_game.m_hints.GetCharge() != 1.0f);
    // Covers a full charge that was not reached in this step. A hint that keeps its charge sends
    // the fader to entry 0 in HandleHudCommand, and once that fade ends this line sends it back to
    // entry 1.
    if (m_game.m_hints.GetCharge() == 1.0f && m_game.m_hud.GetFader() && !m_game.m_hud.GetFader()->IsFading())
        SceneFaderSetTarget(*m_game.m_hud.GetFader(), 1, fGameTime);
    // The button's picture fills with the charge inside its border.
    if (auto* pHintButton = Engine::DynamicCast<CPuzzleHintButton>(pButton.Get())) {
        pHintButton->ShowCharge(m_game.m_hints.GetCharge(), m_game.GetSettingInt("hint_border_width"));
    }
}

// Takes the id the HUD dialog recorded, passes it through the input block and the tutorial, runs
// the command and clears the id. The return for blocked input leaves the id in the dialog.
void CPartHudControls::HandleHudCommand(double fGameTime, double fGameStep, double /*fNow*/, double /*fStep*/)
{
    if (!m_game.m_hud.GetHudDialog() || !m_game.m_hud.GetHudDialog()->IsAlive())
        return;
    int32_t nId = m_game.m_hud.GetHudDialog()->GetMenuResult();
    // The page arrows work under the combine dialog, which blocks everything else.
    const bool bPageArrows = m_game.IsLive(m_game.m_dialogs.GetCombine().Get()) && (nId == 1009 || nId == 1010);
    if (m_game.IsInputBlocked() && !bPageArrows)
        return;
    // A forced combine replaces whatever id was pressed and then goes through the tutorial like a
    // real press. During auto play the request is taken as well, but the id stays as it was.
    if (m_game.m_selection.TakeForceCombine()) {
        if (!m_game.GetEnvironment().IsAutoPlayActive())
            nId = 1012;
    }
    if (nId == 0)
        return;
    // The tutorial may refuse a press, except for 1011, which skips its filter. A refused id is
    // cleared at once, or it would be read again on the next call; an accepted one is reported to
    // the tutorial before the command runs.
    if (Engine::CRefPtr<CQuestTutorial> pTutorial = m_game.GetTutorial()) {
        if (nId != 1011 && !pTutorial->FilterClick(Engine::CString(), nId, false)) {
            m_game.m_hud.GetHudDialog()->ClearMenuResult();
            return;
        }
        pTutorial->OnButtonClicked(nId);
    }

    switch (nId) {
    case 1003: {
        // Counted before the key is built from the counter. Chapter ordinal 2, a count of 3 and a
        // location named cellar give "CHAPTER2_MAP_PRESSED_3_LOCATION_<cellar>"; without a
        // location the brackets are empty.
        m_game.m_hints.CountMapPress();
        const Engine::CString key = Engine::CString::Format(
            "CHAPTER%i_MAP_PRESSED_%i_LOCATION_<%s>", m_game.GetChapterOrdinal(), m_game.m_hints.GetMapPresses(),
            m_game.m_chapter.GetCurrentLocation() != nullptr ? m_game.m_chapter.GetCurrentLocation()->GetName().CStr()
                                                             : "");
        Engine::CLogger::GetInstance().SurveyFloat(key.CStr(), static_cast<float>(m_game.m_progress.GetPlayTime()));
        m_game.m_navigation.GoToChapterMap(fGameTime, fGameStep);
        break;
    }
    case 1004: {
        // The flag separates presses made in a hidden-object scene that has items from the rest;
        // in such a scene the location keeps its own count too.
        if (m_game.m_chapter.GetCurrentLocation() != nullptr &&
            m_game.m_chapter.GetCurrentLocation()->IsHiddenObjectSceneWithItems()) {
            m_game.m_hints.CountPress(true);
            m_game.m_chapter.GetCurrentLocation()->CountHOHint();
        } else {
            m_game.m_hints.CountPress(false);
        }
        // Cancelled before the charge and the shown hints are sampled, so that whatever the
        // cancelling changes is not mistaken for the effect of the hint.
        m_game.GetLocationHost().CancelInteraction(false, false, true, true);
        const float fBefore = m_game.m_hints.GetCharge();
        const size_t nHintsBefore = m_game.m_chapter.GetCurrentLocation() != nullptr
                                        ? m_game.m_chapter.GetCurrentLocation()->GetShownHints().size()
                                        : 0;
        m_game.GetHintButton().OnHintPressed();
        // OnHintPressed hands nothing back here, so success is read from its traces: a changed
        // charge or a different number of shown hints in the location.
        const bool bShown = m_game.m_hints.GetCharge() != fBefore ||
                            (m_game.m_chapter.GetCurrentLocation() != nullptr &&
                             m_game.m_chapter.GetCurrentLocation()->GetShownHints().size() != nHintsBefore);
        // A hint whose picture points the way keeps the charge; it is still announced while its picture shows.
        const bool bPicturesPending = m_game.m_chapter.GetCurrentLocation() != nullptr &&
                                      m_game.m_chapter.GetCurrentLocation()->HasHintPictures();
        // Sound, sparkle and fade need a shown hint that either spent the charge, such as 1.0
        // falling to 0.0, or has pictures pending. A press that changed nothing stays silent.
        if (bShown && (m_game.m_hints.GetCharge() < 0.5f || bPicturesPending)) {
            if (Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = m_game.GetCommonSampleBank();
                pBank && pBank->HasSample("hidden_hint"))
                pBank->PlayFx("hidden_hint");
            if (Engine::CRefPtr<CBaseControl> pButton = m_game.GetHintButton().GetControl()) {
                Engine::CRefPtr<Engine::CGlimEmitterInstance> pEmitter =
                    m_game.m_navigation.CreateAbsEmitter("hint_used");
                if (pEmitter) {
                    CentreOf(*pButton, pEmitter->m_fX, pEmitter->m_fY);
                    pEmitter->m_fZ = 0.0f;
                }
            }
            if (m_game.m_hud.GetFader())
                SceneFaderSetTarget(*m_game.m_hud.GetFader(), 0, fGameTime);
        }
        break;
    }
    // Open interaction and pending connectors are finished before the notebook opens, so it does
    // not come up over a half-done action. The combine command below keeps the same order with
    // other cancel flags.
    case 1005:
        m_game.m_hints.CountBookPress();
        m_game.m_input.ClearMisclicks();
        m_game.GetLocationHost().CancelInteraction(true, true, true, true);
        m_game.m_connectors.FinishPending(true, fGameTime, fGameStep);
        m_game.GetObjectHost().OpenNotebook();
        HideCommandLabels();
        if (Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = m_game.GetCommonSampleBank();
            pBank && pBank->HasSample("book_open"))
            pBank->PlayFx("book_open");
        break;
    case 1007: m_game.m_navigation.GoBack(true, fGameTime, fGameStep); break;
    case 1009:
    case 1010:
        // 1009 moves one page back and 1010 one page forward; without an inventory the press is
        // simply used up.
        if (m_game.m_windows.GetInventory())
            m_game.m_windows.GetInventory()->MovePage(nId == 1009 ? -1 : 1);
        break;
    case 1012:
        m_game.m_input.ClearMisclicks();
        m_game.GetLocationHost().CancelInteraction(true, false, false, true);
        m_game.m_connectors.FinishPending(true, fGameTime, fGameStep);
        m_game.m_dialogSteps.OpenCombineDialog();
        HideCommandLabels();
        break;
    case 1013:
        OpenTrophyRoom();
        break;
    // 1011 ends here too: its press has already been reported to the tutorial above, and the
    // switch has nothing to add.
    default:
        // 1006 and 1008 are no commands.
        break;
    }
    // Reached after every case of the switch, including ids without a command, so one press runs
    // at most once.
    m_game.m_hud.GetHudDialog()->ClearMenuResult();
}

// Expects a live HUD dialog, which HandleHudCommand has checked before calling. Child 1006 is
// hidden by clearing its visible bit; nothing here shows it again.
void CPartHudControls::HideCommandLabels()
{
    if (m_game.m_windows.GetInventory())
        m_game.m_windows.GetInventory()->HideLabels();
    if (CBaseControl* pLabel = m_game.m_hud.GetHudDialog()->FindChild(1006).Get())
        pLabel->m_nStyle &= ~Engine::Controls::STYLE_VISIBLE;
}

void CPartHudControls::OpenTrophyRoom()
{
    // The drag is stopped before the test for the dialog, so it ends even when there is no room to
    // open.
    if (m_game.m_windows.GetInventory())
        m_game.m_windows.GetInventory()->StopDrag();
    if (!m_game.m_hud.GetTrophyRoomDialog())
        return;
    // The room shows what the player owns and can afford now.
    if (m_game.m_hud.GetTrophyRoom())
        m_game.m_hud.GetTrophyRoom()->Sync(m_game.m_pGameApp != nullptr ? m_game.m_pGameApp->GetProfileObject()
                                                                        : nullptr);
    CMenuDialog& room = *m_game.m_hud.GetTrophyRoomDialog();
    // Shown first and then moved within its parent. Removing and adding it again puts it last
    // among the children, and pKeep holds a reference meanwhile, so that leaving the parent cannot
    // destroy it.
    room.Show(0.0);
    if (CBaseControl* pParent = room.GetParent()) {
        // To the front of the desktop's windows.
        Engine::CRefPtr<CBaseControl> pKeep(&room);
        pParent->RemoveChild(&room);
        pParent->AddChild(&room);
    }
}

// Runs the glow timer and, once it is below zero, lights an object and sets the next wait. Expert
// mode and flagged scenes return before the timer moves, so the wait is frozen there.
void CPartHintButton::UpdateHintGlow(bool bClockRuns, double fStep)
{
    if (m_game.IsExpertMode() ||
        (m_game.m_chapter.GetCurrentLocation() != nullptr && m_game.m_chapter.GetCurrentLocation()->HasFlaggedScene()))
        return;
    if (m_game.m_clocks.GetGameTweens() && bClockRuns)
        m_game.m_hints.AdvanceGlowTimer(static_cast<float>(fStep));
    // These conditions hold the glow back without resetting the timer. It stays below zero, so the
    // glow comes on the first call that finds no character dim, no active logic object and no
    // running tutorial.
    if (!(m_game.m_hints.GetGlowTimer() < 0.0f) || m_game.m_frame.GetCharacterDim() != 0.0f ||
        m_game.m_chapter.GetCurrentLocation() == nullptr ||
        m_game.m_chapter.GetCurrentLocation()->GetActiveLogicObject())
        return;
    // The tutorial leads the player's eye while it runs.
    if (m_game.IsLive(m_game.m_windows.GetTutorial().Get()) && !m_game.m_windows.GetTutorial()->IsFinished())
        return;
    // No result is looked at, so the timer is set again whether or not an object was found.
    m_game.ChooseSparkleObject();
    float fPeriod = 1.0f;
    float fSpread = 0.0f;
    if (!m_game.GetEnvironment().AreCheatsActive()) {
        fPeriod = static_cast<float>(m_game.GetSetting("game_hint_glim_period"));
        fSpread = static_cast<float>(m_game.GetSetting("game_hint_glim_pediod_delta"));
    }
    Engine::CRandom& random = Engine::GetGlobalRandom();
    // Dividing by 4294967295, the largest 32-bit value, brings a 32-bit draw into the range 0 to
    // 1, both ends included.
    const float u1 = static_cast<float>(random.Next()) / 4294967295.0f;
    const float u2 = static_cast<float>(random.Next()) / 4294967295.0f;
    // The difference of two draws lies between -1 and 1 and favours the middle. With period 30 and
    // spread 10 the wait falls between 20 and 40, mostly near 30; draws of 0.75 and 0.25 give 35.
    // With cheats on it is exactly 1.
    m_game.m_hints.SetGlowTimer(fPeriod + fSpread * (u1 - u2));
}

// Does two jobs: it passes the fader's animation times to the common place, shown or not, and then
// hides the hint layer or plays it. ids name the markers to play and matter only while bShown is
// true.
void CPartHintButton::UpdateHintOverlay(bool bShown, const std::vector<int32_t>& ids, double fGameTime,
                                        double /*fGameStep*/)
{
    if (!m_game.m_resources.GetCommonPlace())
        return;
    PlaceSDK::CPlaceFile& place = *m_game.m_resources.GetCommonPlace();
    if (m_game.m_hud.GetFader())
        for (const int32_t nIndex : {m_game.m_hud.GetFader()->GetCurrent(), m_game.m_hud.GetFader()->GetPrevious()}) {
            // Both the current and the previous entry are timed, since both take part in a fade.
            // The current one goes first, so if the two share a scene name the previous entry's
            // time is the one that stays.
            const CSceneFaderEntry& entry = m_game.m_hud.GetFader()->GetEntry(nIndex);
            if (!entry.m_sName.IsEmpty())
                place.SetSubSceneTimeByName(entry.m_sName.CStr(), entry.m_dAnimTime);
        }
    PlaceSDK::CPlaceLayerInstance* pLayer = place.FindLayer("hint");
    if (pLayer == nullptr)
        return;
    PlaceSDK::CPlaceLayer& layer = *pLayer->GetLayer();
    // Flag 8 is set on the layer's objects to hide them and cleared to show them, on each call and
    // before either branch below.
    for (PlaceSDK::CPlaceObject* pObject : layer.GetObjects())
        pObject->SetFlag(8, !bShown);
    if (!bShown) {
        // The overlay's effect starts afresh when it shows again: its clock marks and those of each of its emitters
        // are reset.
        PlaceSDK::CPlaceObjectInstance* pInstance = PlaceSDK::CPlaceFile::FindObject(layer, "hint");
        auto* pHint =
            pInstance != nullptr ? dynamic_cast<PlaceSDK::CPlaceGlimObject*>(&pInstance->GetObject()) : nullptr;
        if (PlaceSDK::CPlaceEmitterRuntime* pRuntime = pHint != nullptr ? pHint->GetEmitter() : nullptr) {
            pRuntime->m_fLastSpawnTime = -1.0f;
            for (PlaceSDK::SPlaceEmitterSlot& slot : pRuntime->GetSlots())
                slot.fLastUpdateAge = -1.0f;
        }
        return;
    }
    if (place.GetScene() == nullptr)
        return;
    // The overlay plays "hint" and the "hint_%i" scene of every marker shown now on the game clock.
    place.SetSubSceneTimeByName("hint", fGameTime);
    // Id 3, for example, drives the scene "hint_3". An empty list leaves just the general "hint"
    // scene running.
    for (const int32_t nId : ids)
        place.SetSubSceneTimeByName(Engine::CString::Format("hint_%i", nId).CStr(), fGameTime);
}

// Empties the list of shown hints together with their visuals, so neither outlives the other. A
// null location is accepted and does nothing.
void CPartHintButton::ReleaseObjectEffects(CQuestLocationController* pLocation)
{
    if (pLocation == nullptr)
        return;
    pLocation->ClearShownHints();
    pLocation->ClearHintVisuals();
}

// The empty list and zero times are harmless, because the hiding branch returns before it reads
// them. The fader's scene times are still passed on.
void CPartHintButton::HideHintOverlay() { UpdateHintOverlay(false, {}, 0.0, 0.0); }
