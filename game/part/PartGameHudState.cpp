// The HUD's state in each update step: which of its buttons the pointer is over, the touch press on the HUD
// message, and which buttons take input or show.

#include "engine/app/GameApplication.h"
#include "engine/controls/DesktopManager.h"
#include "game/dialogs/Notebook.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/part/HudControlIds.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"

using Engine::Controls::CBaseControl;
using Engine::Geometry::CIntRect;
using Engine::Geometry::CVector2;

namespace {

constexpr uint32_t kHudStateBlocked = Engine::Controls::STYLE_INPUT_BLOCKED;
constexpr uint32_t kHudStateVisible = Engine::Controls::STYLE_VISIBLE;

// Left and top inclusive, right and bottom exclusive.
bool Inside(const CIntRect& rect, const CVector2& point)
{
    // Rectangles that share an edge never both hold the same point: x = 20 lies in 20..30 but not
    // in 10..20. An empty rectangle holds no point.
    return point.x >= static_cast<float>(rect.left) && point.x < static_cast<float>(rect.right) &&
           point.y >= static_cast<float>(rect.top) && point.y < static_cast<float>(rect.bottom);
}

CBaseControl* Child(Engine::Controls::CBaseControl* pDialog, int32_t nId)
{
    // A null dialog gives a null child, so callers can look up a button and test once. The pointer
    // is borrowed, not owned.
    return pDialog != nullptr ? pDialog->FindChild(nId).Get() : nullptr;
}

}  // namespace

// The hint, menu and guide buttons are tested by rectangle, while the back and combine buttons
// count only when the desktop names them as its hovered control.
bool CPartInteraction::IsOverHudButtons(const CVector2& hud) const
{
    CBaseControl* pHint = Child(m_game.m_hud.GetHudDialog().Get(), HudIds::kHintButton);
    CBaseControl* pMenu = Child(m_game.m_hud.GetMenuButtonDialog().Get(), HudIds::kPauseButton);
    if (pHint != nullptr) {
        CIntRect rect = pHint->GetScreenOffset();
        // The hint button's picture stands above its control; only its lower part lines up with the menu button.
        if (pMenu != nullptr) {
            const int32_t nMenuHeight = pMenu->m_rcWindow.bottom - pMenu->m_rcWindow.top;
            // The top moves to half a menu button above the control's centre, and the bottom
            // stays. With top 100, bottom 200 and a menu height of 60 the tested band is 120..200.
            // Without a menu button the whole rectangle counts.
            rect.top = (rect.top + rect.bottom) / 2 - nMenuHeight / 2;
        }
        if (Inside(rect, hud))
            return true;
    }
    if (pMenu != nullptr && Inside(pMenu->GetScreenOffset(), hud))
        return true;
    CBaseControl* pGuide = Child(m_game.m_hud.GetHudDialog().Get(), HudIds::kGuideButton);
    if (pGuide != nullptr && pGuide->IsShownInChain(true) && Inside(pGuide->GetScreenOffset(), hud))
        return true;
    auto* pDesktop = m_game.m_pGameApp != nullptr
                         ? dynamic_cast<Engine::Controls::CDesktopManager*>(m_game.m_pGameApp->GetDesktop())
                         : nullptr;
    CBaseControl* pHover = pDesktop != nullptr ? pDesktop->GetHover() : nullptr;
    // The null test must come first: Child returns null for a missing button, and a null hover
    // would otherwise compare equal to it.
    return pHover != nullptr && (pHover == Child(m_game.m_hud.GetHudDialog().Get(), HudIds::kBackButton) ||
                                 pHover == Child(m_game.m_hud.GetHudDialog().Get(), HudIds::kCombineButton));
}

