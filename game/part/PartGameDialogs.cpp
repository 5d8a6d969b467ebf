// The game part's modal windows built from the layers of "place/game.place": the message box, the confirmations,
// the pause dialog with its options and exit, the hidden-object result, the relayout of open dialogs and the black
// underlay below them.

#include "engine/app/GameApplication.h"
#include "game/part/PartGame.h"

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
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/screens/ScreenDialogs.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"

using Engine::CRefPtr;
using Engine::CString;
namespace Controls = Engine::Controls;

namespace {

constexpr uint32_t kDialogsVisible = Controls::STYLE_VISIBLE;
constexpr uint32_t kDialogsBlocked = Controls::STYLE_INPUT_BLOCKED;
// DirectInput's code of Escape.
constexpr int32_t kEscapeKey = 1;

}  // namespace

CRefPtr<Controls::CBaseControl>
CPartDialogSteps::BuildLayerControls(const char* pLayer, Controls::CBaseControl* pParent, PlaceSDK::CPlaceFile* pPlace)
{
    if (pPlace == nullptr)
        pPlace = m_game.m_resources.GetGamePlace().Get();
    if (pPlace == nullptr)
        throw Engine::CException("CPartGame::BuildDialog(...) : FAILED : No place for layer '%s'", pLayer);
    return ::BuildLayerControls(m_game.m_pGameApp, *pPlace, pLayer, pParent);
}

void CPartDialogSteps::RefuseDialog(Controls::CBaseControl& control, const char* pLayer)
{
    control.Destroy();
    throw Engine::CException("CPartGame::BuildDialog(...) : FAILED : Layer '%s' is no dialog of its kind", pLayer);
}

int32_t CPartGame::GetScreenHeight() const
{
    return m_pGameApp != nullptr && m_pGameApp->GetGraphics() != nullptr
               ? m_pGameApp->GetGraphics()->m_videoMode.m_nHeight
               : 0;
}

Engine::Geometry::CPoint CPartDialogSteps::GetMousePoint() const
{
    if (m_game.m_pGameApp == nullptr || m_game.m_pGameApp->GetInput() == nullptr)
        return {0, 0};
    const Engine::CMouseState& mouse = m_game.m_pGameApp->GetInput()->GetMouse();
    return {mouse.m_x, mouse.m_y};
}

bool CPartDialogSteps::WasLeftPressed() const { return m_game.IsMouseButtonPressed(0); }

bool CPartDialogSteps::WasLeftReleased() const { return m_game.IsMouseButtonReleased(0); }

// --- Builders ---

CRefPtr<CPuzzleDlg> CPartDialogSteps::CreateMessageBox(const CString& text)
{
    CRefPtr<CPuzzleDlg> pDialog = BuildDialog<CPuzzleDlg>("msgbox", m_game.m_resources.GetTextFont().Get());
    pDialog->SetChildText(1002, text);
    return pDialog;
}

CRefPtr<CPuzzleDlg> CPartDialogSteps::ShowExitConfirm(const CString& text)
{
    CRefPtr<CPuzzleDlg> pDialog = BuildDialog<CPuzzleDlg>("exit-confirm", m_game.m_resources.GetDialogFont().Get(),
                                                          m_game.m_dialogs.GetPause().Get());
    pDialog->SetChildText(1001, m_game.GetEnvironment().GetLocaleManager().FindString("BUTTON_YES"));
    pDialog->SetChildText(1002, m_game.GetEnvironment().GetLocaleManager().FindString("BUTTON_NO"));
    pDialog->SetChildText(1003, text);
    return pDialog;
}

CRefPtr<CPuzzleDlg> CPartDialogSteps::ShowSkipTutorialConfirm()
{
    CRefPtr<CPuzzleDlg> pDialog = BuildDialog<CPuzzleDlg>("skip-tutorial", m_game.m_resources.GetDialogFont().Get());
    pDialog->SetChildText(1001, m_game.GetEnvironment().GetLocaleManager().FindString("BUTTON_YES"));
    pDialog->SetChildText(1002, m_game.GetEnvironment().GetLocaleManager().FindString("BUTTON_NO"));
    pDialog->CenterOn(m_game.GetEnvironment().GetScreenWidth() / 2, m_game.GetScreenHeight() / 2);
    return pDialog;
}

