#pragma once
// The harness of the sequence games' tests (box shelf, spirit board, piano, lamp memory): the base's world with the
// game's own scene place written over the shared one, the game made directly by its class and started as the
// application starts a mini-game, fixed steps, and clicks in the game's own coordinates.

#include "game/minigames/tests/MiniGameFixture.h"

#include "engine/scene/Scene.h"
#include "tests/support/PlaceBuilder.h"

#include <string>
#include <utility>
#include <vector>

class CSequenceGameHarness : public CMiniGameHarness {
public:
    // The content with the scene place replaced by the bytes, the game's sound part holding the sounds and the
    // extra settings (names without the game's prefix).
    void OpenSequenceGame(const char* pClass, const std::vector<uint8_t>& place, std::vector<std::string> sounds,
                          const std::vector<std::pair<std::string, std::string>>& settings)
    {
        Content::SMiniGameData data;
        data.className = pClass;
        data.placeFile = "place/chapter1/sequence_game.place";
        data.ownSounds = std::move(sounds);
        for (const auto& [name, value] : settings)
            data.settings.emplace_back("place_chapter1_sequence_game_place_" + name, value);
        OpenContent(data);
        Content::WriteContentFile(m_dir.File("data"), data.placeFile, Content::Text(place));
    }
    // Makes the game, hands it the start parameters and loads it, as the application's start does.
    template <class TGame>
    TGame& StartSequenceGame()
    {
        m_block.name = "@sequence";
        return LoadGame(Engine::CRefPtr<TGame>(new TGame(&m_app)), GameParams(m_game.className, m_game.placeFile));
    }
    CMiniGame& SequenceGame() const { return *dynamic_cast<CMiniGame*>(m_app.GetCurrentMiniGame().Get()); }
    // Fixed steps of the running game with the desktop's tick before each.
    void StepGame(int nSteps = 1, double fStep = kStep)
    {
        for (int i = 0; i < nSteps; ++i) {
            m_fNow += fStep;
            Desktop().Tick(m_fNow, fStep);
            SequenceGame().Update(m_fNow, fStep);
            SequenceGame().StepUpdate(m_fNow, fStep);
        }
    }
    // Steps until the fade in has ended.
    void FadeInGame()
    {
        for (int i = 0; i < 100 && SequenceGame().IsFadingIn(); ++i)
            StepGame();
    }
    // The pointer at the point of the game.
    void PointAt(float x, float y)
    {
        m_app.SetMouse(static_cast<int32_t>(x) + SequenceGame().GetWindowLeft(), static_cast<int32_t>(y) + SequenceGame().GetWindowTop());
    }
    // One step with the left button going down at the point, then the button up and still.
    void PressAt(float x, float y)
    {
        PointAt(x, y);
        m_app.SetButton(0, true, false);
        StepGame();
        m_app.SetButton(0, true, true);
    }
    // One step with the left button coming up at the point.
    void ReleaseAt(float x, float y)
    {
        PointAt(x, y);
        m_app.SetButton(0, false, true);
        StepGame();
        m_app.ReleaseButtons();
    }
    void ClickAt(float x, float y)
    {
        PressAt(x, y);
        ReleaseAt(x, y);
    }
};

// Gives the builder's sub-scene of that name an interval (in the scene's time units).
inline void AddSequenceInterval(TestSupport::CPlaceBuilder& place, const char* pSubScene, const char* pName,
                                double dStart, double dEnd)
{
    Engine::Scene::CScene& scene = *place.File()->GetScene();
    for (int i = 0; i < scene.GetNumSubScenes(); ++i)
        if (Engine::Scene::CSubScene* pFound = scene.GetSubScene(i);
            pFound != nullptr && pFound->GetName().EqualsCStr(pSubScene))
            pFound->GetIntervals().push_back({Engine::CString(pName), dStart, dEnd, false});
}
