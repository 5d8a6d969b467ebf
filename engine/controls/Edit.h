#pragma once
// The single-line text field: a caret, a selection made with the mouse or with Shift and the arrow keys, typed
// characters filtered by the font and by the desktop's allowed set, a length limit, and copy, cut and paste through
// the application's clipboard. The text is not scrolled: a text wider than the field runs past its right edge.

#include "engine/controls/BaseControl.h"
#include "engine/controls/DesktopManager.h"

#include <string>

namespace Engine {
class CApplication;
}

namespace Engine::Controls {

// The abstract base of text fields.
class CEditBase : public CBaseControl {
public:
    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

protected:
    CEditBase() = default;
};

class CEdit : public CEditBase {
public:
    static constexpr uint32_t kDefaultStyle = 0x68000000;
    // The desktop cursor id of the text cursor.
    static constexpr int32_t kCursorText = 2;

    CEdit();
    ~CEdit() override;

    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    // Empty text, no selection, caret 0.
    void Clear();
    // One key (nChar below 32, nKey its key code) or one typed character (nKey -1); true when handled.
    bool EditKey(char16_t nChar, int32_t nKey, int32_t nModifiers);
    // Removes the selected characters and puts the caret where they started.
    void DeleteSelection();
    // Puts the caret rectangle at the character position.
    void UpdateCaret(int32_t nPosition);
    // The character position nearest to a client x: after a character once the pointer passes its middle.
    int32_t CharFromPoint(int32_t x);
    // Width in pixels of the first n characters; 0 without a font.
    float TextWidth(int32_t nCount);
    // The current text (UTF-16).
    const CWString& GetEditText() { return GetWideText(); }
    bool HasSelection() const { return m_nSelStart != m_nSelEnd; }

    bool OnCopy() override;
    bool OnPaste() override;
    bool OnCut() override;
    bool OnTextChanged() override;
    void Update(double fNow, double fElapsed) override;
    void Draw(CPaintContext& context) override;
    bool HandleMessage(CControlMessage& message) override;

    // Paints the background, the selection [nStart, nEnd) and, with bShowText, the text.
    virtual void DrawEdit(CPaintContext& context, int32_t nStart, int32_t nEnd, bool bShowText);
    // The character when the edit accepts it, else 0.
    virtual char16_t FilterChar(char16_t nChar);
    virtual uint32_t GetTextColor() const { return 0xFF000000; }
    virtual uint32_t GetSelectionColor() const { return 0xFFC56A31; }

    // The background, selection and text are queued with the clamping draw flag.
    bool m_bClampDrawing = false;
    // Characters allowed; -1 for no limit.
    int32_t m_nMaxLength = -1;
    int32_t m_nCaret = 0;
    // The selected characters are [start, end); equal for none.
    int32_t m_nSelStart = 0;
    int32_t m_nSelEnd = 0;
    // Where the mouse selection started.
    int32_t m_nDragAnchor = 0;

private:
    std::u16string Chars();
    // Stores the edited text as the control's text without the text-changed handling.
    void StoreChars(const std::u16string& text);
    int32_t Length() { return GetWideText().GetLength(); }
    void ClearSelection() { m_nSelStart = m_nSelEnd = 0; }
    void MoveCaret(int32_t nKey, int32_t nModifiers);
    bool HoldsCapture() const;
    CApplication* GetApplication() const;
    void SetTextInputShown(bool bShown);
    void RestartCaretBlink();
};

}  // namespace Engine::Controls
