// The sample's first chapter played under touch input as a player starts it (see SampleTouchPlayer.h): the guide
// under touch input, taps, the outline under a finger, the view's zoom on a small screen, a tutorial's gesture and
// the inventory under a finger.

#include "engine/app/PanZoomView.h"
#include "engine/controls/BaseControl.h"
#include "game/dialogs/GuideDlg.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/StrategyGuide.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestLocationController.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestLogicObjectChapter2Safe.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceQueries.h"
#include "tools/samplegame/tests/SampleTouchPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Engine::Geometry::CVector2;
using STouchArea = TestSupport::SScreenArea;

// The sample's chapter under touch input on a device, its first location entered.
class SampleTouchPlay : public SampleTests::CSampleTouchTest {
protected:
    // The key by the door tapped, flown into the panel.
    CQuestObject& TakeKey()
    {
        CQuestObject* pKey = Object("key");
        if (pKey == nullptr)
            throw std::runtime_error("the sample has no key");
        Tap(OnScreen({362.0f, 520.0f}));
        if (!Player().FramesUntil([&] { return Part().GetInventory()->IndexOf(pKey) >= 0 && !pKey->IsFlying(); }, 5.0))
            throw std::runtime_error("the tapped key did not land in the panel");
        return *pKey;
    }
    // The guide opened by the pause menu's button, fully shown.
    CQuestGuideDlg& OpenGuide()
    {
        TapControl(*Part().GetHud().GetMenuButtonDialog()->GetChildByID(1001));
        if (!Part().GetDialogs().GetPause() ||
            !Player().FramesUntil([&] { return Part().GetDialogs().GetPause()->IsFullyShown(); }, 3.0))
            throw std::runtime_error("the pause did not open");
        TapControl(*Part().GetDialogs().GetPause()->GetChildByID(1005));
        if (!Part().GetDialogs().GetGuide())
            throw std::runtime_error("the guide did not open");
        CQuestGuideDlg& guide = *Part().GetDialogs().GetGuide();
        if (!Player().FramesUntil([&] { return guide.IsFullyShown(); }, 3.0))
            throw std::runtime_error("the guide did not show");
        return guide;
    }
    // The contents' first entry tapped where it is drawn: it leads to the chapter's first page.
    void TapFirstEntry(const CQuestGuideDlg& guide)
    {
        const STouchArea window = AreaOf(guide);
        const CVector2 page = guide.GetPagePosition();
        const auto* pContents =
            Engine::DynamicCast<CGuideTocPage>(Part().GetWindows().GetStrategyGuide()->GetCurrentPage().Get());
        if (pContents == nullptr)
            throw std::runtime_error("the guide does not show its contents");
        const Engine::Geometry::CRect entry = pContents->GetEntries().front().GetRect();
        Tap({static_cast<float>(window.left) + page.x + (entry.left + entry.right) / 2.0f,
             static_cast<float>(window.top) + page.y + (entry.top + entry.bottom) / 2.0f});
    }
    // A finger laid on the page's visible area near its foot and carried up by 90 pixels.
    void DragPageUp(const CQuestGuideDlg& guide)
    {
        const STouchArea window = AreaOf(guide);
        const Engine::Geometry::CRect clip = guide.GetClipRect();
        const auto x = window.left + static_cast<int32_t>((clip.left + clip.right) / 2.0f);
        const auto y = window.top + static_cast<int32_t>(clip.bottom) - 10;
        Player().Press(x, y);
        for (int i = 1; i <= 6; ++i)
            Player().MoveTo(x, y - 15 * i);
        Player().Release(x, y - 90);
        Player().Frames(2);
    }
    void TurnPage(const CQuestGuideDlg& guide) { TapControl(*guide.GetChildByID(1003)); }
    // Where the window shows its page on the screen.
    static STouchArea VisiblePage(const CQuestGuideDlg& guide)
    {
        const STouchArea window = AreaOf(guide);
        const Engine::Geometry::CRect clip = guide.GetClipRect();
        return {window.left + static_cast<int32_t>(clip.left), window.top + static_cast<int32_t>(clip.top),
                window.left + static_cast<int32_t>(clip.right), window.top + static_cast<int32_t>(clip.bottom)};
    }
};

// --- The guide under touch input ---

