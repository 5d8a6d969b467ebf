/*
 * Checks the spirit board, where a piece is moved over symbols and letting the button go enters
 * the symbol beneath it. The place is built in memory and the wanted order of symbols goes in
 * through settings, after which the harness steps the game and releases the button at chosen
 * points. An entered symbol lights up over time, and the judgement of a wrong one waits for that
 * light, so the number of steps between drops and checks matters.
 */
#include "game/minigames/MiniGameSpiritBoard.h"
#include "game/minigames/tests/MiniGameSequenceFixture.h"

#include "engine/scene/Tween.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kSpiritCorrect = "chapter2/location_library/minigame_spiritic_board_correct";
const char* const kSpiritIncorrect = "chapter2/location_library/minigame_spiritic_board_incorrect";

// Symbols of 40 x 40: s0 at (100, 100), s1 at (200, 100), s2 at (300, 100) and s3 at (305, 100) over s2; a plain
// object between them; the piece 60 x 60 whose window of 40 x 40 sits 10 in from its corner, so that the window's
// centre is the pointer.
std::vector<uint8_t> SpiritBoardPlace(bool bWindow = true)
{
    TestSupport::CPlaceBuilder place;
    place.Layer("bg");
    place.Object("workspace").Sprite(0).Size(924.0f, 600.0f);
    place.Object("clip").Sprite(0).Size(924.0f, 600.0f);
    const float xs[] = {100.0f, 200.0f, 300.0f, 305.0f};
    for (int i = 0; i < 4; ++i) {
        place.Object(("s" + std::to_string(i)).c_str()).Sprite(0).At(xs[i], 100.0f).Size(40.0f, 40.0f);
        // The flag goes to the object added last, so it must follow its Object call. "plain"
        // carries it as false and stands between s1 and s2 in the layer: it must not be counted,
        // or s2 would no longer have index 2.
        place.Bool("Symbol", true);
        if (i == 1)
            place.Object("plain").Sprite(0).At(150.0f, 100.0f).Size(40.0f, 40.0f).Bool("Symbol", false);
    }
    place.Object("cursor").Sprite(0).Size(60.0f, 60.0f);
    if (bWindow)
        place.Object("cursor_rect").Sprite(0).At(10.0f, 10.0f).Size(40.0f, 40.0f);
    return place.Bytes();
}

class SpiritBoardGame : public ::testing::Test, public CSequenceGameHarness {
protected:
    CMiniGameSpiritBoard& StartBoard(const std::vector<int32_t>& sequence)
    {
        // The sequence {2, 0, 1} becomes symbol_num = 3, symbol0 = 2, symbol1 = 0 and symbol2 = 1;
        // the harness puts the game's prefix before each name.
        std::vector<std::pair<std::string, std::string>> settings = {
            {"symbol_num", std::to_string(sequence.size())}};
        for (size_t i = 0; i < sequence.size(); ++i)
            settings.emplace_back("symbol" + std::to_string(i), std::to_string(sequence[i]));
        OpenSequenceGame("CMiniGameSpiritBoard", SpiritBoardPlace(), {kSpiritCorrect, kSpiritIncorrect}, settings);
        return StartSequenceGame<CMiniGameSpiritBoard>();
    }
    // The piece moves to the point, then the button comes up there.
    void DropAt(float x, float y)
    {
        PointAt(x, y);
        // This step brings the piece to the point before the button comes up. With the step inside
        // ReleaseAt, one drop takes two steps.
        StepGame();
        ReleaseAt(x, y);
    }
    // Aims at a symbol's centre and fits 0 to 2, where symbol 2 gives x = 320. It does not fit s3,
    // whose centre is at 325.
    void DropOn(int nSymbol) { DropAt(120.0f + 100.0f * static_cast<float>(nSymbol), 120.0f); }
    int Correct() { return Plays("CMiniGameSpiritBoard", kSpiritCorrect); }
    int Incorrect() { return Plays("CMiniGameSpiritBoard", kSpiritIncorrect); }
};

