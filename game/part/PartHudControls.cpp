// What the HUD's controls do: the handler of every HUD button press, the coin board at the top centre that slides
// down when the mouse comes near with its trophy room button, the coin's flight to the counter, and the in-game
// trophy room with its achievements view.

#include "engine/app/GameApplication.h"
#include "engine/app/Input.h"
#include "engine/app/KeyCodes.h"
#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/core/String.h"
#include "engine/core/ValueHelpers.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "game/dialogs/ChapterMap.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/dialogs/QuestInventoryHint.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/menu/MenuButton.h"
#include "game/dialogs/screens/ScenePlayer.h"
#include "game/dialogs/screens/SceneTimeline.h"
#include "game/mainmenu/MainMenuState.h"
#include "game/part/GameClockPause.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestExitButtonObject.h"
#include "game/quest/QuestHintMarker.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceEmitterRuntime.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceGlimObject.h"
#include "sdk/place/PlaceInstance.h"

#include <algorithm>
#include <cmath>

using Engine::CRefPtr;
using Engine::Controls::CBaseControl;
using Engine::Geometry::CMatrix23;
using Engine::Geometry::CVector2;

namespace {

// A missing dialog counts as not shown, so callers can test dialogs that may not exist without a
// null check of their own.
bool IsDialogShown(const CMenuDialog* pDialog) { return pDialog != nullptr && pDialog->IsShown(); }

// Menu show: from the start of the fade, visible and blocking input.
void ShowMenu(CMenuDialog& dialog) { dialog.Show(0.0); }

// The centre of a control's screen rectangle, in integer halves.
void HudControlsCentreOf(const CBaseControl& control, float& x, float& y)
{
    const Engine::Geometry::CIntRect rect = control.GetScreenOffset();
    // Integer division drops the odd half pixel: edges at 10 and 21 give 15, not 15.5.
    x = static_cast<float>((rect.left + rect.right) / 2);
    y = static_cast<float>((rect.top + rect.bottom) / 2);
}

}  // namespace

// The 4 comes off whatever GetHudSpriteHeight returns, and that is 0 while the game sprites are
// not loaded, so the result can be -4.
int32_t CPartHudControls::GetCoinBoardHeight() const
{
    return m_game.GetHudLayout().GetHudSpriteHeight("inv-top-center") - 4;
}

// Screen y of the board's top edge: 0 when fully down, negative while it is drawn up. The eased
// expansion is scaled by the sprite height less the setting, which is the strip left visible at
// rest. With a height of 100 and a shift of 20, expansion 0 gives -80 and expansion 1 gives 0.
// Without a current location the board counts as fully up.
int32_t CPartHudControls::GetCoinBoardOffset() const
{
    const float p =
        m_game.GetCurrentLocation() != nullptr ? m_game.GetCurrentLocation()->GetCoinPanelExpansion() : 0.0f;
    const float e = Engine::EaseInOutQuad(p);
    const int32_t H = m_game.GetHudLayout().GetHudSpriteHeight("inv-top-center");
    const int32_t S = m_game.GetSettingInt("coin_board_down_shift");
    return static_cast<int32_t>((e - 1.0f) * static_cast<float>(H - S));
}

// Keeps button 1013 on the board: its y starts from GetCoinBoardOffset, so it has to be placed
// again whenever the expansion changes. Without the HUD dialog or the button nothing happens.
void CPartHudControls::PlaceCoinButton()
{
    if (!m_game.GetHud().GetHudDialog())
        return;
    CBaseControl* pButton = m_game.GetHud().GetHudDialog()->FindChild(1013).Get();
    if (pButton == nullptr)
        return;
    // The present size is read back and used again for the new rectangle, so the button moves but
    // never stretches.
    const Engine::Geometry::CIntRect rect = pButton->GetScreenOffset();
    const int32_t w = rect.right - rect.left;
    const int32_t h = rect.bottom - rect.top;
    int32_t W = 0;
    int32_t H = 0;
    m_game.GetBackBufferSize(W, H);
    // Both halves are rounded down separately: a screen of 1024 and a button of 101 give 512 - 50
    // = 462, before the setting is added.
    const int32_t x = W / 2 - w / 2 + m_game.GetSettingInt("coin_button_delta_x");
    const int32_t y = GetCoinBoardOffset() + m_game.GetSettingInt("coin_button_delta_y");
    // The window rectangle is relative to the parent; the screen offset is where the parent puts it.
    const Engine::Geometry::CIntRect parent = m_game.GetHud().GetHudDialog()->GetScreenOffset();
    pButton->MoveWindow(x - parent.left, y - parent.top, x - parent.left + w, y - parent.top + h);
}

