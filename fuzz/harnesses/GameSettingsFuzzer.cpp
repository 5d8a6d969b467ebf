// The game settings the mini-games read, "xml/game.xml": the input is served as that file of the sample game's
// content and loaded into the application's settings as the application loads them (cleared, then read). Every
// setting is read through each typed getter, as the games read them by kind, and the keys a mini-game builds are
// looked up. Then three of the sample's mini-games start over the read settings, on the sample's first chapter as
// the current game part, and are played for a few frames: the piano (its tune: the keys of the notes are pressed in
// turn), the mirror (its attach distance and effect switch: each piece is carried to its place) and the bugs tablet
// (its speed and effect switch: every arrow is pressed); each is drawn and torn down. A setting a game cannot use
// ends that game with the game's own error. Last, loading again is refused until the settings are cleared.

#include "engine/core/Exception.h"
#include "engine/values/GameSettings.h"
#include "fuzz/harnesses/GameContentApp.h"
#include "game/minigames/MiniGameBugsTablet.h"
#include "game/minigames/MiniGameMirror.h"
#include "game/minigames/MiniGamePiano.h"
#include "game/part/PartGame.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceQueries.h"
#include "tests/support/MadeMiniGameStart.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <vector>

namespace {

constexpr double kSettingsGameStep = 0.0625;

template <class TRead>
void TrySetting(TRead read)
{
    try {
        read();
    } catch (const Engine::CException&) {
    }
}

// The sample's content with its first chapter loaded as the current game part, once per process.
TestSupport::CGameTestApp& SettingsGameApp()
{
    static TestSupport::CGameTestApp& s_app = [] () -> TestSupport::CGameTestApp& {
        TestSupport::CGameTestApp& app = Fuzz::CGameContentApp::GetSample().App();
        app.ReadAchievementsSetting(false);
        app.SetCurrentState(Engine::CRefPtr<Engine::CGameState>(new CPartGame(&app, 0)));
        return app;
    }();
    return s_app;
}

// One mini-game of the sample made by its class on its scene place and the sample's frame, as the game part starts
// one, and driven step by step in its own coordinates.
class CSettingsGameRun {
public:
    explicit CSettingsGameRun(TestSupport::CGameTestApp& app) : m_app(app) {}

