/*
 * Checks popup menus from layout to choice: columns, placement, submenus, hover delay, keys,
 * cancelling and drawing. The tests add items to a menu under a journalling owner, then call
 * ShowAt, after which the item rectangles can be read. Mouse and key messages go straight to a
 * chosen menu of the chain, and ticks of the desktop move the clock. Results come from the menu's
 * fields, the desktop's focus and modal root, the recorded quads, and the journal, where the
 * owner's commands and cancels land.
 */
#include "engine/controls/Menu.h"
#include "engine/controls/tests/ControlsTestFont.h"
#include "engine/controls/tests/JournalControl.h"

#include <string>
#include <tuple>
#include <vector>

namespace ControlsTests {
namespace {

using namespace Engine::Controls;
using Engine::CRefPtr;

using Rect = std::tuple<int32_t, int32_t, int32_t, int32_t>;

// A tuple lets one comparison check all four edges and print them together when it fails.
Rect RectOf(const CMenuItem& item) { return {item.m_rc.left, item.m_rc.top, item.m_rc.right, item.m_rc.bottom}; }

// Items of a fixed size, made through the menu's item factory.
class CFixedItem : public CMenuItem {
public:
    CFixedItem(int32_t nWidth, int32_t nHeight) : m_nWidth(nWidth), m_nHeight(nHeight) {}
    void Measure(int32_t& nWidth, int32_t& nHeight) override {
        nWidth = m_nWidth;
        nHeight = m_nHeight;
    }
    int32_t m_nWidth;
    int32_t m_nHeight;
};

// Its items measure 192 x 20 whatever their text or font, so a popup with one item is 200 x 28
// once the 4-pixel margin is added on each side.
class CFixedFactory : public IMenuItemFactory {
public:
    std::unique_ptr<CMenuItem> CreateItem() override { return std::make_unique<CFixedItem>(192, 20); }
};

// The menus cover the whole 800 x 600 screen, hidden until shown, under an owner control that receives their
// commands and cancels. The test font has 10-pixel letters and 20-pixel lines.
class MenuTest : public DesktopFixture {
protected:
    void SetUp() override {
        // The owner gets its font before the menu is made under it, and nothing here gives the
        // menu a font directly. The expected widths of 10 pixels a letter rest on the owner's font
        // reaching the menu.
        pOwner = Make("owner", Root(), 0, 0, 800, 600);
        pFont = MakeTestFont(&graphics);
        pOwner->SetFontRecursive(pFont.Get(), false);
        pMenu = MakeMenu(pOwner.Get());
    }
    CRefPtr<CMenu> MakeMenu(CBaseControl* pParent) {
        CRefPtr<CMenu> pNew(new CMenu());
        // STYLE_VISIBLE is left out, which keeps a new menu hidden. Its origin at (0, 0) makes its
        // coordinates equal to the screen's, so mouse and popup positions compare directly.
        pNew->Create(&desktop, CRefPtr<CBaseControl>(pParent), 0, 0, 800, 600, Engine::CString(), STYLE_CHILD, 0);
        return pNew;
    }
    // "ab" (11), "cd" (12) with a submenu holding "ef" (21) and "gh" (22).
    void BuildChain() {
        pMenu->AddItem(Engine::CString("ab"), 11);
        // The submenu is a child control of the top menu and has to exist before "cd" is added,
        // because AddItem takes it as an argument.
        pSubmenu = MakeMenu(pMenu.Get());
        pSubmenu->AddItem(Engine::CString("ef"), 21);
        pSubmenu->AddItem(Engine::CString("gh"), 22);
        pMenu->AddItem(Engine::CString("cd"), 12, pSubmenu.Get());
        // Two items of 20 x 20 inside 4-pixel margins make a popup box from (100, 100) to (128,
        // 148); the positions in the tests that use this chain follow from it.
        pMenu->ShowAt(100, 100, false);
    }
    // Dispatches the message to the given menu itself rather than to whatever lies under (x, y),
    // so a test decides which menu of the chain hears it. The result is what Dispatch returns,
    // which the tests read as whether the menu took the message.
    static bool Send(CMenu& menu, int32_t nKind, int32_t x, int32_t y, int32_t nKey = 0) {
        CControlMessage message{};
        message.m_nKind = nKind;
        message.m_nX = x;
        message.m_nY = y;
        message.m_nKey = nKey;
        message.m_pTarget = &menu;
        return CControlMessage::Dispatch(message, CRefPtr<CBaseControl>(&menu));
    }
    static bool Shown(const CBaseControl& control) { return (control.m_nStyle & STYLE_VISIBLE) != 0; }
    // What reached the owner: "command <id>" and "cancel <control>".
    std::vector<std::string> OwnerHeard() const {
        std::vector<std::string> lines;
        // The journal is shared by the journalling controls, so other controls' entries are
        // skipped. A cancel that names a control other than the top menu becomes "cancel other"
        // and fails the comparisons.
        for (const SEntry& entry : journal.entries) {
            if (entry.who != "owner")
                continue;
            if (entry.kind == CM_COMMAND)
                lines.push_back("command " + std::to_string(entry.commandID));
            else if (entry.kind == CM_MENUCANCEL)
                lines.push_back(entry.control == pMenu.Get() ? "cancel top" : "cancel other");
        }
        return lines;
    }
    // The whole chain closed and the owner has the focus back.
    void ExpectClosed() {
        EXPECT_FALSE(Shown(*pMenu));
        EXPECT_EQ(desktop.GetModalRoot(), nullptr);
        EXPECT_EQ(desktop.GetFocus(), pOwner.Get());
    }

