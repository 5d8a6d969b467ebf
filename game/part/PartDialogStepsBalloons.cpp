// The dialog steps' balloons and guidance outside the hint button: the location-complete countdown and dialog, the
// result steps of the hidden-object result and options dialogs, the shared balloon of the one-time hints, and the
// tutorial step's balloon, made while the step's text shows and placed where the step points.

#include "engine/app/GameApplication.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/sound/SoundManager.h"
#include "game/dialogs/BalloonFrame.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/part/HudControlIds.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceQueries.h"

#include <cmath>

using Engine::CRefPtr;
using Engine::CString;
namespace Controls = Engine::Controls;

namespace {

// Opens, polls and tears down the dialogs and balloons that stand over the HUD, keeping the open
// ones in the slots of m_game.GetDialogs(). For the result dialogs and the hint balloon, closing
// takes several steps: a pressed button starts Hide, and a later step that finds IsHidden destroys
// the dialog, empties its slot and lifts the input block on the HUD. The one-time hints share a
// single slot through ShowHintBalloon, so a new hint replaces the one standing. The tutorial
// balloon has a slot of its own and no hide phase; it is built anew when its text or position
// changes.
constexpr uint32_t kVisible = Controls::STYLE_VISIBLE;
constexpr uint32_t kBlocked = Controls::STYLE_INPUT_BLOCKED;

}  // namespace

// --- Location complete ---

void CPartDialogSteps::CloseResultDialogOnOk(CPuzzleDlg& dialog)
{
    // While the automatic hint acts, the dialog counts as answered with 1001, so it closes without
    // a player.
    const int32_t nPressed = m_game.GetHints().IsAutoHintNow() ? 1001 : dialog.GetResult();
    // A press made during a fade stays in the dialog and is looked at again once the fade is over.
    if (dialog.IsFading() || nPressed == 0)
        return;
    // The result is consumed before it is judged, so an answer other than 1001 is dropped and the
    // dialog stays open.
    dialog.ClearResult();
    if (nPressed == 1001) {
        // The duration must be set before Hide starts. The callers notice the end of the fade
        // through IsHidden in a later step, and auto play shortens that wait from 1.0 to 0.01.
        dialog.SetShowDuration(m_game.GetEnvironment().IsAutoPlayActive() ? 0.01f : 1.0f);
        dialog.Hide();
    }
}

void CPartDialogSteps::UpdateLocationComplete(double fGameStep)
{
    // The pending flag is the whole request: whoever sets it also relies on the delay stored
    // beside it, which this method counts down.
    if (!m_game.GetDialogs().IsLocationCompletePending())
        return;
    // True when no scene plays, no item is still flying to the inventory and the game is not busy.
    // It is a lambda because the answer is needed twice: to let the delay run, and again just
    // before the dialog opens.
    const auto canCount = [&] {
        const bool bScene = m_game.GetCurrentLocation() != nullptr && m_game.GetCurrentLocation()->IsScenePlaying(true);
        const bool bFlights =
            m_game.GetWindows().GetInventory() && m_game.GetWindows().GetInventory()->HasFlyingItems();
        return !bScene && !bFlights && !m_game.IsBusy();
    };
    // The delay stands still while something is going on and resumes from the same value. With a
    // delay of 0.5 and steps of 0.2 it goes 0.3, 0.1, -0.1, and the dialog opens on the third
    // counted step.
    if (canCount())
        m_game.GetDialogs().SetLocationCompleteDelay(m_game.GetDialogs().GetLocationCompleteDelay() - fGameStep);
    // The delay has to fall below zero; a delay of exactly 0.0 waits for one more counted step.
    if (m_game.GetDialogs().GetLocationCompleteDelay() >= 0.0)
        return;
    // The request is cleared before the checks below, so an expired request is used up even if
    // they refuse the dialog, and it is not tried again in the next step.
    m_game.GetDialogs().SetLocationCompletePending(false);
    m_game.GetDialogs().SetLocationCompleteDelay(0.0);
    if (m_game.GetDialogs().GetLocationComplete() || !canCount())
        return;
    m_game.GetDialogs().SetLocationComplete(CreateLocationCompleteDialog());
    // The centre is raised by half the inventory's height, which centres the dialog in the area
    // above the panel. With a screen height of 768 and an inventory of 120, the centre's y is 384
    // - 60 = 324.
    m_game.GetDialogs().GetLocationComplete()->CenterOn(m_game.GetEnvironment().GetScreenWidth() / 2,
                                                        m_game.GetScreenHeight() / 2 -
                                                            m_game.GetFrame().GetInventoryHeight() / 2);
    SetStyleBits(m_game.GetDialogs().GetLocationComplete().Get(), kVisible, true);
    m_game.GetDialogs().GetLocationComplete()->Show();
    // UpdateLocationCompleteDialog lifts this block when the dialog is hidden; the two must stay
    // paired or the HUD stays without input.
    SetStyleBits(m_game.GetHud().GetHudDialog().Get(), kBlocked, true);
    // The survey key carries the chapter and the location: chapter 2 and a location named "attic"
    // give CHAPTER2_LOCATION_COMPLETE_DLG_LOCATION_<attic>. Without a current location the angle
    // brackets stay empty.
    const CString name =
        CString::Format("CHAPTER%i_LOCATION_COMPLETE_DLG_LOCATION_<%s>", m_game.GetChapterOrdinal(),
                        m_game.GetCurrentLocation() != nullptr ? m_game.GetCurrentLocation()->GetName().CStr() : "");
    Engine::CLogger::GetInstance().SurveyFloat(name.CStr(), static_cast<float>(m_game.GetProgress().GetPlayTime()));
    if (m_game.IsTouchInput())
        m_game.GetInteraction().ResetView(true);
}

