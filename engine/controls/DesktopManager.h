#pragma once
// The one object that runs the control tree for the application: it owns the root window, keeps the focus, the
// mouse capture, the hover, the caret owner and the modal root, turns each input update into control messages,
// fires timers, blinks the caret, updates every control and paints the tree on request. It also holds the look
// the controls share: system colours, metrics, repeat timings and the frame drawing object.

#include "engine/app/ApplicationDrivers.h"
#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlMessage.h"
#include "engine/controls/PaintContext.h"
#include "engine/core/Matrix23.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <span>
#include <vector>

namespace Engine {
class CApplication;
}

namespace Engine::Graphics {
class CGraphics;
}

namespace Engine::Controls {

class CControlsDrawing;
class CDesktop;
class CDesktopManager;

// A repeating timer of a control: CM_TIMER once per interval, from the Tick that first sees it.
class CControlTimer : public CReferenced {
public:
    CControlTimer(CDesktopManager* pOwner, CBaseControl* pTarget, double fInterval)
        : m_pOwner(pOwner), m_pTarget(pTarget), m_fInterval(fInterval) {}

    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    CDesktopManager* m_pOwner;
    CRefPtr<CBaseControl> m_pTarget;
    double m_fInterval;
    // 0 until the first Tick that sees the timer.
    double m_fLastFire = 0.0;
};

class CDesktopManager : public IControlsDesktop {
public:
    enum EMetric : int32_t { METRIC_DROP_BUTTON_WIDTH = 1, METRIC_ARROW_BUTTON_SIZE = 2, METRIC_CAPTION_HEIGHT = 6 };
    enum ECursor : int32_t { CURSOR_ARROW = 1 };
    static constexpr int32_t kSysColorCount = 28;
    static constexpr int32_t kMetricCount = 7;
    static constexpr int32_t kDefaultCaptionHeight = 18;

    // The input of the current update, filled by RouteInput.
    struct SInputState {
        uint8_t m_keys[256] = {};
        uint8_t m_prevButtons[3] = {};
        uint8_t m_buttons[3] = {};
        uint8_t m_pressed[3] = {};
        uint8_t m_released[3] = {};
        Geometry::CPoint m_ptPrevious;
        Geometry::CPoint m_ptPosition;
        Geometry::CPoint m_ptDelta;
        CDesktopManager* m_pManager = nullptr;
    };

    explicit CDesktopManager(Graphics::CGraphics* pGraphics);
    ~CDesktopManager() override;
    CDesktopManager(const CDesktopManager&) = delete;
    CDesktopManager& operator=(const CDesktopManager&) = delete;

    // Makes the root window over the logical screen and sets the shared look; true.
    bool Create() override;
    // The per-update step: caret blink, timers, posted messages, every control's Update.
    void Tick(double fNow, double fElapsed) override;
    // The messages of one input update from the application's keyboard and mouse.
    void RouteInput(const Geometry::CMatrix23& transform) override;
    const Geometry::CMatrix23& GetInputTransform() const override { return m_inputTransform; }
    // Delivers the posted messages, also those posted meanwhile.
    void ProcessPostedMessages() override;
    // No operation of the controls follows the pointer out of the window.
    void OnPointerLeft() override {}
    // Destroys the root window while it is alive.
    void DestroyContent() override;

    // Focus, capture, hover, modal root and caret owner; dead controls count as none.
    bool SetFocus(CBaseControl* pControl);
    void SetCapture(CBaseControl* pControl, bool bCancel);
    void SetHover(CBaseControl* pControl);
    void SetModalRoot(CBaseControl* pControl) { m_pModalRoot = pControl; }
    void SetCaretOwner(CBaseControl* pControl) { m_pCaretOwner = pControl; }
    CBaseControl* GetFocus() const { return m_pFocus.Get(); }
    CBaseControl* GetCapture() const { return m_pCapture.Get(); }
    CBaseControl* GetHover() const { return m_pHover.Get(); }
    CBaseControl* GetModalRoot() const { return m_pModalRoot.Get(); }
    CBaseControl* GetCaretOwner() const { return m_pCaretOwner.Get(); }
    // Drops every reference naming a control that is being destroyed: the caret owner silently, the hover and the
    // capture with their messages, the modal root, and the focus (CM_KILLFOCUS; bFocusWasInside is set).
    void ForgetControl(CBaseControl* pControl, bool& bFocusWasInside);

    // Queues a message for the next delivery; the target is held weakly and a dead one gets nothing.
    void PostMessage(const CControlMessage& message, CBaseControl* pTarget);
    int32_t GetPostedCount() const { return static_cast<int32_t>(m_posted.size()); }

    // Paints the tree so that only the window's subtree paints its own frame and content (all of it without a
    // window), leaving the excluded control out.
    void DrawWindow(CBaseControl* pWindow, CBaseControl* pExcluded);
    // The same with any number of excluded controls.
    void DrawWindow(CBaseControl* pWindow, const std::vector<CBaseControl*>& excluded);
    void DrawWindow(CBaseControl* pWindow, std::span<CBaseControl* const> excluded);
    CPaintContext& GetPaintContext() { return m_paintContext; }

