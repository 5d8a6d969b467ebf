// The sample's first chapter played under touch input as a player starts it: a "Settings.xml" with
// "enable_touch_input" and "active_device" read as the start reads it (the device profile, its file variant and its
// screen), the sample's content, the main loop's frames over the software Direct3D 9 device, and the finger as the
// window hands it to the game: the mouse flags the game part reads in touch mode, a press and a release at a point
// (a tap), or a press carried along points (a drag).

#include "engine/app/PanZoomView.h"
#include "engine/controls/BaseControl.h"
#include "engine/graphics/d3d9/GraphicsD3D9.h"
#include "engine/platform/d3d9/D3D9.h"
#include "game/dialogs/GuideDlg.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/StrategyGuide.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "tests/support/TempDir.h"
#include "tools/samplegame/tests/SampleHallPlayer.h"
#include "tools/samplegame/tests/SampleMiniGameWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Engine::Geometry::CVector2;

// The tests' game application started as a "Settings.xml" of touch input on the device names it, drawing through
// the software Direct3D 9 device at the device's screen size; only the frames looked at are written into pixels.
class CTouchApp : public SampleTests::CSampleMiniGameApp {
public:
    explicit CTouchApp(const std::string& device)
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        m_settings.Write("Settings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                         "<settings enable_touch_input=\"1\" active_device=\"" +
                                             device + "\"/>\n");
        ReadSettingsAndDevice(m_settings.Path());
        m_nScreenWidth = m_nMinWidth;
        m_nScreenHeight = m_nMinHeight;
        auto* pDriver = new Engine::Graphics::CGraphics_D3D9(m_pInput.get());
        Engine::Graphics::CVideoMode mode;
        mode.m_nWidth = mode.m_nScreenWidth = m_nScreenWidth;
        mode.m_nHeight = mode.m_nScreenHeight = m_nScreenHeight;
        mode.m_nBitsPerPixel = 32;
        mode.m_nViewportRight = m_nScreenWidth;
        mode.m_nViewportBottom = m_nScreenHeight;
        // In its place before it is made: the application's drawing services are made over the driver it holds.
        delete m_pGraphics;
        m_pGraphics = pDriver;
        if (!pDriver->Create("Touch play", mode))
            throw std::runtime_error("the software Direct3D 9 device was not made");
        Rasterise(false);
    }
    void Rasterise(bool bOn) { Driver().GetDevice()->SetRasterising(bOn); }
    Engine::Graphics::CGraphics_D3D9& Driver() { return *static_cast<Engine::Graphics::CGraphics_D3D9*>(m_pGraphics); }
    int32_t ScreenWidth() const { return m_nScreenWidth; }
    int32_t ScreenHeight() const { return m_nScreenHeight; }

    // The frame last presented, as 0xAARRGGBB rows.
    std::vector<uint32_t> Presented() const
    {
        uint32_t nWidth = 0;
        uint32_t nHeight = 0;
        const std::vector<uint32_t>& frame = static_cast<Engine::Graphics::CGraphics_D3D9*>(m_pGraphics)
                                                 ->GetDevice()
                                                 ->GetPresentedFrame(nWidth, nHeight);
        if (nWidth != static_cast<uint32_t>(m_nScreenWidth) || nHeight != static_cast<uint32_t>(m_nScreenHeight))
            throw std::runtime_error("no frame of the screen's size was presented");
        return frame;
    }

private:
    TestSupport::CTempDir m_settings;
    int32_t m_nScreenWidth = 0;
    int32_t m_nScreenHeight = 0;
};

// A rectangle of the screen, edges included on the left and top.
struct STouchArea {
    int32_t left, top, right, bottom;
};

// The pixels of the area that differ in a colour channel by more than 24 between two frames of the screen's width.
int32_t TouchChangedPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t nWidth,
                           const STouchArea& area)
{
    int32_t nChanged = 0;
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x) {
            const uint32_t p = a[static_cast<size_t>(y) * nWidth + x];
            const uint32_t q = b[static_cast<size_t>(y) * nWidth + x];
            for (int32_t nShift = 0; nShift < 24; nShift += 8) {
                const int32_t d = static_cast<int32_t>((p >> nShift) & 0xFF) - static_cast<int32_t>((q >> nShift) & 0xFF);
                if (d > 24 || d < -24) {
                    ++nChanged;
                    break;
                }
            }
        }
    return nChanged;
}

