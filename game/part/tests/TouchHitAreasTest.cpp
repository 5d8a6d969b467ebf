// The chapter's load on the small touch screens: every sprite of a location's "bg" layer gets a click rectangle half as
// large again on each side (those named "skip" keep their own), and a picture of several frames switches to its last
// (the mini-game frame's pictures keep theirs). A press takes the enlarged rectangle.

#include "engine/controls/DesktopManager.h"
#include "engine/core/Exception.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceSpriteObject.h"
#include "tests/support/ChapterPlay.h"
#include "tests/support/LogicBuilder.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Engine::Geometry::CVector2;
using LogicSDK::CLogicBlock;
using LogicSDK::CLogicDocument;

constexpr double kTouchStep = 0.02;

CLogicBlock* TouchObject(CLogicDocument& document, const char* pName)
{
    CLogicBlock* pBlock = TestSupport::AddBlock(document, document.m_layers[0], document.CreateObjectBlock(), pName);
    TestSupport::SetObject(pBlock->m_properties, "PlaceObject",
                           TestSupport::PlacePath("place/chapter1/location1.place", "bg", {pName}));
    TestSupport::SetInt(pBlock->m_properties, "InitFlags", 3);
    return pBlock;
}

// The start opens location1; a click on the lamp hides the flag.
void TouchLogic(CLogicDocument& document)
{
    TestSupport::Wire(document,
                      TestSupport::AddBlock(document, document.m_layers[0], document.CreateInitBlock(), "start"), 0,
                      TestSupport::FindBlock(document, "location1"), 0, 0x01);
    CLogicBlock* pLamp = TouchObject(document, "lamp");
    for (const char* pName : {"bell", "skip_box", "flag"})
        TouchObject(document, pName);
    CLogicBlock* pLight = TestSupport::AddBlock(document, document.m_layers[0], document.CreateActionBlock(), "light");
    TestSupport::Wire(document, pLight, 1, pLamp, 0);
    TestSupport::Wire(document, pLight, 2, TestSupport::FindBlock(document, "flag"), 0, 0x04);
}

class TouchHitAreas : public TestSupport::CChapterPlayTest {
protected:
    // The chapter on a touch screen of the kind (0: touch off): 40 x 40 pictures in a row.
    void Start(int32_t nTouch)
    {
        try {
            Content::SChapterData chapter;
            chapter.locations = {"location0", "location1"};
            chapter.hiddenObjectScenes = {"ho1"};
            const std::string items = "spr/chapter1/items.spr";
            chapter.locationObjects["location1"] = {{"lamp", 200.0f, 200.0f, 40.0f, 40.0f, items, "lamp"},
                                                    {"bell", 400.0f, 200.0f, 40.0f, 40.0f, items, "bell"},
                                                    {"menu", 600.0f, 200.0f, 40.0f, 40.0f, items, "minigame-menu-x"},
                                                    {"skip_box", 800.0f, 200.0f, 40.0f, 40.0f, items, "box"},
                                                    {"flag", 500.0f, 400.0f, 40.0f, 40.0f, items, "box"}};
            chapter.locationSubScenes["location1"] = {{"main", 1.0}};
            const Content::SImage picture(40, 40, 0xFF8060A0u);
            chapter.itemSprites = {{"lamp", {picture, picture}},
                                   {"bell", {picture}},
                                   {"minigame-menu-x", {picture, picture}},
                                   {"box", {picture}}};
            chapter.chapterLogic = TouchLogic;
            Content::WriteChapterData(m_dir.Path(), chapter);
            if (nTouch > 0)
                m_app.SetTouch(nTouch);
            m_app.OpenContent(m_dir.File("data"));
        } catch (const Engine::CException& e) {
            ADD_FAILURE() << e.GetMessage().CStr();
        }
        m_app.ReadAchievementsSetting(false);
        m_app.AddActiveProfile();
        m_app.SetLast(true);
        m_app.StartGamePart(false);
        ASSERT_NE(Part(), nullptr);
        Frames(20);
    }
    void Frames(int32_t nCount) override
    {
        for (int32_t i = 0; i < nCount; ++i)
            Frame(nullptr);
    }
    // One frame; with a point, the pan and zoom view's tap there during its pass (after the game part's animation
    // pass has dropped the tap of the frame before), which the step takes as its press.
    void Frame(const CVector2* pTap)
    {
        auto& desktop = dynamic_cast<Engine::Controls::CDesktopManager&>(*m_app.GetDesktop());
        m_fTime += kTouchStep;
        desktop.RouteInput(desktop.GetInputTransform());
        desktop.ProcessPostedMessages();
        m_app.Update(m_fTime, kTouchStep);
        if (pTap != nullptr)
            Part()->OnClick(*pTap);
        desktop.Tick(m_fTime, kTouchStep);
        m_app.StepUpdate(m_fTime, kTouchStep);
        m_app.ReleaseButtons();
    }
    // The frame the picture of location1's "bg" object shows.
    int32_t FrameOf(const char* pName) const
    {
        PlaceSDK::CPlaceFile& place = *Part()->GetChapter().GetLocations().at(1)->GetPlace();
        PlaceSDK::CPlaceObjectInstance* pObject = place.FindLayer("bg")->GetObject(pName);
        return Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&pObject->GetObject())->GetFrame();
    }
    // A point in the scene 5 units left of the object's left edge, at its middle height.
    CVector2 BesideLeftEdge(const char* pName) const
    {
        const Engine::Geometry::CRect& bounds = Object(pName)->GetBounds();
        return {bounds.left - 5.0f, (bounds.top + bounds.bottom) / 2.0f};
    }
};

