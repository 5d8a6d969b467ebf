// The sample's mini-games as a player first meets them, drawn by the software Direct3D 9 device in the application's
// own frames: each of the eighteen is started from its stand in the games hall, and on the first frame after its
// fade-in every piece a player must click, and every place a piece must reach, shows: most of the pixels of its area
// differ from the game's backdrop drawn alone. The painting's paint shows too: a region painted red is drawn red.
// And the hint the HUD's button gives at the opened safe shows its marker on the safe's roll; an achievement's notice
// shows over a game opened while it stands.

#include "engine/app/QuestProfile.h"
#include "engine/graphics/DrawContext.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/achievements/Achievements.h"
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
#include "game/part/HudControlIds.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestLogicObjectChapter2Safe.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceGroupObject.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceQueries.h"
#include "tests/support/ChapterPlay.h"
#include "tests/support/SavedProfiles.h"
#include "tests/support/SoftwareDeviceApp.h"
#include "tests/support/TempDir.h"
#include "tools/samplegame/tests/SampleHallPlayer.h"
#include "tools/samplegame/tests/SampleHallWins.h"
#include "tools/samplegame/tests/SampleRoadSession.h"
#include "tools/samplegame/tests/SampleSeenApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Engine::Geometry::CPoint;
using Engine::Geometry::CRect;
using Engine::Geometry::CVector2;
using SampleTests::CSamplePlayer;

using SampleTests::kSeenHeight;
using SampleTests::kSeenWidth;
using CSeenGameApp = SampleTests::CSampleSeenApp;

// A named area of the game, in the game's own coordinates.
struct SSeenArea {
    std::string name;
    CRect rect;
};

CRect SeenRectOf(const PlaceSDK::CPlaceObject& object) { return PlaceSDK::ObjectScreenRect(object.GetTransform()); }
CRect SeenRectOf(const PlaceSDK::CPlaceObjectInstance* pObject) { return SeenRectOf(pObject->GetObject()); }
CRect SeenCentred(const CVector2& centre, float fWidth, float fHeight)
{
    return {centre.x - fWidth / 2.0f, centre.y - fHeight / 2.0f, centre.x + fWidth / 2.0f, centre.y + fHeight / 2.0f};
}
std::string SeenName(const char* pKind, size_t n) { return std::string(pKind) + " " + std::to_string(n + 1); }

// Every top-level object of the scene place's layer (none when the layer is missing).
std::vector<SSeenArea> SeenLayer(CMiniGame& game, const char* pLayer,
                                 const std::function<bool(const PlaceSDK::CPlaceObject&)>& take = nullptr)
{
    std::vector<SSeenArea> areas;
    const PlaceSDK::CPlaceLayerInstance* pLayerInstance = game.GetPlace()->FindLayer(pLayer);
    if (pLayerInstance == nullptr)
        return areas;
    for (const PlaceSDK::CPlaceObject* pObject : pLayerInstance->GetLayer()->GetObjects())
        if (!take || take(*pObject))
            areas.push_back({std::string(pLayer) + " " + pObject->GetName().CStr(), SeenRectOf(*pObject)});
    return areas;
}

// --- Where each game's pieces and goals are, read from the game as it loaded them ---

template <class TGame>
TGame& SeenAs(CMiniGame& game)
{
    return dynamic_cast<TGame&>(game);
}

std::vector<SSeenArea> BooksSeen(CMiniGame& base)
{
    auto& game = SeenAs<CMiniGameBooks>(base);
    std::vector<SSeenArea> areas;
    for (size_t i = 0; i < game.GetBooks().size(); ++i) {
        const CMiniGameBooks::SBook& book = game.GetBooks()[i];
        const int32_t* pOrigin = book.bOnRight ? game.GetRightOrigin() : game.GetLeftOrigin();
        const auto left = static_cast<float>(pOrigin[0] + book.nColumn * game.GetCellWidth());
        const auto top = static_cast<float>(pOrigin[1] + book.nRow * game.GetCellHeight());
        areas.push_back({SeenName("book", i),
                         {left, top, left + static_cast<float>(book.CurrentWidth() * game.GetCellWidth()),
                          top + static_cast<float>(book.CurrentHeight() * game.GetCellHeight())}});
    }
    // The shelf that must take every book: its cells.
    const PlaceSDK::CPlaceObject& target =
        game.GetPlace()->GetLayer(game.IsTargetLeft() ? "left" : "right")->GetObject("start_rect")->GetObject();
    areas.push_back({"the target shelf", SeenRectOf(target)});
    return areas;
}

std::vector<SSeenArea> BoxesSeen(CMiniGame& game) { return SeenLayer(game, "objects"); }

std::vector<SSeenArea> SpiritBoardSeen(CMiniGame& base)
{
    auto& game = SeenAs<CMiniGameSpiritBoard>(base);
    std::vector<SSeenArea> areas;
    for (size_t i = 0; i < game.GetSymbols().size(); ++i)
        areas.push_back({SeenName("symbol", i), game.GetSymbols()[i]->GetRect()});
    return areas;
}

std::vector<SSeenArea> BugsSeen(CMiniGame& base)
{
    auto& game = SeenAs<CMiniGameBugsTablet>(base);
    std::vector<SSeenArea> areas;
    for (size_t i = 0; i < game.GetBugs().size(); ++i)
        areas.push_back({SeenName("bug", i), game.GetBugs()[i]->GetStrokeRect()});
    for (size_t i = 0; i < game.GetButtons().size(); ++i)
        areas.push_back({SeenName("arrow", i), SeenRectOf(game.GetButtons()[i]->GetObject())});
    return areas;
}

std::vector<SSeenArea> BumpSeen(CMiniGame& base)
{
    auto& game = SeenAs<CMiniGameBump>(base);
    std::vector<SSeenArea> areas;
    for (size_t i = 0; i < game.GetPiles().size(); ++i)
        if (!game.GetPiles()[i]->m_pieces.empty())
            areas.push_back({SeenName("pile", i), game.GetPiles()[i]->m_pieces.back()->m_rect});
    return areas;
}

std::vector<SSeenArea> FifteenSeen(CMiniGame& base)
{
    auto& game = SeenAs<CMiniGameFifteen>(base);
    std::vector<SSeenArea> areas;
    for (size_t i = 0; i < game.GetCells().size(); ++i)
        if (!game.GetCells()[i]->m_bGap)
            areas.push_back({SeenName("tile", i), game.GetCells()[i]->GetRect()});
    return areas;
}

std::vector<SSeenArea> WigsSeen(CMiniGame& base)
{
    auto& game = SeenAs<CMinigameDummies>(base);
    std::vector<SSeenArea> areas;
    const CRect strip = SeenRectOf(game.GetPlace()->GetLayer("bg")->GetObject("inventory_rect"));
    for (size_t i = 0; i < game.GetStrip()->GetSlots().size(); ++i) {
        const auto& pSlot = game.GetStrip()->GetSlots()[i];
        const CRect icon = SeenRectOf(pSlot->GetPart()->GetIcon());
        const CRect rect = SeenCentred(pSlot->GetPosition(), icon.right - icon.left, icon.bottom - icon.top);
        // The slots the strip shows now.
        if (rect.left >= strip.left && rect.right <= strip.right)
            areas.push_back({SeenName("strip slot", i), rect});
    }
    for (size_t i = 0; i < game.GetDummies().size(); ++i)
        areas.push_back({SeenName("dummy", i), game.GetDummies()[i]->GetRect()});
    if (game.GetHelpButton())
        areas.push_back({"the help button", SeenRectOf(game.GetHelpButton()->GetObject())});
    areas.push_back({"the left arrow", SeenRectOf(game.GetStrip()->GetLeftArrow()->GetObject())});
    return areas;
}

std::vector<SSeenArea> StripsSeen(CMiniGame& base)
{
    auto& game = SeenAs<CMiniGamePuzzle>(base);
    std::vector<SSeenArea> areas;
    for (size_t i = 0; i < game.GetPieces().size(); ++i) {
        const CMiniGamePuzzle::CPiece& piece = game.GetPieces()[i];
        areas.push_back({SeenName("strip", i),
                         SeenCentred({static_cast<float>(piece.m_centre.x), static_cast<float>(piece.m_centre.y)},
                                     static_cast<float>(piece.m_nWidth), static_cast<float>(piece.m_nHeight))});
    }
    for (size_t i = 0; i < game.GetTurnButtons().size(); ++i)
        areas.push_back({SeenName("turn button", i), SeenRectOf(game.GetTurnButtons()[i].m_pObject)});
    return areas;
}

std::vector<SSeenArea> StonesSeen(CMiniGame& base)
{
    auto& game = SeenAs<CMiniGameRad>(base);
    std::vector<SSeenArea> areas;
    for (size_t i = 0; i < game.GetStones().size(); ++i)
        areas.push_back({SeenName("stone", i), SeenRectOf(game.GetStones()[i]->m_pObject)});
    return areas;
}

std::vector<SSeenArea> LanternSeen(CMiniGame& base)
{
    auto& game = SeenAs<CMiniGameLantern>(base);
    std::vector<SSeenArea> areas;
    for (size_t i = 0; i < game.GetParts().size(); ++i) {
        const CMiniGameLantern::CPart& part = *game.GetParts()[i];
        const CRect& size = part.GetPieceRect();
        const CVector2& p = part.GetPosition();
        areas.push_back({SeenName("piece", i), {p.x, p.y, p.x + size.right - size.left, p.y + size.bottom - size.top}});
        // Its slot stays hidden until the piece is in: where it goes is drawn beneath.
        areas.push_back({SeenName("slot", i), SeenRectOf(part.GetSlot())});
    }
    return areas;
}

