// The HUD menu bar, the inventory bar dialog and the character dialog laid out for the screen, the inventory panel,
// the view transform and the touch device kind.

#include "game/dialogs/HudLayouts.h"

#include "engine/app/GameApplication.h"
#include "engine/controls/BaseControl.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/Exception.h"
#include "engine/values/GameSettings.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/QuestDialogs.h"
#include "sdk/place/PlaceQueries.h"

#include <cmath>

namespace {

using Engine::Controls::CBaseControl;
using Engine::Geometry::CIntRect;

// The device as the layouts tell them apart: touch input off, a phone (kinds 1 and 2) or a tablet (3 and 4). A
// touch device of no known kind lays out as the desktop.
struct SDevice {
    // Stays 0 when touch input is off or there is no application; both tests below then fail and
    // the layouts take their desktop branch.
    int32_t nKind = 0;
    bool IsPhone() const { return nKind == 1 || nKind == 2; }
    bool IsTablet() const { return nKind == 3 || nKind == 4; }
};

SDevice DeviceOf(const Engine::CGameApplication* pApp)
{
    SDevice device;
    if (pApp != nullptr && pApp->IsTouchInputEnabled())
        device.nKind = pApp->GetDeviceProfile();
    return device;
}

struct SScreen {
    int32_t w = 0;
    int32_t h = 0;
};

// The desktop control's size, which the layouts fill.
SScreen ScreenOf(const CBaseControl& control)
{
    const CBaseControl* pRoot = control.m_pDesktop ? control.m_pDesktop->GetRoot() : nullptr;
    // Without a desktop root the size is 0 x 0 and the layouts still run from it: the left edge in
    // LayoutCharacterDialog then comes out as -512.
    if (pRoot == nullptr)
        return {};
    return {pRoot->m_rcWindow.right - pRoot->m_rcWindow.left, pRoot->m_rcWindow.bottom - pRoot->m_rcWindow.top};
}

int32_t Width(const CIntRect& r) { return r.right - r.left; }
int32_t Height(const CIntRect& r) { return r.bottom - r.top; }

void MoveTo(CBaseControl& control, int32_t x, int32_t y)
{
    // This refers to the control's live rectangle. All four arguments are worked out before
    // MoveWindow runs, so the old size is carried over.
    const CIntRect& r = control.m_rcWindow;
    control.MoveWindow(x, y, x + Width(r), y + Height(r));
}

// Controls built from a layer always have their object; one made otherwise is refused rather than used.
const PlaceSDK::CPlaceObject& PlaceObjectOf(const CBaseControl& control)
{
    if (control.m_pPlaceObject == nullptr)
        throw Engine::CException("AlignDialogToInventory(...) : FAILED : Control %d has no place object", control.m_nID);
    return *control.m_pPlaceObject;
}

// Reads the authored rectangle instead of m_rcWindow, which the layouts themselves change.
CIntRect PlaceRectOf(const CBaseControl& control) { return CBaseControl::PlaceObjectRect(PlaceObjectOf(control)); }

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where a bare cast would cut
// both towards zero.
int32_t HudLayoutsRoundHalfUp(float v) { return static_cast<int32_t>(std::floor(v + 0.5f)); }

void SetShown(CBaseControl& control, bool bShown) { SetStyleBits(&control, Engine::Controls::STYLE_VISIBLE, bShown); }

}  // namespace

// Works from where the children stand now, so a second run without placing them again would apply
// the transform twice.
void TransformControls(const Engine::Geometry::CMatrix23& transform, CBaseControl& dialog, int32_t nFirst,
                       int32_t nLast)
{
    for (int32_t nId = nFirst; nId <= nLast; ++nId) {
        CBaseControl& child = *dialog.GetChildByID(nId);
        const Engine::Geometry::CVector2 corner = transform.TransformPoint(
            {static_cast<float>(child.m_rcWindow.left), static_cast<float>(child.m_rcWindow.top)});
        // Only the corner is transformed: under a scale of 2 a child from 100 to 150 goes to 200
        // to 250, not to 300.
        MoveTo(child, HudLayoutsRoundHalfUp(corner.x), HudLayoutsRoundHalfUp(corner.y));
    }
}

