#pragma once
// The base of every control: its place in the counted control tree, window and client rectangles, text, style,
// id, font, colour, caret, the place object it was built from and its event handler lists. Its virtual operations
// are the whole extension surface of the library.

#include "engine/controls/ControlMessage.h"
#include "engine/core/Color.h"
#include "engine/core/Point.h"
#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/graphics/Font.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace PlaceSDK {
class CPlaceObject;
class CPlaceSpriteObject;
}  // namespace PlaceSDK

namespace Engine::Graphics {
class CDrawContext;
}

namespace Engine::Controls {

class CBaseControl;
class CDesktopManager;
class CPaintContext;

// Style bits of CBaseControl::m_nStyle.
enum EControlStyle : uint32_t {
    STYLE_CHILD = 0x40000000,
    STYLE_VISIBLE = 0x20000000,
    STYLE_CHECKED = 0x10000000,
    STYLE_TABSTOP = 0x8000000,
    STYLE_GROUP = 0x4000000,
    STYLE_DISABLED = 0x2000000,
    // Hit-testing descends into the child without testing its own rectangle first.
    STYLE_HIT_CHILDREN_ANYWHERE = 0x1000000,
    STYLE_BORDER = 0x800000,
    STYLE_CLIENTEDGE = 0x400000,
    STYLE_CAPTION = 0x200000,
    STYLE_CAPTION_BUTTONS = 0x100000,
    STYLE_DLGFRAME = 0x80000,
    STYLE_THICKFRAME = 0x40000,
    // Input blocked for the control and the children reached through child-style links.
    STYLE_INPUT_BLOCKED = 0x20000,
    // The control itself is never hit; its children still are.
    STYLE_TRANSPARENT = 0x10000,
    STYLE_CLASS_BITS = 0x3F,
};

// Frame hit codes of HitTestFrame.
enum EHitCode : int32_t {
    HIT_CLIENT = 1,
    HIT_CAPTION = 2,
    HIT_CLOSE = 3,
    HIT_BUTTON2 = 4,
    HIT_BUTTON3 = 5,
    HIT_LEFT = 13,
    HIT_RIGHT = 14,
    HIT_TOP = 15,
    HIT_TOPLEFT = 16,
    HIT_TOPRIGHT = 17,
    HIT_BOTTOM = 18,
    HIT_BOTTOMLEFT = 19,
    HIT_BOTTOMRIGHT = 20,
};

// The argument block of the mouse handler lists.
struct CMouseEventArgs {
    int32_t m_nX;
    int32_t m_nY;
    int32_t m_nModifiers;
    int32_t m_nHitCode;
};

// A subscriber to one of a control's events.
class IControlHandler {
public:
    // Handles the event of the control with its argument block (none for set cursor, the refuse flag's address
    // for set focus, CMouseEventArgs for the mouse events); true when handled.
    virtual bool Invoke(CRefPtr<CBaseControl> pControl, void* pArgs) = 0;
    virtual ~IControlHandler() = default;
};

// The handlers of one event, owned.
class CHandlerList {
public:
    void Add(std::unique_ptr<IControlHandler> pHandler) { m_handlers.push_back(std::move(pHandler)); }
    bool IsEmpty() const { return m_handlers.empty(); }
    // Calls every handler in order, even after one handled the event; true when at least one did.
    bool Fire(CBaseControl* pControl, void* pArgs);

private:
    std::vector<std::unique_ptr<IControlHandler>> m_handlers;
};

// Indices of CBaseControl::m_handlers.
enum EHandlerList : int32_t {
    HANDLERS_SETFOCUS,
    HANDLERS_SETCURSOR,
    HANDLERS_LBUTTONDOWN,
    HANDLERS_RBUTTONDOWN,
    HANDLERS_MBUTTONDOWN,
    HANDLERS_LBUTTONUP,
    HANDLERS_RBUTTONUP,
    HANDLERS_MBUTTONUP,
    HANDLERS_NCLBUTTONDOWN,
    HANDLERS_NCRBUTTONDOWN,
    HANDLERS_NCMBUTTONDOWN,
    HANDLERS_NCLBUTTONUP,
    HANDLERS_NCRBUTTONUP,
    HANDLERS_NCMBUTTONUP,
    HANDLERS_MOUSEMOVE,
    HANDLERS_NCMOUSEMOVE,
    HANDLERS_COUNT,
};

// A walk over a control's children as the list was when the walk began, for code whose handlers may add, remove or
// reorder children meanwhile: children added are not reached, children that died or left are skipped, the rest come
// in their first order. While the list stays as it was the walk reads it in place; the list's first change during
// the walk keeps a copy of it as it was for the rest of the walk.
class CChildWalk {
public:
    explicit CChildWalk(CBaseControl& owner) noexcept;
    ~CChildWalk();
    CChildWalk(const CChildWalk&) = delete;
    CChildWalk& operator=(const CChildWalk&) = delete;

