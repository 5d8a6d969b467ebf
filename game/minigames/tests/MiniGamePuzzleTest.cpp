#include "game/minigames/MiniGamePuzzle.h"
#include "game/minigames/tests/RotatingGameWorld.h"

#include <gtest/gtest.h>

namespace {

const char* const kStripTestGet = "chapter3/location_hunter_tower/minigame_puzzle_piece_get";
const char* const kStripTestInsert = "chapter3/location_hunter_tower/minigame_puzzle_piece_insert";
const char* const kStripTestRotate = "chapter3/location_hunter_tower/minigame_puzzle_piece_rotate";
const char* const kStripTestButton = "chapter3/location_hunter_tower/minigame_puzzle_button_pressed";
const char* const kStripTestPlace = "place/chapter3/minigame_puzzle.place";
const float kStripTestHalfTurn = 3.14159265358979323846f;

// Where a strip starts: its top-left x (y 100, height 200) and whether it stands upside down.
struct SStripStart {
    float x;
    bool bTurned;
};

// Four strips 100, 80, 120 and 100 wide. Solved, "line1" stands with its centre at (250, 220) and the others follow
// edge to edge at 350, 430 and 550, wherever "objects_win" put them. Shuffled (the default), "line1" stands at
// 430, "line2" at 250, "line3" at 564 (14 off 550) and "line4", upside down, at 350. Turn buttons 1 to 3 stand
// under the places 250, 350 and 430 with square regions; button 4 has none and stands at 720, under no strip.
std::vector<Content::SPlaceLayer> StripTestLayers(const std::vector<SStripStart>& start = {{380.0f, false},
                                                                                           {210.0f, false},
                                                                                           {504.0f, false},
                                                                                           {300.0f, true}})
{
    const std::string spr = "spr/CMiniGamePuzzle.spr";
    const float widths[] = {100.0f, 80.0f, 120.0f, 100.0f};
    Content::SPlaceLayer bg{"bg",
                            {{"workspace", 0.0f, 0.0f, 924.0f, 600.0f, "", ""},
                             {"clip", 100.0f, 50.0f, 700.0f, 500.0f, "", ""}}};
    Content::SPlaceLayer starts{"objects_start", {}};
    Content::SPlaceLayer wins{"objects_win", {}};
    for (size_t i = 0; i < start.size(); ++i) {
        const std::string name = "line" + std::to_string(i + 1);
        Content::SPlaceObject strip{name, start[i].x, 100.0f, widths[i], 200.0f, spr, "strip"};
        strip.angle = start[i].bTurned ? kStripTestHalfTurn : 0.0f;
        starts.objects.push_back(strip);
        wins.objects.push_back({name, i == 0 ? 200.0f : 40.0f * static_cast<float>(i), i == 0 ? 120.0f : 0.0f,
                                widths[i], 200.0f, spr, "strip"});
    }
    Content::SPlaceLayer anim{"anim",
                              {{"stroke", 0.0f, 0.0f, 10.0f, 10.0f, spr, "stroke"},
                               {"shadow", 0.0f, 0.0f, 10.0f, 10.0f, spr, "shadow"}}};
    const float buttons[] = {230.0f, 330.0f, 410.0f, 700.0f};
    for (size_t i = 0; i < 4; ++i) {
        Content::SPlaceObject button{"button" + std::to_string(i + 1), buttons[i], 380.0f, 40.0f, 40.0f, spr, "button"};
        if (i < 3)
            button.mask = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        anim.objects.push_back(button);
    }
    return {bg, starts, wins, anim};
}

// One strip puzzle's world; a test of a table of starts makes one per case.
class CStripWorld : public CRotatingGameWorld<CMiniGamePuzzle> {
public:
    static Content::SMiniGameData StripTestData()
    {
        Content::SMiniGameData data;
        data.className = "CMiniGamePuzzle";
        data.placeFile = kStripTestPlace;
        data.ownSounds = {kStripTestGet, kStripTestInsert, kStripTestRotate, kStripTestButton};
        data.settings = {{"place_chapter3_minigame_puzzle_place_selected_part_scale", "1.25"}};
        return data;
    }
    static std::vector<Content::SSprite> StripTestSprites()
    {
        return {{"strip", {Content::SImage(10, 20)}},
                {"button", {Content::SImage(8, 8), Content::SImage(8, 8), Content::SImage(8, 8)}},
                {"stroke", {Content::SImage(10, 20)}},
                {"shadow", {Content::SImage(10, 20, 0x80000000u)}}};
    }
    CMiniGamePuzzle& StartStrips(const std::vector<Content::SPlaceLayer>& layers = StripTestLayers())
    {
        OpenGame(layers, StripTestSprites(), StripTestData());
        CMiniGamePuzzle& game = StartGame();
        FadeGameIn();
        return game;
    }
    // A press and a release at the point, one frame each.
    void Click(float x, float y)
    {
        Frame(x, y, true);
        Frame(x, y, false);
    }
    int StripPlays(const char* pSound) { return Plays("CMiniGamePuzzle", pSound); }
    std::vector<int32_t> CentresX() const
    {
        std::vector<int32_t> xs;
        for (const CMiniGamePuzzle::CPiece& piece : Played().GetPieces())
            xs.push_back(piece.m_centre.x);
        return xs;
    }
};

class MiniGamePuzzlePlay : public ::testing::Test, public CStripWorld {};

TEST_F(MiniGamePuzzlePlay, TheSolutionRowIsContiguousAndTheStripsSnapIntoIt)
{
    CMiniGamePuzzle& game = StartStrips();
    ASSERT_EQ(game.GetSolution().size(), 4u);
    ASSERT_EQ(game.GetTurnButtons().size(), 4u);
    const int32_t solution[] = {250, 350, 430, 550};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(game.GetSolution()[i].m_centre.x, solution[i]);
        EXPECT_EQ(game.GetSolution()[i].m_centre.y, 220);
        EXPECT_FALSE(game.GetSolution()[i].m_bTurned);
        EXPECT_EQ(game.GetPieces()[i].m_centre.y, 220);
    }
    EXPECT_EQ(CentresX(), (std::vector<int32_t>{430, 250, 550, 350}));
    EXPECT_EQ(game.GetPieces()[1].m_nWidth, 80);
    EXPECT_EQ(game.GetPieces()[1].m_nHeight, 200);
    EXPECT_FALSE(game.GetPieces()[0].m_bTurned);
    EXPECT_TRUE(game.GetPieces()[3].m_bTurned);
    EXPECT_FLOAT_EQ(game.GetCarriedScale(), 1.25f);
    EXPECT_EQ(game.GetTurnButtons()[1].m_centre.x, 350);
    // A region outlines a button; without one its bounds do.
    EXPECT_TRUE(game.IsOverTurnButton(1, 331, 381));
    EXPECT_FALSE(game.IsOverTurnButton(1, 329, 400));
    EXPECT_TRUE(game.IsOverTurnButton(3, 701, 401));
    EXPECT_FALSE(game.IsOverTurnButton(3, 741, 401));
    EXPECT_EQ(game.GetSelected(), -1);
}

