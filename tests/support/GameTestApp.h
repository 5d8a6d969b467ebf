#pragma once
// The game application over the null graphics driver with the game's content, for the tests of the game's states:
// a 1024 x 768 screen, the controls desktop and builder, the particle files, the sample banks of "xml/sound.xml",
// the game settings, the locale and a running clock, all read from a content folder.
//
//   TestSupport::CTempDir dir;
//   Content::WriteChapterData(dir.Path());             // the folder's "data/"
//   TestSupport::CGameTestApp app;
//   app.SetTouch(1);                                   // switches before the content is read
//   app.OpenContent(dir.File("data"));
//   CRefPtr<CPartGame> part(new CPartGame(&app, 0));
//   part->LoadChapter();

#include "engine/core/Vector.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScreenTestApp.h"

#include <string>

namespace Engine::Controls {
class CBaseControl;
}

namespace TestSupport {

class CGraphics_Null;

class CGameTestApp : public CScreenTestApp {
public:
    // The null driver of 1024 x 768 and the clock; no content yet.
    CGameTestApp();
    ~CGameTestApp() override;

    // Mounts the folder as the loose content, reads the locale ("EN"), the game settings and the sample banks, and
    // makes the desktop, the controls builder and the particle files over the driver.
    void OpenContent(const std::string& folder);

    // The null driver; only while no other driver took its place.
    CGraphics_Null& Graphics() const;
    CFakeClock& Clock() { return m_clock; }

    // The application's own frames, as the main loop runs them: the window's message mouse and keyboard, running
    // and active, the particle library with its graphics. Each frame then polls that input, routes it to the desktop,
    // runs the fixed steps that the clock's advance makes (a step of 1 / "min_fps" seconds at most, the last one
    // flagged) and draws; the null driver then forgets what it was asked to draw (a device put in its place keeps
    // the frame it presented).
    void UseMainLoopFrames();
    void RunFrame(uint32_t nMilliseconds);
    // The pointer on the screen and the left button, through the window's route.
    void MovePointer(int32_t x, int32_t y);
    void LeftButton(bool bDown);
    // A click of the main loop: the pointer moved there, the button down for a frame and up in the next, each frame
    // of the given length.
    void Click(const Engine::Geometry::CVector2& at, int32_t nButton = 0, uint32_t nFrameMilliseconds = 20);

    using CGameApplication::m_pContent;
    using CGameApplication::m_pDesktop;

private:
    // Frees the desktop, the controls builder and the particle files of an earlier opening, after the current state
    // and mini-game that use them.
    void ReleaseContentObjects();

    CFakeClock m_clock;
};

// The centre of a control on the screen, where a click answers it.
Engine::Geometry::CVector2 CentreOf(const Engine::Controls::CBaseControl& control);

}  // namespace TestSupport
