/*
 * Drives the stone-pair game CMiniGameRad in a small generated world: content is written, the game
 * started, the pointer moved and clicked, and time advanced in fixed steps. CRadWorld builds the
 * place, sprites and sounds and seeds the runtime generator, so that a seed always gives the same
 * hidden arrangement. The pick tests first ask which stones share a symbol and press them by that
 * answer, not by a fixed position. Symbols and stones are read from parallel lists, where one
 * index means one place on the board.
 */
#include "game/minigames/MiniGameRad.h"
#include "game/minigames/tests/OutlineGameFixture.h"

#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

const char* const kRadPairSound = "chapter3/location_ruins/minigame_stones_pair";
const char* const kRadEndSound = "chapter3/location_ruins/minigame_stones_end_move";

// The ruins' scene: two symbols, four stones of 60 x 60 centred on (100 + 100 j, 100), each with its symbol's
// point a quarter up from its centre, an outline sprite over each stone, the lattice and a 0.5 s sub-scene
// "lattice".
struct SRadScene {
    // With 3, the stone at x = 400 gets no outline and the load fails on the short layer.
    int nStrokes = 4;
};

class CRadWorld : public COutlineGameWorld<CMiniGameRad> {
public:
    CMiniGameRad& OpenRad(uint32_t nSeed, const SRadScene& scene = SRadScene())
    {
        using Content::SPlaceObject;
        const std::string spr = "spr/chapter4/minigame_ruins.spr";
        std::vector<SPlaceObject> symbols;
        for (int i = 0; i < 2; ++i)
            symbols.push_back({"symbol" + std::to_string(i), 0, 0, 30, 30, spr, "symbol"});
        std::vector<SPlaceObject> stones;
        std::vector<SPlaceObject> strokes;
        for (int j = 0; j < 4; ++j) {
            const float x = 100.0f + 100.0f * static_cast<float>(j);
            SPlaceObject stone{"stone" + std::to_string(j), x, 100, 60, 60, spr, "stone"};
            stone.pivotX = stone.pivotY = 0.5f;
            // Control points are fractions of the stone's size. The pivot is the centre, so the
            // top edge lies at y = 100 - 30 = 70, and 0.25 * 60 = 15 more gives the 85 that the
            // arrangement test expects of the symbols.
            stone.controlPoints = {{"symbol_at", 0.5f, 0.25f}};
            stones.push_back(stone);
            if (j < scene.nStrokes) {
                SPlaceObject stroke{"stroke" + std::to_string(j), x, 100, 60, 60, spr, "stone"};
                stroke.pivotX = stroke.pivotY = 0.5f;
                strokes.push_back(stroke);
            }
        }
        const std::vector<Content::SPlaceLayer> layers = {
            {"bg", {{"clip", 0, 0, 924, 600, "", ""}, {"wall", 0, 0, 924, 600, spr, "stone"},
                    {"lattice", 0, 0, 924, 600, spr, "stone"}}},
            {"parts", symbols},
            {"Stones", stones},
            {"Stroke", strokes},
            {"Hover", {{"glow", 10, 10, 20, 20, spr, "symbol"}}}};
        Content::SMiniGameData data;
        data.className = "CMiniGameRad";
        data.placeFile = "place/chapter4/minigame_ruins.place";
        data.ownSounds = {kRadPairSound, kRadEndSound};
        // 2.5 units of the scene's five a second.
        OpenOutlineContent(data, layers, {{"lattice", 2.5}},
                           {{spr, Content::SpriteFileBytes({{"symbol", {Content::SImage(30, 30)}},
                                                            {"stone", {Content::SImage(60, 60)}}})}});
        // The seed goes in last, right before the start, because the start draws the arrangement
        // from this generator. A draw in between would shift it, and the test that repeats the
        // arrangement from the seed would fail.
        Engine::CRuntimeRandom::Seed(nSeed);
        return StartOutlineGame();
    }
    // The stones of each symbol, in stone order.
    std::map<int32_t, std::vector<int>> StonesOfSymbols() const
    {
        // Turns the arrangement round, from symbol by stone to stones by symbol: pair ids 1, 0, 1,
        // 0 give {0: [1, 3], 1: [0, 2]}. The ids start at 0, so the tests reach the two symbols
        // with at(0) and at(1).
        std::map<int32_t, std::vector<int>> stones;
        for (size_t i = 0; i < OutlineGame().GetSymbols().size(); ++i)
            stones[OutlineGame().GetSymbols()[i]->m_nPairId].push_back(static_cast<int>(i));
        return stones;
    }
    // Clicks the centre of stone j, counted from 0: stone 2 is pressed at (300, 100).
    void PressStone(int j) { ClickInGame(100.0f + 100.0f * static_cast<float>(j), 100.0f); }
};