    // The next child still listed and alive, or null at the end. The walk keeps it alive until the walk ends.
    CBaseControl* Next();

private:
    friend class CBaseControl;

    CBaseControl& m_owner;
    // The owner's walk begun before this one, still running.
    CChildWalk* m_pOuter;
    std::vector<CRefPtr<CBaseControl>> m_kept;
    bool m_bKept = false;
    size_t m_nNext = 0;
};

class CBaseControl : public CReferenced {
public:
    CBaseControl();
    ~CBaseControl() override;

    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    // Text: setting it (even to the same text) drops the UTF-16 copy and calls OnTextChanged.
    void SetText(const CString& sText);
    const CString& GetText() const { return m_sText; }
    // The UTF-16 text, converted on first need and kept until the text changes.
    const CWString& GetWideText();

    // Children.
    int32_t GetChildCount() const { return static_cast<int32_t>(m_Children.size()); }
    CRefPtr<CBaseControl> GetChildAt(int32_t nIndex) const { return m_Children[static_cast<size_t>(nIndex)]; }
    // The first direct child with the id; null when none.
    CRefPtr<CBaseControl> FindChild(int32_t nID) const;
    // As FindChild, but throws when no child has the id.
    CRefPtr<CBaseControl> GetChildByID(int32_t nID) const;
    void AddChild(CBaseControl* pChild);
    void RemoveChild(CBaseControl* pChild);
    int32_t IndexOfChild(const CBaseControl* pChild) const;
    bool HasVisibleChild() const;
    // The parent while it is alive, else null.
    CBaseControl* GetParent() const;

    // Font: the own font while set, else the nearest ancestor's.
    CRefPtr<Graphics::CFont> GetFont() const;
    // Replaces the own font; with bRecursive the children's first, recursively.
    void SetFontRecursive(Graphics::CFont* pFont, bool bRecursive);

    // False without the visible bit; with bCheckAncestors also when an ancestor lacks it.
    bool IsShownInChain(bool bCheckAncestors) const;
    bool IsBlockedInChain() const;
    // The disabled bit on the control or on an ancestor reached the way IsBlockedInChain reaches it (through
    // child-style links up to the top-level window): a disabled window takes no input for its children either.
    bool IsDisabledInChain() const;
    // True for null, for this control and for its ancestors.
    bool IsSelfOrDescendantOf(const CBaseControl* pOther) const;

    // Moves and sizes the window; the client size follows the frame, OnSize reports a changed client size.
    void MoveWindow(int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom);
    // The window rectangle in desktop coordinates.
    Geometry::CIntRect GetScreenOffset() const;
    // Moves each edge of the rectangle inwards by what the frame adds around it.
    void WindowToClientRect(Geometry::CIntRect& rect);
    // The visible control at a desktop point, searched from the topmost child down; null when none.
    CBaseControl* ChildFromPoint(int32_t x, int32_t y);

    // Paint flags of the current pass: bPaintSelf on this control and, while it is shown, its whole subtree.
    void SetPaintFlags(bool bPaintSelf);
    // Takes the control and its subtree out of the tree and out of the desktop manager's references.
    void Destroy();

    bool HasFocus() const;
    bool IsHovered() const;
    bool SetFocus();
    void SetCapture();
    void ReleaseCapture();

