/*
 * Drives effects and music through a part's handle and checks what reaches the driver's buffers.
 * Requests such as PlayMusic only note what is wanted; a pass of the bank, m_bank.Update with a
 * time step in seconds, starts, fades, ducks and stops the music. Because the recording buffers
 * stand still, a test sets a position with SetPlaying, runs a pass and then reads the recorded
 * calls and levels. One test replaces the recording driver with the DirectSound one to measure a
 * real WAV file.
 */
#include "engine/core/Random.h"
#include "engine/platform/dsound/DSoundTestControls.h"
#include "engine/sound/SoundDriverDSound.h"
#include "engine/sound/tests/SampleBankFixture.h"
#include "tools/content/WavWriter.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::Sound::CSampleBank;
using Strings = std::vector<std::string>;

using BankPlayback = SampleBankFixture;

// The root attributes are joined directly to the tag name, so a non-empty string has to begin with
// a space.
std::string Bank(const std::string& parts, const std::string& rootAttributes = "") {
    return "<sounds" + rootAttributes + "><parts>" + parts + "</parts></sounds>";
}

// Scripts a buffer as playing at a position.
void SetPlaying(TestSupport::CRecordingSoundDriver::CRecordingSample* pSample, uint32_t nPosition, bool bPlaying = true) {
    // The flag is inverted: 0 means the buffer runs, 1 means it has stopped. Only buffer 0 is
    // scripted, so an effect with more channels would keep its others as they were.
    pSample->GetRecordingBuffer(0)->m_nStopped = bPlaying ? 0 : 1;
    pSample->GetRecordingBuffer(0)->m_nPosition = nPosition;
}

// Checks the lifetime of a part's handle: a second request returns the same object as long as
// someone holds it, and a request after the last release makes a new one with new resources.
TEST_F(BankPlayback, AHandleIsSharedWhileHeldAndNewAfterRelease) {
    Load(Bank("<part name='p'/>"));
    auto pFirst = m_bank.GetPart("p");
    EXPECT_EQ(m_bank.GetPart("p"), pFirst);
    // Weak pointers watch the handle and its resources without keeping them alive, so clearing
    // pFirst drops the last strong reference.
    Engine::CWeakPtr<Engine::Sound::CSampleBankFile> pWeak(pFirst.Get());
    Engine::CWeakPtr<Engine::Sound::CSampleBankPartResources> pResources(pFirst->GetResources());
    pFirst = nullptr;
    EXPECT_FALSE(pWeak.IsLive());
    EXPECT_FALSE(pResources.IsLive());
    auto pSecond = m_bank.GetPart("p");
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(m_bank.GetPartAt(0).m_pResources.Get(), pSecond->GetResources());
    // Part names are matched with their case, so 'P' does not find 'p'.
    EXPECT_EQ(TestSupport::ErrorOf([&] { m_bank.GetPart("P"); }), "Can't find sound part 'P'");
}

