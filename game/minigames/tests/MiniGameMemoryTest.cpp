/*
 * Checks the lamp-and-cord memory game: how it builds its note sequences, which content it
 * refuses, and one full play from the first playback to the win. MemoryPlace makes the scene and
 * MemoryType or MemoryNotes the settings; a harness opens the game on both, and stepping it leads
 * from the start through playback to the player's turn. A finished sequence or a wrong pull goes
 * through a pause and back to the start, while the last sequence ends in the explosion. Lamps
 * count from 0 in the game, but scene objects and note sounds count from 1.
 */
#include "game/minigames/MiniGameMemory.h"
#include "game/minigames/MiniGameRandom.h"
#include "game/minigames/tests/MiniGameSequenceFixture.h"

#include "engine/core/Random.h"
#include "engine/scene/Tween.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kMemoryExplode = "chapter4/location_taverna/minigame_bottles_explode";

// Lamp 2 plays the sound that ends in 3.
std::string MemoryNote(int nLamp)
{
    return "chapter4/location_taverna/minigame_bottles_sound_" + std::to_string(nLamp + 1);
}

// Cords of 40 x 100 at x = 100, 200, ... and y = 300 with their lamps, lights, strokes and flashes; each cord's
// sub-scene lasts half a second, "boomzzz" two seconds.
std::vector<uint8_t> MemoryPlace(int nLamps, bool bFinalScene = true)
{
    TestSupport::CPlaceBuilder place;
    place.Layer("bg");
    place.Object("workspace").Sprite(0).Size(924.0f, 600.0f);
    place.Object("clip").Sprite(0).Size(924.0f, 600.0f);
    const auto x = [](int n) { return 100.0f * static_cast<float>(n); };
    place.Layer("Objects");
    for (int n = 1; n <= nLamps; ++n)
        place.Object(("pull" + std::to_string(n)).c_str()).Sprite(0).At(x(n), 300.0f).Size(40.0f, 100.0f);
    // The %d takes the same number from 1 that names the pull, so the lamp, light, stroke and
    // flashes of one cord share its x.
    const std::pair<const char*, const char*> layers[] = {{"Lamp", "lamp%d"},
                                                          {"Lamp_light", "lamp%d"},
                                                          {"stroke", "cord%d"},
                                                          {"stroke_green", "cord%d_stroke_green"},
                                                          {"stroke_red", "cord%d_stroke_red"}};
    for (const auto& [pLayer, pFormat] : layers) {
        place.Layer(pLayer);
        for (int n = 1; n <= nLamps; ++n)
            place.Object(Engine::CString::Format(pFormat, n).CStr()).Sprite(0).At(x(n), 100.0f).Size(40.0f, 40.0f);
    }
    // The number given counts fifths of a second: 2.5 makes the half second of a cord, and 10.0
    // the two seconds of "boomzzz".
    for (int n = 1; n <= nLamps; ++n)
        place.SubScene(("cord" + std::to_string(n)).c_str(), 2.5);
    if (bFinalScene)
        place.SubScene("boomzzz", 10.0);
    return place.Bytes();
}

using MemorySettings = std::vector<std::pair<std::string, std::string>>;

// Nothing is checked here, so the failure cases can pass type 3 or a count of zero through to the
// game.
MemorySettings MemoryType(int nType, int nIterations, int nFirstCount)
{
    return {{"sequence_play_speed", "0.25"},
            {"iterations", std::to_string(nIterations)},
            {"first_items_to_find_count", std::to_string(nFirstCount)},
            {"sequence_type", std::to_string(nType)}};
}

