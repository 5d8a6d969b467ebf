/*
 * Checks how the game part places a location on the screen, and the navigation that goes with it:
 * zoomed windows, clicks on empty space, cutscene chains, related locations and the exit button. A
 * test builds a place, wraps it in a location with its own logic block, sets properties on that
 * block, calls the part's navigation and reads the result from the spaces or the transition.
 * Places, locations, the logic document and the part belong to the fixture and are shared within
 * one test. Block properties must be set before the call that reads them, and for some options
 * ReadLocationSettings must run in between.
 */
#include "engine/core/Exception.h"
#include "game/quest/QuestExitButtonObject.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicObjects.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;
using Engine::Geometry::CMatrix23;
using Engine::Geometry::CRect;
using Engine::Geometry::CVector2;

// A game part over the null graphics of the chosen back buffer, with locations made from built places whose blocks
// live in one logic document.
class LocationSpaces : public ::testing::Test {
protected:
    // With this screen a 1024 x 768 workspace at (0, 0) fits with scale 1 and no offset, so tests
    // that keep the default can reason in place coordinates.
    void SetUp() override { UseScreen(1024, 768); }
    void UseScreen(int32_t nWidth, int32_t nHeight)
    {
        m_app.GetGraphics()->m_videoMode.m_nWidth = nWidth;
        m_app.GetGraphics()->m_videoMode.m_nHeight = nHeight;
    }
    // Made on the first call and then kept, so settings applied to m_app before that call are
    // already there when the constructor runs, and later screen changes meet an existing part.
    CPartGame& Part()
    {
        if (!m_pPart)
            m_pPart = CRefPtr<CPartGame>(new CPartGame(&m_app, 0));
        return *m_pPart;
    }
    // A place with "workspace" (and "rect" / "circle" when given sizes) on "bg".
    TestSupport::CPlaceBuilder& Place(float fWorkspaceWidth, float fWorkspaceHeight)
    {
        // Held through unique_ptr so that the returned reference stays valid when a later call
        // makes the vector grow; several tests hold two or more places at once.
        m_places.push_back(std::make_unique<TestSupport::CPlaceBuilder>());
        TestSupport::CPlaceBuilder& place = *m_places.back();
        place.Layer("bg").Object("workspace").Sprite(1).At(0, 0).Size(fWorkspaceWidth, fWorkspaceHeight);
        return place;
    }
    CQuestLocationController& Location(TestSupport::CPlaceBuilder& place) { return Location(place.File()); }
    CQuestLocationController& Location(PlaceSDK::CPlaceFile* pPlace)
    {
        // The location gets a reference to the lazily made part, so calling this also creates the
        // part. Like the places, locations sit behind unique_ptr because the chapter and the tests
        // keep their addresses.
        m_locations.push_back(std::make_unique<CQuestLocationController>(&Part(), pPlace, false));
        CQuestLocationController& location = *m_locations.back();
        // One layer serves the blocks of a test. Keeping them in one document is what lets
        // connectors join the blocks of different locations.
        if (m_pLayer == nullptr)
            m_pLayer = TestSupport::AddLayer(m_document);
        // The block has to be set before the next statement, since Properties reaches the property
        // set through GetBlock().
        location.SetBlock(TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateLocationBlock(), "location"));
        // Enabled at the start, as the chapter content writes every location block.
        TestSupport::SetInt(Properties(location), "LocationInitFlags", 1);
        // The order of Location calls becomes the chapter's order: the second location made in a
        // test has index 1.
        Part().GetChapter().AddLocation(&location);
        return location;
    }
    // Returns the block's own property set by reference, so a value written here changes the block
    // itself. Requires a location that already has its block.
    PlaceSDK::CPlaceCustomProperties& Properties(CQuestLocationController& location)
    {
        return location.GetBlock()->m_properties;
    }

    // The chapter holds plain pointers to locations owned by m_locations, and that vector is
    // destroyed before m_pPart because it is declared later. Clearing the chapter here keeps the
    // part's destructor from meeting pointers to destroyed locations. The check covers a test that
    // never asked for the part.
    void TearDown() override
    {
        if (m_pPart)
            m_pPart->GetChapter().ClearLocationsAndObjects();
    }

    // Declared first, so destroyed last: the part is constructed with a pointer to the application
    // and must not outlive it. Keep this order when adding members.
    TestSupport::CGameTestApp m_app;
    CRefPtr<CPartGame> m_pPart;
    std::vector<std::unique_ptr<TestSupport::CPlaceBuilder>> m_places;
    std::vector<std::unique_ptr<CQuestLocationController>> m_locations;
    LogicSDK::CLogicDocument m_document;
    LogicSDK::CLogicLayer* m_pLayer = nullptr;
};