TEST_F(SpiritBoardGame, TheSequenceLightsItsSymbolsAndCompletes)
{
    CMiniGameSpiritBoard& game = StartBoard({2, 0, 1});
    FadeInGame();
    ASSERT_EQ(game.GetSymbols().size(), 4u);
    DropOn(2);
    EXPECT_EQ(game.GetEntered(), std::vector<int32_t>{2});
    ASSERT_TRUE(game.GetSymbols()[2]->GetTween());
    EXPECT_EQ(Correct(), 1);
    // Lit in a tenth of a second.
    StepGame(2);
    EXPECT_FLOAT_EQ(game.GetSymbols()[2]->GetLight(), 1.0f);
    EXPECT_FALSE(game.GetSymbols()[2]->GetTween());
    DropOn(0);
    DropOn(1);
    EXPECT_EQ(Correct(), 3);
    EXPECT_FALSE(game.IsWon());
    // The last symbol has to finish lighting before the game counts as won, so the win is not
    // there right after the drop.
    StepGame(3);
    EXPECT_TRUE(game.IsWon());
    EXPECT_EQ(Incorrect(), 0);
}

TEST_F(SpiritBoardGame, AWrongSymbolIsResetOnceItsLightHasComeUpAndGoesDarkLater)
{
    CMiniGameSpiritBoard& game = StartBoard({2, 0, 1});
    FadeInGame();
    DropOn(2);
    DropOn(1);
    EXPECT_EQ(Correct(), 1);
    // Still lighting: no check yet.
    EXPECT_EQ(game.GetEntered(), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(Incorrect(), 0);
    StepGame(2);
    // The whole entry is cleared, the correct 2 along with the wrong 1, so the player starts over.
    EXPECT_TRUE(game.GetEntered().empty());
    EXPECT_EQ(Incorrect(), 1);
    EXPECT_FLOAT_EQ(game.GetSymbols()[1]->GetLight(), 1.0f);
    // Dark half a second later, over a tenth.
    StepGame(7);
    EXPECT_FLOAT_EQ(game.GetSymbols()[1]->GetLight(), 1.0f);
    StepGame(3);
    EXPECT_FLOAT_EQ(game.GetSymbols()[1]->GetLight(), 0.0f);
    EXPECT_FLOAT_EQ(game.GetSymbols()[2]->GetLight(), 0.0f);
    EXPECT_FALSE(game.IsWon());
}

TEST_F(SpiritBoardGame, TheFirstSymbolWithinReachIsTakenNotTheNearest)
{
    CMiniGameSpiritBoard& game = StartBoard({2, 0, 1});
    FadeInGame();
    // s2's centre (320, 120) lies 4 away, s3's (325, 120) 1 away.
    DropAt(324.0f, 120.0f);
    EXPECT_EQ(game.GetEntered(), std::vector<int32_t>{2});
    StepGame(2);
    // 15 or more from every centre, or outside every symbol: nothing.
    const std::pair<float, float> misses[] = {{135.0f, 120.0f}, {600.0f, 400.0f}};
    for (const auto& [x, y] : misses) {
        DropAt(x, y);
        EXPECT_EQ(game.GetEntered(), std::vector<int32_t>{2}) << x;
    }
    // Within 15 of s0's centre.
    DropAt(134.0f, 120.0f);
    EXPECT_EQ(game.GetEntered(), (std::vector<int32_t>{2, 0}));
}

TEST_F(SpiritBoardGame, AnEmptySequenceCompletesAtTheFirstStep)
{
    CMiniGameSpiritBoard& game = StartBoard({});
    // There is no fade in before this step: with nothing to enter, the game is won while it is
    // still fading in.
    StepGame();
    EXPECT_TRUE(game.IsWon());
    for (const auto& pSymbol : game.GetSymbols())
        EXPECT_FALSE(pSymbol->GetTween());
}

TEST_F(SpiritBoardGame, AMissingPieceWindowFailsToLoad)
{
    // Opening the content stays outside the lambda, so the expected error can come from the start
    // alone.
    OpenSequenceGame("CMiniGameSpiritBoard", SpiritBoardPlace(false), {}, {{"symbol_num", "0"}});
    EXPECT_EQ(TestSupport::ErrorOf([&] { StartSequenceGame<CMiniGameSpiritBoard>(); }),
              "Can't find object 'cursor_rect' in place layer 'bg' in place file "
              "'place/chapter1/sequence_game.place'");
}

}  // namespace
