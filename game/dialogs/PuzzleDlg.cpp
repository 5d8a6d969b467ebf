/*
 * Fades a dialog in and out and places dialogs and their buttons on the screen. Show and Hide only
 * set request flags; the next Update turns a request into a tween and copies its value into
 * m_fAlpha. The children's colours, the place sprite's alpha in Draw and the show transform all
 * follow from that one number, so a fade makes no progress without updates. A command becomes the
 * dialog's result only when it comes from the control the desktop is tracking. The free functions
 * further down keep no state and work on a control's window rectangle and its place object's
 * rectangle.
 */
#include "game/dialogs/PuzzleDlg.h"

#include "engine/app/GameApplication.h"
#include "engine/controls/Button.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/controls/PaintContext.h"
#include "engine/core/KeptCast.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Graphics.h"
#include "game/quest/InventoryPanel.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <algorithm>
#include <vector>

namespace {

double EaseOutBack(double t)
{
    const double u = t - 1.0;
    return 1.0 + u * u * (u * 2.70158 + 1.70158);
}

}  // namespace

Engine::ClassTypeNode* CPuzzleDlg::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CPuzzleDlg, Engine::Controls::CDialog>();
}
Engine::ClassTypeNode* CPuzzleDlg::GetType() const { return GetStaticType(); }

void CPuzzleDlg::Show()
{
    m_fAlpha = 0.0f;
    m_nStyle |= Engine::Controls::STYLE_INPUT_BLOCKED;
    m_bHidden = false;
    m_bShowRequested = true;
    // Pushed here and not left to the next update, so that a draw in between does not show the
    // children in their old colour.
    ApplyAlphaToChildren();
}

// Makes no tween and leaves the request flags, a live tween and the input-blocked bit as they are,
// so it suits a dialog with no show or hide under way.
void CPuzzleDlg::ShowAtOnce()
{
    m_fAlpha = 1.0f;
    m_bShown = true;
    ApplyAlphaToChildren();
}

void CPuzzleDlg::Hide()
{
    m_bShown = false;
    m_bHideRequested = true;
}

void CPuzzleDlg::ApplyAlphaToChildren()
{
    // The children lag behind the dialog's own sprite, which Draw shows at the plain alpha: at
    // alpha 0.5 the sprite has 0.5, while c is 0.25 and the children get 0.0625. A fade alpha of
    // 0.5 is squared only once and gives them 0.25.
    const float c = m_fFadeAlpha > 0.0f ? m_fFadeAlpha : m_fAlpha * m_fAlpha;
    for (const Engine::CRefPtr<Engine::Controls::CBaseControl>& pChild : m_Children)
        if (pChild->IsShownInChain(true))
            pChild->m_Color = Engine::CColor(1.0f, 1.0f, 1.0f, c * c);
}

bool CPuzzleDlg::IsTweenRunning() const { return m_pShowTween && m_pShowTween->IsAlive(); }

// Works in three steps whose order matters: start a tween for a pending request, drop one that is
// over, then advance the one still held. Dropping a tween writes no alpha, so m_fAlpha keeps the
// last value the tween gave.
void CPuzzleDlg::UpdateShowTween(double fNow, double fElapsed)
{
    const double d = m_fShowDuration < 0.0001f ? 0.75 : m_fShowDuration;
    // The request flag stays set while its tween runs, so the running test is what stops a new
    // tween being made every frame. The show spends its whole length slowing down, the hide its
    // whole length speeding up; with d = 1 and alpha 0.4 the hide lasts 0.4 s.
    if (!IsTweenRunning() && m_bShowRequested)
        m_pShowTween = MakeFadeTween(0.0f, 1.0f, fNow + m_fShowDelay, d, 0.0, 1.0, fNow);
    // A half-shown dialog hides in half the time.
    if (!IsTweenRunning() && m_bHideRequested)
        m_pShowTween = MakeFadeTween(m_fAlpha, 0.0f, fNow, d * m_fAlpha, 1.0, 0.0, fNow);

    // The running test comes first because the pointer may be null here.
    const bool bOver = IsTweenRunning() && IsFadeTweenOver(*m_pShowTween);
    if (m_bFinishTween || bOver) {
        m_bFinishTween = false;
        if (m_bHideRequested)
            m_bHidden = true;
        if (m_bShowRequested)
            m_bShown = true;
        m_bShowRequested = false;
        m_bHideRequested = false;
        m_pShowTween = nullptr;
        // Lifts the block set by Show. This also happens at the end of a hide, so a block the
        // owner set for the hide ends with it.
        m_nStyle &= ~static_cast<uint32_t>(Engine::Controls::STYLE_INPUT_BLOCKED);
    }
    // Asked again because the tween may just have been dropped above.
    if (IsTweenRunning()) {
        m_pShowTween->Update(fNow, fElapsed);
        m_fAlpha = m_pShowTween->GetValue();
    }
}

