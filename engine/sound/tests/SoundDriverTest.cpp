/*
 * Checks the sound driver rules that do not depend on real output: how a sample picks a buffer,
 * how volumes and fades combine, when released samples are destroyed, and how a driver is chosen
 * from the settings. The first group runs on a recording driver whose buffers note the calls they
 * get and let a test set their state. The silent driver follows, which must answer calls sensibly
 * while it lists no samples. The registry tests parse a small settings document, pass its sound
 * element to CreateSoundDriver and compare the driver, the values handed over and the complete
 * log.
 */
#include "engine/core/DirectXDrivers.h"
#include "engine/core/MemFile.h"
#include "engine/platform/dsound/DSoundTestControls.h"
#include "engine/core/XMLFile.h"
#include "engine/sound/SoundDriverDSound.h"
#include "engine/sound/SoundDriverFactory.h"
#include "engine/sound/SoundDriverNoSound.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundOutputDSound.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingSoundDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Engine::Sound::CSoundDriver;
using TestSupport::CRecordingSoundDriver;
using CRecordingSample = CRecordingSoundDriver::CRecordingSample;
using CRecordingBuffer = CRecordingSoundDriver::CRecordingBuffer;
using Calls = std::vector<std::string>;

class SoundDriver : public ::testing::Test {
protected:
    CRecordingSample* NewSample(int32_t nBuffers, int32_t nGroup = 0, const char* pName = "") {
        // The cast holds because m_driver makes recording samples. The caller owns the result
        // until it passes it to AddSample; from then on the driver destroys it.
        auto* pSample = static_cast<CRecordingSample*>(m_driver.CreateSample(nBuffers, nGroup));
        pSample->SetName(pName);
        EXPECT_TRUE(pSample->CreateBuffers());
        return pSample;
    }

    // Declared before the driver, which keeps a pointer to it, so the manager is built first and
    // destroyed last.
    CSoundManager m_manager;
    CRecordingSoundDriver m_driver{&m_manager};
};

TEST_F(SoundDriver, SamplesGetOneBufferWhenStreamedAndTheirCountOtherwise) {
    // A count of 0 asks for a streamed sample, which still gets one buffer. Other counts are taken
    // as they are.
    for (const auto& [nCount, nBuffers] : {std::pair{0, 1}, std::pair{1, 1}, std::pair{3, 3}}) {
        std::unique_ptr<CRecordingSample> pSample(NewSample(nCount));
        EXPECT_EQ(pSample->GetBufferCount(), nBuffers);
        EXPECT_EQ(pSample->IsStreamed(), nCount == 0);
        for (int32_t i = 0; i < nBuffers; ++i) {
            CRecordingBuffer* pBuffer = pSample->GetRecordingBuffer(i);
            ASSERT_NE(pBuffer, nullptr);
            EXPECT_EQ(pBuffer->GetSample(), pSample.get());
            EXPECT_FALSE(pBuffer->IsActive());
            EXPECT_FLOAT_EQ(pBuffer->GetFadeLevel(), 1.0f);
            EXPECT_TRUE(pBuffer->IsFadeDone());
        }
        // One past the last index gives null and not a neighbouring buffer.
        EXPECT_EQ(pSample->GetBuffer(nBuffers), nullptr);
    }
}

