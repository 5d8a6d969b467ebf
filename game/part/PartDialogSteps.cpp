// The game part's modal windows built from the layers of "place/game.place": the message box, the confirmations,
// the pause dialog with its options and exit, the hidden-object result, the relayout of open dialogs and the black
// underlay below them; the dialog steps of the frame update and the classic hidden-object hint.

#include "engine/app/GameApplication.h"
#include "engine/app/QuestProfile.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/CheckedFormat.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/sound/SoundManager.h"
#include "game/dialogs/HudLayouts.h"
#include "game/dialogs/Notebook.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/screens/ScreenDialogs.h"
#include "game/part/HudControlIds.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <cmath>

using Engine::CRefPtr;
using Engine::CString;
namespace Controls = Engine::Controls;
using Engine::Controls::CBaseControl;
using Engine::Geometry::CIntRect;
using Engine::Geometry::CVector2;

namespace {

// Builds the modal windows of a running game from place layers and steps them until they close. A
// new dialog is kept in the game's dialog store and polled on later steps: the id of the pressed
// button waits in it as its result, 0 meaning no answer. For the confirmations an answer first
// starts the hide; when the hide has ended, the result is carried out, the dialog destroyed and
// the store emptied. The pause dialog blocks the HUD and the menu buttons until its teardown. The
// layout part derives positions from the screen and the inventory height, so the inventory is laid
// out before the rest.
constexpr uint32_t kDialogsVisible = Controls::STYLE_VISIBLE;
// Set on the HUD and the menu buttons when the pause opens. The code that takes the dialog down
// has to clear it again, or they stay without input.
constexpr uint32_t kDialogsBlocked = Controls::STYLE_INPUT_BLOCKED;

// DirectInput's code of Escape.
constexpr int32_t kEscapeKey = 1;

// Left and top inclusive, right and bottom exclusive.
bool DialogStepsInside(const CIntRect& rect, const CVector2& point)
{
    // With left 10 and right 20, x = 19.5 is inside and x = 20 is not, so two rectangles that
    // share an edge cannot both take one point.
    return point.x >= static_cast<float>(rect.left) && point.x < static_cast<float>(rect.right) &&
           point.y >= static_cast<float>(rect.top) && point.y < static_cast<float>(rect.bottom);
}

// Null in gives null out, so a caller can pass a dialog that may not exist and test just the
// result. The plain pointer holds no reference; use it within the step and do not keep it.
CBaseControl* DialogStepsChild(Engine::Controls::CBaseControl* pDialog, int32_t nId)
{
    return pDialog != nullptr ? pDialog->FindChild(nId).Get() : nullptr;
}

}  // namespace

CRefPtr<Controls::CBaseControl>
CPartDialogSteps::BuildLayerControls(const char* pLayer, Controls::CBaseControl* pParent, PlaceSDK::CPlaceFile* pPlace)
{
    // A null place stands for the game's own place. The second test catches the case where that
    // one is not there either.
    if (pPlace == nullptr)
        pPlace = m_game.GetResources().GetGamePlace().Get();
    if (pPlace == nullptr)
        throw Engine::CException("CPartGame::BuildDialog(...) : FAILED : No place for layer '%s'", pLayer);
    // The leading :: is needed: inside the class the plain name finds this method, which hides the
    // free function of the same name, and the call would not compile.
    return ::BuildLayerControls(m_game.GetGameApplication(), *pPlace, pLayer, pParent);
}

// BuildDialog calls this when its cast fails. By then the control already stands under its parent,
// so it is destroyed before the throw; otherwise a refused dialog would stay behind in the control
// tree.
void CPartDialogSteps::RefuseDialog(Controls::CBaseControl& control, const char* pLayer)
{
    control.Destroy();
    throw Engine::CException("CPartGame::BuildDialog(...) : FAILED : Layer '%s' is no dialog of its kind", pLayer);
}

// Without an application or an input device the answer is (0, 0), which a caller cannot tell from
// a pointer in the top left corner.
Engine::Geometry::CPoint CPartDialogSteps::GetMousePoint() const
{
    if (m_game.GetGameApplication() == nullptr || m_game.GetGameApplication()->GetInput() == nullptr)
        return {0, 0};
    const Engine::CMouseState& mouse = m_game.GetGameApplication()->GetInput()->GetMouse();
    return {mouse.m_x, mouse.m_y};
}

bool CPartDialogSteps::WasLeftPressed() const { return m_game.IsMouseButtonPressed(0); }

bool CPartDialogSteps::WasLeftReleased() const { return m_game.IsMouseButtonReleased(0); }

// --- Builders ---

CRefPtr<CPuzzleDlg> CPartDialogSteps::CreateMessageBox(const CString& text)
{
    // This only builds and fills the box. Placing, showing and storing it are left to the caller,
    // who must keep the returned reference.
    CRefPtr<CPuzzleDlg> pDialog = BuildDialog<CPuzzleDlg>("msgbox", m_game.GetResources().GetTextFont().Get());
    pDialog->SetChildText(1002, text);
    return pDialog;
}