CRefPtr<CPuzzleDlg> CPartDialogSteps::CreateSkipConfirmDialog()
{
    CRefPtr<CPuzzleDlg> pDialog = BuildDialog<CPuzzleDlg>("skip-confirm", m_game.m_resources.GetDialogFont().Get());
    for (int32_t nId : {1001, 1002})
        pDialog->GetChildByID(nId)->SetFontRecursive(m_game.m_resources.GetDialogFont().Get(), true);
    return pDialog;
}

CRefPtr<CPuzzleDlg> CPartDialogSteps::CreateLocationCompleteDialog()
{
    return BuildDialog<CPuzzleDlg>("location-complete", m_game.m_resources.GetDialogFont().Get());
}

CRefPtr<CQuestHiddenResultDlg> CPartDialogSteps::ShowHiddenResult(CQuestObject* pObject)
{
    if (m_game.m_pPlaylist && m_game.m_pPlaylist->GetBank())
        m_game.PlayInterfaceSound("ho_item_window");
    CRefPtr<CQuestHiddenResultDlg> pDialog = BuildDialog<CQuestHiddenResultDlg>("hidden-result-dlg", nullptr);
    pDialog->SetFoundObject(pObject);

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
    const int32_t nFrame = bPartOutsideFirst || nFrames == 3 || nFrames == 4 ? 1 : 0;
    pDialog->SetPicture(pPicture, nFrame);

    float fScale = static_cast<float>(m_game.GetSetting("hidden_result_picture_scale"));
    float fDelta = static_cast<float>(m_game.GetSetting("hidden_result_picture_scale_delta"));
    const bool bTouch = m_game.m_pGameApp->IsTouchInputEnabled();
    if (bTouch && m_game.m_pGameApp->GetDeviceProfile() == 1 && nFrame == 0 && pPicture != nullptr) {
        const int32_t nWidth = nFrames > 0 ? Engine::Graphics::SpriteFrameWidth(0, *pPicture)
                                           : Engine::Graphics::SpriteImageWidth(*pPicture);
        if (nWidth > 100) {
            fScale *= 0.5f;
            fDelta *= 0.5f;
        }
    }
    if (auto* pStatic = Engine::DynamicCast<CPuzzleHOResultStatic>(pDialog->GetChildByID(1002).Get())) {
        pStatic->SetBreathing(fScale, fDelta);
    }
    if (bTouch)
        m_game.m_interaction.ResetView(true);
    return pDialog;
}

// --- Pause ---