// Tests a screen point against the board where it stands now, sliding offset included, so the area
// moves with the picture. Without the game sprites there is no board to hit and the answer is
// false.
bool CPartHudControls::HitTestCoinPanel(bool bMinimized, int32_t x, int32_t y) const
{
    if (!m_game.GetResources().GetGameSprites())
        return false;
    Engine::Graphics::CSpriteInstance& sprite =
        *m_game.GetResources().GetGameSprites()->GetAnimSpriteTexture("inv-top-center");
    const int32_t w = Engine::Graphics::SpriteFrameWidth(-1, sprite);
    const int32_t H = Engine::Graphics::SpriteFrameHeight(-1, sprite);
    const int32_t o = GetCoinBoardOffset();
    int32_t W = 0;
    int32_t nScreenHeight = 0;
    m_game.GetBackBufferSize(W, nScreenHeight);
    int32_t left = W / 2 - w / 2;
    int32_t right = left + w;
    const int32_t top = o;
    // The bottom setting is added in both states, so a negative value raises the edge; only the
    // sides depend on bMinimized.
    const int32_t bottom = o + H + m_game.GetSettingInt("coin_panel_minimized_bottom_deflate");
    if (bMinimized) {
        // The setting is taken off each side, so a value of 30 makes the area 60 pixels narrower.
        const int32_t nSide = m_game.GetSettingInt("coin_panel_minimized_side_deflate");
        left += nSide;
        right -= nSide;
    }
    // The left and top edges belong to the area, the right and bottom ones do not.
    return left <= x && x < right && top <= y && y < bottom;
}

// Below an expansion of 0.1 the board counts as minimized and is tested with the side setting
// applied; from 0.1 on its full width counts. With a positive setting, the mouse must therefore
// come closer to the middle to bring the board down than to keep it down.
bool CPartHudControls::IsCoinPanelHovered(float fExpansion) const
{
    int32_t x = 0;
    int32_t y = 0;
    m_game.GetMousePosition(x, y);
    if (!HitTestCoinPanel(fExpansion < 0.1f, x, y))
        return false;
    // While message control 1006 has any alpha left, even partly faded, the board does not react
    // to the mouse.
    if (m_game.GetHud().GetHudDialog())
        if (CBaseControl* pMessage = m_game.GetHud().GetHudDialog()->FindChild(1006).Get())
            if (pMessage->m_Color.a != 0.0f)
                return false;
    return !m_game.IsBusy();
}

// Starts the coin's flight and hands the coin to the inventory panel. Without a coin or a panel
// nothing is started, so the coin stays as it was.
void CPartHudControls::FlyCoinToCounter(CQuestObject* pCoin)
{
    if (pCoin == nullptr || !m_game.GetWindows().GetInventory())
        return;
    const Engine::Geometry::CIntRect& rect = m_game.GetWindows().GetInventory()->GetCoinRect();
    int32_t x = (rect.left + rect.right) / 2 + m_game.GetSettingInt("coin_pic_delta_x");
    int32_t y = (rect.top + rect.bottom) / 2 + m_game.GetSettingInt("coin_pic_delta_y");
    // On touch devices with profile 1 or 2 the target moves 35 pixels left and up, or 37 up on
    // profile 2 while the location has items to find. A target of (200, 100) becomes (165, 65), or
    // (165, 63) in the latter case.
    if (m_game.IsTouchInput()) {
        const int32_t nProfile = m_game.GetGameApplication()->GetDeviceProfile();
        if (nProfile == 1 || nProfile == 2) {
            x -= 35;
            y -= (nProfile == 2 && m_game.GetCurrentLocation() != nullptr &&
                  m_game.GetCurrentLocation()->HasItemsToFind())
                     ? 37
                     : 35;
        }
    }
    // The target was worked out in screen pixels, but the flight runs in HUD space, so the HUD
    // matrix is undone first. With the HUD moved by (100, 600), the screen point (500, 30) becomes
    // (400, -570).
    const CVector2 target =
        CMatrix23::Invert(m_game.GetSpaces().GetHud()).TransformPoint({static_cast<float>(x), static_cast<float>(y)});
    pCoin->FlyToInventory(m_game.GetClocks().GetGameTweens(), -1, 0, target, {-1.0f, -1.0f});
    // The panel draws it on its way and lands it with its other flights.
    m_game.GetWindows().GetInventory()->AddPartInFlight(pCoin);
}