TEST_F(SampleTouchPlay, ThePauseMenuOffersTheGuideAndItsButtonOpensItOverThePlay)
{
    Start("ipad");
    ASSERT_TRUE(Part().GetHud().GetMenuButtonDialog());
    // The heads-up display's guide button stays hidden under touch input: the pause menu offers the guide.
    EXPECT_EQ(Part().GetHud().GetHudDialog()->GetChildByID(1011)->m_nStyle & Engine::Controls::STYLE_VISIBLE, 0u);
    TapControl(*Part().GetHud().GetMenuButtonDialog()->GetChildByID(1001));
    ASSERT_TRUE(Part().GetDialogs().GetPause());
    ASSERT_TRUE(Player().FramesUntil([&] { return Part().GetDialogs().GetPause()->IsFullyShown(); }, 3.0));
    Engine::Controls::CBaseControl* pGuideButton = Part().GetDialogs().GetPause()->FindChild(1005).Get();
    ASSERT_NE(pGuideButton, nullptr) << "the pause has no guide button";
    const std::vector<uint32_t> pause = NextFrame();
    TapControl(*pGuideButton);
    ASSERT_TRUE(Part().GetDialogs().GetGuide());
    ASSERT_TRUE(Player().FramesUntil([&] { return Part().GetDialogs().GetGuide()->IsFullyShown(); }, 3.0));
    const std::vector<uint32_t> guide = NextFrame();
    // The guide's page is drawn over the pause (the sample's guide window has no picture of its own: its contents'
    // lines show).
    EXPECT_GT(Changed(pause, guide, AreaOf(*Part().GetDialogs().GetGuide())), 500);
}

// A tablet's guide has no page view of its own to report taps: a finger's tap on a link of its page follows the link
// as a click does on a desktop. The contents' entry leads to its chapter's first page, whose screenshot's thumbnail
// opens the screenshot.
TEST_F(SampleTouchPlay, OnATabletATapOnALinkOfTheGuideFollowsIt)
{
    Start("ipad");
    CQuestGuideDlg& guide = OpenGuide();
    CStrategyGuide& book = *Part().GetWindows().GetStrategyGuide();
    TapFirstEntry(guide);
    ASSERT_EQ(book.GetCurrentPageIndex(), 1);
    const auto* pPage = Engine::DynamicCast<CGuideBulletElement>(book.GetCurrentPage().Get());
    ASSERT_TRUE(pPage != nullptr && !pPage->GetImages().empty());
    const CGuideImage& thumbnail = *pPage->GetImages().front();
    const STouchArea window = AreaOf(guide);
    Tap({static_cast<float>(window.left) + thumbnail.GetX() + book.GetThumbSize().x / 2.0f,
         static_cast<float>(window.top) + thumbnail.GetY() + book.GetThumbSize().y / 2.0f});
    EXPECT_TRUE(Player().FramesUntil([&] { return CPartGame::IsLive(Part().GetDialogs().GetGuidePicture().Get()); }, 1.0));
}

