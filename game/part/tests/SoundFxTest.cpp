// Sound effects of the game part: the current location's bank first, then the chapter's; never the state's own.

#include "game/part/PartGame.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScriptedMusicBank.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

class SoundFxTest : public ::testing::Test {
protected:
    // The names tell the banks apart: "door" is in both the location's and the chapter's, "steps"
    // and "bell" in one each, and "gong" only in the game's.
    SoundFxTest()
        : m_bank({{"chapter1_location1", {"door", "steps"}, {}},
                  {"chapter1", {"door", "bell"}, {}},
                  {"game", {"gong"}, {}}}) {
        m_pGame->GetResources().SetLocationBank(m_bank.Open("chapter1_location1"));
        m_pGame->GetResources().SetChapterBank(m_bank.Open("chapter1"));
        // The game's bank is held as the music channel, out of the effect lookup's reach.
        m_pGame->SetMusicChannel(Engine::CRefPtr<Engine::CReferenced>(m_bank.Open("game").Get()));
    }

    TestSupport::CLogCapture m_log;
    // Declared before the part, so it is destroyed after the part that holds banks opened from it.
    TestSupport::CScriptedMusicBank m_bank;
    Engine::CRefPtr<CPartGame> m_pGame{new CPartGame(nullptr, 0)};
};

TEST_F(SoundFxTest, TheLocationBankComesFirstThenTheChapterBank) {
    m_pGame->PlaySoundFX("door");
    m_pGame->PlaySoundFX("steps");
    m_pGame->PlaySoundFX("bell");
    EXPECT_EQ(m_bank.Calls(), (Calls{"fx chapter1_location1:door", "fx chapter1_location1:steps", "fx chapter1:bell"}));

    // Before the first location change only the chapter's bank is there.
    m_bank.ClearCalls();
    m_pGame->GetResources().SetLocationBank(nullptr);
    // The same name that went to the location's bank above now falls through to the chapter's.
    m_pGame->PlaySoundFX("door");
    EXPECT_EQ(m_bank.Calls(), Calls{"fx chapter1:door"});
}

TEST_F(SoundFxTest, AnEffectNeitherBankHoldsIsLoggedAndThrownEvenWhenTheGameBankHasIt) {
    // "gong" would be found if the lookup went on to the game's bank; "rain" is in no bank. Both
    // must fail alike.
    for (const char* pName : {"gong", "rain"}) {
        EXPECT_EQ(TestSupport::ErrorOf([&] { m_pGame->PlaySoundFX(pName); }),
                  std::string("Sound FX not found : ") + pName);
        EXPECT_TRUE(m_log.HasLine(std::string("Sound FX not found : ") + pName));
    }
    // No bank was asked to play anything, not even the one that has "gong".
    EXPECT_EQ(m_bank.Calls(), Calls{});
}

}  // namespace