std::vector<SSeenArea> MirrorSeen(CMiniGame& base)
{
    auto& game = SeenAs<CMiniGameMirror>(base);
    std::vector<SSeenArea> areas;
    for (size_t i = 0; i < game.GetPieces().size(); ++i) {
        const CMiniGameMirror::CPiece& piece = *game.GetPieces()[i];
        const auto left = static_cast<float>(piece.m_position.x);
        const auto top = static_cast<float>(piece.m_position.y);
        const auto w = static_cast<float>(piece.m_nWidth);
        const auto h = static_cast<float>(piece.m_nHeight);
        areas.push_back({SeenName("shard", i), {left, top, left + w, top + h}});
        // Where it goes in the frame.
        const auto targetLeft = static_cast<float>(piece.m_target.x);
        const auto targetTop = static_cast<float>(piece.m_target.y);
        areas.push_back({SeenName("place of shard", i), {targetLeft, targetTop, targetLeft + w, targetTop + h}});
    }
    return areas;
}

std::vector<SSeenArea> PotionSeen(CMiniGame& base)
{
    auto& game = SeenAs<CMiniGamePotion>(base);
    std::vector<SSeenArea> areas;
    for (size_t i = 0; i < game.GetItems().size(); ++i)
        areas.push_back({SeenName("ingredient", i), game.GetItems()[i]->GetRect()});
    for (size_t i = 0; i < game.GetTargets().size(); ++i) {
        areas.push_back({SeenName("target", i), game.GetTargets()[i]->GetRect()});
        // The recipe's line that its strike-out crosses.
        if (PlaceSDK::CPlaceObjectInstance* pStroke = game.GetTargets()[i]->GetStroke())
            areas.push_back({SeenName("recipe line", i), SeenRectOf(pStroke)});
    }
    return areas;
}

std::vector<SSeenArea> FishingSeen(CMiniGame& base)
{
    auto& game = SeenAs<CMiniGameFishing>(base);
    std::vector<SSeenArea> areas;
    for (size_t i = 0; i < game.GetFish().size(); ++i) {
        const CMiniGameFishing::CFish& fish = *game.GetFish()[i];
        areas.push_back({SeenName("fish", i), SeenCentred(fish.GetCentre(), fish.GetRect().right - fish.GetRect().left,
                                                          fish.GetRect().bottom - fish.GetRect().top)});
    }
    return areas;
}

std::vector<SSeenArea> GearsSeen(CMiniGame& base)
{
    auto& game = SeenAs<CMiniGameGears>(base);
    std::vector<SSeenArea> areas;
    for (size_t i = 0; i < game.GetGears().size(); ++i)
        areas.push_back({SeenName("gear", i), SeenRectOf(game.GetGears()[i]->GetObject())});
    for (size_t i = 0; i < game.GetBelts().size(); ++i) {
        const float* pRect = game.GetBelts()[i]->GetRect();
        areas.push_back({SeenName("belt", i), {pRect[0], pRect[1], pRect[2], pRect[3]}});
    }
    return areas;
}

std::vector<SSeenArea> LampsSeen(CMiniGame& base)
{
    auto& game = SeenAs<CMiniGameMemory>(base);
    std::vector<SSeenArea> areas;
    for (size_t i = 0; i < game.GetLamps().size(); ++i) {
        const CMiniGameMemory::CLamp& lamp = *game.GetLamps()[i];
        areas.push_back({SeenName("cord", i), SeenRectOf(*lamp.m_pCord)});
        if (lamp.m_pLamp != nullptr)
            areas.push_back({SeenName("lamp", i), SeenRectOf(*lamp.m_pLamp)});
    }
    return areas;
}

std::vector<SSeenArea> PianoSeen(CMiniGame& base)
{
    auto& game = SeenAs<CMiniGamePiano>(base);
    std::vector<SSeenArea> areas;
    for (size_t i = 0; i < game.GetKeys().size(); ++i)
        areas.push_back({SeenName("key", i), SeenRectOf(*game.GetKeys()[i]->GetObject())});
    return areas;
}

std::vector<SSeenArea> PaintingSeen(CMiniGame& base)
{
    auto& game = SeenAs<CMiniGamePainting>(base);
    std::vector<SSeenArea> areas;
    for (const auto& pPart : game.GetParts())
        if (pPart->GetKind() >= CMiniGamePainting::KIND_GLASS && pPart->GetKind() <= CMiniGamePainting::KIND_REGION) {
            const Engine::Geometry::CIntRect& r = pPart->GetRect();
            areas.push_back({std::string("part ") + pPart->GetObject()->GetObject().GetName().CStr(),
                             {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                              static_cast<float>(r.bottom)}});
        }
    return areas;
}

std::vector<SSeenArea> MazeSeen(CMiniGame& base)
{
    auto& game = SeenAs<CMiniGameMaze>(base);
    std::vector<SSeenArea> areas;
    const CRect field = SeenRectOf(*game.GetPlace()->GetLayer("field")->GetLayer()->GetObjects().front());
    const float fCellWidth = (field.right - field.left) / 5.0f;
    const float fCellHeight = (field.bottom - field.top) / 4.0f;
    for (size_t i = 0; i < game.GetCells().size(); ++i) {
        const CMiniGameMaze::CCell& cell = *game.GetCells()[i];
        if (cell.IsPiece())
            areas.push_back({SeenName("piece", i), cell.GetRect()});
        if (cell.m_bWall)
            areas.push_back({SeenName("wall", i), cell.GetRect()});
        // The place a picture piece must reach.
        if (cell.m_nTarget >= 0) {
            const float left = field.left + static_cast<float>(cell.m_nTarget % 5) * fCellWidth;
            const float top = field.top + static_cast<float>(cell.m_nTarget / 5) * fCellHeight;
            areas.push_back({SeenName("goal of piece", i), {left, top, left + fCellWidth, top + fCellHeight}});
        }
    }
    return areas;
}

const std::map<std::string, std::vector<SSeenArea> (*)(CMiniGame&)>& SeenAreas()
{
    static const std::map<std::string, std::vector<SSeenArea> (*)(CMiniGame&)> areas = {
        {"books", BooksSeen},     {"boxes", BoxesSeen},       {"spiritboard", SpiritBoardSeen},
        {"bugs", BugsSeen},       {"bump", BumpSeen},         {"fifteen", FifteenSeen},
        {"wigs", WigsSeen},       {"strips", StripsSeen},     {"stones", StonesSeen},
        {"lantern", LanternSeen}, {"mirror", MirrorSeen},     {"potion", PotionSeen},
        {"fishing", FishingSeen}, {"gears", GearsSeen},       {"lamps", LampsSeen},
        {"piano", PianoSeen},     {"painting", PaintingSeen}, {"maze", MazeSeen}};
    return areas;
}

// --- Frames ---

using SampleTests::SeenDiffers;

