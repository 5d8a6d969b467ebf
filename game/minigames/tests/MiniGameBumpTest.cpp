#include "game/minigames/MiniGameBump.h"
#include "game/minigames/MiniGameRandom.h"
#include "game/minigames/tests/RotatingGameWorld.h"

#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const char* const kBumpTestRotate = "chapter4/location_taverna/minigame_bump_piece_rotate";
const char* const kBumpTestPickup = "chapter4/location_taverna/minigame_bump_piece_pickup";
const char* const kBumpTestDrop = "chapter4/location_taverna/minigame_bump_piece_placed_in_field";
const char* const kBumpTestLock = "chapter4/location_taverna/minigame_bump_piece_placed";
const float kBumpTestQuarter = static_cast<float>(CMiniGameBump::kQuarterTurn);

// A 2 x 2 board of 100-unit cells at (400, 100); the drop area reaches one row below it. Two piles of two pieces:
// "p1" (cell 0, upright) and "p2" (cell 1, a quarter turn) at (100, 150) and (100, 160); "p3" (cell 2, upright) and
// "p4" (cell 3, a quarter turn) at (100, 400) and (100, 410).
std::vector<Content::SPlaceLayer> BumpTestLayers(bool bWithPieces = true)
{
    const std::string spr = "spr/CMiniGameBump.spr";
    Content::SPlaceLayer bg{"bg",
                            {{"workspace", 0.0f, 0.0f, 924.0f, 600.0f, "", ""},
                             {"map", 400.0f, 100.0f, 200.0f, 200.0f, "", ""},
                             {"map2", 400.0f, 100.0f, 200.0f, 300.0f, "", ""},
                             {"clip", 0.0f, 0.0f, 924.0f, 600.0f, "", ""}}};
    Content::SPlaceLayer objects{"objects", {}};
    Content::SPlaceLayer place{"place", {}};
    if (bWithPieces) {
        for (int i = 1; i <= 4; ++i) {
            Content::SPlaceObject piece{"p" + std::to_string(i), 700.0f, 100.0f * static_cast<float>(i), 100.0f, 100.0f,
                                        spr, "piece"};
            piece.angle = i % 2 == 0 ? kBumpTestQuarter : 0.0f;
            objects.objects.push_back(piece);
        }
        Content::SPlaceObject pile1{"pile1", 50.0f, 100.0f, 100.0f, 110.0f, "", ""};
        pile1.children = {{"p1", 50.0f, 100.0f, 100.0f, 100.0f, "", ""}, {"p2", 50.0f, 110.0f, 100.0f, 100.0f, "", ""}};
        Content::SPlaceObject pile2{"pile2", 50.0f, 350.0f, 100.0f, 110.0f, "", ""};
        pile2.children = {{"p3", 50.0f, 350.0f, 100.0f, 100.0f, "", ""}, {"p4", 50.0f, 360.0f, 100.0f, 100.0f, "", ""}};
        place.objects = {pile1, pile2};
    }
    Content::SPlaceLayer button{"button",
                                {{"rotate", 800.0f, 500.0f, 40.0f, 40.0f, spr, "rotate"},
                                 {"shadow", 800.0f, 400.0f, 100.0f, 100.0f, spr, "shadow"}}};
    return {bg, objects, button, place};
}

// The first seed whose draws of the mini-games' generator start the pieces, in pile order as the load draws them,
// at these numbers of quarter turns.
uint32_t BumpSeedFor(const std::vector<uint32_t>& quarters)
{
    for (uint32_t nSeed = 1;; ++nSeed) {
        Engine::CRandom random(nSeed);
        bool bMatch = true;
        for (const uint32_t nQuarters : quarters)
            bMatch = bMatch && random.Next() % 5 == nQuarters;
        if (bMatch)
            return nSeed;
    }
}

std::vector<Content::SSprite> BumpTestSprites()
{
    return {{"piece", {Content::SImage(50, 50)}},
            {"rotate", {Content::SImage(20, 20)}},
            {"shadow", {Content::SImage(50, 50, 0x80000000u)}}};
}