// A new player's tutorial under touch input, on every profile, points at the pause menu's button for the guide
// (whose HUD button stays hidden under touch), naming the button as its caption does. Its balloon, which points at
// nothing of the scene, stands on the screen above the HUD's buttons.
TEST_F(SampleTouchPlay, UnderTouchTheTutorialPointsAtTheMenuButtonForTheGuide)
{
    for (const char* pDevice : {"3g", "4", "ipad", "ipad3"}) {
        SCOPED_TRACE(pDevice);
        Start(pDevice, "", true);
        // The welcome, fully shown, waits for a tap.
        ASSERT_TRUE(Player().FramesUntil(
            [&] { return Part().GetTutorial() && Part().GetTutorial()->GetStepValue() >= 1.0f; }, 5.0));
        const STouchArea balloon = AreaOf(*Part().GetDialogs().GetTutorialBalloon());
        EXPECT_TRUE(balloon.left >= 0 && balloon.top >= 0 && balloon.right <= App().GetScreenWidth() &&
                    balloon.bottom <= App().GetScreenHeight())
            << "(" << balloon.left << ", " << balloon.top << ", " << balloon.right << ", " << balloon.bottom << ")";
        for (const Engine::Controls::CBaseControl* pButton :
             {Part().GetHud().GetMenuButtonDialog()->GetChildByID(1001).Get(),
              Part().GetHud().GetHudDialog()->GetChildByID(1004).Get(),
              Part().GetHud().GetHudDialog()->GetChildByID(1012).Get()})
            EXPECT_FALSE(TestSupport::Overlaps(balloon, AreaOf(*pButton)))
                << "the balloon (" << balloon.left << ", " << balloon.top << ", " << balloon.right << ", " << balloon.bottom
                << ") lies under button " << pButton->m_nID;
        Tap({static_cast<float>(App().GetScreenWidth()) / 2.0f, static_cast<float>(App().GetScreenHeight()) / 4.0f});
        const Engine::CString& guideText = App().GetLocaleManager().FindString("TUTORIAL_GUIDE_TOUCH");
        EXPECT_TRUE(Player().FramesUntil(
            [&] {
                return static_cast<bool>(Part().GetDialogs().GetTutorialBalloon()) &&
                       Part().GetDialogs().GetTutorialBalloonText() == guideText;
            },
            5.0));
        const Engine::CString& caption = Part().GetHud().GetMenuButtonDialog()->GetChildByID(1001)->GetText();
        EXPECT_FALSE(caption.IsEmpty());
        EXPECT_GE(guideText.Find(caption.CStr()), 0);
    }
}

// --- Taps ---

TEST_F(SampleTouchPlay, ATapIsOnePressEvenInAFrameOfTwoSteps)
{
    Start("ipad");
    const uint32_t nBefore = Part().GetProgress().GetCounts().nEmptyClicksInLocations;
    // Nothing lies at the middle of the room's floor; the tap's frame runs two fixed steps (a step is a fifth of a
    // second at most).
    Tap(OnScreen({470.0f, 580.0f}), 300);
    Player().Frames(5);
    EXPECT_EQ(Part().GetProgress().GetCounts().nEmptyClicksInLocations, nBefore + 1);
}

// --- The safe ---

// Each tap on the safe's roll turns it by one tenth, also a tap whose release comes in a slow frame of two steps:
// from 0 it shows 9, then 8, and at 7, the code, the safe opens.
TEST_F(SampleTouchPlay, EachTapOnTheSafesRollTurnsItOneTenth)
{
    Start("ipad");
    CQuestObject& key = TakeKey();
    const Engine::Geometry::CPoint cell = Part().GetInventory()->GetItemScreenPosition(&key);
    Tap({static_cast<float>(cell.x), static_cast<float>(cell.y)});
    ASSERT_EQ(Part().GetInventory()->GetSelected(), &key);
    Tap(OnScreen({180.0f, 330.0f}));
    CQuestLogicObjectChapter2Safe* pSafe = nullptr;
    ASSERT_TRUE(Player().FramesUntil(
        [&] {
            pSafe = Engine::DynamicCast<CQuestLogicObjectChapter2Safe>(
                Part().GetCurrentLocation()->GetActiveLogicObject().Get());
            return pSafe != nullptr;
        },
        5.0));
    const CQuestLogicObjectChapter2Safe::SRoll& roll = *pSafe->GetRolls().front();
    ASSERT_EQ(CQuestLogicObjectChapter2Safe::DigitAt(roll.fAngle), 0);
    // The finger rests on the roll for frames of 20 ms before it is lifted, and the release's frame takes its time.
    const struct {
        int nHeldFrames;
        uint32_t nReleaseFrame;
        int32_t nDigit;
    } taps[] = {{0, SampleTests::CSamplePlayer::kFrame, 9}, {0, 300, 8}, {15, SampleTests::CSamplePlayer::kFrame, 7}};
    for (const auto& tap : taps) {
        SCOPED_TRACE(tap.nDigit);
        const CVector2 at = OnScreen({580.0f, 280.0f});
        const auto x = static_cast<int32_t>(std::lround(at.x));
        const auto y = static_cast<int32_t>(std::lround(at.y));
        Player().Press(x, y);
        Player().Frames(tap.nHeldFrames);
        Player().Release(x, y, tap.nReleaseFrame);
        Player().Frames(1);
        Player().Wait(1.0);
        EXPECT_FALSE(roll.pTween);
        EXPECT_EQ(CQuestLogicObjectChapter2Safe::DigitAt(roll.fAngle), tap.nDigit);
    }
    EXPECT_TRUE(pSafe->IsFinished());
}

