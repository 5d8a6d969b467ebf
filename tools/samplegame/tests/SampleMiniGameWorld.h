#pragma once
// What the tests that play the sample's mini-games share: the sample's files a mini-game reads, written into a
// folder; a game application on them whose current state is the chapter's game part, as when the game part starts a
// mini-game; and the start parameters of a game of the sample (its scene place and the sample's frame place).

#include "engine/app/GameScreens.h"
#include "engine/core/Referenced.h"
#include "game/part/PartGame.h"
#include "tests/support/GameTestApp.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/tests/SampleContentCache.h"

#include <cstdint>
#include <string>

namespace SampleTests {

using CSampleMiniGameApp = TestSupport::CGameTestApp;

// The start-up, chapter and mini-game files of the sample.
inline void WriteSampleMiniGameFiles(const std::string& folder)
{
    WriteCached("minigame-files", folder, [](const std::string& f) {
        SampleGame::WriteStartup(f, f);
        SampleGame::WriteChapter(f);
        SampleGame::WriteMiniGames(f);
    });
}
// The same with the chapters' music: what a chapter's road plays.
inline void WriteSampleMiniGameFilesAndMusic(const std::string& folder)
{
    WriteCached("minigame-files-music", folder, [](const std::string& f) {
        SampleGame::WriteStartup(f, f);
        SampleGame::WriteChapter(f);
        SampleGame::WriteMiniGames(f);
        SampleGame::WriteMusic(f);
    });
}

// Opens the folder's content and makes the chapter's game part, loaded, the current state.
inline Engine::CRefPtr<CPartGame> OpenSampleChapter(CSampleMiniGameApp& app, const std::string& folder)
{
    app.OpenContent(folder);
    Engine::CRefPtr<CPartGame> pPart(new CPartGame(&app, 0));
    // Made current, the game part loads its chapter.
    app.SetCurrentState(Engine::CRefPtr<Engine::CGameState>(pPart.Get()));
    return pPart;
}

// The parameters of the sample's game of that class on its scene place, in the chapter of that id.
inline Engine::SMiniGameParams SampleMiniGameParams(const char* pClass, const char* pPlace, int32_t nChapterId = 0)
{
    Engine::SMiniGameParams params;
    params.className = pClass;
    params.placeFile = pPlace;
    params.menuPlaceFile = "place/chapter1/minigame_menu.place";
    params.nSecondInt = nChapterId;
    return params;
}

}  // namespace SampleTests
