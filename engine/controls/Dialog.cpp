/*
 * Moves the keyboard focus among the children of a control and hands keys to the buttons that
 * answer them. Order means the parent's child list: StepTabStop repeats StepChild until a child
 * has the tab stop style, the arrow keys compare window rectangles through a scorer, and a radio
 * group is a run of neighbouring siblings. CDialog::HandleMessage turns a key into one of these
 * searches and passes the result to the desktop manager. The focus is held there alone, so the
 * dialog asks for it anew on each key.
 */
#include "engine/controls/Dialog.h"

#include "engine/controls/DesktopManager.h"
#include "engine/controls/PaintContext.h"
#include "engine/graphics/Graphics.h"

#include <cstdlib>

namespace Engine::Controls {

namespace {

using Geometry::CIntRect;

// DirectInput key codes.
constexpr int32_t kDialogKeyEscape = 1;
constexpr int32_t kKeyTab = 15;
constexpr int32_t kDialogKeyEnter = 28;
constexpr int32_t kKeyUp = 200;
constexpr int32_t kKeyLeft = 203;
constexpr int32_t kKeyRight = 205;
constexpr int32_t kKeyDown = 208;
constexpr int32_t kDialogKeyEscapeAlt = 240;

// Takes a counted reference, so the control outlives calls that may destroy it; null and a dead
// control both give a null reference.
CRefPtr<CBaseControl> DialogCounted(CBaseControl* pControl) {
    return CRefPtr<CBaseControl>(pControl && pControl->IsAlive() ? pControl : nullptr);
}

bool IsTabStop(const CBaseControl* pControl) { return (pControl->m_nStyle & STYLE_TABSTOP) != 0; }

// A child of the parent that is alive; null otherwise.
CBaseControl* LiveChildOf(CBaseControl* pParent, CBaseControl* pChild) {
    if (!pParent || !pChild || !pChild->IsAlive() || pParent->IndexOfChild(pChild) < 0)
        return nullptr;
    return pChild;
}

CRefPtr<CBaseControl> StepChild(CBaseControl* pParent, CBaseControl* pChild, bool bWrap, bool bForward) {
    if (!pParent || pParent->GetChildCount() == 0)
        return nullptr;
    const int32_t nCount = pParent->GetChildCount();
    const int32_t nFirst = bForward ? 0 : nCount - 1;
    // A null, dead or foreign child is no error: the walk starts at its own end, index 0 forwards
    // and nCount - 1 backwards.
    if (!LiveChildOf(pParent, pChild))
        return pParent->GetChildAt(nFirst);
    // With three children, forwards from index 2 gives 3, which is out of range: wrapping returns
    // child 0, otherwise null. Backwards from 0 gives -1 and wraps to child 2.
    const int32_t nNext = pParent->IndexOfChild(pChild) + (bForward ? 1 : -1);
    if (nNext >= 0 && nNext < nCount)
        return pParent->GetChildAt(nNext);
    return bWrap ? pParent->GetChildAt(nFirst) : nullptr;
}

// Only the style bit decides what a tab stop is; whether the control is disabled is left to the
// caller, as PressButton checks it.
CRefPtr<CBaseControl> StepTabStop(CBaseControl* pParent, CBaseControl* pStart, bool bWrap, bool bForward) {
    // A start that is not a live child would never be met again by a wrapping walk.
    CRefPtr<CBaseControl> pOrigin = DialogCounted(LiveChildOf(pParent, pStart));
    // Recorded before the loop, because the first step fills pOrigin even for a walk from none and
    // the two cases could not be told apart afterwards.
    const bool bFromNone = !pOrigin;
    CRefPtr<CBaseControl> pCurrent = pOrigin;
    // Every child is visited at most once before the walk returns to its origin.
    for (int32_t nSteps = 0; pParent && nSteps <= pParent->GetChildCount(); ++nSteps) {
        CRefPtr<CBaseControl> pNext = StepChild(pParent, pCurrent.Get(), bWrap, bForward);
        if (!pNext)
            return nullptr;
        if (!pOrigin) {
            // The first child met becomes the mark that ends a walk from none. With three children
            // and no tab stop it meets 0, 1, 2 and then 0 again, the fourth step, which the loop
            // bound still allows.
            pOrigin = pNext;
        } else if (pNext == pOrigin) {
            // Back where the walk began: a real start is its own answer, a walk from none found no tab stop.
            return bFromNone ? nullptr : pOrigin;
        }
        // Tested after the comparison with the origin, so a real start is returned when the walk
        // comes round to it even if it lacks the style itself.
        if (IsTabStop(pNext.Get()))
            return pNext;
        pCurrent = pNext;
    }
    return nullptr;
}

// The walk must not wrap: the null after the last child is what ends the loop, and with wrapping a
// parent whose tab stops all lack the code would be searched forever. nCode is a bit mask, and a
// button without the tab stop style is not found.
CRefPtr<CBaseControl> FindButtonWithCode(CBaseControl* pParent, int32_t nCode) {
    for (CRefPtr<CBaseControl> pStop = GetNextTabStop(pParent, nullptr, false); pStop;
         pStop = GetNextTabStop(pParent, pStop.Get(), false)) {
        if (pStop->GetDialogCode() & nCode)
            return pStop;
    }
    return nullptr;
}

// The cross penalty of an offset across the key's direction: the upper or left side wins a tie.
int64_t CrossPenalty(int32_t e) { return e < 0 ? 2 * static_cast<int64_t>(-e) : 2 * static_cast<int64_t>(e) + 1; }

// d is the distance in the key's direction, e the offset across it. The factor 65536 makes
// alignment outweigh distance while d stays below it: d 300, e 0 scores 65836 and beats d 10, e
// -3, which scores 393226. The penalty is at least 1, so a valid candidate never scores 0, and 64
// bits are needed because the product soon exceeds 32.
int64_t Score(int32_t d, int32_t e) { return d > 0 ? CrossPenalty(e) * 65536 + d : 0; }

// The half is cut to a whole number: left 3 and right 10 give 6, the same centre as left 2 and
// right 10, so those two count as aligned.
int32_t CentreX(const CIntRect& r) { return (r.left + r.right) / 2; }
int32_t CentreY(const CIntRect& r) { return (r.top + r.bottom) / 2; }

}  // namespace

// A focus centred at (100, 50) and a candidate at (40, 48) give d 60 and e -2, so 4 * 65536 + 60 =
// 262204. Only centres count, so overlapping rectangles can still qualify, while the focus itself
// has d 0 and drops out.
int64_t ScoreLeft(const CIntRect& f, const CIntRect& c) {
    return Score(CentreX(f) - CentreX(c), CentreY(c) - CentreY(f));
}

int64_t ScoreRight(const CIntRect& f, const CIntRect& c) {
    return Score(CentreX(c) - CentreX(f), CentreY(c) - CentreY(f));
}

// y grows downwards, so a candidate above has the smaller centre. The cross offset is horizontal
// here, and the left one wins a tie.
int64_t ScoreUp(const CIntRect& f, const CIntRect& c) {
    return Score(CentreY(f) - CentreY(c), CentreX(c) - CentreX(f));
}

int64_t ScoreDown(const CIntRect& f, const CIntRect& c) {
    return Score(CentreY(c) - CentreY(f), CentreX(c) - CentreX(f));
}

CRefPtr<CBaseControl> GetNextChild(CBaseControl* pParent, CBaseControl* pChild, bool bWrap) {
    return StepChild(pParent, pChild, bWrap, true);
}

CRefPtr<CBaseControl> GetPrevChild(CBaseControl* pParent, CBaseControl* pChild, bool bWrap) {
    return StepChild(pParent, pChild, bWrap, false);
}

CRefPtr<CBaseControl> GetNextTabStop(CBaseControl* pParent, CBaseControl* pStart, bool bWrap) {
    return StepTabStop(pParent, pStart, bWrap, true);
}

CRefPtr<CBaseControl> GetPrevTabStop(CBaseControl* pParent, CBaseControl* pStart, bool bWrap) {
    return StepTabStop(pParent, pStart, bWrap, false);
}

CRefPtr<CBaseControl> FindDefaultButton(CBaseControl* pParent) { return FindButtonWithCode(pParent, 1); }

CRefPtr<CBaseControl> FindCancelButton(CBaseControl* pParent) { return FindButtonWithCode(pParent, 2); }

// Both rectangles are compared as they stand, so pFrom has to share the coordinates of the
// parent's children; CDialog passes its focused direct child.
CRefPtr<CBaseControl> FindNearestTabStop(CBaseControl* pParent, CBaseControl* pFrom, FDirectionScorer scorer) {
    if (!pParent || !pFrom || !scorer)
        return nullptr;
    CRefPtr<CBaseControl> pBest;
    int64_t nBest = 0;
    for (const CRefPtr<CBaseControl>& pChild : pParent->m_Children) {
        if (!IsTabStop(pChild.Get()))
            continue;
        const int64_t nScore = scorer(pFrom->m_rcWindow, pChild->m_rcWindow);
        // nBest starts at 0, below every valid score, so the empty pBest is what lets the first
        // candidate in. The strict comparison keeps the earlier child on a tie.
        if (nScore > 0 && (!pBest || nScore < nBest)) {
            pBest = pChild;
            nBest = nScore;
        }
    }
    return pBest;
}

CRefPtr<CBaseControl> GetGroupFirst(CBaseControl* pChild) {
    CBaseControl* pParent = pChild ? pChild->GetParent() : nullptr;
    const int32_t nIndex = pParent ? pParent->IndexOfChild(pChild) : -1;
    // A control outside any child list forms a group of its own.
    if (nIndex < 0)
        return DialogCounted(pChild);
    // Starts at the child itself, since its own group style opens the group. With the style on
    // children 1 and 4 of six, child 3 belongs to 1 to 3 and child 0 is alone.
    for (int32_t i = nIndex; i >= 0; --i) {
        if (pParent->GetChildAt(i)->m_nStyle & STYLE_GROUP)
            return pParent->GetChildAt(i);
    }
    return pParent->GetChildAt(0);
}

CRefPtr<CBaseControl> GetGroupLast(CBaseControl* pChild) {
    CBaseControl* pParent = pChild ? pChild->GetParent() : nullptr;
    const int32_t nIndex = pParent ? pParent->IndexOfChild(pChild) : -1;
    if (nIndex < 0)
        return DialogCounted(pChild);
    const int32_t nCount = pParent->GetChildCount();
    // Starts one past the child, because its own group style must not end its group. In the same
    // example child 4 finds no further mark and its group runs to child 5.
    for (int32_t i = nIndex + 1; i < nCount; ++i) {
        if (pParent->GetChildAt(i)->m_nStyle & STYLE_GROUP)
            return pParent->GetChildAt(i - 1);
    }
    return pParent->GetChildAt(nCount - 1);
}

void CheckRadioButton(CBaseControl* pButton) {
    CBaseControl* pParent = pButton ? pButton->GetParent() : nullptr;
    // Without siblings there is nothing to clear, so the button is simply checked.
    if (!pParent || pParent->IndexOfChild(pButton) < 0) {
        if (pButton)
            pButton->m_nStyle |= STYLE_CHECKED;
        return;
    }
    const int32_t nFirst = pParent->IndexOfChild(GetGroupFirst(pButton).Get());
    const int32_t nLast = pParent->IndexOfChild(GetGroupLast(pButton).Get());
    // The style is cleared on every sibling in the range, whatever kind of control it is.
    for (int32_t i = nFirst; i >= 0 && i <= nLast; ++i) {
        CBaseControl* pChild = pParent->GetChildAt(i).Get();
        if (pChild == pButton)
            pChild->m_nStyle |= STYLE_CHECKED;
        else
            pChild->m_nStyle &= ~STYLE_CHECKED;
    }
}

ClassTypeNode* CDialog::GetStaticType() {
    // Built on first use; asking for the base's node here constructs that one first, whatever the
    // order of static initialisation.
    static ClassTypeNode s_node{CBaseControl::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CDialog::GetType() const { return GetStaticType(); }

void CDialog::Draw(CPaintContext& context) {
    if (GetPlaceSprite()) {
        Graphics::CDrawContext& dc = context.GetDrawContext();
        if (dc.m_pGraphics)
            dc.m_pGraphics->m_requestedSwitch[Graphics::SWITCH_BLEND] = 1;
        // The object's own place, moved as far as the dialog has moved since it was built from it; the paint
        // origin is in desktop coordinates.
        DrawPlaceSprite(dc, static_cast<float>(m_ptPlaceOffset.x - context.m_state.m_ptOrigin.x),
                        static_cast<float>(m_ptPlaceOffset.y - context.m_state.m_ptOrigin.y));
        // Sent out before the base class paints, so the sprite lies behind the children.
        if (dc.m_pGraphics)
            dc.Flush();
    }
    CBaseControl::Draw(context);
}

// A focus deeper in the tree, such as a child of a child, counts as none: Tab then starts from the
// end of the list and the arrow keys do nothing.
CBaseControl* CDialog::FocusedChild() const {
    CBaseControl* pFocus = m_pDesktop ? m_pDesktop->GetFocus() : nullptr;
    if (!pFocus || !pFocus->IsAlive() || pFocus->GetParent() != this)
        return nullptr;
    return pFocus;
}

void CDialog::FocusTabStop(bool bNext) {
    if (!m_pDesktop)
        return;
    CBaseControl* pFocus = m_pDesktop->GetFocus();
    if (pFocus && !pFocus->IsAlive())
        pFocus = nullptr;
    // With no focus anywhere, Tab leaves things as they are; a focus outside the dialog goes on
    // with a null start.
    if (!pFocus)
        return;
    CBaseControl* pStart = FocusedChild();
    CRefPtr<CBaseControl> pTarget = bNext ? GetNextTabStop(this, pStart, true) : GetPrevTabStop(this, pStart, true);
    m_pDesktop->SetFocus(pTarget.Get());
}

void CDialog::FocusNextTabStop() { FocusTabStop(true); }

void CDialog::FocusPrevTabStop() { FocusTabStop(false); }

void CDialog::PressButton(CBaseControl* pButton, CControlMessage& message) {
    if (!pButton || !m_pDesktop || pButton->IsDisabledInChain() || pButton->IsBlockedInChain())
        return;
    CRefPtr<CBaseControl> pHeld = DialogCounted(pButton);
    // A false result is accepted when the button holds the focus anyway; otherwise the key is not
    // delivered.
    if (!m_pDesktop->SetFocus(pButton) && m_pDesktop->GetFocus() != pButton)
        return;
    // The key came up from the button itself, which has had it already: handing it back would bounce between the
    // two without end.
    if (message.m_pTarget == pButton)
        return;
    // The target is changed in a copy, so the caller's message keeps its own while the button
    // handles the key.
    CControlMessage key = message;
    key.m_pTarget = pButton;
    CControlMessage::Dispatch(key, pHeld);
}

bool CDialog::HandleMessage(CControlMessage& message) {
    switch (message.m_nKind) {
    case CM_CHILDADDED: {
        CBaseControl* pChild = message.m_pControl;
        // Only the first tab stop added gets the focus; later ones find a focused child and leave
        // it there.
        if (m_pDesktop && !FocusedChild() && pChild && pChild->IsAlive() && IsTabStop(pChild))
            m_pDesktop->SetFocus(pChild);
        return true;
    }
    case CM_KEYDOWN:
        switch (message.m_nKey) {
        // The key counts as handled even when no button answers it, so the base class does not see
        // it.
        case kDialogKeyEscape:
        case kDialogKeyEscapeAlt: PressButton(FindCancelButton(this).Get(), message); return true;
        case kDialogKeyEnter: PressButton(FindDefaultButton(this).Get(), message); return true;
        case kKeyTab:
            if (message.m_nModifiers & MOD_SHIFT)
                FocusPrevTabStop();
            else
                FocusNextTabStop();
            return true;
        case kKeyLeft:
        case kKeyRight:
        case kKeyUp:
        case kKeyDown: {
            CBaseControl* pFocus = FocusedChild();
            if (!pFocus)
                return true;
            const FDirectionScorer scorer = message.m_nKey == kKeyLeft    ? ScoreLeft
                                            : message.m_nKey == kKeyRight ? ScoreRight
                                            : message.m_nKey == kKeyUp    ? ScoreUp
                                                                          : ScoreDown;
            // m_pDesktop needs no test here: FocusedChild returns a control only when there is a
            // desktop.
            if (CRefPtr<CBaseControl> pTarget = FindNearestTabStop(this, pFocus, scorer))
                m_pDesktop->SetFocus(pTarget.Get());
            return true;
        }
        default: return CBaseControl::HandleMessage(message);
        }
    case CM_KILLFOCUS:
    case CM_SETFOCUS: return true;
    default: return CBaseControl::HandleMessage(message);
    }
}

}  // namespace Engine::Controls