// The expected offset is half of what the screen has left over after scaling, negative when the
// workspace overhangs. For 1366 x 768 over 1024 x 768 the scale is 1366 / 1024 = 1.333984375, the
// scaled height is 1024.5 and the offset is (768 - 1024.5) / 2 = -128.25. For 800 x 400 the scale
// is 768 / 400 = 1.92, the width becomes 1536 and the offset (1024 - 1536) / 2 = -256.
TEST_F(LocationSpaces, TheWorkspaceFitsTheScreenByTheExactAspectRatios)
{
    struct SCase {
        const char* pName;
        int32_t W, H;
        float ww, wh;
        float s, ox, oy;
    };
    const SCase cases[] = {
        {"taller workspace fills the width", 1366, 768, 1024, 768, 1.333984375f, 0.0f, -128.25f},
        {"wider and taller than the screen stays unscaled, centred", 1024, 768, 2000, 1000, 1.0f, -488.0f, -116.0f},
        {"wider but lower than the screen fills the height", 1024, 768, 800, 400, 1.92f, -256.0f, 0.0f},
        {"same aspect", 1024, 768, 1024, 768, 1.0f, 0.0f, 0.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        // The part from the first row is reused, so the later rows hold only if the screen size is
        // taken anew after the part was made.
        UseScreen(c.W, c.H);
        TestSupport::CPlaceBuilder& place = Place(c.ww, c.wh);
        // The workspace's top-left moves onto the fitted offset.
        place.Last()->GetTransform().position = {10.0f, 20.0f};
        CQuestLocationController& location = Location(place);
        Part().GetNavigation().ComputeWindowTransforms(&location, false, 1.0f, true, 1.0f);
        const CMatrix23& m = Part().GetSpaces().GetView();
        EXPECT_FLOAT_EQ(m.a, c.s);
        EXPECT_FLOAT_EQ(m.d, c.s);
        EXPECT_FLOAT_EQ(Part().GetSpaces().GetViewOffset().x, c.ox);
        EXPECT_FLOAT_EQ(Part().GetSpaces().GetViewOffset().y, c.oy);
        // Solves s * 10 + tx = ox: the workspace's corner at (10, 20) has to land on the view
        // offset. With the first row tx is -13.33984375 and ty is -26.6796875 - 128.25.
        EXPECT_FLOAT_EQ(m.tx, -c.s * 10.0f + c.ox);
        EXPECT_FLOAT_EQ(m.ty, -c.s * 20.0f + c.oy);
        // GetWindow must undo GetView. The tolerance is absolute because two float matrices are
        // applied one after the other.
        const CVector2 back = Part().GetSpaces().GetWindow().TransformPoint(m.TransformPoint({30.0f, 40.0f}));
        EXPECT_NEAR(back.x, 30.0f, 1e-3f);
        EXPECT_NEAR(back.y, 40.0f, 1e-3f);
    }
}

// The space above the inventory is 768 - 100 = 668 high, with its middle at 334. A rectangle 500
// high fits and keeps scale 1; one 700 high is reduced to 638, which is 30 less than that space,
// giving a scale of about 0.911.
TEST_F(LocationSpaces, AboveInventoryWindowsShrinkOnlyToTheSpaceAboveTheInventory)
{
    struct SCase {
        float fRectHeight;
        float k;
    };
    for (const SCase& c : {SCase{500.0f, 1.0f}, SCase{700.0f, 638.0f / 700.0f}}) {
        SCOPED_TRACE(c.fRectHeight);
        Part().GetFrame().SetInventoryHeight(100);
        TestSupport::CPlaceBuilder& place = Place(1024, 768);
        place.Object("rect").Sprite(1).At(100, 10).Size(400, c.fRectHeight);
        CQuestLocationController& location = Location(place);
        TestSupport::SetBool(Properties(location), "TransformWindowAboveInventory", true);
        Part().GetNavigation().ComputeWindowTransforms(&location, false, 1.0f, true, 1.0f);
        EXPECT_FLOAT_EQ(Part().GetSpaces().GetViewScale().x, c.k);
        // The rectangle's centre lands in the middle of the space above the inventory.
        const CVector2 centre = Part().GetSpaces().GetView().TransformPoint({300.0f, 10.0f + c.fRectHeight / 2.0f});
        EXPECT_FLOAT_EQ(centre.x, 512.0f);
        EXPECT_FLOAT_EQ(centre.y, 334.0f);
    }
}

TEST_F(LocationSpaces, LikeMiniGameCentresTheRectangleUnscaledOutsideTouchAndUpperTakesItsValue)
{
    struct SCase {
        const char* pName;
        bool bUpperPresent;
        bool bUpper;
        float fTargetY;
    };
    const SCase cases[] = {
        {"upper false still fits like a mini-game", true, false, 384.0f},
        {"upper true centres above the inventory", true, true, 334.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        // Twice as wide as the workspace on purpose: the ordinary fit would scale by 2048 / 1024 =
        // 2, so a scale of 1 below shows that the rectangle, not the workspace, decided the view.
        UseScreen(2048, 768);
        Part().GetFrame().SetInventoryHeight(100);
        TestSupport::CPlaceBuilder& place = Place(1024, 768);
        place.Object("rect").Sprite(1).At(100, 100).Size(200, 100);
        CQuestLocationController& location = Location(place);
        if (c.bUpperPresent)
            TestSupport::SetBool(Properties(location), "TransformLikeMiniGameUpper", c.bUpper);
        Part().GetNavigation().ComputeWindowTransforms(&location, false, 1.0f, true, 1.0f);
        const CMatrix23& m = Part().GetSpaces().GetView();
        EXPECT_FLOAT_EQ(m.a, 1.0f);
        // The centre of the 200 x 100 rectangle at (100, 100). It goes to the middle of the width,
        // 1024, and to 768 / 2 = 384 over the full height or (768 - 100) / 2 = 334 above the
        // inventory.
        const CVector2 centre = m.TransformPoint({200.0f, 150.0f});
        EXPECT_FLOAT_EQ(centre.x, 1024.0f);
        EXPECT_FLOAT_EQ(centre.y, c.fTargetY);
    }
}

TEST_F(LocationSpaces, MissingOrEmptyWorkspacesAndRectanglesAreNamed)
{
    {
        // One zero side is enough to be refused; the height is still 768.
        TestSupport::CPlaceBuilder& place = Place(0, 768);
        CQuestLocationController& location = Location(place);
        const std::string error =
            TestSupport::ErrorOf([&] { Part().GetNavigation().ComputeWindowTransforms(&location, false, 1, true, 1); });
        EXPECT_NE(error.find("Zero-size 'workspace' in place file"), std::string::npos) << error;
    }
    {
        TestSupport::CPlaceBuilder& place = Place(1024, 768);
        CQuestLocationController& location = Location(place);
        // The property is set with no ReadLocationSettings call after it, so the transform
        // computation itself looks it up on the block. This place has a workspace but no "rect",
        // which the option requires.
        TestSupport::SetBool(Properties(location), "TransformLikeMiniGame", true);
        const std::string error =
            TestSupport::ErrorOf([&] { Part().GetNavigation().ComputeWindowTransforms(&location, false, 1, true, 1); });
        EXPECT_NE(error.find("Can't find object 'rect'"), std::string::npos) << error;
    }
}

// The same over the chapter content's settings (fade zoom from 0.8, background zoom up to 0.1).
class FadeZoom : public LocationSpaces {
protected:
    // The content is written and opened before anything calls Part(), so the part of these tests
    // is constructed with the chapter data in reach.
    void SetUp() override
    {
        Content::WriteChapterData(m_dir.Path(), Content::SChapterData());
        m_app.OpenContent(m_dir.File("data"));
        LocationSpaces::SetUp();
    }
    // The place written to the content and read through the game part's place files, where the properties of the
    // location blocks find the objects they name.
    PlaceSDK::CPlaceFile* Load(const TestSupport::CPlaceBuilder& place, const char* pPath)
    {
        m_dir.Write(std::string("data/") + pPath, Content::Text(place.Bytes()));
        return Part().GetResources().GetPlaceFiles()->LoadPlaceFile(pPath, false).Get();
    }
    // A tween of the transition list standing at its start (value 0).
    void StartTransition()
    {
        // The clocks are stepped once at time zero before the tween list is attached, and the
        // clock is fitted only after the tween has been added, since it is fitted to the tweens
        // present.
        Part().StepUpdate(0.0, 0.0);
        Part().GetTransition().StartTweens(CRefPtr<Engine::CTweenNode>(Part().GetClocks().GetUiTweens()));
        Part().GetTransition().AddTween(0.0f, 1.0f, 0.0, 1.0);
        Part().GetTransition().FitClockToTweens();
    }

    TestSupport::CTempDir m_dir;
};

TEST_F(FadeZoom, TheWindowZoomGrowsTheBackgroundWithTheProgressAboutTheCentre)
{
    struct SCase {
        bool bTransition;
        bool bEaseOut;
        float e;
    };
    // The rows without a transition must stay first, because StartTransition is not undone between
    // rows. With no transition the zoom behaves as finished: 1.1 with the ease-out, 1.0 without.
    // At progress 0 the two swap.
    const SCase cases[] = {{false, true, 1.1f}, {false, false, 1.0f}, {true, true, 1.0f}, {true, false, 1.1f}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bTransition << c.bEaseOut);
        if (c.bTransition)
            StartTransition();
        // The first two arguments are the point that must not move. At 1.1 this takes a
        // translation of 200 - 220 = -20 and 100 - 110 = -10, which the centre checks below
        // confirm.
        const CMatrix23 m = Part().GetNavigation().GetWindowZoomMatrix(200.0f, 100.0f, c.bEaseOut);
        EXPECT_FLOAT_EQ(m.a, c.e);
        EXPECT_FLOAT_EQ(m.d, c.e);
        const CVector2 centre = m.TransformPoint({200.0f, 100.0f});
        EXPECT_FLOAT_EQ(centre.x, 200.0f);
        EXPECT_FLOAT_EQ(centre.y, 100.0f);
    }
}

// Compares zoomed views with the plain fit taken first. That fit is copied by value, since GetView
// returns the matrix that the later ComputeWindowTransforms calls replace.
TEST_F(FadeZoom, AFadingWindowZoomsAboutItsRectangleOrItsZoomPoint)
{
    TestSupport::CPlaceBuilder& place = Place(1024, 768);
    place.Object("rect").Sprite(1).At(100, 100).Size(200, 100);
    // The object a zoom point can be taken from: its screen rectangle is centred on (600, 300).
    place.Object("focus").Sprite(1).At(550, 250).Size(100, 100);
    CQuestLocationController& location = Location(Load(place, "place/chapter1/window1.place"));
    Part().GetNavigation().ComputeWindowTransforms(&location, false, 1.0f, true, 1.0f);
    const CMatrix23 fit = Part().GetSpaces().GetView();
    const CVector2 c{200.0f, 150.0f};

    // At the start of the fade the window is at the minimum zoom about its rectangle's centre.
    Part().GetNavigation().ComputeWindowTransforms(&location, true, 1.0f, false, 0.0f);
    const CVector2 a = Part().GetSpaces().GetView().TransformPoint(c);
    // A second point 10 units to the right measures the scale: the fixed centre stays put while
    // the distance shrinks to 10 * 0.8 = 8 times the fit's scale.
    const CVector2 b = Part().GetSpaces().GetView().TransformPoint({c.x + 10.0f, c.y});
    EXPECT_FLOAT_EQ(a.x, fit.TransformPoint(c).x);
    EXPECT_FLOAT_EQ(b.x - a.x, 10.0f * 0.8f * fit.a);
    // With no zoom object named, the computation leaves the rectangle's centre in the location as
    // its zoom point.
    EXPECT_FLOAT_EQ(location.GetZoomPoint(0), c.x);
    const CVector2 back = Part().GetSpaces().GetWindow().TransformPoint(b);
    EXPECT_NEAR(back.x, c.x + 10.0f, 1e-3f);
    // The background zooms about the same point: at rest fully (0.1) with the ease-out.
    const CVector2 bg = Part().GetSpaces().GetZoomedBackground().TransformPoint({c.x + 10.0f, c.y});
    EXPECT_FLOAT_EQ(bg.x - fit.TransformPoint(c).x, 10.0f * 1.1f * fit.a);

    // With a zoom point (the centre of the object the block's zoom names) the window zooms about that point, which
    // stays where it is; the overshoot ends at the full size with the window back in place.
    TestSupport::SetBool(Properties(location), "ZoomInOnCrossFade", true);
    TestSupport::SetObject(Properties(location), "ZoomToObject",
                           TestSupport::PlacePath("place/chapter1/window1.place", "bg", {"focus"}));
    Part().GetLoader().ReadLocationSettings(location);
    ASSERT_TRUE(location.HasZoomPoint());
    EXPECT_FLOAT_EQ(location.GetZoomPoint(0), 600.0f);
    EXPECT_FLOAT_EQ(location.GetZoomPoint(1), 300.0f);
    Part().GetNavigation().ComputeWindowTransforms(&location, true, 1.0f, false, 0.0f);
    const CVector2 z = Part().GetSpaces().GetView().TransformPoint({600.0f, 300.0f});
    const CVector2 q = fit.TransformPoint({600.0f, 300.0f});
    EXPECT_NEAR(z.x, q.x, 1e-3f);
    EXPECT_NEAR(z.y, q.y, 1e-3f);
    EXPECT_FLOAT_EQ(Part().GetSpaces().GetView().a, 0.8f * fit.a);
    // At progress 1 the zoom factor is exactly 1, so the window returns to the plain fit whatever
    // point it zoomed about.
    Part().GetNavigation().ComputeWindowTransforms(&location, true, 1.0f, true, 1.0f);
    const CVector2 p = Part().GetSpaces().GetView().TransformPoint(c);
    EXPECT_NEAR(p.x, fit.TransformPoint(c).x, 1e-3f);
    EXPECT_NEAR(p.y, fit.TransformPoint(c).y, 1e-3f);
    EXPECT_FLOAT_EQ(Part().GetSpaces().GetView().a, fit.a);
    // Halfway the overshoot passes the full size.
    Part().GetNavigation().ComputeWindowTransforms(&location, true, 1.0f, true, 0.8f);
    EXPECT_GT(Part().GetSpaces().GetView().a, fit.a);
}

// Unlike a location, the room keeps one scale only if its aspect is at least the screen's. 683 x
// 384 doubles exactly; 2048 x 768 has scale 1 and hangs over by 682, half on each side, hence
// -341; 1024 x 768 is stretched in x alone by 1366 / 1024.
TEST_F(LocationSpaces, TheTrophyRoomIsUniformAtTheScreensAspectStretchedWhenNarrowerAndRefusedWithoutArea)
{
    UseScreen(1366, 768);
    struct SCase {
        const char* pName;
        float pw, ph;
        float sx, sy, tx;
    };
    const SCase cases[] = {
        {"the screen's aspect", 683, 384, 2.0f, 2.0f, 0.0f},
        {"wider: uniform, centred", 2048, 768, 1.0f, 1.0f, -341.0f},
        {"narrower: stretched", 1024, 768, 1366.0f / 1024.0f, 1.0f, 0.0f},
    };
    TestSupport::CPlaceBuilder& location = Place(1024, 768);
    // One location serves the whole loop: only the trophy room changes between rows, and its
    // matrices are recomputed along with the window transforms.
    CQuestLocationController& current = Location(location);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        TestSupport::CPlaceBuilder& room = Place(c.pw, c.ph);
        Part().GetResources().SetTrophyRoomPlace(CRefPtr<PlaceSDK::CPlaceFile>(room.File()));
        Part().GetNavigation().ComputeWindowTransforms(&current, false, 1.0f, true, 1.0f);
        const CMatrix23& m = Part().GetSpaces().GetTrophyRoom();
        EXPECT_FLOAT_EQ(m.a, c.sx);
        EXPECT_FLOAT_EQ(m.d, c.sy);
        EXPECT_FLOAT_EQ(m.tx, c.tx);
        EXPECT_FLOAT_EQ(m.ty, 0.0f);
        const CVector2 back = Part().GetSpaces().GetTrophyRoomInverse().TransformPoint(m.TransformPoint({30.0f, 40.0f}));
        EXPECT_NEAR(back.x, 30.0f, 1e-3f);
    }
    TestSupport::CPlaceBuilder& empty = Place(0, 768);
    Part().GetResources().SetTrophyRoomPlace(CRefPtr<PlaceSDK::CPlaceFile>(empty.File()));
    const std::string error = TestSupport::ErrorOf(
        [&] { Part().GetNavigation().ComputeWindowTransforms(&current, false, 1.0f, true, 1.0f); });
    EXPECT_NE(error.find("Zero-size trophy room place '"), std::string::npos) << error;
    // Drops the part's reference while the builder of the place still exists; m_places is
    // destroyed before m_pPart.
    Part().GetResources().SetTrophyRoomPlace(nullptr);
}

