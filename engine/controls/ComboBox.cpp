/*
 * Pairs a one-line field with a list that serves as its drop-down. AddItem() makes a list row and
 * a combo item pointing at it; the list outlives its window, so rows can be added while closed.
 * OpenDropDown() creates the window and gives it the focus, and the list reports back through
 * CM_NOTIFY. HandleMessage() then turns a selected row into the current item, or treats lost focus
 * as a reason to close. m_bOpen and m_bClosing keep these nested calls from acting twice.
 */
#include "engine/controls/ComboBox.h"

#include "engine/controls/ControlsDrawing.h"
#include "engine/controls/DesktopManager.h"
#include "engine/controls/PaintContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/TextRenderer.h"

namespace Engine::Controls {

namespace {

constexpr int32_t kDefaultMetric = 16;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kScrollDown = 1;

}  // namespace

CString CComboItem::GetText() const { return m_pListItem ? m_pListItem->m_sText : CString(); }

void CComboItem::Measure(int32_t& nWidth, int32_t& nHeight) {
    nWidth = 0;
    nHeight = 0;
    const CRefPtr<Graphics::CFont> pFont = m_pOwner ? m_pOwner->GetFont() : nullptr;
    if (!pFont)
        return;
    nWidth = static_cast<int32_t>(pFont->MeasureText(GetText(), 0.0f, 1.0f));
    nHeight = static_cast<int32_t>(pFont->GetLineHeightPixels());
}

void CComboItem::Draw(CPaintContext& context) {
    const CRefPtr<Graphics::CFont> pFont = m_pOwner ? m_pOwner->GetFont() : nullptr;
    if (!pFont)
        return;
    // m_pOwner cannot be null here, since pFont would then be null and the method would have
    // returned.
    const bool bCurrent = m_pOwner->GetCurrentItem() == this;
    if (bCurrent)
        context.FillRect({left, top, right, bottom}, kSelectionColor);
    Graphics::CTextRenderer& renderer = context.GetTextRenderer();
    renderer.SetFont(pFont);
    renderer.m_nColor = bCurrent ? kWhite : kBlack;
    Graphics::DrawTextUtf8(renderer, static_cast<float>(left), static_cast<float>(top), GetText(), 0.0f, 0.0f, 0, 0);
    context.GetDrawContext().Flush();
}

ClassTypeNode* CComboBox::GetStaticType() {
    static ClassTypeNode s_node{CBaseControl::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CComboBox::GetType() const { return GetStaticType(); }

// The list object exists from the start, without a window, so that AddItem() works before the
// first opening.
CComboBox::CComboBox() : m_pDropDown(new CList()) {}

CComboBox::~CComboBox() {
    // Pointers go before their targets: the current item lives in m_items, and the items point at
    // rows of the list.
    m_pCurrent = nullptr;
    m_items.clear();
    m_pDropDown.Reset();
}

int32_t CComboBox::ButtonWidth() const {
    return m_pDesktop ? m_pDesktop->GetMetric(CDesktopManager::METRIC_DROP_BUTTON_WIDTH) : kDefaultMetric;
}

int32_t CComboBox::LineHeight() const {
    // The line height comes from a desktop metric, not from the font, and is 16 without a desktop.
    return m_pDesktop ? m_pDesktop->GetMetric(CDesktopManager::METRIC_ARROW_BUTTON_SIZE) : kDefaultMetric;
}

CRefPtr<Graphics::CFont> CComboBox::GetItemFont() const {
    // Closed, the drop-down hangs in no tree and has no font to inherit.
    if (m_pDropDown)
        if (CRefPtr<Graphics::CFont> pFont = m_pDropDown->GetFont())
            return pFont;
    return GetFont();
}

void CComboBox::Create(CDesktopManager* pDesktop, CRefPtr<CBaseControl> pParent, int32_t x, int32_t y,
                       int32_t nWidth, int32_t nHeight, const CString& sText, uint32_t nStyle, int32_t nID) {
    // Set ahead of the base Create() because ButtonWidth() reads it; with a null desktop it would
    // fall back to 16.
    m_pDesktop = pDesktop;
    m_nStyle = nStyle;
    m_nDropDownHeight = nHeight;
    Geometry::CIntRect insets{0, 0, 0, 0};
    AdjustWindowRect(&insets);
    // The insets start as an empty rectangle, so their height is just what the frame adds. If they
    // become top -2 and bottom 2, a drop button of 16 gives a field of 20.
    const int32_t nFieldHeight = ButtonWidth() + (insets.bottom - insets.top);
    CBaseControl::Create(pDesktop, std::move(pParent), x, y, nWidth, nFieldHeight, sText, nStyle, nID);
}

// Derived classes can override this to supply their own item type; AddItem() fills in the owner
// and the row, and returns null if it gets no item.
std::unique_ptr<CComboItem> CComboBox::CreateComboItem() {
    auto pItem = std::make_unique<CComboItem>();
    pItem->m_pOwner = this;
    return pItem;
}

CComboItem* CComboBox::AddItem(const CString& sText) {
    if (!m_pDropDown)
        return nullptr;
    CListItem* pRow = m_pDropDown->AddItem(sText);
    std::unique_ptr<CComboItem> pItem = CreateComboItem();
    if (!pRow || !pItem)
        return nullptr;
    pItem->m_pOwner = this;
    pItem->m_pListItem = pRow;
    m_items.push_back(std::move(pItem));
    // The items are held by unique_ptr, so this pointer, like m_pCurrent, stays valid when the
    // vector grows.
    return m_items.back().get();
}

void CComboBox::OpenDropDown() {
    if (m_bOpen || !m_pDropDown)
        return;
    CRefPtr<CComboBox> pSelf(this);
    const Geometry::CIntRect screen = GetScreenOffset();
    // The drop-down hangs below the field: without this bit hit-testing would look for it only inside the field.
    m_nStyle |= STYLE_HIT_CHILDREN_ANYWHERE;
    // Set before the window is created and focused, so that a nested OpenDropDown() returns at
    // once and a nested CloseDropDown() takes effect.
    m_bOpen = true;
    // Placed in screen coordinates one line below the field's top, and as wide as the field. A
    // left of 100, top of 50, right of 220 and line height of 16 give x 100, y 66 and width 120.
    m_pDropDown->Create(m_pDesktop, CRefPtr<CBaseControl>(this), screen.left, screen.top + LineHeight(),
                        screen.right - screen.left, m_nDropDownHeight, CString(), kDropDownStyle, kDropDownID);
    m_pDropDown->SetFocus();
    m_pDropDown->SetSelection(m_pCurrent ? m_pCurrent->m_pListItem : nullptr);
}

void CComboBox::CloseDropDown() {
    if (!m_bOpen)
        return;
    CRefPtr<CComboBox> pSelf(this);
    // Cleared before Destroy(), so a nested CloseDropDown() does nothing.
    m_bOpen = false;
    m_nStyle &= ~STYLE_HIT_CHILDREN_ANYWHERE;
    // Destroying the focused list can send kNotifyFocusLost back to HandleMessage(). Without this
    // flag that would be passed on as the focus leaving the combo box.
    m_bClosing = true;
    if (m_pDropDown)
        m_pDropDown->Destroy();
    m_bClosing = false;
}

void CComboBox::NotifyFocusLeft() { SendNotify(this, this, kNotifyFocusLeft, nullptr); }

bool CComboBox::HandleMessage(CControlMessage& message) {
    CRefPtr<CComboBox> pSelf(this);
    switch (message.m_nKind) {
    case CM_NOTIFY:
        // Notifications from other controls go to the base class.
        if (!m_pDropDown || message.m_pControl != m_pDropDown.Get())
            break;
        if (message.m_nNotifyCode == CList::kNotifySelected) {
            CListItem* pSelected = m_pDropDown->GetSelection();
            // Items are matched by row pointer, not text, so rows with equal texts stay distinct.
            // With no selection or no match the current item ends up null.
            m_pCurrent = nullptr;
            for (const std::unique_ptr<CComboItem>& pItem : m_items) {
                if (pSelected && pItem->m_pListItem == pSelected) {
                    m_pCurrent = pItem.get();
                    break;
                }
            }
            CloseDropDown();
        } else if (message.m_nNotifyCode == CList::kNotifyFocusLost && !m_bClosing) {
            CloseDropDown();
            // When the message names the combo box itself as the object, the drop-down still
            // closes but no focus-left notice is sent.
            if (message.m_pObject != static_cast<CReferenced*>(this))
                NotifyFocusLeft();
        }
        return true;
    case CM_LBUTTONDOWN:
        // Only the drop button opens the list: with a client right edge of 120 and a button width
        // of 16, x must be at least 104. Either way the base class also gets the message.
        if (message.m_nX >= m_rcClient.right - ButtonWidth()) {
            SetCapture();
            m_bPressed = true;
            OpenDropDown();
        }
        break;
    case CM_LBUTTONUP:
        // Releases only a capture held by this control, so a button-up without a press on the drop
        // button changes nothing here.
        if (m_pDesktop && m_pDesktop->GetCapture() == this) {
            ReleaseCapture();
            m_bPressed = false;
        }
        break;
    case CM_DESTROY:
        // The drop-down window goes with the combo box's children; a later opening must create it again.
        m_bOpen = false;
        m_bPressed = false;
        m_nStyle &= ~STYLE_HIT_CHILDREN_ANYWHERE;
        break;
    case CM_KILLFOCUS:
        // OpenDropDown() moves the focus to the list itself, so a message naming the drop-down
        // does not count as leaving.
        if (!m_pDropDown || message.m_pControl != m_pDropDown.Get())
            NotifyFocusLeft();
        return true;
    default: break;
    }
    return CBaseControl::HandleMessage(message);
}

void CComboBox::Draw(CPaintContext& context) {
    const int32_t nWidth = m_rcClient.right;
    const int32_t nButton = ButtonWidth();
    context.FillRect({0, 0, nWidth, LineHeight()}, kWhite);
    // Without a current item the field stays blank.
    if (const CRefPtr<Graphics::CFont> pFont = GetItemFont(); pFont && m_pCurrent) {
        Graphics::CTextRenderer& renderer = context.GetTextRenderer();
        renderer.SetFont(pFont);
        renderer.m_nColor = kBlack;
        Graphics::DrawTextUtf8(renderer, 0.0f, 0.0f, m_pCurrent->GetText(), 0.0f, 0.0f, 0, 0);
        context.GetDrawContext().Flush();
    }
    if (CControlsDrawing* pDrawing = m_pDesktop ? m_pDesktop->GetDrawing() : nullptr) {
        // The left edge matches the hit test for CM_LBUTTONDOWN, so the two must change together.
        Geometry::CIntRect button{nWidth - nButton, 0, nWidth, m_rcClient.bottom};
        pDrawing->DrawFrameControl(context.GetDrawContext(), button, CControlsDrawing::FRAME_SCROLL,
                                   kScrollDown | (m_bPressed ? CControlsDrawing::C_DFCS_PUSHED : 0));
    }
    CBaseControl::Draw(context);
}

}  // namespace Engine::Controls