// --- The outline under a finger ---

TEST_F(SampleTouchPlay, ATappedObjectsOutlineLightsOnceAndGoesOutAgain)
{
    Start("ipad");
    CQuestObject* pDoor = Object("door");
    ASSERT_NE(pDoor, nullptr);
    const CVector2 a = OnScreen({116.0f, 196.0f});
    const CVector2 b = OnScreen({244.0f, 444.0f});
    // The outline's left edge beside the door.
    const STouchArea edge{static_cast<int32_t>(a.x), static_cast<int32_t>(a.y) + 40, static_cast<int32_t>(a.x) + 4,
                          static_cast<int32_t>(b.y) - 40};
    const std::vector<uint32_t> before = NextFrame();
    Tap(OnScreen({180.0f, 380.0f}));
    // Lit within its fade time (half a second), then out again as fast.
    ASSERT_TRUE(Player().FramesUntil([&] { return pDoor->GetHighlightAlpha() >= 1.0f; }, 1.0));
    const int32_t nEdge = (edge.right - edge.left) * (edge.bottom - edge.top);
    EXPECT_GT(Changed(before, NextFrame(), edge), nEdge / 2);
    ASSERT_TRUE(Player().FramesUntil([&] { return pDoor->GetHighlightAlpha() == 0.0f; }, 1.0));
    EXPECT_EQ(Changed(before, NextFrame(), edge), 0);
}

// --- The view's zoom on a small screen ---

// The sample's chapter on the "4" profile (960 x 640, the view zooms to twice the size).
class SampleTouchView : public SampleTouchPlay {
protected:
    void SetUp() override { Start("4"); }
    Engine::CPanZoomView& View() { return *Part().GetPanZoomView(); }
};

TEST_F(SampleTouchView, TheLampLightingZoomsTheViewOntoItAsItIsDrawn)
{
    ASSERT_EQ(View().m_scale, 1.0f);
    const std::vector<uint32_t> before = NextFrame();
    // The landed key lights the lamp by the door, whose connector zooms the view onto it.
    TakeKey();
    ASSERT_TRUE(ViewSettled());
    EXPECT_EQ(View().m_scale, View().m_maxScale);
    const CVector2 lamp = OnScreen({290.0f, 362.0f});
    EXPECT_NEAR(lamp.x, App().GetScreenWidth() / 2.0f, 2.0f);
    EXPECT_NEAR(lamp.y, App().GetScreenHeight() / 2.0f, 2.0f);
    // The lamp's light fills the middle of the screen.
    const int32_t cx = App().GetScreenWidth() / 2;
    const int32_t cy = App().GetScreenHeight() / 2;
    EXPECT_GT(Changed(before, NextFrame(), {cx - 16, cy - 40, cx + 16, cy - 8}), 300);
}