TEST_F(LocationSpaces, TheViewMatrixAndVisibleRectangleFollowThePanZoomView)
{
    // With no location set up the view matrix is the identity, and a null view gives an empty
    // rectangle instead of failing.
    EXPECT_TRUE(GetViewMatrix(Part()).IsIdentity());
    const CRect none = GetViewVisibleRect(nullptr);
    EXPECT_EQ(none.right, 0.0f);

    // At scale 2 half of each side is visible around the pivot: 1024 / 2 = 512 wide gives 512 -
    // 256 to 512 + 256, and 768 / 2 = 384 high gives 384 - 192 to 384 + 192.
    Engine::CPanZoomView view(CRect{0, 0, 1024, 768}, 1024.0f, 768.0f, &m_app);
    view.m_pivot = {512.0f, 384.0f};
    view.m_scale = 2.0f;
    const CRect r = GetViewVisibleRect(&view);
    EXPECT_FLOAT_EQ(r.left, 256.0f);
    EXPECT_FLOAT_EQ(r.top, 192.0f);
    EXPECT_FLOAT_EQ(r.right, 768.0f);
    EXPECT_FLOAT_EQ(r.bottom, 576.0f);
}

// A window location with a "circle" 400 wide centred at (500, 400), its exit button and the empty-space options.
class EmptySpace : public LocationSpaces {
protected:
    void SetUp() override
    {
        LocationSpaces::SetUp();
        TestSupport::CPlaceBuilder& place = Place(1024, 768);
        place.Object("circle").Sprite(1).At(300, 200).Size(400, 400);
        m_pWindow = &Location(place);
        TestSupport::SetBool(Properties(*m_pWindow), "ExitOnEmptyClick", true);
        // ExitOnEmptyClick is set on the block above, and this call carries it over to the
        // location; the order matters.
        Part().GetLoader().ReadLocationSettings(*m_pWindow);
        m_pButton = std::make_unique<CQuestExitButtonObject>(&Part());
        Part().GetTransition().ShowBackButton(m_pButton.get());
        // The settings and the button sound the exit button's click reads.
        Content::WriteChapterData(m_content.Path());
        m_app.OpenContent(m_content.File("data"));
    }
    void Run(bool bClicked, const CVector2& point, bool bOverHud = false, const CRect& blocking = {})
    {
        // Both flags go to HandleEmptySpace by reference and are cleared when the click is used
        // up, so they are raised again for each run. The one point is passed for both position
        // arguments, and the default blocking rectangle is empty and covers nothing.
        m_bPress = m_bAct = true;
        Part().GetNavigation().HandleEmptySpace(bClicked, m_pWindow, false, bOverHud, point, blocking, point, m_bPress,
                                                m_bAct, CMatrix23{}, 1.0, 0.25);
    }
    void TearDown() override
    {
        // The transition was given the button as a plain pointer, and m_pButton is destroyed
        // before the part, so the button is passed on first, while the part and the button both
        // exist.
        Part().GetTransition().PassBackButton();
        LocationSpaces::TearDown();
    }

