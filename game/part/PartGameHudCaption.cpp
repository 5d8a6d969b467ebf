// The hover caption of the HUD menu's buttons: made with the HUD dialog and stepped after it.

#include "engine/app/GameApplication.h"
#include "engine/graphics/Graphics.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/dialogs/QuestInventoryHint.h"
#include "game/part/PartGame.h"

// Gathers the common hint layer, sprites, text font and game settings once to build the caption,
// then hands it a small record of pointer position and permission flags in each update. Both
// methods dereference the HUD dialog without a test, so it must exist before either is called.
void CPartHudLayout::CreateHudCaption()
{
    auto* pGraphics = dynamic_cast<Engine::Graphics::CGraphics*>(m_game.m_pGameApp->GetGraphics());
    CreateHudHoverCaption(*m_game.m_hud.GetHudDialog(), pGraphics,
                          m_game.m_resources.GetCommonPlace()->GetLayer("QuestInventoryHint")->GetLayer(),
                          m_game.m_resources.GetCommonSprites().Get(), m_game.m_resources.GetTextFont().Get(),
                          m_game.m_pGameApp->GetGameSettings());
}

void CPartHudLayout::UpdateHudCaption(double fNow, double fStep, const Engine::Geometry::CVector2& pointer)
{
    SHudCaptionFrame frame;
    frame.bMessageBalloonLive = m_game.IsLive(m_game.m_dialogs.GetHintBalloon().Get());
    // Captions need a current location, so none are allowed before the first one is set.
    frame.bCaptionsAllowed = m_game.m_chapter.GetCurrentLocation() != nullptr && !m_game.IsBusy();
    frame.fPointerX = pointer.x;
    frame.fPointerY = pointer.y;
    UpdateHudHoverCaption(*m_game.m_hud.GetHudDialog(), fNow, fStep, frame);
}