// Serves the dialogs from the room outwards: the room with its buy and error dialogs, then the
// achievements list, then the view of a single achievement. A result of -1 means no answer yet; an
// answer is cleared as it is handled, so it acts once. The room stands still while the
// achievements list is shown.
void CPartHudControls::UpdateTrophyRoom(double fTime)
{
    CMenuDialog* pRoom = m_game.GetHud().GetTrophyRoomDialog().Get();
    CMenuDialog* pBuy = m_game.GetHud().GetTrophyBuyDialog().Get();
    CMenuDialog* pError = m_game.GetHud().GetTrophyErrorDialog().Get();
    CMenuDialog* pAchievements = m_game.GetHud().GetAchievementsDialog().Get();
    CMenuDialog* pInfo = m_game.GetHud().GetAchievementViewDialog().Get();
    if (!IsDialogShown(pAchievements) && IsDialogShown(pRoom) && m_game.GetHud().GetTrophyRoom()) {
        // Read before the requests below are taken, so a buy or error dialog opened in this call
        // counts as open only from the next one.
        const bool bSubDialog = IsDialogShown(pBuy) || IsDialogShown(pError);
        m_game.GetHud().GetTrophyRoom()->Update(m_game, m_game.GetSpaces().GetTrophyRoomInverse(),
                                                bSubDialog || pRoom->IsFading(), pRoom->IsFading(), fTime);
        // The timeline entry is added only if the room's place has a sub-scene of that name, but
        // the pending name is cleared in either case, so a trophy without a scene is not tried
        // again on each call.
        if (!m_game.GetHud().GetTrophyRoom()->GetPendingTrophy().IsEmpty()) {
            if (m_game.GetResources().GetTrophyRoomPlace() &&
                HasPlaceSubScene(*m_game.GetResources().GetTrophyRoomPlace(),
                                 m_game.GetHud().GetTrophyRoom()->GetPendingTrophy().CStr()))
                CSceneTimeline::AddEntry(m_game, m_game.GetHud().GetTrophyRoom()->GetPendingTrophy().CStr(),
                                         *m_game.GetResources().GetTrophyRoomPlace());
            m_game.GetHud().GetTrophyRoom()->ClearPendingTrophy();
        }
        // The room's own result is read only with no buy or error dialog in front of it; until
        // then it is left uncleared.
        if (!bSubDialog) {
            if (pRoom->GetResult() != -1) {
                pRoom->ClearResult();
                pRoom->Close();
            }
        } else {
            // Any answer closes the buy dialog, but only 2010 buys.
            if (IsDialogShown(pBuy) && pBuy->GetResult() != -1) {
                if (pBuy->GetResult() == 2010) {
                    // A refused purchase (nothing bought: no name) neither sounds nor reveals anything.
                    const Engine::CString name = m_game.GetHud().GetTrophyRoom()->BuyTrophy();
                    if (!name.IsEmpty()) {
                        Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = m_game.GetCommonSampleBank();
                        if (pBank && pBank->HasSample("trophy_buy"))
                            pBank->PlayFx("trophy_buy");
                        if (m_game.GetResources().GetTrophyRoomPlace())
                            CSceneTimeline::AddEntry(m_game, name.CStr(), *m_game.GetResources().GetTrophyRoomPlace());
                    }
                }
                pBuy->ClearResult();
                pBuy->Close();
            }
            if (IsDialogShown(pError) && pError->GetResult() != -1) {
                pError->ClearResult();
                pError->Close();
            }
        }
        // Request 1 opens the buy dialog, 2 the error dialog and 3 the achievements; other values
        // do nothing. Texts and icons are filled in before the dialog is shown, so that old
        // content does not appear first.
        switch (m_game.GetHud().GetTrophyRoom()->TakeRequest()) {
        case 1:
            if (pBuy != nullptr) {
                m_game.GetGameApplication()->CentreControl(*pBuy);
                if (CBaseControl* pText = pBuy->FindChild(2012).Get())
                    pText->SetText(CMainMenuState::ShowTrophyBuyDialog(*m_game.GetGameApplication(),
                                                                       *m_game.GetHud().GetTrophyRoom()));
                ShowMenu(*pBuy);
            }
            break;
        case 2:
            if (pError != nullptr) {
                m_game.GetGameApplication()->CentreControl(*pError);
                ShowMenu(*pError);
            }
            break;
        case 3:
            if (pAchievements != nullptr) {
                m_game.GetGameApplication()->CentreControl(*pAchievements);
                if (CQuestProfile* pProfile = m_game.GetProfile();
                    pProfile != nullptr && m_game.GetResources().GetAchievementsSprites())
                    BuildAchievementIcons(*pProfile, *pAchievements, *m_game.GetResources().GetAchievementsSprites());
                pAchievements->Show(0.0);
                // The room's control 2006 takes no input while the achievements are open. The flag
                // is removed where result 2220 closes them, so another way of closing the list
                // would have to remove it too.
                if (CBaseControl* pChild = pRoom->FindChild(2006).Get())
                    pChild->m_nStyle |= Engine::Controls::STYLE_INPUT_BLOCKED;
            }
            break;
        default: break;
        }
    }

    // Answers wait until the fade has ended.
    if (IsDialogShown(pAchievements) && !pAchievements->IsFading()) {
        int32_t r = pAchievements->GetResult();
        // A press outside the list is turned into 2220, the same as closing it, and replaces any
        // result the list had. It does not apply while the single view is open, since that view
        // may lie beyond the list's rectangle.
        if (!IsDialogShown(pInfo) && m_game.IsMouseButtonPressed(0)) {
            int32_t x = 0;
            int32_t y = 0;
            m_game.GetMousePosition(x, y);
            const Engine::Geometry::CIntRect rect = pAchievements->GetScreenOffset();
            if (!(rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom))
                r = 2220;
        }
        // 2220 closes the list, and 2221 to 2238 are its eighteen achievement buttons. Other
        // results are only cleared, as is a button's when there is no view dialog.
        if (r != -1) {
            pAchievements->ClearResult();
            if (r == 2220) {
                pAchievements->Close();
                if (pRoom != nullptr)
                    if (CBaseControl* pChild = pRoom->FindChild(2006).Get())
                        pChild->m_nStyle &= ~Engine::Controls::STYLE_INPUT_BLOCKED;
            } else if (r >= 2221 && r <= 2238 && pInfo != nullptr) {
                m_game.GetGameApplication()->CentreControl(*pInfo);
                pInfo->Show(0.0);
                // The result is also the pressed button's control id, so the button can be looked
                // up to learn which achievement it stands for and whether it is earned.
                auto* pButton = Engine::DynamicCast<CMenuAchievmentButton>(pAchievements->FindChild(r).Get());
                CQuestProfile* pProfile = m_game.GetProfile();
                if (pButton != nullptr && pProfile != nullptr && m_game.GetResources().GetAchievementsSprites())
                    ShowAchievementInfo(*m_game.GetGameApplication(), pButton->GetAchievementId(), pButton->IsEarned(),
                                        *pProfile, *pInfo, *m_game.GetResources().GetAchievementsSprites());
                if (CBaseControl* pText = pInfo->FindChild(2103).Get())
                    pText->SetFontRecursive(m_game.GetResources().GetDialogFont().Get(), false);
                // The list ignores input under the view until the block below closes the view and
                // lifts the flag.
                pAchievements->m_nStyle |= Engine::Controls::STYLE_INPUT_BLOCKED;
            }
        }
    }

    // Any answer closes the view. This comes after the list's block, which still saw the view as
    // shown, so the click that dismisses the view is not also taken as a press outside the list in
    // the same call.
    if (IsDialogShown(pInfo) && !pInfo->IsFading() && pInfo->GetResult() != -1) {
        pInfo->ClearResult();
        pInfo->Close();
        if (pAchievements != nullptr)
            pAchievements->m_nStyle &= ~Engine::Controls::STYLE_INPUT_BLOCKED;
    }
}