CRefPtr<CPuzzleDlg> CPartDialogSteps::ShowExitConfirm(const CString& text)
{
    // The pause dialog is the parent, so the confirmation belongs to it. Without an open pause the
    // parent is null and the builder takes the desktop's root. Centring and showing happen in
    // UpdatePauseDialog, not here.
    CRefPtr<CPuzzleDlg> pDialog = BuildDialog<CPuzzleDlg>("exit-confirm", m_game.GetResources().GetDialogFont().Get(),
                                                          m_game.GetDialogs().GetPause().Get());
    pDialog->SetChildText(1001, m_game.GetEnvironment().GetLocaleManager().FindString("BUTTON_YES"));
    pDialog->SetChildText(1002, m_game.GetEnvironment().GetLocaleManager().FindString("BUTTON_NO"));
    pDialog->SetChildText(1003, text);
    return pDialog;
}

CRefPtr<CPuzzleDlg> CPartDialogSteps::ShowSkipTutorialConfirm()
{
    CRefPtr<CPuzzleDlg> pDialog = BuildDialog<CPuzzleDlg>("skip-tutorial", m_game.GetResources().GetDialogFont().Get());
    pDialog->SetChildText(1001, m_game.GetEnvironment().GetLocaleManager().FindString("BUTTON_YES"));
    pDialog->SetChildText(1002, m_game.GetEnvironment().GetLocaleManager().FindString("BUTTON_NO"));
    pDialog->CenterOn(m_game.GetEnvironment().GetScreenWidth() / 2, m_game.GetScreenHeight() / 2);
    return pDialog;
}

// Unlike the other two confirmations, this one sets no button texts, so the buttons keep what the
// layer gave them.
CRefPtr<CPuzzleDlg> CPartDialogSteps::CreateSkipConfirmDialog()
{
    CRefPtr<CPuzzleDlg> pDialog = BuildDialog<CPuzzleDlg>("skip-confirm", m_game.GetResources().GetDialogFont().Get());
    for (int32_t nId : {1001, 1002})
        pDialog->GetChildByID(nId)->SetFontRecursive(m_game.GetResources().GetDialogFont().Get(), true);
    return pDialog;
}

CRefPtr<CPuzzleDlg> CPartDialogSteps::CreateLocationCompleteDialog()
{
    return BuildDialog<CPuzzleDlg>("location-complete", m_game.GetResources().GetDialogFont().Get());
}

CRefPtr<CQuestHiddenResultDlg> CPartDialogSteps::ShowHiddenResult(CQuestObject* pObject)
{
    // The object must not be null: its name, counter owner and picture are all read below. The
    // dialog is filled but not stored; the caller keeps the reference.
    if (m_game.GetMusicPlaylist() && m_game.GetMusicPlaylist()->GetBank())
        m_game.PlayInterfaceSound("ho_item_window");
    CRefPtr<CQuestHiddenResultDlg> pDialog = BuildDialog<CQuestHiddenResultDlg>("hidden-result-dlg", nullptr);
    pDialog->SetFoundObject(pObject);

    // The object's name serves as a key into the locale. When the locale has no such string, the
    // name itself is shown; an empty name is not looked up at all.
    CString name = pObject->GetName();
    if (!name.IsEmpty())
        if (const CString* pLocalized = m_game.GetEnvironment().GetLocaleManager().FindStringPtr(name))
            name = *pLocalized;
    // The locale's text is data: the name fills its one "%s" and nothing else is read.
    const CString& format = m_game.GetEnvironment().GetLocaleManager().FindString("CLASSIC_HO_RESULT_MSG");
    pDialog->SetChildText(1003, Engine::FormatChecked(format.CStr(), {name}));

    Engine::Graphics::CSpriteInstance* pPicture = pObject->GetPictureInstance();
    const int32_t nFrames = pPicture != nullptr ? Engine::Graphics::SpriteFrameCount(*pPicture) : 0;
    const bool bPartOutsideFirst = pObject->GetCounterOwner() != nullptr && !pObject->IsInLocation0();
    // The conditional binds loosest, so either reason alone picks frame 1: an object with a
    // counter owner outside location 0, or a picture of 3 or 4 frames. A picture of 2 frames whose
    // object has no counter owner gets frame 0, and so does a missing picture in that case.
    const int32_t nFrame = bPartOutsideFirst || nFrames == 3 || nFrames == 4 ? 1 : 0;
    pDialog->SetPicture(pPicture, nFrame);

    float fScale = static_cast<float>(m_game.GetSetting("hidden_result_picture_scale"));
    float fDelta = static_cast<float>(m_game.GetSetting("hidden_result_picture_scale_delta"));
    const bool bTouch = m_game.IsTouchInput();
    // Wide pictures shown from frame 0 are halved on this device profile. The scale and its delta
    // shrink together so that the breathing keeps its proportion: 1.0 with 0.2 becomes 0.5 with
    // 0.1, still a fifth.
    if (bTouch && m_game.GetGameApplication()->GetDeviceProfile() == 1 && nFrame == 0 && pPicture != nullptr) {
        // A picture without frames has no frame 0 to measure, so the width of its whole image is
        // taken.
        const int32_t nWidth = nFrames > 0 ? Engine::Graphics::SpriteFrameWidth(0, *pPicture)
                                           : Engine::Graphics::SpriteImageWidth(*pPicture);
        if (nWidth > 100) {
            fScale *= 0.5f;
            fDelta *= 0.5f;
        }
    }
    // If the layer's control 1002 is of another class, the cast gives null and the picture is left
    // without breathing.
    if (auto* pStatic = Engine::DynamicCast<CPuzzleHOResultStatic>(pDialog->GetChildByID(1002).Get())) {
        pStatic->SetBreathing(fScale, fDelta);
    }
    if (bTouch)
        m_game.GetInteraction().ResetView(true);
    return pDialog;
}

