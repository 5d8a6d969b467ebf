// The sample's first chapter on a small touch screen, started as a player's copy starts it: its "Settings.xml" turns
// touch input on with the device "4" (960 x 640), the frames run through the software Direct3D 9 device of that size,
// and a finger's taps come through the window's mouse (pressed and lifted in place: the pan and zoom view takes that
// as a tap). A coin taken raises the location's panel: the HUD sinks under the scene, the pause and hint buttons and
// the inventory take no taps, until the panel is down again. The workshop's jewel box zooms in on its gem as it
// opens; the drawer, fitted above the inventory, zooms about its middle.

#include "engine/app/PanZoomView.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/FileManager.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/part/HudControlIds.h"
#include "game/part/PartGame.h"
#include "game/part/PartHints.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceQueries.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/tests/SampleTouchPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Engine::Geometry::CRect;
using Engine::Geometry::CVector2;
using SampleTests::CSamplePlayer;

class SampleSmallScreen : public SampleTests::CSampleTouchTest {
protected:
    void SetUp() override { Start("4"); }

    // The location's panel level as the small screen's HUD reads it: 0 when down.
    float PanelLevel()
    {
        float fLevel = 0.0f;
        bool bFound = false;
        Part().GetHudLayout().GetHoPanelLevel(fLevel, bFound);
        return bFound ? fLevel : 0.0f;
    }
    bool Travel(const char* pWay, const char* pTo)
    {
        Tap(OnScreen(pWay));
        // The view the change fits for the location settles too: a view on its way takes no taps.
        return m_pPlayer->FramesUntil([&] {
            return m_pPlayer->Location() == pTo && !Part().IsTransitionRunning() &&
                   !Part().GetWindows().GetPanZoomView()->IsAnimating();
        });
    }