    CQuestLocationController* m_pWindow = nullptr;
    TestSupport::CTempDir m_content;
    std::unique_ptr<CQuestExitButtonObject> m_pButton;
    bool m_bPress = true;
    bool m_bAct = true;
};

TEST_F(EmptySpace, AClickOutsideTheCircleLeavesThroughTheBackButtonAndClearsThePress)
{
    // The circle has radius 400 / 2 = 200. At distance 199 the click is inside and changes
    // nothing; at exactly 200 it already counts as outside.
    Run(true, {500.0f + 199.0f, 400.0f});
    EXPECT_FALSE(m_pButton->IsClickPending());
    EXPECT_TRUE(m_bPress);
    Run(true, {500.0f + 200.0f, 400.0f});
    EXPECT_TRUE(m_pButton->IsClickPending());
    EXPECT_FALSE(m_bPress);
    EXPECT_FALSE(m_bAct);
}

TEST_F(EmptySpace, BlockingRectangleHudAndAutomaticPlayKeepTheWindowAndHoverShowsTheBackCursor)
{
    const CVector2 outside{900.0f, 700.0f};
    // The blocking rectangle contains the point (900, 700), which lies well outside the circle, so
    // the rectangle alone holds the window here.
    Run(true, outside, false, CRect{800, 600, 1000, 760});
    Run(true, outside, true);
    m_app.SetAutoPlayActive(true);
    Run(true, outside);
    m_app.SetAutoPlayActive(false);
    // One check covers the three runs above, because a click taken by the button stays pending
    // until its release.
    EXPECT_FALSE(m_pButton->IsClickPending());
    EXPECT_FALSE(m_pButton->IsHovered());

    // Not clicked, only pointed at: the same point now gives the hover at its full value of 1
    // without starting a click.
    Run(false, outside);
    EXPECT_FALSE(m_pButton->IsClickPending());
    EXPECT_TRUE(m_pButton->IsHovered());
    EXPECT_FLOAT_EQ(m_pButton->GetHover(), 1.0f);
}