// --- Pause ---

void CPartDialogSteps::CheckOpenPause()
{
    CQuestMenuButtonDlg* pMenuButtons = m_game.GetHud().GetMenuButtonDialog().Get();
    if (pMenuButtons == nullptr || m_game.GetGameApplication() == nullptr)
        return;
    // Escape and the menu buttons are looked at on the last step alone, while a suspension gets
    // through on any step.
    const bool bKeys = m_game.IsLastStep();
    const bool bSuspended = m_game.GetGameApplication()->IsJustSuspended();
    if (!bKeys && !bSuspended)
        return;
    // Automatic here means without a menu button: by a suspension or by Escape. Only such openings
    // can be refused by the tests further down.
    bool bAutomatic = bSuspended;
    if (bKeys && m_game.GetGameApplication()->GetInput() != nullptr) {
        // Just the change from up to down counts. A test of the current state alone would open the
        // pause again as soon as it closed while Escape was still held.
        const Engine::CKeyboardState& keys = m_game.GetGameApplication()->GetInput()->GetKeyboard();
        // A held key reads non-zero (the platform's keyboards store 1, others the high bit).
        bAutomatic = bAutomatic || (keys.m_keys[kEscapeKey] != 0 && keys.m_prevKeys[kEscapeKey] == 0);
    }
    if (bAutomatic) {
        // A flagged scene, an inventory hidden after a scene, a pause already fully shown, the
        // trophy room, the notebook and the guide each refuse an automatic opening. A click on a
        // menu button is not held back by them.
        const bool bFlaggedScene =
            m_game.GetCurrentLocation() != nullptr && m_game.GetCurrentLocation()->GetScenePlayer().HasFlaggedScene();
        const bool bTrophyShown = m_game.GetHud().GetTrophyRoomDialog() &&
                                  (m_game.GetHud().GetTrophyRoomDialog()->m_nStyle & kDialogsVisible) != 0;
        if (bFlaggedScene || m_game.GetPending().IsInventoryHiddenAfterScene() ||
            (m_game.GetDialogs().GetPause() && m_game.GetDialogs().GetPause()->IsFullyShown()) || bTrophyShown ||
            m_game.GetDialogs().GetNotebook() || m_game.GetDialogs().GetGuide())
            bAutomatic = false;
    }

    const int32_t nButton = pMenuButtons->GetMenuButtonResult();
    if (nButton == 1001 || nButton == 1005 || bAutomatic) {
        // Whatever is in progress is wound down before the pause is built: the combine action, the
        // tutorial's step, the current interaction, the pending connectors and the inventory's
        // hint. The button's result is cleared as well, since the same click would otherwise open
        // another pause on a later step.
        CancelCombine();
        pMenuButtons->ClearMenuButtonResult();
        if (m_game.GetWindows().GetTutorial())
            m_game.GetWindows().GetTutorial()->FlushStep();
        m_game.GetLocationHost().CancelInteraction(false, false, false, false);
        m_game.GetConnectors().FinishPending(true, m_game.GetClocks().GetGameTime(), 0.0);
        if (m_game.GetWindows().GetInventory())
            m_game.GetWindows().GetInventory()->HideQuestHint();
        const bool bTouch = m_game.IsTouchInput();
        // The layer with the guide is chosen only when both hold: the HUD shows its guide button
        // and the input is touch.
        m_game.GetDialogs().SetPause(BuildDialog<CPuzzleDlg>(
            m_game.GetHud().IsGuideButtonShown() && bTouch ? "gamepause_with_guide" : "gamepause",
            m_game.GetResources().GetDialogFont().Get()));
        SetStyleBits(pMenuButtons, kDialogsBlocked, true);
        SetStyleBits(m_game.GetHud().GetHudDialog().Get(), kDialogsBlocked, true);

        // Child 1000 gives the dialog its size, from its authored rectangle when it has a place
        // object and from its present window otherwise. A frame of 600 by 400 on a screen of 1024
        // by 768 puts the dialog at left 512 - 300 = 212 and top 384 - 200 = 184.
        const CRefPtr<Controls::CBaseControl> pFrame = m_game.GetDialogs().GetPause()->GetChildByID(1000);
        const Engine::Geometry::CIntRect frame = pFrame->m_pPlaceObject != nullptr
                                                     ? Controls::CBaseControl::PlaceObjectRect(*pFrame->m_pPlaceObject)
                                                     : pFrame->m_rcWindow;
        const int32_t nWidth = frame.right - frame.left;
        const int32_t nHeight = frame.bottom - frame.top;
        const int32_t nLeft = m_game.GetEnvironment().GetScreenWidth() / 2 - nWidth / 2;
        const int32_t nTop = m_game.GetScreenHeight() / 2 - nHeight / 2;
        m_game.GetDialogs().GetPause()->MoveWindow(nLeft, nTop, nLeft + nWidth, nTop + nHeight);

        SetStyleBits(m_game.GetDialogs().GetPause().Get(), kDialogsVisible, true);
        if (bSuspended) {
            // Behind another window a fade would go unseen: the dialog stands at once.
            SetStyleBits(m_game.GetDialogs().GetPause().Get(), kDialogsBlocked, false);
            m_game.GetDialogs().GetPause()->ShowAtOnce();
        } else {
            m_game.GetDialogs().GetPause()->Show();
        }
        // The result has to start at 0, because UpdatePauseDialog acts on any answer it knows once
        // the dialog is fully shown.
        m_game.GetDialogs().GetPause()->ClearResult();
        // Among the controls under the same root the pause must come to the front, or a window
        // opened earlier could cover it.
        if (auto* pRoot = dynamic_cast<Controls::CBaseControl*>(m_game.GetDialogs().GetPause()->m_pParent.Get()))
            Controls::BringToFrontInList(pRoot, m_game.GetDialogs().GetPause().Get());
        if (CQuestInventoryHint* pCaption =
                m_game.GetHud().GetHudDialog() ? m_game.GetHud().GetHudDialog()->GetHoverCaption().Get() : nullptr) {
            pCaption->StartHiding();
        }
        if (bTouch) {
            SetStyleBits(pMenuButtons, kDialogsBlocked, true);
            SetStyleBits(m_game.GetHud().GetHudDialog().Get(), kDialogsBlocked, true);
        }
    }
    if (nButton == 1003 && m_game.GetDialogs().GetPause())
        m_game.GetDialogs().GetPause()->ClearResult();
}

