/*
 * Checks how bank text becomes parts and entries, and how those become samples of the driver.
 * Loading validates names, files, channel counts and silences; creating the samples of a held part
 * then turns each entry into a list of delays and files, which the recording samples log as calls.
 * Reloading and clearing are tested with a handle still held, since a handle can outlive the
 * contents it was opened on. The value lists used for delays, volumes and pans are tested alone,
 * without a bank.
 */
#include "engine/core/Exception.h"
#include "engine/sound/tests/SampleBankFixture.h"
#include "tests/support/LogCapture.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using Engine::Sound::CRandomValueList;
using Engine::Sound::CSampleBank;
using Engine::Sound::CSampleBankPart;
using Pairs = std::vector<std::pair<float, float>>;
using Strings = std::vector<std::string>;

// Wraps the parts in the elements the loader looks for. Root attributes need a leading space, as
// they follow the tag name directly.
std::string Bank(const std::string& parts, const std::string& rootAttributes = "") {
    return "<sounds" + rootAttributes + "><parts>" + parts + "</parts></sounds>";
}

using SampleBank = SampleBankFixture;

TEST_F(SampleBank, LoadingErrorsNameTheirCause) {
    struct SCase {
        std::string text;
        std::string message;
    };
    // Each text breaks one rule, and the full message is compared, so the name it reports counts
    // too. Ids must be unique among the samples or the music of a part, while a file may be used
    // once in the whole bank, whether by a sample or by music and in whichever part.
    const SCase cases[] = {
        {Bank("<part name='p'><x/></part>"), "Sound::CSampleBank::Load(...) : FAILED : Unknown element 'x'"},
        {Bank("<part name='p'/><part name='p'/>"), "Sound part 'p' is duplicated"},
        {Bank("<part name='p'><sample id='a' file='f1'/><sample id='a' file='f2'/></part>"),
         "Duplicate sample found (ID = 'a')"},
        {Bank("<part name='p'><music id='a' file='f1'/><music id='a' file='f2'/></part>"),
         "Duplicate music found (ID = 'a')"},
        {Bank("<part name='p'><sample id='a' file='f'/></part><part name='q'><music id='m' file='f'/></part>"),
         "Duplicate file name found 'f' in music 'm'"},
        {Bank("<part name='p'><music id='m' file='f'/><sample id='a' file='f'/></part>"),
         "Duplicate file name found 'f' in sample 'a'"},
        // One file to the sample-file manager, whose one sample the two entries would share.
        {Bank("<part name='p'><sample id='a' file='fx/Door'/></part>"
              "<part name='q'><sample id='b' file='FX\\dooR'/></part>"),
         "Duplicate file name found 'FX\\dooR' in sample 'b'"},
        {Bank("<part name='p'><sample id='a' file='f' music_fade_depth='10' music_fade_volume='20'/></part>"),
         "Sample can't have 'music_fade_depth' and 'music_fade_volume' defined at the same time (ID='a')"},
        {Bank("<part name='p'><sample id='a' file='f' channels='257'/></part>"),
         "Sample can't have more than 256 channels (ID='a')"},
        {Bank("<part name='p'><sample file='f'/></part>"), "CXMLAttrList : FAILED : Can't find attribute 'id'"},
        {Bank("<part name='p'><sample id='a' file='f' loop='maybe'/></part>"),
         "CXMLAttr : GetBoolValue() : FAILED : Can't parse 'maybe' as bool value"},
        // Fades run backwards on a negative duration: music would stay silent and never start again.
        {Bank("", " music_fade_duration='-2'"),
         "Sound::CSampleBank::Load(...) : FAILED : Wrong 'music_fade_duration' value '-2'"},
        {Bank("", " music_fade_duration='inf'"),
         "Sound::CSampleBank::Load(...) : FAILED : Wrong 'music_fade_duration' value 'inf'"},
        {Bank("", " music_fade_duration='nan'"),
         "Sound::CSampleBank::Load(...) : FAILED : Wrong 'music_fade_duration' value 'nan'"},
    };
    for (const SCase& c : cases) {
        // A new bank for each case: a failed load keeps what it had read, which would turn up as
        // duplicates in the next.
        CSampleBank bank(&m_manager);
        EXPECT_EQ(TestSupport::ErrorOf([&] { Load(bank, c.text); }), c.message) << c.text;
    }
    CSampleBank largest(&m_manager);
    Load(largest, Bank("<part name='p'><sample id='a' file='f' channels='256'/></part>"));
    // 256 channels are still accepted; the table above shows 257 refused.
    EXPECT_EQ(largest.GetPartAt(0).FindSample("a")->m_nChannels, 256);
    // What was read before the error stays.
    CSampleBank bank(&m_manager);
    EXPECT_THROW(Load(bank, Bank("<part name='p'><sample id='a' file='f'/></part><part name='q'><x/></part>")),
                 Engine::CException);
    // The failing part 'q' counts as well, because it was added before its contents were read.
    ASSERT_EQ(bank.GetPartCount(), 2);
    EXPECT_NE(bank.GetPartAt(0).FindSample("a"), nullptr);
}

