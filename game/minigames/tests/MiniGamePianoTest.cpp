#include "game/minigames/MiniGamePiano.h"
#include "game/minigames/tests/MiniGameSequenceFixture.h"

#include "engine/scene/Tween.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::string PianoSound(int nKey)
{
    return "chapter2/location_quillmere_hall/minigame_piano_sound_" + std::to_string(nKey + 1);
}

// Keys of 50 x 200 at x = 100, 160 and 220 (k1 with a triangular region over its upper left half), k3 at x = 250
// over the right part of k2, a plain object; each key's press sub-scene lasts a second.
std::vector<uint8_t> PianoPlace()
{
    TestSupport::CPlaceBuilder place;
    place.Layer("bg");
    place.Object("workspace").Sprite(0).Size(924.0f, 600.0f);
    const float xs[] = {100.0f, 160.0f, 220.0f, 250.0f};
    for (int i = 0; i < 4; ++i) {
        place.Object(("k" + std::to_string(i)).c_str()).Sprite(0).At(xs[i], 100.0f).Size(50.0f, 200.0f);
        place.Bool("Tap", true);
        if (i == 1)
            place.Mask({{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}});
        if (i == 0)
            place.Object("lid").Sprite(0).At(100.0f, 20.0f).Size(300.0f, 40.0f).Bool("Tap", false);
    }
    for (int i = 0; i < 4; ++i)
        place.SubScene(("k" + std::to_string(i)).c_str(), 5.0);
    return place.Bytes();
}

class PianoGame : public ::testing::Test, public CSequenceGameHarness {
protected:
    CMiniGamePiano& StartPiano(const std::vector<int32_t>& tune)
    {
        std::vector<std::pair<std::string, std::string>> settings = {
            {"sequence_note_num", std::to_string(tune.size())}};
        for (size_t i = 0; i < tune.size(); ++i)
            settings.emplace_back("sequence_note" + std::to_string(i), std::to_string(tune[i]));
        OpenSequenceGame("CMiniGamePiano", PianoPlace(), {PianoSound(0), PianoSound(1), PianoSound(2), PianoSound(3)},
                         settings);
        return StartSequenceGame<CMiniGamePiano>();
    }
    void PressKey(int nKey) { PressAt(110.0f + 60.0f * static_cast<float>(nKey), 150.0f); }
    int Sounded(int nKey) { return Plays("CMiniGamePiano", PianoSound(nKey).c_str()); }
};

TEST_F(PianoGame, TheTuneWinsAndAWrongNoteThrowsThePlayedNotesAway)
{
    CMiniGamePiano& game = StartPiano({2, 0, 1});
    FadeInGame();
    ASSERT_EQ(game.GetKeys().size(), 4u);
    // 2 then 1: wrong; a following 0 is no new start either, as the tune starts with 2.
    PressKey(2);
    EXPECT_EQ(game.GetPlayed(), std::vector<int32_t>{2});
    PressKey(1);
    EXPECT_TRUE(game.GetPlayed().empty());
    PressKey(0);
    EXPECT_TRUE(game.GetPlayed().empty());
    EXPECT_EQ(Sounded(0), 1);
    EXPECT_FALSE(game.IsWon());

    PressKey(2);
    PressKey(0);
    PressKey(1);
    EXPECT_TRUE(game.IsWon());
    EXPECT_EQ(Sounded(2), 2);
    // The press animations still run out after the win; clicks are ignored.
    StepGame(20);
    PressKey(2);
    EXPECT_EQ(Sounded(2), 2);
    for (const auto& pKey : game.GetKeys())
        EXPECT_FALSE(pKey->IsPressing());
}

TEST_F(PianoGame, OverlappingKeysPlayTheFirstAndARegionKeyOnlyInsideItsOutline)
{
    CMiniGamePiano& game = StartPiano({3});
    FadeInGame();
    // Over k2 and k3: k2, the first in layer order.
    PressAt(260.0f, 150.0f);
    EXPECT_EQ(Sounded(2), 1);
    EXPECT_EQ(Sounded(3), 0);
    EXPECT_TRUE(game.GetKeys()[2]->IsPressing());
    EXPECT_FALSE(game.GetKeys()[3]->IsPressing());
    // Inside k1's rectangle but outside its triangle, then inside it.
    PressAt(205.0f, 290.0f);
    EXPECT_EQ(Sounded(1), 0);
    PressAt(165.0f, 110.0f);
    EXPECT_EQ(Sounded(1), 1);
    // The lid is no key.
    PressAt(300.0f, 30.0f);
    EXPECT_EQ(Sounded(0) + Sounded(1) + Sounded(2) + Sounded(3), 2);
}

TEST_F(PianoGame, AKeyPressedDuringItsAnimationAddsItsNoteWithoutRestartingIt)
{
    CMiniGamePiano& game = StartPiano({2, 2, 2, 0});
    FadeInGame();
    // The note lasts a step and a half of the game's clock.
    SetLength("CMiniGamePiano", PianoSound(2).c_str(), 1.5 * kStep);
    PressKey(2);
    Engine::CTweenFloatAccelDecel* pTween = game.GetKeys()[2]->GetPressTween().Get();
    ASSERT_NE(pTween, nullptr);
    // A note that still sounds on the game's clock is not started again, whatever the sound device says; one that
    // has ended is, even while the device still plays it.
    SetPlaying("CMiniGamePiano", PianoSound(2).c_str(), false);
    PressKey(2);
    EXPECT_EQ(Sounded(2), 1);
    SetPlaying("CMiniGamePiano", PianoSound(2).c_str(), true);
    PressKey(2);
    EXPECT_EQ(Sounded(2), 2);
    EXPECT_EQ(game.GetPlayed(), (std::vector<int32_t>{2, 2, 2}));
    EXPECT_EQ(game.GetKeys()[2]->GetPressTween().Get(), pTween);
    // The press sub-scene follows the tween.
    StepGame();
    EXPECT_DOUBLE_EQ(game.GetPlace()->GetScene()->GetTime().dTime, pTween->GetValue());
}

TEST_F(PianoGame, AnEmptyTuneCompletesAtOnceAndTheMusicIsKeptUntilTheGameCloses)
{
    CMiniGamePiano& game = StartPiano({});
    EXPECT_TRUE(game.KeepsMusic());
    StepGame();
    EXPECT_TRUE(game.IsWon());
    game.CloseDialogs();
    EXPECT_FALSE(game.KeepsMusic());
}

}  // namespace