void CPartDialogSteps::UpdatePauseDialog()
{
    // While an exit confirmation exists it takes the whole step, and every path in this block
    // returns. The pause under it therefore gets no answers until the confirmation is gone.
    if (m_game.GetDialogs().GetExitConfirm()) {
        CPuzzleDlg& confirm = *m_game.GetDialogs().GetExitConfirm();
        if (confirm.IsHidden()) {
            // The result outlives the hide, so the exit starts only after the confirmation has
            // left the screen. It must be read before the dialog is destroyed.
            if (confirm.GetResult() == 1001)
                m_game.StartExitFade();
            confirm.Destroy();
            // Emptying the store may drop the last reference to the dialog, so nothing may use
            // "confirm" after this line.
            m_game.GetDialogs().SetExitConfirm(nullptr);
            return;
        }
        // An answer is taken only from a dialog that stands still and fully shown. This also keeps
        // Hide from being called again on each step of the fade.
        if (confirm.IsHideRequested() || confirm.IsShowRequested() || !confirm.IsFullyShown() ||
            confirm.GetResult() == 0)
            return;
        confirm.Hide();
        // After a yes the pause leaves together with its confirmation, so it does not come back
        // into view before the exit fade.
        if (confirm.GetResult() == 1001 && m_game.GetDialogs().GetPause())
            m_game.GetDialogs().GetPause()->Hide();
        return;
    }
    if (!m_game.GetDialogs().GetPause() || !m_game.GetDialogs().GetPause()->IsShownInChain(true))
        return;
    CPuzzleDlg& pause = *m_game.GetDialogs().GetPause();
    int32_t nAnswer = 0;
    // Clicks made while the dialog is still fading in have no effect yet. In automatic play, or
    // when an automatic hint is due, the pause answers itself with 1001 and so resumes the game.
    if (pause.IsFullyShown()) {
        nAnswer = pause.GetResult();
        if (!pause.IsShowRequested() && !pause.IsHideRequested() && !pause.IsHidden() &&
            (m_game.GetEnvironment().IsAutoPlayActive() || m_game.GetHints().IsAutoHintNow()))
            nAnswer = 1001;
    }
    switch (nAnswer) {
    // This only starts the hide. The dialog stays in the store until a step finds it hidden and
    // takes it down at the end of this method.
    case 1001: pause.Hide(); break;
    case 1002: {
        if (m_game.GetEnvironment().AreAchievementsEnabled()) {
            const CSoundManager& sound = CSoundManager::GetInstance();
            // The volumes are read before the options dialog is built, so the values kept are
            // those from before any change made in it.
            m_game.GetDialogs().SaveVolumes(sound.GetGroupVolume(0), sound.GetGroupVolume(1));
        }
        // The options come from a place of their own and are built as a child of the pause dialog,
        // which is why their position needs the correction below.
        m_game.GetDialogs().SetOptions(BuildDialog<CQuestOptionsDlg>(
            "OptionsDlg", m_game.GetResources().GetDialogFont().Get(), m_game.GetDialogs().GetPause().Get(),
            m_game.GetResources().GetOptionsPlace().Get()));
        m_game.GetDialogs().GetOptions()->SetApplication(m_game.GetGameApplication());
        m_game.GetDialogs().GetOptions()->Show(0.0);
        m_game.GetDialogs().GetOptions()->SetOpenedInGame(true);
        m_game.GetDialogs().GetOptions()->ReadSettings();
        const Engine::Geometry::CIntRect screen = m_game.GetDialogs().GetOptions()->GetScreenOffset();
        const int32_t nWidth =
            m_game.GetDialogs().GetOptions()->m_rcWindow.right - m_game.GetDialogs().GetOptions()->m_rcWindow.left;
        const int32_t nHeight =
            m_game.GetDialogs().GetOptions()->m_rcWindow.bottom - m_game.GetDialogs().GetOptions()->m_rcWindow.top;
        // The window's rectangle is relative to its parent, so screen.left - m_rcWindow.left is
        // the parent's place on the screen, and it is taken off to centre on the screen instead of
        // within the pause. With a screen 1024 wide, options 600 wide and the pause at 212, left
        // is 512 - 300 - 212 = 0, which lies at 212 on the screen.
        const int32_t nLeft = m_game.GetEnvironment().GetScreenWidth() / 2 - nWidth / 2 -
                              (screen.left - m_game.GetDialogs().GetOptions()->m_rcWindow.left);
        const int32_t nTop = m_game.GetScreenHeight() / 2 - nHeight / 2 -
                             (screen.top - m_game.GetDialogs().GetOptions()->m_rcWindow.top);
        m_game.GetDialogs().GetOptions()->MoveWindow(nLeft, nTop, nLeft + nWidth, nTop + nHeight);
        break;
    }
    case 1004:
        // Once stored, the confirmation takes over from the next step on, through the block at the
        // top of this method.
        m_game.GetDialogs().SetExitConfirm(
            ShowExitConfirm(m_game.GetEnvironment().GetLocaleManager().FindString("EXIT_GAME_CONFIRM")));
        m_game.GetDialogs().GetExitConfirm()->CenterOn(m_game.GetEnvironment().GetScreenWidth() / 2,
                                                       m_game.GetScreenHeight() / 2);
        SetStyleBits(m_game.GetDialogs().GetExitConfirm().Get(), kDialogsVisible, true);
        m_game.GetDialogs().GetExitConfirm()->Show();
        break;
    case 1005: OpenGuideBook(); break;
    default: break;
    }
    // The answer is used up after one run. Left in place, 1002 or 1004 would build another dialog
    // on the next step.
    if (nAnswer != 0)
        pause.ClearResult();
    // The teardown waits for the end of the hide. It lifts the block that CheckOpenPause put on
    // the HUD and the menu buttons and drops their results, so that a leftover click does not open
    // the pause again. "pause" must not be used once the store is emptied.
    if (pause.IsHidden()) {
        SetStyleBits(&pause, kDialogsVisible, false);
        pause.ClearResult();
        pause.Destroy();
        m_game.GetDialogs().SetPause(nullptr);
        SetStyleBits(m_game.GetHud().GetHudDialog().Get(), kDialogsBlocked, false);
        SetStyleBits(m_game.GetHud().GetMenuButtonDialog().Get(), kDialogsBlocked, false);
        if (m_game.GetHud().GetHudDialog())
            m_game.GetHud().GetHudDialog()->ClearMenuResult();
        if (m_game.GetHud().GetMenuButtonDialog())
            m_game.GetHud().GetMenuButtonDialog()->ClearMenuButtonResult();
    }
}