TEST_F(SoundDriver, PlayTakesTheFirstStoppedBufferElseTheOneFurthestOn) {
    struct SBufferState {
        int32_t nStopped;
        uint32_t nPosition;
    };
    struct SCase {
        std::vector<SBufferState> buffers;
        int32_t nChosen;
    };
    // A stopped buffer wins whatever the positions are. If none is stopped, the largest position
    // wins, since that sound has been heard the longest. In the fifth case a signed comparison
    // would read 0x80000000 as negative and choose buffer 2 instead of buffer 1. In the last one a
    // stopped value of 2 counts as playing, so position 1 in buffer 2 decides.
    const SCase cases[] = {
        {{{1, 0}, {1, 0}, {1, 0}}, 0},
        {{{0, 10}, {0, 99}, {1, 0}}, 2},
        {{{0, 10}, {0, 30}, {0, 20}}, 1},
        // A tie goes to the earlier buffer; positions compare unsigned.
        {{{0, 30}, {0, 30}, {0, 5}}, 0},
        {{{0, 5}, {0, 0x80000000u}, {0, 0x7FFFFFFFu}}, 1},
        // Anything but 1 counts as playing.
        {{{2, 0}, {0, 0}, {0, 1}}, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nChosen);
        std::unique_ptr<CRecordingSample> pSample(NewSample(static_cast<int32_t>(c.buffers.size())));
        for (size_t i = 0; i < c.buffers.size(); ++i) {
            pSample->GetRecordingBuffer(static_cast<int32_t>(i))->m_nStopped = c.buffers[i].nStopped;
            pSample->GetRecordingBuffer(static_cast<int32_t>(i))->m_nPosition = c.buffers[i].nPosition;
        }
        // These values differ from one another and are looked up again in the chosen buffer below.
        // The start of -1 has to arrive unchanged: the sample hands it on and leaves its meaning
        // to the buffer.
        CSoundDriver::CPlayParams params;
        params.m_fPitch = 1.5f;
        params.m_bLoop = 1;
        params.m_nStartPosition = -1;
        EXPECT_TRUE(pSample->Play(params));
        for (int32_t i = 0; i < pSample->GetBufferCount(); ++i) {
            CRecordingBuffer* pBuffer = pSample->GetRecordingBuffer(i);
            // The chosen buffer gets Play and nothing else, with no Stop before it even when it
            // was still playing. The others are not touched.
            EXPECT_EQ(pBuffer->m_calls, i == c.nChosen ? Calls{"Play"} : Calls{}) << "buffer " << i;
        }
        const CSoundDriver::CPlayParams& given = pSample->GetRecordingBuffer(c.nChosen)->GetPlayParams();
        EXPECT_FLOAT_EQ(given.m_fPitch, 1.5f);
        EXPECT_EQ(given.m_bLoop, 1);
        EXPECT_EQ(given.m_nStartPosition, -1);
    }
    // A sample whose buffers were never made has nothing to play on.
    std::unique_ptr<CSoundDriver::CSample> pBare(m_driver.CreateSample(1, 0));
    EXPECT_FALSE(pBare->Play(CSoundDriver::CPlayParams()));
}

// A curve that tells the order of steps apart: it maps -1 to 1, so a fade level held to 0..1 after
// the curve instead of before it would give full volume.
float Square(float x) { return x * x; }

TEST_F(SoundDriver, TheGainMultipliesFadeGroupPlayAndSampleVolumes) {
    m_manager.SetGroupVolume(0, 0.3f);
    m_manager.SetGroupVolume(1, 0.8f);
    struct SCase {
        float fFade;
        CSoundDriver::CBuffer::FadeCurve pCurve;
        int32_t nGroup;
        float fPlay;
        float fSample;
        float fVolume;
        float fGain;
    };
    // The first case is 0.5 fade * 0.8 group * 1 play * 0.5 sample = 0.2, with the play volume of
    // 1.5 held to 1. The third squares the fade: 0.25 * 0.8 * 0.5 = 0.1. In the fifth the level of
    // -1 becomes 0 before the curve and the gain is 0; squared first, it would give 0.8. The last
    // holds a sample volume of 2 to 1, which leaves 0.8 * 0.25 = 0.2.
    const SCase cases[] = {
        {0.5f, nullptr, 1, 1.5f, 0.5f, 1.0f, 0.2f},
        {0.5f, nullptr, 0, 1.0f, 1.0f, 1.0f, 0.15f},
        {0.5f, &Square, 1, 1.0f, 1.0f, 0.5f, 0.1f},
        {2.0f, nullptr, 1, -1.0f, 1.0f, 1.0f, 0.0f},
        {-1.0f, &Square, 1, 1.0f, 1.0f, 1.0f, 0.0f},
        {1.0f, nullptr, 1, 1.0f, 2.0f, 0.25f, 0.2f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.fGain);
        std::unique_ptr<CRecordingSample> pSample(NewSample(1, c.nGroup));
        CRecordingBuffer* pBuffer = pSample->GetRecordingBuffer(0);
        pBuffer->SetFadeCurve(c.pCurve);
        pBuffer->SetFadeLevel(c.fFade);
        pBuffer->SetPlayVolume(c.fPlay);
        pBuffer->SetSampleVolume(c.fSample);
        // Comes last, so the gain recorded by it covers the factors set above.
        pBuffer->SetVolume(c.fVolume);
        EXPECT_FLOAT_EQ(pBuffer->m_fLastGain, c.fGain);
    }
    m_manager.SetGroupVolume(0, 1.0f);
    m_manager.SetGroupVolume(1, 1.0f);
}

