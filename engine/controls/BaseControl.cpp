/*
 * Implements the control tree behind the user interface: ownership of children, geometry, style
 * inheritance, hit-testing, message routing and teardown. Create links a control to its desktop
 * manager and parent, lays out its frame, then sends messages that arrive in HandleMessage; that
 * tries the virtual handlers through CallHandler and falls back to DefaultProcessing, which mostly
 * passes the message to the parent. Handlers may change the tree while it is in use, so code that
 * calls them holds counted references, and changes to m_Children first call KeepChildrenForWalks
 * so that running CChildWalk objects keep their order. Drawing order is list order: the last child
 * is topmost.
 */
#include "engine/controls/BaseControl.h"

#include "engine/controls/DesktopManager.h"
#include "engine/core/Exception.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Engine::Controls {

namespace {

// A counted reference to a control that is still alive; null otherwise.
CRefPtr<CBaseControl> Counted(CBaseControl* pControl) {
    return CRefPtr<CBaseControl>(pControl && pControl->IsAlive() ? pControl : nullptr);
}

int32_t RoundHalfUp(float fValue) { return static_cast<int32_t>(std::floor(fValue + 0.5f)); }

}  // namespace

bool CHandlerList::Fire(CBaseControl* pControl, void* pArgs) {
    // One pArgs block is shared by the whole list, so a later handler sees, and can overwrite,
    // what an earlier one wrote there, such as the refuse flag of set focus.
    bool bHandled = false;
    // By index: a handler may subscribe another one while the list fires.
    for (size_t i = 0; i < m_handlers.size(); ++i) {
        // The reference is made anew for each handler: once an earlier handler has ended the
        // control's life, the later ones receive null and must allow for it.
        if (m_handlers[i]->Invoke(Counted(pControl), pArgs))
            bHandled = true;
    }
    return bHandled;
}

