#pragma once
// The sample's first chapter played under touch input as a player starts it: the sample's files with a player's
// "Settings.xml" that turns touch input on with a device ("enable_touch_input", "active_device"), read as the start
// reads it (the device profile, its file variant, its fonts and its screen), the main loop's frames over the software
// Direct3D 9 device of the device's screen, and the finger as the window hands it to the game: the mouse flags the
// game part reads in touch mode, a press and a release at a point (a tap), or a press carried along points (a drag).

#include "engine/app/PanZoomView.h"
#include "engine/controls/BaseControl.h"
#include "engine/core/Exception.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"
#include "tests/support/SoftwareDeviceApp.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/tests/SampleHallPlayer.h"
#include "tools/samplegame/tests/SampleMiniGameWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace SampleTests {

// The sample's start-up and chapter files, and a player's "Settings.xml" that turns touch input on with the device.
inline void WriteTouchSample(const std::string& folder, const std::string& device)
{
    WriteSampleMiniGameFiles(folder);
    SampleGame::SSettings settings;
    settings.touch = true;
    settings.touchDevice = device;
    Content::WriteContentFile(folder, "Settings.xml", SampleGame::SettingsXml(settings));
}

// A test of the sample's chapter under touch input on a device, its first location entered.
class CSampleTouchTest : public ::testing::Test {
protected:
    // The chapter started on the device (anew when it ran already); a tutorial given replaces the sample's (the
    // device's own, which the device reads first). A new player of the game's own plays the tutorial, with a
    // tutorial given or when asked.
    void Start(const std::string& device, const std::string& tutorial = "", bool bNewPlayer = false)
    {
        m_pPlayer.reset();
        WriteTouchSample(m_dir.Path(), device);
        if (!tutorial.empty())
            for (const std::string& file : {std::string("xml/tutorial.xml"), "xml/tutorial@" + device + ".xml"})
                m_dir.Write(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + tutorial + "\n");
        auto pApp = std::make_unique<TestSupport::CTouchDeviceApp>(m_dir.Path());
        if (!tutorial.empty() || bNewPlayer)
            pApp->AddActiveProfile();
        m_pApp = pApp.get();
        try {
            m_pPlayer = std::make_unique<CSamplePlayer>(m_dir.Path(), true, std::move(pApp));
        } catch (const Engine::CException& e) {
            throw std::runtime_error(e.GetMessage().CStr());
        }
    }
    void TearDown() override { m_pPlayer.reset(); }

    CSamplePlayer& Player() { return *m_pPlayer; }
    CPartGame& Part() { return m_pPlayer->Part(); }
    TestSupport::CTouchDeviceApp& App() { return *m_pApp; }

    CQuestObject* Object(const char* pName)
    {
        for (CQuestObject* pObject : Part().GetChapter().GetQuestObjects())
            if (pObject->GetObjectBlock() != nullptr && pObject->GetObjectBlock()->m_sName.Equals(pName))
                return pObject;
        return nullptr;
    }
    // The point of the location's place where the location draws it on the screen now.
    Engine::Geometry::CVector2 OnScreen(const Engine::Geometry::CVector2& place)
    {
        return Part().GetSpaces().GetView().TransformPoint(place);
    }
    // The middle of the object's picture on the screen, as the current view draws it.
    Engine::Geometry::CVector2 OnScreen(const char* pName)
    {
        CQuestObject* pObject = Object(pName);
        if (pObject == nullptr)
            throw std::runtime_error(std::string("no quest object ") + pName);
        const Engine::Geometry::CRect& bounds = pObject->GetBounds();
        return OnScreen({(bounds.left + bounds.right) / 2.0f, (bounds.top + bounds.bottom) / 2.0f});
    }

    // A finger down at the point for a frame and up again in the next (of the given length): the pan and zoom view
    // reports the tap in the release's frame, before its steps, which see it; then two frames more.
    void Tap(const Engine::Geometry::CVector2& at, uint32_t nReleaseFrameMilliseconds = CSamplePlayer::kFrame)
    {
        const auto x = static_cast<int32_t>(std::lround(at.x));
        const auto y = static_cast<int32_t>(std::lround(at.y));
        m_pPlayer->Press(x, y);
        m_pPlayer->Release(x, y, nReleaseFrameMilliseconds);
        m_pPlayer->Frames(2);
    }
    void TapControl(const Engine::Controls::CBaseControl& control) { Tap(TestSupport::CentreOf(control)); }
    // Turns of the window's mouse wheel at the point, a frame each: forward zooms the view in about the point,
    // backward out.
    void TurnWheel(const Engine::Geometry::CVector2& at, int nTurns)
    {
        m_pPlayer->MoveTo(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y));
        for (int i = 0; i < std::abs(nTurns); ++i) {
            m_pApp->GetInput()->OnMouseWheel(nTurns > 0 ? 120 : -120);
            m_pPlayer->Frames(1);
        }
    }
    // The view comes to rest (an animation of a second at most).
    bool ViewSettled()
    {
        return m_pPlayer->FramesUntil([&] { return !Part().GetPanZoomView()->IsAnimating(); }, 3.0);
    }

    // The next frame drawn into pixels, as 0xAARRGGBB rows of the screen's width.
    std::vector<uint32_t> NextFrame()
    {
        m_pApp->Rasterise(true);
        m_pPlayer->Frames(1);
        m_pApp->Rasterise(false);
        return m_pApp->PresentedFrame();
    }
    int32_t Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const TestSupport::SScreenArea& area)
    {
        return TestSupport::ChangedPixels(a, b, m_pApp->GetScreenWidth(), area);
    }
    // Where a control lies on the screen.
    static TestSupport::SScreenArea AreaOf(const Engine::Controls::CBaseControl& control)
    {
        const Engine::Geometry::CIntRect r = control.GetScreenOffset();
        return {r.left, r.top, r.left + control.m_rcWindow.right - control.m_rcWindow.left,
                r.top + control.m_rcWindow.bottom - control.m_rcWindow.top};
    }
    // The largest of the three channels of a pixel of the frame.
    int32_t Brightness(const std::vector<uint32_t>& frame, int32_t x, int32_t y) const
    {
        const uint32_t p = frame.at(static_cast<size_t>(y) * static_cast<size_t>(m_pApp->GetScreenWidth()) +
                                    static_cast<size_t>(x));
        return static_cast<int32_t>(std::max({(p >> 16) & 0xFFu, (p >> 8) & 0xFFu, p & 0xFFu}));
    }
    // Whether the frame shows a button's picture of the sample (a plate: a dark frame around a lighter fill) from
    // the area's left edge to a right end within the area (the picture may be narrower than its control), with its
    // message when not.
    ::testing::AssertionResult ShowsButtonPicture(const std::vector<uint32_t>& frame, const TestSupport::SScreenArea& area)
    {
        const int32_t y = (area.top + area.bottom) / 2;
        if (Brightness(frame, area.left + 1, y) >= 0x30 || Brightness(frame, area.left + 6, area.top + 6) <= 0x40)
            return ::testing::AssertionFailure() << "no picture's frame and fill at the left end";
        for (int32_t x = area.left + 20; x < area.right; ++x)
            if (Brightness(frame, x, y) < 0x30 && Brightness(frame, x - 5, area.top + 6) > 0x40)
                return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no picture's frame at a right end";
    }

    TestSupport::CTempDir m_dir;
    TestSupport::CTouchDeviceApp* m_pApp = nullptr;
    std::unique_ptr<CSamplePlayer> m_pPlayer;
};

}  // namespace SampleTests
