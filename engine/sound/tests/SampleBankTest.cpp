#include "engine/core/Exception.h"
#include "engine/sound/SampleBank.h"

#include <gtest/gtest.h>

namespace {

using Engine::CRefPtr;
using Engine::Sound::CSoundPart;

TEST(SampleBankList, PartsAreFoundByNameAndMissingOnesThrow) {
    Engine::Sound::CSampleBankList banks("ogg/", "xml/sound.xml");
    EXPECT_STREQ(banks.GetFolder().CStr(), "ogg/");
    EXPECT_STREQ(banks.GetBankFile().CStr(), "xml/sound.xml");
    CRefPtr<CSoundPart> common(new CSoundPart("common"));
    banks.AddPart(common);
    banks.AddPart(CRefPtr<CSoundPart>(new CSoundPart("menu")));
    EXPECT_EQ(banks.FindPart("common").Get(), common.Get());
    EXPECT_EQ(banks.FindPart("COMMON").Get(), common.Get());
    try {
        banks.FindPart("chapter1");
        ADD_FAILURE();
    } catch (const Engine::CException& e) {
        EXPECT_STREQ(e.GetMessage().CStr(), "Can't find sound part 'chapter1'");
    }
    CRefPtr<CSoundPart> replacement(new CSoundPart("Common"));
    banks.AddPart(replacement);
    EXPECT_EQ(banks.GetPartCount(), 2);
    EXPECT_EQ(banks.FindPart("common").Get(), replacement.Get());
    banks.Clear();
    EXPECT_EQ(banks.GetPartCount(), 0);
    EXPECT_EQ(common->GetRefCount(), 1);
    EXPECT_THROW(banks.FindPart("common"), Engine::CException);
}

TEST(MusicChannel, ProgressIsThePlayedFraction) {
    Engine::Sound::CMusicChannel channel;
    EXPECT_EQ(channel.GetProgress(), 0.0);
    channel.SetStream(250, 1000);
    EXPECT_DOUBLE_EQ(channel.GetProgress(), 0.25);
    channel.SetStream(10, 0);
    EXPECT_EQ(channel.GetProgress(), 0.0);
}

}  // namespace