void CPartDialogSteps::UpdateSkipConfirm()
{
    if (!m_game.GetDialogs().GetSkipConfirm())
        return;
    CPuzzleDlg& dialog = *m_game.GetDialogs().GetSkipConfirm();
    // Any answer starts the hide, and the result stays in the dialog meanwhile, to be read below
    // when a step finds it hidden.
    if (!dialog.IsShowRequested() && !dialog.IsHideRequested() && !dialog.IsHidden() && dialog.GetResult() != 0)
        dialog.Hide();
    if (!dialog.IsHidden())
        return;
    SetStyleBits(m_game.GetHud().GetHudDialog().Get(), kDialogsBlocked, false);
    // Only 1001 skips the puzzle; any other answer just closes the dialog and gives the HUD its
    // input back. The puzzle is marked before the host skips it, while the location still names it
    // as the active one.
    if (dialog.GetResult() == 1001) {
        if (m_game.GetCurrentLocation() != nullptr)
            if (CRefPtr<CQuestLogicObject> pPuzzle = m_game.GetCurrentLocation()->GetActiveLogicObject())
                pPuzzle->MarkSkipped();
        m_game.GetLogicHost().SkipLogicObject(m_game.GetClocks().GetGameTime(), 0.0);
    }
    // The store is asked again instead of using "dialog", because the skip has run in between.
    if (m_game.GetDialogs().GetSkipConfirm()) {
        m_game.GetDialogs().GetSkipConfirm()->Destroy();
        m_game.GetDialogs().SetSkipConfirm(nullptr);
    }
}

void CPartDialogSteps::UpdateSkipTutorialConfirm()
{
    const bool bAutomatic = m_game.GetEnvironment().IsAutoPlayActive() || m_game.GetHints().IsAutoHintNow();
    CQuestProfile* pProfile = m_game.GetProfile();
    // The profile's request stays set for as long as the confirmation is open; the test for an
    // existing dialog is what stops a second one from being built on each step. Automatic play
    // drops the request without asking.
    if (pProfile != nullptr && pProfile->m_bSkipTutorialRequest && !m_game.GetDialogs().GetSkipTutorial()) {
        if (bAutomatic) {
            pProfile->m_bSkipTutorialRequest = false;
        } else {
            m_game.GetDialogs().SetSkipTutorial(ShowSkipTutorialConfirm());
            SetStyleBits(m_game.GetDialogs().GetSkipTutorial().Get(), Engine::Controls::STYLE_VISIBLE, true);
            m_game.GetDialogs().GetSkipTutorial()->Show();
        }
    }
    if (!m_game.GetDialogs().GetSkipTutorial())
        return;
    CPuzzleDlg& dialog = *m_game.GetDialogs().GetSkipTutorial();
    if (dialog.IsHidden()) {
        // Here the button labelled BUTTON_NO is the one that ends the tutorial. 1001, or a close
        // without an answer, leaves the tutorial running.
        if (dialog.GetResult() == 1002)
            FinishTutorial();
        // The request is cleared before the dialog leaves the store. If it stayed set, the next
        // step would open the confirmation again.
        if (pProfile != nullptr)
            pProfile->m_bSkipTutorialRequest = false;
        m_game.GetFrame().SetSaveRequested(true);
        m_game.GetDialogs().GetSkipTutorial()->Destroy();
        m_game.GetDialogs().SetSkipTutorial(nullptr);
        return;
    }
    // Automatic play closes the dialog without giving an answer, so a result of 0 stays 0 and the
    // tutorial goes on.
    if (dialog.IsFullyShown() && !dialog.IsFading() && (bAutomatic || dialog.GetResult() != 0))
        dialog.Hide();
}