// The share of the area's pixels (the area in the game's coordinates, on the screen through the game's window
// transform) that differ between the two frames.
float SeenShare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const CMiniGame& game,
                const CRect& area)
{
    const Engine::Geometry::CMatrix23& view = game.GetWindowTransform();
    const CVector2 topLeft = view.TransformPoint({area.left, area.top});
    const CVector2 bottomRight = view.TransformPoint({area.right, area.bottom});
    return SampleTests::SeenShare(a, b, {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
}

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
        CMiniGame* pGame = OpenWherePointed(nStand);
        // The pointer rests beside the game, as after the click on the stand's corner of the hall.
        m_pPlayer->MoveTo(4, 4);
        return pGame;
    }
    // The same with the pointer left where the click on the stand left it.
    CMiniGame* OpenWherePointed(size_t nStand)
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
        return player.Game();
    }
    // The frame the next step presents, as the software device draws it.
    std::vector<uint32_t> NextFrame()
    {
        m_pApp->Rasterise(true);
        m_pPlayer->Frames(1);
        m_pApp->Rasterise(false);
        return m_pApp->Presented();
    }
    // The piece "<prefix><nClicked>" of the game clicked at its middle, the pointer moved off and the time let pass:
    // every piece "<prefix>1" to "<prefix><nCount>" then shows as it did in the frame before the click.
    void ExpectPiecesBackAtRest(CMiniGame& game, const std::string& prefix, int32_t nCount, int32_t nClicked,
                                double fWait)
    {
        const std::vector<uint32_t> before = NextFrame();
        const CRect clicked = SeenRectOf(game.GetPlace()->FindObject((prefix + std::to_string(nClicked)).c_str()));
        m_pPlayer->ClickInGame((clicked.left + clicked.right) / 2.0f, (clicked.top + clicked.bottom) / 2.0f);
        m_pPlayer->MoveTo(4, 4);
        m_pPlayer->Wait(fWait);
        const std::vector<uint32_t> after = NextFrame();
        for (int32_t n = 1; n <= nCount; ++n) {
            const CRect rest = SeenRectOf(game.GetPlace()->FindObject((prefix + std::to_string(n)).c_str()));
            EXPECT_LT(SeenShare(after, before, game, rest), 0.03f) << prefix << n;
        }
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

TEST_F(SampleMiniGamesSeen, EveryPieceAndGoalOfEveryGameStandsOutFromItsBackdropOnItsFirstFrame)
{
    const std::vector<SampleGame::SHallGame> games = SampleGame::HallGames(1);
    ASSERT_EQ(games.size(), 18u);
    for (size_t i = 0; i < games.size(); ++i) {
        SCOPED_TRACE(games[i].name);
        CMiniGame* pGame = Open(i);
        ASSERT_NE(pGame, nullptr);
        const std::vector<uint32_t> frame = NextFrame();
        const std::vector<uint32_t> backdrop = Backdrop(*pGame);
        EXPECT_FALSE(backdrop.empty()) << "the game has no backdrop: the hall shows through it";
        const std::vector<SSeenArea> areas = SeenAreas().at(games[i].name)(*pGame);
        EXPECT_FALSE(areas.empty());
        if (!backdrop.empty()) {
            for (const SSeenArea& area : areas) {
                EXPECT_GT(SeenShare(frame, backdrop, *pGame, area.rect), 0.1f) << area.name << " is not drawn";
            }
        }
        Close();
    }
}

// The stand of the hall's game of that name.
size_t SeenStandOf(const char* pName)
{
    const std::vector<SampleGame::SHallGame> games = SampleGame::HallGames(1);
    size_t n = 0;
    while (n < games.size() && games[n].name != pName)
        ++n;
    return n;
}

// The line along the top of a board that tells what the game asks shows whole in every game: the clip its place names
// for the backdrop holds the caption's band (left of the frame's close button), and in the first frame that band,
// from the board's top edge down through the line's letters, is drawn as the backdrop alone draws it.
TEST_F(SampleMiniGamesSeen, TheLineThatTellsTheGoalShowsWholeAtTheTopOfTheBoard)
{
    const std::vector<SampleGame::SHallGame> games = SampleGame::HallGames(1);
    // The caption's band: from the board's top edge down through the line's letters.
    const Engine::Geometry::CIntRect band{40, 8, 780, 32};
    for (size_t i = 0; i < games.size(); ++i) {
        SCOPED_TRACE(games[i].name);
        CMiniGame* pGame = Open(i);
        ASSERT_NE(pGame, nullptr);
        ASSERT_NE(pGame->GetPlace()->FindObject("backdrop"), nullptr);
        for (int32_t nLayer = 0; nLayer < pGame->GetPlace()->GetLayerCount(); ++nLayer) {
            PlaceSDK::CPlaceLayer* pLayer = pGame->GetPlace()->GetLayer(nLayer);
            if (pLayer == nullptr || PlaceSDK::CPlaceFile::FindObject(*pLayer, "backdrop") == nullptr)
                continue;
            const PlaceSDK::CPlaceObjectInstance* pClip = PlaceSDK::CPlaceFile::FindObject(*pLayer, "clip");
            if (pClip == nullptr)
                continue;
            const Engine::Geometry::CIntRect clip = PlaceSDK::PlaceObjectScreenRect(pClip->GetObject());
            EXPECT_TRUE(clip.left <= band.left && clip.top <= band.top && clip.right >= band.right &&
                        clip.bottom >= band.bottom)
                << "the clip (" << clip.left << ", " << clip.top << ", " << clip.right << ", " << clip.bottom
                << ") cuts the caption";
        }
        const std::vector<uint32_t> frame = NextFrame();
        const std::vector<uint32_t> backdrop = Backdrop(*pGame);
        ASSERT_FALSE(backdrop.empty());
        EXPECT_LT(SeenShare(frame, backdrop, *pGame,
                            CRect{static_cast<float>(band.left), static_cast<float>(band.top),
                                  static_cast<float>(band.right), static_cast<float>(band.bottom)}),
                  0.02f);
        Close();
    }
}

// The wigs' help panel, opened by its Help button, holds its words within its edges: down the panel's sides, beside
// the lines of text, every pixel is the panel's own plain colour, with no letter cut off there.
TEST_F(SampleMiniGamesSeen, TheWigsHelpTextStaysInsideItsPanel)
{
    CMiniGame* pGame = Open(SeenStandOf("wigs"));
    ASSERT_NE(pGame, nullptr);
    PlaceSDK::CPlaceObjectInstance* pHelp = pGame->GetPlace()->FindObject("button_help");
    PlaceSDK::CPlaceObjectInstance* pGroup = pGame->GetPlace()->FindObject("help_panel");
    ASSERT_TRUE(pHelp != nullptr && pGroup != nullptr);
    auto* pPanelGroup = Engine::DynamicCast<PlaceSDK::CPlaceGroupObject>(&pGroup->GetObject());
    ASSERT_NE(pPanelGroup, nullptr);
    PlaceSDK::CPlaceObject* pDialog = pPanelGroup->FindChild("dlg");
    ASSERT_NE(pDialog, nullptr);
    const CRect help = SeenRectOf(pHelp);
    m_pPlayer->ClickInGame({(help.left + help.right) / 2.0f, (help.top + help.bottom) / 2.0f});
    m_pPlayer->Wait(1.0);
    m_pPlayer->MoveTo(4, 4);
    const std::vector<uint32_t> frame = NextFrame();
    // The panel is drawn centred on its object, at its picture's size of 300 x 200.
    ASSERT_TRUE(SeenAs<CMinigameDummies>(*pGame).GetHelpPanel()->IsShown());
    const CRect dialog = SeenRectOf(*pDialog);
    const CVector2 centre{(dialog.left + dialog.right) / 2.0f, (dialog.top + dialog.bottom) / 2.0f};
    const CRect panel = SeenCentred(centre, 300.0f, 200.0f);
    const Engine::Geometry::CMatrix23& view = pGame->GetWindowTransform();
    const auto pixel = [&](float x, float y) {
        const CVector2 p = view.TransformPoint({x, y});
        return frame[static_cast<size_t>(p.y) * kSeenWidth + static_cast<size_t>(p.x)];
    };
    // The plain colour, under the text at the panel's foot.
    const uint32_t plain = pixel(panel.left + 150.0f, panel.bottom - 12.0f);
    int32_t nMarked = 0;
    for (float y = panel.top + 40.0f; y < panel.bottom - 40.0f; y += 1.0f)
        for (const float x : {panel.left + 5.0f, panel.left + 8.0f, panel.right - 8.0f, panel.right - 5.0f})
            if (SeenDiffers(pixel(x, y), plain))
                ++nMarked;
    EXPECT_EQ(nMarked, 0);
}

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

// A region painted with a colour that is not its own is drawn in that colour, over its white: the tinted pass comes
// after the plain one, and the brush after both.
TEST_F(SampleMiniGamesSeen, APaintedRegionShowsItsPaint)
{
    CMiniGame* pGame = Open(SeenStandOf("painting"));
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
    const std::vector<uint32_t> frame = NextFrame();
    const CRect area{inSky.x - 30.0f, inSky.y - 30.0f, inSky.x + 30.0f, inSky.y + 30.0f};
    EXPECT_GT(SeenColourShare(frame, *pGame, area,
                              [](int32_t r, int32_t g, int32_t b) { return r > 150 && g < 110 && b < 110; }),
              0.8f);
}

// The gears' caption asks for a belt from the main gear: the main gear is drawn in iron, the other gears in brass.
TEST_F(SampleMiniGamesSeen, TheMainGearStandsApartFromTheOtherGears)
{
    CMiniGame* pGame = Open(SeenStandOf("gears"));
    ASSERT_NE(pGame, nullptr);
    auto& game = SeenAs<CMiniGameGears>(*pGame);
    ASSERT_TRUE(game.GetMainGear());
    const std::vector<uint32_t> frame = NextFrame();
    // Iron is a cool grey: its blue above its red.
    const auto iron = [](int32_t r, int32_t g, int32_t b) { return b > r + 12 && g > 80; };
    for (const auto& pGear : game.GetGears()) {
        const CRect rect = SeenRectOf(pGear->GetObject());
        const float fShare = SeenColourShare(frame, *pGame, rect, iron);
        if (pGear == game.GetMainGear())
            EXPECT_GT(fShare, 0.3f) << "the main gear is not drawn in iron";
        else
            EXPECT_LT(fShare, 0.05f) << pGear->GetObject()->GetObject().GetName().CStr() << " looks like the main gear";
    }
}

// The book a click has taken up is drawn lit: its highlight pass comes after its plain one, so that it is brighter
// where the pointer carries it than it was at rest on its shelf.
TEST_F(SampleMiniGamesSeen, TheHeldBookIsDrawnLit)
{
    CMiniGame* pGame = Open(SeenStandOf("books"));
    ASSERT_NE(pGame, nullptr);
    auto& game = SeenAs<CMiniGameBooks>(*pGame);
    const std::vector<SSeenArea> areas = BooksSeen(*pGame);
    ASSERT_FALSE(game.GetBooks().empty());
    const CRect atRest = areas.front().rect;
    const float fWidth = atRest.right - atRest.left;
    const float fHeight = atRest.bottom - atRest.top;
    // Its brightness: the mean of the channels' sum inside the area, clear of its edges.
    const auto brightness = [&](const std::vector<uint32_t>& frame, const CRect& area) {
        float fSum = 0.0f;
        const CRect inner{area.left + 4.0f, area.top + 4.0f, area.right - 4.0f, area.bottom - 4.0f};
        const auto add = [&](int32_t r, int32_t g, int32_t b) {
            fSum += static_cast<float>(r + g + b);
            return true;
        };
        const float fShare = SeenColourShare(frame, *pGame, inner, add);
        EXPECT_GT(fShare, 0.0f);
        const Engine::Geometry::CMatrix23& view = pGame->GetWindowTransform();
        const CVector2 a = view.TransformPoint({inner.left, inner.top});
        const CVector2 b = view.TransformPoint({inner.right, inner.bottom});
        const float fCount = static_cast<float>((static_cast<int32_t>(b.x) - static_cast<int32_t>(a.x)) *
                                                (static_cast<int32_t>(b.y) - static_cast<int32_t>(a.y)));
        return fCount > 0.0f ? fSum / fCount : 0.0f;
    };
    const float fAtRest = brightness(NextFrame(), atRest);
    // Taken at its middle, it is carried over the empty right shelf.
    m_pPlayer->ClickInGame((atRest.left + atRest.right) / 2.0f, (atRest.top + atRest.bottom) / 2.0f);
    ASSERT_EQ(game.GetHeldBook(), 0);
    const CVector2 carried{static_cast<float>(game.GetRightOrigin()[0]) + fWidth / 2.0f,
                           static_cast<float>(game.GetRightOrigin()[1]) + fHeight / 2.0f};
    m_pPlayer->MoveInGame(carried.x, carried.y, 5);
    const float fHeld = brightness(NextFrame(), SeenCentred(carried, fWidth, fHeight));
    EXPECT_GT(fHeld, fAtRest + 60.0f);
}

// The bump board won by a player's clicks shows the round picture closed: in each cell of the board the piece's bright
// edge runs along the top and none of its other edges, and the corner toward the board's middle is red, the heart of
// the picture. Looked at in the frame in which the last piece locks, before the game's closing text fades in.
TEST_F(SampleMiniGamesSeen, TheWonBumpBoardShowsTheRoundPictureWithEveryBrightEdgeAtTheTop)
{
    CMiniGame* pGame = Open(SeenStandOf("bump"));
    ASSERT_NE(pGame, nullptr);
    auto& game = SeenAs<CMiniGameBump>(*pGame);
    ASSERT_EQ(game.GetPieceCount(), 4);
    const CRect board = SeenRectOf(game.GetPlace()->GetLayer("bg")->GetObject("map")->GetObject());
    const float fBoardLeft = board.left;
    const float fBoardTop = board.top;
    const float fCell = (board.right - board.left) / 2.0f;
    int32_t nLaid = 0;
    for (size_t nPile = 0; nPile < game.GetPiles().size(); ++nPile)
        while (!game.GetPiles()[nPile]->m_pieces.empty()) {
            const Engine::CRefPtr<CMiniGameBump::CPiece> pPiece = game.GetPiles()[nPile]->m_pieces.back();
            const int32_t nColumn = pPiece->m_nOwnCell % 2;
            const int32_t nRow = pPiece->m_nOwnCell / 2;
            // Let go as a player's hand does, a little off the cell's middle.
            const float x = fBoardLeft + fCell * (static_cast<float>(nColumn) + 0.5f) + 14.0f;
            const float y = fBoardTop + fCell * (static_cast<float>(nRow) + 0.5f) - 11.0f;
            // The last piece's frames are drawn: the one in which it locks is looked at.
            if (++nLaid == game.GetPieceCount())
                m_pApp->Rasterise(true);
            m_pPlayer->PressInGame(pPiece->m_position.x, pPiece->m_position.y);
            m_pPlayer->MoveInGame(pPiece->m_position.x, pPiece->m_position.y);
            m_pPlayer->MoveInGame(x, y);
            m_pPlayer->ReleaseInGame(x, y);
            ASSERT_EQ(pPiece->m_nCell, pPiece->m_nOwnCell);
            // Laid right as it came, the last piece locks as it drops: this frame is the one looked at.
            if (game.IsWon())
                break;
            // The pointer over the piece, off the places looked at below.
            m_pPlayer->MoveInGame(x + (nColumn == 0 ? -40.0f : 20.0f), y + (nRow == 0 ? -40.0f : 20.0f), 10);
            for (int nTurn = 0; nTurn < 4 && pPiece->m_bActive; ++nTurn) {
                m_pPlayer->RightClick();
                m_pPlayer->FramesUntil([&] { return !pPiece->IsTurning(); }, 2.0);
                // A full turn shows as no turn from the piece's next step on: it may lock only then.
                if (pPiece->m_bActive)
                    m_pPlayer->Frames(1);
            }
            ASSERT_FALSE(pPiece->m_bActive);
            if (nLaid < game.GetPieceCount())
                m_pPlayer->Wait(0.7);
        }
    m_pApp->Rasterise(false);
    ASSERT_TRUE(game.IsWon());
    const std::vector<uint32_t> frame = m_pApp->Presented();
    // The bright edge, also where a later piece's shadow darkens it: pale and grey, unlike the wood, gold and red.
    const auto pale = [](int32_t r, int32_t g, int32_t b) {
        return std::min({r, g, b}) > 110 && std::max({r, g, b}) - std::min({r, g, b}) < 60;
    };
    const auto red = [](int32_t r, int32_t g, int32_t b) { return r > g + 50 && r > b + 50; };
    for (int32_t nCell = 0; nCell < 4; ++nCell) {
        SCOPED_TRACE("cell " + std::to_string(nCell));
        const float l = fBoardLeft + fCell * static_cast<float>(nCell % 2);
        const float t = fBoardTop + fCell * static_cast<float>(nCell / 2);
        const float r = l + fCell;
        const float b = t + fCell;
        EXPECT_GT(SeenColourShare(frame, *pGame, {l + 10.0f, t + 1.0f, r - 10.0f, t + 7.0f}, pale), 0.8f);
        EXPECT_LT(SeenColourShare(frame, *pGame, {l + 10.0f, b - 7.0f, r - 10.0f, b - 1.0f}, pale), 0.2f);
        EXPECT_LT(SeenColourShare(frame, *pGame, {l + 1.0f, t + 10.0f, l + 7.0f, b - 10.0f}, pale), 0.2f);
        EXPECT_LT(SeenColourShare(frame, *pGame, {r - 7.0f, t + 10.0f, r - 1.0f, b - 10.0f}, pale), 0.2f);
        // The corner toward the board's middle.
        const float cx = nCell % 2 == 0 ? r - 30.0f : l + 10.0f;
        const float cy = nCell / 2 == 0 ? b - 30.0f : t + 10.0f;
        EXPECT_GT(SeenColourShare(frame, *pGame, {cx, cy, cx + 20.0f, cy + 20.0f}, red), 0.8f);
    }
}

// Which colour each part of the picture takes is drawn on the board, beside the canvas: on the first frame every
// region's own colour shows outside every part of the game (canvas, pots, palette and glass).
TEST_F(SampleMiniGamesSeen, ThePaintingShowsEachRegionsColourBesideTheCanvas)
{
    CMiniGame* pGame = Open(SeenStandOf("painting"));
    ASSERT_NE(pGame, nullptr);
    auto& game = SeenAs<CMiniGamePainting>(*pGame);
    const std::vector<uint32_t> frame = NextFrame();
    const Engine::Geometry::CMatrix23& view = game.GetWindowTransform();
    const CVector2 boardTopLeft = view.TransformPoint({0.0f, 0.0f});
    const CVector2 boardBottomRight = view.TransformPoint({924.0f, 600.0f});
    const auto inPart = [&](int32_t x, int32_t y) {
        for (const auto& pPart : game.GetParts()) {
            const CVector2 a = view.TransformPoint(
                {static_cast<float>(pPart->GetRect().left), static_cast<float>(pPart->GetRect().top)});
            const CVector2 b = view.TransformPoint(
                {static_cast<float>(pPart->GetRect().right), static_cast<float>(pPart->GetRect().bottom)});
            if (static_cast<float>(x) >= a.x - 2.0f && static_cast<float>(x) < b.x + 2.0f &&
                static_cast<float>(y) >= a.y - 2.0f && static_cast<float>(y) < b.y + 2.0f)
                return true;
        }
        return false;
    };
    size_t nRegions = 0;
    for (const auto& pPart : game.GetParts()) {
        if (pPart->GetKind() != CMiniGamePainting::KIND_REGION)
            continue;
        ++nRegions;
        const std::string name = pPart->GetObject()->GetObject().GetName().CStr();
        Engine::CColor colour;
        game.GetColor(pPart->GetTargetId(), colour);
        const auto channel = [](float f) { return static_cast<int32_t>(f * 255.0f + 0.5f); };
        const int32_t r = channel(colour.r);
        const int32_t g = channel(colour.g);
        const int32_t b = channel(colour.b);
        int32_t nShown = 0;
        for (auto y = static_cast<int32_t>(boardTopLeft.y); y < static_cast<int32_t>(boardBottomRight.y); ++y)
            for (auto x = static_cast<int32_t>(boardTopLeft.x); x < static_cast<int32_t>(boardBottomRight.x); ++x) {
                const uint32_t p = frame[static_cast<size_t>(y) * kSeenWidth + static_cast<size_t>(x)];
                if (std::abs(static_cast<int32_t>((p >> 16) & 0xFF) - r) < 45 &&
                    std::abs(static_cast<int32_t>((p >> 8) & 0xFF) - g) < 45 &&
                    std::abs(static_cast<int32_t>(p & 0xFF) - b) < 45 && !inPart(x, y))
                    ++nShown;
            }
        EXPECT_GT(nShown, 40) << "the colour of the " << name << " is shown nowhere beside the canvas";
    }
    EXPECT_EQ(nRegions, 4u);
}

// A step of the recipe that is done is struck out by a line, and its words still read under the line.
TEST_F(SampleMiniGamesSeen, ThePotionsStruckOutRecipeLineStillReads)
{
    CMiniGame* pGame = Open(SeenStandOf("potion"));
    ASSERT_NE(pGame, nullptr);
    auto& game = SeenAs<CMiniGamePotion>(*pGame);
    ASSERT_FALSE(game.GetTargets().empty());
    const CMiniGamePotion::CQuestTarget& flask = *game.GetTargets()[0];
    ASSERT_NE(flask.GetStroke(), nullptr);
    const auto centre = [](const CRect& r) { return CVector2{(r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f}; };
    // The herbs, the first ingredient on the shelf, carried onto the flask.
    m_pPlayer->ClickInGame(centre(game.GetItems()[0]->GetRect()));
    m_pPlayer->ClickInGame(centre(flask.GetRect()));
    ASSERT_TRUE(m_pPlayer->FramesUntil([&] { return flask.GetStrikeProgress() >= 1.0f; }, 5.0));
    m_pPlayer->MoveTo(4, 4);
    const std::vector<uint32_t> frame = NextFrame();
    const CRect line = SeenRectOf(flask.GetStroke());
    // The strike: red across the line.
    EXPECT_GT(SeenColourShare(frame, *pGame, line,
                              [](int32_t r, int32_t g, int32_t b) { return r > 150 && g < 80 && b < 80; }),
              0.1f);
    // The words: the card's dark ink within the line's band.
    EXPECT_GT(SeenColourShare(frame, *pGame, line,
                              [](int32_t r, int32_t g, int32_t b) { return r < 120 && g < 100 && b < 90; }),
              0.05f);
}

// The spirit board's pointer is let go with its window over a letter: the letter shows through the window, so the
// player sees which letter the pointer stands on. Most of the pixels around the letter's centre are the same with the
// pointer over it as with the pointer away.
TEST_F(SampleMiniGamesSeen, TheSpiritBoardsLetterShowsThroughThePointersWindow)
{
    CMiniGame* pGame = Open(SeenStandOf("spiritboard"));
    ASSERT_NE(pGame, nullptr);
    auto& game = SeenAs<CMiniGameSpiritBoard>(*pGame);
    const auto centre = [](const CRect& r) { return CVector2{(r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f}; };
    // Where the window sits from the pointer's centre, as the place lays them out.
    const CVector2 piece = centre(SeenRectOf(pGame->GetPlace()->FindObject("cursor")));
    const CVector2 window = centre(SeenRectOf(pGame->GetPlace()->FindObject("cursor_rect")));
    for (size_t i = 0; i < game.GetSymbols().size(); ++i) {
        SCOPED_TRACE(SeenName("symbol", i));
        const CVector2 letter = centre(game.GetSymbols()[i]->GetRect());
        m_pPlayer->MoveTo(4, 4, 2);
        const std::vector<uint32_t> away = NextFrame();
        m_pPlayer->MoveInGame(letter.x + piece.x - window.x, letter.y + piece.y - window.y, 2);
        const std::vector<uint32_t> over = NextFrame();
        const CRect area{letter.x - 12.0f, letter.y - 12.0f, letter.x + 12.0f, letter.y + 12.0f};
        EXPECT_LT(SeenShare(over, away, *pGame, area), 0.25f) << "the pointer's window hides the letter";
        // The pointer is drawn there all the same: its wood around the window differs from the board.
        const CRect below{letter.x - 10.0f, letter.y + 26.0f, letter.x + 10.0f, letter.y + 46.0f};
        EXPECT_GT(SeenShare(over, away, *pGame, below), 0.5f) << "the pointer is not drawn";
    }
}

// The sheet with the piano's tune stands on the piano: the piano's dark case frames it left, right and above, so that
// it is not taken for a paper of the room behind the game. The sheet is found as the pale paper above the keys.
TEST_F(SampleMiniGamesSeen, ThePianosTuneSheetStandsInItsCase)
{
    CMiniGame* pGame = Open(SeenStandOf("piano"));
    ASSERT_NE(pGame, nullptr);
    const std::vector<uint32_t> frame = NextFrame();
    const Engine::Geometry::CMatrix23& view = pGame->GetWindowTransform();
    const CVector2 boardTopLeft = view.TransformPoint({0.0f, 40.0f});
    const CVector2 keysTopRight = view.TransformPoint({924.0f, 150.0f});
    int32_t left = kSeenWidth;
    int32_t top = kSeenHeight;
    int32_t right = 0;
    int32_t bottom = 0;
    for (auto y = static_cast<int32_t>(boardTopLeft.y); y < static_cast<int32_t>(keysTopRight.y); ++y)
        for (auto x = static_cast<int32_t>(boardTopLeft.x); x < static_cast<int32_t>(keysTopRight.x); ++x) {
            const uint32_t p = frame[static_cast<size_t>(y) * kSeenWidth + static_cast<size_t>(x)];
            if (((p >> 16) & 0xFF) > 220 && ((p >> 8) & 0xFF) > 215 && (p & 0xFF) > 195) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
        }
    ASSERT_LT(left, right) << "no sheet above the keys";
    const auto caseShare = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
        int32_t nCase = 0;
        for (int32_t y = t; y < b; ++y)
            for (int32_t x = l; x < r; ++x) {
                const uint32_t p = frame[static_cast<size_t>(y) * kSeenWidth + static_cast<size_t>(x)];
                if (std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}) < 45)
                    ++nCase;
            }
        return static_cast<float>(nCase) / static_cast<float>((r - l) * (b - t));
    };
    EXPECT_GT(caseShare(left - 10, top, left - 4, bottom), 0.9f) << "left of the sheet";
    EXPECT_GT(caseShare(right + 4, top, right + 10, bottom), 0.9f) << "right of the sheet";
    EXPECT_GT(caseShare(left, top - 10, right, top - 4), 0.9f) << "above the sheet";
}