TEST_F(BankPlayback, EffectsApplyTheirListsAndAnswerFromTheirSample) {
    Load(Bank("<part name='p'><sample id='a' file='a' volume='80' pan='50'/><sample id='l' file='l' loop='1'/>"
              "</part>"));
    auto pHandle = Open("p");
    EXPECT_TRUE(pHandle->HasSample("a"));
    EXPECT_FALSE(pHandle->HasSample("x"));
    EXPECT_EQ(TestSupport::ErrorOf([&] { pHandle->PlayFx("x"); }), "Can't find FX by id = 'x'");
    EXPECT_EQ(TestSupport::ErrorOf([&] { pHandle->IsFxPlaying("x"); }), "Can't find FX by id = 'x'");

    Engine::Sound::CSoundDriver::CPlayParams params;
    params.m_fVolume = 0.5f;
    params.m_fPan = 0.8f;
    pHandle->PlayFxEx("a", params);
    CRecordingBuffer* pBuffer = Fx(*pHandle, "a")->GetRecordingBuffer(0);
    EXPECT_EQ(pBuffer->m_calls, (Strings{"Play"}));
    // The entry's volume is a percentage that scales the caller's: 80 % of 0.5 is 0.4.
    EXPECT_FLOAT_EQ(pBuffer->GetPlayParams().m_fVolume, 0.4f);
    // The pans add up and are held to the range: 0.8 plus 50 % is 1.3, which becomes 1.0.
    EXPECT_FLOAT_EQ(pBuffer->GetPlayParams().m_fPan, 1.0f);
    EXPECT_EQ(pBuffer->GetPlayParams().m_bLoop, 0);
    pHandle->PlayFx("l");
    // The loop flag comes from the entry, although the caller gave no parameters.
    EXPECT_EQ(Fx(*pHandle, "l")->GetRecordingBuffer(0)->GetPlayParams().m_bLoop, 1);

    CRecordingSample* pSample = Fx(*pHandle, "a");
    // Lengths and positions are in frames and are divided by the rate: 44100 / 22050 gives 2 s,
    // and position 11025 gives 0.5 s.
    pSample->m_nLength = 44100;
    pSample->m_nSampleRate = 22050;
    EXPECT_DOUBLE_EQ(pHandle->GetFxDuration("a"), 2.0);
    // A recorded Play does not make the buffer count as running; only SetPlaying does. Until then
    // the position reads 0.
    EXPECT_FALSE(pHandle->IsFxPlaying("a"));
    EXPECT_EQ(pHandle->GetFxPosition("a"), 0.0);
    SetPlaying(pSample, 11025);
    EXPECT_TRUE(pHandle->IsFxPlaying("a"));
    EXPECT_DOUBLE_EQ(pHandle->GetFxPosition("a"), 0.5);
    // An unknown rate must give 0 for both values instead of a division by zero.
    pSample->m_nSampleRate = 0;
    EXPECT_EQ(pHandle->GetFxDuration("a"), 0.0);
    EXPECT_EQ(pHandle->GetFxPosition("a"), 0.0);
    pHandle->StopFx("a");
    EXPECT_EQ(pBuffer->m_calls.back(), "Stop");
}

// The length a cutscene's transition sound is played for: the effect's source, 0 in an empty bank, and the
// bank's own error for a name it lacks. The source is a WAV file of three seconds at 22050 Hz, read by the decoder
// of the sound driver the game runs on (its stand-in device on the manual backend: nothing is heard).
TEST_F(BankPlayback, AnEffectsLengthIsItsSourcesAndAnEmptyBankHasNone) {
    ResetDSoundTestControls();
    GetDSoundTestControls().bManualBackend = true;
    auto pDriver = std::make_unique<Engine::Sound::CSoundDriver_DSound>(&m_manager);
    ASSERT_TRUE(pDriver->Init(Engine::Sound::CSoundOutputParams_DSound(), 44100, 0));
    m_manager.SetDriver(std::move(pDriver));
    // The manager now holds another driver, so the pointer to the recording one must not be used
    // any more. Fx and Music are off limits here for the same reason: their cast would be wrong.
    m_pDriver = nullptr;
    // 66150 frames of 16-bit mono take two bytes each, and 66150 / 22050 is 3 s. The bank names
    // the file without its extension.
    m_dir.Write("ogg/a.wav", Content::WriteWav(Content::PcmWav(1, 16, 22050, std::string(66150 * 2, '\x01'))).Str());
    {
        Load(Bank("<part name='p'><sample id='a' file='a'/></part><part name='e'/>"));
        auto pHandle = Open("p");
        EXPECT_DOUBLE_EQ(pHandle->GetFxLength("a"), 3.0);
        EXPECT_EQ(TestSupport::ErrorOf([&] { pHandle->GetFxLength("x"); }), "Can't find FX by id = 'x'");
        // A part without a single effect answers 0 for any name, while a part that has effects
        // reports the unknown name as an error.
        EXPECT_EQ(Open("e")->GetFxLength("x"), 0.0);
    }
    // The inner block has already let its handles go. The bank is cleared next, while the driver
    // still exists, then the manager shuts down, and the device settings are reset last.
    CSampleBank::Clear(m_bank);
    m_manager.Shutdown();
    ResetDSoundTestControls();
}