    // Virtual operations. Handlers answer true when they handled the message; the base handlers answer false
    // (those with a handler list fire it and answer what it answered).
    virtual void CreateChildControls() {}
    virtual void ParseStyle();
    // A style word of the place object and the style bit it sets (true) or clears (false).
    struct SStyleWord {
        const char* sWord;
        uint32_t nBit;
    };
    // Applies the words the place object has; words it lacks leave their bits as they are.
    void ApplyStyleWords(const SStyleWord* pWords, size_t nCount);
    virtual bool OnCreate() { return false; }
    virtual bool OnDestroy() { return false; }
    virtual bool OnChildAdded(CRefPtr<CBaseControl> /*pChild*/) { return false; }
    virtual bool OnCopy() { return false; }
    virtual bool OnPaste() { return false; }
    virtual bool OnCut() { return false; }
    virtual bool OnTextChanged() { return false; }
    virtual bool OnCommand(int32_t /*nID*/, int32_t /*nCode*/) { return false; }
    virtual bool OnMouseEnter() { return false; }
    virtual bool OnMouseLeave() { return false; }
    virtual bool OnSetCursor();
    virtual bool OnCaptureGained(CRefPtr<CBaseControl> /*pControl*/) { return false; }
    virtual bool OnCaptureCancelled() { return false; }
    virtual bool OnCaptureReleased() { return false; }
    virtual bool OnKillFocus(CRefPtr<CBaseControl> /*pNewFocus*/) { return false; }
    // A handler that answers true and sets the refuse flag refuses the focus.
    virtual bool OnSetFocus(bool* pRefuse);
    virtual bool OnLButtonDown(int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode);
    virtual bool OnRButtonDown(int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode);
    virtual bool OnMButtonDown(int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode);
    virtual bool OnLButtonUp(int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode);
    virtual bool OnRButtonUp(int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode);
    virtual bool OnMButtonUp(int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode);
    virtual bool OnNcLButtonDown(int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode);
    virtual bool OnNcRButtonDown(int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode);
    virtual bool OnNcMButtonDown(int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode);
    virtual bool OnNcLButtonUp(int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode);
    virtual bool OnNcRButtonUp(int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode);
    virtual bool OnNcMButtonUp(int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode);
    virtual bool OnMouseMove(int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode);
    virtual bool OnNcMouseMove(int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode);
    virtual bool OnKeyDown(int32_t /*nKey*/, int32_t /*nModifiers*/) { return false; }
    virtual bool OnKeyUp(int32_t /*nKey*/, int32_t /*nModifiers*/) { return false; }
    virtual bool OnChar(char16_t /*nChar*/, int32_t /*nModifiers*/) { return false; }
    // 1 marks a dialog's default button, 2 its cancel button.
    virtual int32_t GetDialogCode() { return 0; }
    // 1 makes the window-relative point transparent to hit-testing.
    virtual int32_t HitTestClient(int32_t /*x*/, int32_t /*y*/) { return 0; }
    // Makes the control a child of pParent (appended, also when it is one already) with its geometry, text,
    // style and id, creates its inner children, and sends CM_CREATE to it and CM_CHILDADDED to the parent.
    virtual void Create(CDesktopManager* pDesktop, CRefPtr<CBaseControl> pParent, int32_t x, int32_t y,
                        int32_t nWidth, int32_t nHeight, const CString& sText, uint32_t nStyle, int32_t nID);
    // Create at the place object's rectangle (relative to the reference object's when one is given); the object's
    // style words then override the style passed in.
    virtual void CreateFromPlaceObject(CDesktopManager* pDesktop, CRefPtr<CBaseControl> pParent,
                                       PlaceSDK::CPlaceObject* pObject, PlaceSDK::CPlaceObject* pReference,
                                       const CString& sText, uint32_t nStyle, int32_t nID);
    // Per-frame step, seconds; the desktop manager calls it on every control of the tree.
    virtual void Update(double /*fNow*/, double /*fElapsed*/) {}
    // Paints the content; the base paints the children.
    virtual void Draw(CPaintContext& context);
    // Paints the frame from the style bits.
    virtual void DrawFrame(CPaintContext& context);
    // The frame hit code of a window-relative point.
    virtual int32_t HitTestFrame(int32_t x, int32_t y);
    // Grows a client rectangle to the window rectangle of the style's frame.
    virtual void AdjustWindowRect(Geometry::CIntRect* pRect);
    // Minimum width and height, maximum width and height of a resize drag.
    virtual void GetMinMaxSize(int32_t* /*pLimits*/) {}
    virtual void OnSize(int32_t /*nClientWidth*/, int32_t /*nClientHeight*/) {}
    virtual void OnEnterSizing(int32_t /*nClientWidth*/, int32_t /*nClientHeight*/) {}
    virtual void OnSizing(int32_t* /*pClientWidth*/, int32_t* /*pClientHeight*/) {}
    virtual void OnExitSizing(int32_t /*nClientWidth*/, int32_t /*nClientHeight*/) {}
    // Routes the message to its handler and does the default processing (bubbling to the parent).
    virtual bool HandleMessage(CControlMessage& message);

