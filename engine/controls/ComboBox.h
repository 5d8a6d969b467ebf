#pragma once
// A one-line field showing the current item, with a drop button at its right end that opens a drop-down list
// under the field's top line. Choosing a row of the drop-down makes it the current item and closes the drop-down;
// moving the focus away closes it too.

#include "engine/controls/BaseControl.h"
#include "engine/controls/List.h"

#include <memory>
#include <vector>

namespace Engine::Controls {

class CComboBox;

// One choice of a combo box: stands for a row of the drop-down list and shows that row's text.
class CComboItem {
public:
    static constexpr uint32_t kSelectionColor = 0xFF6A240A;

    CComboItem() = default;
    virtual ~CComboItem() = default;
    CComboItem(const CComboItem&) = delete;
    CComboItem& operator=(const CComboItem&) = delete;

    // Paints the text at the rectangle's top-left corner, on the selection colour when it is the current item.
    virtual void Draw(CPaintContext& context);
    // The text's width and the line height in the combo box's font; (0, 0) without a font.
    virtual void Measure(int32_t& nWidth, int32_t& nHeight);

    // The text of the list row; empty without one.
    CString GetText() const;

    CListItem* m_pListItem = nullptr;
    CComboBox* m_pOwner = nullptr;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class CComboBox : public CBaseControl {
public:
    static constexpr uint32_t kDefaultStyle = 0x68000000;
    // Visible, border, hot tracking, hit-tested without its own rectangle first.
    static constexpr uint32_t kDropDownStyle = 0x21800001;
    static constexpr int32_t kDropDownID = -1;
    static constexpr int32_t kNotifyFocusLeft = 0;

    CComboBox();
    ~CComboBox() override;

    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    // Keeps the height for the drop-down; the field is one drop button high plus the frame.
    void Create(CDesktopManager* pDesktop, CRefPtr<CBaseControl> pParent, int32_t x, int32_t y, int32_t nWidth,
                int32_t nHeight, const CString& sText, uint32_t nStyle, int32_t nID) override;
    void Draw(CPaintContext& context) override;
    bool HandleMessage(CControlMessage& message) override;
    // A new, empty combo item of this combo box.
    virtual std::unique_ptr<CComboItem> CreateComboItem();

    // Creates the drop-down window below the field with the focus and the current item selected; nothing while
    // it is open.
    void OpenDropDown();
    // Destroys the drop-down window; the list and its rows stay for the next opening.
    void CloseDropDown();
    // Appends a row to the drop-down list and a combo item that stands for it.
    CComboItem* AddItem(const CString& sText);

    CList* GetDropDown() const { return m_pDropDown.Get(); }
    int32_t GetItemCount() const { return static_cast<int32_t>(m_items.size()); }
    CComboItem* GetItem(int32_t nIndex) const { return m_items[static_cast<size_t>(nIndex)].get(); }
    CComboItem* GetCurrentItem() const { return m_pCurrent; }
    void SetCurrentItem(CComboItem* pItem) { m_pCurrent = pItem; }
    bool IsOpen() const { return m_bOpen; }
    bool IsPressed() const { return m_bPressed; }
    int32_t GetDropDownHeight() const { return m_nDropDownHeight; }
    // The font the field is drawn in: the drop-down's, else (while the drop-down hangs in no tree) the combo box's.
    CRefPtr<Graphics::CFont> GetItemFont() const;

private:
    int32_t ButtonWidth() const;
    int32_t LineHeight() const;
    void NotifyFocusLeft();

    CRefPtr<CList> m_pDropDown;
    std::vector<std::unique_ptr<CComboItem>> m_items;
    CComboItem* m_pCurrent = nullptr;
    bool m_bPressed = false;
    bool m_bOpen = false;
    // Set while the drop-down window is being destroyed, whose focus loss is no user's doing.
    bool m_bClosing = false;
    int32_t m_nDropDownHeight = 0;
};

}  // namespace Engine::Controls
