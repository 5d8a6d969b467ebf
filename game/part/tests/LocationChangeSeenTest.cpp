// A location change as a player meets it through the window, on a chapter written to a folder and drawn by the
// software Direct3D 9 device: the black of the change's end fade lies under the dialogs, and a HUD button held down
// while the logic moves the player does not act when it is let go in the new location.

#include "engine/app/KeyCodes.h"
#include "engine/controls/BaseControl.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/part/HudControlIds.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestLocationController.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicObjects.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/SoftwareDeviceApp.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using Engine::CRefPtr;
using LogicSDK::CLogicBlock;
using LogicSDK::CLogicConnector;
using LogicSDK::CLogicDocument;

constexpr uint32_t kSeenActivate = 0x01;
constexpr uint32_t kSeenMoveHere = 0x80;

// Chapter 1 written with the dialogs a player meets on the road; location1 holds a door (a box of 120 x 240 at
// (100, 200)) whose click moves the player to location0 through the connector the test shapes.
class LocationChangeSeen : public ::testing::Test {
protected:
    ~LocationChangeSeen() override
    {
        if (m_pPart)
            m_pPart->GetChapter().ClearLocationsAndObjects();
        m_app.SetCurrentState(nullptr);
        m_pPart = nullptr;
    }

    CPartGame& Load(const std::function<void(CLogicConnector&)>& shapeMove,
                    const std::vector<std::pair<std::string, std::string>>& settings = {})
    {
        Content::SChapterData data;
        data.bRoadDialogs = true;
        for (const auto& [name, value] : settings) {
            data.omit.insert(name);
            data.settings.emplace_back(name, value);
        }
        for (const auto* pNames : {&data.locations, &data.hiddenObjectScenes})
            for (const std::string& location : *pNames)
                data.locationSubScenes[location] = {{"main", 1.0}};
        data.itemSprites.push_back({"door", {Content::SImage(120, 240, 0xFF806040u)}});
        data.locationObjects["location1"].push_back({"door", 100.0f, 200.0f, 120.0f, 240.0f,
                                                     "spr/chapter1/items.spr", "door"});
        data.chapterLogic = [shapeMove](CLogicDocument& document) {
            const auto block = [&document](CLogicBlock* pBlock, const char* pName) {
                return TestSupport::AddBlock(document, document.m_layers[0], pBlock, pName);
            };
            TestSupport::Wire(document, block(document.CreateInitBlock(), "start"), 0,
                              TestSupport::FindBlock(document, "location1"), 0, kSeenActivate);
            CLogicBlock* pDoor = block(document.CreateObjectBlock(), "door");
            TestSupport::SetObject(pDoor->m_properties, "PlaceObject",
                                   TestSupport::PlacePath("place/chapter1/location1.place", "bg", {"door"}));
            TestSupport::SetInt(pDoor->m_properties, "InitFlags", 3);
            CLogicBlock* pOpen = block(document.CreateActionBlock(), "open");
            TestSupport::Wire(document, pOpen, 1, pDoor, 0);
            shapeMove(*TestSupport::Wire(document, pOpen, 2, TestSupport::FindBlock(document, "location0"), 0,
                                         kSeenMoveHere));
        };
        Content::WriteChapterData(m_dir.Path(), data);
        m_app.OpenContent(m_dir.File("data"));
        m_app.AddActiveProfile();
        m_app.UseMainLoopFrames();
        m_app.Rasterise(false);
        m_pPart = CRefPtr<CPartGame>(new CPartGame(&m_app, 0));
        m_app.SetCurrentState(CRefPtr<Engine::CGameState>(m_pPart.Get()));
        m_pPart->GetNavigation().StartChapter(false);
        // The chapter's start fades in from black.
        Frames(100);
        return *m_pPart;
    }

    // Frames of the main loop, 20 ms each.
    void Frames(int32_t nCount)
    {
        for (int32_t i = 0; i < nCount; ++i)
            m_app.RunFrame(20);
    }
    bool FramesUntil(const std::function<bool()>& done, int32_t nLimit = 500)
    {
        for (int32_t i = 0; i < nLimit && !done(); ++i)
            Frames(1);
        return done();
    }
    // One frame drawn into pixels; the pixel at the point as 0xRRGGBB.
    uint32_t SeenPixel(int32_t x, int32_t y)
    {
        m_app.Rasterise(true);
        Frames(1);
        m_app.Rasterise(false);
        return m_app.PresentedPixel(x, y) & 0xFFFFFFu;
    }
    std::string Current() const
    {
        return m_pPart->GetCurrentLocation() != nullptr ? m_pPart->GetCurrentLocation()->GetName().CStr() : "";
    }
    // The door clicked, and the frames until location0 is entered and its change has ended.
    bool GoThroughTheDoor()
    {
        m_app.Click({160.0f, 320.0f});
        return FramesUntil([&] { return Current() == "location0" && !m_pPart->IsTransitionRunning(); });
    }
    void Escape()
    {
        m_app.GetInput()->OnKeyDown(Engine::KEY_ESCAPE);
        Frames(1);
        m_app.GetInput()->OnKeyUp(Engine::KEY_ESCAPE);
        Frames(1);
    }
    bool IsPauseShown() const
    {
        return m_pPart->GetDialogs().GetPause() && m_pPart->GetDialogs().GetPause()->IsFullyShown();
    }