TEST_F(TouchHitAreas, OnASmallTouchScreenPicturesSwitchToTheirLastFrameAndTakeAPressBesideThem)
{
    Start(2);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(FrameOf("lamp"), 1) << "two frames: the last";
    EXPECT_EQ(FrameOf("bell"), 0) << "one frame: not switched";
    EXPECT_EQ(FrameOf("menu"), 0) << "the mini-game frame's picture";

    // A width of 40 grows to 60 about the centre: 10 more on either side.
    for (const char* pName : {"lamp", "bell"}) {
        SCOPED_TRACE(pName);
        EXPECT_TRUE(Object(pName)->HitTest(BesideLeftEdge(pName)));
        const Engine::Geometry::CRect& bounds = Object(pName)->GetBounds();
        EXPECT_FALSE(Object(pName)->HitTest({bounds.left - 11.0f, (bounds.top + bounds.bottom) / 2.0f}));
    }
    EXPECT_FALSE(Object("skip_box")->HitTest(BesideLeftEdge("skip_box"))) << "a \"skip\" keeps its own";

    // A tap of the view beside the lamp (the pan and zoom view hands its taps to the game part) is a press on the
    // lamp: its action hides the flag.
    const CVector2 tap = Part()->GetSpaces().GetView().TransformPoint(BesideLeftEdge("lamp"));
    Frame(&tap);
    Frames(10);
    EXPECT_TRUE(Object("flag")->IsHidden());
}

TEST_F(TouchHitAreas, OnALargeTouchScreenNothingIsSwitchedOrEnlarged)
{
    Start(3);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(FrameOf("lamp"), 0);
    EXPECT_FALSE(Object("lamp")->HitTest(BesideLeftEdge("lamp")));
}

TEST_F(TouchHitAreas, WithoutTouchInputAPressBesideAPictureMissesIt)
{
    Start(0);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(FrameOf("lamp"), 0);
    PressAt(Part()->GetSpaces().GetView().TransformPoint(BesideLeftEdge("lamp")), 10);
    EXPECT_FALSE(Object("flag")->IsHidden());
    PressAt(Centre("lamp"), 10);
    EXPECT_TRUE(Object("flag")->IsHidden()) << "on it, it is used";
}

}  // namespace
