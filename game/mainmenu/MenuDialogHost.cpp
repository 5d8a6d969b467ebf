/*
 * Dialogs come from layers of a place file: CreateDialog builds them, OpenDialog or ShowDialog
 * makes one current, and TakeClickedId reads the player's choice from it. OpenDialog also stacks
 * the dialog it replaces, and TakeClickedId searches that stack when the dialogs above let clicks
 * through. References can outlast the dialogs they point at, so most methods filter them through
 * LiveDialog before use. DrawControl works on the shared graphics state: it sets opacity and
 * transform before drawing and resets both at the end.
 */
#include "game/mainmenu/MenuDialogHost.h"

#include "engine/app/GameApplication.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/controls/PaintContext.h"
#include "engine/core/Exception.h"
#include "engine/graphics/Graphics.h"
#include "game/dialogs/menu/MenuButton.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/dialogs/screens/ScreenFiles.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/mainmenu/MainMenuState.h"
#include "game/mainmenu/MenuResources.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceLayer.h"

#include <algorithm>
#include <utility>

using Engine::CRefPtr;
using Engine::Controls::CBaseControl;
using Engine::Controls::STYLE_VISIBLE;
using Engine::Geometry::CMatrix23;

namespace {

// The dialog while it lives.
CMenuDialog* LiveDialog(const CRefPtr<CMenuDialog>& pDialog)
{
    // A counted reference keeps the object, not its life as a control, so a non-null pointer alone
    // proves too little. The plain pointer returned holds no count of its own.
    return pDialog && pDialog->IsAlive() ? pDialog.Get() : nullptr;
}
CMenuDialog* LiveDialog(CMenuDialog* pDialog)
{
    return pDialog != nullptr && pDialog->IsAlive() ? pDialog : nullptr;
}

// Sets the graphics' opacity and transform to the extension's appear effect (or the given transform).
void ApplyAppearEffect(Engine::Graphics::CGraphics& graphics, CMenuControlExt* pExt, int32_t nWidth, int32_t nHeight,
                       const CMatrix23* pGiven)
{
    CMatrix23 matrix = CMatrix23::Identity();
    float fAlpha = 1.0f;
    if (pExt != nullptr) {
        pExt->ApplyAppearTransform(matrix, nWidth, nHeight, pExt->IsFadingIn());
        fAlpha = std::clamp(pExt->GetAppearAlpha(pExt->IsFadingIn()), 0.0f, 1.0f);
    }
    graphics.SetGlobalAlpha(fAlpha);
    // A given matrix replaces only the transform; the opacity still comes from the extension. With
    // an appear alpha of 0.4 and a given matrix, the control is drawn at 0.4 through the given
    // matrix.
    graphics.SetTransform(pGiven != nullptr ? *pGiven : matrix);
}

void ResetView(Engine::Graphics::CGraphics& graphics)
{
    graphics.SetTransform(CMatrix23::Identity());
    graphics.SetGlobalAlpha(1.0f);
}

}  // namespace

CMenuDialogHost::CMenuDialogHost(CMainMenuState* pOwner) : m_pOwner(pOwner) {}

CMenuDialogHost::~CMenuDialogHost()
{
    Clear();
    m_pCurrent = nullptr;
}

Engine::CApplication* CMenuDialogHost::GetApplication() const
{
    return m_pOwner != nullptr ? m_pOwner->GetApplication() : nullptr;
}

Engine::Controls::CDesktopManager* CMenuDialogHost::GetDesktop() const
{
    Engine::CApplication* pApp = GetApplication();
    // A dynamic_cast of null gives null, so a missing application, a missing desktop and a desktop
    // of another class all reach the callers as null.
    return pApp != nullptr ? dynamic_cast<Engine::Controls::CDesktopManager*>(pApp->GetDesktop()) : nullptr;
}

Engine::Graphics::CGraphics* CMenuDialogHost::GetGraphics() const { return ScreenGraphics(GetApplication()); }

CMenuResourceSet* CMenuDialogHost::GetResources() const
{
    return m_pOwner != nullptr ? m_pOwner->GetResources() : nullptr;
}