// Takes the HUD's pending result through its gates in order: blocked input, a forced combine, the
// tutorial, then the command itself. Blocked input leaves the result pending for a later call,
// whereas a refusal by the tutorial discards it.
void CPartHudControls::HandleHudCommand(double fGameTime, double fGameStep, double /*fNow*/, double /*fStep*/)
{
    if (!m_game.GetHud().GetHudDialog() || !m_game.GetHud().GetHudDialog()->IsAlive())
        return;
    int32_t nId = m_game.GetHud().GetHudDialog()->GetMenuResult();
    // The page arrows work under the combine dialog, which blocks everything else.
    const bool bPageArrows = m_game.IsLive(m_game.GetDialogs().GetCombine().Get()) && (nId == 1009 || nId == 1010);
    if (m_game.IsInputBlocked() && !bPageArrows)
        return;
    // A forced combine replaces whatever button was pressed. It is asked for only after the input
    // check, so it waits while input is blocked; during auto-play it is taken without becoming a
    // command.
    if (m_game.GetSelection().TakeForceCombine()) {
        if (!m_game.GetEnvironment().IsAutoPlayActive())
            nId = 1012;
    }
    // Here 0 means no command, unlike the -1 of the trophy room dialogs.
    if (nId == 0)
        return;
    if (Engine::CRefPtr<CQuestTutorial> pTutorial = m_game.GetTutorial()) {
        // Button 1011 passes without asking the filter, but the tutorial is still told of the
        // click, before the command runs.
        if (nId != 1011 && !pTutorial->FilterClick(Engine::CString(), nId, false)) {
            m_game.GetHud().GetHudDialog()->ClearMenuResult();
            return;
        }
        pTutorial->OnButtonClicked(nId);
    }

    switch (nId) {
    case 1003: {
        m_game.GetHints().CountMapPress();
        // In chapter 2, with a press count of 3 and a location called hall, the key reads
        // CHAPTER2_MAP_PRESSED_3_LOCATION_<hall>; without a location the brackets stay empty. The
        // play time is logged under it.
        const Engine::CString key = Engine::CString::Format(
            "CHAPTER%i_MAP_PRESSED_%i_LOCATION_<%s>", m_game.GetChapterOrdinal(), m_game.GetHints().GetMapPresses(),
            m_game.GetCurrentLocation() != nullptr ? m_game.GetCurrentLocation()->GetName().CStr() : "");
        Engine::CLogger::GetInstance().SurveyFloat(key.CStr(), static_cast<float>(m_game.GetProgress().GetPlayTime()));
        m_game.GetNavigation().GoToChapterMap(fGameTime, fGameStep);
        break;
    }
    case 1004: {
        if (m_game.GetCurrentLocation() != nullptr && m_game.GetCurrentLocation()->IsHiddenObjectSceneWithItems()) {
            m_game.GetHints().CountPress(true);
            m_game.GetCurrentLocation()->CountHOHint();
        } else {
            m_game.GetHints().CountPress(false);
        }
        m_game.GetLocationHost().CancelInteraction(false, false, true, true);
        // The charge and the number of shown hints are noted before the press, because whether a
        // hint appeared is judged afterwards by a change in either.
        const float fBefore = m_game.GetHints().GetCharge();
        const size_t nHintsBefore =
            m_game.GetCurrentLocation() != nullptr ? m_game.GetCurrentLocation()->GetShownHints().size() : 0;
        m_game.GetHintButton().OnHintPressed();
        const bool bShown = m_game.GetHints().GetCharge() != fBefore ||
                            (m_game.GetCurrentLocation() != nullptr &&
                             m_game.GetCurrentLocation()->GetShownHints().size() != nHintsBefore);
        // A hint whose picture points the way keeps the charge; it is still announced while its picture shows.
        const bool bPicturesPending =
            m_game.GetCurrentLocation() != nullptr && m_game.GetCurrentLocation()->HasHintPictures();
        // A charge falling from 1 to 0 is announced. If it stays at 1 while the shown hints go
        // from 2 to 3, the hint is announced only when the location has hint pictures.
        if (bShown && (m_game.GetHints().GetCharge() < 0.5f || bPicturesPending)) {
            if (Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = m_game.GetCommonSampleBank();
                pBank && pBank->HasSample("hidden_hint"))
                pBank->PlayFx("hidden_hint");
            if (Engine::CRefPtr<CBaseControl> pButton = m_game.GetHintButton().GetControl()) {
                Engine::CRefPtr<Engine::CGlimEmitterInstance> pEmitter =
                    m_game.GetNavigation().CreateAbsEmitter("hint_used");
                HudControlsCentreOf(*pButton, pEmitter->m_fX, pEmitter->m_fY);
                pEmitter->m_fZ = 0.0f;
            }
            if (m_game.GetHud().GetFader())
                SceneFaderSetTarget(*m_game.GetHud().GetFader(), 0, fGameTime);
        }
        break;
    }
    case 1005:
        // The book, like the guide and the combine dialog below, first clears misclicks and
        // cancels the running interaction, so that neither carries on beneath the window. The book
        // and combine commands also finish pending connectors before they open.
        m_game.GetHints().CountBookPress();
        m_game.GetInput().ClearMisclicks();
        m_game.GetLocationHost().CancelInteraction(true, true, true, true);
        m_game.GetConnectors().FinishPending(true, fGameTime, fGameStep);
        m_game.GetObjectHost().OpenNotebook();
        HideCommandLabels();
        if (Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = m_game.GetCommonSampleBank();
            pBank && pBank->HasSample("book_open"))
            pBank->PlayFx("book_open");
        break;
    case 1011:
        // The strategy guide's button, shown on a desktop once the guide holds more than one entry.
        m_game.GetInput().ClearMisclicks();
        m_game.GetLocationHost().CancelInteraction(true, true, true, true);
        m_game.GetDialogSteps().OpenGuideBook();
        HideCommandLabels();
        break;
    case 1007: m_game.GetNavigation().GoBack(true, fGameTime, fGameStep); break;
    case 1009:
    case 1010:
        if (m_game.GetWindows().GetInventory())
            m_game.GetWindows().GetInventory()->MovePage(nId == 1009 ? -1 : 1);
        break;
    case 1012:
        m_game.GetInput().ClearMisclicks();
        // The two middle flags are false here, where the book and the guide pass true, so the
        // calls are not interchangeable.
        m_game.GetLocationHost().CancelInteraction(true, false, false, true);
        m_game.GetConnectors().FinishPending(true, fGameTime, fGameStep);
        m_game.GetDialogSteps().OpenCombineDialog();
        HideCommandLabels();
        break;
    case 1013: OpenTrophyRoom(); break;
    default:
        // 1006 and 1008 are no commands.
        break;
    }
    // Cleared once the command has run; otherwise the same press would run again on the next call.
    m_game.GetHud().GetHudDialog()->ClearMenuResult();
}