TEST_F(BankPlayback, MusicStartsWhereAskedAndTheSameTrackChangesNothing) {
    Load(Bank("<part name='p'><music id='m' file='m'/><music id='n' file='n' loop='no'/></part>"));
    auto pHandle = Open("p", true);
    EXPECT_EQ(TestSupport::ErrorOf([&] { pHandle->PlayMusic("x", 0, 0.0); }), "Can't find Music by id = 'x'");
    struct SCase {
        const char* pId;
        uint32_t nLength;
        double fStart;
        std::string call;
    };
    // At 22050 Hz a start of 5 s is frame 110250. A looping track of 100000 frames wraps it to
    // 10250, while one that does not loop stops at its last frame, 99999. A start far too large
    // for a frame number also ends there, and a negative one becomes 0.
    const SCase cases[] = {
        {"m", 200000, 5.0, "SetStartPosition 110250"},
        {"m", 100000, 5.0, "SetStartPosition 10250"},
        {"n", 100000, 5.0, "SetStartPosition 99999"},
        {"n", 100000, 1e30, "SetStartPosition 99999"},
        {"n", 100000, -1.0, "SetStartPosition 0"},
    };
    for (const SCase& c : cases) {
        // Asking for the track and dropping it again leaves nothing wanted, so the call with the
        // start position counts as a new request and not as a repeat.
        pHandle->PlayMusic(nullptr, 0, 0.0);
        pHandle->PlayMusic(c.pId, 0, 0.0);
        pHandle->PlayMusic(nullptr, 0, 0.0);
        CRecordingSample* pSample = Music(*pHandle, c.pId);
        pSample->m_nLength = c.nLength;
        pSample->m_nSampleRate = 22050;
        pSample->GetRecordingBuffer(0)->m_calls.clear();
        pHandle->PlayMusic(c.pId, 0, c.fStart);
        // Only the start position is recorded: the request itself does not play anything, and no
        // pass has run yet.
        EXPECT_EQ(pSample->GetRecordingBuffer(0)->m_calls, (Strings{c.call})) << c.fStart;
        // Asking for the wanted track again neither restarts it nor moves its start.
        pHandle->PlayMusic(c.pId, 0, 1.0);
        EXPECT_EQ(pSample->GetRecordingBuffer(0)->m_calls.size(), 1u);
    }
    ASSERT_NE(pHandle->GetCurrentMusic(), nullptr);
    EXPECT_STREQ(pHandle->GetCurrentMusic()->GetFileName().CStr(), "ogg/n");
    // The samples were made on demand, so being registered is a result of the track having been
    // asked for.
    EXPECT_TRUE(Music(*pHandle, "n")->m_bRegistered);
}

TEST_F(BankPlayback, MusicPositionDurationAndEnd) {
    Load(Bank("<part name='p'><music id='m' file='m' loop='no'/><music id='l' file='l'/></part>"));
    auto pHandle = Open("p");
    // With no music asked for yet, the progress is 0 and nothing counts as finished.
    EXPECT_EQ(pHandle->GetProgress(), 0.0);
    EXPECT_FALSE(pHandle->IsMusicFinished());
    pHandle->PlayMusic("m", 0, 0.0);
    CRecordingSample* pSample = Music(*pHandle, "m");
    pSample->m_nLength = 1000;
    pSample->m_nSampleRate = 100;
    m_bank.Update(0.1f);
    // Frame 250 of 1000 at 100 Hz is 2.5 s of 10 s, a progress of 0.25.
    SetPlaying(pSample, 250);
    EXPECT_DOUBLE_EQ(pHandle->GetMusicDuration(), 10.0);
    EXPECT_DOUBLE_EQ(pHandle->GetMusicPosition(), 2.5);
    EXPECT_DOUBLE_EQ(pHandle->GetProgress(), 0.25);
    EXPECT_FALSE(pHandle->IsMusicFinished());
    // Stopped on its last frame, a track that does not loop has finished, and its position then
    // reads 0 and not 9.99.
    SetPlaying(pSample, 999, false);
    EXPECT_TRUE(pHandle->IsMusicFinished());
    EXPECT_EQ(pHandle->GetMusicPosition(), 0.0);
    pSample->m_nSampleRate = 0;
    SetPlaying(pSample, 999);
    EXPECT_EQ(pHandle->GetMusicPosition(), 0.0);
    EXPECT_EQ(pHandle->GetProgress(), 0.0);

    pHandle->PlayMusic("l", 0, 0.0);
    m_bank.Update(1.0f);
    SetPlaying(Music(*pHandle, "l"), 999);
    Music(*pHandle, "l")->m_nLength = 1000;
    // Standing on its last frame does not finish a looping track, as it will go on from its
    // beginning.
    EXPECT_FALSE(pHandle->IsMusicFinished());
}

