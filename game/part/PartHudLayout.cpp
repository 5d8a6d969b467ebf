// The HUD's place on the screen: the matrix that places it over the inventory panel, the HUD menu bar and the
// inventory bar dialog laid out about them, the dialogs on the inventory and the hover caption of the HUD menu's
// buttons.

#include "engine/app/GameApplication.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/CheckedFormat.h"
#include "engine/core/Exception.h"
#include "engine/core/KeptCast.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/ValueHelpers.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/sound/SoundManager.h"
#include "game/dialogs/HudLayouts.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/dialogs/QuestInventoryHint.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/screens/ScreenDialogs.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <span>

using Engine::Geometry::CMatrix23;
using Engine::Geometry::CVector2;

namespace {

// Only the offset is set; the rest keeps the matrix's default values, which must be those of the
// identity for this to be a pure move.
CMatrix23 Translation(float x, float y)
{
    CMatrix23 m;
    m.tx = x;
    m.ty = y;
    return m;
}

// Maps just two opposite corners, which is enough while the HUD matrix only moves things, as
// UpdateHudTransform builds it; a rotation would need all four. With an offset of (100, 600), the
// rectangle 10, 20, 60, 50 becomes 110, 620, 160, 650.
Engine::Geometry::CRect MapHudRect(const Engine::Geometry::CMatrix23& hud, const Engine::Geometry::CRect& rect)
{
    const CVector2 topLeft = hud.TransformPoint({rect.left, rect.top});
    const CVector2 bottomRight = hud.TransformPoint({rect.right, rect.bottom});
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

}  // namespace

// Uses the HUD matrix as last stored, so after a change of screen or panel size UpdateHudTransform
// has to run first. Each dialog is given the current inventory before it is laid out.
void CPartHudLayout::LayoutHudDialogs()
{
    if (m_game.GetHud().GetHudDialog()) {
        m_game.GetHud().GetHudDialog()->SetInventory(m_game.GetWindows().GetInventory().Get());
        LayoutHud(*m_game.GetHud().GetHudDialog(), m_game.GetSpaces().GetHud(), GetHudSpriteHeight("hint_dlg_left"));
    }
    if (m_game.GetHud().GetMenuButtonDialog()) {
        m_game.GetHud().GetMenuButtonDialog()->SetInventory(m_game.GetWindows().GetInventory().Get());
        AlignDialogToInventory(*m_game.GetHud().GetMenuButtonDialog(), false);
    }
}

// Places the panel's rectangle at the bottom of the screen from its size alone. On a 1024 by 768
// screen, a panel of 800 by 100 gives an offset of 112 + 7 = 119 across and 668 down, or 0 and 668
// in the small layout.
void CPartHudLayout::UpdateHudTransform()
{
    int32_t W = 0;
    int32_t H = 0;
    m_game.GetBackBufferSize(W, H);
    Engine::Geometry::CIntRect rect;
    if (m_game.GetWindows().GetInventory()) {
        // The edges are cut to whole numbers, so the offset is in whole pixels too.
        const Engine::Geometry::CRect& panel = m_game.GetWindows().GetInventory()->GetScreenRect();
        rect = {static_cast<int32_t>(panel.left), static_cast<int32_t>(panel.top), static_cast<int32_t>(panel.right),
                static_cast<int32_t>(panel.bottom)};
    }
    // Centred with 7 pixels to the right; flush left on the small devices.
    int32_t tx = (W - (rect.right - rect.left)) / 2 + 7;
    if (m_game.IsSmallLayout())
        tx = 0;
    const int32_t ty = H - (rect.bottom - rect.top);
    // The second matrix is the inverse of the first; for a pure move, negating the offset is
    // enough. Both are stored together and must keep matching.
    m_game.GetSpaces().SetHud(Translation(static_cast<float>(tx), static_cast<float>(ty)),
                              Translation(static_cast<float>(-tx), static_cast<float>(-ty)));
}

// Writes left, top, right and bottom in screen coordinates, so the array needs room for four
// floats. The edges lose their fractions first, as in UpdateHudTransform, so that both work from
// the same rectangle. Without an inventory a default rectangle is still mapped and written.
void CPartHudLayout::GetInventoryRect(float afRect[4]) const
{
    Engine::Geometry::CRect panel;
    if (m_game.GetWindows().GetInventory())
        panel = m_game.GetWindows().GetInventory()->GetScreenRect();
    const CVector2 topLeft = m_game.GetSpaces().GetHud().TransformPoint(
        {static_cast<float>(static_cast<int32_t>(panel.left)), static_cast<float>(static_cast<int32_t>(panel.top))});
    const CVector2 bottomRight =
        m_game.GetSpaces().GetHud().TransformPoint({static_cast<float>(static_cast<int32_t>(panel.right)),
                                                    static_cast<float>(static_cast<int32_t>(panel.bottom))});
    afRect[0] = topLeft.x;
    afRect[1] = topLeft.y;
    afRect[2] = bottomRight.x;
    afRect[3] = bottomRight.y;
}

// Unlike GetInventoryRect, this keeps fractions and returns an unmapped default rectangle when
// there is no inventory.
Engine::Geometry::CRect CPartHudLayout::GetInventoryInnerOnScreen() const
{
    return m_game.GetWindows().GetInventory()
               ? MapHudRect(m_game.GetSpaces().GetHud(), m_game.GetWindows().GetInventory()->GetInnerRect())
               : Engine::Geometry::CRect{};
}

Engine::Geometry::CRect CPartHudLayout::GetInventoryPanelOnScreen() const
{
    if (!m_game.GetWindows().GetInventory())
        return {};
    const Engine::Geometry::CIntRect panel = m_game.GetWindows().GetInventory()->GetPanelRect();
    return MapHudRect(m_game.GetSpaces().GetHud(), {static_cast<float>(panel.left), static_cast<float>(panel.top),
                                                    static_cast<float>(panel.right), static_cast<float>(panel.bottom)});
}

// Writes its outputs only when a level is found, so the caller must set both beforehand; outside
// the small layout they are never touched.
void CPartHudLayout::GetHoPanelLevel(float& fLevel, bool& bFound) const
{
    if (!m_game.IsSmallLayout())
        return;
    for (const CQuestLocationController* pLocation :
         {m_game.GetTransition().GetSource(), m_game.GetCurrentLocation()}) {
        // The location being left is asked before the current one, so it wins during a transition:
        // levels of 0.4 and 1 give 0.4, while 0 and 1 give 1.
        if (pLocation != nullptr && pLocation->GetPanelVisibility() != 0.0f) {
            fLevel = pLocation->GetPanelVisibility();
            bFound = true;
            return;
        }
    }
}

// Returns 0 while the game sprites are not loaded, so layouts can run early. Once they are, pName
// must be a sprite the file holds, as the result is dereferenced directly.
int32_t CPartHudLayout::GetHudSpriteHeight(const char* pName) const
{
    if (!m_game.GetResources().GetGameSprites())
        return 0;
    return Engine::Graphics::SpriteFrameHeight(-1,
                                               *m_game.GetResources().GetGameSprites()->GetAnimSpriteTexture(pName));
}

// Call it only once the HUD dialog exists and the common place is loaded with its
// QuestInventoryHint layer, since both are used without a check.
void CPartHudLayout::CreateHudCaption()
{
    auto* pGraphics = dynamic_cast<Engine::Graphics::CGraphics*>(m_game.GetGameApplication()->GetGraphics());
    CreateHudHoverCaption(*m_game.GetHud().GetHudDialog(), pGraphics,
                          m_game.GetResources().GetCommonPlace()->GetLayer("QuestInventoryHint")->GetLayer(),
                          m_game.GetResources().GetCommonSprites().Get(), m_game.GetResources().GetTextFont().Get(),
                          m_game.GetGameApplication()->GetGameSettings());
}

// Needs the HUD dialog. Captions are allowed only in a location and while the game is not busy; a
// live hint balloon is passed on separately, and UpdateHudHoverCaption decides what to do with it.
void CPartHudLayout::UpdateHudCaption(double fNow, double fStep, const Engine::Geometry::CVector2& pointer)
{
    SHudCaptionFrame frame;
    frame.bMessageBalloonLive = m_game.IsLive(m_game.GetDialogs().GetHintBalloon().Get());
    frame.bCaptionsAllowed = m_game.GetCurrentLocation() != nullptr && !m_game.IsBusy();
    frame.fPointerX = pointer.x;
    frame.fPointerY = pointer.y;
    UpdateHudHoverCaption(*m_game.GetHud().GetHudDialog(), fNow, fStep, frame);
}

// The rectangles are handed over in the panel's own coordinates, with the view matrix beside them,
// so they must not be mapped to the screen here. Without an inventory both stay at their defaults
// and the bar is still laid out.
void CPartHudLayout::LayoutHud(CQuestMenuDlg& hud, const Engine::Geometry::CMatrix23& view, int32_t nHintHeight)
{
    // The panel's cells, and the panel: the cells and a menu's width either side.
    Engine::Geometry::CRect cells, panel;
    if (m_game.GetWindows().GetInventory()) {
        cells = m_game.GetWindows().GetInventory()->GetInnerRect();
        const Engine::Geometry::CIntRect wide = m_game.GetWindows().GetInventory()->GetPanelRect();
        panel = {static_cast<float>(wide.left), static_cast<float>(wide.top), static_cast<float>(wide.right),
                 static_cast<float>(wide.bottom)};
    }
    LayoutHudBar(hud, view, nHintHeight, m_game.GetGameApplication(), cells, panel);
}

// Only the top left corner of the panel's cells is needed, already mapped to the screen. The call
// below needs its leading colons: inside the class the plain name would find this method, not the
// free function.
void CPartHudLayout::AlignDialogToInventory(CPuzzleDlg& dialog, bool bBarMode)
{
    Engine::Geometry::CVector2 corner;
    if (m_game.GetWindows().GetInventory())
        corner = {m_game.GetWindows().GetInventory()->GetInnerRect().left,
                  m_game.GetWindows().GetInventory()->GetInnerRect().top};
    ::AlignDialogToInventory(dialog, bBarMode, m_game.GetGameApplication(),
                             m_game.GetSpaces().GetHud().TransformPoint(corner));
}