    // The screen rectangle of a control.
    static CRect RectOf(const Engine::Controls::CBaseControl& control)
    {
        const Engine::Geometry::CIntRect r = control.GetScreenOffset();
        return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                static_cast<float>(r.bottom)};
    }
    // The part of the area whose pixels differ between the two frames by more than a little in some channel.
    float ChangedShare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const CRect& area) const
    {
        const int32_t nWidth = m_pApp->GetScreenWidth();
        int32_t nChanged = 0;
        int32_t nAll = 0;
        for (int32_t y = std::max(0, static_cast<int32_t>(area.top));
             y < std::min(m_pApp->GetScreenHeight(), static_cast<int32_t>(area.bottom)); ++y)
            for (int32_t x = std::max(0, static_cast<int32_t>(area.left));
                 x < std::min(nWidth, static_cast<int32_t>(area.right)); ++x) {
                const uint32_t p = a[static_cast<size_t>(y * nWidth + x)];
                const uint32_t q = b[static_cast<size_t>(y * nWidth + x)];
                ++nAll;
                for (int32_t nShift : {0, 8, 16}) {
                    const int32_t a = static_cast<int32_t>((p >> nShift) & 0xFF);
                    const int32_t b = static_cast<int32_t>((q >> nShift) & 0xFF);
                    if (std::abs(a - b) > 16) {
                        ++nChanged;
                        break;
                    }
                }
            }
        return nAll > 0 ? static_cast<float>(nChanged) / static_cast<float>(nAll) : 0.0f;
    }
    bool IsBlocked(const Engine::Controls::CBaseControl* pControl) const
    {
        return pControl != nullptr && (pControl->m_nStyle & Engine::Controls::STYLE_INPUT_BLOCKED) != 0;
    }
    Engine::Controls::CBaseControl& HudControl(int32_t nId)
    {
        return *Part().GetHud().GetHudDialog()->FindChild(nId);
    }
    Engine::Controls::CBaseControl& PauseButton()
    {
        return *Part().GetHud().GetMenuButtonDialog()->FindChild(HudIds::kPauseButton);
    }
    bool PauseShown()
    {
        return CPartGame::IsLive(Part().GetDialogs().GetPause().Get()) &&
               Part().GetDialogs().GetPause()->IsShownInChain(true);
    }
    CVector2 PauseButtonOnScreen() { return TestSupport::CentreOf(PauseButton()); }
    // The coin on location1's floor tapped: it flies to the coin counter, and the location's panel comes up.
    void TakeCoin()
    {
        // The lamp lit by the landed key zooms the view onto it, which leaves the coin past the screen's edge or
        // behind the inventory's row: a finger drags the floor until the coin lies in the open.
        const CVector2 middle{static_cast<float>(m_pApp->GetScreenWidth()) / 2.0f,
                              static_cast<float>(m_pApp->GetScreenHeight()) / 2.0f};
        for (int nDrag = 0; nDrag < 4; ++nDrag) {
            const CVector2 coin = OnScreen("coin");
            const CVector2 by{std::clamp(middle.x - coin.x, -200.0f, 200.0f), std::clamp(middle.y - coin.y, -200.0f, 200.0f)};
            if (std::abs(by.x) < 100.0f && std::abs(by.y) < 100.0f)
                break;
            const CVector2 from{middle.x - by.x / 2.0f, middle.y - by.y / 2.0f};
            m_pPlayer->Press(static_cast<int32_t>(from.x), static_cast<int32_t>(from.y));
            for (int i = 1; i <= 6; ++i)
                m_pPlayer->MoveTo(static_cast<int32_t>(from.x + by.x * static_cast<float>(i) / 6.0f),
                                  static_cast<int32_t>(from.y + by.y * static_cast<float>(i) / 6.0f));
            m_pPlayer->Release(static_cast<int32_t>(from.x + by.x), static_cast<int32_t>(from.y + by.y));
            m_pPlayer->FramesUntil([&] { return !Part().GetWindows().GetPanZoomView()->IsAnimating(); }, 3.0);
        }
        Tap(OnScreen("coin"));
        ASSERT_TRUE(m_pPlayer->FramesUntil([&] { return PanelLevel() == 1.0f; }, 5.0)) << PanelLevel();
    }
    bool PanelDown(double fSeconds = 10.0)
    {
        return m_pPlayer->FramesUntil([&] { return PanelLevel() == 0.0f; }, fSeconds);
    }
};

}  // namespace

// The coin taken raises location1's panel at 2 a second: the HUD's hint and pause buttons fade from
// over the scene to under its backdrop, gone while the panel is up; after the coin has landed and the panel's time is
// over, the panel goes down and they are drawn as before.
TEST_F(SampleSmallScreen, ATakenCoinRaisesThePanelWhichSinksTheHudUnderTheSceneUntilItGoesDown)
{
    ASSERT_TRUE(Part().IsSmallLayout());
    const CRect hint = RectOf(HudControl(HudIds::kHintButton));
    const CVector2 pause = PauseButtonOnScreen();
    const CRect pauseArea{pause.x - 20.0f, pause.y - 10.0f, pause.x + 20.0f, pause.y + 10.0f};
    const std::vector<uint32_t> down = NextFrame();

    Tap(OnScreen("coin"));
    ASSERT_TRUE(m_pPlayer->FramesUntil([&] { return PanelLevel() >= 0.4f; }, 5.0));
    const std::vector<uint32_t> rising = NextFrame();
    ASSERT_TRUE(m_pPlayer->FramesUntil([&] { return PanelLevel() == 1.0f; }, 5.0));
    const std::vector<uint32_t> up = NextFrame();
    for (const CRect& area : {hint, pauseArea})
        EXPECT_GT(ChangedShare(down, up, area), 0.5f) << "the HUD lies under the scene's backdrop";
    EXPECT_GT(ChangedShare(down, rising, hint), 0.2f) << "half sunk";
    EXPECT_GT(ChangedShare(up, rising, hint), 0.2f) << "half sunk";

    ASSERT_TRUE(PanelDown());
    m_pPlayer->Frames(5);
    const std::vector<uint32_t> again = NextFrame();
    EXPECT_LT(ChangedShare(down, again, pauseArea), 0.05f) << "the HUD over the scene again";
    // The hint button has charged meanwhile, its fill grown by a column or two: it is told from the sunk HUD instead.
    EXPECT_GT(ChangedShare(up, again, hint), 0.5f) << "the HUD over the scene again";
}