TEST_F(SoundDriver, FadesMoveTheLevelAndAFadeOutStopsOnlyPastZeroWhenAsked) {
    struct SCase {
        bool bStopAtEnd;
        Calls calls;
    };
    // The same fade runs twice, and the recorded calls are the one thing that may differ: Stop if
    // it was asked for, nothing otherwise.
    for (const SCase& c : {SCase{true, {"Stop"}}, SCase{false, {}}}) {
        SCOPED_TRACE(c.bStopAtEnd);
        std::unique_ptr<CRecordingSample> pSample(NewSample(1));
        CRecordingBuffer* pBuffer = pSample->GetRecordingBuffer(0);
        pBuffer->FadeOut(2.0f, c.bStopAtEnd);
        EXPECT_FALSE(pBuffer->IsFadeDone());
        // A fade out over 2 s moves by 0.5 a second, so a step of 0.5 s takes off 0.25. These
        // values are exact in binary, and the fourth step lands on 0 precisely.
        for (float fLevel : {0.75f, 0.5f, 0.25f, 0.0f}) {
            // Cleared before each step, so the check after it shows that this step marked the
            // buffer and not an earlier one.
            pBuffer->SetDirty(false);
            pBuffer->FadeStep(0.5f);
            EXPECT_FLOAT_EQ(pBuffer->GetFadeLevel(), fLevel);
            EXPECT_TRUE(pBuffer->IsDirty());
        }
        // Reaching zero does not end the fade; going below it does. The buffer therefore still
        // counts as fading at level 0, and Stop has not been called yet.
        EXPECT_FALSE(pBuffer->IsFadeDone());
        EXPECT_EQ(pBuffer->m_calls, Calls{});
        pBuffer->SetDirty(false);
        // This step would lead to -0.25. The level is held at 0, the rate is cleared and Stop
        // follows if asked for. The level has not changed, so the buffer is not marked dirty.
        pBuffer->FadeStep(0.5f);
        EXPECT_EQ(pBuffer->GetFadeLevel(), 0.0f);
        EXPECT_TRUE(pBuffer->IsFadeDone());
        EXPECT_EQ(pBuffer->GetFadeRate(), 0.0f);
        EXPECT_FALSE(pBuffer->IsDirty());
        EXPECT_EQ(pBuffer->m_calls, c.calls);
        // A finished fade no longer moves.
        pBuffer->FadeStep(10.0f);
        EXPECT_EQ(pBuffer->m_calls, c.calls);

        // The fade in starts from the 0 left by the fade out. Two steps of 0.6 would make 1.2; the
        // level is held at 1 and the fade ends, without a Stop even in the run that asked for one.
        pBuffer->FadeIn(1.0f);
        EXPECT_FALSE(pBuffer->IsFadeDone());
        pBuffer->FadeStep(0.6f);
        EXPECT_FLOAT_EQ(pBuffer->GetFadeLevel(), 0.6f);
        pBuffer->FadeStep(0.6f);
        EXPECT_EQ(pBuffer->GetFadeLevel(), 1.0f);
        EXPECT_TRUE(pBuffer->IsFadeDone());
        EXPECT_EQ(pBuffer->m_calls, c.calls);
    }
}