TEST_F(MiniGamePuzzlePlay, AStartStripFifteenOrMoreFromEverySolutionPlaceStopsTheLoad)
{
    const struct {
        float fOffset;
        bool bLoads;
    } cases[] = {{14.0f, true}, {-14.0f, true}, {15.0f, false}, {-15.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fOffset);
        CRotatingGameWorld<CMiniGamePuzzle> world;
        world.OpenGame(StripTestLayers({{380.0f, false}, {210.0f, false}, {490.0f + c.fOffset, false}, {300.0f, true}}),
                       StripTestSprites(), StripTestData());
        const std::string error = TestSupport::ErrorOf([&] { world.StartGame(); });
        if (c.bLoads) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(world.Played().GetPieces()[2].m_centre.x, 550);
        } else {
            EXPECT_EQ(error, "Аккуратнее расположите части пазла по оси Ох в Place!");
        }
    }
}

TEST(MiniGamePuzzlePicks, AReleaseOnAStripPicksItInsideItsLeftAndTopEdgesOnly)
{
    // "line2" spans 210..290 by 120..320: the left and top edges pick it, the right and bottom ones do not. One
    // puzzle at a time: each world has the sound manager to itself.
    const struct {
        float x, y;
        int32_t nSelected;
    } picks[] = {{210.0f, 220.0f, 1}, {289.0f, 120.0f, 1}, {290.0f, 220.0f, -1}, {250.0f, 320.0f, -1}};
    for (const auto& c : picks) {
        SCOPED_TRACE(c.x + c.y);
        CStripWorld world;
        CMiniGamePuzzle& game = world.StartStrips();
        world.Click(c.x, c.y);
        EXPECT_EQ(game.GetSelected(), c.nSelected);
        EXPECT_EQ(world.StripPlays(kStripTestGet), c.nSelected >= 0 ? 1 : 0);
    }
}