// A lamp's cord hangs at rest as the game opens, and once pulled and let go it hangs as it did before: no cord looks
// pulled while it rests. The cord pulled is one the round does not start with: a wrong pull, whose cord comes back
// all the same.
TEST_F(SampleMiniGamesSeen, ALampsCordIsPulledDownAndHangsAtRestBeforeAndAfter)
{
    CMiniGame* pGame = Open(SeenStandOf("lamps"));
    ASSERT_NE(pGame, nullptr);
    auto& game = SeenAs<CMiniGameMemory>(*pGame);
    ASSERT_TRUE(m_pPlayer->FramesUntil([&] { return game.GetStep() == CMiniGameMemory::STEP_PLAYER; }, 20.0));
    const int32_t nFirst = game.GetSequences()[static_cast<size_t>(game.GetCurrentSequence())]->m_notes.front();
    ExpectPiecesBackAtRest(*pGame, "pull", 4, nFirst == 0 ? 2 : 1, 3.5);
}

// A piano key stands up at rest as the game opens, and once played it comes up again: no key looks pressed while it
// rests, and the keys played show nothing of the notes entered so far. The fourth key is not in the tune: the entry
// starts again, and the key comes up all the same.
TEST_F(SampleMiniGamesSeen, APianoKeyStandsUpAtRestBeforeAndAfterItIsPlayed)
{
    CMiniGame* pGame = Open(SeenStandOf("piano"));
    ASSERT_NE(pGame, nullptr);
    ExpectPiecesBackAtRest(*pGame, "key", 7, 4, 2.0);
}

