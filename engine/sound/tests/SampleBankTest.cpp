#include "engine/core/Exception.h"
#include "engine/sound/SampleBank.h"
#include "engine/core/FileManager.h"
#include "tests/support/TempDir.h"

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

namespace {

TEST(SampleBank, LoadFileReadsTheBankOrThrowsForAMissingOne) {
    TestSupport::CTempDir dir;
    dir.Write("xml/sound.xml", "<banks><music id=\"menu\"/></banks>");
    CFileManager& files = CFileManager::GetInstance();
    files.Reset();
    files.SetLooseFiles(true);
    files.GetFolders().push_back(dir.Path().c_str());
    Engine::Sound::CSampleBankList list;
    Engine::Sound::CSampleBank::LoadFile("xml/sound.xml", list, false);
    EXPECT_STREQ(list.GetBankFile().CStr(), "xml/sound.xml");
    Engine::Sound::CSampleBank::LoadFile("xml/sound.xml", list, true);
    EXPECT_EQ(list.GetLoadCount(), 2);
    try {
        Engine::Sound::CSampleBank::LoadFile("xml/missing.xml", list, false);
        ADD_FAILURE() << "no exception";
    } catch (const Engine::CException& e) {
        EXPECT_STREQ(e.GetMessage().CStr(), "CFileManager::CFile::Open(...) : FAILED : Can't open file 'xml/missing.xml'");
    }
    files.Reset();
}

}  // namespace