    CRefPtr<CControlTimer> CreateTimer(CBaseControl* pTarget, double fInterval);
    void RemoveTimer(CControlTimer* pTimer);
    int32_t GetTimerCount() const { return static_cast<int32_t>(m_timers.size()); }

    // The application of the renderer's input; null without one.
    CApplication* GetApplication() const;
    Graphics::CGraphics* GetGraphics() const { return m_pGraphics; }
    CDesktop* GetRoot() const;

    // The map from the application's mouse coordinates to the desktop's.
    void SetViewTransform(const Geometry::CMatrix23& transform) override { m_inputTransform = transform; }
    // The characters edits accept (empty: all), replaced by those of the text.
    void SetAllowedChars(const CString& sUtf8) override;
    void SetAllowedChars(const CWString& sText);
    const std::set<char16_t>& GetAllowedChars() const { return m_allowedChars; }
    // True when the set is empty or holds the character.
    bool IsCharAllowed(char16_t nChar) const { return m_allowedChars.empty() || m_allowedChars.count(nChar) != 0; }

    int32_t GetCursorId() const override { return m_nCursorId; }
    void SetCursorId(int32_t nId) { m_nCursorId = nId; }
    bool IsCaretVisible() const { return m_bCaretVisible; }
    // The blink phase starts again at the next Tick, so a caret that just moved is seen at once.
    void RestartCaretBlink() {
        m_bFirstTick = true;
        m_bCaretVisible = true;
    }
    uint32_t GetCaretColor() const { return m_nCaretColor; }
    void SetCaretColor(uint32_t nColor) { m_nCaretColor = nColor; }
    double GetCaretBlinkPeriod() const { return m_fCaretBlinkPeriod; }
    uint32_t GetSysColor(int32_t nIndex) const;
    int32_t GetMetric(int32_t nIndex) const;
    // Delay and interval of the first and second repeat pair (the second is the buttons' auto-repeat).
    double GetRepeatDelay(int32_t nPair) const { return m_repeat[nPair & 1][0]; }
    double GetRepeatInterval(int32_t nPair) const { return m_repeat[nPair & 1][1]; }
    CControlsDrawing* GetDrawing() const { return m_pDrawing; }
    // The font whose glyphs the drawing object uses as symbols (caption buttons, scroll arrows, check boxes and
    // radio buttons); none by default, and then those glyphs are not drawn.
    void SetSymbolFont(Graphics::CFont* pFont) { m_pSymbolFont = pFont; }
    CRefPtr<Graphics::CFont> GetSymbolFont() const { return m_pSymbolFont.IsLive() ? m_pSymbolFont : nullptr; }
    const SInputState& GetInputState() const { return m_input; }
    // Modifier bits (shift 1, alt 2, control 4) of a key table.
    static int32_t ModifiersOf(const uint8_t keys[256]);

private:
    struct SPosted {
        CControlMessage m_message;
        CWeakPtr<CBaseControl> m_pTarget;
    };

    void RouteKeys();
    void RouteMouse();
    // Sends one mouse message to the receiver, its point relative to the client or window origin.
    void SendMouse(CBaseControl* pReceiver, int32_t nKind, bool bClient);
    bool InClientArea(CBaseControl* pControl) const;
    void UpdateTree(CBaseControl* pControl, double fNow, double fElapsed);

    Graphics::CGraphics* m_pGraphics;
    CWeakPtr<CBaseControl> m_pCapture;
    CWeakPtr<CBaseControl> m_pFocus;
    CWeakPtr<CBaseControl> m_pHover;
    CWeakPtr<CBaseControl> m_pModalRoot;
    CWeakPtr<CBaseControl> m_pCaretOwner;
    double m_fStartTime = 0.0;
    bool m_bFirstTick = true;
    bool m_bCaretVisible = false;
    int32_t m_nCursorId = CURSOR_ARROW;
    CRefPtr<CBaseControl> m_pRoot;
    uint32_t m_sysColors[kSysColorCount] = {};
    double m_repeat[2][2] = {};
    double m_fCaretBlinkPeriod = 0.0;
    uint32_t m_nCaretColor = 0;
    int32_t m_metrics[kMetricCount] = {};
    // Spent nodes go to the free list and are used again.
    std::list<SPosted> m_posted;
    std::list<SPosted> m_freePosted;
    SInputState m_input;
    CControlsDrawing* m_pDrawing;
    bool m_bOwnsDrawing = true;
    std::vector<CRefPtr<CControlTimer>> m_timers;
    CPaintContext m_paintContext;
    Geometry::CMatrix23 m_inputTransform;
    std::set<char16_t> m_allowedChars;
    CRefPtr<Graphics::CFont> m_pSymbolFont;
};

}  // namespace Engine::Controls