    CRefPtr<Engine::Graphics::CFont> pFont;
    CRefPtr<CJournalControl> pOwner;
    CRefPtr<CMenu> pMenu;
    // Null until BuildChain runs; each further call replaces it with a new submenu.
    CRefPtr<CMenu> pSubmenu;
};

TEST_F(MenuTest, FortyItemsBreakIntoColumnsOfThirtyAndTen) {
    // Item 5 is the widest, 6 letters of 10 pixels, and sets the width of 60 for both columns.
    for (int i = 0; i < 40; ++i)
        pMenu->AddItem(Engine::CString(i == 5 ? "abcdef" : "ab"), i);
    pMenu->ShowAt(0, 0, false);
    EXPECT_EQ(std::make_tuple(pMenu->m_nColumns, pMenu->m_nItemWidth), std::make_tuple(2, 60));
    // The height is 30 rows of 20 plus margins of 4 above and below, 608. That is more than the
    // 600 of the screen, and the popup still starts at 0.
    EXPECT_EQ(std::make_tuple(pMenu->m_nPopupX, pMenu->m_nPopupY, pMenu->m_nPopupWidth, pMenu->m_nPopupHeight),
              std::make_tuple(0, 0, 2 * (60 + 8), 608));
    EXPECT_EQ(RectOf(*pMenu->m_items[0]), (Rect{4, 4, 64, 24}));
    EXPECT_EQ(RectOf(*pMenu->m_items[29]), (Rect{4, 584, 64, 604}));
    // Item 30 opens the second column, one item width and two margins further right: 4 + 60 + 8 =
    // 72. Item 39 is its tenth row, so its top is 4 + 9 * 20 = 184.
    EXPECT_EQ(RectOf(*pMenu->m_items[30]), (Rect{72, 4, 132, 24}));
    EXPECT_EQ(RectOf(*pMenu->m_items[39]), (Rect{72, 184, 132, 204}));
    // A shown top popup is the modal root and has the focus.
    EXPECT_TRUE(Shown(*pMenu));
    EXPECT_EQ(desktop.GetModalRoot(), pMenu.Get());
    EXPECT_EQ(desktop.GetFocus(), pMenu.Get());
}

TEST_F(MenuTest, ThePopupIsKeptOnTheScreen) {
    CFixedFactory factory;
    pMenu->m_pItemFactory = &factory;
    pMenu->AddItem(Engine::CString("wide"), 1);
    // A popup that would cross the right or bottom edge opens to the other side of the point
    // instead of sliding back: 700 + 200 is over 800, so x becomes 700 - 200 = 500, and y 590
    // becomes 590 - 28 = 562. At 600 it ends exactly at 800 and stays. Negative positions become
    // 0.
    const std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> cases = {
        {700, 100, 500, 100}, {100, 590, 100, 562}, {600, 100, 600, 100}, {-20, -5, 0, 0}};
    for (const auto& [x, y, expX, expY] : cases) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        pMenu->ShowAt(x, y, false);
        EXPECT_EQ(std::make_tuple(pMenu->m_nPopupX, pMenu->m_nPopupY, pMenu->m_nPopupWidth, pMenu->m_nPopupHeight),
                  std::make_tuple(expX, expY, 200, 28));
        EXPECT_EQ(RectOf(*pMenu->m_items[0]), (Rect{expX + 4, expY + 4, expX + 196, expY + 24}));
    }
}

TEST_F(MenuTest, ChoosingAnItemCommandsTheOwnerAndClosesTheChain) {
    BuildChain();
    // "ab" covers (104, 104) to (124, 124).
    EXPECT_TRUE(Send(*pMenu, CM_LBUTTONDOWN, 110, 110));
    EXPECT_EQ(OwnerHeard(), (std::vector<std::string>{"command 11"}));
    ExpectClosed();
}

TEST_F(MenuTest, AClickOnASubmenuItemOpensItAndItsItemsCommandTheTopOwner) {
    BuildChain();
    // "cd" covers (104, 124) to (124, 144); its submenu opens at its right, 4 pixels higher.
    Send(*pMenu, CM_LBUTTONDOWN, 110, 130);
    ASSERT_TRUE(Shown(*pSubmenu));
    EXPECT_EQ(std::make_tuple(pSubmenu->m_nPopupX, pSubmenu->m_nPopupY), std::make_tuple(124, 120));
    EXPECT_EQ(desktop.GetFocus(), pSubmenu.Get());
    EXPECT_EQ(desktop.GetModalRoot(), pMenu.Get());
    EXPECT_TRUE(OwnerHeard().empty());
    // The top menu leaves a click on the submenu's items alone; the submenu chooses.
    EXPECT_FALSE(Send(*pMenu, CM_LBUTTONDOWN, 135, 150));
    EXPECT_TRUE(Send(*pSubmenu, CM_LBUTTONDOWN, 135, 150));
    EXPECT_EQ(OwnerHeard(), (std::vector<std::string>{"command 22"}));
    ExpectClosed();
}

TEST_F(MenuTest, EscapeAndClicksOutsideCancelTheWholeChain) {
    for (const char* sWay : {"escape in the submenu", "click outside"}) {
        SCOPED_TRACE(sWay);
        // Both ways run on the same fixture, so the journal and the top menu's items are emptied
        // first. Otherwise the first cancel would be counted again and "ab" and "cd" would be
        // there twice.
        journal.Clear();
        pMenu->m_items.clear();
        BuildChain();
        Send(*pMenu, CM_LBUTTONDOWN, 110, 130);
        ASSERT_TRUE(Shown(*pSubmenu));
        if (std::string(sWay) == "click outside")
            EXPECT_TRUE(Send(*pSubmenu, CM_LBUTTONDOWN, 700, 500));
        else
            EXPECT_TRUE(Send(*pSubmenu, CM_KEYDOWN, 0, 0, 1));
        EXPECT_EQ(OwnerHeard(), (std::vector<std::string>{"cancel top"}));
        ExpectClosed();
        // BuildChain makes a new submenu each time, so this round's one is taken out from under
        // the top menu.
        pSubmenu->Destroy();
    }
}

TEST_F(MenuTest, HoveringOpensTheSubmenuAfterHalfASecond) {
    BuildChain();
    // Sets the clock to 10.0 before the mouse moves, so the delay is measured from a known time.
    desktop.Tick(10.0, 0.0);
    Send(*pMenu, CM_MOUSEMOVE, 110, 130);
    EXPECT_EQ(pMenu->m_pHotItem, pMenu->m_items[1].get());
    ASSERT_NE(pMenu->m_pHoverTimer, nullptr);
    desktop.Tick(10.1, 0.1);
    // At 10.5, 0.4 after the first tick that followed the move, the submenu is still closed; at
    // 10.6, 0.5 after that tick, it is open.
    desktop.Tick(10.5, 0.4);
    EXPECT_FALSE(Shown(*pSubmenu));
    desktop.Tick(10.6, 0.1);
    EXPECT_TRUE(Shown(*pSubmenu));
    EXPECT_EQ(pMenu->m_pOpenedItem, pMenu->m_items[1].get());
    EXPECT_EQ(desktop.GetTimerCount(), 0);

    // Moving onto a plain item starts a new delay; moving off every item clears the hot item only while no
    // submenu is open.
    Send(*pMenu, CM_MOUSEMOVE, 110, 110);
    EXPECT_EQ(pMenu->m_pHotItem, pMenu->m_items[0].get());
    EXPECT_EQ(desktop.GetTimerCount(), 1);
    EXPECT_FALSE(Send(*pMenu, CM_MOUSEMOVE, 700, 500));
    EXPECT_EQ(pMenu->m_pHotItem, pMenu->m_items[0].get());
    desktop.Tick(10.7, 0.1);
    // The delay started over "ab" has run out by now, and since "ab" has no submenu, its end
    // closes the open one.
    desktop.Tick(11.3, 0.6);
    EXPECT_FALSE(Shown(*pSubmenu));
    Send(*pMenu, CM_MOUSEMOVE, 700, 500);
    EXPECT_EQ(pMenu->m_pHotItem, nullptr);

    // A destroyed menu takes its pending hover timer with it.
    Send(*pMenu, CM_MOUSEMOVE, 110, 130);
    EXPECT_EQ(desktop.GetTimerCount(), 1);
    pMenu->Destroy();
    EXPECT_EQ(desktop.GetTimerCount(), 0);
}

TEST_F(MenuTest, DrawingPaintsTheFrameThenTheItemsWithTheHotOneHighlighted) {
    ASSERT_TRUE(graphics.CreateQuadBatch());
    BuildChain();
    // Set directly rather than by a mouse move, so no hover delay is started.
    pMenu->m_pHotItem = pMenu->m_items[0].get();
    graphics.ClearCalls();
    desktop.DrawWindow(nullptr, nullptr);
    using Q = std::tuple<float, float, float, float, uint32_t>;
    std::vector<Q> quads;
    for (const SDrawnQuad& quad : QuadsDrawn(graphics))
        quads.emplace_back(quad.left, quad.top, quad.right, quad.bottom, quad.color);
    // The popup box is (100, 100) 28 x 48: face, light and dark edges, then the items.
    ASSERT_GE(quads.size(), 14u);
    EXPECT_EQ(std::vector<Q>(quads.begin(), quads.begin() + 9),
              (std::vector<Q>{Q{102, 102, 126, 146, 0xFFC8D0D4u}, Q{100, 100, 127, 101, 0xFFC8D0D4u},
                              Q{100, 101, 101, 147, 0xFFC8D0D4u}, Q{101, 101, 127, 102, 0xFFFFFFFFu},
                              Q{101, 102, 102, 147, 0xFFFFFFFFu}, Q{100, 147, 127, 148, 0xFF000000u},
                              Q{127, 100, 128, 148, 0xFF000000u}, Q{101, 146, 126, 147, 0xFF808080u},
                              Q{126, 101, 127, 147, 0xFF808080u}}));
    // The hot "ab" gives a highlight bar and two white letters, "cd" only two black letters.
    // Comparing up to the end also proves that the hidden submenu draws nothing.
    EXPECT_EQ(std::vector<Q>(quads.begin() + 9, quads.end()),
              (std::vector<Q>{Q{104, 104, 124, 124, 0xFF6A240Au}, Q{104, 104, 114, 124, 0xFFFFFFFFu},
                              Q{114, 104, 124, 124, 0xFFFFFFFFu}, Q{104, 124, 114, 144, 0xFF000000u},
                              Q{114, 124, 124, 144, 0xFF000000u}}));
}

TEST_F(MenuTest, KeyCodesInCharacterMessagesMoveTheHotItem) {
    BuildChain();
    // With no hot item, 208 picks the first. It then steps forward and wraps from the last to the
    // first, while 200 steps back and wraps the other way.
    const std::vector<std::pair<int32_t, int32_t>> steps = {{208, 0}, {208, 1}, {208, 0}, {200, 1}, {200, 0}};
    for (const auto& [nKey, nHot] : steps) {
        Send(*pMenu, CM_CHAR, 0, 0, nKey);
        EXPECT_EQ(pMenu->m_pHotItem, pMenu->m_items[static_cast<size_t>(nHot)].get()) << nKey;
    }
    // Right on "cd" opens its submenu with the first item hot; Left there hands the focus back.
    Send(*pMenu, CM_CHAR, 0, 0, 208);
    Send(*pMenu, CM_CHAR, 0, 0, 205);
    ASSERT_TRUE(Shown(*pSubmenu));
    EXPECT_EQ(pSubmenu->m_pHotItem, pSubmenu->m_items[0].get());
    // While the submenu is open, the top menu leaves the key alone.
    EXPECT_FALSE(Send(*pMenu, CM_CHAR, 0, 0, 208));
    EXPECT_TRUE(Send(*pSubmenu, CM_CHAR, 0, 0, 203));
    EXPECT_FALSE(Shown(*pSubmenu));
    EXPECT_EQ(desktop.GetFocus(), pMenu.Get());
    // Key 28 chooses the hot "cd" and sends its own command 12, although a click on the same item
    // only opens its submenu.
    EXPECT_TRUE(Send(*pMenu, CM_CHAR, 0, 0, 28));
    EXPECT_EQ(OwnerHeard(), (std::vector<std::string>{"command 12"}));
}

TEST_F(MenuTest, ItemsWithoutAFontMeasureNothing) {
    // The menu already exists here, so the font has to be taken away from it as well as from the
    // owner.
    pOwner->SetFontRecursive(nullptr, true);
    pMenu->AddItem(Engine::CString("ab"), 1);
    pMenu->ShowAt(10, 10, false);
    // The item is 0 x 0, so only the margin is left: 10 + 4 = 14 for all four edges.
    EXPECT_EQ(RectOf(*pMenu->m_items[0]), (Rect{14, 14, 14, 14}));
    // Nothing is compared afterwards; the call is there to run the drawing path without a font.
    desktop.DrawWindow(nullptr, nullptr);
}

}  // namespace
}  // namespace ControlsTests
