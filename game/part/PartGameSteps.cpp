// The dialog steps of the frame update and the classic hidden-object hint.

#include "engine/app/GameApplication.h"
#include "engine/app/QuestProfile.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceQueries.h"

#include <cmath>

// Runs the dialogs' share of a step in two groups and shows the hidden-object hint once for a
// profile. UpdateDialogSteps hands the caller's own over-HUD flag from dialog to dialog, so a
// change to it reaches the later dialogs and the caller's later checks. UpdateTailDialogs belongs
// to the end of the step, after the interaction. ShowClassicHoHint may be called on every step,
// since its own conditions decide whether the balloon appears.
void CPartDialogSteps::UpdateDialogSteps(bool& bOverHud, bool bOverUi, double fGameTime, double fGameStep)
{
    UpdateSkipConfirm();
    UpdateNotebook(bOverHud, fGameTime, fGameStep);
    UpdateGuide(bOverHud, fGameTime, fGameStep);
    UpdateHiddenResultDialog(bOverHud);
    UpdateCombineDialog(bOverHud || bOverUi, fGameTime, fGameStep,
                        static_cast<int32_t>(m_game.m_input.GetStep().mouse.x),
                        static_cast<int32_t>(m_game.m_input.GetStep().mouse.y));
    UpdateHintBalloon();
    UpdateLocationCompleteDialog(bOverHud, fGameTime, fGameStep);
}

void CPartDialogSteps::UpdateTailDialogs(bool bInputAllowed, double fGameStep)
{
    // With input blocked the pause check is left out, and the menu button's result is cleared so
    // that it does not wait for a later step.
    if (bInputAllowed)
        CheckOpenPause();
    else if (m_game.m_hud.GetMenuButtonDialog())
        m_game.m_hud.GetMenuButtonDialog()->ClearMenuButtonResult();
    UpdatePauseDialog();
    UpdateOptionsDialog();
    UpdateLocationComplete(fGameStep);
    UpdateTutorialBalloon();
}

void CPartDialogSteps::ShowClassicHoHint()
{
    CQuestLocationController* pLocation = m_game.m_chapter.GetCurrentLocation();
    CQuestProfile* pProfile = m_game.m_pGameApp != nullptr ? m_game.m_pGameApp->GetProfileObject() : nullptr;
    // m_bGameFlag2 is set at the end of this method and keeps the hint from coming twice. Without
    // an application the profile is null too, which is why m_pGameApp is used below without a
    // test.
    if (m_game.GetEnvironment().IsAutoPlayActive() || pLocation == nullptr || pProfile == nullptr ||
        pProfile->m_bGameFlag2 || m_game.IsLive(m_game.m_dialogs.GetHintBalloon().Get()) ||
        !pLocation->IsHiddenObjectScene())
        return;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> pPlace = pLocation->GetPlace();
    PlaceSDK::CPlaceLayerInstance* pLayer = pPlace ? pPlace->FindLayer("bg") : nullptr;
    PlaceSDK::CPlaceObjectInstance* pPot =
        pLayer != nullptr ? PlaceSDK::CPlaceFile::FindObject(*pLayer->GetLayer(), "pot_quest") : nullptr;
    // Leaving here keeps the profile's flag unset, so a scene without this object does not use up
    // the hint.
    if (pPot == nullptr)
        return;

    const bool bTouch = m_game.m_pGameApp->IsTouchInputEnabled();
    const bool bSmall = bTouch && m_game.m_pGameApp->IsDeviceSmall();
    const Engine::Geometry::CIntRect rect = PlaceSDK::PlaceObjectScreenRect(pPot->GetObject());
    Engine::Geometry::CVector2 anchor = bSmall ? Engine::Geometry::CVector2{(rect.left + rect.right) * 0.5f,
                                                                            (rect.top + rect.bottom) * 0.5f}
                                               : Engine::Geometry::CVector2{static_cast<float>(rect.right + 100),
                                                                            static_cast<float>(rect.top + 20)};
    anchor = m_game.m_spaces.GetView().TransformPoint(anchor);
    int32_t x = static_cast<int32_t>(std::lround(anchor.x));
    int32_t y = static_cast<int32_t>(std::lround(anchor.y));
    // A small screen has no room beside the object, so the balloon takes the middle of the screen
    // and the anchor is not used.
    if (bSmall) {
        x = m_game.GetEnvironment().GetScreenWidth() / 2;
        y = m_game.GetScreenHeight() / 2;
    } else if (bTouch) {
        y += m_game.GetScreenHeight() / 2;
    }

    m_game.m_dialogs.MarkClassicBalloonOpen();
    ShowHintBalloon(m_game.GetEnvironment().GetLocaleManager().FindString("CLASSIC_HO_HINT"), true, false, true,
                    bSmall ? 0 : 4, false, x, y);
    CPuzzleDlg& balloon = *m_game.m_dialogs.GetHintBalloon();
    Engine::Geometry::CIntRect window = balloon.m_rcWindow;
    if (!bTouch) {
        // With a mouse the balloon is shifted by the two settings and keeps its size.
        const int32_t dx = m_game.GetSettingInt("ho_hint_about_hidden_objects_delta_x");
        const int32_t dy = m_game.GetSettingInt("ho_hint_about_hidden_objects_delta_y");
        window = {window.left + dx, window.top + dy, window.right + dx, window.bottom + dy};
    } else if (!bSmall) {
        // Moves the balloon up by its own height plus 90: a window from 300 to 400 comes to stand
        // from 110 to 210.
        const int32_t nTop = 2 * window.top - window.bottom - 90;
        window = {window.left, nTop, window.right, window.top - 90};
    } else {
        // Moves the balloon down by half its height: 300 to 400 becomes 350 to 450.
        const int32_t nHalf = (window.bottom - window.top) / 2;
        window = {window.left, window.top + nHalf, window.right, window.bottom + nHalf};
    }
    balloon.MoveWindow(window.left, window.top, window.right, window.bottom);
    pProfile->m_bGameFlag2 = true;
}