void CPartDialogSteps::UpdateLocationCompleteDialog(bool& bOverHud, double fGameTime, double fGameStep)
{
    // The slot decides whether there is anything to do. When it is empty, bOverHud keeps the value
    // the caller passed in, so several dialogs can report through the same flag.
    if (!m_game.GetDialogs().GetLocationComplete())
        return;
    CPuzzleDlg& dialog = *m_game.GetDialogs().GetLocationComplete();
    m_game.GetInput().ClearMisclicks();
    bOverHud = true;
    // Teardown runs in the step after the fade has ended. The reference into the slot must not be
    // used once the slot is emptied, and the move to the chapter map comes last, when the dialog
    // is gone and the HUD takes input again.
    if (dialog.IsHidden()) {
        dialog.Destroy();
        m_game.GetDialogs().SetLocationComplete(nullptr);
        SetStyleBits(m_game.GetHud().GetHudDialog().Get(), kBlocked, false);
        m_game.GetNavigation().GoToChapterMap(fGameTime, fGameStep);
        return;
    }
    CloseResultDialogOnOk(dialog);
}

void CPartDialogSteps::UpdateHiddenResultDialog(bool& bOverHud)
{
    if (!m_game.GetDialogs().GetHiddenResult())
        return;
    CPuzzleDlg& dialog = *m_game.GetDialogs().GetHiddenResult();
    bOverHud = true;
    // Besides the dialog slot, the open flag and the object the result was for are reset here, so
    // the three agree that no result is showing. The queued connectors are released after that,
    // with the HUD unblocked.
    if (dialog.IsHidden()) {
        dialog.Destroy();
        m_game.GetDialogs().SetHiddenResult(nullptr);
        m_game.GetDialogs().SetHiddenResultOpen(false);
        m_game.GetDialogs().SetHiddenResultFor(nullptr);
        SetStyleBits(m_game.GetHud().GetHudDialog().Get(), kBlocked, false);
        m_game.GetPending().ReleaseQueuedConnectors(0);
        return;
    }
    CloseResultDialogOnOk(dialog);
}