TEST_F(SoundDriver, VolumeSettersMarkTheBufferDirtyOnlyOnAChange) {
    std::unique_ptr<CRecordingSample> pSample(NewSample(1));
    CRecordingBuffer* pBuffer = pSample->GetRecordingBuffer(0);
    // A new buffer already has both volumes at 1, so setting them again is no change and must not
    // cost an update.
    pBuffer->SetPlayVolume(1.0f);
    pBuffer->SetSampleVolume(1.0f);
    EXPECT_FALSE(pBuffer->IsDirty());
    pBuffer->SetPlayVolume(0.5f);
    EXPECT_TRUE(pBuffer->IsDirty());
    pBuffer->SetDirty(false);
    // Zero is a real change from 1 and is stored as such. The flag was cleared just before, so it
    // is this setter that is being checked and not the one above.
    pBuffer->SetSampleVolume(0.0f);
    EXPECT_TRUE(pBuffer->IsDirty());
    EXPECT_EQ(pBuffer->GetSampleVolume(), 0.0f);
    EXPECT_EQ(pBuffer->GetPlayVolume(), 0.5f);
}

TEST_F(SoundDriver, ReleasedSamplesGoUnlessKeptOrInUseAndFindSampleTakesThemBack) {
    CRecordingSample* pKept = NewSample(1, 1, "music");
    CRecordingSample* pUsed = NewSample(1, 0, "fx");
    CRecordingSample* pFree = NewSample(1, 0, "gone");
    CRecordingSample* pUnnamed = NewSample(1, 0, "");
    // The driver owns the four samples from here on. That is why they are plain pointers: some are
    // destroyed by ReleaseSample and the others by Done.
    for (CRecordingSample* pSample : {pKept, pUsed, pFree, pUnnamed})
        m_driver.AddSample(pSample);
    pKept->m_bKept = true;
    pUsed->m_bInUse = true;
    for (CRecordingSample* pSample : {pKept, pUsed, pFree})
        pSample->m_bReleased = true;
    // Three conditions have to meet before a sample goes: it is marked released, it is not kept
    // and it is not in use. Only pFree meets them, so its pointer must not be used after this
    // loop.
    for (CRecordingSample* pSample : {pKept, pUsed, pFree})
        m_driver.ReleaseSample(pSample);
    EXPECT_EQ(m_driver.m_events, Calls{"destroyed gone"});
    EXPECT_EQ(m_driver.GetSampleCount(), 3);
    // A sample that was not released stays.
    m_driver.ReleaseSample(pUnnamed);
    EXPECT_EQ(m_driver.GetSampleCount(), 3);

    // Names are compared with their case, so "FX" does not find "fx". The destroyed sample is not
    // found either.
    EXPECT_EQ(m_driver.FindSample("FX"), nullptr);
    EXPECT_EQ(m_driver.FindSample("gone"), nullptr);
    EXPECT_EQ(m_driver.FindSample("fx"), pUsed);
    // Being found clears the released mark, for the caller has taken the sample back. The kept
    // sample was not looked up and keeps its mark.
    EXPECT_FALSE(pUsed->m_bReleased);
    EXPECT_TRUE(pKept->m_bReleased);
    // A null name is treated like an empty one and finds the sample without a name.
    EXPECT_EQ(m_driver.FindSample(nullptr), pUnnamed);
    // Taken back, it survives the end of its use.
    pUsed->m_bInUse = false;
    m_driver.ReleaseSample(pUsed);
    EXPECT_EQ(m_driver.GetSampleCount(), 3);

    m_driver.Done();
    EXPECT_EQ(m_driver.GetSampleCount(), 0);
    EXPECT_EQ(m_driver.m_events.size(), 5u);
}

TEST_F(SoundDriver, PauseGroupsReachOnlyTheirSamplesBuffers) {
    // The two group numbers are crossed: this sample has group 0 and pause group 1, the other has
    // group 1 and stays in pause group 0. A driver that looked at the wrong number would pause the
    // wrong sample.
    CRecordingSample* pLoading = NewSample(2, 0);
    pLoading->m_nPauseGroup = 1;
    CRecordingSample* pOther = NewSample(1, 1);
    m_driver.AddSample(pLoading);
    m_driver.AddSample(pOther);
    m_driver.PauseGroup(1);
    // Group 0 was not paused before. The call is passed on to its buffers all the same, which
    // shows that this driver leaves it to them to ignore it.
    m_driver.ResumeGroup(0);
    // Both buffers of the sample are reached, not just the first.
    EXPECT_EQ(pLoading->GetRecordingBuffer(0)->m_calls, Calls{"Pause"});
    EXPECT_EQ(pLoading->GetRecordingBuffer(1)->m_calls, Calls{"Pause"});
    EXPECT_EQ(pOther->GetRecordingBuffer(0)->m_calls, Calls{"Resume"});
    m_driver.Done();
}

