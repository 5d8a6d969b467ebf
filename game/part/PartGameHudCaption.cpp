// The hover caption of the HUD menu's buttons: made with the HUD dialog and stepped after it.

#include "engine/app/GameApplication.h"
#include "engine/graphics/Graphics.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/dialogs/QuestInventoryHint.h"
#include "game/part/PartGame.h"

void CPartGame::CreateHudCaption()
{
    auto* pGraphics = dynamic_cast<Engine::Graphics::CGraphics*>(m_pGameApp->GetGraphics());
    CreateHudHoverCaption(
        *m_hud.GetHudDialog(), pGraphics, m_resources.GetCommonPlace()->GetLayer("QuestInventoryHint")->GetLayer(),
        m_resources.GetCommonSprites().Get(), m_resources.GetTextFont().Get(), m_pGameApp->GetGameSettings());
}

void CPartGame::UpdateHudCaption(double fNow, double fStep, const Engine::Geometry::CVector2& pointer)
{
    SHudCaptionFrame frame;
    frame.bMessageBalloonLive = IsLive(m_dialogs.GetHintBalloon().Get());
    frame.bCaptionsAllowed = m_chapter.GetCurrentLocation() != nullptr && !IsBusy();
    frame.fPointerX = pointer.x;
    frame.fPointerY = pointer.y;
    UpdateHudHoverCaption(*m_hud.GetHudDialog(), fNow, fStep, frame);
}