TEST_F(SampleBank, AttributesAndDefaultsAreRead) {
    Load("<sounds music_fade_duration='1.5' music_cross_fade='off' file_prefix='snd/'>"
         "<other/><parts><part name='p'>"
         "<sample id='a' file='a' channels='3' pan='-50' music_fade_volume='30' music_fade_out_duration='0.5' "
         "music_fade_in_duration='1' pause_during_loading='yes'/>"
         "<music id='m' file='m' preload='1'/><music id='n' file='n' loop='no'/>"
         "</part><ignored/></parts><parts><part name='later'/></parts></sounds>");
    EXPECT_FLOAT_EQ(m_bank.GetMusicFadeDuration(), 1.5f);
    EXPECT_FALSE(m_bank.GetMusicCrossFade());
    // The attribute in the text replaces the prefix the fixture had set.
    EXPECT_STREQ(m_bank.GetFilePrefix().CStr(), "snd/");
    // Only the first <parts> element is read, so 'later' is missing. Unknown elements around the
    // parts are passed over, although inside a part they are an error.
    ASSERT_EQ(m_bank.GetPartCount(), 1);
    CSampleBankPart& part = m_bank.GetPartAt(0);
    EXPECT_TRUE(part.m_bReady);
    const Engine::Sound::CSampleBankSample& sample = *part.FindSample("a");
    EXPECT_STREQ(sample.m_path.CStr(), "snd/a");
    EXPECT_EQ(sample.m_nChannels, 3);
    // A fade volume is stored as the matching depth: 100 - 30 = 70.
    EXPECT_FLOAT_EQ(sample.m_fMusicFadeDepth, 70.0f);
    EXPECT_FLOAT_EQ(sample.m_fMusicFadeOutDuration, 0.5f);
    EXPECT_FLOAT_EQ(sample.m_fMusicFadeInDuration, 1.0f);
    // Samples do not loop unless told to, while music does, as 'm' shows below.
    EXPECT_FALSE(sample.m_bLoop);
    EXPECT_TRUE(sample.m_bPauseDuringLoading);
    // A single value is stored as a range whose two ends are equal.
    EXPECT_EQ(sample.m_pan.GetPairs(), (Pairs{{-50.0f, -50.0f}}));
    // An attribute that is absent leaves the list without pairs, and the list's default value is
    // used instead.
    EXPECT_TRUE(sample.m_volume.GetPairs().empty());
    EXPECT_TRUE(part.FindMusic("m")->m_bLoop);
    EXPECT_TRUE(part.FindMusic("m")->m_bPreload);
    EXPECT_FALSE(part.FindMusic("n")->m_bLoop);
    // Ids are matched with their case.
    EXPECT_EQ(part.FindMusic("M"), nullptr);

    CSampleBank empty(&m_manager);
    Load(empty, "<sounds><other/></sounds>");
    EXPECT_EQ(empty.GetPartCount(), 0);
}

TEST(RandomValueList, ParsesPairsAndRejectsMalformedTextWithAnEmptyMessage) {
    // Commas separate the items, and a slash separates the two ends of a range. Spaces and tabs
    // around numbers are ignored, so " 1 , 2/3 " gives the pairs 1 to 1 and 2 to 3.
    const std::pair<const char*, Pairs> good[] = {
        {"0.5", {{0.5f, 0.5f}}},
        {"80,100", {{80.0f, 80.0f}, {100.0f, 100.0f}}},
        {"0/2", {{0.0f, 2.0f}}},
        {" 1 , 2/3 ", {{1.0f, 1.0f}, {2.0f, 3.0f}}},
        {"-1/\t1", {{-1.0f, 1.0f}}},
    };
    for (const auto& [pText, pairs] : good)
        EXPECT_EQ(CRandomValueList::Parse(pText, 0.0f).GetPairs(), pairs) << pText;
    // Covers items without a number, ranges missing an end or having a third, and two numbers with
    // only a space between them. None may be read in part: each has to throw.
    for (const char* pText : {"", "a", "/2", "1/", ",1", "1,,2", "1,", "1 2", "1/2/3", "1/,2", " "}) {
        try {
            CRandomValueList::Parse(pText, 0.0f);
            ADD_FAILURE() << "no exception for '" << pText << "'";
        } catch (const Engine::CException& e) {
            EXPECT_STREQ(e.GetMessage().CStr(), "") << pText;
        }
    }
}