class MiniGameBumpPlay : public ::testing::Test, public CRotatingGameWorld<CMiniGameBump> {
protected:
    // The board game, faded in, the pieces at these numbers of quarter turns (by default each at its authored
    // angle).
    CMiniGameBump& StartBump(const std::vector<uint32_t>& quarters = {0, 1, 0, 1})
    {
        Content::SMiniGameData data;
        data.className = "CMiniGameBump";
        data.placeFile = "place/chapter4/minigame_bump.place";
        data.ownSounds = {kBumpTestRotate, kBumpTestPickup, kBumpTestDrop, kBumpTestLock};
        OpenGame(BumpTestLayers(), BumpTestSprites(), data);
        SeedMiniGameRandom(BumpSeedFor(quarters));
        CMiniGameBump& game = StartGame();
        FadeGameIn();
        return game;
    }
    CMiniGameBump::CPile& Pile(int n) { return *Played().GetPiles()[static_cast<size_t>(n)]; }
    // A press on the point, held while the drag starts and the pointer moves to the target, released there.
    void DragBump(Engine::Geometry::CVector2 from, Engine::Geometry::CVector2 to)
    {
        Frame(from.x, from.y, true);
        Frame(from.x, from.y, true);
        Frame(to.x, to.y, true);
        Frame(to.x, to.y, false);
    }
    // The top piece of the pile, dragged to the point.
    Engine::CRefPtr<CMiniGameBump::CPiece> DropTop(int nPile, Engine::Geometry::CVector2 to)
    {
        Engine::CRefPtr<CMiniGameBump::CPiece> pPiece = Pile(nPile).m_pieces.back();
        DragBump(pPiece->m_position, to);
        return pPiece;
    }
    int BumpPlays(const char* pSound) { return Plays("CMiniGameBump", pSound); }
};

TEST_F(MiniGameBumpPlay, PilesGridAndStartingAnglesComeFromThePlace)
{
    Content::SMiniGameData data;
    data.className = "CMiniGameBump";
    data.placeFile = "place/chapter4/minigame_bump.place";
    OpenGame(BumpTestLayers(), BumpTestSprites(), data);
    // The first piece starts at four quarter turns.
    const uint32_t nSeed = BumpSeedFor({4});
    SeedMiniGameRandom(nSeed);
    Engine::CRandom expected(nSeed);
    CMiniGameBump& game = StartGame();

    ASSERT_EQ(game.GetPiles().size(), 2u);
    EXPECT_EQ(game.GetPieceCount(), 4);
    EXPECT_EQ(game.GetCells(), std::vector<int32_t>(4, 0));
    EXPECT_FLOAT_EQ(game.GetColumns(), 2.0f);
    EXPECT_FLOAT_EQ(game.GetRows(), 2.0f);
    const struct {
        int nPile;
        int nSlot;
        int nOwnCell;
        float fRightAngle;
        float x, y;
    } pieces[] = {{0, 0, 0, 0.0f, 100.0f, 150.0f},
                  {0, 1, 1, kBumpTestQuarter, 100.0f, 160.0f},
                  {1, 0, 2, 0.0f, 100.0f, 400.0f},
                  {1, 1, 3, kBumpTestQuarter, 100.0f, 410.0f}};
    for (const auto& c : pieces) {
        SCOPED_TRACE(c.nOwnCell);
        const CMiniGameBump::CPiece& piece =
            *game.GetPiles()[static_cast<size_t>(c.nPile)]->m_pieces[static_cast<size_t>(c.nSlot)];
        EXPECT_EQ(piece.m_nOwnCell, c.nOwnCell);
        EXPECT_EQ(piece.m_fRightAngle, c.fRightAngle);
        EXPECT_EQ(piece.m_nCell, -1);
        EXPECT_FLOAT_EQ(piece.m_position.x, c.x);
        EXPECT_FLOAT_EQ(piece.m_position.y, c.y);
        EXPECT_FLOAT_EQ(piece.m_rect.left, c.x - 50.0f);
        EXPECT_FLOAT_EQ(piece.m_pMarker->m_centre.x, c.x + 50.0f);
        // Pieces are made in pile order, each drawing its start angle from the shared generator.
        EXPECT_EQ(piece.m_fAngle, static_cast<float>(static_cast<double>(expected.Next() % 5) * CMiniGameBump::kQuarterTurn));
    }

    // Four quarter turns are a whole one: the first step shows it as upright.
    const CMiniGameBump::CPiece& first = *game.GetPiles()[0]->m_pieces[0];
    ASSERT_EQ(first.m_fAngle, static_cast<float>(4.0 * CMiniGameBump::kQuarterTurn));
    FadeGameIn();
    EXPECT_EQ(first.m_fAngle, 0.0f);
}