void CPartDialogSteps::UpdateOptionsDialog()
{
    if (!m_game.GetDialogs().GetOptions())
        return;
    CQuestOptionsDlg& dialog = *m_game.GetDialogs().GetOptions();
    // The result is read without being cleared, so the same answer is seen in each step until the
    // dialog is no longer shown and the lower half of the method can act on it.
    const int32_t nPressed = dialog.GetResult();
    if (nPressed != 1500 && nPressed != 1501)
        return;
    if (dialog.IsShown()) {
        // The answer is still there on the following steps, so without this check Close would be
        // called again while the dialog is closing.
        if (!dialog.IsClosing()) {
            dialog.SetFadeSpeed(1.0f);
            dialog.Close();
        }
        return;
    }
    // Settings take effect after the dialog has closed. Answer 1500 applies them; answer 1501
    // skips ApplySettings and puts the saved volumes of groups 0 and 1 back, provided the
    // environment's switch is on.
    if (nPressed == 1500) {
        dialog.ApplySettings();
    } else if (m_game.GetEnvironment().AreAchievementsEnabled()) {
        CSoundManager& sound = CSoundManager::GetInstance();
        sound.SetGroup0Volume(m_game.GetDialogs().GetSavedVolume(0));
        sound.SetGroup1Volume(m_game.GetDialogs().GetSavedVolume(1));
    }
    dialog.Destroy();
    m_game.GetDialogs().SetOptions(nullptr);
}

// --- Hint balloons ---

CRefPtr<CPuzzleDlg> CPartDialogSteps::CreateHintBalloonDialog(int32_t nTipKind)
{
    CRefPtr<CPuzzleDlg> pDialog = BuildDialog<CPuzzleDlg>("MiniGameHint", m_game.GetResources().GetTextFont().Get(),
                                                          nullptr, m_game.GetResources().GetCommonPlace().Get());
    SetupBalloonFrame(*pDialog, nTipKind, m_game.GetResources().GetCommonSprites().Get());
    // The caption is optional here and in ShowHintBalloon: a layer without child 1002 gives a
    // balloon without text.
    if (CRefPtr<Controls::CBaseControl> pCaption = pDialog->FindChild(1002))
        pCaption->SetFontRecursive(m_game.GetResources().GetDialogFont().Get(), true);
    return pDialog;
}

void CPartDialogSteps::ShowHintBalloon(const CString& text, bool bUsePoint, bool bKeepPoint, bool bAbove,
                                       int32_t nTipKind, bool bHigh, int32_t x, int32_t y)
{
    // Without bUsePoint the passed x and y are overwritten by the middle of the area above the
    // inventory.
    if (!bUsePoint) {
        x = m_game.GetEnvironment().GetScreenWidth() / 2;
        y = m_game.GetScreenHeight() / 2 - m_game.GetFrame().GetInventoryHeight() / 2;
    }
    SetStyleBits(m_game.GetHud().GetHudDialog().Get(), kBlocked, true);
    CRefPtr<CPuzzleDlg> pBalloon = CreateHintBalloonDialog(nTipKind);
    // There is one slot for all hints. A balloon still standing is destroyed at once and does not
    // go through the closing branch of UpdateHintBalloon, so its end is not reported to the
    // tutorial.
    if (m_game.GetDialogs().GetHintBalloon())
        m_game.GetDialogs().GetHintBalloon()->Destroy();
    m_game.GetDialogs().SetHintBalloon(pBalloon);
    if (CRefPtr<Controls::CBaseControl> pCaption = pBalloon->FindChild(1002))
        pCaption->SetText(text);
    // The balloon takes its place object's size, its buttons standing in its middle.
    FitDialogToPlaceObject(*pBalloon);
    // The width is read after the fit, since the fit changes it. Each puzzle button is then
    // centred sideways and keeps its top and bottom: in a balloon 400 wide, a button from 30 to
    // 130 moves to 150 to 250.
    const int32_t nBalloonWidth = pBalloon->GetWidth();
    for (const CRefPtr<Controls::CBaseControl>& pChild : pBalloon->m_Children) {
        if (Engine::DynamicCast<CPuzzleButton>(pChild.Get()) == nullptr)
            continue;
        const Engine::Geometry::CIntRect rc = pChild->m_rcWindow;
        const int32_t nLeft = (nBalloonWidth - (rc.right - rc.left)) / 2;
        pChild->MoveWindow(nLeft, rc.top, nLeft + (rc.right - rc.left), rc.bottom);
    }

    const auto fWidth = static_cast<float>(pBalloon->GetWidth());
    const auto fHeight = static_cast<float>(pBalloon->GetHeight());
    float fLeft = static_cast<float>(x) - fWidth * 0.5f;
    float fTop = static_cast<float>(y) - fHeight * 0.5f;
    // The flags are tried in the order bHigh, bAbove, bKeepPoint, and the first one set wins. For
    // y = 500 and a height of 100 the top becomes 320, 400 or 500, and 450 with none set. Only
    // bKeepPoint changes the left edge, making the point the balloon's top left corner.
    if (bHigh) {
        fTop = static_cast<float>(y) - fHeight * 1.8f;
    } else if (bAbove) {
        fTop = static_cast<float>(y) - fHeight;
    } else if (bKeepPoint) {
        fLeft = static_cast<float>(x);
        fTop = static_cast<float>(y);
    }
    // Only the corner is rounded; right and bottom come from adding the whole width and height, so
    // rounding cannot change the size. For x = 400 and a width of 301, the left edge 249.5 becomes
    // 250.
    const auto nLeft = static_cast<int32_t>(std::lround(fLeft));
    const auto nTop = static_cast<int32_t>(std::lround(fTop));
    pBalloon->MoveWindow(nLeft, nTop, nLeft + pBalloon->GetWidth(), nTop + pBalloon->GetHeight());

    SetStyleBits(pBalloon.Get(), kVisible | kBlocked, true);
    pBalloon->Show();
}