TEST_F(EmptySpace, UnderTouchTheAutomaticHintsTapKeepsTheWindow)
{
    const CVector2 outside{900.0f, 700.0f};
    m_app.SetTouch(3);
    Part().GetHints().RequestAutoHint();
    Run(true, outside);
    EXPECT_FALSE(m_pButton->IsClickPending());
    EXPECT_TRUE(m_bPress);
    // Ending the hint step is the only change between the two runs, so it is the pending automatic
    // hint that held the first tap back.
    Part().GetHints().EndAutoHintStep();
    Run(true, outside);
    EXPECT_TRUE(m_pButton->IsClickPending());
    m_app.SetTouch(0);
}

TEST_F(EmptySpace, ATutorialStepWithATargetKeepsTheWindowOnlyWithAchievementsAndUntilItIsReached)
{
    const CVector2 outside{900.0f, 700.0f};
    CRefPtr<CQuestTutorial> pTutorial(new CQuestTutorial);
    // The first step waits for an object called "key"; the second has no target.
    TestSupport::LoadTutorialXml(*pTutorial, "<tutorial><part id=\"1\"><step object_to_click=\"key\"/>"
                                             "<step/></part></tutorial>");
    Part().GetWindows().SetTutorial(pTutorial);
    Run(true, outside);
    EXPECT_FALSE(m_pButton->IsClickPending());
    EXPECT_TRUE(m_bPress);

    // The same unreached step no longer holds the window once achievements are off.
    m_app.ReadAchievementsSetting(false);
    Run(true, outside);
    EXPECT_TRUE(m_pButton->IsClickPending());

    // The mouse button goes up: the game part hands the release to the button, which drops its click.
    m_pButton->OnRelease(1.0, 0.25, true);
    // Without the release, the click from the run above would still be pending and the last check
    // would pass whatever the tutorial did.
    ASSERT_FALSE(m_pButton->IsClickPending());
    m_app.ReadAchievementsSetting(true);
    // The player clicks the key: the step's target is reached.
    CQuestObject key(nullptr, TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateObjectBlock(), "key"),
                     nullptr);
    // The step is matched through the block's name, "key", and remains the current step
    // afterwards, now marked as reached.
    pTutorial->CheckApplyObject(&key, nullptr);
    ASSERT_TRUE(pTutorial->GetStep()->IsObjectMatched());
    Run(true, outside);
    EXPECT_TRUE(m_pButton->IsClickPending());
    Part().GetWindows().SetTutorial(nullptr);
}