TEST_F(MiniGameBumpPlay, APileLayerObjectThatIsNoGroupStopsTheLoad)
{
    std::vector<Content::SPlaceLayer> layers = BumpTestLayers();
    layers[3].objects.push_back({"loose", 0.0f, 0.0f, 10.0f, 10.0f, "", ""});
    Content::SMiniGameData data;
    data.className = "CMiniGameBump";
    data.placeFile = "place/chapter4/minigame_bump.place";
    OpenGame(layers, BumpTestSprites(), data);
    EXPECT_EQ(TestSupport::ErrorOf([&] { StartGame(); }), "Incompatible region type in 'loose', GroupObject requested");
}

TEST_F(MiniGameBumpPlay, DropsSnapIntoFreeCellsOrGoBackOnTopOfTheirPile)
{
    CMiniGameBump& game = StartBump();
    // Only the top of a pile is taken: a press on the part of "p1" that "p2" leaves free takes nothing.
    Frame(100.0f, 105.0f, true);
    Frame(100.0f, 105.0f, false);
    EXPECT_FALSE(game.IsHolding());
    EXPECT_EQ(BumpPlays(kBumpTestPickup), 0);

    // "p2" into cell 0: its rectangle inside the drop area, snapped to the cell's corner plus half its size.
    Engine::CRefPtr<CMiniGameBump::CPiece> p2 = DropTop(0, {460.0f, 170.0f});
    EXPECT_EQ(BumpPlays(kBumpTestPickup), 1);
    EXPECT_EQ(p2->m_nCell, 0);
    EXPECT_FLOAT_EQ(p2->m_position.x, 450.0f);
    EXPECT_FLOAT_EQ(p2->m_position.y, 150.0f);
    EXPECT_EQ(game.GetCells()[0], 1);
    ASSERT_EQ(game.GetBoardPieces().size(), 1u);
    EXPECT_EQ(BumpPlays(kBumpTestDrop), 1);

    // Each refused drop sends "p1" back to the top slot of its own pile, with the same sound.
    const struct {
        const char* pWhy;
        Engine::Geometry::CVector2 to;
    } refused[] = {{"taken cell", {450.0f, 150.0f}},
                   {"past the drop area's right edge", {560.0f, 170.0f}},
                   {"a row below the grid (cell 5 of 4)", {500.0f, 340.0f}}};
    int nDrops = 1;
    for (const auto& c : refused) {
        SCOPED_TRACE(c.pWhy);
        Engine::CRefPtr<CMiniGameBump::CPiece> p1 = DropTop(0, c.to);
        EXPECT_EQ(BumpPlays(kBumpTestDrop), ++nDrops);
        EXPECT_EQ(p1->m_nCell, -1);
        EXPECT_EQ(Pile(0).m_pieces.back().Get(), p1.Get());
        EXPECT_FLOAT_EQ(p1->m_position.x, 100.0f);
        EXPECT_FLOAT_EQ(p1->m_position.y, 150.0f);
        EXPECT_EQ(game.GetBoardPieces().size(), 1u);
        EXPECT_EQ(game.GetCells(), (std::vector<int32_t>{1, 0, 0, 0}));
    }

    // "p1" into cell 1; "p2" taken off the board and refused goes onto the emptied pile's bottom slot.
    DropTop(0, {550.0f, 150.0f});
    EXPECT_EQ(game.GetCells(), (std::vector<int32_t>{1, 1, 0, 0}));
    Rest(4, 450.0f, 150.0f);
    ASSERT_EQ(game.GetHovered().Get(), p2.Get());
    DragBump({450.0f, 150.0f}, {300.0f, 500.0f});
    EXPECT_EQ(game.GetCells(), (std::vector<int32_t>{0, 1, 0, 0}));
    ASSERT_EQ(Pile(0).m_pieces.size(), 1u);
    EXPECT_EQ(Pile(0).m_pieces[0].Get(), p2.Get());
    EXPECT_FLOAT_EQ(p2->m_position.y, 150.0f);
}