// The key used on the door wakes the safe; the charged hint then points at the safe's roll, centred at (580, 280): its
// marker shows there at once, with no tail to wait for, and most of the ring it draws around the point differs from
// the frame before the press.
TEST(SampleHintSeen, TheSafesHintShowsItsMarkerOnTheRoll)
{
    auto pOwnedApp = std::make_unique<CSeenGameApp>();
    CSeenGameApp& app = *pOwnedApp;
    CSamplePlayer player(SampleTests::RoadSessionFolder().Path(), true, std::move(pOwnedApp));
    CPartGame& part = player.Part();
    const auto object = [&](const char* pName) -> CQuestObject* {
        for (CQuestObject* pObject : part.GetChapter().GetQuestObjects())
            if (pObject->GetObjectBlock() != nullptr && pObject->GetObjectBlock()->m_sName.Equals(pName))
                return pObject;
        return nullptr;
    };
    CQuestObject* pKey = object("key");
    ASSERT_NE(pKey, nullptr);
    player.Click(362, 520);
    ASSERT_TRUE(player.FramesUntil([&] { return !part.GetInventory()->GetItems().empty() && !pKey->IsFlying(); }));
    player.Wait(1.0);
    const Engine::Geometry::CPoint cell = part.GetInventory()->GetItemScreenPosition(pKey);
    player.Click(cell.x, cell.y);
    player.Frames(10);
    player.Click(180, 320);
    ASSERT_TRUE(player.FramesUntil([&] {
        return Engine::DynamicCast<CQuestLogicObjectChapter2Safe>(
                   part.GetCurrentLocation()->GetActiveLogicObject().Get()) != nullptr;
    }));
    // The hint charges over the time spent at the safe: a minute of the game's clock in frames of one fixed step.
    ASSERT_TRUE(player.FramesUntil([&] { return part.GetHints().IsCharged(); }, 70.0, 200));
    player.MoveTo(700, 720, 20);
    const auto frame = [&] {
        app.Rasterise(true);
        player.Frames(1);
        app.Rasterise(false);
        return app.Presented();
    };
    const std::vector<uint32_t> before = frame();
    Engine::Controls::CBaseControl* pHint = part.GetHud().GetHudDialog()->FindChild(HudIds::kHintButton).Get();
    ASSERT_NE(pHint, nullptr);
    // The safe gives two hints of one priority, the point of its first roll and the plain puzzle hint, and each
    // press picks one of them with the program-wide random generator; the plain one shows nothing and keeps the
    // charge. The button is pressed until a press spends the charge on the roll's point.
    for (int32_t nPress = 0; nPress < 40 && part.GetHints().IsCharged(); ++nPress)
        player.ClickControl(*pHint);
    ASSERT_LT(part.GetHints().GetCharge(), 0.5f) << "no press showed the roll's hint";
    player.MoveTo(700, 720);
    ASSERT_EQ(part.GetCurrentLocation()->GetHintMarkers().size(), 1u);
    player.Wait(1.2);
    const std::vector<uint32_t> after = frame();
    const CVector2 roll = part.GetSpaces().GetView().TransformPoint({580.0f, 280.0f});
    int32_t nChanged = 0;
    constexpr int32_t kPoints = 72;
    for (int32_t i = 0; i < kPoints; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(kPoints);
        const auto x = static_cast<int32_t>(std::lround(roll.x + 37.0f * std::cos(a)));
        const auto y = static_cast<int32_t>(std::lround(roll.y + 37.0f * std::sin(a)));
        const size_t n = static_cast<size_t>(y) * kSeenWidth + static_cast<size_t>(x);
        int32_t nDiff = 0;
        for (int32_t c = 0; c < 24; c += 8)
            nDiff = std::max(nDiff, std::abs(static_cast<int32_t>((before[n] >> c) & 0xFF) -
                                             static_cast<int32_t>((after[n] >> c) & 0xFF)));
        if (nDiff > 40)
            ++nChanged;
    }
    EXPECT_GT(nChanged, kPoints * 3 / 4) << "the marker is not drawn around the roll";
}