void CMenuDialogHost::LoadPlace()
{
    CMenuResourceSet* pResources = GetResources();
    // CreateDialog falls back on this place, so a call without a live place of its own needs
    // LoadPlace first, and again after Clear.
    m_pPlace = GetPlaceFile(pResources != nullptr ? pResources->GetPlaceFiles() : nullptr, "place/mainmenu.place");
}

CRefPtr<CMenuDialog> CMenuDialogHost::CreateDialog(const char* pLayer, CBaseControl* pParent,
                                                   PlaceSDK::CPlaceFile* pPlace, bool bButtonFonts)
{
    Engine::Controls::CDesktopManager* pDesktop = GetDesktop();
    Engine::CApplication* pApp = GetApplication();
    auto* pBuilder = pApp != nullptr ? dynamic_cast<Engine::Controls::CControlsBuilder*>(pApp->GetBuilder()) : nullptr;
    // This check and the one for the place run before any control is built, so their throws leave
    // nothing to take down.
    if (pDesktop == nullptr || pDesktop->GetRoot() == nullptr || pBuilder == nullptr)
        throw Engine::CException("CMenuDialogHost::CreateDialog(...) : FAILED : No controls builder for layer '%s'",
                                 pLayer);
    CRefPtr<CBaseControl> pUnder(pParent != nullptr && pParent->IsAlive() ? pParent : pDesktop->GetRoot());
    PlaceSDK::CPlaceFile* pSource = pPlace != nullptr && pPlace->IsAlive() ? pPlace : m_pPlace.Get();
    if (pSource == nullptr)
        throw Engine::CException("CMenuDialogHost::CreateDialog(...) : FAILED : No place for layer '%s'", pLayer);

    CRefPtr<CBaseControl> pControl = pBuilder->CreateControls(pUnder, pSource->GetLayer(pLayer)->GetLayer(), nullptr);
    CRefPtr<CMenuDialog> pDialog(Engine::DynamicCast<CMenuDialog>(pControl.Get()));
    if (!pDialog) {
        // The builder has already made the control under the parent, so one of the wrong class is
        // destroyed explicitly instead of only losing this reference.
        if (pControl)
            pControl->Destroy();
        throw Engine::CException("Layer '%s' in place file '%s' is no menu dialog", pLayer,
                                 pSource->GetPath().CStr());
    }

    // The menu's resources name no "small_font" or "new_buttons_font": the dialog, and with bButtonFonts its direct
    // menu buttons, take no font of their own and show the fonts their screen gives them.
    pDialog->SetFontRecursive(nullptr, false);
    if (bButtonFonts)
        for (int32_t i = 0; i < pDialog->GetChildCount(); ++i) {
            CRefPtr<CBaseControl> pChild = pDialog->GetChildAt(i);
            if (Engine::DynamicCast<CMenuButton>(pChild.Get()) != nullptr)
                pChild->SetFontRecursive(nullptr, false);
        }
    pDialog->SetHost(this);
    return pDialog;
}

void CMenuDialogHost::OpenDialog(CMenuDialog* pDialog, bool bFade, double fDelay)
{
    CMenuDialog* pOpened = LiveDialog(pDialog);
    CMenuDialog* pCurrent = LiveDialog(m_pCurrent);
    // This also covers no dialog opened while none is current: both sides are null and nothing
    // changes.
    if (pOpened == pCurrent)
        return;
    // Comparing with the top keeps a dialog from being stacked twice in a row. With A current and
    // the stack [A], opening B leaves [A]; opening C from B then gives [A, B].
    if (pCurrent != LiveDialog(GetStackedDialog(-1)))
        PushDialog(pCurrent);
    // Opening an empty or dead dialog still gets this far: the old dialog has been stacked if
    // needed, and the host is left with no current one.
    m_pCurrent = CRefPtr<CMenuDialog>(pOpened);
    if (pOpened == nullptr)
        return;
    if (bFade) {
        pOpened->Show(fDelay);
    } else {
        pOpened->ShowAtOpacity(1.0f);
        pOpened->m_nStyle |= STYLE_VISIBLE;
    }
    // TakeClickedId stops at a dialog that does not pass clicks down, so the stacked dialogs are
    // not asked while this holds.
    pOpened->SetPassClicksDown(false);
    Track(*pOpened);
}