// Type 2 with the sequences' notes.
MemorySettings MemoryNotes(const std::vector<std::vector<int>>& sequences)
{
    // The list {{3, 1}, {0, 2, 2}} gives iterations 2, sequence0_note_num 2, sequence0_note0 3,
    // sequence0_note1 1 and so on. An empty inner list writes a note_num of 0 and no notes, which
    // the game refuses. The first count of 1 has no bearing on the lengths of these sequences.
    MemorySettings settings = MemoryType(2, static_cast<int>(sequences.size()), 1);
    for (size_t s = 0; s < sequences.size(); ++s) {
        settings.emplace_back("sequence" + std::to_string(s) + "_note_num", std::to_string(sequences[s].size()));
        for (size_t j = 0; j < sequences[s].size(); ++j)
            settings.emplace_back("sequence" + std::to_string(s) + "_note" + std::to_string(j),
                                  std::to_string(sequences[s][j]));
    }
    return settings;
}

std::vector<std::string> MemorySounds()
{
    return {MemoryNote(0), MemoryNote(1), MemoryNote(2), MemoryNote(3), kMemoryExplode};
}

std::vector<std::vector<int32_t>> MemorySequencesOf(const CMiniGameMemory& game)
{
    std::vector<std::vector<int32_t>> notes;
    for (const auto& pSequence : game.GetSequences())
        notes.push_back(pSequence->m_notes);
    return notes;
}

class MemoryGame : public ::testing::Test, public CSequenceGameHarness {
protected:
    CMiniGameMemory& StartMemory(const MemorySettings& settings, int nLamps = 4)
    {
        OpenSequenceGame("CMiniGameMemory", MemoryPlace(nLamps), MemorySounds(), settings);
        CMiniGameMemory& game = StartSequenceGame<CMiniGameMemory>();
        FadeInGame();
        return game;
    }
    // Steps until the condition holds; false after the limit.
    bool StepUntil(const std::function<bool()>& done, int nLimit = 200)
    {
        // The condition is tested before each step, so one that already holds costs no step, and
        // it is tested once more after the last.
        for (int i = 0; i < nLimit && !done(); ++i)
            StepGame();
        return done();
    }
    // Lamp 0's cord covers x 100 to 140 and y 300 to 400, so (120, 350) is its middle; lamp 2 is
    // pulled at (320, 350).
    void PullCord(int nLamp) { PressAt(120.0f + 100.0f * static_cast<float>(nLamp), 350.0f); }
    int Noted(int nLamp) { return Plays("CMiniGameMemory", MemoryNote(nLamp).c_str()); }
};

TEST_F(MemoryGame, SequenceTypesBuildTheirNotes)
{
    // Type 0: one list; each sequence is the one before and one more note.
    SeedMiniGameRandom(21);
    // A second generator with the same seed foretells the game's draws: each note is the next
    // number modulo the four lamps. This holds as long as the game draws nothing else from its
    // generator before the notes.
    Engine::CRandom same(21);
    {
        CSequenceGameHarness world;
        world.OpenSequenceGame("CMiniGameMemory", MemoryPlace(4), MemorySounds(), MemoryType(0, 3, 2));
        const auto notes = MemorySequencesOf(world.StartSequenceGame<CMiniGameMemory>());
        ASSERT_EQ(notes.size(), 3u);
        std::vector<int32_t> list;
        // With a first count of 2 and three sequences the lengths are 2, 3 and 4, so the
        // comparison reaches the first four of these nine draws.
        for (int i = 0; i < 9; ++i)
            list.push_back(static_cast<int32_t>(same.Next() % 4));
        for (size_t s = 0; s < 3; ++s)
            EXPECT_EQ(notes[s], std::vector<int32_t>(list.begin(), list.begin() + 2 + static_cast<long>(s)));
    }
    // Type 1: new notes for each sequence, drawn in order.
    SeedMiniGameRandom(22);
    // Here no draw is used twice: 2 + 3 + 4 = 9 numbers are taken, in sequence order.
    Engine::CRandom fresh(22);
    {
        CSequenceGameHarness world;
        world.OpenSequenceGame("CMiniGameMemory", MemoryPlace(4), MemorySounds(), MemoryType(1, 3, 2));
        const auto notes = MemorySequencesOf(world.StartSequenceGame<CMiniGameMemory>());
        ASSERT_EQ(notes.size(), 3u);
        for (size_t s = 0; s < 3; ++s) {
            std::vector<int32_t> expected;
            for (size_t i = 0; i < 2 + s; ++i)
                expected.push_back(static_cast<int32_t>(fresh.Next() % 4));
            EXPECT_EQ(notes[s], expected);
        }
    }
    // Type 2: as the settings give them; a single lamp gives only lamp 0.
    {
        CSequenceGameHarness world;
        world.OpenSequenceGame("CMiniGameMemory", MemoryPlace(4), MemorySounds(), MemoryNotes({{3, 1}, {0, 2, 2}}));
        EXPECT_EQ(MemorySequencesOf(world.StartSequenceGame<CMiniGameMemory>()),
                  (std::vector<std::vector<int32_t>>{{3, 1}, {0, 2, 2}}));
    }
    {
        CSequenceGameHarness world;
        world.OpenSequenceGame("CMiniGameMemory", MemoryPlace(1), MemorySounds(), MemoryType(1, 2, 2));
        EXPECT_EQ(MemorySequencesOf(world.StartSequenceGame<CMiniGameMemory>()),
                  (std::vector<std::vector<int32_t>>{{0, 0}, {0, 0, 0}}));
    }
}

