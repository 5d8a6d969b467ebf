/*
 * Runs the desktop of a control tree: it turns the polled keyboard and mouse state into messages,
 * fires timers, updates the controls and draws the tree or a part of it. RouteInput fills m_input
 * first, then RouteKeys and RouteMouse read it. Focus, capture, hover and modal root are shared
 * state that steers where messages go. Handlers may change them or destroy controls during a
 * dispatch, so the routing code reads them again through the getters and holds targets in a
 * CRefPtr. Create has to run first, since updating, mouse routing and drawing do nothing without a
 * live root.
 */
#include "engine/controls/DesktopManager.h"

#include "engine/app/Input.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/ControlsDrawing.h"
#include "engine/controls/Desktop.h"
#include "engine/graphics/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine::Controls {

namespace {

// A driver of another class casts to null; the manager then still works, with a zero-sized root
// and no input.
IControlsDesktop* CreateForApplication(CGraphicsDriver* pGraphics) {
    return new CDesktopManager(dynamic_cast<Graphics::CGraphics*>(pGraphics));
}

// The application makes its desktop and builder through its driver table.
const bool s_bRegistered = [] {
    // Registration is a side effect of initialising s_bRegistered, so it happens during static
    // initialisation without a call from elsewhere.
    CApplicationDrivers::SetDesktopFactory(&CreateForApplication);
    CApplicationDrivers::SetBuilderFactory(&CControlsBuilder::CreateForApplication);
    return true;
}();

// Turns a control that is no longer alive into null, so that callers have one case to test instead
// of two.
CBaseControl* Alive(CBaseControl* pControl) { return pControl && pControl->IsAlive() ? pControl : nullptr; }

// Defaults that Create copies into m_sysColors. The position here is the index given to
// GetSysColor, so the order matters.
const uint32_t kSysColors[CDesktopManager::kSysColorCount] = {
    0xffc8d0d4, 0xffa56e3a, 0xff6a240a, 0xff808080, 0xffc8d0d4, 0xffffffff, 0xff000000,
    0xff000000, 0xff000000, 0xffffffff, 0xffc8d0d4, 0xffc8d0d4, 0xff808080, 0xff6a240a,
    0xffffffff, 0xffc8d0d4, 0xff808080, 0xff808080, 0xff000000, 0xffc8d0d4, 0xffffffff,
    0xff404040, 0xffc8d0d4, 0xff000000, 0xffe1ffff, 0xffb5b5b5, 0xff800000, 0xfff0caa6,
};
const int32_t kMetrics[CDesktopManager::kMetricCount] = {16, 16, 16, 20, 20, 10, 18};

// These four tables share the button index of m_pressed and m_released: 0 left, 1 right, 2 middle.
const int32_t kButtonDown[3] = {CM_LBUTTONDOWN, CM_RBUTTONDOWN, CM_MBUTTONDOWN};
const int32_t kButtonUp[3] = {CM_LBUTTONUP, CM_RBUTTONUP, CM_MBUTTONUP};
const int32_t kNcButtonDown[3] = {CM_NCLBUTTONDOWN, CM_NCRBUTTONDOWN, CM_NCMBUTTONDOWN};
const int32_t kNcButtonUp[3] = {CM_NCLBUTTONUP, CM_NCRBUTTONUP, CM_NCMBUTTONUP};

// Applies the matrix and rounds to the nearest integer, halves upwards: 2.5 gives 3 and -0.6 gives
// -1. A plain cast would cut towards zero and distort positions left of or above the origin.
Geometry::CPoint Transform(const Geometry::CMatrix23& m, float x, float y) {
    return {static_cast<int32_t>(std::floor(m.a * x + m.b * y + m.tx + 0.5f)),
            static_cast<int32_t>(std::floor(m.c * x + m.d * y + m.ty + 0.5f))};
}

}  // namespace

