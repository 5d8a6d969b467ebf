#pragma once
// The popup menu: a framed box of text items laid out in columns, with submenus that open on hover after a delay
// or on a click. Choosing an item hides the popup chain and sends CM_COMMAND with the item's id to the parent of
// the top popup; dismissing it sends CM_MENUCANCEL. A top popup is the desktop's modal root while it is shown.
//
// Items and the popup box are in the menu control's own coordinates; submenus are child controls of their menu
// and cover the same area, so that one point means the same place in the whole chain.

#include "engine/controls/BaseControl.h"
#include "engine/controls/DesktopManager.h"

#include <memory>
#include <vector>

namespace Engine::Controls {

class CMenuItem;

// Makes the items of a menu in place of plain CMenuItem objects.
class IMenuItemFactory {
public:
    // A new, empty item.
    virtual std::unique_ptr<CMenuItem> CreateItem() = 0;
    virtual ~IMenuItemFactory() = default;
};

class CMenu : public CBaseControl {
public:
    static constexpr uint32_t kDefaultStyle = 0x68000000;
    // Seconds the pointer rests on an item before its submenu opens.
    static constexpr double kHoverDelay = 0.5;
    // A column ends after the item whose height takes it past this.
    static constexpr int32_t kColumnLimit = 592;
    static constexpr int32_t kScreenWidth = 800;
    static constexpr int32_t kScreenHeight = 600;

    CMenu();
    ~CMenu() override;

    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    // The factory's item when one is set, else a plain one.
    virtual std::unique_ptr<CMenuItem> CreateItem();
    // Appends an item made by CreateItem; the submenu, when given, must be a child control of this menu.
    CMenuItem* AddItem(const CString& sText, int32_t nID, CMenu* pSubmenu = nullptr);

    // Lays the items out in columns, keeps the box on the screen and shows the popup at the point.
    void ShowAt(int32_t x, int32_t y, bool bSubmenu);
    // Hides the top popup and tells its parent: CM_COMMAND with the hot item's id when chosen, else CM_MENUCANCEL.
    void Close(bool bChosen);
    // Shows the hot item's submenu next to it and hides the other open ones.
    void OpenSubmenu();
    // The item under a point: this menu's first, else one of the submenus', searched in item order.
    CMenuItem* HitTestItem(int32_t x, int32_t y);

    // The hover timer holds the menu: it goes with the menu's destruction.
    bool OnDestroy() override;
    void Draw(CPaintContext& context) override;
    bool HandleMessage(CControlMessage& message) override;

    std::vector<std::unique_ptr<CMenuItem>> m_items;
    int32_t m_nColumns = 0;
    int32_t m_nItemWidth = 0;
    int32_t m_nPopupX = 0;
    int32_t m_nPopupY = 0;
    int32_t m_nPopupWidth = 0;
    int32_t m_nPopupHeight = 0;
    CMenuItem* m_pHotItem = nullptr;
    CMenuItem* m_pOpenedItem = nullptr;
    IMenuItemFactory* m_pItemFactory = nullptr;
    CRefPtr<CControlTimer> m_pHoverTimer;

private:
    void RemoveHoverTimer();
    void HideChildren();
    bool HasShownSubmenu() const;
    // The key map of CM_CHAR messages that carry a key code; true when the message is handled.
    bool NavigateKey(int32_t nKey, bool& bHandled);
};

class CMenuItem {
public:
    CMenuItem() = default;
    virtual ~CMenuItem() = default;

    // Paints the item: highlighted when it is its menu's hot item.
    virtual void Draw(CPaintContext& context);
    // Width and height of the text in the menu's font; (0, 0) without a font.
    virtual void Measure(int32_t& nWidth, int32_t& nHeight);

    CString m_sText;
    int32_t m_nID = -1;
    Geometry::CIntRect m_rc{0, 0, 0, 0};
    int32_t m_nReserved = 0;
    // Held by the menu as a child control.
    CWeakPtr<CMenu> m_pSubmenu;
    CMenu* m_pOwner = nullptr;
};

}  // namespace Engine::Controls