TEST(MiniGameRadArrangement, EverySymbolLiesUnderTwoStonesAsTheSeedDecides)
{
    for (const uint32_t nSeed : {1u, 7u, 4242u, 99991u}) {
        SCOPED_TRACE(nSeed);
        Engine::CRuntimeRandom::Seed(nSeed);
        // Ten stones and five symbols test the function alone, on a larger board than the scene
        // has. Seeding again before the second call must repeat the list exactly.
        const std::vector<int32_t> first = CMiniGameRad::Arrange(10, 5);
        Engine::CRuntimeRandom::Seed(nSeed);
        EXPECT_EQ(CMiniGameRad::Arrange(10, 5), first);
        for (int32_t nSymbol = 0; nSymbol < 5; ++nSymbol)
            EXPECT_EQ(std::count(first.begin(), first.end(), nSymbol), 2);

        CRadWorld world;
        CMiniGameRad& game = world.OpenRad(nSeed);
        ASSERT_EQ(game.GetSymbols().size(), 4u);
        // Starting the game has used up numbers of the generator, so it is seeded afresh.
        // Arrange(4, 2) then has to give what the game drew for its own four stones and two
        // symbols.
        Engine::CRuntimeRandom::Seed(nSeed);
        const std::vector<int32_t> expected = CMiniGameRad::Arrange(4, 2);
        for (size_t j = 0; j < 4; ++j) {
            const CMiniGameRad::CStone& symbol = *game.GetSymbols()[j];
            const CMiniGameRad::CStone& stone = *game.GetStones()[j];
            EXPECT_EQ(symbol.m_nPairId, expected[j]);
            // The pair id also picks the place object: id 1 must show the object "symbol1",
            // whichever stone it lies under.
            EXPECT_TRUE(symbol.m_pObject->GetObject().GetName().Equals(
                ("symbol" + std::to_string(expected[j])).c_str()));
            // The symbol sits at its stone's first control point; the stone shows, the symbol not yet.
            EXPECT_FLOAT_EQ(symbol.m_position.x, 100.0f + 100.0f * static_cast<float>(j));
            EXPECT_FLOAT_EQ(symbol.m_position.y, 85.0f);
            EXPECT_FLOAT_EQ(stone.m_position.x, symbol.m_position.x);
            EXPECT_FLOAT_EQ(stone.m_position.y, 100.0f);
            EXPECT_FLOAT_EQ(stone.m_fShown, 1.0f);
            EXPECT_FLOAT_EQ(symbol.m_fShown, 0.0f);
        }
    }
}