// Only a coin raises the panel, not a finger resting at the screen's bottom. While the panel is up the HUD lies under
// the scene and takes nothing: the pause button opens no pause, the hint button is blocked, a tap on an item's cell
// does not take the item, and a tap where the inventory lies is a tap on the scene's empty floor. Once the panel is
// down the pause button and the item's cell answer again.
TEST_F(SampleSmallScreen, WhileThePanelIsUpTheHudTakesNoTapsAndATapWhereItLiesReachesTheScene)
{
    CQuestObject* pKey = Object("key");
    ASSERT_NE(pKey, nullptr);
    Tap(OnScreen("key"));
    ASSERT_TRUE(m_pPlayer->FramesUntil([&] { return Part().GetInventory()->IndexOf(pKey) >= 0 && !pKey->IsFlying(); }));
    m_pPlayer->Frames(25);
    // The landed key lit the lamp, whose light zoomed the view onto it: the player zooms out again to see the coin.
    ASSERT_TRUE(ViewSettled());
    TurnWheel({static_cast<float>(m_pApp->GetScreenWidth()) / 2.0f, static_cast<float>(m_pApp->GetScreenHeight()) / 3.0f},
              -20);
    ASSERT_TRUE(ViewSettled());
    const Engine::Geometry::CPoint cell = Part().GetInventory()->GetItemScreenPosition(pKey);
    const CVector2 keyCell{static_cast<float>(cell.x), static_cast<float>(cell.y)};
    // A finger that last touched the screen's bottom edge, below the inventory's row and away from the key's cell
    // (whose upright picture reaches the edge), raises no panel.
    const float fWidth = static_cast<float>(m_pApp->GetScreenWidth());
    Tap({keyCell.x < fWidth / 2.0f ? fWidth * 0.75f : fWidth * 0.25f, static_cast<float>(m_pApp->GetScreenHeight() - 4)});
    EXPECT_EQ(Part().GetInventory()->GetSelected(), nullptr);
    m_pPlayer->Frames(25);
    EXPECT_EQ(PanelLevel(), 0.0f);

    TakeCoin();
    EXPECT_TRUE(IsBlocked(Part().GetHud().GetMenuButtonDialog().Get()));
    EXPECT_TRUE(IsBlocked(&HudControl(HudIds::kHintButton)));
    Tap(keyCell);
    EXPECT_EQ(Part().GetInventory()->GetSelected(), nullptr) << "the inventory takes no tap";
    // The inventory's row, away from its cells' items: the scene's floor lies there.
    const CRect inner = Part().GetHudLayout().GetInventoryInnerOnScreen();
    const uint32_t nEmpty = Part().GetProgress().GetCounts().nEmptyClicksInLocations;
    Tap({inner.right - 20.0f, (inner.top + inner.bottom) / 2.0f});
    EXPECT_EQ(Part().GetProgress().GetCounts().nEmptyClicksInLocations, nEmpty + 1);
    Tap(PauseButtonOnScreen());
    m_pPlayer->Frames(10);
    EXPECT_FALSE(PauseShown());
    ASSERT_GT(PanelLevel(), 0.0f) << "all of it while the panel was up";

    ASSERT_TRUE(PanelDown());
    m_pPlayer->Frames(2);
    EXPECT_FALSE(IsBlocked(Part().GetHud().GetMenuButtonDialog().Get()));
    EXPECT_FALSE(IsBlocked(&HudControl(HudIds::kHintButton)));
    const uint32_t nEmptyDown = Part().GetProgress().GetCounts().nEmptyClicksInLocations;
    Tap({inner.right - 20.0f, (inner.top + inner.bottom) / 2.0f});
    EXPECT_EQ(Part().GetProgress().GetCounts().nEmptyClicksInLocations, nEmptyDown) << "a tap on the HUD";
    Tap(keyCell);
    EXPECT_EQ(Part().GetInventory()->GetSelected(), pKey);
    Tap(keyCell);
    Tap(PauseButtonOnScreen());
    EXPECT_TRUE(m_pPlayer->FramesUntil([&] { return PauseShown(); }, 3.0));
}