TEST_F(SampleTouchView, TheDoorOpenedAndTheCoinTakenZoomTheViewOut)
{
    // The door's connector that hides it zooms out; so does the coin's action block, as its scene plays.
    struct SCase {
        const char* pName;
        // Where the view zooms in, a point of the room that stays where it is on the screen.
        CVector2 zoomAbout;
        std::function<void()> act;
    };
    CQuestObject& key = TakeKey();
    ASSERT_TRUE(ViewSettled());
    const SCase cases[] = {
        {"door opened", {180.0f, 330.0f},
         [&] {
             const Engine::Geometry::CPoint cell = Part().GetInventory()->GetItemScreenPosition(&key);
             Tap({static_cast<float>(cell.x), static_cast<float>(cell.y)});
             ASSERT_EQ(Part().GetInventory()->GetSelected(), &key);
             Tap(OnScreen({180.0f, 330.0f}));
             ASSERT_TRUE(Object("door")->IsHidden());
         }},
        {"coin taken", {620.0f, 500.0f},
         [&] {
             Tap(OnScreen({620.0f, 500.0f}));
             ASSERT_TRUE(Object("coin")->IsPickedUp());
         }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        TurnWheel(OnScreen(c.zoomAbout), 20);
        ASSERT_TRUE(ViewSettled());
        ASSERT_GT(View().m_scale, 1.5f);
        c.act();
        ASSERT_TRUE(ViewSettled());
        // The whole room again, as the chapter showed it.
        EXPECT_EQ(View().m_scale, 1.0f);
        EXPECT_EQ(View().GetEffectiveOffset().x, 0.0f);
        EXPECT_EQ(View().GetEffectiveOffset().y, 0.0f);
    }
}

TEST_F(SampleTouchView, TheGuidesPagesFollowTheFingerAndAPageTurnedToStartsWhereTheFirstStood)
{
    CQuestGuideDlg& guide = OpenGuide();
    const CVector2 opened = guide.GetPagePosition();
    TapFirstEntry(guide);
    ASSERT_EQ(Part().GetWindows().GetStrategyGuide()->GetCurrentPageIndex(), 1);
    // The page, longer than the window, dragged up by a finger on its visible area.
    DragPageUp(guide);
    const CVector2 dragged = guide.GetPagePosition();
    ASSERT_NE(dragged.y, opened.y) << "the finger did not move the page";
    // The next page starts as the first did.
    TurnPage(guide);
    ASSERT_EQ(Part().GetWindows().GetStrategyGuide()->GetCurrentPageIndex(), 2);
    EXPECT_EQ(guide.GetPagePosition().x, opened.x);
    EXPECT_EQ(guide.GetPagePosition().y, opened.y);
}

// The page dragged up moves within the window's visible page: its lines that leave the visible page at its top are
// not drawn above it, over the window's top and the pause behind it.
TEST_F(SampleTouchView, AGuidePageDraggedUpIsDrawnOnlyInItsVisibleArea)
{
    CQuestGuideDlg& guide = OpenGuide();
    TapFirstEntry(guide);
    ASSERT_EQ(Part().GetWindows().GetStrategyGuide()->GetCurrentPageIndex(), 1);
    const std::vector<uint32_t> before = NextFrame();
    DragPageUp(guide);
    ASSERT_LT(guide.GetPagePosition().y, 0.0f) << "the finger did not move the page";
    const std::vector<uint32_t> after = NextFrame();
    const STouchArea visible = VisiblePage(guide);
    EXPECT_GT(Changed(before, after, visible), 200) << "the page's lines moved";
    const STouchArea above{visible.left, std::max(0, visible.top - 100), visible.right, visible.top};
    EXPECT_EQ(Changed(before, after, above), 0);
}

// The guide's buttons are drawn whole beside its page's visible area, and a tap on each does what it is for: the
// page after, the contents, the page before, and close.
TEST_F(SampleTouchView, TheGuidesButtonsAreDrawnBesideItsPageAndAnswerATap)
{
    CQuestGuideDlg& guide = OpenGuide();
    CStrategyGuide& book = *Part().GetWindows().GetStrategyGuide();
    const std::vector<uint32_t> frame = NextFrame();
    const STouchArea visible = VisiblePage(guide);
    for (const int32_t nId : {1002, 1003, 1102, 1004}) {
        SCOPED_TRACE(nId);
        const STouchArea button = AreaOf(*guide.GetChildByID(nId));
        EXPECT_TRUE(ShowsButtonPicture(frame, button));
        EXPECT_FALSE(TestSupport::Overlaps(button, visible)) << "the button lies over the page";
    }
    TapControl(*guide.GetChildByID(1003));
    EXPECT_EQ(book.GetCurrentPageIndex(), 1);
    TapControl(*guide.GetChildByID(1003));
    EXPECT_EQ(book.GetCurrentPageIndex(), 2);
    TapControl(*guide.GetChildByID(1002));
    EXPECT_EQ(book.GetCurrentPageIndex(), 1);
    TapControl(*guide.GetChildByID(1102));
    EXPECT_EQ(book.GetCurrentPageIndex(), 0);
    TapControl(*guide.GetChildByID(1004));
    EXPECT_TRUE(Player().FramesUntil([&] { return !Part().GetDialogs().GetGuide(); }, 3.0));
}

// A tutorial's step that waits for the view to be dragged, on the "4" profile.
class SampleTouchTutorial : public SampleTouchView {
protected:
    void SetUp() override
    {
        Start("4", "<tutorial><part id=\"1\"><step text_id=\"TUTORIAL_WELCOME\" wait_for_move=\"1\"/>"
                   "<step text_id=\"TUTORIAL_GUIDE\" click_to_continue=\"1\"/></part></tutorial>");
    }
};

TEST_F(SampleTouchTutorial, AStepWaitingForADragOfTheViewIsNotDoneByATap)
{
    const Engine::CRefPtr<CQuestTutorial> pTutorial = Part().GetTutorial();
    ASSERT_TRUE(pTutorial);
    ASSERT_TRUE(Player().FramesUntil([&] { return pTutorial->GetStepValue() == 1.0f; }, 5.0));
    const CQuestTutorialStep* pStep = pTutorial->GetStep();
    ASSERT_TRUE(pStep != nullptr && pStep->WaitsForMove());
    // A finger laid on the floor and lifted at once moves nothing.
    Tap(OnScreen({470.0f, 580.0f}));
    Player().Wait(0.5);
    EXPECT_EQ(pTutorial->GetStep(), pStep);
    EXPECT_TRUE(pStep->WaitsForMove());
    // One carried farther than the view's drag threshold drags the view.
    const CVector2 from = OnScreen({470.0f, 400.0f});
    Player().Press(static_cast<int32_t>(from.x), static_cast<int32_t>(from.y));
    for (int i = 1; i <= 4; ++i)
        Player().MoveTo(static_cast<int32_t>(from.x) + 15 * i, static_cast<int32_t>(from.y));
    Player().Release(static_cast<int32_t>(from.x) + 60, static_cast<int32_t>(from.y));
    EXPECT_FALSE(pStep->WaitsForMove());
    ASSERT_TRUE(Player().FramesUntil([&] { return pTutorial->GetStep() != pStep; }, 5.0));
}

// --- The inventory under a finger ---

class SampleTouchInventory : public SampleTouchPlay {
protected:
    void SetUp() override
    {
        Start("ipad");
        TakeKey();
        Player().Wait(0.5);
    }
    Engine::Geometry::CPoint CellOf(const CQuestObject& object)
    {
        return Part().GetInventory()->GetItemScreenPosition(&object);
    }
};

TEST_F(SampleTouchInventory, AFingerCarriesTheItemAboveItByTheHeightOfItsCellPicture)
{
    CQuestObject& key = *Object("key");
    const Engine::Geometry::CPoint cell = CellOf(key);
    Player().Press(cell.x, cell.y);
    CInventoryPanel& inventory = *Part().GetInventory();
    ASSERT_EQ(inventory.GetSelected(), &key);
    // The key lies across the floor (40 pixels high) and stands upright in its cell (64 pixels high): the finger
    // carries the cell's picture, its centre 7/8 of its drawn height above the finger (the sample sets no
    // "item_about_mouse_multiply": 1.75 of half the height).
    const float fDrawn = 64.0f * Part().GetSelection().GetItemScale();
    EXPECT_EQ(inventory.GetDragOffset().x, 0.0f);
    EXPECT_EQ(inventory.GetDragOffset().y, std::trunc(std::trunc(-fDrawn * 0.5f) * 1.75f));
    Player().Release(cell.x, cell.y);
}

TEST_F(SampleTouchInventory, APressPuttingACarriedItemDownOnItsCellDoesNotTakeItUpAgain)
{
    CQuestObject& key = *Object("key");
    CInventoryPanel& inventory = *Part().GetInventory();
    const Engine::Geometry::CPoint cell = CellOf(key);
    // The finger takes the key up and moves on its cell before it lets go: the key is carried.
    Player().Press(cell.x, cell.y);
    Player().MoveTo(cell.x + 6, cell.y);
    Player().Release(cell.x + 6, cell.y);
    Player().Frames(2);
    ASSERT_EQ(inventory.GetSelected(), &key);
    ASSERT_TRUE(inventory.IsDragStarted());
    // A press on its cell puts it down, and the key stays in its cell.
    Player().Press(cell.x, cell.y);
    Player().Release(cell.x, cell.y);
    Player().Frames(2);
    EXPECT_EQ(inventory.GetSelected(), nullptr);
    EXPECT_GE(inventory.IndexOf(&key), 0);
}

// --- The twelve-word list on a small screen ---

// On the device "4" the hidden-object scene behind the safe lists its twelve words in three rows of four over the
// panel at the screen's foot: every word's place lies within the screen, and each word of the last row is drawn there.
TEST_F(SampleTouchPlay, OnTheSmallScreenEveryWordOfTheTwelveWordListLiesOnTheScreenAndIsDrawn)
{
    Start("4");
    // The key opens the door, which wakes the safe.
    CQuestObject& key = TakeKey();
    ASSERT_TRUE(ViewSettled());
    const Engine::Geometry::CPoint cell = Part().GetInventory()->GetItemScreenPosition(&key);
    Tap({static_cast<float>(cell.x), static_cast<float>(cell.y)});
    Tap(OnScreen({180.0f, 330.0f}));
    ASSERT_TRUE(Object("door")->IsHidden());
    const auto safe = [&]() -> CQuestLogicObjectChapter2Safe* {
        CQuestLocationController* pLocation = Part().GetCurrentLocation();
        return pLocation != nullptr
                   ? Engine::DynamicCast<CQuestLogicObjectChapter2Safe>(pLocation->GetActiveLogicObject().Get())
                   : nullptr;
    };
    ASSERT_TRUE(Player().FramesUntil([&] { return safe() != nullptr; }, 20.0));
    // Each roll short of its code digit is tapped where the room shows it, a tenth of a turn a tap.
    for (int nTap = 0; nTap < 40 && safe() != nullptr && !safe()->IsFinished(); ++nTap) {
        ASSERT_TRUE(Player().FramesUntil(
            [&] {
                CQuestLogicObjectChapter2Safe* pSafe = safe();
                return pSafe == nullptr || std::none_of(pSafe->GetRolls().begin(), pSafe->GetRolls().end(),
                                                        [](const auto& pRoll) { return static_cast<bool>(pRoll->pTween); });
            },
            3.0));
        if (safe() == nullptr)
            break;
        for (const auto& pRoll : safe()->GetRolls())
            if (CQuestLogicObjectChapter2Safe::DigitAt(pRoll->fAngle) != pRoll->nCode) {
                Tap(OnScreen(PlaceSDK::ObjectCenter(pRoll->pRoll->GetObject())));
                Player().Frames(10);
                break;
            }
    }
    ASSERT_TRUE(Player().FramesUntil(
        [&] {
            return Player().Location() == "ho1" && !Part().IsTransitionRunning() &&
                   !Part().GetPanZoomView()->IsAnimating();
        },
        30.0))
        << Player().Location();
    Player().Frames(100);

    CInventoryPanel& panel = *Part().GetInventory();
    const std::vector<Engine::Geometry::CPoint>& entries = panel.GetListEntries();
    // The twelve words and the point between the first and the last.
    ASSERT_EQ(entries.size(), 13u);
    const auto nTop = static_cast<int32_t>(Part().GetObjectHost().GetHudTransform().ty);
    const int32_t nColumn = panel.GetClassicListColumnWidth();
    const int32_t nLine = panel.GetClassicListLineHeight();
    const std::vector<uint32_t> frame = NextFrame();
    const int32_t nWidth = App().GetScreenWidth();
    for (size_t n = 0; n < 12; ++n) {
        SCOPED_TRACE(n);
        const STouchArea word{entries[n].x, entries[n].y + nTop, entries[n].x + nColumn, entries[n].y + nTop + nLine};
        EXPECT_TRUE(word.left >= 0 && word.top >= 0 && word.right <= nWidth && word.bottom <= App().GetScreenHeight())
            << "(" << word.left << ", " << word.top << ", " << word.right << ", " << word.bottom << ")";
        if (n < 8)
            continue;
        // The last row's word: the white of its letters within its place on the screen.
        int32_t nWhite = 0;
        for (int32_t y = std::max(word.top, 0); y < std::min(word.bottom, App().GetScreenHeight()); ++y)
            for (int32_t x = std::max(word.left, 0); x < std::min(word.right, nWidth); ++x) {
                const uint32_t pixel = frame[static_cast<size_t>(y) * static_cast<size_t>(nWidth) + x];
                nWhite += ((pixel >> 16) & 0xFF) > 0xD0 && ((pixel >> 8) & 0xFF) > 0xD0 && (pixel & 0xFF) > 0xD0;
            }
        EXPECT_GT(nWhite, 40);
    }
}

}  // namespace