// The HUD's hint button shows how far it has charged: its look at rest fills it from the left over its disabled grey,
// a third of it at a third of the charge and two thirds at two thirds, so an early press meets a button that says
// it is not ready yet.
TEST(SampleHintSeen, TheHintButtonFillsAsItCharges)
{
    auto pOwnedApp = std::make_unique<CSeenGameApp>();
    CSeenGameApp& app = *pOwnedApp;
    CSamplePlayer player(SampleTests::RoadSessionFolder().Path(), true, std::move(pOwnedApp));
    CPartGame& part = player.Part();
    player.MoveTo(700, 300);
    Engine::Controls::CBaseControl* pHint = part.GetHud().GetHudDialog()->FindChild(HudIds::kHintButton).Get();
    ASSERT_NE(pHint, nullptr);
    const Engine::Geometry::CIntRect r = pHint->GetScreenOffset();
    // The button's look at rest (0xAARRGGBB).
    constexpr uint32_t kAtRest = 0xFF304870u;
    for (const float fCharge : {1.0f / 3.0f, 2.0f / 3.0f}) {
        SCOPED_TRACE(fCharge);
        ASSERT_TRUE(player.FramesUntil([&] { return part.GetHints().GetCharge() >= fCharge; }, 70.0, 200));
        const std::vector<uint32_t> frame = app.NextFrame();
        // Along a row above the caption: how far the look at rest reaches.
        const float fFilled = SampleTests::SeenShareOf(
            {static_cast<float>(r.left), static_cast<float>(r.top + 6), static_cast<float>(r.right),
             static_cast<float>(r.top + 7)},
            [&](size_t n) { return !SeenDiffers(frame[n], kAtRest); });
        EXPECT_NEAR(fFilled, fCharge, 0.1f);
    }
}

// The help button's balloon at the safe keeps its words inside its frame, a margin off both sides.
TEST(SampleHintSeen, TheHelpBalloonsWordsKeepOffItsSides)
{
    auto pOwnedApp = std::make_unique<CSeenGameApp>();
    CSeenGameApp& app = *pOwnedApp;
    CSamplePlayer player(SampleTests::RoadSessionFolder().Path(), true, std::move(pOwnedApp));
    CPartGame& part = player.Part();
    player.Click(746, 196);
    ASSERT_TRUE(player.FramesUntil([&] {
        return part.GetDialogs().GetHintBalloon() && part.GetDialogs().GetHintBalloon()->IsFullyShown();
    }));
    player.MoveTo(4, 4);
    const std::vector<uint32_t> frame = app.NextFrame();
    const Engine::Geometry::CIntRect balloon = part.GetDialogs().GetHintBalloon()->GetScreenOffset();
    EXPECT_GT(SampleTests::LightShare(frame, {static_cast<float>(balloon.left), static_cast<float>(balloon.top),
                                              static_cast<float>(balloon.right), static_cast<float>(balloon.bottom)}),
              0.01f)
        << "the words are drawn";
    const auto [nLeft, nRight] = SampleTests::WordMargins(frame, balloon);
    EXPECT_GE(nLeft, 24);
    EXPECT_GE(nRight, 24);
}

// A player's session drawn by the software device: the profile described, loaded from its configuration file as the
// start loads it, and the chapter its story stands at, started.
class CSeenSession {
public:
    explicit CSeenSession(const TestSupport::SSavedProfile& saved)
    {
        auto pOwnedApp = std::make_unique<CSeenGameApp>();
        m_pApp = pOwnedApp.get();
        m_pProfile = &TestSupport::LoadSavedProfile(*m_pApp, m_config.Path(), saved);
        m_pPlayer =
            std::make_unique<CSamplePlayer>(SampleTests::RoadSessionFolder().Path(), true, std::move(pOwnedApp));
    }
    CSeenSession(const CSeenSession&) = delete;
    CSeenSession& operator=(const CSeenSession&) = delete;

    CSamplePlayer& Player() { return *m_pPlayer; }
    const CQuestProfile& Profile() const { return *m_pProfile; }
    // The frame the next step presents.
    std::vector<uint32_t> NextFrame()
    {
        m_pApp->Rasterise(true);
        m_pPlayer->Frames(1);
        m_pApp->Rasterise(false);
        return m_pApp->Presented();
    }

private:
    const TestSupport::CTempDir m_config;
    CSeenGameApp* m_pApp = nullptr;
    const CQuestProfile* m_pProfile = nullptr;
    std::unique_ptr<CSamplePlayer> m_pPlayer;
};

// A new player who chose a game mode.
TestSupport::SSavedProfile SeenNewPlayer()
{
    TestSupport::SSavedProfile newPlayer;
    newPlayer.bGameModeChosen = true;
    return newPlayer;
}

// A new player's chapter, loaded from its profile's configuration file, played as a new player plays it: through the
// tutorial's balloons, the first coin and its tip, and into the hall, whose four coins make the chapter's five: the
// last earns an achievement, whose notice then stands at the top centre.
void EarnTheChaptersCoins(CSamplePlayer& player, const CQuestProfile& profile)
{
    CPartGame& part = player.Part();
    // The tutorial's balloons, each gone with a click where nothing of the room lies, as a new player goes on.
    ASSERT_TRUE(player.FramesUntil([&] { return part.GetTutorial() && part.GetTutorial()->IsClickToContinue(); }, 5.0))
        << "a new player's chapter opens with no tutorial";
    for (int i = 0; i < 6 && part.GetTutorial() && part.GetTutorial()->IsClickToContinue(); ++i) {
        player.Click(700, 150);
        player.Wait(1.0);
    }
    ASSERT_FALSE(part.GetTutorial() && part.GetTutorial()->IsClickToContinue());
    ASSERT_TRUE(player.App().AreAchievementsEnabled());
    ASSERT_TRUE(part.GetHud().GetAchievementsView());
    const CAchievements& achievements = *part.GetHud().GetAchievementsView();
    const auto take = [&](const char* pName) {
        SCOPED_TRACE(pName);
        const CQuestObject* pCoin = TestSupport::FindQuestObject(part, pName);
        ASSERT_NE(pCoin, nullptr);
        const int32_t nFound = part.GetProgress().GetCounts().nCrystalsFound;
        const CVector2 at = TestSupport::ScreenCentreOf(part, *pCoin);
        player.Click(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y));
        player.MoveTo(4, 4);
        ASSERT_TRUE(player.FramesUntil([&] { return part.GetProgress().GetCounts().nCrystalsFound > nFound; }, 5.0))
            << "the coin is not taken";
    };
    take("coin");
    // The first coin's tip, read and clicked away.
    ASSERT_TRUE(player.FramesUntil(
        [&] { return part.GetDialogs().GetHintBalloon() && part.GetDialogs().GetHintBalloon()->IsFullyShown(); }, 5.0))
        << "the first coin shows no tip";
    player.ClickControl(*part.GetDialogs().GetHintBalloon()->GetChildByID(1002));
    ASSERT_TRUE(player.FramesUntil([&] { return !part.GetDialogs().GetHintBalloon(); }, 5.0));
    EXPECT_TRUE(profile.m_bHintCoinsTipShown);
    player.ClickObject(SampleGame::HallDoor());
    ASSERT_TRUE(player.FramesUntil([&] { return player.Location() == "location2"; }, 10.0));
    player.Wait(1.0);
    for (const char* pName : {"coin_hall1", "coin_hall2", "coin_hall3"})
        take(pName);
    ASSERT_TRUE(achievements.GetShown().empty());
    take("coin_hall4");
    ASSERT_TRUE(player.FramesUntil([&] { return !achievements.GetShown().empty(); }, 3.0)) << "the coins earn nothing";
}

// A new player's profile, loaded from its configuration file as the start loads it, records what is earned: the
// chapter's five coins, the last earning an achievement whose notice stands.
class SampleNoticeSeen : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pSession = std::make_unique<CSeenSession>(SeenNewPlayer());
        ASSERT_NO_FATAL_FAILURE(EarnTheChaptersCoins(m_pSession->Player(), m_pSession->Profile()));
    }

    std::unique_ptr<CSeenSession> m_pSession;
};

// The last of the chapter's five coins earns an achievement. A game opened from its stand while the notice stands
// shows the notice at the top centre over the game, its backdrop and its frame, and there the notice fades and goes
// as it does over the hall: once it has gone, its box shows what lies under it again.
TEST_F(SampleNoticeSeen, ANoticeStandsOverAGameOpenedUnderItAndGoes)
{
    CSeenSession& session = *m_pSession;
    CSamplePlayer& player = session.Player();
    const CAchievements& achievements = *player.Part().GetHud().GetAchievementsView();

    player.ClickObject(SampleGame::HallStand(0));
    ASSERT_TRUE(player.FramesUntil(
        [&] {
            return player.Game() != nullptr && player.Game()->GetState() == CMiniGame::STATE_PLAYING &&
                   player.Game()->GetFadeAlpha() >= 1.0f;
        },
        5.0));
    player.MoveTo(4, 4);
    ASSERT_EQ(achievements.GetShown().size(), 1u);
    const Engine::CRefPtr<CAchievementNotice> pNotice = achievements.GetShown().front();
    ASSERT_GT(pNotice->GetOpacity(), 0.9f) << "the notice went before the game had opened";
    const auto frame = [&] { return session.NextFrame(); };
    const std::vector<uint32_t> shown = frame();
    const auto left = static_cast<int32_t>(pNotice->GetX());
    const auto top = static_cast<int32_t>(pNotice->GetY());
    const auto right = static_cast<int32_t>(pNotice->GetX() + pNotice->GetWidth());
    const auto bottom = static_cast<int32_t>(pNotice->GetY() + pNotice->GetHeight());
    ASSERT_TRUE(left >= 0 && top >= 0 && right <= kSeenWidth && bottom <= kSeenHeight && left < right && top < bottom);

    EXPECT_TRUE(player.FramesUntil([&] { return achievements.GetShown().empty(); }, 6.0))
        << "the notice stands still while the game is open";
    ASSERT_NE(player.Game(), nullptr);
    const std::vector<uint32_t> gone = frame();
    // The notice's white words: at full strength over the game, dimmed by the game's backdrop beneath it.
    const auto bright = [&](const std::vector<uint32_t>& f) {
        int32_t nBright = 0;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x) {
                const uint32_t p = f[static_cast<size_t>(y) * kSeenWidth + static_cast<size_t>(x)];
                if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200)
                    ++nBright;
            }
        return nBright;
    };
    EXPECT_GT(bright(shown) - bright(gone), (right - left) * (bottom - top) / 50)
        << "the notice is not drawn over the game";
}