TEST(NoSoundDriver, SamplesAndBuffersAnswerWithoutSound) {
    // A null owner is accepted; nothing in this test goes through the manager.
    Engine::Sound::CSoundDriver_NoSound driver(nullptr);
    EXPECT_TRUE(driver.Init(Engine::Sound::CSoundDriverParams(), 22050, 3));
    EXPECT_EQ(driver.GetSampleRate(), 22050);
    CSoundDriver::CSample* pSample = driver.CreateSample(0, 1);
    pSample->SetName("a");
    pSample->AddPart("a");
    pSample->AddDelay(1.0);
    EXPECT_TRUE(pSample->CreateBuffers());
    EXPECT_TRUE(pSample->Prepare());
    EXPECT_EQ(pSample->GetBufferCount(), 1);
    EXPECT_EQ(pSample->GetLength(), 0u);
    EXPECT_EQ(pSample->GetSampleRate(), 0u);
    EXPECT_TRUE(pSample->Play(CSoundDriver::CPlayParams()));
    // This driver keeps no list, so adding a sample changes neither the count nor what FindSample
    // returns. The pointer stays valid and is used further down.
    driver.AddSample(pSample);
    EXPECT_EQ(driver.GetSampleCount(), 0);
    EXPECT_EQ(driver.FindSample("a"), nullptr);
    CSoundDriver::CBuffer* pBuffer = pSample->GetBuffer(0);
    EXPECT_EQ(pBuffer->IsStopped(), 1);
    EXPECT_EQ(pBuffer->GetPosition(true), 0u);
    pBuffer->SetSampleVolume(1.0f);
    // Volumes are accepted but not stored, so reading one back gives 0 and not the 1 set above.
    EXPECT_EQ(pBuffer->GetSampleVolume(), 0.0f);
    pBuffer->FadeOut(1.0f, true);
    // A fade is over at once, so code that waits for a fade to end does not wait for ever on a
    // silent driver.
    EXPECT_TRUE(pBuffer->IsFadeDone());
    EXPECT_TRUE(pBuffer->SetVolume(0.5f) && pBuffer->SetPan(1.0f) && pBuffer->SetPitch(2.0f));
    EXPECT_TRUE(pBuffer->Pause() && pBuffer->Resume() && pBuffer->Stop());
    // With no list to clean up in Done, the sample goes through ReleaseSample, which needs the
    // mark to destroy it.
    pSample->m_bReleased = true;
    driver.ReleaseSample(pSample);
    driver.Done();
    EXPECT_FALSE(driver.IsRunning());
}

// The bank drops its use of a sample it forgets without telling the driver; a sample released while in use must
// not be lost to the driver that lists nothing.
TEST(NoSoundDriver, ASampleReleasedWhileInUseGoesOnceItsUseEnds) {
    Engine::Sound::CSoundDriver_NoSound driver(nullptr);
    CSoundDriver::CSample* pMusic = driver.CreateSample(0, 1);
    pMusic->m_bInUse = true;
    pMusic->m_bReleased = true;
    driver.ReleaseSample(pMusic);
    EXPECT_EQ(driver.GetWaitingCount(), 1);
    // Releasing a waiting sample again must not enter it twice, or it would later be destroyed
    // twice.
    driver.ReleaseSample(pMusic);
    EXPECT_EQ(driver.GetWaitingCount(), 1);
    pMusic->m_bInUse = false;
    CSoundDriver::CSample* pOther = driver.CreateSample(0, 1);
    // pOther is not marked released, so it survives this call. The call still goes through the
    // waiting samples and destroys pMusic, whose use has ended without the driver being told.
    // pMusic must not be used after this.
    driver.ReleaseSample(pOther);
    EXPECT_EQ(driver.GetWaitingCount(), 0);
    pOther->m_bReleased = true;
    driver.ReleaseSample(pOther);
    // One still in use when the driver goes is destroyed with it.
    CSoundDriver::CSample* pLast = driver.CreateSample(0, 1);
    pLast->m_bInUse = true;
    pLast->m_bReleased = true;
    driver.ReleaseSample(pLast);
    EXPECT_EQ(driver.GetWaitingCount(), 1);
}