// The tween step comes before the children's alpha, so they are coloured with this frame's value
// and not the last one. The background follows the tween's value, so during a hide its animation
// runs backwards.
void CPuzzleDlg::Update(double fNow, double fElapsed)
{
    Engine::Controls::CDialog::Update(fNow, fElapsed);
    UpdateShowTween(fNow, fElapsed);
    ApplyAlphaToChildren();
    // A background animation authored over 0..1 plays along with the show.
    if (m_pBackground != nullptr && IsTweenRunning() && m_pBackground->GetInstance() != nullptr)
        if (PlaceSDK::CPlaceFile* pFile = m_pBackground->GetInstance()->GetPlaceFile())
            if (pFile->GetScene() != nullptr)
                pFile->SetSubSceneTime(-1, m_pShowTween->GetValue());
}

Engine::Geometry::CPoint CPuzzleDlg::GetShowCentre() const
{
    const Engine::Geometry::CIntRect rect = GetScreenOffset();
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// Both directions use the same curves over m_fAlpha; bShowing only picks which effect applies. As
// the alpha falls during a hide, the movement of the show is played in reverse.
Engine::Geometry::CMatrix23 CPuzzleDlg::GetShowTransform(float /*fViewX*/, float /*fViewY*/, bool bShowing) const
{
    Engine::Geometry::CMatrix23 transform;
    const int32_t nEffect = bShowing ? m_nShowEffect : m_nHideEffect;
    if (nEffect == EFFECT_NONE)
        return transform;
    const double a = m_fAlpha;
    double s = 0.0;
    if (nEffect == EFFECT_POP) {
        const double e = EaseOutBack(a);
        // Scale 0.7 at alpha 0, about 1.06 at the overshoot (0.7 + 0.3 * 1.21), and 1 at full
        // alpha.
        s = 0.7 + 0.3 * e * e;
    } else if (nEffect == EFFECT_SHRINK_IN) {
        // Scale 1.3 at alpha 0, 1.075 at 0.5 and 1 at full alpha, with no overshoot.
        s = 1.3 - 0.3 * a * (2.0 - a);
    } else if (nEffect == EFFECT_SLIDE_UP) {
        s = 1.0;
    }
    const Engine::Geometry::CPoint centre = GetShowCentre();
    const auto fs = static_cast<float>(s);
    transform.a = fs;
    transform.d = fs;
    // The offset keeps the centre in place while the rest scales around it: with centre 400 and
    // scale 1.3 it is -120, so 400 maps to 520 - 120 = 400 and 300 maps to 270.
    transform.tx = static_cast<float>(centre.x) - fs * static_cast<float>(centre.x);
    transform.ty = static_cast<float>(centre.y) - fs * static_cast<float>(centre.y);
    // The offset starts at 200, passes through 0 to about -20 at the overshoot and settles at 0.
    if (nEffect == EFFECT_SLIDE_UP)
        transform.ty += static_cast<float>(200.0 * (1.0 - EaseOutBack(a)));
    return transform;
}

// On false neither the graphics transform nor saved has been touched, so EndShowTransform may be
// called only after true.
bool CPuzzleDlg::BeginShowTransform(Engine::Controls::CPaintContext& context,
                                    Engine::Geometry::CMatrix23& saved) const
{
    Engine::Graphics::CDrawContext& dc = context.GetDrawContext();
    if (dc.m_pGraphics == nullptr || HasFixedTransform() || !IsFading())
        return false;
    Engine::Geometry::CMatrix23 show;
    if (m_pBackground != nullptr) {
        const Engine::Geometry::CMatrix m = m_pBackground->GetParentMatrix();
        // Keeps the x and y rows of the background's matrix and leaves out their z column; column
        // 3 holds the offsets.
        show = {m.m[0][0], m.m[0][1], m.m[0][3], m.m[1][0], m.m[1][1], m.m[1][3]};
    } else {
        show = GetShowTransform(0.0f, 0.0f, !m_bHideRequested);
    }
    // Drawing already queued belongs to the old transform and has to go out before it changes.
    dc.Flush();
    saved = dc.m_pGraphics->GetTransform();
    dc.m_pGraphics->SetTransform(Engine::Geometry::CMatrix23::Multiply(saved, show));
    return true;
}

void CPuzzleDlg::EndShowTransform(Engine::Controls::CPaintContext& context, const Engine::Geometry::CMatrix23& saved)
{
    Engine::Graphics::CDrawContext& dc = context.GetDrawContext();
    // The dialog's own queued drawing must go out while the show transform is still current, or it
    // would land at the restored one.
    dc.Flush();
    dc.m_pGraphics->SetTransform(saved);
}

void CPuzzleDlg::Draw(Engine::Controls::CPaintContext& context)
{
    Engine::Graphics::CDrawContext& dc = context.GetDrawContext();
    Engine::Geometry::CMatrix23 saved;
    const bool bTransformed = BeginShowTransform(context, saved);
    if (PlaceSDK::CPlaceSpriteObject* pSprite = GetPlaceSprite()) {
        if (dc.m_pGraphics != nullptr)
            dc.m_pGraphics->m_requestedSwitch[Engine::Graphics::SWITCH_BLEND] = 1;
        // The sprite belongs to the place object and outlasts this draw, so its colour is put back
        // after the dialog's alpha has been used.
        const Engine::CColor previous = pSprite->GetColor();
        pSprite->SetColor(Engine::CColor(1.0f, 1.0f, 1.0f, m_fAlpha));
        DrawPlaceSprite(dc, static_cast<float>(m_ptPlaceOffset.x - context.m_state.m_ptOrigin.x),
                        static_cast<float>(m_ptPlaceOffset.y - context.m_state.m_ptOrigin.y));
        pSprite->SetColor(previous);
        if (dc.m_pGraphics != nullptr)
            dc.Flush();
    }
    // Calls the base control's draw directly and passes over CDialog's, as the place sprite has
    // already been drawn above.
    Engine::Controls::CBaseControl::Draw(context);
    if (bTransformed)
        EndShowTransform(context, saved);
}

// Writes nResult only when it returns true, so a refused command leaves an earlier answer
// standing.
bool CPuzzleDlg::AcceptCommand(int32_t nID, int32_t& nResult) const
{
    // A disabled dialog answers nothing: its owner disables it while the answer it gave is being handled.
    if (IsDisabledInChain())
        return false;
    const Engine::CRefPtr<Engine::Controls::CBaseControl> pChild = FindChild(nID);
    if (!pChild || !pChild->IsAlive() || m_pDesktop == nullptr)
        return false;
    // The control the desktop tracks: the one holding the mouse (a button clicks before it lets the capture go),
    // else the focused one (a key click comes after the capture is gone).
    const Engine::Controls::CBaseControl* pCapture = m_pDesktop->GetCapture();
    // While some control holds the capture, the focus is not looked at: a command from 1001 is
    // refused if 1002 has the capture, even when 1001 has the focus.
    if (pChild.Get() != (pCapture != nullptr ? pCapture : m_pDesktop->GetFocus()))
        return false;
    nResult = nID;
    return true;
}

bool CPuzzleDlg::OnCommand(int32_t nID, int32_t /*nCode*/) { return AcceptCommand(nID, m_nResult); }

void CPuzzleDlg::SetChildText(int32_t nID, const Engine::CString& text) { GetChildByID(nID)->SetText(text); }

void CPuzzleDlg::CenterOn(int32_t x, int32_t y)
{
    // The point is on the screen; the window rectangle is in the parent's space.
    const Engine::Geometry::CIntRect screen = GetScreenOffset();
    // The screen position minus the window position is the parent's origin. With the dialog at 500
    // on the screen and 100 in its parent, that origin is 400, so screen x 640 becomes 240.
    CenterControlAt(*this, x - (screen.left - m_rcWindow.left), y - (screen.top - m_rcWindow.top));
}

float CPuzzleDlg::GetHiddenLevel() const
{
    // Hide clears m_bShown and Show clears m_bHidden, which lets a newly asked fade get past these
    // two tests. During a show a tween value of 0.3 then answers 0.7.
    if (m_bShown)
        return 0.0f;
    if (m_bHidden)
        return 1.0f;
    if (m_pShowTween && m_pShowTween->IsAlive()) {
        const float fValue = m_pShowTween->GetValue();
        return std::clamp(m_bShowRequested ? 1.0f - fValue : fValue, 0.0f, 1.0f);
    }
    return m_bHideRequested ? 0.0f : 1.0f;
}

Engine::CRefPtr<Engine::CTweenFloatBase> MakeFadeTween(float fFrom, float fTo, double dStart, double dDuration,
                                                       double dAccel, double dDecel, double dNow)
{
    Engine::CRefPtr<Engine::CTweenFloatBase> pTween(
        new Engine::CTweenFloatAccelDecel(nullptr, fFrom, fTo, 0.0, dDuration, dAccel, dDecel));
    // A start later than the clock is how the show delay works: at time 10 with a delay of 0.5 the
    // tween starts at 10.5.
    pTween->m_dStartTime = dStart;
    pTween->m_dCurrentTime = dNow;
    return pTween;
}

bool IsFadeTweenOver(const Engine::CTweenFloatBase& tween)
{
    // A tween started at 10.5 for 1 s is not over at exactly 11.5, only once its clock has passed
    // it.
    return tween.m_dStartTime + tween.m_dDuration < tween.m_dCurrentTime;
}

Engine::CGameApplication* GameApplicationOf(const Engine::Controls::CBaseControl& control)
{
    // The buttons ask every frame: the answer for the application's type is kept.
    return control.m_pDesktop ? Engine::KeptDynamicCast<Engine::CGameApplication>(control.m_pDesktop->GetApplication())
                              : nullptr;
}

bool IsTouchInputOf(const Engine::Controls::CBaseControl& control)
{
    const Engine::CGameApplication* pApp = GameApplicationOf(control);
    return pApp != nullptr && pApp->IsTouchInputEnabled();
}

void SetStyleBits(Engine::Controls::CBaseControl* pControl, uint32_t nBits, bool bOn)
{
    if (pControl == nullptr)
        return;
    if (bOn)
        pControl->m_nStyle |= nBits;
    else
        pControl->m_nStyle &= ~nBits;
}

void CenterControlAt(Engine::Controls::CBaseControl& control, int32_t x, int32_t y)
{
    const int32_t w = control.m_rcWindow.right - control.m_rcWindow.left;
    const int32_t h = control.m_rcWindow.bottom - control.m_rcWindow.top;
    // The far edges are built from the near ones plus the full size, so odd sizes survive: width
    // 101 centred at 200 gives 150 to 251, where adding w / 2 to the centre would lose a pixel.
    control.MoveWindow(x - w / 2, y - h / 2, x - w / 2 + w, y - h / 2 + h);
}

void CenterControlOnScreen(Engine::Controls::CBaseControl& control, int32_t dx, int32_t dy)
{
    const Engine::Controls::CBaseControl* pRoot = control.m_pDesktop ? control.m_pDesktop->GetRoot() : nullptr;
    // Without a desktop or root the size counts as 0, and (dx, dy) itself becomes the centre.
    const int32_t w = pRoot ? pRoot->m_rcWindow.right - pRoot->m_rcWindow.left : 0;
    const int32_t h = pRoot ? pRoot->m_rcWindow.bottom - pRoot->m_rcWindow.top : 0;
    CenterControlAt(control, w / 2 + dx, h / 2 + dy);
}

void MoveControlToPlaceObject(Engine::Controls::CBaseControl& control, int32_t x, int32_t y)
{
    if (control.m_pPlaceObject == nullptr)
        return;
    // Only the size is taken from this rectangle; the object's own position is ignored.
    const Engine::Geometry::CIntRect rect = Engine::Controls::CBaseControl::PlaceObjectRect(*control.m_pPlaceObject);
    control.MoveWindow(x, y, x + (rect.right - rect.left), y + (rect.bottom - rect.top));
}

void FitDialogToPlaceObject(Engine::Controls::CBaseControl& dialog)
{
    if (dialog.m_pPlaceObject == nullptr)
        return;
    const Engine::Geometry::CIntRect own = Engine::Controls::CBaseControl::PlaceObjectRect(*dialog.m_pPlaceObject);
    dialog.MoveWindow(own.left, own.top, own.right, own.bottom);
    for (const Engine::CRefPtr<Engine::Controls::CBaseControl>& pChild : dialog.m_Children) {
        // A child without a place object keeps its rectangle relative to the dialog.
        if (pChild->m_pPlaceObject == nullptr)
            continue;
        const Engine::Geometry::CIntRect r = Engine::Controls::CBaseControl::PlaceObjectRect(*pChild->m_pPlaceObject);
        // Both rectangles are in the same space, so the dialog's corner is subtracted: a child at
        // 250 to 300 in a dialog at 200 gets 50 to 100.
        pChild->MoveWindow(r.left - own.left, r.top - own.top, r.right - own.left, r.bottom - own.top);
    }
}

namespace {

// The pointers are not owned; they hold only as long as the dialog keeps these children, so the
// list is for immediate use.
std::vector<Engine::Controls::CBaseControl*> AnswerButtons(const Engine::Controls::CBaseControl& dialog)
{
    std::vector<Engine::Controls::CBaseControl*> buttons;
    for (const Engine::CRefPtr<Engine::Controls::CBaseControl>& pChild : dialog.m_Children)
        if ((pChild->m_nID == 1001 || pChild->m_nID == 1002) && pChild->IsAlive() && pChild->IsShownInChain(false) &&
            Engine::DynamicCast<Engine::Controls::CButton>(pChild.Get()) != nullptr)
            buttons.push_back(pChild.Get());
    return buttons;
}

void MoveControlBy(Engine::Controls::CBaseControl& control, int32_t dx, int32_t dy)
{
    // A reference to the live rectangle is enough, since all four edges are computed before
    // MoveWindow runs.
    const Engine::Geometry::CIntRect& r = control.m_rcWindow;
    control.MoveWindow(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

}  // namespace

void CenterDialogButtons(Engine::Controls::CBaseControl& dialog)
{
    const std::vector<Engine::Controls::CBaseControl*> buttons = AnswerButtons(dialog);
    // The row's bounds start from the first button, so there must be one.
    if (buttons.empty())
        return;
    int32_t nLeft = buttons.front()->m_rcWindow.left;
    int32_t nRight = buttons.front()->m_rcWindow.right;
    for (const Engine::Controls::CBaseControl* pButton : buttons) {
        nLeft = std::min(nLeft, pButton->m_rcWindow.left);
        nRight = std::max(nRight, pButton->m_rcWindow.right);
    }
    // One shift serves the whole row, which keeps the gaps. With a client width of 400 and a row
    // from 50 to 250 it is (400 - 200) / 2 - 50 = 50, putting the row at 100 to 300.
    const int32_t dx = (dialog.m_rcClient.right - (nRight - nLeft)) / 2 - nLeft;
    for (Engine::Controls::CBaseControl* pButton : buttons)
        MoveControlBy(*pButton, dx, 0);
}

void ArrangeDialogButtons(Engine::Controls::CBaseControl& dialog, int32_t x, int32_t y)
{
    const Engine::Geometry::CIntRect& r = dialog.m_rcWindow;
    dialog.MoveWindow(x, y, x + (r.right - r.left), y + (r.bottom - r.top));
    const int32_t nWidth = dialog.m_rcClient.right;
    const int32_t nHeight = dialog.m_rcClient.bottom;
    for (Engine::Controls::CBaseControl* pButton : AnswerButtons(dialog)) {
        const Engine::Geometry::CIntRect& b = pButton->m_rcWindow;
        // The upper limit is applied first and 0 last, so 0 wins when both cannot hold. In a
        // client 300 wide, a button from 260 to 340 moves to 220, while one 320 wide gets the
        // limit -20 and ends at 0.
        const int32_t nLeft = std::max(0, std::min(b.left, nWidth - (b.right - b.left)));
        const int32_t nTop = std::max(0, std::min(b.top, nHeight - (b.bottom - b.top)));
        MoveControlBy(*pButton, nLeft - b.left, nTop - b.top);
    }
}

bool AlignControlToInventory(const CPuzzleDlg& owner, Engine::Controls::CBaseControl& control)
{
    PlaceSDK::CPlaceObject* pObject = control.m_pPlaceObject;
    if (pObject == nullptr)
        return false;
    const auto flag = [pObject](const char* pName) {
        // A property that is absent and one that is false count the same.
        return pObject->HasProperty(pName) && pObject->GetBoolProperty(pName);
    };
    const bool bLeft = flag("AlignInventoryLeft");
    const bool bRight = flag("AlignInventoryRight");
    const bool bCentre = flag("AlignInventoryCenter");
    if (!bLeft && !bRight && !bCentre)
        return false;
    int32_t nLeft = 0, nTop = 0, nRight = 0;
    if (const CInventoryPanel* pInventory = owner.GetInventory()) {
        nLeft = static_cast<int32_t>(pInventory->GetInnerRect().left);
        nTop = static_cast<int32_t>(pInventory->GetInnerRect().top);
        nRight = static_cast<int32_t>(pInventory->GetInnerRect().right);
    }
    // The layouts are authored on the design screen, whose width the desktop's root window has.
    const Engine::Controls::CBaseControl* pRoot = control.m_pDesktop ? control.m_pDesktop->GetRoot() : nullptr;
    const int32_t nLayoutWidth = pRoot ? pRoot->m_rcWindow.right - pRoot->m_rcWindow.left : 0;
    // On the right, the distance to the layout's right edge becomes the distance to the
    // inventory's: with an inner right of 1000 and a layout 1024 wide the shift is -24.
    int32_t dx = 0;
    if (bLeft)
        dx = nLeft;
    else if (bRight)
        dx = nRight - nLayoutWidth;
    else
        dx = (nLeft + nRight) / 2;
    // Starts from the authored rectangle and not the current window, so repeated calls do not add
    // up their shifts. The inventory's top is added for all three alignments.
    const Engine::Geometry::CIntRect rect = Engine::Controls::CBaseControl::PlaceObjectRect(*pObject);
    control.MoveWindow(rect.left + dx, rect.top + nTop, rect.right + dx, rect.bottom + nTop);
    return true;
}