// The share of the screen rectangle's pixels that differ between the two frames.
float SeenScreenShare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t left, int32_t top,
                      int32_t right, int32_t bottom)
{
    int32_t nDiffer = 0;
    int32_t nAll = 0;
    for (int32_t y = std::max(0, top); y < std::min(kSeenHeight, bottom); ++y)
        for (int32_t x = std::max(0, left); x < std::min(kSeenWidth, right); ++x) {
            const size_t n = static_cast<size_t>(y) * kSeenWidth + static_cast<size_t>(x);
            ++nAll;
            if (SeenDiffers(a[n], b[n]))
                ++nDiffer;
        }
    return nAll > 0 ? static_cast<float>(nDiffer) / static_cast<float>(nAll) : 0.0f;
}

// The share of points on a ring of the radius around the centre (game coordinates) whose pixels differ between the
// two frames.
float SeenRingShare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const CMiniGame& game,
                    const CVector2& centre, float fRadius)
{
    constexpr int32_t kPoints = 72;
    int32_t nDiffer = 0;
    for (int32_t i = 0; i < kPoints; ++i) {
        const float t = 6.2831853f * static_cast<float>(i) / static_cast<float>(kPoints);
        const CVector2 p = game.GetWindowTransform().TransformPoint(
            {centre.x + fRadius * std::cos(t), centre.y + fRadius * std::sin(t)});
        const size_t n = static_cast<size_t>(std::lround(p.y)) * kSeenWidth + static_cast<size_t>(std::lround(p.x));
        if (SeenDiffers(a[n], b[n]))
            ++nDiffer;
    }
    return static_cast<float>(nDiffer) / static_cast<float>(kPoints);
}

// A shard a player drags is let go where the button comes up: dragged onto its place in the frame it fits there,
// dragged to the wall it lies there, and the next shard dragged is taken up alone. After every shard was dragged,
// each one shows where it lies: none follows the pointer, none lies hidden under another.
TEST_F(SampleMiniGamesSeen, AShardDraggedIsLetGoWhereTheButtonComesUpAndEveryShardStaysInSight)
{
    CMiniGame* pGame = Open(SeenStandOf("mirror"));
    ASSERT_NE(pGame, nullptr);
    auto& game = SeenAs<CMiniGameMirror>(*pGame);
    const std::vector<Engine::CRefPtr<CMiniGameMirror::CPiece>> pieces = game.GetPieces();
    ASSERT_EQ(pieces.size(), 4u);
    const auto centre = [](const CPoint& corner, const CMiniGameMirror::CPiece& piece) {
        return CVector2{static_cast<float>(corner.x + piece.m_nWidth / 2),
                        static_cast<float>(corner.y + piece.m_nHeight / 2)};
    };
    // Three shards onto their places, the fourth onto the wall under the frame, clear of every other shard.
    const CVector2 wall{462.0f, 500.0f};
    for (size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(SeenName("shard", i));
        CMiniGameMirror::CPiece& piece = *pieces[i];
        const CVector2 from = centre(piece.m_position, piece);
        const CVector2 to = i < 3 ? centre(piece.m_target, piece) : wall;
        m_pPlayer->DragInGame({from, {(from.x + to.x) / 2.0f, (from.y + to.y) / 2.0f}, to});
        EXPECT_FALSE(game.IsCarrying()) << "the shard still follows the pointer";
        EXPECT_EQ(piece.m_bAttached, i < 3);
    }
    const CPoint left = pieces[3]->m_position;
    m_pPlayer->MoveTo(4, 4, 5);
    EXPECT_EQ(pieces[3]->m_position, left) << "the shard let go on the wall moves with the pointer";
    const std::vector<uint32_t> frame = NextFrame();
    const std::vector<uint32_t> backdrop = Backdrop(*pGame);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const CMiniGameMirror::CPiece& piece = *pieces[i];
        const auto x = static_cast<float>(piece.m_position.x);
        const auto y = static_cast<float>(piece.m_position.y);
        EXPECT_GT(SeenShare(frame, backdrop, *pGame,
                            {x, y, x + static_cast<float>(piece.m_nWidth), y + static_cast<float>(piece.m_nHeight)}),
                  0.5f)
            << SeenName("shard", i) << " is not in sight";
    }
}

// The spirit board opens with its pointer resting on the board below the letters, clear of the line along the top
// that tells what the game asks, wherever the click that opened the game left the mouse; once the mouse moves, the
// pointer follows it.
TEST_F(SampleMiniGamesSeen, TheSpiritBoardsPointerStartsOnTheBoardClearOfItsCaption)
{
    CMiniGame* pGame = OpenWherePointed(SeenStandOf("spiritboard"));
    ASSERT_NE(pGame, nullptr);
    auto& game = SeenAs<CMiniGameSpiritBoard>(*pGame);
    const std::vector<uint32_t> frame = NextFrame();
    const std::vector<uint32_t> backdrop = Backdrop(*pGame);
    EXPECT_LT(SeenShare(frame, backdrop, *pGame, CRect{40.0f, 8.0f, 780.0f, 32.0f}), 0.02f)
        << "the pointer hides the caption";
    // Drawn where it rests: on the board under the letters.
    const CRect rest = game.GetCursor()->GetRect();
    EXPECT_GT(rest.top, 320.0f);
    EXPECT_GT(SeenShare(frame, backdrop, *pGame, rest), 0.3f) << "the pointer is not drawn where it rests";
    m_pPlayer->MoveInGame(300.0f, 200.0f, 2);
    EXPECT_FLOAT_EQ(game.GetCursor()->GetPosition().x, 300.0f);
    EXPECT_FLOAT_EQ(game.GetCursor()->GetPosition().y, 200.0f);
}

// The pot takes the mushroom wherever a player sees the pot: carried there and let go over its body, its sides or
// its rim, the mushroom leaves the pointer at once, the pot brews and the recipe's line is struck out. Each point is
// one the frame shows the pot at.
TEST_F(SampleMiniGamesSeen, ThePotTakesTheMushroomWhereverAPlayerSeesThePot)
{
    const struct {
        const char* pWhere;
        float fx, fy;
    } points[] = {{"the body's middle", 0.5f, 0.6f}, {"the body's foot", 0.5f, 0.8f}, {"the left side", 0.15f, 0.55f},
                  {"the right side", 0.85f, 0.55f}, {"the rim", 0.5f, 0.15f}};
    for (const auto& point : points) {
        SCOPED_TRACE(point.pWhere);
        CMiniGame* pGame = Open(SeenStandOf("potion"));
        ASSERT_NE(pGame, nullptr);
        auto& game = SeenAs<CMiniGamePotion>(*pGame);
        ASSERT_EQ(game.GetTargets().size(), 2u);
        const CMiniGamePotion::CQuestTarget& flask = *game.GetTargets()[0];
        const CMiniGamePotion::CQuestTarget& pot = *game.GetTargets()[1];
        const CMiniGamePotion::CInventoryItem& mushroom = *game.GetItems()[1];
        const CRect r = pot.GetRect();
        const CVector2 at{r.left + (r.right - r.left) * point.fx, r.top + (r.bottom - r.top) * point.fy};
        const std::vector<uint32_t> frame = NextFrame();
        const std::vector<uint32_t> backdrop = Backdrop(*pGame);
        EXPECT_GT(SeenShare(frame, backdrop, *pGame, {at.x - 3.0f, at.y - 3.0f, at.x + 3.0f, at.y + 3.0f}), 0.9f)
            << "the pot is not drawn there";
        const auto middle = [](const CRect& rc) { return CVector2{(rc.left + rc.right) / 2.0f, (rc.top + rc.bottom) / 2.0f}; };
        m_pPlayer->ClickInGame(middle(game.GetItems()[0]->GetRect()));
        m_pPlayer->ClickInGame(middle(flask.GetRect()));
        ASSERT_TRUE(m_pPlayer->FramesUntil([&] { return flask.IsComplete(); }, 5.0));
        m_pPlayer->ClickInGame(middle(mushroom.GetRect()));
        ASSERT_TRUE(mushroom.IsCarried());
        m_pPlayer->MoveInGame(at.x, at.y);
        m_pPlayer->ClickInGame(at);
        EXPECT_FALSE(mushroom.IsCarried()) << "the mushroom stays on the pointer";
        EXPECT_TRUE(m_pPlayer->FramesUntil([&] { return pot.IsComplete() && pot.GetStrikeProgress() >= 1.0f; }, 5.0));
        EXPECT_TRUE(m_pPlayer->FramesUntil([&] { return pGame->IsWon(); }, 2.0));
        Close();
    }
}