void CPartDialogSteps::CheckOpenPause()
{
    CQuestMenuButtonDlg* pMenuButtons = m_game.m_hud.GetMenuButtonDialog().Get();
    if (pMenuButtons == nullptr || m_game.m_pGameApp == nullptr)
        return;
    const bool bKeys = m_game.m_pGameApp->IsLastStep();
    const bool bSuspended = m_game.m_pGameApp->IsJustSuspended();
    if (!bKeys && !bSuspended)
        return;
    bool bAutomatic = bSuspended;
    if (bKeys && m_game.m_pGameApp->GetInput() != nullptr) {
        const Engine::CKeyboardState& keys = m_game.m_pGameApp->GetInput()->GetKeyboard();
        // A held key reads non-zero (the platform's keyboards store 1, others the high bit).
        bAutomatic = bAutomatic || (keys.m_keys[kEscapeKey] != 0 && keys.m_prevKeys[kEscapeKey] == 0);
    }
    if (bAutomatic) {
        const bool bFlaggedScene = m_game.m_chapter.GetCurrentLocation() != nullptr &&
                                   m_game.m_chapter.GetCurrentLocation()->GetScenePlayer().HasFlaggedScene();
        const bool bTrophyShown =
            m_game.m_hud.GetTrophyRoomDialog() && (m_game.m_hud.GetTrophyRoomDialog()->m_nStyle & kDialogsVisible) != 0;
        if (bFlaggedScene || m_game.m_pending.IsInventoryHiddenAfterScene() ||
            (m_game.m_dialogs.GetPause() && m_game.m_dialogs.GetPause()->IsFullyShown()) || bTrophyShown ||
            m_game.m_dialogs.GetNotebook() || m_game.m_dialogs.GetGuide())
            bAutomatic = false;
    }

    const int32_t nButton = pMenuButtons->GetMenuButtonResult();
    if (nButton == 1001 || nButton == 1005 || bAutomatic) {
        CancelCombine();
        pMenuButtons->ClearMenuButtonResult();
        if (m_game.m_windows.GetTutorial())
            m_game.m_windows.GetTutorial()->FlushStep();
        m_game.GetLocationHost().CancelInteraction(false, false, false, false);
        m_game.m_connectors.FinishPending(true, m_game.m_clocks.GetGameTime(), 0.0);
        if (m_game.m_windows.GetInventory())
            m_game.m_windows.GetInventory()->HideQuestHint();
        const bool bTouch = m_game.m_pGameApp->IsTouchInputEnabled();
        m_game.m_dialogs.SetPause(
            BuildDialog<CPuzzleDlg>(m_game.m_hud.IsGuideButtonShown() && bTouch ? "gamepause_with_guide" : "gamepause",
                                    m_game.m_resources.GetDialogFont().Get()));
        SetStyleBits(pMenuButtons, kDialogsBlocked, true);
        SetStyleBits(m_game.m_hud.GetHudDialog().Get(), kDialogsBlocked, true);

        const CRefPtr<Controls::CBaseControl> pFrame = m_game.m_dialogs.GetPause()->GetChildByID(1000);
        const Engine::Geometry::CIntRect frame =
            pFrame->m_pPlaceObject != nullptr ? Controls::CBaseControl::PlaceObjectRect(*pFrame->m_pPlaceObject)
                                              : pFrame->m_rcWindow;
        const int32_t nWidth = frame.right - frame.left;
        const int32_t nHeight = frame.bottom - frame.top;
        const int32_t nLeft = m_game.GetEnvironment().GetScreenWidth() / 2 - nWidth / 2;
        const int32_t nTop = m_game.GetScreenHeight() / 2 - nHeight / 2;
        m_game.m_dialogs.GetPause()->MoveWindow(nLeft, nTop, nLeft + nWidth, nTop + nHeight);

        SetStyleBits(m_game.m_dialogs.GetPause().Get(), kDialogsVisible, true);
        if (bSuspended) {
            // Behind another window a fade would go unseen: the dialog stands at once.
            SetStyleBits(m_game.m_dialogs.GetPause().Get(), kDialogsBlocked, false);
            m_game.m_dialogs.GetPause()->ShowAtOnce();
        } else {
            m_game.m_dialogs.GetPause()->Show();
        }
        m_game.m_dialogs.GetPause()->ClearResult();
        if (auto* pRoot = dynamic_cast<Controls::CBaseControl*>(m_game.m_dialogs.GetPause()->m_pParent.Get()))
            Controls::BringToFrontInList(pRoot, m_game.m_dialogs.GetPause().Get());
        if (CQuestInventoryHint* pCaption =
                m_game.m_hud.GetHudDialog() ? m_game.m_hud.GetHudDialog()->GetHoverCaption().Get() : nullptr) {
            pCaption->StartHiding();
        }
        if (bTouch) {
            SetStyleBits(pMenuButtons, kDialogsBlocked, true);
            SetStyleBits(m_game.m_hud.GetHudDialog().Get(), kDialogsBlocked, true);
        }
    }
    if (nButton == 1003 && m_game.m_dialogs.GetPause())
        m_game.m_dialogs.GetPause()->ClearResult();
}

void CPartGame::StartExitFade()
{
    if (m_clocks.GetUiTweens())
        m_fades.SetExitFade(CRefPtr<Engine::CTweenFloatAccelDecel>(new Engine::CTweenFloatAccelDecel(
            CRefPtr<Engine::CTweenNode>(m_clocks.GetUiTweens()), 0.0f, 1.0f, 0.0, 1.0, 1.0, 1.0)));
}

