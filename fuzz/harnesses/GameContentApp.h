#pragma once
// The game over the null graphics driver with a content set written once per process into a temporary folder and
// opened as the loose content: a chapter's files (Get, or GetPlayable with the scenes a started chapter plays), those
// of the screens outside a chapter (GetScreens), or the sample game's start-up, chapter and mini-game files
// (GetSample). A harness writes its input over the one file its reader opens (Serve) before every run; everything
// else the reader's consumer needs comes from the written content.

#include "tests/support/GameTestApp.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"
#include "tools/content/ScreensContent.h"
#include "tools/samplegame/SampleGame.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace Fuzz {

class CGameContentApp {
public:
    static CGameContentApp& Get()
    {
        static CGameContentApp s_app([](const std::string& root) { Content::WriteChapterData(root); });
        return s_app;
    }
    // The chapter's files with a "main" scene in every location and hidden-object scene, so that a started chapter
    // runs its frames.
    static CGameContentApp& GetPlayable()
    {
        static CGameContentApp s_app([](const std::string& root) {
            Content::SChapterData chapter;
            for (const std::vector<std::string>* pNames : {&chapter.locations, &chapter.hiddenObjectScenes})
                for (const std::string& name : *pNames)
                    chapter.locationSubScenes[name] = {{"main", 1.0}};
            Content::WriteChapterData(root, chapter);
        });
        return s_app;
    }
    static CGameContentApp& GetScreens()
    {
        static CGameContentApp s_app([](const std::string& root) { Content::WriteScreensData(root); });
        return s_app;
    }
    static CGameContentApp& GetSample()
    {
        static CGameContentApp s_app([](const std::string& root) {
            const std::string data = root + "/data";
            SampleGame::WriteStartup(data, root);
            SampleGame::WriteChapter(data);
            SampleGame::WriteMiniGames(data);
        });
        return s_app;
    }
    TestSupport::CGameTestApp& App() { return m_app; }
    // The content file of the path (under the content folder).
    std::string File(const char* pPath) const { return m_dir.File("data/") + pPath; }
    // Writes the input as the content file of the path.
    void Serve(const char* pPath, const uint8_t* data, size_t size) const
    {
        std::ofstream out(File(pPath), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

private:
    template <class TWrite>
    explicit CGameContentApp(TWrite write)
    {
        write(m_dir.Path());
        m_app.OpenContent(m_dir.File("data"));
    }

    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
};

}  // namespace Fuzz
