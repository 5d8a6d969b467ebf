#pragma once
// The sample's chapter played as the main loop plays it: the application's own frames over the null driver (the
// window's mouse, the desktop's routing of each frame's input, the fixed steps of 1 / "min_fps" seconds at most with
// the last one flagged, the drawing), and a player's clicks at points of the screen or of the open mini-game.

#include "engine/core/Matrix23.h"
#include "game/minigames/MiniGame.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"
#include "tests/support/GameTestApp.h"
#include "tools/samplegame/MiniGamesHall.h"
#include "tools/samplegame/tests/SampleMiniGameWorld.h"

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace SampleTests {

class CSamplePlayer {
public:
    // Frames of 20 ms: fifty a second, one fixed step each.
    static constexpr uint32_t kFrame = 20;

    // The content of the folder, read; the chapter's game part made the current state by the application as the
    // play command's new game makes it: loaded and started. Unless asked to stay still, the chapter runs its first
    // second of frames and enters its first location. The application draws through the null driver unless one is
    // given that holds another device.
    explicit CSamplePlayer(const std::string& folder, bool bRunFirstFrames = true,
                           std::unique_ptr<CSampleMiniGameApp> pApp = nullptr)
        : m_pApp(pApp ? std::move(pApp) : std::make_unique<CSampleMiniGameApp>()), m_app(*m_pApp), m_pPart(nullptr)
    {
        m_app.OpenContent(folder);
        m_app.UseMainLoopFrames();
        m_app.StartGamePart(false);
        m_pPart = Engine::CRefPtr<CPartGame>(dynamic_cast<CPartGame*>(m_app.GetCurrentState().Get()));
        if (!m_pPart)
            throw std::runtime_error("the application made no game part");
        if (bRunFirstFrames)
            Frames(50);
    }
    ~CSamplePlayer()
    {
        // An open mini-game is closed as the game part closes it; then the application leaves the game part.
        if (m_app.GetCurrentMiniGame())
            m_app.CloseMiniGame(m_pPart.Get(), 0.0, 0.0);
        m_pPart->GetChapter().ClearLocationsAndObjects();
        m_app.SetCurrentState(Engine::CRefPtr<Engine::CGameState>());
    }
    CSamplePlayer(const CSamplePlayer&) = delete;
    CSamplePlayer& operator=(const CSamplePlayer&) = delete;

    void Frames(int nFrames, uint32_t nMilliseconds = kFrame)
    {
        for (int i = 0; i < nFrames; ++i)
            m_app.RunFrame(nMilliseconds);
    }
    // Frames until the condition holds, for at most the seconds given.
    bool FramesUntil(const std::function<bool()>& done, double fSeconds = 20.0, uint32_t nMilliseconds = kFrame)
    {
        for (double t = 0.0; t < fSeconds && !done(); t += nMilliseconds / 1000.0)
            m_app.RunFrame(nMilliseconds);
        return done();
    }
    void Wait(double fSeconds) { Frames(static_cast<int>(fSeconds * 1000.0 / kFrame + 0.5)); }

    // The pointer at a point of the screen; the left button goes down in one frame and comes up in the next.
    void MoveTo(int32_t x, int32_t y, int nFrames = 1)
    {
        m_app.MovePointer(x, y);
        Frames(nFrames);
    }
    void Press(int32_t x, int32_t y, uint32_t nMilliseconds = kFrame)
    {
        m_app.MovePointer(x, y);
        m_app.LeftButton(true);
        Frames(1, nMilliseconds);
    }
    void Release(int32_t x, int32_t y, uint32_t nMilliseconds = kFrame)
    {
        m_app.MovePointer(x, y);
        m_app.LeftButton(false);
        Frames(1, nMilliseconds);
    }
    void Click(int32_t x, int32_t y, uint32_t nMilliseconds = kFrame)
    {
        Press(x, y, nMilliseconds);
        Release(x, y, nMilliseconds);
    }
    void ClickControl(const Engine::Controls::CBaseControl& control)
    {
        const Engine::Geometry::CIntRect r = control.GetScreenOffset();
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void ClickObject(const Content::SPlaceObject& object)
    {
        Click(static_cast<int32_t>(object.x + object.width / 2.0f), static_cast<int32_t>(object.y + object.height / 2.0f));
    }
    // The right button's click, where the pointer is.
    void RightClick()
    {
        m_app.GetInput()->OnMouseDown(1);
        Frames(1);
        m_app.GetInput()->OnMouseUp(1);
        Frames(1);
    }

    // The open mini-game, and points of its own coordinates on the screen.
    CMiniGame* Game() const { return dynamic_cast<CMiniGame*>(m_app.GetCurrentMiniGame().Get()); }
    template <class TGame>
    TGame& GameAs() const
    {
        auto* pGame = dynamic_cast<TGame*>(m_app.GetCurrentMiniGame().Get());
        if (pGame == nullptr)
            throw std::runtime_error("the open mini-game is of another class");
        return *pGame;
    }
    std::pair<int32_t, int32_t> OnScreen(float x, float y) const
    {
        const Engine::Geometry::CVector2 p =
            Engine::Geometry::CMatrix23::Invert(Game()->GetInputTransform()).TransformPoint({x, y});
        return {static_cast<int32_t>(std::lround(p.x)), static_cast<int32_t>(std::lround(p.y))};
    }
    void MoveInGame(float x, float y, int nFrames = 1)
    {
        const auto [sx, sy] = OnScreen(x, y);
        MoveTo(sx, sy, nFrames);
    }
    void PressInGame(float x, float y)
    {
        const auto [sx, sy] = OnScreen(x, y);
        Press(sx, sy);
    }
    void ReleaseInGame(float x, float y)
    {
        const auto [sx, sy] = OnScreen(x, y);
        Release(sx, sy);
    }
    void ClickInGame(float x, float y)
    {
        PressInGame(x, y);
        ReleaseInGame(x, y);
    }
    void ClickInGame(const Engine::Geometry::CVector2& p) { ClickInGame(p.x, p.y); }
    // Pressed at the first point, carried along the others in a frame each, released at the last.
    void DragInGame(const std::vector<Engine::Geometry::CVector2>& path)
    {
        PressInGame(path.front().x, path.front().y);
        for (size_t i = 1; i < path.size(); ++i)
            MoveInGame(path[i].x, path[i].y);
        ReleaseInGame(path.back().x, path.back().y);
    }

    std::string Location() const
    {
        return m_pPart->GetCurrentLocation() != nullptr ? m_pPart->GetCurrentLocation()->GetName().CStr() : "";
    }

    TestSupport::CGameTestApp& App() { return m_app; }
    CPartGame& Part() { return *m_pPart; }

private:
    std::unique_ptr<CSampleMiniGameApp> m_pApp;
    CSampleMiniGameApp& m_app;
    Engine::CRefPtr<CPartGame> m_pPart;
};

}  // namespace SampleTests