    void Step(int nSteps = 1)
    {
        for (int i = 0; i < nSteps; ++i) {
            m_fNow += kSettingsGameStep;
            m_pGame->Update(m_fNow, kSettingsGameStep);
            m_pGame->StepUpdate(m_fNow, kSettingsGameStep);
        }
    }
    void Point(float x, float y)
    {
        m_app.SetMouse(static_cast<int32_t>(x) + m_pGame->GetWindowLeft(), static_cast<int32_t>(y) + m_pGame->GetWindowTop());
        m_app.SetButton(0, false, false);
        Step();
    }
    // A press at the game's point in one step, the release in the next.
    void Click(float x, float y)
    {
        m_app.PressLeft(static_cast<int32_t>(x) + m_pGame->GetWindowLeft(), static_cast<int32_t>(y) + m_pGame->GetWindowTop());
        Step();
        m_app.SetButton(0, false, true);
        Step();
        m_app.ReleaseButtons();
    }
    void ClickCentre(const PlaceSDK::CPlaceObject& object)
    {
        const Engine::Geometry::CRect rect = PlaceSDK::ObjectScreenRect(object.GetTransform());
        Click((rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f);
    }

    // Starts the game, lets it fade in (for at most a bounded number of steps, whatever the fade settings say),
    // plays it, runs on a little, draws it and closes it. The game's own error ends the game as it would end the
    // application's start or step of it.
    template <class TGame, class TPlay>
    void Run(const char* pClass, const char* pPlace, int32_t nChapterId, TPlay play)
    {
        Engine::CRefPtr<TGame> pGame(new TGame(&m_app));
        m_pGame = pGame.Get();
        // The mirror scatters its pieces from a fixed seed, so that an input always plays the same.
        if constexpr (std::is_same_v<TGame, CMiniGameMirror>)
            pGame->SetScatterSeed(7u);
        Engine::SMiniGameParams params;
        params.className = pClass;
        params.placeFile = pPlace;
        params.menuPlaceFile = "place/chapter1/minigame_menu.place";
        params.nSecondInt = nChapterId;
        try {
            // Started through the application: it becomes the running game, takes the parameters and loads.
            TestSupport::StartMadeMiniGame(m_app, Engine::CRefPtr<Engine::CGameState>(pGame.Get()), params);
            for (int i = 0; i < 40 && pGame->IsFadingIn(); ++i)
                Step();
            play(*pGame);
            Step(10);
            pGame->BeginDraw();
            pGame->Render();
            pGame->EndDraw();
        } catch (const Engine::CException& e) {
            if (std::getenv("QV_FUZZ_VERBOSE") != nullptr)
                std::fprintf(stderr, "%s: %s\n", pClass, e.GetMessage().CStr());
        }
        m_app.ReleaseButtons();
        // The application closes the game (its dialogs first), loaded or not.
        m_app.CloseMiniGame(nullptr, m_fNow, 0.0);
        m_pGame = nullptr;
    }

private:
    TestSupport::CGameTestApp& m_app;
    CMiniGame* m_pGame = nullptr;
    double m_fNow = 0.0;
};

void PlaySettingsMiniGames(TestSupport::CGameTestApp& app)
{
    CSettingsGameRun run(app);
    // The piano: the keys of the tune's first notes in turn (a note that names no key is not played).
    run.Run<CMiniGamePiano>("CMiniGamePiano", "place/chapter1/minigame_piano.place", 0, [&](CMiniGamePiano& game) {
        const size_t nNotes = std::min<size_t>(game.GetTune().size(), 8);
        for (size_t i = 0; i < nNotes; ++i) {
            const int32_t nKey = game.GetTune()[i];
            if (nKey >= 0 && static_cast<size_t>(nKey) < game.GetKeys().size())
                run.ClickCentre(*game.GetKeys()[static_cast<size_t>(nKey)]->GetObject());
        }
    });
    // The mirror: each piece picked up, carried over its place and put down there.
    run.Run<CMiniGameMirror>("CMiniGameMirror", "place/chapter1/minigame_mirror.place", 0, [&](CMiniGameMirror& game) {
        const std::vector<Engine::CRefPtr<CMiniGameMirror::CPiece>> pieces = game.GetPieces();
        for (const auto& pPiece : pieces) {
            const auto dx = static_cast<float>(pPiece->m_nWidth / 2);
            const auto dy = static_cast<float>(pPiece->m_nHeight / 2);
            run.Click(static_cast<float>(pPiece->m_position.x) + dx, static_cast<float>(pPiece->m_position.y) + dy);
            run.Point(static_cast<float>(pPiece->m_target.x) + dx, static_cast<float>(pPiece->m_target.y) + dy);
            run.Click(static_cast<float>(pPiece->m_target.x) + dx, static_cast<float>(pPiece->m_target.y) + dy);
        }
    });
    // The bugs tablet of the sixth chapter (id 5): every arrow pressed twice, the bugs left to crawl.
    run.Run<CMiniGameBugsTablet>("CMiniGameBugsTablet", "place/chapter6/minigame_bugstablet.place", 5,
                                 [&](CMiniGameBugsTablet& game) {
                                     for (int nRound = 0; nRound < 2; ++nRound)
                                         for (const auto& pButton : game.GetButtons()) {
                                             run.ClickCentre(pButton->GetObject()->GetObject());
                                             run.Step(4);
                                         }
                                 });
}

}  // namespace

// The sample's fonts are drawn from system fonts found through fontconfig, whose default configuration lives as long
// as the process and is never released: not a leak of the game's.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// The sample's content is written and its chapter loaded before the first input, so that no input pays for it.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SettingsGameApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    TestSupport::CGameTestApp& app = SettingsGameApp();
    Fuzz::CGameContentApp::GetSample().Serve("xml/game.xml", data, size);
    CGameSettings& settings = app.GetGameSettings();
    settings.Clear();
    try {
        settings.Load("xml/game.xml");
    } catch (const Engine::CException&) {
        return 0;
    }
    for (const CSettingDefinition& definition : settings.GetDefinitions()) {
        const char* pName = definition.name.CStr();
        if (settings.Find(pName) == nullptr)
            __builtin_trap();  // every defined setting has its value
        TrySetting([&] { settings.GetFloat(pName); });
        TrySetting([&] { settings.GetInt(pName); });
        TrySetting([&] { settings.GetUInt(pName); });
        TrySetting([&] { settings.GetColor(pName); });
    }
    PlaySettingsMiniGames(app);
    // Loading again without clearing refuses the names already there; cleared, the same file loads again.
    if (!settings.GetDefinitions().empty()) {
        bool bRefused = false;
        try {
            settings.Load("xml/game.xml");
        } catch (const Engine::CException&) {
            bRefused = true;
        }
        if (!bRefused)
            __builtin_trap();
    }
    settings.Clear();
    try {
        settings.Load("xml/game.xml");
    } catch (const Engine::CException&) {
        __builtin_trap();
    }
    return 0;
}