TEST_F(MemoryGame, ContentThatCannotBePlayedFailsToLoad)
{
    // Note 4 is refused because four lamps are numbered 0 to 3. The empty sequence fails with the
    // same message as zero iterations or a first length of zero.
    const struct {
        int nLamps;
        bool bFinalScene;
        MemorySettings settings;
        const char* pError;
    } cases[] = {
        {0, true, MemoryType(0, 3, 2), "CMiniGameMemory::Load(...) : FAILED : Layer 'Objects' is empty"},
        {4, true, MemoryType(3, 3, 2), "CMiniGameMemory::Load(...) : FAILED : Invalid sequences"},
        {4, true, MemoryType(0, 0, 2), "CMiniGameMemory::Load(...) : FAILED : Invalid sequences"},
        {4, true, MemoryType(1, 2, 0), "CMiniGameMemory::Load(...) : FAILED : Invalid sequences"},
        {4, true, MemoryNotes({{1, 4}}), "CMiniGameMemory::Load(...) : FAILED : Invalid sequences"},
        {4, true, MemoryNotes({{}}), "CMiniGameMemory::Load(...) : FAILED : Invalid sequences"},
        {4, false, MemoryType(0, 3, 2), "Can't find child 'boomzzz' in place group object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pError);
        CSequenceGameHarness world;
        world.OpenSequenceGame("CMiniGameMemory", MemoryPlace(c.nLamps, c.bFinalScene), MemorySounds(), c.settings);
        EXPECT_EQ(TestSupport::ErrorOf([&] { world.StartSequenceGame<CMiniGameMemory>(); }), c.pError);
    }
}

TEST_F(MemoryGame, ThePlayerRepeatsEachSequenceAndTheLastEndsInTheExplosion)
{
    CMiniGameMemory& game = StartMemory(MemoryNotes({{2, 0}, {2, 0, 3}}));
    EXPECT_TRUE(game.KeepsMusic());
    // Hovering a cord while the sequence plays lights nothing.
    PointAt(220.0f, 350.0f);
    StepGame();
    ASSERT_EQ(game.GetStep(), CMiniGameMemory::STEP_PLAYBACK);
    // The first note sounds once its lamp is fully lit: a play speed of delay and one of rising light.
    StepGame(6);
    EXPECT_EQ(Noted(2), 0);
    StepGame(2);
    EXPECT_EQ(Noted(2), 1);
    EXPECT_FLOAT_EQ(game.GetLamps()[2]->m_fLight, 1.0f);
    ASSERT_TRUE(StepUntil([&] { return game.GetStep() == CMiniGameMemory::STEP_PLAYER; }));
    EXPECT_EQ(Noted(0), 1);
    EXPECT_FLOAT_EQ(game.GetLamps()[1]->m_fGlow, 0.0f);
    // Now the hovered cord glows.
    StepGame(3);
    EXPECT_FLOAT_EQ(game.GetLamps()[1]->m_fGlow, 1.0f);

    // A right pull: its note, a green flash and the cord's sub-scene; the same cord cannot be pulled again meanwhile.
    PullCord(2);
    EXPECT_EQ(Noted(2), 2);
    EXPECT_TRUE(game.GetLamps()[2]->m_bGreenFlash);
    EXPECT_TRUE(game.GetLamps()[2]->m_pCordTween);
    // The next note is lamp 0, so a counted second pull of lamp 2 would be a mistake and would
    // reset the position. The position of 1 below shows that the pull was ignored.
    PullCord(2);
    EXPECT_EQ(Noted(2), 2);
    EXPECT_EQ(game.GetSequences()[0]->m_nPosition, 1);

    // A wrong pull: a red flash, and the same sequence again from its start after a second.
    PullCord(3);
    EXPECT_TRUE(game.GetLamps()[3]->m_bRedFlash);
    EXPECT_EQ(game.GetStep(), CMiniGameMemory::STEP_PAUSE);
    // The position goes back at once, before the pause has run out, and the expected note is again
    // the first of the sequence, lamp 2.
    EXPECT_EQ(game.GetSequences()[0]->m_nPosition, 0);
    EXPECT_EQ(game.GetSequences()[0]->m_nExpected, 2);
    StepGame(16);
    EXPECT_EQ(game.GetStep(), CMiniGameMemory::STEP_PAUSE);
    StepGame();
    EXPECT_EQ(game.GetStep(), CMiniGameMemory::STEP_START);
    StepGame();
    EXPECT_EQ(game.GetStep(), CMiniGameMemory::STEP_PLAYBACK);
    EXPECT_EQ(game.GetCurrentSequence(), 0);

    // A failed assertion in here leaves the lambda only, and the test goes on after the call. The
    // wait for the cord's tween is needed because a pull on a cord still in motion is ignored.
    const auto repeat = [&](const std::vector<int>& cords) {
        ASSERT_TRUE(StepUntil([&] { return game.GetStep() == CMiniGameMemory::STEP_PLAYER; }));
        for (int nCord : cords) {
            ASSERT_TRUE(StepUntil([&] { return !game.GetLamps()[static_cast<size_t>(nCord)]->m_pCordTween; }));
            PullCord(nCord);
        }
    };
    repeat({2, 0});
    EXPECT_EQ(game.GetCurrentSequence(), 1);
    EXPECT_EQ(game.GetStep(), CMiniGameMemory::STEP_PAUSE);
    repeat({2, 0, 3});
    EXPECT_EQ(game.GetStep(), CMiniGameMemory::STEP_FINAL);
    EXPECT_EQ(Plays("CMiniGameMemory", kMemoryExplode), 1);
    EXPECT_FALSE(game.IsWon());
    // "boomzzz" plays two seconds, then the game is won.
    StepGame(30);
    // Thirty steps fall short of the two seconds; at most five more must bring the win.
    EXPECT_FALSE(game.IsWon());
    ASSERT_TRUE(StepUntil([&] { return game.IsWon(); }, 5));
    EXPECT_EQ(game.GetStep(), CMiniGameMemory::STEP_DONE);
    // Closing drops the lamps and stops the game from keeping the music, while the game object
    // itself can still be asked.
    game.CloseDialogs();
    EXPECT_TRUE(game.GetLamps().empty());
    EXPECT_FALSE(game.KeepsMusic());
}

}  // namespace