// On the small screen a window zooms in about the object it names as it opens, as on the others; only a window fitted
// above the inventory zooms about its middle. The jewel box zooms on its gem, the drawer, above the inventory, about
// its middle though it names its ring.
TEST_F(SampleSmallScreen, OnlyAWindowAboveTheInventoryZoomsAboutItsMiddle)
{
    struct SWindow {
        const char* pName;
        const char* pZoomObject;
        bool bCentred;
    };
    ASSERT_TRUE(Travel("to_workshop", "workshop"));
    for (const SWindow& window : {SWindow{"jewel_box", "gem", false}, SWindow{"drawer", "drawer_ring", true}}) {
        SCOPED_TRACE(window.pName);
        ASSERT_TRUE(Travel((std::string("to_") + window.pName).c_str(), window.pName));
        CQuestLocationController& location = *Part().GetCurrentLocation();
        PlaceSDK::CPlaceLayerInstance& bg = *location.GetPlace()->GetLayer("bg");
        const CRect rect = PlaceSDK::ObjectScreenRect(bg.GetObject("rect")->GetObject().GetTransform());
        const CRect object = PlaceSDK::ObjectScreenRect(bg.GetObject(window.pZoomObject)->GetObject().GetTransform());
        const CRect& about = window.bCentred ? rect : object;
        EXPECT_FLOAT_EQ(location.GetZoomPoint(0), (about.left + about.right) / 2.0f);
        EXPECT_FLOAT_EQ(location.GetZoomPoint(1), (about.top + about.bottom) / 2.0f);
        ASSERT_TRUE(Travel((std::string("back_") + window.pName).c_str(), "workshop"));
    }
}

namespace {

// The HUD of the sample's chapter on each device profile, started from a player's settings with touch input.
class SampleTouchHud : public SampleTests::CSampleTouchTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override { Start(GetParam()); }
};

