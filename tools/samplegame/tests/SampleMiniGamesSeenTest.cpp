// The sample's mini-games as a player meets them, started from their stands in the games hall and drawn by the
// software Direct3D 9 device in the application's own frames: the painting's paint shows, a region painted red is
// drawn red.

#include "engine/graphics/DrawContext.h"
#include "engine/graphics/d3d9/GraphicsD3D9.h"
#include "engine/platform/d3d9/D3D9.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/minigames/MiniGameBookShelf.h"
#include "game/minigames/MiniGameBooks.h"
#include "game/minigames/MiniGameBugsTablet.h"
#include "game/minigames/MiniGameBump.h"
#include "game/minigames/MiniGameFifteen.h"
#include "game/minigames/MiniGameFishing.h"
#include "game/minigames/MiniGameGears.h"
#include "game/minigames/MiniGameLantern.h"
#include "game/minigames/MiniGameMaze.h"
#include "game/minigames/MiniGameMemory.h"
#include "game/minigames/MiniGameMirror.h"
#include "game/minigames/MiniGamePainting.h"
#include "game/minigames/MiniGamePiano.h"
#include "game/minigames/MiniGamePotion.h"
#include "game/minigames/MiniGamePuzzle.h"
#include "game/minigames/MiniGameRad.h"
#include "game/minigames/MiniGameSpiritBoard.h"
#include "game/minigames/MinigameDummies.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceQueries.h"
#include "tools/samplegame/tests/SampleHallPlayer.h"
#include "tools/samplegame/tests/SampleRoadSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Engine::Geometry::CRect;
using Engine::Geometry::CVector2;
using SampleTests::CSamplePlayer;

constexpr int32_t kSeenWidth = 1024;
constexpr int32_t kSeenHeight = 768;

// The tests' game application with the software Direct3D 9 device in the null driver's place.
class CSeenGameApp : public SampleTests::CSampleMiniGameApp {
public:
    CSeenGameApp()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        auto* pDriver = new Engine::Graphics::CGraphics_D3D9(m_pInput.get());
        Engine::Graphics::CVideoMode mode;
        mode.m_nWidth = mode.m_nScreenWidth = kSeenWidth;
        mode.m_nHeight = mode.m_nScreenHeight = kSeenHeight;
        mode.m_nBitsPerPixel = 32;
        mode.m_nViewportRight = kSeenWidth;
        mode.m_nViewportBottom = kSeenHeight;
        // In its place before it is made: the application's drawing services are made over the driver it holds.
        delete m_pGraphics;
        m_pGraphics = pDriver;
        if (!pDriver->Create("Mini-games seen", mode))
            throw std::runtime_error("the software Direct3D 9 device was not made");
        // Every frame runs through the device; only the frames looked at are written into pixels.
        Rasterise(false);
    }
    void Rasterise(bool bOn) { Driver().GetDevice()->SetRasterising(bOn); }
    Engine::Graphics::CGraphics_D3D9& Driver() { return *static_cast<Engine::Graphics::CGraphics_D3D9*>(m_pGraphics); }

    // The frame last presented, as 0xAARRGGBB rows.
    std::vector<uint32_t> Presented() const
    {
        uint32_t nWidth = 0;
        uint32_t nHeight = 0;
        const std::vector<uint32_t>& frame = static_cast<Engine::Graphics::CGraphics_D3D9*>(m_pGraphics)
                                                 ->GetDevice()
                                                 ->GetPresentedFrame(nWidth, nHeight);
        if (nWidth != static_cast<uint32_t>(kSeenWidth) || nHeight != static_cast<uint32_t>(kSeenHeight))
            throw std::runtime_error("no frame of the screen's size was presented");
        return frame;
    }
};

class SampleMiniGamesSeen : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto pApp = std::make_unique<CSeenGameApp>();
        m_pApp = pApp.get();
        m_pPlayer = std::make_unique<CSamplePlayer>(SampleTests::RoadSessionFolder().Path(), true, std::move(pApp));
        m_pPlayer->ClickObject(SampleGame::HallDoor());
        ASSERT_TRUE(m_pPlayer->FramesUntil([&] { return m_pPlayer->Location() == "location2"; }, 10.0));
        m_pPlayer->Wait(1.0);
    }
    void TearDown() override { m_pPlayer.reset(); }

    // The game of the stand, opened and faded in.
    CMiniGame* Open(size_t nStand)
    {
        CSamplePlayer& player = *m_pPlayer;
        player.ClickObject(SampleGame::HallStand(nStand));
        if (!player.FramesUntil([&] { return player.Game() != nullptr; }, 5.0))
            return nullptr;
        player.FramesUntil(
            [&] {
                return player.Game()->GetState() == CMiniGame::STATE_PLAYING && player.Game()->GetFadeAlpha() >= 1.0f;
            },
            5.0);
        // The pointer rests beside the game, as after the click on the stand's corner of the hall.
        player.MoveTo(4, 4);
        return player.Game();
    }
    // The game closed by its frame's button, confirmed.
    void Close()
    {
        CSamplePlayer& player = *m_pPlayer;
        CMiniGame* pGame = player.Game();
        player.ClickControl(*pGame->GetFrame()->GetChildByID(CMiniGame::kCloseButton));
        if (pGame->GetCloseConfirm()) {
            const Engine::CRefPtr<CPuzzleDlg> pConfirm = pGame->GetCloseConfirm();
            player.FramesUntil([&] { return pConfirm->IsFullyShown(); }, 3.0);
            player.ClickControl(*pConfirm->GetChildByID(1001));
        }
        player.FramesUntil([&] { return player.Game() == nullptr; }, 10.0);
        player.Wait(0.5);
    }
    // The game's backdrop alone, through the game's window transform, on black; empty when the game has none.
    std::vector<uint32_t> Backdrop(CMiniGame& game)
    {
        PlaceSDK::CPlaceObjectInstance* pBackdrop = game.GetPlace()->FindObject("backdrop");
        if (pBackdrop == nullptr)
            return {};
        Engine::Graphics::CGraphics_D3D9& driver = m_pApp->Driver();
        m_pApp->Rasterise(true);
        driver.BeginFrame();
        driver.SetOrtho2D(kSeenWidth, kSeenHeight, -1.0f, 1.0f);
        driver.ClearScreen(0xFF000000u);
        const Engine::Geometry::CMatrix23 saved = driver.GetTransform();
        driver.SetTransform(game.GetWindowTransform());
        {
            Engine::Graphics::CDrawContext context(&driver);
            pBackdrop->Draw(context, 0.0f, 0.0f, true, 1.0f);
            context.Flush();
        }
        driver.SetTransform(saved);
        driver.EndFrame();
        driver.Present();
        m_pApp->Rasterise(false);
        return m_pApp->Presented();
    }

    CSeenGameApp* m_pApp = nullptr;
    std::unique_ptr<CSamplePlayer> m_pPlayer;
};

}  // namespace