void CPartDialogSteps::UpdateHintBalloon()
{
    if (!m_game.GetDialogs().GetHintBalloon())
        return;
    CPuzzleDlg& balloon = *m_game.GetDialogs().GetHintBalloon();
    if (balloon.IsHidden()) {
        SetStyleBits(m_game.GetHud().GetHudDialog().Get(), kBlocked, false);
        balloon.Destroy();
        m_game.GetDialogs().SetHintBalloon(nullptr);
        // The close is recorded once the slot is empty, and the tutorial hears of it last, so a
        // tutorial step reacting to OnGameAction finds no balloon standing.
        m_game.GetDialogs().MarkClassicBalloonClosed();
        if (m_game.GetDialogs().DoesBalloonEndReport() && m_game.GetWindows().GetTutorial())
            m_game.GetWindows().GetTutorial()->OnGameAction();
        return;
    }
    // Here 1002 is the answer of the pressed button, while in ShowHintBalloon the same number
    // finds the caption among the children. Hide starts the fade, and the branch above finishes
    // the job in a later step.
    if (!balloon.IsFading() && balloon.GetResult() == 1002) {
        balloon.ClearResult();
        balloon.Hide();
    }
}

void CPartDialogSteps::UpdateHintBackText(Controls::CBaseControl* pBackButton)
{
    CQuestProfile* pProfile = m_game.GetProfile();
    if (m_game.GetEnvironment().IsAutoPlayActive() || pProfile == nullptr || pBackButton == nullptr ||
        pProfile->m_bHintBackTip)
        return;
    // The tip is given once per profile. The flag is set after the early return, so a run under
    // auto play or without a button leaves the tip still to come.
    pProfile->m_bHintBackTip = true;
    const Engine::Geometry::CIntRect screen = pBackButton->GetScreenOffset();
    // Right and bottom are built from the screen position plus the window's size. For a button at
    // 900, 700 sized 100 by 50 they are 1000 and 750, and since the point is kept, the balloon's
    // top left corner lands at 880, 715.
    const int32_t nRight = screen.left + (pBackButton->m_rcWindow.right - pBackButton->m_rcWindow.left);
    const int32_t nBottom = screen.top + (pBackButton->m_rcWindow.bottom - pBackButton->m_rcWindow.top);
    ShowHintBalloon(m_game.GetEnvironment().GetLocaleManager().FindString("HINT_BACK"), true, true, false, 1, false,
                    nRight - 120, nBottom - 35);
}