// A playlist going on past a track that cannot be played can come back to the track that just ended before the
// bank's next pass: that track was taken for ended again at once (its buffer still at its old end and at full level),
// and the pass gave it a level without starting it when its buffer had not stopped yet. It waits at level 0 and the
// pass starts it over.
TEST_F(BankPlayback, AMusicThatRanOutAndIsWantedAgainBeforeAPassStartsOver) {
    Load(Bank("<part name='p'><music id='n' file='n' loop='no'/><music id='broken' file='broken' loop='no'/></part>"));
    auto pHandle = Open("p");
    pHandle->PlayMusic("n", 0, 0.0);
    CRecordingSample* pSample = Music(*pHandle, "n");
    pSample->m_nLength = 1000;
    pSample->m_nSampleRate = 100;
    m_bank.Update(0.1f);
    // Both states a track can be in at its end are tried: already stopped, and standing on the
    // last frame with the buffer still reported as running.
    for (const bool bStopped : {true, false}) {
        SCOPED_TRACE(bStopped ? "its buffer stopped" : "its buffer still running");
        m_bank.Update(1.0f);
        SetPlaying(pSample, 999, !bStopped);
        ASSERT_TRUE(pHandle->IsMusicFinished());
        // No pass runs between these two requests, so 'broken' is never started and the bank has
        // no chance to deal with 'n' in between.
        pHandle->PlayMusic("broken", 0, 0.0);
        pHandle->PlayMusic("n", 0, 0.0);
        EXPECT_FALSE(pHandle->IsMusicFinished());
        pSample->GetRecordingBuffer(0)->m_calls.clear();
        m_bank.Update(0.1f);
        const Strings& calls = pSample->GetRecordingBuffer(0)->m_calls;
        EXPECT_NE(std::find(calls.begin(), calls.end(), "Play"), calls.end());
        // The restart has to be from the first frame, although the buffer was scripted at frame
        // 999.
        EXPECT_EQ(pSample->GetRecordingBuffer(0)->GetPlayParams().m_nStartPosition, 0);
        // Puts the track back to running from its beginning, as the next round expects it.
        SetPlaying(pSample, 0);
    }
}

// The wanted music belongs to the bank and not to one part, so a handle can find a track there
// that another part asked for.
TEST_F(BankPlayback, CurrentMusicMustBeRegisteredAndOfThisPart) {
    Load(Bank("<part name='p'/><part name='q'><music id='m' file='m'/></part>"));
    auto pP = Open("p");
    auto pQ = Open("q");
    pQ->PlayMusic("m", 0, 0.0);
    // The two failures have separate messages, compared exactly: here the file is registered but
    // belongs to 'q', and after the release of 'q' it is no longer registered at all.
    EXPECT_EQ(TestSupport::ErrorOf([&] { pP->GetCurrentMusic(); }), "Couldn't find Sample file 'ogg/m'");
    pQ = nullptr;
    EXPECT_EQ(TestSupport::ErrorOf([&] { pP->GetCurrentMusic(); }), "Couln't find Sample file 'ogg/m'");
}