TEST_F(LocationSpaces, CutsceneChainsFollowMoveConnectorsToCutscenesAndStopWhereACycleCloses)
{
    CQuestLocationController& a = Location(Place(1024, 768));
    CQuestLocationController& b = Location(Place(1024, 768));
    CQuestLocationController& c = Location(Place(1024, 768));
    for (CQuestLocationController* pLocation : {&a, &b}) {
        TestSupport::SetBool(Properties(*pLocation), "Cutscene", true);
        Part().GetLoader().ReadLocationSettings(*pLocation);
    }
    // Joins output 1 of one location's block to input 0 of another's and writes the flags on the
    // connector, which decide whether the chain may follow it.
    auto move = [&](CQuestLocationController& from, CQuestLocationController& to, uint32_t nFlags) {
        LogicSDK::CLogicConnector* pConnector =
            TestSupport::Connect(m_document, from.GetBlock(), 1, 0, to.GetBlock(), 0, 0);
        TestSupport::SetFlags(pConnector->m_properties, "ConnectorFlags", nFlags);
    };
    move(a, c, 0x01);  // not a move
    move(a, b, 0x80);
    move(b, a, 0x80);  // the cycle back
    // From a the chain takes b over the 0x80 connector and stops there, since b leads back to a,
    // which is already in it. Location c is left out: its connector is no move and it is not
    // marked as a cutscene.
    Part().GetNavigation().CollectCutsceneChain(&a);
    EXPECT_EQ(Part().GetTransition().GetCutsceneChain(), (std::vector<CQuestLocationController*>{&a, &b}));

    Part().GetTransition().ClearCutsceneChain();
    // The starting location is put in the chain even though c is no cutscene and has no connector
    // leading out. The chain is cleared first so that only this run's result is compared.
    Part().GetNavigation().CollectCutsceneChain(&c);
    EXPECT_EQ(Part().GetTransition().GetCutsceneChain(), (std::vector<CQuestLocationController*>{&c}));
}