TEST(RandomValueList, OnePairIsUsedAsIsAndSeveralByRandomIndex) {
    Engine::CRandom random(7);
    // A list built from a default alone has no pairs and returns that default.
    EXPECT_FLOAT_EQ(CRandomValueList(100.0f).Pick(random), 100.0f);
    EXPECT_FLOAT_EQ(CRandomValueList::Parse("0.5", 0.0f).Pick(random), 0.5f);
    // Neither a default nor a single fixed value may use up a random number, or the sequence would
    // shift for whoever draws next.
    EXPECT_EQ(random.GetCalls(), 0u);
    const CRandomValueList range = CRandomValueList::Parse("10/20", 0.0f);
    for (int i = 0; i < 20; ++i) {
        const float fValue = range.Pick(random);
        EXPECT_GE(fValue, 10.0f);
        EXPECT_LE(fValue, 20.0f);
    }
    const CRandomValueList several = CRandomValueList::Parse("1,2,3", 0.0f);
    for (int i = 0; i < 20; ++i) {
        // The generator is copied before the pick, so the copy foretells the same draw. The
        // remainder by 3 is the index, and the values 1, 2, 3 are that index plus 1.
        Engine::CRandom expected = random;
        const float fValue = several.Pick(random);
        EXPECT_FLOAT_EQ(fValue, static_cast<float>(1 + expected.Next() % 3));
    }
}

TEST_F(SampleBank, CreatingAPartsSamplesBuildsTheirPartListsAndGroups) {
    Load(Bank("<part name='p'>"
              "<sample id='a' file='a' delay='0.2' post_delay='0.3' music_fade_duration='2' channels='2'/>"
              "<sample id='z' file='z' delay='0' post_delay='0' pause_during_loading='1'/>"
              "<music id='m' file='m' delay='0.5' preload='yes'/>"
              "</part>"));
    // Nobody holds the part: nothing is created.
    CSampleBankPart::CreateSamples(m_bank.GetPartAt(0), false);
    // Creation is skipped for a part without a handle, so no file has been taken into use.
    EXPECT_EQ(m_manager.GetSampleFileManager().GetFileCount(), 0);

    auto pHandle = Open("p", true);
    CRecordingSample* pA = Fx(*pHandle, "a");
    ASSERT_NE(pA, nullptr);
    // The order of the calls is the order of the sound: silence, the file, then the silence after
    // it. The music fade duration comes last, as a post delay of its own.
    EXPECT_EQ(pA->m_calls, (Strings{"AddDelay 0.200000", "AddPart ogg/a", "AddDelay 0.300000", "AddPostDelay 2.000000"}));
    // Effects are put in group 0 and music in group 1.
    EXPECT_EQ(pA->GetGroup(), 0);
    EXPECT_TRUE(pA->m_bInUse);
    EXPECT_EQ(pA->m_nPauseGroup, 0);
    // A delay of 0 adds no silence at all, so only the file is left.
    EXPECT_EQ(Fx(*pHandle, "z")->m_calls, (Strings{"AddPart ogg/z"}));
    // The entry's pause_during_loading puts the sample in pause group 1; the others stay in group
    // 0.
    EXPECT_EQ(Fx(*pHandle, "z")->m_nPauseGroup, 1);
    CRecordingSample* pM = Music(*pHandle, "m");
    EXPECT_EQ(pM->m_calls, (Strings{"AddDelay 0.500000", "AddPart ogg/m"}));
    EXPECT_EQ(pM->GetGroup(), 1);
    EXPECT_TRUE(pM->IsStreamed());
    // Music is created silent, as the passes of the bank raise its level once it is wanted.
    EXPECT_EQ(pM->m_fVolume, 0.0f);
    EXPECT_TRUE(pM->m_bPreload);
    EXPECT_TRUE(pM->m_bCreatedOnDemand);
    // Created on demand, the sample exists with its list of parts but is not registered yet.
    EXPECT_FALSE(pM->m_bRegistered);

    // Created again (not on demand): the same files with one more use; files found held stay pending.
    CSampleBankPart::CreateSamples(*pHandle->GetPart(), false);
    // A file already held is found again, so no second sample is made and only its use count goes
    // up.
    EXPECT_EQ(Music(*pHandle, "m"), pM);
    EXPECT_EQ(m_manager.GetSampleFileManager().GetUseCount("ogg/m"), 2);
    EXPECT_EQ(m_manager.GetSampleFileManager().GetUseCount("ogg/a"), 2);
    // The second call was not on demand, yet it does not register samples that it found already
    // held.
    EXPECT_FALSE(pM->m_bRegistered);
    EXPECT_FALSE(pA->m_bRegistered);
    // Releasing the handle releases every use.
    pHandle = nullptr;
    // One release gives back both uses of each file; a single one left over would keep the files
    // in the manager.
    EXPECT_EQ(m_manager.GetSampleFileManager().GetFileCount(), 0);
}