// The buttons a player taps in play, the pause, hint and combine buttons, lie whole on the screen of every profile:
// each is drawn from end to end (the dark frame of its picture at its left and right edges, its fill within), and a
// tap on it does what it is for. On the two small screens, where the sample lays the HUD out for the screen, no
// button of the HUD lies over the inventory's cells, whose items a tap takes.
TEST_P(SampleTouchHud, TheButtonsAPlayerTapsLieWholeOnTheScreenAndAnswerATap)
{
    struct SButton {
        const char* pName;
        int32_t nId;
        // The button of the pause's dialog ("menubutton"), else of the HUD's ("menu").
        bool bPause;
    };
    const SButton buttons[] = {
        {"hint", HudIds::kHintButton, false}, {"combine", 1012, false}, {"pause", HudIds::kPauseButton, true}};
    const auto control = [&](const SButton& button) -> Engine::Controls::CBaseControl& {
        return *(button.bPause ? Part().GetHud().GetMenuButtonDialog()->GetChildByID(button.nId)
                               : Part().GetHud().GetHudDialog()->GetChildByID(button.nId));
    };
    const int32_t nWidth = App().GetScreenWidth();
    const int32_t nHeight = App().GetScreenHeight();
    const std::vector<uint32_t> frame = NextFrame();
    for (const SButton& button : buttons) {
        SCOPED_TRACE(button.pName);
        ASSERT_TRUE(control(button).IsShownInChain(true));
        const TestSupport::SScreenArea r = AreaOf(control(button));
        ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= nWidth && r.bottom <= nHeight)
            << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ") on " << nWidth << " x "
            << nHeight;
        EXPECT_TRUE(ShowsButtonPicture(frame, r));
    }
    if (Part().IsSmallLayout()) {
        const CRect cells = Part().GetHudLayout().GetInventoryInnerOnScreen();
        for (Engine::Controls::CBaseControl* pDialog :
             {static_cast<Engine::Controls::CBaseControl*>(Part().GetHud().GetHudDialog().Get()),
              static_cast<Engine::Controls::CBaseControl*>(Part().GetHud().GetMenuButtonDialog().Get())})
            for (int32_t i = 0; i < pDialog->GetChildCount(); ++i) {
                const Engine::Controls::CBaseControl& child = *pDialog->GetChildAt(i);
                // The HUD's message lies over the scene's top, where the panel's level shows it.
                if (!child.IsShownInChain(true) || child.m_nID == 1006 || child.m_nID == 1008)
                    continue;
                const TestSupport::SScreenArea r = AreaOf(child);
                EXPECT_FALSE(r.left < cells.right && cells.left < r.right && r.top < cells.bottom &&
                             cells.top < r.bottom)
                    << "control " << child.m_nID << " (" << r.left << ", " << r.top << ", " << r.right << ", "
                    << r.bottom << ") lies over the inventory's cells";
            }
    }
    // Each button tapped in a chapter of its own: the hint once it is charged.
    for (const SButton& button : buttons) {
        SCOPED_TRACE(button.pName);
        Start(GetParam());
        const int32_t nPresses = Part().GetHints().GetPresses();
        ASSERT_TRUE(Player().FramesUntil([&] { return Part().GetHints().GetCharge() == 1.0f; }, 60.0));
        TapControl(control(button));
        EXPECT_TRUE(Player().FramesUntil(
            [&] {
                switch (button.nId) {
                case HudIds::kHintButton: return Part().GetHints().GetPresses() == nPresses + 1;
                case 1012: return CPartGame::IsLive(Part().GetDialogs().GetCombine().Get());
                default:
                    return CPartGame::IsLive(Part().GetDialogs().GetPause().Get()) &&
                           Part().GetDialogs().GetPause()->IsShownInChain(true);
                }
            },
            3.0));
    }
}

// The keeper tapped speaks in the character dialog: his picture and his message's lines lie whole on the screen of
// every profile, and the lines are drawn there.
TEST_P(SampleTouchHud, AMessageOfTheKeeperLiesWholeOnTheScreen)
{
    const std::vector<uint32_t> before = NextFrame();
    Tap(OnScreen("keeper"));
    ASSERT_TRUE(Player().FramesUntil(
        [&] {
            return CPartGame::IsLive(Part().GetDialogs().GetCharacter().Get()) &&
                   Part().GetDialogs().GetCharacter()->IsFullyShown();
        },
        5.0));
    const std::vector<uint32_t> shown = NextFrame();
    for (const int32_t nId : {1006, 1002}) {
        SCOPED_TRACE(nId);
        const TestSupport::SScreenArea r = AreaOf(*Part().GetDialogs().GetCharacter()->GetChildByID(nId));
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= App().GetScreenWidth() && r.bottom <= App().GetScreenHeight())
            << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
        EXPECT_GT(Changed(before, shown, r), 200);
    }
}