void CPartDialogSteps::ShowHintCoinsText()
{
    if (m_game.GetEnvironment().IsAutoPlayActive() || !m_game.GetWindows().GetInventory())
        return;
    // Under the coin counter the coins fly to (the inventory's coin rectangle, on the screen), where the player
    // looks; the balloon blocks the game until its button is pressed, so it must stand on the screen.
    const Engine::Geometry::CIntRect& coins = m_game.GetWindows().GetInventory()->GetCoinRect();
    // The point is the balloon's bottom middle, since bAbove is passed. For coins from 600, 20 to
    // 700, 60 it is 650, 240, and a balloon 150 high then spans 90 to 240, below the counter.
    const int32_t x = (coins.left + coins.right) / 2;
    const int32_t y = (coins.top + coins.bottom) / 2 + 200;
    const bool bSmallTouch = m_game.IsTouchInput() && m_game.GetGameApplication()->IsDeviceSmall();
    ShowHintBalloon(m_game.GetEnvironment().GetLocaleManager().FindString("HINT_COINS"), true, false, true,
                    bSmallTouch ? 0 : 7, false, x, y);
    m_game.GetDialogs().MarkCoinsBalloonShown();
}

void CPartDialogSteps::ShowCombineTutorialText()
{
    if (m_game.GetEnvironment().IsAutoPlayActive() || !m_game.GetDialogs().GetCombine())
        return;
    const Engine::Geometry::CIntRect screen = m_game.GetDialogs().GetCombine()->GetScreenOffset();
    const int32_t x = screen.left + m_game.GetDialogs().GetCombine()->GetWidth() / 2;
    // Together with bHigh this sets the balloon well above the point. For a combine window whose
    // top is at 300, y is 500, and a balloon 100 high spans 320 to 420.
    const int32_t y = screen.top + 200;
    const bool bSmallTouch = m_game.IsTouchInput() && m_game.GetGameApplication()->IsDeviceSmall();
    ShowHintBalloon(m_game.GetEnvironment().GetLocaleManager().FindString("TUTORIAL_COMBINE"), true, false, false,
                    bSmallTouch ? 0 : 5, true, x, y);
}

void CPartDialogSteps::SetupBalloonFrame(CPuzzleDlg& dialog, int32_t nTipKind, Engine::Graphics::CSprFile* pSprites)
{
    // The frame's pieces come from the sprites when the content has them; the frame stands on the dialog's own
    // rectangle.
    auto* pHint = Engine::DynamicCast<CQuestHintDlg>(&dialog);
    // Without the "tip_center" sprite, or for a dialog that is not a CQuestHintDlg, the method
    // leaves the dialog untouched, so callers need not check beforehand.
    if (pHint == nullptr || pSprites == nullptr || pSprites->FindAnimSpriteOrNull("tip_center") == nullptr)
        return;
    auto* pGraphics = m_game.GetGameApplication() != nullptr
                          ? dynamic_cast<Engine::Graphics::CGraphics*>(m_game.GetGameApplication()->GetGraphics())
                          : nullptr;
    pHint->SetupBalloon(nTipKind, pGraphics, dialog.m_rcWindow, pSprites, m_game.GetResources().GetTextFont().Get());
}

CRefPtr<CPuzzleDlg> CPartDialogSteps::CreateTutorialBalloon(bool bWithButtons)
{
    CRefPtr<CQuestHintDlg> pDialog =
        BuildDialog<CQuestHintDlg>("QuestHintDlg", m_game.GetResources().GetTextFont().Get());
    const bool bSmallTouch = m_game.IsSmallLayout();
    // In this dialog child 1002 is the button. It goes when the step does not wait for a click,
    // and on the small layout in any case, before the frame is set up.
    if (!bWithButtons || bSmallTouch) {
        if (CRefPtr<Controls::CBaseControl> pButton = pDialog->FindChild(1002))
            pButton->Destroy();
    }
    SetupBalloonFrame(*pDialog, 0, m_game.GetResources().GetGameSprites().Get());
    SetStyleBits(pDialog.Get(), Controls::STYLE_VISIBLE, true);
    // The object is a CQuestHintDlg behind a base pointer; UpdateTutorialBalloon relies on that
    // when it casts the slot's dialog back with static_cast.
    return CRefPtr<CPuzzleDlg>(pDialog.Get());
}