void CPartDialogSteps::FinishTutorial()
{
    // The profile's mark keeps later chapter loads from making the tutorial.
    if (CQuestProfile* pProfile = m_game.GetProfile())
        pProfile->m_bGameFlag1 = true;
    // The mark above is set even when no tutorial window exists; only the window's own end depends
    // on it.
    if (m_game.GetWindows().GetTutorial())
        m_game.GetWindows().GetTutorial()->Finish();
}

// --- Layout ---

int32_t CPartDialogSteps::GetDialogRaise(int32_t nMargin, int32_t nHeight) const
{
    const int32_t nScreen = m_game.GetScreenHeight();
    const int32_t nInventory = m_game.GetFrame().GetInventoryHeight();
    // The dialog's height decides only whether it fits, not how far it is raised. If it does not
    // fit above the inventory, it stays centred on the whole screen.
    if (nHeight + nInventory > nScreen)
        return 0;
    // With a screen of 768, an inventory of 168 and a margin of 20, the raise is 384 - 300 - 20 =
    // 64. The dialog's centre then lies at 320, which is 20 below the middle of the free area
    // above the inventory.
    return nScreen / 2 - (nScreen - nInventory) / 2 - nMargin;
}

void CPartDialogSteps::Relayout()
{
    // The inventory comes first because its new height feeds the play area, the centring and the
    // raise below. Laid out later, they would all use the height of the old screen.
    if (m_game.GetWindows().GetInventory()) {
        m_game.GetWindows().GetInventory()->Layout();
        m_game.GetWindows().GetInventory()->RelayoutClassicHiddenList();
        // The row starts again at its first cell with no glide or queued steps of the old layout.
        m_game.GetWindows().GetInventory()->ScrollToStart();
        m_game.GetFrame().SetInventoryHeight(m_game.GetWindows().GetInventory()->GetHeight());
    }
    m_game.GetHudLayout().UpdateHudTransform();
    // The play area is the screen without the inventory: 768 - 168 leaves a height of 600. It is
    // set before the location's window transforms are computed.
    m_game.GetFrame().SetPlayAreaSize(m_game.GetEnvironment().GetScreenWidth(),
                                      m_game.GetScreenHeight() - m_game.GetFrame().GetInventoryHeight());
    if (m_game.GetCurrentLocation() != nullptr)
        m_game.GetNavigation().ComputeWindowTransforms(m_game.GetCurrentLocation(),
                                                       m_game.GetCurrentLocation()->GetActiveLogicObject() != nullptr,
                                                       1.0f, false, 1.0f);
    if (auto* pTrophyRoom = dynamic_cast<CQuestTrophyRoomDlg*>(m_game.GetHud().GetTrophyRoomDialog().Get()))
        pTrophyRoom->Layout();
    m_game.GetHudLayout().LayoutHudDialogs();

    const int32_t nWidth = m_game.GetEnvironment().GetScreenWidth();
    const int32_t nHeight = m_game.GetScreenHeight();
    // These two are centred on the whole screen and may cover the inventory.
    for (CPuzzleDlg* pDialog : {m_game.GetDialogs().GetSkipTutorial().Get(), m_game.GetDialogs().GetPause().Get()})
        if (pDialog != nullptr)
            pDialog->CenterOn(nWidth / 2, nHeight / 2);
    // These two are centred in the area above the inventory: 768 / 2 - 168 / 2 gives 300, the
    // middle of the upper 600.
    for (CPuzzleDlg* pDialog : {static_cast<CPuzzleDlg*>(m_game.GetDialogs().GetHiddenResult().Get()),
                                m_game.GetDialogs().GetLocationComplete().Get()})
        if (pDialog != nullptr)
            pDialog->CenterOn(nWidth / 2, nHeight / 2 - m_game.GetFrame().GetInventoryHeight() / 2);
    // The books are placed again only while shown.
    for (CPuzzleDlg* pDialog : {static_cast<CPuzzleDlg*>(m_game.GetDialogs().GetNotebook().Get()),
                                static_cast<CPuzzleDlg*>(m_game.GetDialogs().GetGuide().Get())})
        if (pDialog != nullptr && pDialog->IsShownInChain(true))
            PlaceRaisedDialog(pDialog);
    if (m_game.GetDialogs().GetCharacter())
        LayoutCharacterDialog();
    // An open hint balloon is not moved but closed, since the place it points at has shifted. Its
    // answer is dropped and its tween finished at once, so it does not fade out at the old
    // position.
    if (m_game.GetDialogs().GetHintBalloon()) {
        m_game.GetDialogs().GetHintBalloon()->ClearResult();
        m_game.GetDialogs().GetHintBalloon()->Hide();
        m_game.GetDialogs().GetHintBalloon()->FinishTween();
    }
    // Hint arrows aim again from the new screen's edges.
    for (CQuestObject* pObject : m_game.GetChapter().GetQuestObjects())
        pObject->ForgetHintPoint();
}