TEST_F(MiniGamePuzzlePlay, AReleaseOnAStripPicksItAndTheNextSwapsItWithTheStripItCovers)
{
    CMiniGamePuzzle& game = StartStrips();
    // Dropped with its centre over "line4", "line2" trades places with it; "line4" stays upside down.
    Click(250.0f, 220.0f);
    Click(350.0f, 220.0f);
    EXPECT_EQ(CentresX(), (std::vector<int32_t>{430, 350, 550, 250}));
    EXPECT_TRUE(game.GetPieces()[3].m_bTurned);
    EXPECT_EQ(StripPlays(kStripTestInsert), 1);
    EXPECT_EQ(game.GetSelected(), -1);
    // Over no strip's centre nothing moves, but the drop still sounds.
    Click(350.0f, 220.0f);
    Click(700.0f, 220.0f);
    EXPECT_EQ(CentresX(), (std::vector<int32_t>{430, 350, 550, 250}));
    EXPECT_EQ(StripPlays(kStripTestInsert), 2);
    // Taken 30 right of its centre, "line1" dropped at 520 covers 500..600 and so the centre 550 of "line3".
    Click(400.0f, 220.0f);
    EXPECT_EQ(game.GetGrabOffset().x, 30);
    Frame(520.0f, 230.0f, false);
    game.Render();
    Click(520.0f, 230.0f);
    EXPECT_EQ(CentresX(), (std::vector<int32_t>{550, 350, 430, 250}));
    EXPECT_FALSE(game.IsWon());
}

TEST_F(MiniGamePuzzlePlay, TurnButtonsTurnTheStripInTheirColumnByHalfTurns)
{
    CMiniGamePuzzle& game = StartStrips();
    // Held down, a button shows pressed and sounds in every frame.
    Frame(350.0f, 400.0f, true);
    Frame(350.0f, 400.0f, true);
    EXPECT_TRUE(game.GetTurnButtons()[1].m_bPressed);
    EXPECT_EQ(StripPlays(kStripTestButton), 2);
    // Released over button 2, "line4" above it turns upright: from π on to 2π over a second.
    Frame(350.0f, 400.0f, false);
    EXPECT_FALSE(game.GetTurnButtons()[1].m_bPressed);
    EXPECT_TRUE(game.GetTurnButtons()[1].m_bHovered);
    ASSERT_TRUE(game.GetTurnTween());
    EXPECT_FALSE(game.GetPieces()[3].m_bTurned);
    EXPECT_EQ(game.GetTurnTween()->m_fFrom, kStripTestHalfTurn);
    EXPECT_EQ(game.GetTurnTween()->m_fTo, 2.0f * kStripTestHalfTurn);
    EXPECT_EQ(game.GetSelected(), 3);
    EXPECT_EQ(StripPlays(kStripTestRotate), 1);
    game.Render();
    // Clicks during the turn are ignored.
    Click(250.0f, 220.0f);
    EXPECT_EQ(game.GetSelected(), 3);
    EXPECT_EQ(StripPlays(kStripTestGet), 0);
    Rest(15, 250.0f, 220.0f);
    EXPECT_FALSE(game.GetTurnTween());
    EXPECT_EQ(game.GetSelected(), -1);
    // Turned again it goes on from 0 to π.
    Click(350.0f, 400.0f);
    ASSERT_TRUE(game.GetTurnTween());
    EXPECT_TRUE(game.GetPieces()[3].m_bTurned);
    EXPECT_EQ(game.GetTurnTween()->m_fFrom, 0.0f);
    EXPECT_EQ(game.GetTurnTween()->m_fTo, kStripTestHalfTurn);
    Rest(17, 250.0f, 220.0f);

    // A carried strip falls back unswapped when a button turns another.
    Click(250.0f, 220.0f);
    ASSERT_EQ(game.GetSelected(), 1);
    Click(430.0f, 400.0f);
    EXPECT_EQ(game.GetSelected(), 0);
    EXPECT_TRUE(game.GetPieces()[0].m_bTurned);
    EXPECT_EQ(CentresX(), (std::vector<int32_t>{430, 250, 550, 350}));
    EXPECT_EQ(StripPlays(kStripTestInsert), 0);
    Rest(17, 250.0f, 220.0f);

    // Button 4 stands under no strip: the release goes on to the drop of the carried strip.
    Click(250.0f, 220.0f);
    Click(720.0f, 400.0f);
    EXPECT_EQ(StripPlays(kStripTestRotate), 3);
    EXPECT_EQ(StripPlays(kStripTestInsert), 1);
    EXPECT_EQ(game.GetSelected(), -1);
}