// The "sound" element of an inline "Settings.xml".
class CSettings {
public:
    explicit CSettings(const std::string& sound) : m_text("<settings>" + sound + "</settings>") {
        // The stream reads straight from m_text and is needed just for the parse. m_text comes
        // before m_document in the class, so it is ready by the time the body runs.
        CMemFile stream(m_text.data(), static_cast<int>(m_text.size()));
        m_document.Parse(stream);
    }
    // The element belongs to m_document, so the CSettings object has to outlive the use of the
    // returned pointer.
    const CXMLElement* Sound() const { return m_document.GetRoot()->FindChild("sound"); }

private:
    std::string m_text;
    CXMLFile m_document;
};

TEST(SoundDriverRegistry, TheDriverIsChosenByNameOrTheDefaultOrder) {
    struct SCase {
        const char* sound;
        // Whether the shared DirectSound object can be made.
        bool bOutput;
        std::vector<std::string> tried;
        // The driver made: "DirectSound", "DirectSoundMixer", "NoSound" or none.
        std::string made;
        bool bUnknownLogged;
    };
    // With no driver named, the default order is tried until one starts, and NoSound ends the list
    // because it needs no output. A named driver is tried alone: if it fails, no driver is made.
    // Each driver answers to a long and a short name in either case, as "DIRECTSOUND" and "DSound"
    // show. An unknown name is logged and then treated as if none had been given.
    const SCase cases[] = {
        {"", true, {"DirectSound"}, "DirectSound", false},
        {"", false, {"DirectSound", "DirectSoundMixer", "NoSound"}, "NoSound", false},
        {"<sound/>", false, {"DirectSound", "DirectSoundMixer", "NoSound"}, "NoSound", false},
        {"<sound driver=\"dsoundmixer\"/>", true, {"DirectSoundMixer"}, "DirectSoundMixer", false},
        {"<sound driver=\"dsoundmixer\"/>", false, {"DirectSoundMixer"}, "", false},
        {"<sound driver=\"DIRECTSOUND\"/>", false, {"DirectSound"}, "", false},
        {"<sound driver=\"DSound\"/>", true, {"DirectSound"}, "DirectSound", false},
        {"<sound driver=\"nosound\"/>", true, {"NoSound"}, "NoSound", false},
        {"<sound driver=\"Foo\"/>", false, {"DirectSound", "DirectSoundMixer", "NoSound"}, "NoSound", true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.sound) + (c.bOutput ? " with output" : " without output"));
        ResetDSoundTestControls();
        GetDSoundTestControls().bManualBackend = true;
        // Makes the shared DirectSound object fail to be created, which both DirectSound drivers
        // depend on.
        GetDSoundTestControls().bCreateFails = !c.bOutput;
        TestSupport::CLogCapture log;
        CSettings settings(c.sound);
        Engine::Sound::CSoundDriverFactoryList list;
        Engine::Sound::CreateSoundDriverFactories(list);
        std::unique_ptr<CSoundDriver> pDriver(Engine::Sound::CreateSoundDriver(list, nullptr, settings.Sound()));
        // The factories go while the driver is still alive, so a driver must not refer back to the
        // factory that made it.
        Engine::Sound::DestroySoundDriverFactories(list);
        EXPECT_TRUE(list.empty());
        std::string made;
        if (dynamic_cast<Engine::Sound::CSoundDriver_NoSound*>(pDriver.get()))
            made = "NoSound";
        else if (dynamic_cast<Engine::Sound::CSoundOutput_DSound*>(pDriver.get()))
            made = "DirectSoundMixer";
        else if (dynamic_cast<Engine::Sound::CSoundDriver_DSound*>(pDriver.get()))
            made = "DirectSound";
        EXPECT_EQ(made, c.made);

        // Builds the full log and not just single lines, so a driver tried in the wrong order or
        // one attempt too many fails the test.
        const std::string create = std::string("    DirectSoundCreate(...) : ") + (c.bOutput ? "S_OK" : "DSERR_NODRIVER");
        std::vector<std::string> expected = {"[Available Sound Drivers begin]", "    DirectSound",
                                             "    DirectSoundMixer", "    NoSound", "[Available Sound Drivers end]"};
        if (c.bUnknownLogged)
            expected.push_back("Can't find sound driver by name 'Foo', using default");
        for (const std::string& name : c.tried) {
            expected.push_back("[Initializing '" + name + "'... begin]");
            // The mixer logs its settings before it asks for DirectSound, so they appear even when
            // the creation after them fails.
            if (name == "DirectSoundMixer") {
                expected.push_back("    Decode during mix : NO");
                expected.push_back("    Copy streamed samples to memory : YES");
            }
            if (name != "NoSound")
                expected.push_back(create);
            expected.push_back("[Initializing '" + name + "'... end]");
            // At most one attempt in a case succeeds, and it is the last. Those before it leave a
            // failure line after their end line.
            if (name != c.made)
                expected.push_back("Initialization of '" + name + "' failed");
        }
        std::vector<std::string> lines = log.Lines();
        // Blank lines at the end of the capture are dropped, as they say nothing about the
        // drivers.
        while (!lines.empty() && lines.back().empty())
            lines.pop_back();
        EXPECT_EQ(lines, expected);
        // Destroyed before the count is read, since a running driver still holds its reference.
        pDriver.reset();
        EXPECT_EQ(Engine::CDirectXDrivers::GetDSReferences(), 0);
    }
    // The controls are global, and a failure scripted here would otherwise reach tests that run
    // later.
    ResetDSoundTestControls();
}