void LayoutHudBar(CQuestMenuDlg& hud, const Engine::Geometry::CMatrix23& view, int32_t nHintHeight,
                  Engine::CGameApplication* pApp, const Engine::Geometry::CRect& cells,
                  const Engine::Geometry::CRect& panel)
{
    const SDevice device = DeviceOf(pApp);
    const SScreen screen = ScreenOf(hud);
    const auto child = [&hud](int32_t nId) -> CBaseControl& { return *hud.GetChildByID(nId); };
    // Cuts the fraction towards zero, unlike the rounding used for the transform.
    const auto i = [](float v) { return static_cast<int32_t>(v); };

    hud.MoveWindow(0, 0, screen.w, screen.h);
    // On phones these three keep their present place here; 1003 still goes through
    // AlignControlToInventory below on every device.
    if (!device.IsPhone()) {
        MoveTo(child(1009), i(cells.left) - 60, i(cells.top) + 40);
        MoveTo(child(1010), i(cells.right) - 2, i(cells.top) + 40);
        MoveTo(child(1003), i(panel.right) - 120, 10);
    }
    AlignControlToInventory(hud, child(1003));
    CBaseControl& guide = child(1011);
    // The right edge lands 65 past the cells and the bottom edge on theirs: with cells.right 900
    // and a width of 80, the control spans 885 to 965.
    MoveTo(guide, i(cells.right) + 65 - Width(guide.m_rcWindow), i(cells.bottom) - Height(guide.m_rcWindow));
    CBaseControl& hint = child(1002);
    // Centred on the panel: from 200 to 800 the middle is 500, and a width of 100 gives x = 450.
    MoveTo(hint, (i(panel.left) + i(panel.right)) / 2 - Width(hint.m_rcWindow) / 2, -15);
    if (!device.IsPhone())
        MoveTo(child(1004), i(panel.right) - 107, device.IsTablet() ? -17 : -19);
    AlignControlToInventory(hud, child(1004));
    if (!device.IsPhone())
        MoveTo(child(1005), -5, 14);
    AlignControlToInventory(hud, child(1005));
    // Has to follow the placing above, which is done in the coordinates before the view. Controls
    // 1006 to 1008 are left out of both ranges because they are placed directly on the screen
    // below.
    TransformControls(view, hud, 1002, 1005);
    TransformControls(view, hud, 1009, 1012);
    // Taken after the transform, so the anchor is where 1005 really ends up.
    hud.KeepHudAnchor(child(1005).m_rcWindow);
    // pApp must not be null here, although DeviceOf accepts null. A setting of 10 gives y = 7.
    MoveTo(child(1007), -7, pApp->GetGameSettings().GetInt("back_button_y_offset") - 3);
    // s is the margin at either side and y the top edge. On a desktop screen 1024 wide with
    // nHintHeight 200, control 1006 spans 85 to 939 across and 21 to 160 down.
    int32_t s = 85, y = 21;
    if (device.nKind == 1)
        s = 20, y = 22;
    else if (device.nKind == 2)
        s = 40, y = 44;
    else if (device.IsTablet())
        y = 16;
    child(1006).MoveWindow(s, y, screen.w - s, nHintHeight - 40);
    child(1008).MoveWindow(0, 0, screen.w, nHintHeight);
}

void AlignDialogToInventory(CPuzzleDlg& dialog, bool bBarMode, const Engine::CGameApplication* pApp,
                            const Engine::Geometry::CVector2& corner)
{
    const SDevice device = DeviceOf(pApp);
    const SScreen screen = ScreenOf(dialog);
    const CIntRect own = PlaceRectOf(dialog);
    const auto child = [&dialog](int32_t nId) -> CBaseControl& { return *dialog.GetChildByID(nId); };
    if (bBarMode) {
        const int32_t h = Height(own);
        // The bar stands on the lower edge: a height of 100 on a screen of 768 runs from 668 to
        // 768.
        dialog.MoveWindow(0, screen.h - h, screen.w, screen.h);
        SetShown(child(1001), false);
        CBaseControl& menu = child(1004);
        SetShown(menu, true);
        menu.MoveWindow(screen.w - Width(menu.m_rcWindow), 0, screen.w, Height(menu.m_rcWindow));
        CBaseControl& pause = child(1005);
        SetShown(pause, true);
        if (!device.IsPhone()) {
            const CIntRect r = pause.m_rcWindow;
            // Children count from the dialog's own top left, so the lower edge is h and not
            // screen.h: with h = 100 and a height of 40 this spans 53 to 93.
            pause.MoveWindow(12, h - Height(r) - 7, 12 + Width(r), h - 7);
        }
        CBaseControl& title = child(1002);
        SetShown(title, true);
        MoveTo(title, 0, 0);
        CBaseControl& coins = child(1003);
        // Hidden in both modes, yet placed here at the bar's right end, so its position is ready
        // if it is shown later.
        SetShown(coins, false);
        const CIntRect r = coins.m_rcWindow;
        coins.MoveWindow(screen.w - Width(r) - 10, h - Height(r) - 7, screen.w - 10, h - 7);
        return;
    }
    const int32_t ax = HudLayoutsRoundHalfUp(corner.x);
    const int32_t ay = HudLayoutsRoundHalfUp(corner.y);
    // Phones ignore the corner. For a corner y of 100 a tablet puts the top at 83 and a desktop at
    // 81, and the tablet's dialog is also 2 taller than its place object.
    if (device.IsPhone())
        dialog.MoveWindow(own.left, own.top, own.right, own.bottom);
    else if (device.IsTablet())
        dialog.MoveWindow(ax - 144, ay - 17, ax - 144 + Width(own), ay - 17 + Height(own) + 2);
    else
        dialog.MoveWindow(ax - 144, ay - 19, ax - 144 + Width(own), ay - 19 + Height(own));
    CBaseControl& pause = child(1001);
    SetShown(pause, true);
    // Fills the dialog, so it has to come after the dialog itself got its new size.
    if (!device.IsPhone())
        pause.MoveWindow(0, 0, Width(dialog.m_rcWindow), Height(dialog.m_rcWindow));
    AlignControlToInventory(dialog, pause);
    // Undoes what the bar mode shows, so the dialog can be switched between the modes in either
    // direction.
    for (int32_t nId : {1004, 1005, 1002, 1003})
        SetShown(child(nId), false);
}