void CPartDialogSteps::UpdatePauseDialog()
{
    if (m_game.m_dialogs.GetExitConfirm()) {
        CPuzzleDlg& confirm = *m_game.m_dialogs.GetExitConfirm();
        if (confirm.IsHidden()) {
            if (confirm.GetResult() == 1001)
                m_game.StartExitFade();
            confirm.Destroy();
            m_game.m_dialogs.SetExitConfirm(nullptr);
            return;
        }
        if (confirm.IsHideRequested() || confirm.IsShowRequested() || !confirm.IsFullyShown() ||
            confirm.GetResult() == 0)
            return;
        confirm.Hide();
        if (confirm.GetResult() == 1001 && m_game.m_dialogs.GetPause())
            m_game.m_dialogs.GetPause()->Hide();
        return;
    }
    if (!m_game.m_dialogs.GetPause() || !m_game.m_dialogs.GetPause()->IsShownInChain(true))
        return;
    CPuzzleDlg& pause = *m_game.m_dialogs.GetPause();
    int32_t nAnswer = 0;
    if (pause.IsFullyShown()) {
        nAnswer = pause.GetResult();
        if (!pause.IsShowRequested() && !pause.IsHideRequested() && !pause.IsHidden() &&
            (m_game.GetEnvironment().IsAutoPlayActive() || m_game.m_hints.IsAutoHintNow()))
            nAnswer = 1001;
    }
    switch (nAnswer) {
    case 1001:
        pause.Hide();
        break;
    case 1002: {
        if (m_game.GetEnvironment().AreAchievementsEnabled()) {
            const CSoundManager& sound = CSoundManager::GetInstance();
            m_game.m_dialogs.SaveVolumes(sound.GetGroupVolume(0), sound.GetGroupVolume(1));
        }
        m_game.m_dialogs.SetOptions(BuildDialog<CQuestOptionsDlg>(
            "OptionsDlg", m_game.m_resources.GetDialogFont().Get(), m_game.m_dialogs.GetPause().Get(),
            m_game.m_resources.GetOptionsPlace().Get()));
        m_game.m_dialogs.GetOptions()->SetApplication(m_game.m_pGameApp);
        m_game.m_dialogs.GetOptions()->Show(0.0);
        m_game.m_dialogs.GetOptions()->SetOpenedInGame(true);
        m_game.m_dialogs.GetOptions()->ReadSettings();
        const Engine::Geometry::CIntRect screen = m_game.m_dialogs.GetOptions()->GetScreenOffset();
        const int32_t nWidth =
            m_game.m_dialogs.GetOptions()->m_rcWindow.right - m_game.m_dialogs.GetOptions()->m_rcWindow.left;
        const int32_t nHeight =
            m_game.m_dialogs.GetOptions()->m_rcWindow.bottom - m_game.m_dialogs.GetOptions()->m_rcWindow.top;
        const int32_t nLeft = m_game.GetEnvironment().GetScreenWidth() / 2 - nWidth / 2 -
                              (screen.left - m_game.m_dialogs.GetOptions()->m_rcWindow.left);
        const int32_t nTop =
            m_game.GetScreenHeight() / 2 - nHeight / 2 - (screen.top - m_game.m_dialogs.GetOptions()->m_rcWindow.top);
        m_game.m_dialogs.GetOptions()->MoveWindow(nLeft, nTop, nLeft + nWidth, nTop + nHeight);
        break;
    }
    case 1004:
        m_game.m_dialogs.SetExitConfirm(
            ShowExitConfirm(m_game.GetEnvironment().GetLocaleManager().FindString("EXIT_GAME_CONFIRM")));
        m_game.m_dialogs.GetExitConfirm()->CenterOn(m_game.GetEnvironment().GetScreenWidth() / 2,
                                                    m_game.GetScreenHeight() / 2);
        SetStyleBits(m_game.m_dialogs.GetExitConfirm().Get(), kDialogsVisible, true);
        m_game.m_dialogs.GetExitConfirm()->Show();
        break;
    case 1005:
        OpenGuideBook();
        break;
    default:
        break;
    }
    if (nAnswer != 0)
        pause.ClearResult();
    if (pause.IsHidden()) {
        SetStyleBits(&pause, kDialogsVisible, false);
        pause.ClearResult();
        pause.Destroy();
        m_game.m_dialogs.SetPause(nullptr);
        SetStyleBits(m_game.m_hud.GetHudDialog().Get(), kDialogsBlocked, false);
        SetStyleBits(m_game.m_hud.GetMenuButtonDialog().Get(), kDialogsBlocked, false);
        if (m_game.m_hud.GetHudDialog())
            m_game.m_hud.GetHudDialog()->ClearMenuResult();
        if (m_game.m_hud.GetMenuButtonDialog())
            m_game.m_hud.GetMenuButtonDialog()->ClearMenuButtonResult();
    }
}

void CPartDialogSteps::UpdateSkipConfirm()
{
    if (!m_game.m_dialogs.GetSkipConfirm())
        return;
    CPuzzleDlg& dialog = *m_game.m_dialogs.GetSkipConfirm();
    if (!dialog.IsShowRequested() && !dialog.IsHideRequested() && !dialog.IsHidden() && dialog.GetResult() != 0)
        dialog.Hide();
    if (!dialog.IsHidden())
        return;
    SetStyleBits(m_game.m_hud.GetHudDialog().Get(), kDialogsBlocked, false);
    if (dialog.GetResult() == 1001) {
        if (m_game.m_chapter.GetCurrentLocation() != nullptr)
            if (CRefPtr<CQuestLogicObject> pPuzzle = m_game.m_chapter.GetCurrentLocation()->GetActiveLogicObject())
                pPuzzle->MarkSkipped();
        m_game.GetLogicHost().SkipLogicObject(m_game.m_clocks.GetGameTime(), 0.0);
    }
    if (m_game.m_dialogs.GetSkipConfirm()) {
        m_game.m_dialogs.GetSkipConfirm()->Destroy();
        m_game.m_dialogs.SetSkipConfirm(nullptr);
    }
}