void CPartDialogSteps::UpdateTutorialBalloon()
{
    if (!m_game.IsLive(m_game.GetWindows().GetTutorial().Get()))
        return;
    CQuestTutorial& tutorial = *m_game.GetWindows().GetTutorial();
    PlaceSDK::CPlaceObject* pObject = tutorial.GetStepShowObject();
    const float fValue = tutorial.GetStepValue();
    CString textId;
    const bool bText = tutorial.GetStepText(textId) && !textId.IsEmpty();
    // Where the balloon points: the step's object, placed by the objects' pass. A step that names no object (one
    // that only waits for a click, a HUD button or a logic block) has no such place; its text must still be seen,
    // since the step waits for the player, so its balloon points where a hint balloon without a point of its own
    // does: the middle of the screen raised by half the inventory's height, clear of the HUD at the screen's foot.
    int32_t anPos[2] = {m_game.GetGuidance().GetTutorialBalloonPos().x, m_game.GetGuidance().GetTutorialBalloonPos().y};
    CString objectName;
    bool bOnlyInBackground = false;
    bool bOnlyInInventory = false;
    if (anPos[0] == -1 && anPos[1] == -1 && !tutorial.GetStepObject(objectName, bOnlyInBackground, bOnlyInInventory)) {
        anPos[0] = m_game.GetEnvironment().GetScreenWidth() / 2;
        anPos[1] = m_game.GetScreenHeight() / 2 - m_game.GetFrame().GetInventoryHeight() / 2;
    }
    // One coordinate of -1 is a valid place, for instance -1, 300; it takes both to mean unplaced.
    const bool bPlaced = anPos[0] != -1 || anPos[1] != -1;
    // The step value becomes the object's alpha, so the pointing object fades with the step. Steps
    // without an object pass through unharmed.
    const auto showObject = [&](bool bShow) {
        if (pObject == nullptr)
            return;
        Engine::CColor color = pObject->GetColor();
        color.a = fValue;
        pObject->SetColor(color);
        pObject->SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, !bShow);
    };
    // This also runs between steps, when the value is 0, so the old balloon goes before the next
    // text is laid out. The object is hidden along with it.
    if (fValue == 0.0f || !bText || !bPlaced) {
        if (m_game.GetDialogs().GetTutorialBalloon()) {
            m_game.GetDialogs().GetTutorialBalloon()->Destroy();
            m_game.GetDialogs().SetTutorialBalloon(nullptr);
        }
        showObject(false);
        return;
    }

    const CString& text = m_game.GetEnvironment().GetLocaleManager().FindString(textId);
    const bool bTouch = m_game.IsTouchInput();
    const bool bSmallTouch = m_game.IsSmallLayout();
    // The hidden flag still tells whether the object was shown in the step before, so the view
    // moves once, when the object appears. This must come before showObject(true), which clears
    // the flag.
    if (pObject != nullptr && bSmallTouch && (pObject->GetFlags() & PlaceSDK::CPlaceObject::FLAG_HIDDEN) != 0) {
        const Engine::Geometry::CVector2 centre{static_cast<float>(PlaceSDK::ObjectCenterX(*pObject)),
                                                static_cast<float>(PlaceSDK::ObjectCenterY(*pObject))};
        if (tutorial.GetStepZoomIn())
            m_game.GetInteraction().ZoomViewTo(centre);
        else
            m_game.GetInteraction().FocusViewIfOutside(centre);
    }
    showObject(true);

    // Fitting and placing move the layer's rectangles from where they stand, so a new text or position takes a
    // balloon fresh from the layer.
    if (m_game.GetDialogs().IsTutorialBalloonLaidOutFor(text, anPos[0], anPos[1]))
        return;
    if (m_game.GetDialogs().GetTutorialBalloon())
        m_game.GetDialogs().GetTutorialBalloon()->Destroy();
    m_game.GetDialogs().SetTutorialBalloon(CreateTutorialBalloon(tutorial.IsClickToContinue()));
    // The text and position stored here are what the check above compares against; without the
    // mark the balloon would be rebuilt in each step.
    m_game.GetDialogs().MarkTutorialBalloonLaidOut(text, anPos[0], anPos[1]);
    auto& balloon = static_cast<CQuestHintDlg&>(*m_game.GetDialogs().GetTutorialBalloon());
    // The order matters: the text is set first, the balloon is then fitted to it, and the placing
    // works with the fitted size.
    SetBalloonDialogText(balloon, text);
    FitBalloonDialogToText(balloon);
    PlaceBalloonDialog(balloon, true, bSmallTouch, false, bTouch, anPos[0], anPos[1]);
}