    // The rectangle of a place object: size times scale, placed by its pivot, rounded half up.
    static Geometry::CIntRect PlaceObjectRect(const PlaceSDK::CPlaceObject& object);
    // The place object when it is a sprite object with a sprite to show, or null.
    PlaceSDK::CPlaceSpriteObject* GetPlaceSprite() const;
    // Queues the place sprite object's frame at its own place moved by (x, y), at opacity 1; nothing without a sprite
    // bound to it. Whether it shows is the control's to say (its visible style), not the place's hidden flag.
    void DrawPlaceSprite(Graphics::CDrawContext& context, float x, float y) const;
    // The same with the object's rectangle at the client origin of the control being painted.
    void DrawPlaceSpriteAtClient(Graphics::CDrawContext& context) const;

    bool m_bSkipDraw = false;
    bool m_bPaintSelf = false;
    Geometry::CPoint m_ptPlaceOffset;
    // Counted as a CReferenced: a counted pointer to the control's own class cannot be a member of it.
    CRefPtr<CReferenced> m_pParent;
    std::vector<CRefPtr<CBaseControl>> m_Children;
    Geometry::CIntRect m_rcWindow;
    Geometry::CIntRect m_rcClient;
    Geometry::CPoint m_ptClientOrigin;
    CString m_sText;
    CWString m_wsText;
    uint32_t m_nStyle = 0;
    int32_t m_nID = 0;
    CRefPtr<Graphics::CFont> m_pFont;
    Geometry::CIntRect m_rcCaret;
    int32_t m_nPressedCaptionButton = 0;
    int32_t m_nTrackMode = 0;
    bool m_bNoClip = false;
    CColor m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    PlaceSDK::CPlaceObject* m_pPlaceObject = nullptr;
    CDesktopManager* m_pDesktop = nullptr;
    CHandlerList m_handlers[HANDLERS_COUNT];

private:
    friend class CChildWalk;
    friend void BringToFrontInList(CBaseControl* pParent, CBaseControl* pChild);

    // Every change to m_Children calls this first: the walks running over the list keep it as it was.
    void KeepChildrenForWalks();
    // The style bit on the control, or on the ancestors reached through child-style links and the first window above.
    bool HasStyleInChain(uint32_t nBit) const;
    void DestroyStep(bool& bFocusWasInside);
    bool FireMouse(int32_t nList, int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode);
    // The base handling of one message kind; false lets the default processing run.
    bool CallHandler(CControlMessage& message);
    bool DefaultProcessing(CControlMessage& message);
    // The frame drag: started by a press on the caption, a caption button or a thick frame; driven and ended by
    // the CM_TRACK steps.
    void BeginFrameDrag(const CControlMessage& message);
    bool TrackFrame(CControlMessage& message);
    void EndFrameDrag(bool bReleaseCapture);
    // Width and height of a caption button.
    void MeasureCaptionButton(int32_t& nWidth, int32_t& nHeight);

    // The innermost walk running over the children, or null.
    CChildWalk* m_pChildWalks = nullptr;
};

// Moves the child to the end of the parent's children (painted last, hit first); throws when it is not a child.
void BringToFrontInList(CBaseControl* pParent, CBaseControl* pChild);

}  // namespace Engine::Controls