TEST_F(BankPlayback, UnwantedMusicFadesToSilenceAndStops) {
    Load(Bank("<part name='p'><music id='m' file='m'/></part>", " music_fade_duration='2'"));
    auto pHandle = Open("p");
    pHandle->PlayMusic("m", 0, 0.0);
    CRecordingSample* pSample = Music(*pHandle, "m");
    CRecordingBuffer* pBuffer = pSample->GetRecordingBuffer(0);
    // Set to full level by hand, so the fade starts from 1 without passes to bring the music up
    // first.
    pBuffer->SetSampleVolume(1.0f);
    SetPlaying(pSample, 100);
    pSample->m_bKept = true;
    pHandle->PlayMusic(nullptr, 0, 0.0);
    // A fade of 2 s loses 0.1 / 2 = 0.05 per pass, so the twentieth pass reaches silence. Until
    // then the level must stay above 0 and no Stop may come.
    for (int i = 1; i <= 20; ++i) {
        // Emptied before each pass, so the check after the loop sees the calls of the last pass
        // alone.
        pBuffer->m_calls.clear();
        m_bank.Update(0.1f);
        if (i < 20) {
            EXPECT_GT(pBuffer->GetSampleVolume(), 0.0f) << i;
            EXPECT_TRUE(pBuffer->m_calls.empty() || pBuffer->m_calls.back() != "Stop") << i;
        }
    }
    EXPECT_EQ(pBuffer->GetSampleVolume(), 0.0f);
    EXPECT_EQ(pBuffer->m_calls, (Strings{"Stop"}));
    // The mark that keeps the sample alive is dropped once its fade has ended.
    EXPECT_FALSE(pSample->m_bKept);
}

TEST_F(BankPlayback, AnInstantSwitchCrossFadesInOnePassOrWaitsForSilence) {
    for (const bool bCrossFade : {true, false}) {
        // Both rounds load a part 'p', which would be refused as a duplicate if the first were
        // still there.
        CSampleBank::Clear(m_bank);
        Load(Bank("<part name='p'><music id='a' file='a'/><music id='b' file='b' volume='50,100'/></part>",
                  bCrossFade ? "" : " music_cross_fade='no'"));
        auto pHandle = Open("p");
        CRecordingSample* pA = Music(*pHandle, "a");
        CRecordingSample* pB = Music(*pHandle, "b");
        pA->GetRecordingBuffer(0)->SetSampleVolume(1.0f);
        SetPlaying(pA, 100);
        pHandle->PlayMusic("b", 0, 0.0);
        const uint32_t nCalls = Engine::GetGlobalRandom().GetCalls();
        m_bank.Update(0.1f);
        // No fade duration is given, so the old track is stopped in the first pass whether or not
        // cross-fading is on.
        EXPECT_EQ(pA->GetRecordingBuffer(0)->m_calls.back(), "Stop");
        CRecordingBuffer* pBBuffer = pB->GetRecordingBuffer(0);
        if (bCrossFade) {
            ASSERT_EQ(pBBuffer->m_calls, (Strings{"Play"}));
        } else {
            EXPECT_TRUE(pBBuffer->m_calls.empty());
            // The old track is still audible: the new one waits.
            for (int i = 0; i < 5; ++i)
                m_bank.Update(0.1f);
            EXPECT_TRUE(pBBuffer->m_calls.empty());
            // The recorded Stop leaves the buffer's state alone, so the test has to say when the
            // old track has really fallen silent. Only then may 'b' start.
            SetPlaying(pA, 0, false);
            m_bank.Update(0.1f);
            ASSERT_EQ(pBBuffer->m_calls, (Strings{"Play"}));
        }
        EXPECT_FLOAT_EQ(pBBuffer->GetPlayParams().m_fSampleVolume, 1.0f);
        const float fVolume = pBBuffer->GetPlayParams().m_fVolume;
        // The list '50,100' holds two single values, of which one is picked at random, so either
        // 0.5 or 1.0 is right but nothing between them.
        EXPECT_TRUE(fVolume == 0.5f || fVolume == 1.0f) << fVolume;
        EXPECT_EQ(pBBuffer->GetPlayParams().m_bLoop, 1);
        EXPECT_TRUE(pB->m_bKept);
        // The driver thread never draws from the program-wide generator.
        EXPECT_EQ(Engine::GetGlobalRandom().GetCalls(), nCalls);
    }
}