TEST_F(MiniGamePuzzlePlay, SolvedMeansEveryStripWithinAThirdOfItsPlaceTurnedAsThere)
{
    CMiniGamePuzzle& game = StartStrips();
    const int32_t solution[] = {250, 350, 430, 550};
    // "line1" is 100 wide: a third is 33.
    const struct {
        int32_t nOffset;
        bool bTurned;
        bool bSolved;
    } cases[] = {{0, false, true}, {33, false, true}, {-33, false, true}, {34, false, false}, {-34, false, false},
                 {0, true, false}};
    // Strips only ever stand on solution places in play (the load snaps them there and a drop swaps two centres):
    // the tolerance is checked on a copy of the loaded row laid out by hand.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nOffset);
        std::vector<CMiniGamePuzzle::CPiece> pieces = game.GetPieces();
        for (size_t i = 0; i < 4; ++i) {
            pieces[i].m_centre.x = solution[i];
            pieces[i].m_bTurned = false;
        }
        pieces[0].m_centre.x += c.nOffset;
        pieces[0].m_bTurned = c.bTurned;
        EXPECT_EQ(CMiniGamePuzzle::IsSolvedLayout(pieces, game.GetSolution()), c.bSolved);
    }
    // The game's own row, shuffled, is not.
    EXPECT_FALSE(game.IsSolved());
}

TEST_F(MiniGamePuzzlePlay, ASolvedLayoutIsReportedOnlyWhenATurnHasEnded)
{
    // Laid out solved but "line1" upside down.
    CMiniGamePuzzle& game =
        StartStrips(StripTestLayers({{200.0f, true}, {310.0f, false}, {370.0f, false}, {500.0f, false}}));
    Rest(3, 600.0f, 500.0f);
    Click(250.0f, 400.0f);
    ASSERT_TRUE(game.GetTurnTween());
    EXPECT_TRUE(game.IsSolved());
    Rest(15, 600.0f, 500.0f);
    EXPECT_FALSE(game.IsWon());
    Rest(2, 600.0f, 500.0f);
    EXPECT_TRUE(game.IsWon());
}

TEST_F(MiniGamePuzzlePlay, ASolvedStartWaitsForTheFirstDropEvenOneThatMovesNothing)
{
    CMiniGamePuzzle& game =
        StartStrips(StripTestLayers({{200.0f, false}, {310.0f, false}, {370.0f, false}, {500.0f, false}}));
    Rest(3, 600.0f, 500.0f);
    EXPECT_TRUE(game.IsSolved());
    EXPECT_FALSE(game.IsWon());
    Click(350.0f, 220.0f);
    EXPECT_FALSE(game.IsWon());
    Click(700.0f, 220.0f);
    EXPECT_TRUE(game.IsWon());
}

TEST_F(MiniGamePuzzlePlay, WithSeveralStepsInAFrameAClickCountsOnce)
{
    CMiniGamePuzzle& game = StartStrips();
    Frame(250.0f, 220.0f, true, false, 3);
    Frame(250.0f, 220.0f, false, false, 3);
    EXPECT_EQ(game.GetSelected(), 1);
    EXPECT_EQ(StripPlays(kStripTestGet), 1);
    EXPECT_EQ(StripPlays(kStripTestInsert), 0);
}

}  // namespace