TEST(SoundDriverRegistry, MixerEntryTakesItsSettingsFromTheSoundElement) {
    ResetDSoundTestControls();
    GetDSoundTestControls().bManualBackend = true;
    TestSupport::CLogCapture log;
    // Both values are the opposite of the defaults, so a setting that was not read would be
    // noticed.
    CSettings settings("<sound driver=\"DSoundMixer\" decode_during_mix=\"yes\" copy_streamed_samples_to_memory=\"no\"/>");
    Engine::Sound::CSoundDriverFactoryList list;
    Engine::Sound::CreateSoundDriverFactories(list);
    std::unique_ptr<CSoundDriver> pDriver(Engine::Sound::CreateSoundDriver(list, nullptr, settings.Sound()));
    Engine::Sound::DestroySoundDriverFactories(list);
    auto* pMixer = dynamic_cast<Engine::Sound::CSoundOutput_DSound*>(pDriver.get());
    ASSERT_NE(pMixer, nullptr);
    EXPECT_TRUE(pMixer->IsDecodeDuringMix());
    EXPECT_FALSE(pMixer->IsCopyStreamedSamplesToMemory());
    EXPECT_TRUE(log.HasLine("Decode during mix : YES"));
    EXPECT_TRUE(log.HasLine("Copy streamed samples to memory : NO"));
    // The driver goes first, while the controls it was started under are still in place.
    pDriver.reset();
    ResetDSoundTestControls();
}

// Records what the registry hands an entry.
class CRecordingFactory : public Engine::Sound::CSoundDriverFactory {
public:
    CRecordingFactory() : CSoundDriverFactory("Recorder", "Rec") {}
    CSoundDriver* Create(CSoundManager* pOwner, int32_t nSampleRate, uint32_t nFlags,
                         const CXMLElement* pSettings) override {
        m_nSampleRate = nSampleRate;
        m_nFlags = nFlags;
        m_pSettings = pSettings;
        auto* pDriver = new CRecordingSoundDriver(pOwner);
        // The driver is returned already started, as the registry expects of an entry; the
        // unique_ptr in the test takes ownership.
        pDriver->Init(Engine::Sound::CSoundDriverParams(), nSampleRate, nFlags);
        return pDriver;
    }
    // The start values, -1 and 99, are not expected in any case, so an entry that was never called
    // cannot pass by chance.
    int32_t m_nSampleRate = -1;
    uint32_t m_nFlags = 99;
    const CXMLElement* m_pSettings = nullptr;
};