ClassTypeNode* CControlTimer::GetStaticType() {
    static ClassTypeNode s_node{CReferenced::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CControlTimer::GetType() const { return GetStaticType(); }

CDesktopManager::CDesktopManager(Graphics::CGraphics* pGraphics)
    : m_pGraphics(pGraphics), m_pDrawing(new CControlsDrawing(this)), m_paintContext(this, pGraphics) {
    // The input state keeps a plain pointer back to its manager, so it must not outlive it.
    m_input.m_pManager = this;
}

CDesktopManager::~CDesktopManager() {
    // The controls go first, while the drawing object, timers and message queue still exist,
    // because destroying a control can dispatch messages and come back to the manager.
    DestroyContent();
    if (m_bOwnsDrawing)
        delete m_pDrawing;
    m_pDrawing = nullptr;
    m_allowedChars.clear();
    m_timers.clear();
    m_posted.clear();
    m_freePosted.clear();
    m_pRoot.Reset();
    m_pCapture = nullptr;
    m_pFocus = nullptr;
    m_pHover = nullptr;
    m_pModalRoot = nullptr;
    m_pCaretOwner = nullptr;
}

bool CDesktopManager::Create() {
    const int32_t nWidth = m_pGraphics ? m_pGraphics->m_videoMode.m_nWidth : 0;
    const int32_t nHeight = m_pGraphics ? m_pGraphics->m_videoMode.m_nHeight : 0;
    CRefPtr<CBaseControl> pRoot(new CDesktop());
    // The manager takes its reference before the root's own Create runs, so m_pRoot is already set
    // while the root is being built.
    m_pRoot = pRoot;
    pRoot->Create(this, nullptr, 0, 0, nWidth, nHeight, CString(), STYLE_VISIBLE, -1);
    // Written directly rather than through SetFocus, so the root gets no CM_SETFOCUS for its
    // initial focus.
    m_pFocus = pRoot.Get();
    m_pModalRoot = nullptr;
    std::copy(std::begin(kSysColors), std::end(kSysColors), m_sysColors);
    m_repeat[0][0] = m_repeat[1][0] = 0.5;
    m_repeat[0][1] = m_repeat[1][1] = 0.04;
    m_fCaretBlinkPeriod = 0.4;
    m_nCaretColor = 0xff000000;
    std::copy(std::begin(kMetrics), std::end(kMetrics), m_metrics);
    return true;
}

void CDesktopManager::DestroyContent() {
    // The local reference keeps the root's memory until Destroy returns, whatever its handlers
    // release.
    if (CRefPtr<CBaseControl> pRoot = CRefPtr<CBaseControl>(Alive(m_pRoot.Get())))
        pRoot->Destroy();
}

// The static cast relies on Create having put a CDesktop in m_pRoot.
CDesktop* CDesktopManager::GetRoot() const { return static_cast<CDesktop*>(Alive(m_pRoot.Get())); }

CApplication* CDesktopManager::GetApplication() const {
    return m_pGraphics ? m_pGraphics->GetApplication() : nullptr;
}

uint32_t CDesktopManager::GetSysColor(int32_t nIndex) const {
    return nIndex >= 0 && nIndex < kSysColorCount ? m_sysColors[nIndex] : 0;
}

int32_t CDesktopManager::GetMetric(int32_t nIndex) const {
    return nIndex >= 0 && nIndex < kMetricCount ? m_metrics[nIndex] : 0;
}

void CDesktopManager::SetAllowedChars(const CString& sUtf8) { SetAllowedChars(Utf8ToWide(sUtf8)); }

// Replaces the earlier set rather than adding to it; repeated characters collapse and an empty
// text leaves the set empty.
void CDesktopManager::SetAllowedChars(const CWString& sText) {
    m_allowedChars.clear();
    for (int32_t i = 0; i < sText.GetLength(); ++i)
        m_allowedChars.insert(sText[i]);
}

// The array is indexed by scan code, and either key of a pair sets its bit. With 42 and 157 down
// the result is MOD_SHIFT | MOD_CONTROL.
int32_t CDesktopManager::ModifiersOf(const uint8_t keys[256]) {
    int32_t nModifiers = 0;
    if (keys[42] || keys[54])
        nModifiers |= MOD_SHIFT;
    if (keys[56] || keys[184])
        nModifiers |= MOD_ALT;
    if (keys[29] || keys[157])
        nModifiers |= MOD_CONTROL;
    return nModifiers;
}

// Moves the focus by consent: the old control may refuse CM_KILLFOCUS and the new one CM_SETFOCUS.
// m_pFocus still names the old control while both are asked. False means that the focus was not
// moved, which includes a request for the control that already has it; null clears the focus if
// the old control agrees.
bool CDesktopManager::SetFocus(CBaseControl* pControl) {
    CBaseControl* pNew = Alive(pControl);
    CRefPtr<CBaseControl> pOld(GetFocus());
    if (pOld.Get() == pNew)
        return false;
    if (pOld) {
        CControlMessage kill{};
        kill.m_nKind = CM_KILLFOCUS;
        kill.m_pControl = pNew;
        kill.m_pTarget = pOld.Get();
        if (!CControlMessage::Dispatch(kill, pOld))
            return false;
    }
    if (!Alive(pNew)) {
        m_pFocus = nullptr;
        return true;
    }
    CRefPtr<CBaseControl> pHeld(pNew);
    CControlMessage set{};
    set.m_nKind = CM_SETFOCUS;
    set.m_pControl = pNew;
    set.m_pTarget = pNew;
    if (CControlMessage::Dispatch(set, pHeld)) {
        // Reads the control from the message after the dispatch rather than using pNew, so a
        // control that a handler puts there receives the focus instead.
        m_pFocus = Alive(set.m_pControl);
        return true;
    }
    // The old control has already accepted losing the focus, so after a refusal it is told that it
    // has it again. Its answer is ignored.
    if (pOld.IsLive()) {
        CControlMessage restore{};
        restore.m_nKind = CM_SETFOCUS;
        restore.m_pControl = pOld.Get();
        restore.m_pTarget = pOld.Get();
        CControlMessage::Dispatch(restore, pOld);
    }
    return false;
}

// Unlike SetFocus, this asks for no consent: the answers to the messages are ignored. bCancel only
// selects which message the old holder gets, and m_pCapture still names that holder while it is
// handled.
void CDesktopManager::SetCapture(CBaseControl* pControl, bool bCancel) {
    CBaseControl* pNew = Alive(pControl);
    CRefPtr<CBaseControl> pOld(GetCapture());
    if (pOld.Get() == pNew)
        return;
    // Held before the old holder is told, because that handler may destroy the new one.
    CRefPtr<CBaseControl> pHeld(pNew);
    if (pOld) {
        CControlMessage lost{};
        lost.m_nKind = bCancel ? CM_CAPTURECANCELLED : CM_CAPTURERELEASED;
        lost.m_pControl = pNew;
        lost.m_pTarget = pOld.Get();
        CControlMessage::Dispatch(lost, pOld);
    }
    if (pHeld.IsLive()) {
        // Set before CM_CAPTUREGAINED goes out, so the new holder already sees itself as the
        // capture in its handler.
        m_pCapture = pHeld.Get();
        CControlMessage gained{};
        gained.m_nKind = CM_CAPTUREGAINED;
        gained.m_pControl = pHeld.Get();
        gained.m_pTarget = pHeld.Get();
        CControlMessage::Dispatch(gained, pHeld);
    }
    // This last write decides the result: capture becomes null if the request was null or the new
    // holder died in a handler.
    m_pCapture = Alive(pHeld.Get());
}

// Follows the same steps as SetCapture. Moving from A to B sends A a CM_MOUSELEAVE that names B,
// then B a CM_MOUSEENTER that names B itself; null sends just the leave.
void CDesktopManager::SetHover(CBaseControl* pControl) {
    CBaseControl* pNew = Alive(pControl);
    CRefPtr<CBaseControl> pOld(GetHover());
    if (pOld.Get() == pNew)
        return;
    CRefPtr<CBaseControl> pHeld(pNew);
    if (pOld) {
        CControlMessage leave{};
        leave.m_nKind = CM_MOUSELEAVE;
        leave.m_pControl = pNew;
        leave.m_pTarget = pOld.Get();
        CControlMessage::Dispatch(leave, pOld);
    }
    if (pHeld.IsLive()) {
        m_pHover = pHeld.Get();
        CControlMessage enter{};
        enter.m_nKind = CM_MOUSEENTER;
        enter.m_pControl = pHeld.Get();
        enter.m_pTarget = pHeld.Get();
        CControlMessage::Dispatch(enter, pHeld);
    }
    m_pHover = Alive(pHeld.Get());
}

// Drops the manager's links to a control that is going away. Hover and capture go through their
// setters so that the control still gets its leave and release messages; caret owner and modal
// root are cleared silently. bFocusWasInside is set but not reset here, so one flag can be carried
// across several calls.
void CDesktopManager::ForgetControl(CBaseControl* pControl, bool& bFocusWasInside) {
    if (!pControl)
        return;
    if (GetCaretOwner() == pControl)
        m_pCaretOwner = nullptr;
    if (GetHover() == pControl)
        SetHover(nullptr);
    if (GetCapture() == pControl)
        SetCapture(nullptr, false);
    if (GetModalRoot() == pControl)
        m_pModalRoot = nullptr;
    if (GetFocus() == pControl) {
        bFocusWasInside = true;
        // The focus goes whatever the control answers: it is being destroyed.
        m_pFocus = nullptr;
        CControlMessage kill{};
        kill.m_nKind = CM_KILLFOCUS;
        kill.m_pTarget = pControl;
        CControlMessage::Dispatch(kill, CRefPtr<CBaseControl>(pControl));
    }
}

// Queues a copy of the message. List nodes move between m_posted and m_freePosted by splicing, so
// a new one is allocated just when no spare is left. A target that is already dead is stored as
// null and its message is dropped later.
void CDesktopManager::PostMessage(const CControlMessage& message, CBaseControl* pTarget) {
    if (m_freePosted.empty())
        m_freePosted.emplace_back();
    m_posted.splice(m_posted.end(), m_freePosted, m_freePosted.begin());
    SPosted& posted = m_posted.back();
    posted.m_message = message;
    posted.m_message.m_pTarget = pTarget;
    posted.m_pTarget = Alive(pTarget);
}

void CDesktopManager::ProcessPostedMessages() {
    while (!m_posted.empty()) {
        SPosted& front = m_posted.front();
        // Message and target are copied out and the node is given back before the dispatch, since
        // the handler may post again and reuse that node. Messages posted by handlers are
        // delivered in this same loop, so it ends once they stop posting.
        CControlMessage message = front.m_message;
        CRefPtr<CBaseControl> pTarget = front.m_pTarget.Lock();
        // A spent node keeps no weak hold on its target, so the target's memory can go.
        front.m_pTarget = nullptr;
        m_freePosted.splice(m_freePosted.begin(), m_posted, m_posted.begin());
        if (!pTarget)
            continue;
        // The raw pointer stored when posting may be stale by now; it is replaced with the target
        // just locked.
        message.m_pTarget = pTarget.Get();
        CControlMessage::Dispatch(message, pTarget);
    }
}

// The manager's list holds a reference too, so dropping the returned one does not stop the timer;
// RemoveTimer takes it off the list.
CRefPtr<CControlTimer> CDesktopManager::CreateTimer(CBaseControl* pTarget, double fInterval) {
    CRefPtr<CControlTimer> pTimer(new CControlTimer(this, pTarget, fInterval));
    m_timers.push_back(pTimer);
    return pTimer;
}

void CDesktopManager::RemoveTimer(CControlTimer* pTimer) {
    auto it = std::find(m_timers.begin(), m_timers.end(), pTimer);
    if (it != m_timers.end())
        m_timers.erase(it);
}

void CDesktopManager::Tick(double fNow, double fElapsed) {
    if (m_bFirstTick) {
        m_fStartTime = fNow;
        m_bFirstTick = false;
    }
    // The caret shows for the first 67 percent of a period. With the period of 0.4 from Create it
    // is visible up to 0.268 after each period starts, then hidden until 0.4.
    if (GetCaretOwner() && m_fCaretBlinkPeriod > 0.0)
        m_bCaretVisible = std::fmod(fNow - m_fStartTime, m_fCaretBlinkPeriod) <= 0.67 * m_fCaretBlinkPeriod;

    // Timer handlers may create and remove timers: the walk is over a copy, and a timer removed meanwhile is
    // skipped.
    const std::vector<CRefPtr<CControlTimer>> timers = m_timers;
    for (const CRefPtr<CControlTimer>& pTimer : timers) {
        if (std::find(m_timers.begin(), m_timers.end(), pTimer) == m_timers.end())
            continue;
        // A last fire time of 0.0 marks a timer that is not started, and its first tick just
        // records the time. With interval 1.0 and a start at 5.0, a tick at 6.3 fires it and the
        // next is due at 7.3: missed time is not caught up.
        if (pTimer->m_fLastFire == 0.0) {
            pTimer->m_fLastFire = fNow;
        } else if (fNow >= pTimer->m_fLastFire + pTimer->m_fInterval) {
            pTimer->m_fLastFire = fNow;
            if (!pTimer->m_pTarget.IsLive())
                continue;
            CControlMessage message{};
            message.m_nKind = CM_TIMER;
            message.m_pTimer = pTimer.Get();
            message.m_pTarget = pTimer->m_pTarget.Get();
            CControlMessage::Dispatch(message, pTimer->m_pTarget);
        }
    }

    // Runs between timers and updates, so messages posted by timer handlers arrive before the
    // controls update in the same tick.
    ProcessPostedMessages();
    if (CRefPtr<CBaseControl> pRoot = CRefPtr<CBaseControl>(Alive(m_pRoot.Get())))
        UpdateTree(pRoot.Get(), fNow, fElapsed);
}

// Update handlers may add and destroy controls: each level walks its children as they were and skips those that
// died or left it meanwhile.
void CDesktopManager::UpdateTree(CBaseControl* pControl, double fNow, double fElapsed) {
    pControl->Update(fNow, fElapsed);
    // Made after the parent's own Update, so children added there are updated in this pass too.
    CChildWalk walk(*pControl);
    while (CBaseControl* pChild = walk.Next())
        UpdateTree(pChild, fNow, fElapsed);
}

void CDesktopManager::RouteInput(const Geometry::CMatrix23& transform) {
    CInput* pInput = m_pGraphics ? m_pGraphics->GetInput() : nullptr;
    if (!pInput)
        return;
    const CKeyboardState& keyboard = pInput->GetKeyboard();
    const CMouseState& mouse = pInput->GetMouse();
    std::memcpy(m_input.m_keys, keyboard.m_keys, sizeof(m_input.m_keys));
    for (int i = 0; i < 3; ++i) {
        m_input.m_prevButtons[i] = mouse.m_prevButtons[i];
        m_input.m_buttons[i] = mouse.m_buttons[i];
        // Pressed and released are changes since the previous state: a button held down sets
        // neither, so it gives one press message and not one per call.
        m_input.m_pressed[i] = m_input.m_buttons[i] && !m_input.m_prevButtons[i];
        m_input.m_released[i] = m_input.m_prevButtons[i] && !m_input.m_buttons[i];
    }
    m_input.m_ptPosition = Transform(transform, static_cast<float>(mouse.m_x), static_cast<float>(mouse.m_y));
    m_input.m_ptPrevious =
        Transform(transform, static_cast<float>(mouse.m_x - mouse.m_dx), static_cast<float>(mouse.m_y - mouse.m_dy));
    // The delta is taken between the two rounded points, so it agrees with them exactly. At a
    // scale of 0.5 a step from 9 to 10 gives 5 both times, hence delta 0 and no move message.
    m_input.m_ptDelta = {m_input.m_ptPosition.x - m_input.m_ptPrevious.x,
                         m_input.m_ptPosition.y - m_input.m_ptPrevious.y};
    // Keys go first, so a key handler that changes focus, capture or modal root affects the mouse
    // routing of the same call.
    RouteKeys();
    RouteMouse();
}

void CDesktopManager::RouteKeys() {
    std::vector<CKeyEvent>& events = m_pGraphics->GetInput()->GetKeyboard().m_events;
    // The walk is over a copy, because handlers can reach the live event list and change it.
    const std::vector<CKeyEvent> pending = events;
    for (const CKeyEvent& event : pending) {
        CBaseControl* pFocus = GetFocus();
        CBaseControl* pModal = GetModalRoot();
        // A focus outside the modal root gets no keys unless something holds the capture. The
        // break drops the remaining events as well, since the list is cleared below.
        if (pFocus && !GetCapture() && pModal && !pFocus->IsSelfOrDescendantOf(pModal))
            break;
        // The capture holder takes keys ahead of the focus. Both are read again for each event,
        // because the previous handler may have moved them.
        CRefPtr<CBaseControl> pTarget(GetCapture() ? GetCapture() : pFocus);
        if (!pTarget)
            break;
        CControlMessage message{};
        switch (event.m_nKind) {
        case CKeyEvent::KEY_DOWN: message.m_nKind = CM_KEYDOWN; break;
        case CKeyEvent::KEY_UP: message.m_nKind = CM_KEYUP; break;
        case CKeyEvent::CHARACTER: message.m_nKind = CM_CHAR; break;
        default: continue;
        }
        if (message.m_nKind == CM_CHAR)
            message.m_nChar = static_cast<char16_t>(event.m_nCharacter);
        else
            message.m_nKey = event.m_nScanCode;
        // Modifiers come from the snapshot in m_input, so the events of one call share the same
        // modifiers whatever their order.
        message.m_nModifiers = ModifiersOf(m_input.m_keys);
        message.m_pTarget = pTarget.Get();
        CControlMessage::Dispatch(message, pTarget);
    }
    events.clear();
}

// Treats m_rcClient as starting at (0, 0), so its right and bottom serve as width and height. A
// window at (100, 50) with client origin (2, 20) and a 200 by 80 client gives the rectangle 102,
// 70, 302, 150.
bool CDesktopManager::InClientArea(CBaseControl* pControl) const {
    const Geometry::CIntRect screen = pControl->GetScreenOffset();
    const int32_t nLeft = screen.left + pControl->m_ptClientOrigin.x;
    const int32_t nTop = screen.top + pControl->m_ptClientOrigin.y;
    const Geometry::CIntRect client{nLeft, nTop, nLeft + pControl->m_rcClient.right,
                                    nTop + pControl->m_rcClient.bottom};
    return Geometry::PointInRect(client, m_input.m_ptPosition);
}

void CDesktopManager::SendMouse(CBaseControl* pReceiver, int32_t nKind, bool bClient) {
    // Callers send several buttons in a row, and the handler of one may have destroyed the
    // receiver before the next.
    CRefPtr<CBaseControl> pHeld(Alive(pReceiver));
    if (!pHeld)
        return;
    const Geometry::CIntRect screen = pHeld->GetScreenOffset();
    const int32_t wx = m_input.m_ptPosition.x - screen.left;
    const int32_t wy = m_input.m_ptPosition.y - screen.top;
    CControlMessage message{};
    message.m_nKind = nKind;
    message.m_nX = bClient ? wx - pHeld->m_ptClientOrigin.x : wx;
    message.m_nY = bClient ? wy - pHeld->m_ptClientOrigin.y : wy;
    // The hit test takes window coordinates even for client messages. With the window at (100,
    // 50), client origin (2, 20) and the mouse at (110, 75), it gets (10, 25), while a client
    // message carries (8, 5).
    message.m_nHitCode = pHeld->HitTestFrame(wx, wy);
    message.m_nModifiers = ModifiersOf(m_input.m_keys);
    message.m_pTarget = pHeld.Get();
    CControlMessage::Dispatch(message, pHeld);
}

// Works in a fixed order: hover, releases, presses, movement, cursor. Releases precede presses, so
// a capture ended by a release no longer affects a press in the same call.
void CDesktopManager::RouteMouse() {
    CRefPtr<CBaseControl> pRoot(Alive(m_pRoot.Get()));
    if (!pRoot)
        return;
    CRefPtr<CBaseControl> pUnder(pRoot->ChildFromPoint(m_input.m_ptPosition.x, m_input.m_ptPosition.y));
    if (!pUnder)
        return;
    // Outside the modal root the mouse is ignored entirely, hover and cursor included, unless a
    // control holds the capture.
    if (!GetCapture() && GetModalRoot() && !pUnder->IsSelfOrDescendantOf(GetModalRoot()))
        return;

    // During a capture other controls get no enter message: the hover is the capture holder or
    // nothing.
    if (CBaseControl* pCapture = GetCapture())
        SetHover(pCapture == pUnder.Get() ? pCapture : nullptr);
    else
        SetHover(pUnder.Get());

    const bool bReleased = m_input.m_released[0] || m_input.m_released[1] || m_input.m_released[2];
    // Without a capture, a release reaches the control under the mouse only if it has the focus,
    // so letting go over some other control sends nothing.
    if (bReleased && (pUnder.Get() == GetFocus() || GetCapture())) {
        CRefPtr<CBaseControl> pReceiver(GetCapture() ? GetCapture() : pUnder.Get());
        // Receiver and message kind are fixed before the loop, so they hold for the remaining
        // buttons even if the first release ends the capture. A capture holder gets client
        // messages wherever the mouse is.
        const bool bClient = GetCapture() || InClientArea(pReceiver.Get());
        for (int i = 0; i < 3; ++i) {
            if (m_input.m_released[i])
                SendMouse(pReceiver.Get(), bClient ? kButtonUp[i] : kNcButtonUp[i], bClient);
        }
    }

    const bool bPressed = m_input.m_pressed[0] || m_input.m_pressed[1] || m_input.m_pressed[2];
    if (bPressed && pUnder.IsLive()) {
        // The focus moves before the press is sent. The result is not checked: the press goes to
        // the control under the mouse even if the focus change was refused.
        if (pUnder.Get() != GetFocus())
            SetFocus(pUnder.Get());
        const bool bClient = GetCapture() == pUnder.Get() || InClientArea(pUnder.Get());
        for (int i = 0; i < 3; ++i) {
            if (m_input.m_pressed[i])
                SendMouse(pUnder.Get(), bClient ? kButtonDown[i] : kNcButtonDown[i], bClient);
        }
    }

    if (m_input.m_ptPosition != m_input.m_ptPrevious) {
        // The capture is read again because a press handler may just have taken or dropped it; the
        // move then already goes to the new holder.
        CRefPtr<CBaseControl> pReceiver(GetCapture() ? GetCapture() : Alive(pUnder.Get()));
        if (pReceiver) {
            const bool bClient = GetCapture() || InClientArea(pReceiver.Get());
            SendMouse(pReceiver.Get(), bClient ? CM_MOUSEMOVE : CM_NCMOUSEMOVE, bClient);
        }
    }

    // Asks the control under the mouse first and then its parents until one handles the message.
    // The walk stops at the modal root; a control not shown is passed over, but its parents are
    // still asked.
    for (CRefPtr<CBaseControl> pControl(Alive(pUnder.Get())); pControl;
         pControl = CRefPtr<CBaseControl>(pControl->GetParent())) {
        if (GetModalRoot() && !pControl->IsSelfOrDescendantOf(GetModalRoot()))
            break;
        if (!pControl->IsShownInChain(true))
            continue;
        CControlMessage message{};
        message.m_nKind = CM_SETCURSOR;
        message.m_pTarget = pControl.Get();
        if (CControlMessage::Dispatch(message, pControl))
            break;
    }
}

void CDesktopManager::DrawWindow(CBaseControl* pWindow, CBaseControl* pExcluded) {
    // The span points at the parameter itself, which lives until the call returns; null is allowed
    // and excludes nothing.
    DrawWindow(pWindow, std::span<CBaseControl* const>(&pExcluded, 1));
}

void CDesktopManager::DrawWindow(CBaseControl* pWindow, const std::vector<CBaseControl*>& excluded) {
    DrawWindow(pWindow, std::span<CBaseControl* const>(excluded));
}

void CDesktopManager::DrawWindow(CBaseControl* pWindow, std::span<CBaseControl* const> excluded) {
    CRefPtr<CBaseControl> pRoot(Alive(m_pRoot.Get()));
    if (!pRoot)
        return;
    // A null window means the whole tree, while a given window that is dead or lacks STYLE_VISIBLE
    // draws nothing.
    if (pWindow && (!pWindow->IsAlive() || !(pWindow->m_nStyle & STYLE_VISIBLE)))
        return;
    if (pWindow) {
        // Drawing starts at the root even for one window, so flags select what appears. The root's
        // call comes first so that the later one decides for pWindow, and siblings are marked
        // after both.
        pRoot->SetPaintFlags(false);
        pWindow->SetPaintFlags(true);
        if (CBaseControl* pParent = pWindow->GetParent()) {
            for (const CRefPtr<CBaseControl>& pSibling : pParent->m_Children) {
                if (pSibling.Get() != pWindow)
                    pSibling->m_bSkipDraw = true;
            }
        }
    } else {
        pRoot->SetPaintFlags(true);
    }
    // Exclusions are applied after the paint flags, so they also work on controls inside pWindow
    // or on pWindow itself.
    for (CBaseControl* pExcluded : excluded)
        if (Alive(pExcluded))
            pExcluded->m_bSkipDraw = true;
    // The paint context is reused between draws, so its state is reset and the root's clip and
    // origin are set up again before the root draws.
    m_paintContext.Reset();
    m_paintContext.PushClip(pRoot->m_rcWindow.left, pRoot->m_rcWindow.top, pRoot->m_rcWindow);
    m_paintContext.m_state.m_rcClip = pRoot->m_rcWindow;
    m_paintContext.m_state.m_ptParentOrigin = {0, 0};
    m_paintContext.Apply();
    pRoot->Draw(m_paintContext);
}

}  // namespace Engine::Controls
