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

#include "tests/support/FakeClock.h"
#include "tests/support/ScreenTestApp.h"

#include <string>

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

    using CGameApplication::m_pContent;
    using CGameApplication::m_pDesktop;

private:
    // Frees the desktop, the controls builder and the particle files of an earlier opening, after the current state
    // and mini-game that use them.
    void ReleaseContentObjects();

    CFakeClock m_clock;
};

}  // namespace TestSupport