TEST_F(LocationSpaces, LocationsAreRelatedThroughTheirParentAndFoundByBlock)
{
    CQuestLocationController& a = Location(Place(1024, 768));
    CQuestLocationController& b = Location(Place(1024, 768));
    CQuestLocationController& c = Location(Place(1024, 768));
    EXPECT_FALSE(CPartNavigation::AreLocationsRelated(&a, &b));
    // Makes b a window of a. The relation then holds in both directions, while c, with no parent
    // or windows, stays unrelated to either.
    a.AddWindowLocation(&b);
    EXPECT_TRUE(CPartNavigation::AreLocationsRelated(&a, &b));
    EXPECT_TRUE(CPartNavigation::AreLocationsRelated(&b, &a));
    EXPECT_FALSE(CPartNavigation::AreLocationsRelated(&a, &c));
    EXPECT_FALSE(CPartNavigation::AreLocationsRelated(&b, &c));
    EXPECT_EQ(Part().GetChapter().FindLocationByBlock(c.GetBlock()), &c);
    EXPECT_EQ(Part().GetChapter().FindLocationByBlock(nullptr), nullptr);
    EXPECT_EQ(Part().GetChapter().GetLocationIndex(&b), 1);
    EXPECT_EQ(Part().GetChapter().GetLocationIndex(nullptr), -1);
}