STouchArea AreaOf(const Engine::Controls::CBaseControl& control)
{
    const Engine::Geometry::CIntRect r = control.GetScreenOffset();
    return {r.left, r.top, r.left + control.m_rcWindow.right - control.m_rcWindow.left,
            r.top + control.m_rcWindow.bottom - control.m_rcWindow.top};
}

// The sample's chapter under touch input on a device, its first location entered.
class SampleTouchPlay : public ::testing::Test {
protected:
    void Start(const std::string& device)
    {
        SampleTests::WriteSampleMiniGameFiles(m_dir.Path());
        auto pApp = std::make_unique<CTouchApp>(device);
        m_pApp = pApp.get();
        m_pPlayer = std::make_unique<SampleTests::CSamplePlayer>(m_dir.Path(), true, std::move(pApp));
    }
    void TearDown() override { m_pPlayer.reset(); }

    SampleTests::CSamplePlayer& Player() { return *m_pPlayer; }
    CPartGame& Part() { return m_pPlayer->Part(); }
    CTouchApp& App() { return *m_pApp; }

    CQuestObject* Object(const char* pName)
    {
        for (CQuestObject* pObject : Part().GetChapter().GetQuestObjects())
            if (pObject->GetObjectBlock() != nullptr && pObject->GetObjectBlock()->m_sName.Equals(pName))
                return pObject;
        return nullptr;
    }
    // The point of the location's place where the location draws it on the screen now.
    CVector2 OnScreen(const CVector2& place) { return Part().GetSpaces().GetView().TransformPoint(place); }

    // A finger down at the point for a frame and up again in the next (of the given length): the pan and zoom view
    // reports the tap in the release's frame, before its steps, which see it; then a frame more.
    void Tap(const CVector2& at, uint32_t nReleaseFrameMilliseconds = SampleTests::CSamplePlayer::kFrame)
    {
        const auto x = static_cast<int32_t>(std::lround(at.x));
        const auto y = static_cast<int32_t>(std::lround(at.y));
        m_pPlayer->Press(x, y);
        m_pPlayer->Release(x, y, nReleaseFrameMilliseconds);
        m_pPlayer->Frames(1);
    }
    void TapControl(const Engine::Controls::CBaseControl& control) { Tap(TestSupport::CentreOf(control)); }
    // The next frame drawn into pixels.
    std::vector<uint32_t> NextFrame()
    {
        m_pApp->Rasterise(true);
        m_pPlayer->Frames(1);
        m_pApp->Rasterise(false);
        return m_pApp->Presented();
    }
    int32_t Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const STouchArea& area)
    {
        return TouchChangedPixels(a, b, m_pApp->ScreenWidth(), area);
    }

    TestSupport::CTempDir m_dir;
    CTouchApp* m_pApp = nullptr;
    std::unique_ptr<SampleTests::CSamplePlayer> m_pPlayer;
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
    // Lit within its fade time, then out again.
    float fPeak = 0.0f;
    std::vector<uint32_t> lit;
    for (int i = 0; i < 100; ++i) {
        const std::vector<uint32_t> frame = NextFrame();
        if (pDoor->GetHighlightAlpha() > fPeak) {
            fPeak = pDoor->GetHighlightAlpha();
            lit = frame;
        }
    }
    EXPECT_FLOAT_EQ(fPeak, 1.0f);
    ASSERT_FALSE(lit.empty());
    const int32_t nEdge = (edge.right - edge.left) * (edge.bottom - edge.top);
    EXPECT_GT(Changed(before, lit, edge), nEdge / 2);
    EXPECT_EQ(Changed(before, NextFrame(), edge), 0);
}

// --- The inventory under a finger ---

class SampleTouchInventory : public SampleTouchPlay {
protected:
    // The key by the door tapped: it flies into the panel.
    CQuestObject& TakeKey()
    {
        Start("ipad");
        CQuestObject* pKey = Object("key");
        if (pKey == nullptr)
            throw std::runtime_error("the sample has no key");
        Tap(OnScreen({362.0f, 520.0f}));
        if (!Player().FramesUntil([&] { return Part().GetInventory()->IndexOf(pKey) >= 0 && !pKey->IsFlying(); }, 5.0))
            throw std::runtime_error("the tapped key did not land in the panel");
        Player().Wait(0.5);
        return *pKey;
    }
    Engine::Geometry::CPoint CellOf(const CQuestObject& object)
    {
        return Part().GetInventory()->GetItemScreenPosition(&object);
    }
};

TEST_F(SampleTouchInventory, AFingerCarriesTheItemAboveItByTheHeightOfItsCellPicture)
{
    CQuestObject& key = TakeKey();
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
    CQuestObject& key = TakeKey();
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

}  // namespace