void CMenuDialogHost::ShowDialog(CMenuDialog* pDialog)
{
    // Unlike OpenDialog, there is no early return for a dialog that is already current, so Show
    // runs on it again. A dead or empty one clears the current dialog.
    CMenuDialog* pShown = LiveDialog(pDialog);
    if (pShown != nullptr) {
        pShown->Show(0.0);
        Track(*pShown);
    }
    m_pCurrent = CRefPtr<CMenuDialog>(pShown);
}

void CMenuDialogHost::Track(CMenuDialog& dialog) const
{
    if (Engine::Controls::CDesktopManager* pDesktop = GetDesktop()) {
        pDesktop->SetFocus(&dialog);
        pDesktop->SetHover(&dialog);
    }
}

void CMenuDialogHost::SetCurrentDialog(CMenuDialog* pDialog) { m_pCurrent = CRefPtr<CMenuDialog>(LiveDialog(pDialog)); }

void CMenuDialogHost::PushDialog(CMenuDialog* pDialog)
{
    if (CMenuDialog* pLive = LiveDialog(pDialog))
        m_stack.emplace_back(pLive);
}

CRefPtr<CMenuDialog> CMenuDialogHost::GetStackedDialog(int32_t nIndex) const
{
    // Index 0 is the dialog pushed first. With three entries, 2 and any negative index give the
    // last one and 3 gives none. The entry may be dead, so OpenDialog passes the result through
    // LiveDialog.
    if (m_stack.empty() || nIndex >= GetStackSize())
        return nullptr;
    return nIndex < 0 ? m_stack.back() : m_stack[static_cast<size_t>(nIndex)];
}

CMenuDialog* CMenuDialogHost::GetCurrentDialog() const { return LiveDialog(m_pCurrent); }

int32_t CMenuDialogHost::TakeClickedId()
{
    CMenuDialog* pCurrent = LiveDialog(m_pCurrent);
    if (pCurrent == nullptr)
        return -1;
    const int32_t nId = pCurrent->TakeResult();
    if (!pCurrent->PassesClicksDown() || nId >= 0)
        return nId;
    // The walk goes from the newest entry to the oldest and skips dead ones. If the current dialog
    // and the top entry both yield -1 and pass clicks down, and the next yields 7, the answer is
    // 7. If the top entry blocks clicks, the answer is -1 and the entries below keep their
    // results.
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
        CMenuDialog* pBelow = LiveDialog(*it);
        if (pBelow == nullptr)
            continue;
        const int32_t nBelowId = pBelow->TakeResult();
        if (nBelowId >= 0)
            return nBelowId;
        if (!pBelow->PassesClicksDown())
            break;
    }
    return -1;
}

void CMenuDialogHost::MoveDialogTo(CBaseControl& dialog, bool bHigh) const
{
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    ScreenSize(GetApplication(), nWidth, nHeight);
    const int32_t w = dialog.m_rcWindow.right - dialog.m_rcWindow.left;
    const int32_t h = dialog.m_rcWindow.bottom - dialog.m_rcWindow.top;
    const int32_t nLeft = (nWidth - w) / 2;
    // On an 800 by 600 screen a 400 by 300 dialog lands at (200, 150), or at (200, 0) when high. A
    // dialog larger than the screen gets a negative corner and overhangs on both sides.
    const int32_t nTop = (nHeight - h) / 2 - (bHigh ? nHeight / 4 : 0);
    dialog.MoveWindow(nLeft, nTop, nLeft + w, nTop + h);
}

void CMenuDialogHost::CenterDialog(CBaseControl& dialog) const { MoveDialogTo(dialog, false); }

void CMenuDialogHost::CenterDialogHigh(CBaseControl& dialog) const { MoveDialogTo(dialog, true); }

void CMenuDialogHost::DrawNow(CBaseControl& control) const
{
    if (Engine::Controls::CDesktopManager* pDesktop = GetDesktop()) {
        pDesktop->DrawWindow(&control, nullptr);
        // The flush comes before callers change opacity or transform again, so pending drawing
        // goes out under the state it was meant for.
        pDesktop->GetPaintContext().GetDrawContext().Flush();
    }
}