// Needs the HUD dialog to exist, which HandleHudCommand has checked before it gets here; the
// inventory may be missing.
void CPartHudControls::HideCommandLabels()
{
    if (m_game.GetWindows().GetInventory())
        m_game.GetWindows().GetInventory()->HideLabels();
    if (CBaseControl* pLabel = m_game.GetHud().GetHudDialog()->FindChild(1006).Get())
        pLabel->m_nStyle &= ~Engine::Controls::STYLE_VISIBLE;
}

// The drag is stopped first, even when there is no room dialog to open.
void CPartHudControls::OpenTrophyRoom()
{
    if (m_game.GetWindows().GetInventory())
        m_game.GetWindows().GetInventory()->StopDrag();
    if (!m_game.GetHud().GetTrophyRoomDialog())
        return;
    // The room shows what the player owns and can afford now.
    if (m_game.GetHud().GetTrophyRoom())
        m_game.GetHud().GetTrophyRoom()->Sync(m_game.GetProfile());
    CMenuDialog& room = *m_game.GetHud().GetTrophyRoomDialog();
    room.Show(0.0);
    if (CBaseControl* pParent = room.GetParent()) {
        // To the front of the desktop's windows.
        Engine::CRefPtr<CBaseControl> pKeep(&room);
        // pKeep holds a reference across both calls, so the room survives even if the parent's
        // reference was the last one.
        pParent->RemoveChild(&room);
        pParent->AddChild(&room);
    }
}

// Drops pending commands without running them, including one that HandleHudCommand left waiting
// while input was blocked. Each part is optional and is skipped when missing.
void CPartHudControls::ClearHudCommandsAndLabels()
{
    if (m_game.GetHud().GetHudDialog()) {
        m_game.GetHud().GetHudDialog()->ClearMenuResult();
        if (m_game.GetHud().GetHudDialog()->GetHoverCaption())
            m_game.GetHud().GetHudDialog()->GetHoverCaption()->MarkHidden();
    }
    if (m_game.GetHud().GetMenuButtonDialog())
        m_game.GetHud().GetMenuButtonDialog()->ClearMenuButtonResult();
    if (m_game.GetWindows().GetInventory()) {
        m_game.GetWindows().GetInventory()->HideLabels();
    }
}