// The ring that marks the selected bug walks with it: once its first step is done, the ring stands round the bug
// where it stopped and not at its start, and a click at the bug there takes it again after another was taken.
TEST_F(SampleMiniGamesSeen, TheSelectionRingWalksWithItsBug)
{
    CMiniGame* pGame = Open(SeenStandOf("bugs"));
    ASSERT_NE(pGame, nullptr);
    auto& game = SeenAs<CMiniGameBugsTablet>(*pGame);
    ASSERT_GE(game.GetBugs().size(), 2u);
    CMiniGameBugsTablet::CBug& bug = *game.GetBugs()[0];
    ASSERT_TRUE(bug.IsSelected());
    const CVector2 start = bug.GetPosition();
    const CVector2 next = bug.GetPoint(1);
    const auto sign = [](float d) { return d > 0.5f ? 1.0f : (d < -0.5f ? -1.0f : 0.0f); };
    for (const auto& pButton : game.GetButtons())
        if (pButton->GetDirectionX() == sign(next.x - start.x) && pButton->GetDirectionY() == sign(next.y - start.y)) {
            const PlaceSDK::CPlaceTransform& t = pButton->GetObject()->GetObject().GetTransform();
            m_pPlayer->ClickInGame(t.position.x + 24.0f, t.position.y + 24.0f);
        }
    ASSERT_TRUE(bug.IsMoving());
    ASSERT_TRUE(m_pPlayer->FramesUntil([&] { return !bug.IsMoving(); }, 5.0));
    m_pPlayer->MoveTo(4, 4);
    const CVector2 stop = bug.GetPosition();
    ASSERT_GT(std::hypot(stop.x - start.x, stop.y - start.y), 60.0f);
    const std::vector<uint32_t> frame = NextFrame();
    const std::vector<uint32_t> backdrop = Backdrop(*pGame);
    // The ring's line, 23 to 26 from its middle.
    EXPECT_GT(SeenRingShare(frame, backdrop, *pGame, stop, 24.5f), 0.6f) << "no ring round the bug";
    EXPECT_LT(SeenRingShare(frame, backdrop, *pGame, start, 24.5f), 0.2f) << "the ring stayed at the start";
    // Another bug taken, then this one again where it stands.
    const CVector2 other = game.GetBugs()[1]->GetPosition();
    m_pPlayer->ClickInGame(other.x + 8.0f, other.y + 8.0f);
    ASSERT_TRUE(game.GetBugs()[1]->IsSelected());
    m_pPlayer->ClickInGame(stop.x + 8.0f, stop.y + 8.0f);
    EXPECT_TRUE(bug.IsSelected()) << "a click at the bug where it stands does not take it";
}

// Every game of the hall, won by a player's clicks, says so over its board: at the full strength of "Puzzle
// complete!" a good share of the pixels of the text's middle differ from the same place once the text has faded,
// also where the letters lie over something pale (the piano's keys, the mirror's moon).
TEST_F(SampleMiniGamesSeen, EveryGameWonShowsThatItIsCompleteReadably)
{
    const std::vector<SampleGame::SHallGame> games = SampleGame::HallGames(1);
    for (size_t i = 0; i < games.size(); ++i) {
        SCOPED_TRACE(games[i].name);
        CMiniGame* pGame = Open(i);
        ASSERT_NE(pGame, nullptr);
        SampleTests::HallWinners().at(games[i].name)(*m_pPlayer);
        ASSERT_TRUE(m_pPlayer->FramesUntil([&] { return pGame->IsWon(); }, 20.0)) << "the game is not won";
        m_pPlayer->MoveTo(4, 4);
        EXPECT_STREQ(pGame->GetCompleteText().CStr(), "Puzzle complete!");
        ASSERT_TRUE(m_pPlayer->FramesUntil([&] { return pGame->GetCompleteTextAlpha() >= 0.99f; }, 10.0))
            << "the text never shows";
        const std::vector<uint32_t> shown = NextFrame();
        ASSERT_TRUE(m_pPlayer->FramesUntil([&] { return pGame->GetState() == CMiniGame::STATE_FADING; }, 10.0));
        ASSERT_FLOAT_EQ(pGame->GetFadeAlpha(), 1.0f);
        const std::vector<uint32_t> gone = NextFrame();
        float cx = 0.0f;
        float cy = 0.0f;
        pGame->GetScreenCenter(cx, cy);
        const auto x = static_cast<int32_t>(cx);
        const auto y = static_cast<int32_t>(cy);
        EXPECT_GT(SeenScreenShare(shown, gone, x - 110, y - 10, x + 110, y + 10), 0.45f);
        ASSERT_TRUE(m_pPlayer->FramesUntil([&] { return m_pPlayer->Game() == nullptr; }, 10.0));
        m_pPlayer->Wait(0.5);
    }
}

// Every game's board fills its window: down its left and right edges and along its foot, inside the soft rim of its
// picture, the frame shows the game's backdrop, not the hall (or the HUD's buttons) behind it.
TEST_F(SampleMiniGamesSeen, EveryGamesBoardFillsItsWindowToItsEdges)
{
    const std::vector<SampleGame::SHallGame> games = SampleGame::HallGames(1);
    for (size_t i = 0; i < games.size(); ++i) {
        SCOPED_TRACE(games[i].name);
        CMiniGame* pGame = Open(i);
        ASSERT_NE(pGame, nullptr);
        const std::vector<uint32_t> frame = NextFrame();
        const std::vector<uint32_t> backdrop = Backdrop(*pGame);
        ASSERT_FALSE(backdrop.empty());
        EXPECT_LT(SeenShare(frame, backdrop, *pGame, CRect{10.0f, 150.0f, 18.0f, 560.0f}), 0.05f) << "left edge";
        EXPECT_LT(SeenShare(frame, backdrop, *pGame, CRect{906.0f, 150.0f, 914.0f, 560.0f}), 0.05f) << "right edge";
        // The foot, between the frame's Hint and Skip.
        EXPECT_LT(SeenShare(frame, backdrop, *pGame, CRect{200.0f, 586.0f, 700.0f, 592.0f}), 0.05f) << "foot";
        Close();
    }
}

// The coin plate at the top centre shows its count on it: drawn up as it stands while the pointer is away, enough
// of it shows to hold the count's line, and every letter of the count lies on the part of the plate on the screen.
TEST(SampleCoinPlateSeen, TheCoinPlateShowsItsCountOnItselfOnTheScreen)
{
    TestSupport::SSavedProfile player = SeenNewPlayer();
    player.bTutorialDone = true;
    CSeenSession session(player);
    CPartGame& part = session.Player().Part();
    session.Player().MoveTo(700, 600, 20);
    const std::vector<uint32_t> frame = session.NextFrame();
    const int32_t nShown =
        part.GetHudControls().GetCoinBoardOffset() + part.GetHudLayout().GetHudSpriteHeight("inv-top-center");
    EXPECT_GE(nShown, 32) << "the plate lies mostly off the screen";
    int32_t nLetters = 0;
    int32_t nBelow = 0;
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 412; x < 612; ++x) {
            const uint32_t p = frame[static_cast<size_t>(y) * kSeenWidth + static_cast<size_t>(x)];
            if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200) {
                ++nLetters;
                if (y >= nShown)
                    ++nBelow;
            }
        }
    EXPECT_GT(nLetters, 20) << "no count is drawn";
    EXPECT_EQ(nBelow, 0) << "the count hangs below the plate";
}

// An achievement's notice comes down at the top centre over the room: no room's title lies there. The notice the
// hall's last coin earns marks the place; once it has gone, that place shows no letters of a title in the hall nor
// in the keeper's room (the coin plate's own count aside).
TEST_F(SampleNoticeSeen, NoRoomsTitleLiesWhereANoticeComesDown)
{
    CSeenSession& session = *m_pSession;
    CSamplePlayer& player = session.Player();
    CPartGame& part = player.Part();
    const CAchievements& achievements = *part.GetHud().GetAchievementsView();
    const Engine::CRefPtr<CAchievementNotice> pNotice = achievements.GetShown().front();
    ASSERT_TRUE(player.FramesUntil([&] { return pNotice->GetOpacity() > 0.9f; }, 3.0));
    const auto left = static_cast<int32_t>(pNotice->GetX());
    const auto top = static_cast<int32_t>(pNotice->GetY());
    const auto right = static_cast<int32_t>(pNotice->GetX() + pNotice->GetWidth());
    const auto bottom = static_cast<int32_t>(pNotice->GetY() + pNotice->GetHeight());
    ASSERT_GT(left, 200) << "the notice does not stand at the top centre";
    ASSERT_TRUE(player.FramesUntil([&] { return achievements.GetShown().empty(); }, 10.0));
    const auto lettersUnderTheNotice = [&] {
        const std::vector<uint32_t> frame = session.NextFrame();
        const int32_t nPlateBottom =
            part.GetHudControls().GetCoinBoardOffset() + part.GetHudLayout().GetHudSpriteHeight("inv-top-center");
        int32_t nLetters = 0;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x) {
                if (y < nPlateBottom && x >= 412 && x < 612)
                    continue;
                const uint32_t p = frame[static_cast<size_t>(y) * kSeenWidth + static_cast<size_t>(x)];
                if (std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}) > 170)
                    ++nLetters;
            }
        return nLetters;
    };
    EXPECT_EQ(lettersUnderTheNotice(), 0) << "the hall's title";
    player.ClickObject(SampleGame::HallBack());
    ASSERT_TRUE(player.FramesUntil([&] { return player.Location() == "location1"; }, 10.0));
    player.Wait(1.0);
    player.MoveTo(700, 600, 20);
    EXPECT_EQ(lettersUnderTheNotice(), 0) << "the keeper's room's title";
}

// The second chapter of the order opens in a room of its own, not the first chapter's room again: its walls and its
// floor, where no object of the road stands, are drawn otherwise.
TEST(SampleChapterRoomSeen, TheSecondChapterOpensInARoomOfItsOwn)
{
    const auto frameOf = [](int32_t nSlot) {
        TestSupport::SSavedProfile player = SeenNewPlayer();
        player.bTutorialDone = true;
        player.nStoryChapterSlot = nSlot;
        player.chapters[0] = nSlot > 0 ? 1 : 0;
        CSeenSession session(player);
        EXPECT_EQ(session.Player().Part().GetChapterId(), nSlot == 0 ? 0 : 3);
        session.Player().MoveTo(700, 600, 20);
        return session.NextFrame();
    };
    const std::vector<uint32_t> first = frameOf(0);
    const std::vector<uint32_t> second = frameOf(1);
    // The wall over the door, the wall right of the safe and the floor between the door and the key.
    EXPECT_GT(SeenScreenShare(first, second, 250, 100, 330, 190), 0.6f);
    EXPECT_GT(SeenScreenShare(first, second, 740, 90, 900, 180), 0.6f);
    EXPECT_GT(SeenScreenShare(first, second, 130, 450, 300, 480), 0.6f);
}

}  // namespace