// The HUD of the two small screens, where the sample lays it out for the screen.
class SampleSmallScreenHud : public SampleTests::CSampleTouchTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override { Start(GetParam()); }

    // Whether the frame shows a plate over the area: the dark frame at its left and right ends (across its middle
    // row) and a lighter fill within.
    ::testing::AssertionResult ShowsPlate(const std::vector<uint32_t>& frame, const TestSupport::SScreenArea& area)
    {
        const int32_t y = (area.top + area.bottom) / 2;
        if (Brightness(frame, area.left + 1, y) >= 0x30 || Brightness(frame, area.right - 2, y) >= 0x30)
            return ::testing::AssertionFailure() << "no plate's frame at its ends";
        if (Brightness(frame, area.left + 8, y) < 0x30)
            return ::testing::AssertionFailure() << "no plate's fill within";
        return ::testing::AssertionSuccess();
    }
    // A sprite of the game's HUD sprites, its size.
    void SpriteSize(const char* pName, int32_t& nWidth, int32_t& nHeight)
    {
        Engine::Graphics::CSpriteInstance& sprite = *Part().GetResources().GetGameSprites()->GetAnimSpriteTexture(pName);
        nWidth = Engine::Graphics::SpriteFrameWidth(-1, sprite);
        nHeight = Engine::Graphics::SpriteFrameHeight(-1, sprite);
    }
};

