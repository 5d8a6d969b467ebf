/*
 * Edits a line of text with a caret, a selection and the clipboard. The caret and both selection
 * ends are indexes into the UTF-16 text. A change takes a copy with Chars, alters it, stores it
 * with StoreChars, then sets the indexes and calls UpdateCaret, which must come last because it
 * measures the stored text. HandleMessage feeds mouse, key and character messages into this path,
 * and a drag is under way exactly while the edit holds the mouse capture. Blinking, capture and
 * allowed characters belong to the desktop manager, clipboard and text input to the application,
 * and both may be absent.
 */
#include "engine/controls/Edit.h"

#include "engine/app/Application.h"
#include "engine/controls/PaintContext.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"

#include <algorithm>

namespace Engine::Controls {

namespace {

constexpr int32_t kKeyBackspace = 14;
constexpr int32_t kKeyHome = 199;
constexpr int32_t kEditKeyLeft = 203;
constexpr int32_t kEditKeyRight = 205;
constexpr int32_t kKeyEnd = 207;
constexpr int32_t kKeyDelete = 211;

constexpr uint32_t kBackgroundColor = 0xFFFFFFFF;
// The draw flag of clamped drawing.
constexpr uint32_t kClampFlag = 0x4;

int32_t LineHeight(Graphics::CFont* pFont) {
    return pFont ? static_cast<int32_t>(pFont->GetLineHeightPixels()) : 0;
}

}  // namespace

ClassTypeNode* CEditBase::GetStaticType() {
    static ClassTypeNode s_node{CBaseControl::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CEditBase::GetType() const { return GetStaticType(); }

ClassTypeNode* CEdit::GetStaticType() {
    static ClassTypeNode s_node{CEditBase::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CEdit::GetType() const { return GetStaticType(); }

CEdit::CEdit() = default;

CEdit::~CEdit() = default;

// Returns a copy, so callers can alter it freely and nothing changes until StoreChars.
std::u16string CEdit::Chars() {
    const CWString& text = GetWideText();
    return std::u16string(text.CStr(), static_cast<size_t>(text.GetLength()));
}

// Replaces the text alone. The caret, the selection and the caret rectangle still refer to the old
// text, so the caller has to set them afterwards.
void CEdit::StoreChars(const std::u16string& text) {
    // The UTF-16 copy is the current text from now on; the UTF-8 text is dropped so that nothing converts the old
    // one back over it.
    CWString wide;
    wide.AssignBuffer(text.data(), static_cast<int32_t>(text.size()));
    m_wsText = wide;
    m_sText = CString();
}

CApplication* CEdit::GetApplication() const { return m_pDesktop ? m_pDesktop->GetApplication() : nullptr; }

void CEdit::SetTextInputShown(bool bShown) {
    if (CApplication* pApp = GetApplication()) {
        if (bShown)
            pApp->ShowTextInput();
        else
            pApp->HideTextInput();
    }
}

void CEdit::RestartCaretBlink() {
    if (m_pDesktop)
        m_pDesktop->RestartCaretBlink();
}

bool CEdit::HoldsCapture() const { return m_pDesktop && m_pDesktop->GetCapture() == this; }

void CEdit::Clear() {
    StoreChars(std::u16string());
    m_nCaret = 0;
    m_nSelStart = m_nSelEnd = 0;
    UpdateCaret(0);
}

// The width in pixels of the first nCount characters; a count past the end is cut to the text, and
// a negative one or a missing font gives 0.
float CEdit::TextWidth(int32_t nCount) {
    const CRefPtr<Graphics::CFont> pFont = GetFont();
    const CWString& text = GetWideText();
    nCount = std::min(nCount, text.GetLength());
    // A limit of 0 would measure the whole text.
    if (!pFont || nCount <= 0)
        return 0.0f;
    return pFont->GetTextWidth(text.CStr(), 0.0f, nCount, 1.0f);
}

void CEdit::UpdateCaret(int32_t nPosition) {
    const CRefPtr<Graphics::CFont> pFont = GetFont();
    const int32_t nLineHeight = LineHeight(pFont.Get());
    // The small addition keeps a rounding error from costing a pixel: a width of 11.99995 becomes
    // 12 instead of 11.
    const int32_t x = static_cast<int32_t>(TextWidth(nPosition) + 0.0001f);
    // Centres the line in the client area: height 30 and line height 17 give 6. DrawEdit uses the
    // same formula, and the two must stay equal or the caret leaves its text.
    const int32_t y = static_cast<int32_t>(static_cast<double>(m_rcClient.bottom - m_rcClient.top - nLineHeight) * 0.5);
    m_rcCaret = {x, y, x + 2, y + nLineHeight};
}

// Finds the gap between characters nearest to x by comparing it with the middle of each one. With
// advances of 10 and 8, x 4 gives index 0, x 5 to 13 give 1, and x 14 gives 2, the end of the
// text. Without a font every point means the end.
int32_t CEdit::CharFromPoint(int32_t x) {
    const CRefPtr<Graphics::CFont> pFont = GetFont();
    const CWString& text = GetWideText();
    if (!pFont)
        return text.GetLength();
    int32_t nSum = 0;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const int32_t nAdvance = static_cast<int32_t>(pFont->GetCharAdvance(text[i]));
        if (static_cast<float>(x) < static_cast<float>(nAdvance) / 2.0f + static_cast<float>(nSum))
            return i;
        nSum += nAdvance;
    }
    return text.GetLength();
}

void CEdit::DeleteSelection() {
    // An empty selection changes nothing, so callers need not check first.
    if (m_nSelStart == m_nSelEnd)
        return;
    std::u16string text = Chars();
    const int32_t nLength = static_cast<int32_t>(text.size());
    // The ends may come in either order and are held within the text. In "abcdef" with ends 4 and
    // 1 this removes three characters from index 1, leaving "aef" and the caret at 1.
    const int32_t nStart = std::clamp(std::min(m_nSelStart, m_nSelEnd), 0, nLength);
    const int32_t nEnd = std::clamp(std::max(m_nSelStart, m_nSelEnd), 0, nLength);
    text.erase(static_cast<size_t>(nStart), static_cast<size_t>(nEnd - nStart));
    StoreChars(text);
    m_nCaret = m_nSelStart = m_nSelEnd = nStart;
    UpdateCaret(m_nCaret);
}

// Returns 0 for a refused character: control codes, those the font has no glyph for, and those
// outside the desktop's set. Without a font nothing is accepted; without a desktop the set is not
// asked.
char16_t CEdit::FilterChar(char16_t nChar) {
    if (nChar < 32)
        return 0;
    const CRefPtr<Graphics::CFont> pFont = GetFont();
    if (!pFont || !pFont->HasGlyph(nChar))
        return 0;
    if (m_pDesktop && !m_pDesktop->IsCharAllowed(nChar))
        return 0;
    return nChar;
}

void CEdit::MoveCaret(int32_t nKey, int32_t nModifiers) {
    const bool bLeft = nKey == kEditKeyLeft;
    // At the end of the text in the key's direction nothing changes, so a selection stays as well.
    if (bLeft ? m_nCaret <= 0 : m_nCaret >= Length())
        return;
    const int32_t nNew = m_nCaret + (bLeft ? -1 : 1);
    // With shift, the selection edge at the caret moves along with it. From caret 3 without a
    // selection, left selects 2 to 3 with the caret at 2; right then moves the start back to 3 and
    // the selection is empty again.
    if (nModifiers & MOD_SHIFT) {
        if (m_nSelStart == m_nSelEnd) {
            m_nSelStart = std::min(nNew, m_nCaret);
            m_nSelEnd = std::max(nNew, m_nCaret);
        } else if (m_nCaret == m_nSelEnd) {
            m_nSelEnd = nNew;
        } else if (m_nCaret == m_nSelStart) {
            m_nSelStart = nNew;
        } else {
            // The caret stands at neither edge, so the old selection is dropped for the one
            // character just passed.
            m_nSelStart = std::min(nNew, m_nCaret);
            m_nSelEnd = std::max(nNew, m_nCaret);
        }
    } else {
        m_nSelStart = m_nSelEnd = nNew;
    }
    m_nCaret = nNew;
    UpdateCaret(m_nCaret);
}

// Serves both message kinds: a key comes with nChar 0, a character with nKey -1. A control
// character such as 8 therefore matches no key and returns false, so a backspace is not applied
// twice.
bool CEdit::EditKey(char16_t nChar, int32_t nKey, int32_t nModifiers) {
    RestartCaretBlink();
    if (nChar < 32) {
        switch (nKey) {
        case kKeyBackspace:
            if (m_nSelStart != m_nSelEnd) {
                DeleteSelection();
            } else if (m_nCaret > 0) {
                std::u16string text = Chars();
                // Held within the text before indexing. In "abc" with the caret at 2, the
                // character at index 1 goes and the caret becomes 1.
                m_nCaret = std::min(m_nCaret, static_cast<int32_t>(text.size()));
                text.erase(static_cast<size_t>(m_nCaret - 1), 1);
                StoreChars(text);
                --m_nCaret;
            }
            break;
        case kKeyDelete:
            if (m_nSelStart != m_nSelEnd) {
                DeleteSelection();
            } else if (m_nCaret < Length()) {
                std::u16string text = Chars();
                // The character after the caret goes, so the caret keeps its index.
                text.erase(static_cast<size_t>(std::max(m_nCaret, 0)), 1);
                StoreChars(text);
            }
            break;
        case kKeyHome: m_nCaret = 0; break;
        case kKeyEnd: m_nCaret = Length(); break;
        case kEditKeyLeft:
        // Returns at once because the common ending below would collapse the selection that shift
        // has just extended.
        case kEditKeyRight: MoveCaret(nKey, nModifiers); return true;
        default: return false;
        }
        m_nSelStart = m_nSelEnd = m_nCaret;
        UpdateCaret(m_nCaret);
        return true;
    }

    // Removed before the length check, so that a full edit can still have its selected characters
    // replaced by typing.
    DeleteSelection();
    const char16_t nAccepted = FilterChar(nChar);
    // A negative maximum means no limit.
    if (nAccepted != 0 && (m_nMaxLength < 0 || Length() < m_nMaxLength)) {
        std::u16string text = Chars();
        m_nCaret = std::clamp(m_nCaret, 0, static_cast<int32_t>(text.size()));
        text.insert(text.begin() + m_nCaret, nAccepted);
        StoreChars(text);
        ++m_nCaret;
    }
    m_nSelStart = m_nSelEnd = m_nCaret;
    UpdateCaret(m_nCaret);
    return true;
}

bool CEdit::OnCopy() {
    // Without a selection the clipboard keeps what it holds.
    if (m_nSelStart != m_nSelEnd) {
        if (CApplication* pApp = GetApplication()) {
            const std::u16string text = Chars();
            const int32_t nLength = static_cast<int32_t>(text.size());
            const int32_t nStart = std::clamp(std::min(m_nSelStart, m_nSelEnd), 0, nLength);
            const int32_t nEnd = std::clamp(std::max(m_nSelStart, m_nSelEnd), 0, nLength);
            CWString selected;
            selected.AssignBuffer(text.data() + nStart, nEnd - nStart);
            pApp->SetClipboardText(WideToUtf8(selected));
        }
    }
    return true;
}

bool CEdit::OnCut() {
    // Has to come first, since deleting also clears the selection that the copy reads.
    OnCopy();
    DeleteSelection();
    return true;
}

bool CEdit::OnPaste() {
    CApplication* pApp = GetApplication();
    if (!pApp)
        return true;
    const CWString clip = Utf8ToWide(pApp->GetClipboardText());
    const int32_t nSelected = std::abs(m_nSelEnd - m_nSelStart);
    // The selected characters count as free because they are about to be replaced: maximum 10,
    // length 8 and 3 selected leave room for 5. A result of 0 or less inserts nothing.
    int32_t nRoom = m_nMaxLength < 0 ? clip.GetLength() : m_nMaxLength - (Length() - nSelected);
    std::u16string inserted;
    for (int32_t i = 0; i < clip.GetLength() && nRoom > 0; ++i) {
        // Refused characters are skipped without using up room, and whatever exceeds the room is
        // cut off.
        const char16_t nChar = FilterChar(clip[i]);
        if (nChar == 0)
            continue;
        inserted.push_back(nChar);
        --nRoom;
    }
    DeleteSelection();
    std::u16string text = Chars();
    m_nCaret = std::clamp(m_nCaret, 0, static_cast<int32_t>(text.size()));
    text.insert(static_cast<size_t>(m_nCaret), inserted);
    StoreChars(text);
    m_nCaret += static_cast<int32_t>(inserted.size());
    m_nSelStart = m_nSelEnd = m_nCaret;
    UpdateCaret(m_nCaret);
    return true;
}

// The old indexes may lie past the end of the new text, so the caret goes to its end and the
// selection is emptied.
bool CEdit::OnTextChanged() {
    m_nCaret = Length();
    m_nSelStart = m_nSelEnd = m_nCaret;
    UpdateCaret(m_nCaret);
    return true;
}

void CEdit::Update(double /*fNow*/, double /*fElapsed*/) {
    // Repeated on each update while focused, so text input follows the edit when it or a parent is
    // hidden or shown without a focus change.
    if (HasFocus())
        SetTextInputShown(IsShownInChain(true));
}

void CEdit::Draw(CPaintContext& context) { DrawEdit(context, m_nSelStart, m_nSelEnd, true); }

void CEdit::DrawEdit(CPaintContext& context, int32_t nStart, int32_t nEnd, bool bShowText) {
    Graphics::CDrawContext& drawContext = context.GetDrawContext();
    Graphics::CGraphics* pGraphics = drawContext.m_pGraphics;
    const uint32_t nFlags = Graphics::DRAW_BLEND_ALPHA | (m_bClampDrawing ? kClampFlag : 0);
    auto fill = [&](int32_t nLeft, int32_t nTop, int32_t nWidth, int32_t nHeight, uint32_t nColor) {
        // An empty area is skipped, as is everything without a graphics object.
        if (!pGraphics || nWidth <= 0 || nHeight <= 0)
            return;
        Graphics::DrawSpriteWindow(drawContext, pGraphics->GetPlainInstance(), nLeft, nTop, nWidth, nHeight, nColor,
                                   nFlags);
        drawContext.Flush();
    };

    if (!m_pPlaceObject)
        fill(m_rcClient.left, m_rcClient.top, m_rcClient.right - m_rcClient.left, m_rcClient.bottom - m_rcClient.top,
             kBackgroundColor);

    const CRefPtr<Graphics::CFont> pFont = GetFont();
    if (!pFont || !bShowText)
        return;
    const int32_t nLineHeight = LineHeight(pFont.Get());
    const int32_t y = static_cast<int32_t>(static_cast<double>(m_rcClient.bottom - m_rcClient.top - nLineHeight) * 0.5);
    Graphics::CTextRenderer& renderer = context.GetTextRenderer();
    renderer.SetFont(pFont);
    // The bar is filled and flushed before the text is drawn, so the characters stay visible on
    // it. The ends are arguments and may come in either order.
    if (nStart != nEnd) {
        const int32_t nLeft = static_cast<int32_t>(TextWidth(std::min(nStart, nEnd)));
        const int32_t nRight = static_cast<int32_t>(TextWidth(std::max(nStart, nEnd)));
        fill(nLeft, y, nRight - nLeft, nLineHeight, GetSelectionColor());
    }
    renderer.m_nColor = GetTextColor();
    const CWString& text = GetWideText();
    renderer.DrawText(0.0f, static_cast<float>(y), text.CStr(), text.GetLength(), 0.0f, 0.0f, 0,
                      m_bClampDrawing ? kClampFlag : 0);
    drawContext.Flush();
}

// Cases that break go on to the base class as well, while those returning true end here. A
// disabled or blocked edit leaves every message to the base class.
bool CEdit::HandleMessage(CControlMessage& message) {
    if ((m_nStyle & STYLE_DISABLED) || IsBlockedInChain())
        return CBaseControl::HandleMessage(message);

    switch (message.m_nKind) {
    case CM_CREATE:
        m_nCaret = Length();
        UpdateCaret(m_nCaret);
        return true;
    case CM_LBUTTONDOWN:
        // Without a font a point cannot be turned into an index, so no drag begins.
        if (!GetFont())
            break;
        // The anchor stays at the pressed index for the whole drag, while the other three follow
        // the pointer.
        m_nCaret = m_nDragAnchor = m_nSelStart = m_nSelEnd = CharFromPoint(message.m_nX);
        UpdateCaret(m_nCaret);
        RestartCaretBlink();
        SetCapture();
        return true;
    case CM_MOUSEMOVE:
        if (HoldsCapture()) {
            const int32_t i = CharFromPoint(message.m_nX);
            // The anchor may end up on either side: pressed at 4 and dragged to 1, the selection
            // is 1 to 4 with the caret at 1.
            m_nSelStart = std::min(i, m_nDragAnchor);
            m_nSelEnd = std::max(i, m_nDragAnchor);
            m_nCaret = i;
            UpdateCaret(m_nCaret);
            RestartCaretBlink();
        }
        break;
    case CM_LBUTTONUP:
        if (HoldsCapture())
            ReleaseCapture();
        break;
    case CM_KEYDOWN:
        // Keys are not applied during a drag, since an edit would shift the text under the anchor;
        // they go to the base class instead.
        if (!HoldsCapture() && EditKey(0, message.m_nKey, message.m_nModifiers))
            return true;
        break;
    case CM_CHAR:
        if (!HoldsCapture() && EditKey(message.m_nChar, -1, message.m_nModifiers))
            return true;
        break;
    case CM_KILLFOCUS:
        SetTextInputShown(false);
        // The selection collapses onto the caret, so an edit without the focus shows none.
        m_nSelStart = m_nSelEnd = m_nCaret;
        break;
    case CM_CAPTURERELEASED:
    // Only the anchor is reset; the selection made by the drag remains for copying or replacing.
    case CM_CAPTURECANCELLED: m_nDragAnchor = 0; break;
    case CM_SETFOCUS:
        UpdateCaret(m_nCaret);
        if (IsShownInChain(true))
            SetTextInputShown(true);
        break;
    case CM_SETCURSOR:
        if (m_pDesktop)
            m_pDesktop->SetCursorId(kCursorText);
        return true;
    default: break;
    }
    return CBaseControl::HandleMessage(message);
}

}  // namespace Engine::Controls