TEST_F(BankPlayback, EffectsWithAFadeDepthDuckTheMusic) {
    Load(Bank("<part name='p'><music id='m' file='m'/>"
              "<sample id='fx' file='fx' music_fade_depth='70' music_fade_out_duration='0.5' "
              "music_fade_in_duration='1'/></part>"));
    auto pHandle = Open("p");
    pHandle->PlayMusic("m", 0, 0.0);
    CRecordingSample* pFx = Fx(*pHandle, "fx");
    pFx->m_nSampleRate = 1000;
    pFx->m_nLength = 3000;
    CRecordingBuffer* pMusic = Music(*pHandle, "m")->GetRecordingBuffer(0);
    struct SCase {
        uint32_t nPosition;
        bool bLoop;
        float fVolume;
    };
    // A depth of 70 lowers the music to 0.3. At 1000 Hz the fade out covers the first 500 frames,
    // so frame 250 is halfway: 1 - 0.7 / 2 = 0.65. The fade in covers the last 1000 of 3000
    // frames, so frame 2500 is halfway back. A looping effect has no end to fade towards and stays
    // at 0.3 there.
    const SCase cases[] = {{0, false, 1.0f},    {250, false, 0.65f},  {500, false, 0.3f}, {1000, false, 0.3f},
                           {2000, false, 0.3f}, {2500, false, 0.65f}, {2500, true, 0.3f}, {3000, false, 1.0f}};
    for (const SCase& c : cases) {
        SetPlaying(pFx, c.nPosition);
        Engine::Sound::CSoundDriver::CPlayParams params;
        params.m_bLoop = c.bLoop ? 1 : 0;
        // Played directly on the buffer, because the ducking takes the loop flag from the
        // parameters the effect was played with.
        pFx->GetRecordingBuffer(0)->Play(params);
        m_bank.Update(0.1f);
        EXPECT_NEAR(pMusic->GetPlayVolume(), c.fVolume, 1e-5f) << c.nPosition << " " << c.bLoop;
    }
    // Frame 250 would mean 0.65 for a running effect; a stopped one no longer lowers the music.
    SetPlaying(pFx, 250, false);
    m_bank.Update(0.1f);
    EXPECT_FLOAT_EQ(pMusic->GetPlayVolume(), 1.0f);
}

TEST_F(BankPlayback, ReleasingTheLastHandleWithFadeOutFadesItsMusic) {
    Load(Bank("<part name='p'><music id='m' file='m'/></part>"));
    // Attaching makes the bank's pass the driver's step callback, which the test then calls itself
    // in the driver's place.
    m_manager.AttachSampleBank(&m_bank);
    auto pHandle = Open("p");
    pHandle->PlayMusic("m", 0, 0.0);
    CRecordingSample* pSample = Music(*pHandle, "m");
    m_pDriver->GetStepCallback()(m_pDriver->GetStepUser(), 0.1f);
    SetPlaying(pSample, 100);
    // Without this the release would not ask for a fade; with it the sample is released but kept
    // until it is silent.
    pHandle->SetFadeOutMusicOnRelease(true);
    pHandle = nullptr;
    EXPECT_TRUE(pSample->m_bKept);
    EXPECT_TRUE(pSample->m_bReleased);
    // The released part's track is no longer wanted on the first music channel, which is what
    // makes the next pass fade it.
    EXPECT_TRUE(m_bank.GetMusicChannels()[0].IsEmpty());
    // Kept: the driver has not deleted it, and the update fades it out.
    m_pDriver->GetStepCallback()(m_pDriver->GetStepUser(), 0.1f);
    EXPECT_EQ(pSample->GetRecordingBuffer(0)->m_calls.back(), "Stop");
    EXPECT_FALSE(pSample->m_bKept);
    // The next pass lets the released sample go.
    m_bank.Update(0.1f);
    // The entry forgets the sample in the same pass that gives it back to the driver, so a later
    // lookup cannot reach it.
    EXPECT_EQ(m_bank.GetPartAt(0).FindMusic("m")->m_pSample, nullptr);
    EXPECT_FALSE(pSample->m_bInUse);
}

}  // namespace