void CPartDialogSteps::PlaceRaisedDialog(CPuzzleDlg* pDialog)
{
    // Because the margin is taken off the raise, a dialog that fits sits 20 below the middle of
    // the area above the inventory.
    pDialog->CenterOn(m_game.GetEnvironment().GetScreenWidth() / 2,
                      m_game.GetScreenHeight() / 2 - GetDialogRaise(20, pDialog->GetHeight()));
}

float CPartDialogSteps::GetDialogUnderlayAlpha() const
{
    const float fAlpha = static_cast<float>(m_game.GetSetting("DIALOG_BELOW_BLACK_ALPHA"));
    const auto hasPuzzle = [](const CQuestLocationController* pLocation) {
        return pLocation != nullptr && pLocation->GetActiveLogicObject() != nullptr;
    };
    // One puzzle, in the current location or in the one being left, is enough for an underlay;
    // without either there is none.
    const bool bPreviousPuzzle = hasPuzzle(m_game.GetTransition().GetPrevious());
    if (!hasPuzzle(m_game.GetCurrentLocation()) && !bPreviousPuzzle)
        return 0.0f;
    // The fade is the tween at index 1, so it can be read only when there are at least two.
    // Otherwise the underlay has its full alpha.
    if (m_game.GetTransition().GetTweenCount() < 2)
        return fAlpha;
    const float fFade = m_game.GetTransition().GetTweenValue(1);
    // The fade works in opposite directions for leaving and entering a puzzle. With an alpha of
    // 0.6 and a fade of 0.25 the underlay is 0.15 when the previous location has a puzzle and 0.45
    // when only the current one has. If both have one, the previous location decides.
    return bPreviousPuzzle ? fAlpha * fFade : fAlpha * (1.0f - fFade);
}

bool CPartDialogSteps::IsHiddenObjectListShown(const CQuestLocationController* pLocation) const
{
    if (m_game.GetTransition().IsPreviousOpaque() || pLocation == nullptr)
        return false;
    bool bFadeOutside = false;
    // Without a running transition the flag stays false and the fade does not hold the list back.
    // With one, the list waits unless the fade is between its start and its end.
    if (m_game.GetTransition().GetClock() != nullptr && m_game.GetTransition().GetTweenCount() >= 2) {
        const Engine::CTweenInterval& fade = *m_game.GetTransition().GetTweens()[1];
        bFadeOutside = fade.m_dCurrentTime < fade.m_dStartTime || fade.HasRun();
    }
    // An open result dialog keeps the list on screen whatever the fade says. This has to come
    // before the test for remaining items, which would hide the list after the last find.
    if (pLocation->IsHiddenObjectScene() && m_game.GetDialogs().GetHiddenResult())
        return true;
    // A won scene has no items left to find.
    return !bFadeOutside && pLocation->IsHiddenObjectSceneWithItems();
}

void CPartDialogSteps::HandleTouchMessagePress()
{
    if (!m_game.GetInteraction().IsHudMessageShown())
        return;
    // This is a reference to the step's input, so setting bOverUi here is seen by whatever reads
    // the same input later in the step.
    SStepInput& in = m_game.GetInput().GetStep();
    CBaseControl* pBar = DialogStepsChild(m_game.GetHud().GetHudDialog().Get(), HudIds::kMessageBar);
    // A press on the bar itself ends the message and counts as taken in every case, automatic play
    // included.
    if (pBar != nullptr && DialogStepsInside(pBar->GetScreenOffset(), in.mouse)) {
        in.bOverUi = true;
        m_game.GetLogicHost().EndFloatingMessage();
        return;
    }
    m_game.GetLogicHost().EndFloatingMessage();
    const Engine::Geometry::CRect inner = m_game.GetHudLayout().GetInventoryInnerOnScreen();
    // A press beside the bar ends the message too, but one inside the inventory is left untaken
    // and can still reach an item there. The inventory is tested with the pointer in in.hud, the
    // bar with in.mouse.
    const bool bInInventory = m_game.GetWindows().GetInventory() && in.hud.x >= inner.left && in.hud.x < inner.right &&
                              in.hud.y >= inner.top && in.hud.y < inner.bottom;
    if (!m_game.GetHints().IsAutoHintNow() && !m_game.GetEnvironment().IsAutoPlayActive() && !bInInventory)
        in.bOverUi = true;
}

void CPartDialogSteps::UpdateDialogSteps(bool& bOverHud, bool bOverUi, double fGameTime, double fGameStep)
{
    // The order matters. The notebook, the guide and the result dialog may set bOverHud, and the
    // combine step after them receives it, joined with bOverUi, as a click already taken.
    UpdateSkipConfirm();
    UpdateNotebook(bOverHud, fGameTime, fGameStep);
    UpdateGuide(bOverHud, fGameTime, fGameStep);
    UpdateHiddenResultDialog(bOverHud);
    UpdateCombineDialog(bOverHud || bOverUi, fGameTime, fGameStep,
                        static_cast<int32_t>(m_game.GetInput().GetStep().mouse.x),
                        static_cast<int32_t>(m_game.GetInput().GetStep().mouse.y));
    UpdateHintBalloon();
    UpdateLocationCompleteDialog(bOverHud, fGameTime, fGameStep);
}