TEST_F(MiniGameBumpPlay, AClickWithoutADragKeepsThePieceUntilTheNextPress)
{
    CMiniGameBump& game = StartBump();
    Frame(100.0f, 160.0f, true);
    Frame(100.0f, 160.0f, false);
    Frame(470.0f, 260.0f, false);
    EXPECT_TRUE(game.IsHolding());
    EXPECT_FLOAT_EQ(game.GetHeld()->m_position.x, 470.0f);
    EXPECT_FLOAT_EQ(game.GetHeld()->m_position.y, 260.0f);
    Engine::CRefPtr<CMiniGameBump::CPiece> pPiece = game.GetHeld();
    Frame(470.0f, 260.0f, true);
    EXPECT_FALSE(game.IsHolding());
    EXPECT_EQ(pPiece->m_nCell, 2);
}

TEST_F(MiniGameBumpPlay, QuarterTurnsComeFromRightClicksAndTheMarker)
{
    CMiniGameBump& game = StartBump();
    // The held piece turns on a right click, by a quarter over half a second.
    Frame(100.0f, 410.0f, true);
    Frame(100.0f, 410.0f, true);
    Frame(100.0f, 410.0f, true, true);
    Engine::CRefPtr<CMiniGameBump::CPiece> p4 = game.GetHeld();
    ASSERT_TRUE(p4 && p4->IsTurning());
    EXPECT_EQ(BumpPlays(kBumpTestRotate), 1);
    // No second turn starts while one runs.
    Frame(100.0f, 410.0f, true, false);
    Frame(100.0f, 410.0f, true, true);
    EXPECT_EQ(BumpPlays(kBumpTestRotate), 1);
    const auto fTurned = static_cast<float>(static_cast<double>(kBumpTestQuarter) + CMiniGameBump::kQuarterTurn);
    EXPECT_EQ(p4->m_pRotationTween->m_fTo, fTurned);
    Rest(9, 100.0f, 410.0f);
    EXPECT_FALSE(p4->IsTurning());
    EXPECT_EQ(p4->m_fAngle, fTurned);
    // Dropped into cell 0 (not its own), it stays active and hoverable.
    Frame(460.0f, 170.0f, true);
    Frame(460.0f, 170.0f, false);
    ASSERT_EQ(p4->m_nCell, 0);

    // The marker's circle is the rectangle's half height less 8 about its centre (500, 150).
    EXPECT_TRUE(p4->m_pMarker->HitTest({511.9f, 150.0f}));
    EXPECT_EQ(p4->m_pMarker->m_fHover, 1.0f);
    EXPECT_FALSE(p4->m_pMarker->HitTest({512.0f, 150.0f}));
    EXPECT_EQ(p4->m_pMarker->m_fHover, 0.0f);

    // Once hovered, a right click on the body turns it; a left press on the marker turns it, not takes it.
    Rest(4, 450.0f, 150.0f);
    ASSERT_EQ(game.GetHovered().Get(), p4.Get());
    Frame(450.0f, 150.0f, false, true);
    EXPECT_TRUE(p4->IsTurning());
    EXPECT_EQ(BumpPlays(kBumpTestRotate), 2);
    Rest(10, 500.0f, 150.0f);
    Frame(500.0f, 150.0f, true);
    EXPECT_TRUE(p4->IsTurning());
    EXPECT_FALSE(game.IsHolding());
    EXPECT_EQ(BumpPlays(kBumpTestRotate), 3);
    // A left press on the body takes it from the board and frees its cell.
    Frame(500.0f, 150.0f, false);
    Rest(10, 450.0f, 150.0f);
    Frame(450.0f, 150.0f, true);
    EXPECT_TRUE(game.IsHolding());
    EXPECT_EQ(game.GetHeld().Get(), p4.Get());
    EXPECT_EQ(game.GetCells()[0], 0);
}