void CMenuDialogHost::DrawControl(CBaseControl* pControl, bool bUseTransform, bool bWhole, const CMatrix23& transform)
{
    Engine::Graphics::CGraphics* pGraphics = GetGraphics();
    auto* pGameApp = dynamic_cast<Engine::CGameApplication*>(GetApplication());
    // DrawWithUnderlay uses the graphics and the game application without testing them and relies
    // on this check.
    if (pGraphics == nullptr || pGameApp == nullptr || pControl == nullptr || !pControl->IsAlive())
        return;
    const int32_t nWidth = pGraphics->GetVideoMode().m_nWidth;
    const int32_t nHeight = pGraphics->GetVideoMode().m_nHeight;
    // Read before any graphics state is touched, so a throw for the missing setting leaves opacity
    // and transform as they were.
    const float fBelowAlpha = pGameApp->GetGameSettings().GetFloat("DIALOG_BELOW_BLACK_ALPHA");

    ApplyAppearEffect(*pGraphics, CMenuControlExt::FromControl(pControl), nWidth, nHeight,
                      bUseTransform ? &transform : nullptr);
    if (bWhole) {
        DrawNow(*pControl);
    } else {
        for (int32_t i = 0; i < pControl->GetChildCount(); ++i) {
            CRefPtr<CBaseControl> pChild = pControl->GetChildAt(i);
            if (!pChild || !pChild->IsAlive() || !pChild->IsShownInChain(true))
                continue;
            CMenuControlExt* pExt = CMenuControlExt::FromControl(pChild.Get());
            if (pExt == nullptr || !pExt->HasAppearTransform()) {
                DrawNow(*pChild);
                continue;
            }
            // The null matrix means that the caller's transform is not used for a child with an
            // appear transform of its own.
            ApplyAppearEffect(*pGraphics, pExt, nWidth, nHeight, nullptr);
            // With a setting of at most 1, a level of 0.001 gives 0.255 of 255, which truncates to
            // no alpha, so the full-screen fill is skipped.
            if (pExt->HasUnderlay() && pExt->GetUnderlayLevel() > 0.001f)
                DrawWithUnderlay(*pChild, pExt->GetUnderlayLevel(), fBelowAlpha, nWidth, nHeight);
            else
                DrawNow(*pChild);
            ResetView(*pGraphics);
        }
    }
    ResetView(*pGraphics);
}

void CMenuDialogHost::DrawWithUnderlay(CBaseControl& child, float fLevel, float fBelowAlpha, int32_t nWidth,
                                       int32_t nHeight)
{
    Engine::Graphics::CGraphics& graphics = *GetGraphics();
    auto* pGameApp = dynamic_cast<Engine::CGameApplication*>(GetApplication());
    const float a = fLevel * fBelowAlpha;
    // The caller has already applied the child's effect. It is taken off so that the fill covers
    // the whole screen at its own alpha, then applied again for the child.
    ResetView(graphics);
    if (Engine::IGameGraphics* pDrawing = pGameApp->GetGameGraphics()) {
        // Level 0.5 with setting 0.6 gives 0.3, so 76 after truncation, and the shift makes the
        // colour 0x4C000000. The clamp comes before the cast because converting an out-of-range
        // float to an unsigned integer is undefined.
        const auto nAlpha = static_cast<uint32_t>(std::clamp(a * 255.0f, 0.0f, 255.0f));
        pDrawing->FillRect(0.0f, 0.0f, static_cast<float>(nWidth), static_cast<float>(nHeight), nAlpha << 24);
    }
    ApplyAppearEffect(graphics, CMenuControlExt::FromControl(&child), nWidth, nHeight, nullptr);
    DrawNow(child);
    ResetView(graphics);
}

void CMenuDialogHost::Clear()
{
    // The current dialog is kept, so GetCurrentDialog can still return it afterwards. Stacked
    // dialogs only lose the host's reference; they are not destroyed here.
    m_pPlace = nullptr;
    m_stack.clear();
}