TEST_F(LocationSpaces, AWindowFindsItsExitButtonThroughTheLogicOrNamesItsPlace)
{
    TestSupport::CPlaceBuilder& parentPlace = Place(1024, 768);
    CQuestLocationController& parent = Location(parentPlace);
    TestSupport::CPlaceBuilder& windowPlace = Place(1024, 768);
    windowPlace.Object("back").Sprite(1);
    CQuestLocationController& window = Location(windowPlace);
    parent.AddWindowLocation(&window);
    // Gives the chapter the document whose connectors the button search follows. The loop below
    // runs before any action block exists, so the search has nothing to find yet.
    Part().GetChapter().SetChapterDocument(m_document, "logic/chapter1.logic");

    for (int32_t nDevice : {0, 1, 2, 3}) {
        SCOPED_TRACE(nDevice);
        m_app.SetTouch(nDevice);
        // ErrorOf gives an empty string when nothing is thrown. Devices 1 and 2 accept a window
        // without a button; for 0 and 3 the search must throw the message that no 'back' or 'exit'
        // button was found in the scheme.
        const std::string error =
            TestSupport::ErrorOf([&] { Part().GetNavigation().FindBackButton(windowPlace.File(), &window); });
        if (nDevice == 1 || nDevice == 2)
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find("Не найдена кнопка 'back' или 'exit' в схеме."), std::string::npos) << error;
    }
    m_app.SetTouch(0);

    // action -> (parent location, back button object)
    LogicSDK::CLogicBlock* pAction = TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateActionBlock(), "back");
    LogicSDK::CLogicBlock* pObjectBlock =
        TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateObjectBlock(), "button");
    // The search needs both ends: output 0 of the action leads to the window's parent, and output
    // 1 leads to the object that serves as the button.
    TestSupport::Connect(m_document, pAction, 0, 0, parent.GetBlock(), 0, 0);
    TestSupport::Connect(m_document, pAction, 1, 0, pObjectBlock, 0, 0);
    // The controller is bound to its logic block and to the "back" object of the window's place,
    // then registered under that block, which is how the search gets from the block found in the
    // logic to the button.
    CQuestExitButtonObject* pButton = Part().GetControllerTable().Create<CQuestExitButtonObject>(&Part());
    pButton->BindObjectBlock(pObjectBlock);
    pButton->BindPlaceObject(windowPlace.File()->FindObject(*windowPlace.Layer(), "back"));
    Part().GetControllerTable().Register(pObjectBlock, pButton);
    Part().GetNavigation().FindBackButton(windowPlace.File(), &window);
    EXPECT_EQ(Part().GetTransition().GetBackButton(), pButton);
    // Not a window: no button.
    Part().GetNavigation().FindBackButton(parentPlace.File(), &parent);
    // The earlier button is replaced by null, not kept, when the location has no parent.
    EXPECT_EQ(Part().GetTransition().GetBackButton(), nullptr);
}

}  // namespace