TEST(MiniGameRadPicks, PressSequences)
{
    // Stones by their role: A1 and A2 hide one symbol, B1 and B2 the other. "wait" steps 0.25 s.
    const struct {
        const char* pWhat;
        std::vector<std::string> steps;
        uint32_t nPairs;
        // Symbols shown (above 0) at the end, by role.
        std::vector<std::string> shown;
        int nPairSounds;
    } cases[] = {
        {"an equal pair is found at the second press", {"A1", "A2"}, 1, {"A1", "A2"}, 1},
        {"a wrong pair shows fully, then fades back",
         {"A1", "B1", "wait", "wait", "wait", "wait", "wait", "wait"},
         0,
         {},
         0},
        {"a wrong pair is still up half way", {"A1", "B1", "wait"}, 0, {"A1", "B1"}, 0},
        {"a press while a wrong pair shows picks nothing", {"A1", "B1", "A2"}, 0, {"A1", "B1"}, 0},
        {"the first pick again picks nothing", {"A1", "wait", "wait", "wait", "A1", "B1"}, 0, {"A1", "B1"}, 0},
        {"a found pair's stones take no press", {"A1", "A2", "A1", "B1"}, 1, {"A1", "A2", "B1"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pWhat);
        CRadWorld world;
        CMiniGameRad& game = world.OpenRad(3);
        world.FadeInOutline();
        const std::map<int32_t, std::vector<int>> stones = world.StonesOfSymbols();
        // Seed 3 decides where the symbols lie, so the roles are looked up and the cases hold for
        // whatever arrangement comes out. Each symbol must have two stones here, or the [1] would
        // read past the end.
        const std::map<std::string, int> role = {{"A1", stones.at(0)[0]}, {"A2", stones.at(0)[1]},
                                                 {"B1", stones.at(1)[0]}, {"B2", stones.at(1)[1]}};
        for (const std::string& step : c.steps) {
            if (step == "wait")
                world.StepOutline(4);
            else
                world.PressStone(role.at(step));
        }
        // Two more steps let the last press take effect and its symbol begin to show. The check is
        // for above 0, not for 1, so a symbol that is still fading up counts as shown.
        world.StepOutline(2);
        EXPECT_EQ(game.GetPairsFound(), c.nPairs);
        for (const auto& [name, j] : role) {
            const bool bShown = std::find(c.shown.begin(), c.shown.end(), name) != c.shown.end();
            EXPECT_EQ(game.GetSymbols()[static_cast<size_t>(j)]->m_fShown > 0.0f, bShown) << name;
        }
        EXPECT_EQ(world.Plays("CMiniGameRad", kRadPairSound), c.nPairSounds);
    }
}

TEST(MiniGameRadPicks, AFoundPairsStonesFadeAndStayDark)
{
    CRadWorld world;
    CMiniGameRad& game = world.OpenRad(11);
    world.FadeInOutline();
    const std::map<int32_t, std::vector<int>> stones = world.StonesOfSymbols();
    const int a1 = stones.at(0)[0];
    const int a2 = stones.at(0)[1];
    // A reference into the running game, so the checks below read the stone's current values after
    // each group of steps.
    const CMiniGameRad::CStone& stone = *game.GetStones()[static_cast<size_t>(a1)];

    // Under the pointer a stone lights up.
    world.MouseInGame(100.0f + 100.0f * static_cast<float>(a1), 100.0f, false, false);
    // Four steps are 0.25 s, enough for the highlight to reach its full 1.
    world.StepOutline(4);
    EXPECT_FLOAT_EQ(stone.m_fHighlight, 1.0f);

    world.PressStone(a1);
    world.PressStone(a2);
    world.StepOutline();
    EXPECT_EQ(game.GetPairsFound(), 1u);
    // The stones wait 0.15 s, then fade over 0.5 s; the pointer lights them no more.
    world.MouseInGame(100.0f + 100.0f * static_cast<float>(a1), 100.0f, false, false);
    world.StepOutline(2);
    EXPECT_FLOAT_EQ(stone.m_fShown, 1.0f);
    // Eleven steps of 1/16 s are 0.6875 s, longer than wait and fade together (0.65 s), so both
    // stones are dark by now.
    world.StepOutline(11);
    EXPECT_FLOAT_EQ(stone.m_fShown, 0.0f);
    EXPECT_FLOAT_EQ(game.GetStones()[static_cast<size_t>(a2)]->m_fShown, 0.0f);
    // The pointer still rests on the stone that was fully lit before, so the highlight has to go
    // out because the pair is found, not because the pointer left.
    EXPECT_FLOAT_EQ(stone.m_fHighlight, 0.0f);
    EXPECT_FALSE(game.GetSymbols()[static_cast<size_t>(a1)]->m_bOpen);
    // One of two pairs is found, so the lattice must not have started.
    EXPECT_FALSE(game.GetLatticeTween());
}

TEST(MiniGameRadPicks, TheLastPairPlaysTheLatticeAndThenCompletes)
{
    CRadWorld world;
    CMiniGameRad& game = world.OpenRad(23);
    world.FadeInOutline();
    const std::map<int32_t, std::vector<int>> stones = world.StonesOfSymbols();
    // The second pair is pressed with no wait after the first: a found pair, unlike a wrong one,
    // does not hold up the next pick.
    for (const auto& [nSymbol, pair] : stones) {
        world.PressStone(pair[0]);
        world.PressStone(pair[1]);
    }
    world.StepOutline();
    ASSERT_EQ(game.GetPairsFound(), 2u);
    // Finding the last pair starts the lattice and its sound, but the win is held back until the
    // sub-scene is over.
    ASSERT_TRUE(game.GetLatticeTween());
    EXPECT_EQ(world.Plays("CMiniGameRad", kRadEndSound), 1);
    EXPECT_FALSE(game.IsWon());
    // The sub-scene runs 0.5 s; the game completes when it has ended.
    world.StepOutline(7);
    EXPECT_FALSE(game.IsWon());
    world.StepOutline(3);
    EXPECT_TRUE(game.IsWon());
    EXPECT_FALSE(game.GetLatticeTween());
    // Counted a second time to show that completing the game does not play the end sound again.
    EXPECT_EQ(world.Plays("CMiniGameRad", kRadEndSound), 1);
}

TEST(MiniGameRadContent, AShortOutlineLayerIsRefused)
{
    CRadWorld world;
    SRadScene scene;
    scene.nStrokes = 3;
    // The scene is opened inside the lambda, since the error comes out of the start that OpenRad
    // makes. Four stones need four outlines.
    EXPECT_EQ(TestSupport::ErrorOf([&] { world.OpenRad(1, scene); }),
              "CMiniGameRad::Load(...) : FAILED : Layer 'Stroke' holds 3 objects, 4 needed");
}

}  // namespace