TEST_F(MiniGameBumpPlay, APieceInItsCellAtItsExactAngleLocksAndGlows)
{
    // "p2" starts upright.
    CMiniGameBump& game = StartBump({0, 0, 0, 1});
    // "p2" belongs in cell 1 at a quarter turn: laid there upright it stays loose.
    Engine::CRefPtr<CMiniGameBump::CPiece> p2 = Pile(0).m_pieces.back();
    ASSERT_EQ(p2->m_fAngle, 0.0f);
    DropTop(0, {550.0f, 150.0f});
    ASSERT_EQ(p2->m_nCell, 1);
    EXPECT_TRUE(p2->m_bActive);
    // A quarter turn ends exactly at the authored angle: it locks with the sound and a glow.
    Rest(4, 550.0f, 150.0f);
    Frame(550.0f, 150.0f, false, true);
    Rest(8, 550.0f, 150.0f);
    EXPECT_TRUE(p2->m_bActive);
    Frame(550.0f, 150.0f, false);
    EXPECT_FALSE(p2->m_bActive);
    EXPECT_EQ(BumpPlays(kBumpTestLock), 1);
    EXPECT_TRUE(p2->m_bGlowing);
    Rest(4, 550.0f, 150.0f);
    EXPECT_FLOAT_EQ(p2->m_fGlow, 1.0f);
    Rest(6, 550.0f, 150.0f);
    EXPECT_FALSE(p2->m_bGlowing);
    EXPECT_EQ(BumpPlays(kBumpTestLock), 1);

    // Locked: no highlight, no turn, no pick-up.
    EXPECT_FALSE(game.GetHovered());
    Frame(550.0f, 150.0f, false, true);
    Frame(550.0f, 150.0f, true);
    Frame(550.0f, 150.0f, false);
    EXPECT_FALSE(p2->IsTurning());
    EXPECT_FALSE(game.IsHolding());
    game.Render();
    EXPECT_FALSE(game.IsWon());
}

TEST_F(MiniGameBumpPlay, EveryPieceInItsCellTurnedRightWins)
{
    CMiniGameBump& game = StartBump();
    const Engine::Geometry::CVector2 cells[] = {{450.0f, 150.0f}, {550.0f, 150.0f}, {450.0f, 250.0f},
                                                {550.0f, 250.0f}};
    for (int nPile : {0, 1})
        for (int i = 0; i < 2; ++i) {
            EXPECT_FALSE(game.IsWon());
            DropTop(nPile, cells[Pile(nPile).m_pieces.back()->m_nOwnCell]);
        }
    EXPECT_EQ(BumpPlays(kBumpTestLock), 4);
    EXPECT_TRUE(game.IsWon());
}

TEST_F(MiniGameBumpPlay, ABoardWithoutPiecesIsWonOnceFadedIn)
{
    Content::SMiniGameData data;
    data.className = "CMiniGameBump";
    OpenGame(BumpTestLayers(false), BumpTestSprites(), data);
    CMiniGameBump& game = StartGame();
    EXPECT_FALSE(game.IsWon());
    FadeGameIn();
    EXPECT_TRUE(game.IsWon());
}

}  // namespace