TEST_F(SampleBank, SilencesPastTheLongestAllowedAreClampedAndLogged) {
    // Captures the log before loading, since the clamping is reported while the text is read.
    TestSupport::CLogCapture log;
    Load(Bank("<part name='p'>"
              "<sample id='a' file='a' delay='3000' post_delay='0.5/100000,2' music_fade_duration='1e9'/>"
              "<sample id='b' file='b' delay='60' post_delay='59/60' music_fade_duration='60'/>"
              "<music id='m' file='m' delay='100000'/>"
              "</part>"));
    CSampleBankPart& part = m_bank.GetPartAt(0);
    EXPECT_EQ(part.FindSample("a")->m_delay.GetPairs(), (Pairs{{60.0f, 60.0f}}));
    // Each end of each range is limited separately: 0.5/100000 becomes 0.5/60, and the 2 is left
    // alone.
    EXPECT_EQ(part.FindSample("a")->m_postDelay.GetPairs(), (Pairs{{0.5f, 60.0f}, {2.0f, 2.0f}}));
    EXPECT_EQ(part.FindSample("a")->m_fMusicFadeDuration, 60.0f);
    EXPECT_EQ(part.FindSample("b")->m_postDelay.GetPairs(), (Pairs{{59.0f, 60.0f}}));
    EXPECT_EQ(part.FindMusic("m")->m_delay.GetPairs(), (Pairs{{60.0f, 60.0f}}));
    // One line for each attribute that was cut. Entry 'b' has values of exactly 60 s, which are
    // allowed, so it must not appear; the whole log is compared.
    const Strings expected = {
        "Sound::CSampleBank::Load(...) : 'delay' of 3000 s clamped to 60 s (ID='a')",
        "Sound::CSampleBank::Load(...) : 'post_delay' of 100000 s clamped to 60 s (ID='a')",
        "Sound::CSampleBank::Load(...) : 'music_fade_duration' of 1e+09 s clamped to 60 s (ID='a')",
        "Sound::CSampleBank::Load(...) : 'delay' of 100000 s clamped to 60 s (ID='m')",
    };
    EXPECT_EQ(log.Lines(), expected);

    // The sample is made with the clamped silences, not with gigabytes of them.
    auto pHandle = Open("p", true);
    const Strings& calls = Fx(*pHandle, "a")->m_calls;
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "AddDelay 60.000000");
    // "AddDelay " is nine characters long, and the rest is the number. The value is picked at
    // random from 0.5 to 60 or 2, so only its upper limit can be checked.
    EXPECT_LE(std::stod(calls[2].substr(9)), 60.0);
    EXPECT_EQ(calls[3], "AddPostDelay 60.000000");
    EXPECT_EQ(Music(*pHandle, "m")->m_calls, (Strings{"AddDelay 60.000000", "AddPart ogg/m"}));
}

// Each silence is held to a minute, but a part of many entries still made gigabytes of them; their sum is bounded too.
TEST_F(SampleBank, APartWhoseSilencesAddUpPastTheBoundIsRefused) {
    std::string entries;
    // Forty entries with 60 s before and 60 s after each add up to 4800 s, although every single
    // silence is within its own limit.
    for (int i = 0; i < 40; ++i)
        entries += "<sample id='s" + std::to_string(i) + "' file='f" + std::to_string(i) +
                   "' delay='60' post_delay='60'/>";
    EXPECT_EQ(TestSupport::ErrorOf([&] { Load(Bank("<part name='common'>" + entries + "</part>")); }),
              "Sound::CSampleBank::Load(...) : FAILED : Delays of sound part 'common' add up to 4800 s, more than "
              "600 s");
    // Five entries of two minutes each stay within it.
    Engine::Sound::CSampleBank bank(&m_manager);
    // Cutting the text before 's5' leaves s0 to s4: 5 * 120 = 600 s, exactly the bound, which is
    // still accepted.
    Load(bank, Bank("<part name='p'>" + entries.substr(0, entries.find("<sample id='s5'")) + "</part>"));
    EXPECT_EQ(bank.GetPartAt(0).m_samples.size(), 5u);
}