    TestSupport::CTempDir m_dir;
    TestSupport::CSoftwareDeviceApp m_app;
    CRefPtr<CPartGame> m_pPart;
};

// The greatest difference of the three colour channels.
int32_t ChannelDistance(uint32_t a, uint32_t b)
{
    int32_t nMost = 0;
    for (int32_t nShift = 0; nShift < 24; nShift += 8)
        nMost = std::max(nMost, std::abs(static_cast<int32_t>((a >> nShift) & 0xFF) -
                                         static_cast<int32_t>((b >> nShift) & 0xFF)));
    return nMost;
}

// The move fades the new location in from black over "map_fade_time" (3 s here) once the change has ended. The pause
// opened while that black still lies over the location shows its frame as bright as the pause opened later.
TEST_F(LocationChangeSeen, ThePauseOpenedDuringTheEndFadeIsNotDarkenedByIt)
{
    CPartGame& part = Load(
        [](CLogicConnector& move) {
            TestSupport::SetBool(move.m_properties, "FadeOnLocationChange", true);
            TestSupport::SetBool(move.m_properties, "FadeInOnLocationChange", true);
        },
        {{"map_fade_time", "3"}});
    ASSERT_TRUE(GoThroughTheDoor()) << Current();
    ASSERT_TRUE(part.GetFades().GetEndFade()) << "the change ends in its end fade";
    Escape();
    ASSERT_TRUE(FramesUntil([&] { return IsPauseShown(); }, 100));
    const float fBlack = part.GetFades().GetEndFade() ? part.GetFades().GetEndFade()->GetValue() : 0.0f;
    ASSERT_GT(fBlack, 0.3f) << "the end fade still runs";
    // A point of the pause's frame, clear of its buttons and captions.
    const Engine::Geometry::CIntRect rect = part.GetDialogs().GetPause()->GetScreenOffset();
    const int32_t x = rect.left + 8;
    const int32_t y = rect.top + 8;
    const uint32_t nDuringFade = SeenPixel(x, y);

    // Closed by its first button, the fade run out, and opened again.
    m_app.Click(TestSupport::CentreOf(*part.GetDialogs().GetPause()->FindChild(1001)));
    ASSERT_TRUE(FramesUntil([&] { return !part.GetDialogs().GetPause(); }, 200));
    ASSERT_TRUE(FramesUntil(
        [&] { return !part.GetFades().GetEndFade() || part.GetFades().GetEndFade()->GetValue() == 0.0f; }, 300));
    Escape();
    ASSERT_TRUE(FramesUntil([&] { return IsPauseShown(); }, 100));
    ASSERT_EQ(part.GetDialogs().GetPause()->GetScreenOffset().left, rect.left);
    const uint32_t nAfterFade = SeenPixel(x, y);
    EXPECT_LE(ChannelDistance(nDuringFade, nAfterFade), 4) << std::hex << nDuringFade << " against " << nAfterFade;
}

// The move waits half a second ("Delay"); meanwhile the player presses the charged hint button and keeps it down.
// The move takes the press away: let go in location0, the button gives no hint. A click of its own then gives one.
TEST_F(LocationChangeSeen, AHudButtonHeldWhileTheLogicMovesThePlayerDoesNotActWhenLetGo)
{
    CPartGame& part = Load([](CLogicConnector& move) { TestSupport::SetFloat(move.m_properties, "Delay", 0.5f); },
                           {{"hint_charge_time", "1.0"}});
    Engine::Controls::CBaseControl* pHint = part.GetHud().GetHudDialog()->FindChild(HudIds::kHintButton).Get();
    ASSERT_NE(pHint, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return part.GetHints().GetCharge() >= 1.0f; }));
    const Engine::Geometry::CVector2 button = TestSupport::CentreOf(*pHint);
    m_app.Click({160.0f, 320.0f});
    ASSERT_EQ(Current(), "location1") << "the move waits";
    m_app.MovePointer(static_cast<int32_t>(button.x), static_cast<int32_t>(button.y));
    m_app.LeftButton(true);
    Frames(1);
    ASSERT_TRUE(FramesUntil([&] { return Current() == "location0" && !part.IsTransitionRunning(); }));
    ASSERT_TRUE(FramesUntil([&] { return part.GetHints().GetCharge() >= 1.0f; }));
    m_app.LeftButton(false);
    Frames(10);
    EXPECT_EQ(part.GetHints().GetLocationPresses(), 0) << "the press was location1's";

    m_app.Click(button);
    Frames(10);
    EXPECT_EQ(part.GetHints().GetLocationPresses(), 1);
}

}  // namespace
