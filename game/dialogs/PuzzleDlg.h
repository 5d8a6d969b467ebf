#pragma once
// The base of every dialog shown during a chapter's play and of the small menus over the intro and the videos. An
// owner builds it from a place layer, shows it, updates it every frame, reads its result (the id of the child that
// answered) and asks for its hide. The show and hide fade the alpha with a tween and move or scale the dialog with
// one of four effects; input stays blocked while a show runs.

#include "engine/controls/Dialog.h"
#include "engine/core/Matrix23.h"
#include "engine/scene/Tween.h"

#include <cstdint>

namespace PlaceSDK {
class CPlaceObject;
}

class CInventoryPanel;

namespace Engine {
class CGameApplication;
}

class CPuzzleDlg : public Engine::Controls::CDialog {
public:
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    // Show effects (m_nShowEffect, m_nHideEffect); any other value scales to nothing while it runs.
    enum EEffect : int32_t { EFFECT_POP = 0, EFFECT_SHRINK_IN = 1, EFFECT_SLIDE_UP = 2, EFFECT_NONE = 3 };

    // Alpha 0, input blocked, hidden cleared, show requested, the alpha pushed to the children at once. The visible
    // style is the owner's.
    void Show();
    // The owner's hide request: the next updates run the hide. Input stays open unless the owner blocks it.
    void Hide();
    // Starts the show tween (a show request wins over a hide asked in the same frame) or the hide tween, ends the
    // running one when its time is over or a finish was asked, and gives the children the alpha.
    void Update(double fNow, double fElapsed) override;
    // The show transform while a show or hide runs (the background object's own when there is one), then the place
    // sprite at the show alpha and the children.
    void Draw(Engine::Controls::CPaintContext& context) override;
    // The standard answer of a quest dialog: the id of a live child that holds the focus goes to m_nResult.
    bool OnCommand(int32_t nID, int32_t nCode) override;
    // The transform of the running effect about GetShowCentre; the view offsets are for subclasses.
    virtual Engine::Geometry::CMatrix23 GetShowTransform(float fViewX, float fViewY, bool bShowing) const;
    // The centre of the dialog's screen rectangle, integer halves.
    virtual Engine::Geometry::CPoint GetShowCentre() const;
    // Dialogs that only fade answer true.
    virtual bool HasFixedTransform() const { return false; }

    // A show or hide was requested and has not finished.
    bool IsFading() const { return m_bShowRequested || m_bHideRequested; }
    // The child of the id (thrown for when absent) takes the text; its wide text is dropped and it measures again.
    void SetChildText(int32_t nID, const Engine::CString& text);
    // The dialog's window is moved so that its centre lies at the screen point (its size kept).
    void CenterOn(int32_t x, int32_t y);
    int32_t GetWidth() const { return m_rcWindow.right - m_rcWindow.left; }
    int32_t GetHeight() const { return m_rcWindow.bottom - m_rcWindow.top; }
    // The children shown in their chain take white at c * c, c being the fade alpha when above 0 (NaN is not),
    // else the alpha squared; hidden children keep their colour.
    void ApplyAlphaToChildren();
    // 0 shown, 1 hidden; while the show or hide tween is live, 1 - its value when showing and its value when
    // hiding, clamped to 0..1; else 0 when hiding and 1 otherwise.
    float GetHiddenLevel() const;
    // The show or hide tween is held and still referenced elsewhere or alive.
    bool IsTweenRunning() const;
    // The panel AlignControlToInventory aligns the controls to; given by the game part, not owned. Null when none.
    void SetInventory(CInventoryPanel* pInventory) { m_pInventory = pInventory; }
    CInventoryPanel* GetInventory() const { return m_pInventory; }

    // The owner's answer for the dialog, as if the child of the id had answered.
    void Answer(int32_t nID) { m_nResult = nID; }
    // The owner reuses the dialog: no answer yet.
    void ClearResult() { m_nResult = 0; }
    // The id of the control that answered; 0 while none.
    int32_t GetResult() const { return m_nResult; }
    // The dialog stands at once, without a fade: full alpha, shown, the alpha pushed to the children.
    void ShowAtOnce();
    float GetAlpha() const { return m_fAlpha; }
    // The children take this alpha instead of the dialog's while it is above 0 (they keep their look while the
    // dialog slides).
    void SetFadeAlpha(float fAlpha) { m_fFadeAlpha = fAlpha; }
    // The effects of the next shows and hides (EEffect).
    void SetEffects(int32_t nShowEffect, int32_t nHideEffect)
    {
        m_nShowEffect = nShowEffect;
        m_nHideEffect = nHideEffect;
    }
    // Seconds of a full show; 0.75 when below 0.0001.
    void SetShowDuration(float fSeconds) { m_fShowDuration = fSeconds; }
    float GetShowDuration() const { return m_fShowDuration; }
    int32_t GetShowEffect() const { return m_nShowEffect; }
    int32_t GetHideEffect() const { return m_nHideEffect; }
    float GetFadeAlpha() const { return m_fFadeAlpha; }
    void SetBackground(PlaceSDK::CPlaceObject* pBackground) { m_pBackground = pBackground; }
    PlaceSDK::CPlaceObject* GetBackground() const { return m_pBackground; }
    // Seconds before the show tween starts.
    void SetShowDelay(float fSeconds) { m_fShowDelay = fSeconds; }
    // The running show or hide tween ends at the next update.
    void FinishTween() { m_bFinishTween = true; }
    bool IsFinishTweenAsked() const { return m_bFinishTween; }
    bool IsShowRequested() const { return m_bShowRequested; }
    bool IsHideRequested() const { return m_bHideRequested; }
    bool IsHidden() const { return m_bHidden; }
    bool IsFullyShown() const { return m_bShown; }
    const Engine::CRefPtr<Engine::CTweenFloatBase>& GetShowTween() const { return m_pShowTween; }

protected:
    // The standard answer into the given result field.
    bool AcceptCommand(int32_t nID, int32_t& nResult) const;
    // The show and hide tweens alone, for dialogs that run the rest of the update themselves.
    void UpdateShowTween(double fNow, double fElapsed);
    // While a show or hide runs (and the dialog moves with it), makes the show transform current after the queued
    // drawing; true when it did, with the transform to put back.
    bool BeginShowTransform(Engine::Controls::CPaintContext& context, Engine::Geometry::CMatrix23& saved) const;
    static void EndShowTransform(Engine::Controls::CPaintContext& context, const Engine::Geometry::CMatrix23& saved);