void LayoutCharacterDialog(CBaseControl& dialog, int32_t nBottomMargin, int32_t nHeight, int32_t nTopInset,
                           int32_t nBottomInset, int32_t nSideInset)
{
    const SDevice device = DeviceOf(GameApplicationOf(dialog));
    const SScreen screen = ScreenOf(dialog);
    const auto child = [&dialog](int32_t nId) -> CBaseControl& { return *dialog.GetChildByID(nId); };
    const auto scaledHeight = [&child](int32_t nId) {
        return PlaceSDK::PlaceObjectScaledSize(PlaceObjectOf(child(nId))).bottom;
    };
    // The design is 1024 pixels wide, centred; its right edge is W / 2 + 512.
    const int32_t c = screen.w / 2 - 512;
    // A width of 1366 gives 171 to 1195. On a screen narrower than 1024 the design runs over both
    // sides equally: 800 gives -112 to 912.
    const int32_t nRight = screen.w / 2 + 512;

    dialog.MoveWindow(0, 0, screen.w, screen.h - nBottomMargin);
    const int32_t h3 = scaledHeight(1003);
    const int32_t h4 = scaledHeight(1004);

    const CIntRect picture = PlaceRectOf(child(1006));
    const int32_t w6 = Width(picture);
    const int32_t h6 = Height(picture);
    // Starts at the middle of the picture, so the two overlap by half the picture's width.
    child(1005).MoveWindow(w6 / 2 + c, 0, nRight, nHeight);
    // A picture lower than nHeight is centred, 200 in 300 starting at 50; a taller one starts at 0
    // and reaches below.
    const int32_t t = h6 < nHeight ? (nHeight - h6) / 2 : 0;
    child(1006).MoveWindow(c, t, c + w6, t + h6);

    const int32_t L2 = c + w6 + nSideInset - 20;
    const int32_t R2 = nRight - nSideInset;
    // The text area leaves room for the name above and the button below. With nHeight 300, h3 30,
    // h4 40 and insets of 10 it runs from 40 to 250. Nothing here keeps B2 below T2, so nHeight
    // has to exceed the two heights and insets together.
    const int32_t T2 = h3 + nTopInset;
    const int32_t B2 = nHeight - h4 - nBottomInset;
    // Lifts only the text; the name and the button keep to the unlifted T2 and B2.
    const int32_t nLift = device.nKind == 1 ? 10 : device.nKind == 2 ? 20 : 0;
    child(1002).MoveWindow(L2, T2 - nLift, R2, B2 - nLift);

    // The name stands on the text area's top edge at its right end; the continue button hangs below it, centred.
    const CIntRect name = PlaceRectOf(child(1003));
    const int32_t e = device.IsTablet() ? -5 : 0;
    // Relative to the text's right edge this is nSideInset / 2 - 20: an inset of 40 ends both at
    // the same x, a larger one puts the name further right.
    const int32_t nNameRight = nRight - nSideInset / 2 - 20;
    child(1003).MoveWindow(nNameRight - Width(name), T2 - Height(name) + e, nNameRight, T2 + e);

    const CIntRect button = PlaceRectOf(child(1004));
    int32_t fx = 0, fy = 0;
    if (device.nKind == 1)
        fx = -30, fy = -2;
    else if (device.nKind == 2)
        fx = -25;
    else if (device.IsTablet())
        fy = 8;
    // Centred under the text, then shifted for the device: L2 400, R2 800 and a width of 100 give
    // 550, or 520 with fx = -30.
    const int32_t nLeft = (L2 + R2) / 2 - Width(button) / 2 + fx;
    child(1004).MoveWindow(nLeft, B2 + fy, nLeft + Width(button), B2 + fy + Height(button));
}