// What the HUD shows on a small screen lies whole on it and apart: the pause, hint and combine buttons with their
// pictures, the inventory's row picture and the two plates over its ends, and the coin plate at the screen's top
// with its count on its shown part; the coin plate the HUD bar draws at the panel's top lies under the row's
// picture, not over the scene; and the location's title, at the backdrop's top left, lies on the screen whole.
TEST_P(SampleSmallScreenHud, TheHudsPiecesLieApartOnTheScreenEachDrawnAndTheTitleWhole)
{
    ASSERT_TRUE(Part().IsSmallLayout());
    using TestSupport::SScreenArea;
    const int32_t nWidth = App().GetScreenWidth();
    const int32_t nHeight = App().GetScreenHeight();
    const CInventoryPanel& inventory = *Part().GetInventory();
    const auto hud = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        const CVector2 a = Part().GetSpaces().GetHud().TransformPoint({static_cast<float>(left), static_cast<float>(top)});
        const CVector2 b =
            Part().GetSpaces().GetHud().TransformPoint({static_cast<float>(right), static_cast<float>(bottom)});
        return SScreenArea{static_cast<int32_t>(a.x), static_cast<int32_t>(a.y), static_cast<int32_t>(b.x),
                           static_cast<int32_t>(b.y)};
    };
    // The row's picture at the panel's top left (raised when taller than the panel), its covers at its foot's ends.
    const Engine::Geometry::CIntRect panel = inventory.GetPanelRect();
    int32_t nRowWidth = 0, nRowHeight = 0, nLeftWidth = 0, nLeftHeight = 0, nRightWidth = 0, nRightHeight = 0;
    SpriteSize("iphone-complete-inventory", nRowWidth, nRowHeight);
    SpriteSize("iphone-inventory-cover-left", nLeftWidth, nLeftHeight);
    SpriteSize("iphone-inventory-cover-right", nRightWidth, nRightHeight);
    const int32_t nRowTop = panel.top - std::max(0, nRowHeight - (panel.bottom - panel.top));
    const SScreenArea row = hud(panel.left, nRowTop, panel.left + nRowWidth, nRowTop + nRowHeight);
    const SScreenArea coverLeft = hud(panel.left, panel.bottom - nLeftHeight, panel.left + nLeftWidth, panel.bottom);
    const SScreenArea coverRight =
        hud(panel.right - nRightWidth, panel.bottom - nRightHeight, panel.right, panel.bottom);
    // The coin plate at the top centre, as much of it as is drawn down onto the screen, and its count's rectangle.
    int32_t nPlateWidth = 0, nPlateHeight = 0;
    SpriteSize("inv-top-center", nPlateWidth, nPlateHeight);
    const int32_t nOffset = Part().GetHudControls().GetCoinBoardOffset();
    const SScreenArea plate{nWidth / 2 - nPlateWidth / 2, std::max(0, nOffset), nWidth / 2 + nPlateWidth / 2,
                            nOffset + nPlateHeight};
    const Engine::Geometry::CIntRect coins = inventory.GetCoinRect();
    const SScreenArea count{coins.left + 23, coins.top + 23 + nOffset, coins.right + 23, coins.bottom + 23 + nOffset};
    // The one the HUD bar draws at the panel's top.
    const SScreenArea barPlate = hud(nWidth / 2 - nPlateWidth / 2, 0, nWidth / 2 + nPlateWidth / 2, nPlateHeight);
    // The title's two lines.
    const CVector2 titleTop = OnScreen(CVector2{24.0f, static_cast<float>(SampleGame::kLocationTitleTop)});
    const CVector2 titleFoot = OnScreen(CVector2{224.0f, static_cast<float>(SampleGame::kLocationTitleTop + 40)});
    const SScreenArea title{static_cast<int32_t>(titleTop.x), static_cast<int32_t>(titleTop.y),
                            static_cast<int32_t>(titleFoot.x), static_cast<int32_t>(titleFoot.y)};

    enum class ELook { Button, Plate, Text };
    struct SPiece {
        const char* pName;
        SScreenArea area;
        ELook look;
    };
    const std::vector<SPiece> pieces = {
        {"hint", AreaOf(*Part().GetHud().GetHudDialog()->GetChildByID(HudIds::kHintButton)), ELook::Button},
        {"combine", AreaOf(*Part().GetHud().GetHudDialog()->GetChildByID(1012)), ELook::Button},
        {"pause", AreaOf(*Part().GetHud().GetMenuButtonDialog()->GetChildByID(HudIds::kPauseButton)), ELook::Button},
        {"row", row, ELook::Plate},
        {"row's left cover", coverLeft, ELook::Plate},
        {"row's right cover", coverRight, ELook::Plate},
        {"coin plate", plate, ELook::Plate},
        {"title", title, ELook::Text}};
    const std::vector<uint32_t> frame = NextFrame();
    const auto within = [](const SScreenArea& inner, const SScreenArea& outer) {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom;
    };
    for (const SPiece& piece : pieces) {
        SCOPED_TRACE(piece.pName);
        const SScreenArea& r = piece.area;
        if (!within(r, {0, 0, nWidth, nHeight})) {
            ADD_FAILURE() << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ") off the "
                          << nWidth << " x " << nHeight << " screen";
            continue;
        }
        switch (piece.look) {
        case ELook::Button: EXPECT_TRUE(ShowsButtonPicture(frame, r)); break;
        case ELook::Plate: EXPECT_TRUE(ShowsPlate(frame, r)); break;
        case ELook::Text: {
            int32_t nInk = 0;
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x)
                    nInk += Brightness(frame, x, y) > 0xC0 ? 1 : 0;
            EXPECT_GT(nInk, 100) << "the title's letters";
            break;
        }
        }
        for (const SPiece& other : pieces)
            // The covers lie on the row's ends.
            if (&other != &piece && !(piece.look == ELook::Plate && other.look == ELook::Plate &&
                                      (within(r, row) || within(other.area, row))))
                EXPECT_FALSE(TestSupport::Overlaps(r, other.area)) << "over the " << other.pName;
    }
    EXPECT_TRUE(within(count, plate)) << "the count (" << count.left << ", " << count.top << ", " << count.right
                                      << ", " << count.bottom << ") off its plate";
    EXPECT_TRUE(within(barPlate, row)) << "the HUD bar's coin plate (" << barPlate.left << ", " << barPlate.top
                                       << ") lies over the scene";
}

INSTANTIATE_TEST_SUITE_P(SmallScreens, SampleSmallScreenHud, ::testing::Values("3g", "4"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string("profile_") + (info.param[0] == '3' ? "3g" : info.param);
                         });

INSTANTIATE_TEST_SUITE_P(Profiles, SampleTouchHud, ::testing::Values("3g", "4", "ipad", "ipad3"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string("profile_") + (info.param[0] == '3' ? "3g" : info.param);
                         });

}  // namespace
