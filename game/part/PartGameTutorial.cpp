// The tutorial step's balloon: made while the step's text shows, placed where the step points, and drawn below or
// above the HUD depending on where the step's target lies.

#include "engine/app/GameApplication.h"
#include "engine/core/LocaleManager.h"
#include "engine/graphics/Graphics.h"
#include "game/dialogs/BalloonFrame.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/part/PartGame.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceQueries.h"

using Engine::CRefPtr;
using Engine::CString;
namespace Controls = Engine::Controls;

void CPartDialogSteps::SetupBalloonFrame(CPuzzleDlg& dialog, int32_t nTipKind, Engine::Graphics::CSprFile* pSprites)
{
    // The frame's pieces come from the sprites when the content has them; the frame stands on the dialog's own
    // rectangle.
    auto* pHint = Engine::DynamicCast<CQuestHintDlg>(&dialog);
    if (pHint == nullptr || pSprites == nullptr || pSprites->FindAnimSpriteOrNull("tip_center") == nullptr)
        return;
    auto* pGraphics = m_game.m_pGameApp != nullptr
                          ? dynamic_cast<Engine::Graphics::CGraphics*>(m_game.m_pGameApp->GetGraphics())
                          : nullptr;
    pHint->SetupBalloon(nTipKind, pGraphics, dialog.m_rcWindow, pSprites, m_game.m_resources.GetTextFont().Get());
}

CRefPtr<CPuzzleDlg> CPartDialogSteps::CreateTutorialBalloon(bool bWithButtons)
{
    CRefPtr<CQuestHintDlg> pDialog = BuildDialog<CQuestHintDlg>("QuestHintDlg", m_game.m_resources.GetTextFont().Get());
    const bool bSmallTouch = m_game.IsSmallLayout();
    if (!bWithButtons || bSmallTouch) {
        if (CRefPtr<Controls::CBaseControl> pButton = pDialog->FindChild(1002))
            pButton->Destroy();
    }
    SetupBalloonFrame(*pDialog, 0, m_game.m_resources.GetGameSprites().Get());
    SetStyleBits(pDialog.Get(), Controls::STYLE_VISIBLE, true);
    return CRefPtr<CPuzzleDlg>(pDialog.Get());
}

void CPartDialogSteps::UpdateTutorialBalloon()
{
    if (!m_game.IsLive(m_game.m_windows.GetTutorial().Get()))
        return;
    CQuestTutorial& tutorial = *m_game.m_windows.GetTutorial();
    PlaceSDK::CPlaceObject* pObject = tutorial.GetStepShowObject();
    const float fValue = tutorial.GetStepValue();
    CString textId;
    const bool bText = tutorial.GetStepText(textId) && !textId.IsEmpty();
    // Where the balloon points: the step's object, placed by the objects' pass. A step that names no object (one
    // that only waits for a click, a HUD button or a logic block) has no such place; its text must still be seen,
    // since the step waits for the player, so its balloon points at the middle of the screen.
    int32_t anPos[2] = {m_game.m_guidance.GetTutorialBalloonPos().x, m_game.m_guidance.GetTutorialBalloonPos().y};
    CString objectName;
    bool bOnlyInBackground = false;
    bool bOnlyInInventory = false;
    if (anPos[0] == -1 && anPos[1] == -1 && !tutorial.GetStepObject(objectName, bOnlyInBackground, bOnlyInInventory)) {
        anPos[0] = m_game.GetEnvironment().GetScreenWidth() / 2;
        anPos[1] = m_game.GetScreenHeight() / 2;
    }
    const bool bPlaced = anPos[0] != -1 || anPos[1] != -1;
    const auto showObject = [&](bool bShow) {
        if (pObject == nullptr)
            return;
        Engine::CColor color = pObject->GetColor();
        color.a = fValue;
        pObject->SetColor(color);
        pObject->SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, !bShow);
    };
    if (fValue == 0.0f || !bText || !bPlaced) {
        if (m_game.m_dialogs.GetTutorialBalloon()) {
            m_game.m_dialogs.GetTutorialBalloon()->Destroy();
            m_game.m_dialogs.SetTutorialBalloon(nullptr);
        }
        showObject(false);
        return;
    }

    const CString& text = m_game.GetEnvironment().GetLocaleManager().FindString(textId);
    const bool bTouch = m_game.m_pGameApp->IsTouchInputEnabled();
    const bool bSmallTouch = m_game.IsSmallLayout();
    if (pObject != nullptr && bSmallTouch && (pObject->GetFlags() & PlaceSDK::CPlaceObject::FLAG_HIDDEN) != 0) {
        const Engine::Geometry::CVector2 centre{static_cast<float>(PlaceSDK::ObjectCenterX(*pObject)),
                                               static_cast<float>(PlaceSDK::ObjectCenterY(*pObject))};
        if (tutorial.GetStepZoomIn())
            m_game.m_interaction.ZoomViewTo(centre);
        else
            m_game.m_interaction.FocusViewIfOutside(centre);
    }
    showObject(true);

    // Fitting and placing move the layer's rectangles from where they stand, so a new text or position takes a
    // balloon fresh from the layer.
    if (m_game.m_dialogs.IsTutorialBalloonLaidOutFor(text, anPos[0], anPos[1]))
        return;
    if (m_game.m_dialogs.GetTutorialBalloon())
        m_game.m_dialogs.GetTutorialBalloon()->Destroy();
    m_game.m_dialogs.SetTutorialBalloon(CreateTutorialBalloon(tutorial.IsClickToContinue()));
    m_game.m_dialogs.MarkTutorialBalloonLaidOut(text, anPos[0], anPos[1]);
    auto& balloon = static_cast<CQuestHintDlg&>(*m_game.m_dialogs.GetTutorialBalloon());
    SetBalloonDialogText(balloon, text);
    FitBalloonDialogToText(balloon);
    PlaceBalloonDialog(balloon, true, bSmallTouch, false, bTouch, anPos[0], anPos[1]);
}

bool CPartRenderer::GetTutorialOverlay(bool& bAboveHud) const
{
    bAboveHud = false;
    if (!CPartGame::IsLive(m_game.m_windows.GetTutorial().Get()) ||
        m_game.m_windows.GetTutorial()->GetStepMapLocation() != -1)
        return false;
    // A target in the inventory lies in the HUD, so the balloon pointing at it must cover the HUD.
    CString name;
    bool bOnlyInBackground = false;
    m_game.m_windows.GetTutorial()->GetStepObject(name, bOnlyInBackground, bAboveHud);
    return true;
}

void CPartRenderer::DrawTutorialOverlay()
{
    CString textId;
    if (!CPartGame::IsLive(m_game.m_windows.GetTutorial().Get()) ||
        !m_game.m_windows.GetTutorial()->GetStepText(textId) ||
        !CPartGame::IsLive(m_game.m_dialogs.GetTutorialBalloon().Get()))
        return;
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    if (pGraphics == nullptr)
        return;
    pGraphics->SetGlobalAlpha(m_game.m_windows.GetTutorial()->GetStepValue());
    m_game.DrawControl(m_game.m_dialogs.GetTutorialBalloon().Get());
    pGraphics->SetGlobalAlpha(1.0f);
}