void CPartDialogSteps::UpdateTailDialogs(bool bInputAllowed, double fGameStep)
{
    // When input is not allowed the menu button's result is thrown away; kept, it would open the
    // pause later, once input is allowed again.
    if (bInputAllowed)
        CheckOpenPause();
    else if (m_game.GetHud().GetMenuButtonDialog())
        m_game.GetHud().GetMenuButtonDialog()->ClearMenuButtonResult();
    // This comes after the check, so a pause opened just now already gets its first update in the
    // same step.
    UpdatePauseDialog();
    UpdateOptionsDialog();
    UpdateLocationComplete(fGameStep);
    UpdateTutorialBalloon();
}

void CPartDialogSteps::ShowClassicHoHint()
{
    CQuestLocationController* pLocation = m_game.GetCurrentLocation();
    CQuestProfile* pProfile = m_game.GetProfile();
    // The balloon is shown once per profile, and m_bGameFlag2 records that. The early returns here
    // and below leave the flag alone, so a scene without the pot does not use up the hint.
    if (m_game.GetEnvironment().IsAutoPlayActive() || pLocation == nullptr || pProfile == nullptr ||
        pProfile->m_bGameFlag2 || m_game.IsLive(m_game.GetDialogs().GetHintBalloon().Get()) ||
        !pLocation->IsHiddenObjectScene())
        return;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> pPlace = pLocation->GetPlace();
    // The place, its layer and the object may each be missing; each lookup passes null on to the
    // next, and one test at the end covers them all.
    PlaceSDK::CPlaceLayerInstance* pLayer = pPlace ? pPlace->FindLayer("bg") : nullptr;
    PlaceSDK::CPlaceObjectInstance* pPot =
        pLayer != nullptr ? PlaceSDK::CPlaceFile::FindObject(*pLayer->GetLayer(), "pot_quest") : nullptr;
    if (pPot == nullptr)
        return;

    const bool bTouch = m_game.IsTouchInput();
    const bool bSmall = bTouch && m_game.GetGameApplication()->IsDeviceSmall();
    const Engine::Geometry::CIntRect rect = PlaceSDK::PlaceObjectScreenRect(pPot->GetObject());
    // Except on small devices, the anchor lies to the right of the pot: a rectangle with right 260
    // and top 300 gives (360, 320). The offsets are added before the view's transform, so they go
    // through it together with the pot's position.
    Engine::Geometry::CVector2 anchor =
        bSmall ? Engine::Geometry::CVector2{(rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f}
               : Engine::Geometry::CVector2{static_cast<float>(rect.right + 100), static_cast<float>(rect.top + 20)};
    anchor = m_game.GetSpaces().GetView().TransformPoint(anchor);
    int32_t x = static_cast<int32_t>(std::lround(anchor.x));
    int32_t y = static_cast<int32_t>(std::lround(anchor.y));
    // A small device puts the point at the centre of the screen, whatever the pot's position.
    // Other touch devices take it half a screen lower, and the window is lifted again below.
    if (bSmall) {
        x = m_game.GetEnvironment().GetScreenWidth() / 2;
        y = m_game.GetScreenHeight() / 2;
    } else if (bTouch) {
        y += m_game.GetScreenHeight() / 2;
    }

    m_game.GetDialogs().MarkClassicBalloonOpen();
    ShowHintBalloon(m_game.GetEnvironment().GetLocaleManager().FindString("CLASSIC_HO_HINT"), true, false, true,
                    bSmall ? 0 : 4, false, x, y);
    // ShowHintBalloon must have run first: the balloon is taken from the store without a test, and
    // the window it was given is the starting point for the shifts below.
    CPuzzleDlg& balloon = *m_game.GetDialogs().GetHintBalloon();
    Engine::Geometry::CIntRect window = balloon.m_rcWindow;
    if (!bTouch) {
        const int32_t dx = m_game.GetSettingInt("ho_hint_about_hidden_objects_delta_x");
        const int32_t dy = m_game.GetSettingInt("ho_hint_about_hidden_objects_delta_y");
        window = {window.left + dx, window.top + dy, window.right + dx, window.bottom + dy};
    } else if (!bSmall) {
        // The window moves up by its own height plus 90 and keeps its size. A top of 500 and a
        // bottom of 620 become 1000 - 620 - 90 = 290 and 500 - 90 = 410, still 120 high.
        const int32_t nTop = 2 * window.top - window.bottom - 90;
        window = {window.left, nTop, window.right, window.top - 90};
    } else {
        // On small devices the window moves down by half its height: 300 to 420 becomes 360 to
        // 480.
        const int32_t nHalf = (window.bottom - window.top) / 2;
        window = {window.left, window.top + nHalf, window.right, window.bottom + nHalf};
    }
    balloon.MoveWindow(window.left, window.top, window.right, window.bottom);
    // Set last, when the balloon has been built and placed, so that an exception on the way does
    // not mark the hint as seen.
    pProfile->m_bGameFlag2 = true;
}