void CPartDialogSteps::UpdateSkipTutorialConfirm()
{
    const bool bAutomatic = m_game.GetEnvironment().IsAutoPlayActive() || m_game.m_hints.IsAutoHintNow();
    CQuestProfile* pProfile = m_game.m_pGameApp != nullptr ? m_game.m_pGameApp->GetProfileObject() : nullptr;
    if (pProfile != nullptr && pProfile->m_bSkipTutorialRequest && !m_game.m_dialogs.GetSkipTutorial()) {
        if (bAutomatic) {
            pProfile->m_bSkipTutorialRequest = false;
        } else {
            m_game.m_dialogs.SetSkipTutorial(ShowSkipTutorialConfirm());
            SetStyleBits(m_game.m_dialogs.GetSkipTutorial().Get(), Engine::Controls::STYLE_VISIBLE, true);
            m_game.m_dialogs.GetSkipTutorial()->Show();
        }
    }
    if (!m_game.m_dialogs.GetSkipTutorial())
        return;
    CPuzzleDlg& dialog = *m_game.m_dialogs.GetSkipTutorial();
    if (dialog.IsHidden()) {
        if (dialog.GetResult() == 1002)
            FinishTutorial();
        if (pProfile != nullptr)
            pProfile->m_bSkipTutorialRequest = false;
        m_game.m_frame.SetSaveRequested(true);
        m_game.m_dialogs.GetSkipTutorial()->Destroy();
        m_game.m_dialogs.SetSkipTutorial(nullptr);
        return;
    }
    if (dialog.IsFullyShown() && !dialog.IsFading() && (bAutomatic || dialog.GetResult() != 0))
        dialog.Hide();
}

void CPartDialogSteps::FinishTutorial()
{
    // The profile's mark keeps later chapter loads from making the tutorial.
    if (CQuestProfile* pProfile = m_game.m_pGameApp != nullptr ? m_game.m_pGameApp->GetProfileObject() : nullptr)
        pProfile->m_bGameFlag1 = true;
    if (m_game.m_windows.GetTutorial())
        m_game.m_windows.GetTutorial()->Finish();
}

// --- Layout ---

int32_t CPartDialogSteps::GetDialogRaise(int32_t nMargin, int32_t nHeight) const
{
    const int32_t nScreen = m_game.GetScreenHeight();
    const int32_t nInventory = m_game.m_frame.GetInventoryHeight();
    if (nHeight + nInventory > nScreen)
        return 0;
    return nScreen / 2 - (nScreen - nInventory) / 2 - nMargin;
}

void CPartGame::Refresh() { m_dialogSteps.Relayout(); }