TEST(SoundDriverRegistry, OutputSettingsReachTheEntryAndMalformedValuesKeepTheDefaults) {
    struct SCase {
        const char* sound;
        int32_t nRate;
        uint32_t nFlags;
    };
    // Flag 1 means mono and flag 2 means 8 bits, so turning off both gives 3. "abc" is not a yes
    // or no and leaves stereo on. The rate must be a whole positive number: 0, -1, an empty text
    // and "48000x", with its trailing letter, fall back to 44100.
    const SCase cases[] = {
        {"<sound/>", 44100, 0},
        {"<sound output_samplerate=\"22050\" output_stereo=\"off\"/>", 22050, 1},
        {"<sound output_16bit=\"no\" output_stereo=\"abc\"/>", 44100, 2},
        {"<sound output_stereo=\"0\" output_16bit=\"false\"/>", 44100, 3},
        {"<sound output_samplerate=\"0\"/>", 44100, 0},
        {"<sound output_samplerate=\"-1\"/>", 44100, 0},
        {"<sound output_samplerate=\"48000x\"/>", 44100, 0},
        {"<sound output_samplerate=\"\"/>", 44100, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.sound);
        TestSupport::CLogCapture log;
        CSettings settings(c.sound);
        CRecordingFactory factory;
        // The list points at a factory on the stack, so it is not given to
        // DestroySoundDriverFactories as the lists in the other tests are.
        Engine::Sound::CSoundDriverFactoryList list{&factory};
        CSoundManager manager;
        // Declared after the manager and the settings, so the driver is destroyed before the
        // objects it was given.
        std::unique_ptr<CSoundDriver> pDriver(Engine::Sound::CreateSoundDriver(list, &manager, settings.Sound()));
        ASSERT_NE(pDriver, nullptr);
        EXPECT_EQ(pDriver->GetOwner(), &manager);
        EXPECT_EQ(factory.m_nSampleRate, c.nRate);
        EXPECT_EQ(factory.m_nFlags, c.nFlags);
        EXPECT_EQ(factory.m_pSettings, settings.Sound());
    }
}

TEST(SoundDriverRegistry, MixerSettingsAreReadFromTheSoundElement) {
    struct SCase {
        const char* sound;
        bool bDecodeDuringMix;
        bool bCopyToMemory;
        bool bWriteToFile;
    };
    // The second case flips the three switches and mixes the spellings "yes", "off" and "1". In
    // the third, "maybe" and an empty text are not valid answers, so decoding stays off and
    // copying stays on.
    const SCase cases[] = {
        {"<sound/>", false, true, false},
        {"<sound decode_during_mix=\"yes\" copy_streamed_samples_to_memory=\"off\" write_sound_to_file=\"1\"/>", true,
         false, true},
        {"<sound decode_during_mix=\"maybe\" copy_streamed_samples_to_memory=\"\"/>", false, true, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.sound);
        CSettings settings(c.sound);
        Engine::Sound::CSoundOutputParams_DSound params;
        Engine::Sound::ReadMixerSettings(settings.Sound(), params);
        EXPECT_EQ(params.m_bDecodeDuringMix, c.bDecodeDuringMix);
        EXPECT_EQ(params.m_bCopyStreamedSamplesToMemory, c.bCopyToMemory);
        EXPECT_EQ(params.m_bWriteSoundToFile, c.bWriteToFile);
        EXPECT_EQ(params.m_pWindow, nullptr);
    }
    Engine::Sound::CSoundOutputParams_DSound defaults;
    // Without a sound element the call must be harmless and leave the defaults alone. Copying is
    // the one to check, because its default is true and a plain zeroing would lose it.
    Engine::Sound::ReadMixerSettings(nullptr, defaults);
    EXPECT_TRUE(defaults.m_bCopyStreamedSamplesToMemory);
    EXPECT_TRUE(Engine::Contains(Engine::Sound::CSoundOutputParams_DSound::GetStaticType(),
                                 Engine::Sound::CSoundDriverParams::GetStaticType()));
}

}  // namespace