    float m_fAlpha = 1.0f;
    // Used for the children instead of the alpha when above 0.
    float m_fFadeAlpha = -1.0f;
    Engine::CRefPtr<Engine::CTweenFloatBase> m_pShowTween;
    bool m_bShowRequested = false;
    bool m_bHideRequested = false;
    bool m_bHidden = false;
    bool m_bShown = false;
    // Seconds of a full show; 0.75 when below 0.0001.
    float m_fShowDuration = 1.0f;
    // The owner asks to end the running tween at the next update.
    bool m_bFinishTween = false;
    int32_t m_nShowEffect = EFFECT_SHRINK_IN;
    int32_t m_nHideEffect = EFFECT_SLIDE_UP;
    // Seconds before the show tween starts.
    float m_fShowDelay = 0.0f;
    // The object whose place scene follows the show value and whose transform the dialog takes while it shows; not
    // owned (its place is held by the dialog's owner).
    PlaceSDK::CPlaceObject* m_pBackground = nullptr;
    // The id of the control that answered; 0 while none. Owners reset it when they reuse the dialog.
    int32_t m_nResult = 0;

private:
    CInventoryPanel* m_pInventory = nullptr;
};

// A fade tween from fFrom to fTo that starts at dStart and lasts dDuration with the acceleration and deceleration
// fractions, its clock at dNow; the quest dialogs and the inventory caption fade with it.
Engine::CRefPtr<Engine::CTweenFloatBase> MakeFadeTween(float fFrom, float fTo, double dStart, double dDuration,
                                                       double dAccel, double dDecel, double dNow);
// The tween's start plus its duration lies before its clock (strictly).
bool IsFadeTweenOver(const Engine::CTweenFloatBase& tween);

// The game application of the control's desktop; null without one.
Engine::CGameApplication* GameApplicationOf(const Engine::Controls::CBaseControl& control);
// The application's "enable_touch_input"; false without a game application.
bool IsTouchInputOf(const Engine::Controls::CBaseControl& control);

// Sets or clears the style bits of the control; nothing for none.
void SetStyleBits(Engine::Controls::CBaseControl* pControl, uint32_t nBits, bool bOn);

// Placement on the design screen. Every one ends in the control's move, which moves its client rectangle with it.
// Keeps the size; the centre goes to (x, y), halves rounded toward zero.
void CenterControlAt(Engine::Controls::CBaseControl& control, int32_t x, int32_t y);
// CenterControlAt at the desktop's centre moved by (dx, dy).
void CenterControlOnScreen(Engine::Controls::CBaseControl& control, int32_t dx, int32_t dy);
// The control's top-left corner at (x, y) with the size of its own place object's screen rectangle.
void MoveControlToPlaceObject(Engine::Controls::CBaseControl& control, int32_t x, int32_t y);
// The dialog takes its place object's screen rectangle and each child its own, relative to the dialog.
void FitDialogToPlaceObject(Engine::Controls::CBaseControl& dialog);
// The dialog's answer buttons are its shown children 1001 and 1002 that are buttons (a text may carry 1001).
// Centres them as one row across the dialog's client width: the row keeps its gaps, each button its size and height.
void CenterDialogButtons(Engine::Controls::CBaseControl& dialog);
// Moves the dialog to (x, y) with its size and pulls each answer button that reaches out of the dialog's client area
// back inside it; a button larger than the client area keeps its left or top edge on the client's.
void ArrangeDialogButtons(Engine::Controls::CBaseControl& dialog, int32_t x, int32_t y);
// With "AlignInventoryLeft", "AlignInventoryRight" or "AlignInventoryCenter" on the control's place object, the
// control takes that object's rectangle shifted against the owner's inventory cells (left wins over right, right
// over centre) and the answer is true; without any of them nothing changes and the answer is false.
bool AlignControlToInventory(const CPuzzleDlg& owner, Engine::Controls::CBaseControl& control);