void CPartDialogSteps::Relayout()
{
    if (m_game.m_windows.GetInventory()) {
        m_game.m_windows.GetInventory()->Layout();
        m_game.m_windows.GetInventory()->RelayoutClassicHiddenList();
        // The row starts again at its first cell with no glide or queued steps of the old layout.
        m_game.m_windows.GetInventory()->ScrollToStart();
        m_game.m_frame.SetInventoryHeight(m_game.m_windows.GetInventory()->GetHeight());
    }
    m_game.GetHudLayout().UpdateHudTransform();
    m_game.m_frame.SetPlayAreaSize(m_game.GetEnvironment().GetScreenWidth(),
                                   m_game.GetScreenHeight() - m_game.m_frame.GetInventoryHeight());
    if (m_game.m_chapter.GetCurrentLocation() != nullptr)
        m_game.m_navigation.ComputeWindowTransforms(
            m_game.m_chapter.GetCurrentLocation(),
            m_game.m_chapter.GetCurrentLocation()->GetActiveLogicObject() != nullptr, 1.0f, false, 1.0f);
    if (auto* pTrophyRoom = dynamic_cast<CQuestTrophyRoomDlg*>(m_game.m_hud.GetTrophyRoomDialog().Get()))
        pTrophyRoom->Layout();
    m_game.GetHudLayout().LayoutHudDialogs();

    const int32_t nWidth = m_game.GetEnvironment().GetScreenWidth();
    const int32_t nHeight = m_game.GetScreenHeight();
    for (CPuzzleDlg* pDialog : {m_game.m_dialogs.GetSkipTutorial().Get(), m_game.m_dialogs.GetPause().Get()})
        if (pDialog != nullptr)
            pDialog->CenterOn(nWidth / 2, nHeight / 2);
    for (CPuzzleDlg* pDialog : {static_cast<CPuzzleDlg*>(m_game.m_dialogs.GetHiddenResult().Get()),
                                m_game.m_dialogs.GetLocationComplete().Get()})
        if (pDialog != nullptr)
            pDialog->CenterOn(nWidth / 2, nHeight / 2 - m_game.m_frame.GetInventoryHeight() / 2);
    for (CPuzzleDlg* pDialog : {static_cast<CPuzzleDlg*>(m_game.m_dialogs.GetNotebook().Get()),
                                static_cast<CPuzzleDlg*>(m_game.m_dialogs.GetGuide().Get())})
        if (pDialog != nullptr && pDialog->IsShownInChain(true))
            PlaceRaisedDialog(pDialog);
    if (m_game.m_dialogs.GetCharacter())
        LayoutCharacterDialog();
    if (m_game.m_dialogs.GetHintBalloon()) {
        m_game.m_dialogs.GetHintBalloon()->ClearResult();
        m_game.m_dialogs.GetHintBalloon()->Hide();
        m_game.m_dialogs.GetHintBalloon()->FinishTween();
    }
    // Hint arrows aim again from the new screen's edges.
    for (CQuestObject* pObject : m_game.m_chapter.GetQuestObjects())
        pObject->ForgetHintPoint();
}

void CPartHudLayout::LayoutHudDialogs()
{
    if (m_game.m_hud.GetHudDialog()) {
        m_game.m_hud.GetHudDialog()->SetInventory(m_game.m_windows.GetInventory().Get());
        LayoutHud(*m_game.m_hud.GetHudDialog(), m_game.m_spaces.GetHud(), GetHudSpriteHeight("hint_dlg_left"));
    }
    if (m_game.m_hud.GetMenuButtonDialog()) {
        m_game.m_hud.GetMenuButtonDialog()->SetInventory(m_game.m_windows.GetInventory().Get());
        AlignDialogToInventory(*m_game.m_hud.GetMenuButtonDialog(), false);
    }
}

void CPartDialogSteps::PlaceRaisedDialog(CPuzzleDlg* pDialog)
{
    pDialog->CenterOn(m_game.GetEnvironment().GetScreenWidth() / 2,
                      m_game.GetScreenHeight() / 2 - GetDialogRaise(20, pDialog->GetHeight()));
}

float CPartDialogSteps::GetDialogUnderlayAlpha() const
{
    const float fAlpha = static_cast<float>(m_game.GetSetting("DIALOG_BELOW_BLACK_ALPHA"));
    const auto hasPuzzle = [](const CQuestLocationController* pLocation) {
        return pLocation != nullptr && pLocation->GetActiveLogicObject() != nullptr;
    };
    const bool bPreviousPuzzle = hasPuzzle(m_game.m_transition.GetPrevious());
    if (!hasPuzzle(m_game.m_chapter.GetCurrentLocation()) && !bPreviousPuzzle)
        return 0.0f;
    if (m_game.m_transition.GetTweenCount() < 2)
        return fAlpha;
    const float fFade = m_game.m_transition.GetTweenValue(1);
    return bPreviousPuzzle ? fAlpha * fFade : fAlpha * (1.0f - fFade);
}

bool CPartDialogSteps::IsHiddenObjectListShown(const CQuestLocationController* pLocation) const
{
    if (m_game.m_transition.IsPreviousOpaque() || pLocation == nullptr)
        return false;
    bool bFadeOutside = false;
    if (m_game.m_transition.GetClock() != nullptr && m_game.m_transition.GetTweenCount() >= 2) {
        const Engine::CTweenInterval& fade = *m_game.m_transition.GetTweens()[1];
        bFadeOutside = fade.m_dCurrentTime < fade.m_dStartTime || fade.HasRun();
    }
    if (pLocation->IsHiddenObjectScene() && m_game.m_dialogs.GetHiddenResult())
        return true;
    // A won scene has no items left to find.
    return !bFadeOutside && pLocation->IsHiddenObjectSceneWithItems();
}