ClassTypeNode* CBaseControl::GetStaticType() {
    // A local static is built on first call, so the base class's node is obtained before this one
    // refers to it, whatever order the source files initialise in.
    static ClassTypeNode s_node{CReferenced::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CBaseControl::GetType() const { return GetStaticType(); }

CBaseControl::CBaseControl() { m_Color.Clamp(); }

CBaseControl::~CBaseControl() = default;

// Running walks form a stack through m_pOuter with the newest at its head, which lets a list
// change find them all. The owner must outlive the walk, because the destructor writes to it
// again.
CChildWalk::CChildWalk(CBaseControl& owner) noexcept : m_owner(owner), m_pOuter(owner.m_pChildWalks) {
    owner.m_pChildWalks = this;
}

// Restores the previous head without searching, so walks over one owner must end in the reverse
// order of their start, as local variables do.
CChildWalk::~CChildWalk() { m_owner.m_pChildWalks = m_pOuter; }

CBaseControl* CChildWalk::Next() {
    if (!m_bKept) {
        // The list is as it was: each entry is still listed.
        while (m_nNext < m_owner.m_Children.size()) {
            // The index moves on before the child is returned, so the caller may change the list
            // at once and the next call still continues after this child.
            const CRefPtr<CBaseControl>& pChild = m_owner.m_Children[m_nNext++];
            if (pChild.IsLive())
                return pChild.Get();
        }
        return nullptr;
    }
    while (m_nNext < m_kept.size()) {
        const CRefPtr<CBaseControl>& pChild = m_kept[m_nNext++];
        // The copy holds a reference to children that have since been removed, so being alive is
        // not enough: the current list is asked too. A child that was removed and added back is
        // therefore still returned.
        if (pChild.IsLive() && m_owner.IndexOfChild(pChild.Get()) >= 0)
            return pChild.Get();
    }
    return nullptr;
}

// Must run before the change, since it copies the list as it stands. The walk's m_nNext stays
// valid for the copy: with A, B, C, D and m_nNext at 2, removing A makes the live list B, C, D,
// where index 2 would skip C, while the copy still gives C.
void CBaseControl::KeepChildrenForWalks() {
    for (CChildWalk* pWalk = m_pChildWalks; pWalk; pWalk = pWalk->m_pOuter) {
        // A walk that already has its copy keeps it; copying again at a second change would
        // replace the starting order with a later one and make m_nNext point at the wrong child.
        if (!pWalk->m_bKept) {
            pWalk->m_kept = m_Children;
            pWalk->m_bKept = true;
        }
    }
}

void CBaseControl::SetText(const CString& sText) {
    m_sText = sText;
    // An empty wide string is the mark for "not converted yet", so it has to be cleared before
    // OnTextChanged, whose override may ask for the wide text.
    m_wsText = CWString();
    OnTextChanged();
}

const CWString& CBaseControl::GetWideText() {
    // The second test avoids a pointless conversion for empty text, whose wide form is the empty
    // string already held.
    if (m_wsText.GetLength() == 0 && m_sText.GetLength() != 0)
        m_wsText = Utf8ToWide(m_sText);
    return m_wsText;
}

CRefPtr<CBaseControl> CBaseControl::FindChild(int32_t nID) const {
    for (const CRefPtr<CBaseControl>& pChild : m_Children) {
        if (pChild->m_nID == nID)
            return pChild;
    }
    return nullptr;
}

// For callers that cannot go on without the child; those that can should use FindChild and test
// for null.
CRefPtr<CBaseControl> CBaseControl::GetChildByID(int32_t nID) const {
    CRefPtr<CBaseControl> pChild = FindChild(nID);
    if (!pChild)
        throw CException("Controls::CBaseControl::GetChildByID(...) : FAILED : Can't find child by id '%d'", nID);
    return pChild;
}

void CBaseControl::AddChild(CBaseControl* pChild) {
    // Refusing null keeps the rule that list entries can be dereferenced unchecked, as FindChild,
    // HasVisibleChild and ChildFromPoint do.
    if (!pChild)
        return;
    KeepChildrenForWalks();
    // Only the list changes here: the child's m_pParent is not set, which Create does itself, and
    // a child already listed gets a second entry.
    m_Children.emplace_back(pChild);
}

// Takes out the first matching entry only and leaves the child's m_pParent as it is; a control
// that is not listed is ignored.
void CBaseControl::RemoveChild(CBaseControl* pChild) {
    const int32_t nIndex = IndexOfChild(pChild);
    if (nIndex < 0)
        return;
    // Out of the list first: releasing the entry may destroy the child, whose destruction must see a consistent
    // list.
    KeepChildrenForWalks();
    CRefPtr<CBaseControl> pHeld = std::move(m_Children[static_cast<size_t>(nIndex)]);
    m_Children.erase(m_Children.begin() + nIndex);
}

int32_t CBaseControl::IndexOfChild(const CBaseControl* pChild) const {
    for (size_t i = 0; i < m_Children.size(); ++i) {
        if (m_Children[i].Get() == pChild)
            return static_cast<int32_t>(i);
    }
    return -1;
}

CBaseControl* CBaseControl::GetParent() const {
    // The cast relies on m_pParent only ever being given a CBaseControl, as Create does, since the
    // member is typed as the base class.
    return m_pParent.IsLive() ? static_cast<CBaseControl*>(m_pParent.Get()) : nullptr;
}

bool CBaseControl::HasVisibleChild() const {
    return std::any_of(m_Children.begin(), m_Children.end(),
                       [](const CRefPtr<CBaseControl>& p) { return (p->m_nStyle & STYLE_VISIBLE) != 0; });
}

// Climbs through every live ancestor, whether or not the links are child-style, and returns null
// when none has a live font.
CRefPtr<Graphics::CFont> CBaseControl::GetFont() const {
    if (m_pFont.IsLive())
        return m_pFont;
    if (const CBaseControl* pParent = GetParent())
        return pParent->GetFont();
    return nullptr;
}

// Passing null removes the own font, so GetFont falls back to the ancestors; with bRecursive that
// makes the whole subtree inherit again.
void CBaseControl::SetFontRecursive(Graphics::CFont* pFont, bool bRecursive) {
    if (bRecursive) {
        // The copy keeps the children alive and the loop valid independently of m_Children.
        const std::vector<CRefPtr<CBaseControl>> children = m_Children;
        for (const CRefPtr<CBaseControl>& pChild : children)
            pChild->SetFontRecursive(pFont, true);
    }
    m_pFont = pFont;
}

// Unlike HasStyleInChain, the ancestor check does not stop at a window without STYLE_CHILD: a
// hidden owner above it hides this control as well.
bool CBaseControl::IsShownInChain(bool bCheckAncestors) const {
    if (!(m_nStyle & STYLE_VISIBLE))
        return false;
    if (!bCheckAncestors)
        return true;
    for (const CBaseControl* pParent = GetParent(); pParent; pParent = pParent->GetParent()) {
        if (!(pParent->m_nStyle & STYLE_VISIBLE))
            return false;
    }
    return true;
}

bool CBaseControl::HasStyleInChain(uint32_t nBit) const {
    if (m_nStyle & nBit)
        return true;
    const CBaseControl* pParent = GetParent();
    if (!pParent)
        return false;
    // The climb goes on only while the parent is itself child-style; the first parent without
    // STYLE_CHILD is tested below and ends it. For C in B (child-style) in A (not child-style) in
    // D, a bit on C, B or A counts for C, but one on D does not.
    if (pParent->m_nStyle & STYLE_CHILD)
        return pParent->HasStyleInChain(nBit);
    return (pParent->m_nStyle & nBit) != 0;
}

bool CBaseControl::IsBlockedInChain() const { return HasStyleInChain(STYLE_INPUT_BLOCKED); }

bool CBaseControl::IsDisabledInChain() const { return HasStyleInChain(STYLE_DISABLED); }

bool CBaseControl::IsSelfOrDescendantOf(const CBaseControl* pOther) const {
    // Null stands for "no restriction", so a caller can pass an optional root without testing it
    // first.
    if (!pOther)
        return true;
    for (const CBaseControl* pControl = this; pControl; pControl = pControl->GetParent()) {
        if (pControl == pOther)
            return true;
    }
    return false;
}

void CBaseControl::MoveWindow(int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom) {
    // Adds up the movement since creation, so it must be computed before m_rcWindow is
    // overwritten. Moving the left edge from 10 to 25 adds 15.
    m_ptPlaceOffset.x += nLeft - m_rcWindow.left;
    m_ptPlaceOffset.y += nTop - m_rcWindow.top;
    // The client rectangle starts at 0, 0, so its right and bottom are its width and height. They
    // are saved to compare afterwards, and a pure move therefore does not call OnSize.
    const int32_t nOldWidth = m_rcClient.right;
    const int32_t nOldHeight = m_rcClient.bottom;
    m_rcWindow = {nLeft, nTop, nRight, nBottom};
    Geometry::CIntRect client = m_rcWindow;
    WindowToClientRect(client);
    m_rcClient = {0, 0, client.right - client.left, client.bottom - client.top};
    if (m_rcClient.right != nOldWidth || m_rcClient.bottom != nOldHeight)
        OnSize(m_rcClient.right, m_rcClient.bottom);
}

// Sums positions up to the first window without STYLE_CHILD, whose own position already counts as
// a desktop position. A child at 10, 10 in a top-level window at 100, 50 with client origin 3, 23
// comes out at 113, 83.
Geometry::CIntRect CBaseControl::GetScreenOffset() const {
    int32_t x = 0;
    int32_t y = 0;
    const CBaseControl* pControl = this;
    while (pControl) {
        x += pControl->m_rcWindow.left;
        y += pControl->m_rcWindow.top;
        if (!(pControl->m_nStyle & STYLE_CHILD)) {
            // The top window's client origin is added only when the query began at a child:
            // children are placed relative to the client area, whereas the window's own rectangle
            // includes its frame.
            if (m_nStyle & STYLE_CHILD) {
                x += pControl->m_ptClientOrigin.x;
                y += pControl->m_ptClientOrigin.y;
            }
            break;
        }
        const CBaseControl* pParent = pControl->GetParent();
        // Covers child-style parents only; the origin of a parent without STYLE_CHILD is added in
        // the branch above on the next round, so no origin counts twice.
        if (pParent && (pParent->m_nStyle & STYLE_CHILD)) {
            x += pParent->m_ptClientOrigin.x;
            y += pParent->m_ptClientOrigin.y;
        }
        pControl = pParent;
    }
    return {x, y, x + (m_rcWindow.right - m_rcWindow.left), y + (m_rcWindow.bottom - m_rcWindow.top)};
}

// Measures the frame by growing a copy through the virtual AdjustWindowRect and mirrors the growth
// inwards, so overrides with another frame are followed. With a one-pixel border, 0 to 100 grows
// to -1 to 101 and the result is 1 to 99.
void CBaseControl::WindowToClientRect(Geometry::CIntRect& rect) {
    Geometry::CIntRect grown = rect;
    AdjustWindowRect(&grown);
    rect.left += rect.left - grown.left;
    rect.top += rect.top - grown.top;
    rect.right -= grown.right - rect.right;
    rect.bottom -= grown.bottom - rect.bottom;
}

CBaseControl* CBaseControl::ChildFromPoint(int32_t x, int32_t y) {
    if (!IsShownInChain(true))
        return nullptr;
    // Runs backwards because the last child is drawn on top and must be hit first.
    for (size_t i = m_Children.size(); i-- > 0;) {
        CBaseControl* pChild = m_Children[i].Get();
        // These children may lie outside this control's rectangle, so the search descends into
        // them without a test; the others are skipped with their subtree when the point misses
        // them.
        const bool bDirect = !(pChild->m_nStyle & STYLE_CHILD) || (pChild->m_nStyle & STYLE_HIT_CHILDREN_ANYWHERE);
        if (!bDirect && !Geometry::PointInRect(pChild->GetScreenOffset(), {x, y}))
            continue;
        if (CBaseControl* pHit = pChild->ChildFromPoint(x, y))
            return pHit;
    }
    // Tested after the children, so only the control itself lets the point through. Returning null
    // makes the parent's loop go on to the siblings beneath, and then to the parent itself.
    if (m_nStyle & STYLE_TRANSPARENT)
        return nullptr;
    const Geometry::CIntRect screen = GetScreenOffset();
    if (!Geometry::PointInRect(screen, {x, y}))
        return nullptr;
    if (HitTestClient(x - screen.left, y - screen.top) == 1)
        return nullptr;
    return this;
}

// A hidden control takes the flags itself, but its subtree keeps the values of an earlier pass.
void CBaseControl::SetPaintFlags(bool bPaintSelf) {
    m_bPaintSelf = bPaintSelf;
    m_bSkipDraw = false;
    if (!(m_nStyle & STYLE_VISIBLE))
        return;
    for (const CRefPtr<CBaseControl>& pChild : m_Children)
        pChild->SetPaintFlags(bPaintSelf);
}

// DestroyStep tears down the subtree and clears m_pParent, so the parent is fetched beforehand.
// The held self reference keeps m_pDesktop readable afterwards. One flag is passed through the
// whole recursion, so focus moves at most once, after the teardown, to the parent or to null
// without a live one.
void CBaseControl::Destroy() {
    CRefPtr<CBaseControl> pSelf = Counted(this);
    CRefPtr<CBaseControl> pParent = Counted(GetParent());
    bool bFocusWasInside = false;
    DestroyStep(bFocusWasInside);
    if (bFocusWasInside && m_pDesktop)
        m_pDesktop->SetFocus(pParent.Get());
}

void CBaseControl::DestroyStep(bool& bFocusWasInside) {
    CRefPtr<CBaseControl> pSelf = Counted(this);
    CControlMessage message{};
    message.m_nKind = CM_DESTROY;
    message.m_pTarget = this;
    // Sent first, while parent, children, style and font are still in place for the handlers to
    // use.
    CControlMessage::Dispatch(message, pSelf);
    m_pFont.Reset();
    if (m_pDesktop)
        m_pDesktop->ForgetControl(this, bFocusWasInside);
    // A child whose own step left it listed (a handler added it back) is taken out here, so the loop ends.
    while (!m_Children.empty()) {
        // Normally the child's step removes it from this list through RemoveChild, so each round
        // takes the new front: A, B becomes B, then empty. The reference keeps the child alive for
        // the comparison after its step.
        CRefPtr<CBaseControl> pChild = m_Children.front();
        pChild->DestroyStep(bFocusWasInside);
        if (!m_Children.empty() && m_Children.front() == pChild) {
            KeepChildrenForWalks();
            m_Children.erase(m_Children.begin());
        }
    }
    if (CRefPtr<CBaseControl> pParent = Counted(GetParent()))
        pParent->RemoveChild(this);
    KeepChildrenForWalks();
    m_Children.clear();
    m_pParent.Reset();
    // Without STYLE_VISIBLE, a destroyed control that someone still references is neither shown
    // nor hit.
    m_nStyle = 0;
}

bool CBaseControl::HasFocus() const { return m_pDesktop && m_pDesktop->GetFocus() == this; }

bool CBaseControl::IsHovered() const { return m_pDesktop && m_pDesktop->GetHover() == this; }

bool CBaseControl::SetFocus() { return m_pDesktop && m_pDesktop->SetFocus(this); }

void CBaseControl::SetCapture() {
    if (m_pDesktop)
        m_pDesktop->SetCapture(this, false);
}

void CBaseControl::ReleaseCapture() {
    if (m_pDesktop)
        m_pDesktop->SetCapture(nullptr, false);
}

void CBaseControl::ApplyStyleWords(const SStyleWord* pWords, size_t nCount) {
    if (!m_pPlaceObject)
        return;
    for (size_t i = 0; i < nCount; ++i) {
        if (!m_pPlaceObject->HasProperty(pWords[i].sWord))
            continue;
        if (m_pPlaceObject->GetBoolProperty(pWords[i].sWord))
            m_nStyle |= pWords[i].nBit;
        else
            m_nStyle &= ~pWords[i].nBit;
    }
}

// Create has already stored the caller's style, so a word set to false takes away a bit the caller
// passed, while a missing word leaves it. An override can call ApplyStyleWords with its own table
// for further words.
void CBaseControl::ParseStyle() {
    if (!m_pPlaceObject)
        return;
    static const SStyleWord s_words[] = {
        {"visible", STYLE_VISIBLE},     {"child", STYLE_CHILD},       {"checked", STYLE_CHECKED},
        {"tabstop", STYLE_TABSTOP},     {"group", STYLE_GROUP},       {"disabled", STYLE_DISABLED},
        {"border", STYLE_BORDER},       {"dlgframe", STYLE_DLGFRAME}, {"caption", STYLE_CAPTION},
        {"thickframe", STYLE_THICKFRAME}, {"clientedge", STYLE_CLIENTEDGE},
    };
    ApplyStyleWords(s_words, std::size(s_words));
    if (m_pPlaceObject->HasProperty("no_clip"))
        m_bNoClip = m_pPlaceObject->GetBoolProperty("no_clip");
}

bool CBaseControl::OnSetCursor() { return m_handlers[HANDLERS_SETCURSOR].Fire(this, nullptr); }

bool CBaseControl::OnSetFocus(bool* pRefuse) { return m_handlers[HANDLERS_SETFOCUS].Fire(this, pRefuse); }

bool CBaseControl::FireMouse(int32_t nList, int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode) {
    // The block lives on the stack for this one firing, so a handler must copy what it wants to
    // keep.
    CMouseEventArgs args{x, y, nModifiers, nHitCode};
    return m_handlers[nList].Fire(this, &args);
}

// The mouse operations from here on each fire their own list. An override that does not call its
// base version keeps that list's subscribers from being called, unless it fires the list itself.
bool CBaseControl::OnLButtonDown(int32_t x, int32_t y, int32_t m, int32_t h) { return FireMouse(HANDLERS_LBUTTONDOWN, x, y, m, h); }
bool CBaseControl::OnRButtonDown(int32_t x, int32_t y, int32_t m, int32_t h) { return FireMouse(HANDLERS_RBUTTONDOWN, x, y, m, h); }
bool CBaseControl::OnMButtonDown(int32_t x, int32_t y, int32_t m, int32_t h) { return FireMouse(HANDLERS_MBUTTONDOWN, x, y, m, h); }
bool CBaseControl::OnLButtonUp(int32_t x, int32_t y, int32_t m, int32_t h) { return FireMouse(HANDLERS_LBUTTONUP, x, y, m, h); }
bool CBaseControl::OnRButtonUp(int32_t x, int32_t y, int32_t m, int32_t h) { return FireMouse(HANDLERS_RBUTTONUP, x, y, m, h); }
bool CBaseControl::OnMButtonUp(int32_t x, int32_t y, int32_t m, int32_t h) { return FireMouse(HANDLERS_MBUTTONUP, x, y, m, h); }
bool CBaseControl::OnNcLButtonDown(int32_t x, int32_t y, int32_t m, int32_t h) { return FireMouse(HANDLERS_NCLBUTTONDOWN, x, y, m, h); }
bool CBaseControl::OnNcRButtonDown(int32_t x, int32_t y, int32_t m, int32_t h) { return FireMouse(HANDLERS_NCRBUTTONDOWN, x, y, m, h); }
bool CBaseControl::OnNcMButtonDown(int32_t x, int32_t y, int32_t m, int32_t h) { return FireMouse(HANDLERS_NCMBUTTONDOWN, x, y, m, h); }
bool CBaseControl::OnNcLButtonUp(int32_t x, int32_t y, int32_t m, int32_t h) { return FireMouse(HANDLERS_NCLBUTTONUP, x, y, m, h); }
bool CBaseControl::OnNcRButtonUp(int32_t x, int32_t y, int32_t m, int32_t h) { return FireMouse(HANDLERS_NCRBUTTONUP, x, y, m, h); }
bool CBaseControl::OnNcMButtonUp(int32_t x, int32_t y, int32_t m, int32_t h) { return FireMouse(HANDLERS_NCMBUTTONUP, x, y, m, h); }
bool CBaseControl::OnMouseMove(int32_t x, int32_t y, int32_t m, int32_t h) { return FireMouse(HANDLERS_MOUSEMOVE, x, y, m, h); }
bool CBaseControl::OnNcMouseMove(int32_t x, int32_t y, int32_t m, int32_t h) { return FireMouse(HANDLERS_NCMOUSEMOVE, x, y, m, h); }

void CBaseControl::Create(CDesktopManager* pDesktop, CRefPtr<CBaseControl> pParent, int32_t x, int32_t y,
                          int32_t nWidth, int32_t nHeight, const CString& sText, uint32_t nStyle, int32_t nID) {
    // AdjustWindowRect below reads both the style and, for the caption height, the desktop
    // manager, so these two are set before the frame is measured.
    m_pDesktop = pDesktop;
    m_nStyle = nStyle;
    Geometry::CIntRect insets{0, 0, 0, 0};
    // Growing an empty rectangle yields the frame's thickness, negative at left and top. With
    // sides of 3 and a top of 23, the insets are -3, -23, 3, 3: the client origin becomes 3, 23
    // and a window of 100 by 80 gets a client area of 94 by 54.
    AdjustWindowRect(&insets);
    m_ptClientOrigin = {-insets.left, -insets.top};
    m_rcClient = {0, 0, nWidth + insets.left - insets.right, nHeight + insets.top - insets.bottom};
    m_rcWindow = {x, y, x + nWidth, y + nHeight};
    m_pParent = pParent;
    m_sText = sText;
    m_wsText = CWString();
    m_nID = nID;
    m_pFont.Reset();
    m_rcCaret = {0, 0, 0, 0};
    const bool bParentAlive = pParent.IsLive();
    if (bParentAlive)
        pParent->AddChild(this);
    // Runs once the control is linked and measured, so inner children can use its client size and
    // parent, and before CM_CREATE, so that handlers find them in place.
    CreateChildControls();
    CControlMessage create{};
    create.m_nKind = CM_CREATE;
    create.m_pTarget = this;
    CControlMessage::Dispatch(create, Counted(this));
    // The CM_CREATE handlers may have ended the parent's life, so it is checked again before being
    // told; the control itself is passed as null if it did not survive.
    if (bParentAlive && pParent.IsLive()) {
        CControlMessage added{};
        added.m_nKind = CM_CHILDADDED;
        added.m_pControl = IsAlive() ? this : nullptr;
        added.m_pTarget = pParent.Get();
        CControlMessage::Dispatch(added, pParent);
    }
}

// With position 100, size 40, scale 2 and pivot 0.5, the width is 80 and the left edge 100 - 40 =
// 60. The size is rounded apart from the position, so an object keeps the same pixel size wherever
// it stands.
Geometry::CIntRect CBaseControl::PlaceObjectRect(const PlaceSDK::CPlaceObject& object) {
    const PlaceSDK::CPlaceTransform& transform = object.GetTransform();
    const float fWidth = transform.size.x * transform.scale.x;
    const float fHeight = transform.size.y * transform.scale.y;
    const float fX = transform.position.x - fWidth * transform.pivot.x;
    const float fY = transform.position.y - fHeight * transform.pivot.y;
    const int32_t x = RoundHalfUp(fX);
    const int32_t y = RoundHalfUp(fY);
    return {x, y, x + RoundHalfUp(fWidth), y + RoundHalfUp(fHeight)};
}

PlaceSDK::CPlaceSpriteObject* CBaseControl::GetPlaceSprite() const {
    if (!m_pPlaceObject || m_pPlaceObject->GetRegionType() != PlaceSDK::CPlaceObject::REGION_SPRITE ||
        !m_pPlaceObject->HasSprite())
        return nullptr;
    return DynamicCast<PlaceSDK::CPlaceSpriteObject>(m_pPlaceObject);
}

void CBaseControl::DrawPlaceSprite(Graphics::CDrawContext& context, float x, float y) const {
    PlaceSDK::CPlaceSpriteObject* pSprite = GetPlaceSprite();
    if (pSprite && pSprite->GetInstance())
        pSprite->GetInstance()->Draw(context, x, y, true, 1.0f);
}

void CBaseControl::DrawPlaceSpriteAtClient(Graphics::CDrawContext& context) const {
    if (!m_pPlaceObject)
        return;
    // The control stands where the object's whole-pixel rectangle was, so this keeps the object's own fraction of a
    // pixel and moves it with the control.
    const Geometry::CIntRect rect = PlaceObjectRect(*m_pPlaceObject);
    // An unpivoted object at 10.3 has a rounded left of 10, so it is drawn shifted by -10 and
    // lands at 0.3.
    DrawPlaceSprite(context, static_cast<float>(-rect.left), static_cast<float>(-rect.top));
}

void CBaseControl::CreateFromPlaceObject(CDesktopManager* pDesktop, CRefPtr<CBaseControl> pParent,
                                         PlaceSDK::CPlaceObject* pObject, PlaceSDK::CPlaceObject* pReference,
                                         const CString& sText, uint32_t nStyle, int32_t nID) {
    m_pDesktop = pDesktop;
    Geometry::CIntRect rect;
    if (pObject)
        rect = PlaceObjectRect(*pObject);
    // Set before Create so that CreateChildControls and the creation handlers can already read it.
    // The pointer is not counted, and later drawing uses it, so the place object must outlive its
    // use here.
    m_pPlaceObject = pObject;
    int32_t x = rect.left;
    int32_t y = rect.top;
    // Both rectangles are in the same place coordinates, so the difference is the position inside
    // the reference: an object at 300, 200 with a reference at 250, 180 goes to 50, 20.
    if (pReference) {
        const Geometry::CIntRect reference = PlaceObjectRect(*pReference);
        x -= reference.left;
        y -= reference.top;
    }
    Create(pDesktop, std::move(pParent), x, y, rect.right - rect.left, rect.bottom - rect.top, sText, nStyle, nID);
    // Has to follow Create, which assigns m_nStyle and would wipe out the bits set from the
    // object's words. Handlers run during Create therefore still see the style as passed in.
    ParseStyle();
}

void CBaseControl::AdjustWindowRect(Geometry::CIntRect* pRect) {
    if (!pRect)
        return;
    // Frame styles add up: border and dialog frame together give 1 + 2 = 3 pixels a side, and a
    // caption adds its height to the top only.
    int32_t nSide = 0;
    if (m_nStyle & STYLE_BORDER)
        nSide += 1;
    if (m_nStyle & STYLE_CLIENTEDGE)
        nSide += 2;
    if (m_nStyle & STYLE_DLGFRAME)
        nSide += 2;
    if (m_nStyle & STYLE_THICKFRAME)
        nSide += 1;
    int32_t nTop = nSide;
    if (m_nStyle & STYLE_CAPTION)
        nTop += m_pDesktop ? m_pDesktop->GetMetric(CDesktopManager::METRIC_CAPTION_HEIGHT)
                           : CDesktopManager::kDefaultCaptionHeight;
    pRect->left -= nSide;
    pRect->top -= nTop;
    pRect->right += nSide;
    pRect->bottom += nSide;
}

bool CBaseControl::HandleMessage(CControlMessage& message) {
    // Set focus is kept apart because its result means acceptance. A handler answering true
    // decides alone: false is returned if it set the flag, and the default caret change is skipped
    // either way. If no handler answers true, the flag is ignored and the focus accepted.
    if (message.m_nKind == CM_SETFOCUS) {
        bool bRefuse = false;
        if (OnSetFocus(&bRefuse))
            return !bRefuse;
        return DefaultProcessing(message);
    }
    if (CallHandler(message))
        return true;
    return DefaultProcessing(message);
}

bool CBaseControl::CallHandler(CControlMessage& m) {
    const int32_t x = m.m_nX;
    const int32_t y = m.m_nY;
    const int32_t mods = m.m_nModifiers;
    const int32_t hit = m.m_nHitCode;
    switch (m.m_nKind) {
    case CM_COMMAND: return OnCommand(m.m_nCommandID, m.m_nCommandCode);
    case CM_CREATE: return OnCreate();
    case CM_DESTROY: return OnDestroy();
    case CM_CHILDADDED: return OnChildAdded(Counted(m.m_pControl));
    case CM_MOUSEMOVE: return OnMouseMove(x, y, mods, hit);
    case CM_NCMOUSEMOVE: return OnNcMouseMove(x, y, mods, hit);
    case CM_MOUSEENTER: return OnMouseEnter();
    case CM_MOUSELEAVE: return OnMouseLeave();
    case CM_LBUTTONDOWN: return OnLButtonDown(x, y, mods, hit);
    case CM_LBUTTONUP: return OnLButtonUp(x, y, mods, hit);
    case CM_RBUTTONDOWN: return OnRButtonDown(x, y, mods, hit);
    case CM_RBUTTONUP: return OnRButtonUp(x, y, mods, hit);
    case CM_MBUTTONDOWN: return OnMButtonDown(x, y, mods, hit);
    case CM_MBUTTONUP: return OnMButtonUp(x, y, mods, hit);
    case CM_NCLBUTTONDOWN: return OnNcLButtonDown(x, y, mods, hit);
    case CM_NCLBUTTONUP: return OnNcLButtonUp(x, y, mods, hit);
    case CM_NCRBUTTONDOWN: return OnNcRButtonDown(x, y, mods, hit);
    case CM_NCRBUTTONUP: return OnNcRButtonUp(x, y, mods, hit);
    case CM_NCMBUTTONDOWN: return OnNcMButtonDown(x, y, mods, hit);
    case CM_NCMBUTTONUP: return OnNcMButtonUp(x, y, mods, hit);
    case CM_KEYDOWN: return OnKeyDown(m.m_nKey, mods);
    case CM_KEYUP: return OnKeyUp(m.m_nKey, mods);
    case CM_CHAR:
        // Codes 3, 22 and 24 are the control characters of Ctrl+C, Ctrl+V and Ctrl+X. They go to
        // the clipboard operations and do not reach OnChar, even when those answer false.
        switch (m.m_nChar) {
        case 3: return OnCopy();
        case 22: return OnPaste();
        case 24: return OnCut();
        default: return OnChar(m.m_nChar, mods);
        }
    case CM_CAPTURERELEASED: return OnCaptureReleased();
    case CM_CAPTUREGAINED: return OnCaptureGained(Counted(m.m_pControl));
    case CM_CAPTURECANCELLED: return OnCaptureCancelled();
    case CM_KILLFOCUS: return OnKillFocus(Counted(m.m_pControl));
    case CM_SETCURSOR: return OnSetCursor();
    // Kinds without a case, such as CM_TRACK and CM_NOTIFY, count as unhandled and go to the
    // default processing; a class that wants them overrides HandleMessage.
    default: return false;
    }
}

bool CBaseControl::DefaultProcessing(CControlMessage& message) {
    switch (message.m_nKind) {
    case CM_TRACK: return TrackFrame(message);
    // Breaks rather than returns, so the press still climbs to the parent unless this control
    // holds the capture by then.
    case CM_NCLBUTTONDOWN: BeginFrameDrag(message); break;
    case CM_NOTIFY:
        if (CRefPtr<CBaseControl> pParent = Counted(GetParent()))
            return pParent->HandleMessage(message);
        break;
    case CM_CAPTUREGAINED: return true;
    // Focus changes end here instead of bubbling, so an ancestor does not react to them as if they
    // were its own.
    case CM_KILLFOCUS:
        if (m_pDesktop)
            m_pDesktop->SetCaretOwner(nullptr);
        return true;
    case CM_SETFOCUS:
        if (m_pDesktop)
            m_pDesktop->SetCaretOwner(this);
        return true;
    default: break;
    }
    // While this control has the capture, unhandled messages stop at it and its ancestors do not
    // see them.
    if (m_pDesktop && m_pDesktop->GetCapture() == this)
        return true;
    // The same message goes up unchanged, so an ancestor's handler gets the coordinates and target
    // set for the original receiver. The topmost control answers true, so true does not prove that
    // a handler took the message.
    if (CRefPtr<CBaseControl> pParent = Counted(GetParent()))
        return pParent->HandleMessage(message);
    return true;
}

void BringToFrontInList(CBaseControl* pParent, CBaseControl* pChild) {
    const int32_t nIndex = pParent ? pParent->IndexOfChild(pChild) : -1;
    if (nIndex < 0)
        throw CException("Can't find child with ID = %d", pChild ? pChild->m_nID : 0);
    pParent->KeepChildrenForWalks();
    auto first = pParent->m_Children.begin() + nIndex;
    // Rotating moves the child to the end in one step and keeps the others in order: A, B, C, D
    // with B chosen becomes A, C, D, B. The entry stays in the list, so no removal or creation
    // messages are involved.
    std::rotate(first, first + 1, pParent->m_Children.end());
}

}  // namespace Engine::Controls