TEST_F(SampleBank, ReloadingRefillsThePartsAndRecreatesTheirSamples) {
    const std::string first = Bank("<part name='p'><sample id='a' file='a'/></part>");
    Load(first);
    auto pHandle = Open("p");
    // A reload can only refill parts the bank already has, so an unknown name is an error.
    EXPECT_EQ(TestSupport::ErrorOf([&] { Load(Bank("<part name='q'/>"), true); }), "Sound part 'q' can't be found");
    // Naming a part twice in one reload is refused too, though the part itself is already known to
    // the bank.
    EXPECT_EQ(TestSupport::ErrorOf([&] { Load(Bank("<part name='p'/><part name='p'/>"), true); }),
              "Sound part 'p' is duplicated");

    Load(Bank("<part name='p'><sample id='b' file='b' volume='50'/></part>", " file_prefix='new/'"), true);
    EXPECT_EQ(m_bank.GetPartCount(), 1);
    // The handle from before the reload still leads to the part, whose old entries are gone.
    EXPECT_EQ(pHandle->GetPart()->FindSample("a"), nullptr);
    // The part is held, so the reload creates the new sample itself, without another Open.
    CRecordingSample* pNew = Fx(*pHandle, "b");
    ASSERT_NE(pNew, nullptr);
    // The old sample must really have been destroyed by the driver and not merely have lost its
    // entry.
    EXPECT_NE(std::find(m_pDriver->m_events.begin(), m_pDriver->m_events.end(), "destroyed ogg/a"),
              m_pDriver->m_events.end());
    EXPECT_STREQ(pNew->GetName().CStr(), "new/b");
    EXPECT_TRUE(pNew->m_bRegistered);
    // The new file has one use, and the old one none, so the reload neither leaks a use nor counts
    // one twice.
    EXPECT_EQ(m_manager.GetSampleFileManager().GetUseCount("new/b"), 1);
    EXPECT_EQ(m_manager.GetSampleFileManager().GetUseCount("ogg/a"), 0);
}

TEST_F(SampleBank, ClearingDetachesTheBankAndItsHandles) {
    Load(Bank("<part name='p'><sample id='a' file='a'/><music id='m' file='m' loop='no'/></part>"));
    m_manager.AttachSampleBank(&m_bank);
    EXPECT_EQ(m_pDriver->GetStepUser(), &m_bank);
    auto pHandle = Open("p");
    // This would be a duration of 1 s, so the 0 read after the clearing shows that the handle no
    // longer reaches the sample.
    Fx(*pHandle, "a")->m_nSampleRate = 22050;
    Fx(*pHandle, "a")->m_nLength = 22050;
    pHandle->PlayMusic("m", 0, 0.0);
    CSampleBank::Clear(m_bank);
    // The driver must lose its callback, or its next step would run a pass on a bank that has been
    // cleared.
    EXPECT_EQ(m_pDriver->GetStepCallback(), nullptr);
    EXPECT_EQ(m_bank.GetPartCount(), 0);
    // The handle outlives the clearing but has no part any more, and the files are released
    // although it is still held.
    EXPECT_EQ(pHandle->GetPart(), nullptr);
    EXPECT_EQ(m_manager.GetSampleFileManager().GetFileCount(), 0);
    EXPECT_FALSE(pHandle->HasSample("a"));
    // With no part the handle answers quietly, where a part with effects would report an unknown
    // name as an error.
    EXPECT_FALSE(pHandle->IsFxPlaying("a"));
    EXPECT_EQ(pHandle->GetFxDuration("a"), 0.0);
    EXPECT_EQ(pHandle->GetCurrentMusic(), nullptr);
    EXPECT_EQ(pHandle->GetMusicEntry(), nullptr);
    EXPECT_EQ(pHandle->GetProgress(), 0.0);
    // Music counts as finished once the part is gone, so whoever waits for its end does not wait
    // forever.
    EXPECT_TRUE(pHandle->IsMusicFinished());
    // Neither request has anything to act on, and both must simply return: an exception here would
    // fail the test.
    pHandle->PlayFx("a");
    pHandle->PlayMusic("m", 0, 0.0);
}

}  // namespace
