#pragma once
// The main menu shows its dialogs one at a time, each fading in, and keeps the dialogs below the current one on a
// stack. The host builds a dialog from a layer of the menu place, makes a dialog current (pushing the one before),
// hands on the id of the control the player clicked, centres dialogs on the screen, and draws a tree of menu
// controls with each control's appear effect and, below a control that asks for it, a black underlay whose strength
// is the game setting "DIALOG_BELOW_BLACK_ALPHA". Empty and dead dialog references count as no dialog everywhere.

#include "engine/core/Matrix23.h"
#include "engine/core/Referenced.h"
#include "engine/reflection/TypeNode.h"

#include <cstdint>
#include <vector>

namespace Engine {
class CApplication;
namespace Controls {
class CBaseControl;
class CDesktopManager;
}  // namespace Controls
namespace Graphics {
class CGraphics;
}
}  // namespace Engine

namespace PlaceSDK {
class CPlaceFile;
}

class CMainMenuState;
class CMenuDialog;
class CMenuResourceSet;

class CMenuDialogHost : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CMenuDialogHost, Engine::CReferenced)
public:
    // The owner gives the application and, as its owner reference, the menu resources; not counted.
    explicit CMenuDialogHost(CMainMenuState* pOwner);
    // Clears the host, then lets the current dialog go.
    ~CMenuDialogHost() override;

    // "place/mainmenu.place" from the resources' place set becomes the place, replacing the previous one; throws
    // "Couldn't find place file '%s'" when the set does not hold it.
    void LoadPlace();
    // The dialog the controls builder makes from the layer of the place (the host's when none is given or it is
    // gone) under the parent (the desktop when none is given or it is gone). The dialog takes no font for itself
    // ("small_font" is none of the menu's), nor, with bButtonFonts, do its direct menu-button children
    // ("new_buttons_font" neither). The dialog keeps the host. Throws the place's error for
    // a missing layer, and "Layer '%s' in place file '%s' is no menu dialog" when the layer's top control is of
    // another class.
    Engine::CRefPtr<CMenuDialog> CreateDialog(const char* pLayer, Engine::Controls::CBaseControl* pParent,
                                              PlaceSDK::CPlaceFile* pPlace, bool bButtonFonts);
    // Makes the dialog current unless it is already, pushing the current dialog when it is not the top of the
    // stack. With fade it shows transparent and blocked and fades in after the delay (seconds); without, it shows
    // at full opacity. Its clicks no longer pass down; it takes the focus and the pointer's tracking.
    void OpenDialog(CMenuDialog* pDialog, bool bFade, double fDelay);
    // Shows the dialog fading in at once and makes it current; the current dialog is not pushed.
    void ShowDialog(CMenuDialog* pDialog);
    void SetCurrentDialog(CMenuDialog* pDialog);
    // Appends a live dialog to the stack; an empty or dead one is ignored.
    void PushDialog(CMenuDialog* pDialog);
    // The stacked dialog of the index, the top for a negative index; none for an empty stack or an index past it.
    Engine::CRefPtr<CMenuDialog> GetStackedDialog(int32_t nIndex) const;
    int32_t GetStackSize() const { return static_cast<int32_t>(m_stack.size()); }
    // The current dialog while it lives.
    CMenuDialog* GetCurrentDialog() const;
    // The id the player clicked, taken (reset to -1) from the current dialog, or, while dialogs let clicks pass
    // down, from the first stacked dialog below with one; -1 for none.
    int32_t TakeClickedId();
    // Moves the dialog to the screen's centre, or a quarter of the screen's height above it (integer halves).
    void CenterDialog(Engine::Controls::CBaseControl& dialog) const;
    void CenterDialogHigh(Engine::Controls::CBaseControl& dialog) const;
    // Draws the control's shown children, each through its own appear effect and underlay, with the control's
    // appear opacity and its appear transform (or the given one); with bWhole the desktop draws the control and all
    // its children at once. Throws "Can't find setting named '%s'" without "DIALOG_BELOW_BLACK_ALPHA". Leaves the
    // identity transform and full opacity.
    void DrawControl(Engine::Controls::CBaseControl* pControl, bool bUseTransform, bool bWhole,
                     const Engine::Geometry::CMatrix23& transform);
    // Lets the place and every stacked dialog go.
    void Clear();

    PlaceSDK::CPlaceFile* GetPlace() const { return m_pPlace.Get(); }

private:
    Engine::CApplication* GetApplication() const;
    Engine::Controls::CDesktopManager* GetDesktop() const;
    Engine::Graphics::CGraphics* GetGraphics() const;
    CMenuResourceSet* GetResources() const;
    // Moves the dialog to (left, top) of the screen, its size kept.
    void MoveDialogTo(Engine::Controls::CBaseControl& dialog, bool bHigh) const;
    // The dialog takes the focus and becomes the control the pointer tracks.
    void Track(CMenuDialog& dialog) const;
    // The whole screen in black of the level times the setting, then the child over it.
    void DrawWithUnderlay(Engine::Controls::CBaseControl& child, float fLevel, float fBelowAlpha, int32_t nWidth,
                          int32_t nHeight);
    // The desktop draws the control (and its children) now.
    void DrawNow(Engine::Controls::CBaseControl& control) const;

    CMainMenuState* m_pOwner;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pPlace;
    Engine::CRefPtr<CMenuDialog> m_pCurrent;
    std::vector<Engine::CRefPtr<CMenuDialog>> m_stack;
};