namespace {

// The share of the area's pixels (in the game's coordinates) whose colour the test accepts.
float SeenColourShare(const std::vector<uint32_t>& frame, const CMiniGame& game, const CRect& area,
                      const std::function<bool(int32_t r, int32_t g, int32_t b)>& accept)
{
    const Engine::Geometry::CMatrix23& view = game.GetWindowTransform();
    const CVector2 topLeft = view.TransformPoint({area.left, area.top});
    const CVector2 bottomRight = view.TransformPoint({area.right, area.bottom});
    int32_t nTaken = 0;
    int32_t nAll = 0;
    for (auto y = static_cast<int32_t>(topLeft.y); y < static_cast<int32_t>(bottomRight.y); ++y)
        for (auto x = static_cast<int32_t>(topLeft.x); x < static_cast<int32_t>(bottomRight.x); ++x) {
            const uint32_t p = frame[static_cast<size_t>(y) * kSeenWidth + static_cast<size_t>(x)];
            ++nAll;
            if (accept(static_cast<int32_t>((p >> 16) & 0xFF), static_cast<int32_t>((p >> 8) & 0xFF),
                       static_cast<int32_t>(p & 0xFF)))
                ++nTaken;
        }
    return nAll > 0 ? static_cast<float>(nTaken) / static_cast<float>(nAll) : 0.0f;
}

template <class TGame>
TGame& SeenAs(CMiniGame& game)
{
    return dynamic_cast<TGame&>(game);
}

// A region painted with a colour that is not its own is drawn in that colour, over its white: the tinted pass comes
// after the plain one, and the brush after both.
TEST_F(SampleMiniGamesSeen, APaintedRegionShowsItsPaint)
{
    const std::vector<SampleGame::SHallGame> games = SampleGame::HallGames(1);
    size_t nPainting = 0;
    while (nPainting < games.size() && games[nPainting].name != "painting")
        ++nPainting;
    ASSERT_LT(nPainting, games.size());
    CMiniGame* pGame = Open(nPainting);
    ASSERT_NE(pGame, nullptr);
    auto& game = SeenAs<CMiniGamePainting>(*pGame);
    const auto part = [&](const char* pName) -> const CMiniGamePainting::CPart& {
        for (const auto& pPart : game.GetParts())
            if (pPart->GetObject()->GetObject().GetName().Equals(pName))
                return *pPart;
        throw std::runtime_error(pName);
    };
    const auto centre = [&](const CMiniGamePainting::CPart& p) {
        return CVector2{static_cast<float>(p.GetRect().left + p.GetRect().right) / 2.0f,
                        static_cast<float>(p.GetRect().top + p.GetRect().bottom) / 2.0f};
    };
    const CMiniGamePainting::CPart& sky = part("sky");
    ASSERT_NE(sky.GetTargetId(), 1) << "red is the sky's own colour";
    m_pPlayer->ClickInGame(centre(part("pot_red")));
    // The sky's left end, clear of the sun.
    const CVector2 inSky{static_cast<float>(sky.GetRect().left) + 60.0f, static_cast<float>(sky.GetRect().top) + 60.0f};
    m_pPlayer->ClickInGame(inSky);
    ASSERT_EQ(sky.GetColorId(), 1);
    m_pPlayer->Wait(1.0);
    // The brush away from the sky.
    m_pPlayer->MoveTo(4, 4);
    m_pApp->Rasterise(true);
    m_pPlayer->Frames(1);
    m_pApp->Rasterise(false);
    const std::vector<uint32_t> frame = m_pApp->Presented();
    const CRect area{inSky.x - 30.0f, inSky.y - 30.0f, inSky.x + 30.0f, inSky.y + 30.0f};
    EXPECT_GT(SeenColourShare(frame, *pGame, area,
                              [](int32_t r, int32_t g, int32_t b) { return r > 150 && g < 110 && b < 110; }),
              0.8f);
}

}  // namespace