// A press ends the shown message wherever it lands; the place only decides whether the press is
// also used up. Setting bOverUi does that, because RouteClicks then clears both press flags.
void CPartDialogSteps::HandleTouchMessagePress()
{
    if (!m_game.m_interaction.IsHudMessageShown())
        return;
    SStepInput& in = m_game.m_input.GetStep();
    CBaseControl* pBar = Child(m_game.m_hud.GetHudDialog().Get(), HudIds::kMessageBar);
    if (pBar != nullptr && Inside(pBar->GetScreenOffset(), in.mouse)) {
        in.bOverUi = true;
        m_game.GetLogicHost().EndFloatingMessage();
        return;
    }
    m_game.GetLogicHost().EndFloatingMessage();
    const Engine::Geometry::CRect inner = m_game.GetHudLayout().GetInventoryInnerOnScreen();
    // The bar above is tested with in.mouse, but the inventory with in.hud, so the two positions
    // are not interchangeable here.
    const bool bInInventory = m_game.m_windows.GetInventory() && in.hud.x >= inner.left && in.hud.x < inner.right &&
                              in.hud.y >= inner.top && in.hud.y < inner.bottom;
    // A press inside the inventory goes on to the panel, so one tap can close the message and pick
    // an item. Presses made by an automatic hint or auto play also pass through.
    if (!m_game.m_hints.IsAutoHintNow() && !m_game.GetEnvironment().IsAutoPlayActive() && !bInInventory)
        in.bOverUi = true;
}

void CPartInteraction::UpdateHudButtons(bool bMayOpen, float fMessageFade)
{
    CBaseControl* pHud = m_game.m_hud.GetHudDialog().Get();
    if (pHud == nullptr)
        return;
    if (m_game.m_windows.GetNotebook())
        SetStyleBits(Child(pHud, HudIds::kBookButton), kHudStateBlocked, m_game.m_windows.GetNotebook()->IsEmpty());
    CBaseControl* pMap = Child(pHud, HudIds::kMapButton);
    CBaseControl* pBack = Child(pHud, HudIds::kBackButton);
    if (bMayOpen) {
        SetStyleBits(pMap, kHudStateBlocked, false);
        // The back button takes input only once the message has faded whole in.
        if (fMessageFade == 1.0f)
            SetStyleBits(pBack, kHudStateBlocked, false);
    } else {
        SetStyleBits(pMap, kHudStateBlocked, true);
        SetStyleBits(pBack, kHudStateBlocked, true);
        // Only the hiding is done here; nothing in this method makes the back button visible
        // again.
        if (m_game.m_pending.IsMapDisabled())
            SetStyleBits(pBack, kHudStateVisible, false);
    }
    const bool bSliding = m_game.m_windows.GetInventory() && m_game.m_windows.GetInventory()->IsSliding();
    // On a small touch device this runs after the notebook test, so the sliding panel has the last
    // word on the book button's blocked bit.
    if (m_game.IsTouchInput() && m_game.m_pGameApp->IsDeviceSmall()) {
        SetStyleBits(Child(pHud, HudIds::kBookButton), kHudStateBlocked, bSliding);
        SetStyleBits(Child(m_game.m_hud.GetMenuButtonDialog().Get(), HudIds::kPauseButton), kHudStateBlocked, bSliding);
    }

    // The text is refreshed only for a back button that takes input, is shown and is practically
    // opaque, and not during a transition.
    if (pBack != nullptr && !m_game.IsLive(m_game.m_transition.GetClock()) &&
        (pBack->m_nStyle & kHudStateBlocked) == 0 && pBack->IsShownInChain(true) && pBack->m_Color.a > 0.999f)
        m_game.m_dialogSteps.UpdateHintBackText(pBack);
    m_game.GetHudControls().PlaceCoinButton();

    bool bArrows = false;
    if (m_game.m_windows.GetInventory()) {
        const CInventoryPanel& inventory = *m_game.m_windows.GetInventory();
        // Paging is needed only when the items outnumber the cells: 9 items in 7 cells show the
        // arrows, 7 items do not.
        bArrows = static_cast<int32_t>(inventory.GetItems().size()) > inventory.GetVisibleCount();
    }
    bool bBackArrow = bArrows;
    bool bOnArrow = bArrows;
    // Under touch each arrow shows only if there are items on its side, so on the first page, with
    // first visible 0, the back arrow is hidden. With a mouse both show together.
    if (bArrows && m_game.IsTouchInput()) {
        bBackArrow = m_game.m_windows.GetInventory()->GetFirstVisible() > 0;
        bOnArrow = m_game.m_windows.GetInventory()->HasItemsAfterPage();
    }
    SetStyleBits(Child(pHud, HudIds::kPageBack), kHudStateVisible, bBackArrow);
    SetStyleBits(Child(pHud, HudIds::kPageOn), kHudStateVisible, bOnArrow);
}
