/*
 * Tests that drive the DirectSound output driver by hand against a controllable backend and a fake
 * clock. A test starts the driver, makes a sample from a generated tone, renders some frames and
 * calls RefillPass, then compares what was heard with the state the buffers report. Samples made
 * with a buffer count of 1 or more hold the whole sound, while a count of 0 gives a stream through
 * a ring of four units that refill passes keep filled. Backend failures are set up through shared
 * test controls, which have to be set before the call they should affect.
 */
#include "engine/sound/SoundDriverDSound.h"
#include "engine/sound/tests/OutputDriverFixture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using Engine::CDirectXDrivers;
using Engine::Sound::CSoundDriver_DSound;
using CBuffer_DSound = CSoundDriver_DSound::CBuffer_DSound;

// Tones used with this fixture count up from 1 or hold a constant above 0, so a zero in the
// rendered output means silence and a value tells which frame was heard.
class DSoundDriverTest : public OutputDriverTest {
protected:
    // A driver whose passes the test runs by hand, timed by the fake clock.
    bool Start(CSoundDriver_DSound& driver, int32_t nRate = 44100) {
        // Both settings come before Init, so no pass runs except where a test calls RefillPass,
        // and time moves only when a test advances the clock.
        driver.SetThreadsEnabled(false);
        driver.SetMillisecondSource(m_clock.Source());
        return driver.Init(Engine::Sound::CSoundDriverParams_DSound(), nRate, 0);
    }
    static CBuffer_DSound* Buffer(CSoundDriver::CSample* pSample, int32_t nIndex = 0) {
        return static_cast<CBuffer_DSound*>(pSample->GetBuffer(nIndex));
    }
    // Renders in steps, running a refill pass after each; the left channel of everything rendered.
    std::vector<int16_t> Play(CSoundDriver_DSound& driver, uint32_t nSteps, uint32_t nFrames,
                              const std::function<void(uint32_t)>& afterStep = nullptr) {
        std::vector<int16_t> heard;
        for (uint32_t i = 0; i < nSteps; ++i) {
            // The refill follows the render, so it sees the cursor where the step left it, and
            // afterStep sees the state after the refill. The call for step i therefore comes after
            // (i + 1) * nFrames frames.
            const std::vector<int16_t> left = Left(DS()->Render(nFrames));
            heard.insert(heard.end(), left.begin(), left.end());
            driver.RefillPass();
            if (afterStep)
                afterStep(i);
        }
        return heard;
    }
    static size_t FirstSound(const std::vector<int16_t>& heard) {
        for (size_t i = 0; i < heard.size(); ++i)
            if (heard[i] != 0)
                return i;
        // A recording without sound gives its own size, which is no valid index.
        return heard.size();
    }
};

TEST_F(DSoundDriverTest, VolumePanAndPitchReachTheBufferInItsUnits) {
    WriteTone16("tone.wav", 1000, [](uint32_t) { return int16_t{1000}; });
    CSoundDriver_DSound driver(&m_manager);
    ASSERT_TRUE(Start(driver));
    CBuffer_DSound* pBuffer = Buffer(MakeSample(driver, "tone", 1));
    IDirectSoundBuffer* pDSB = pBuffer->GetDirectSoundBuffer();
    ASSERT_NE(pDSB, nullptr);
    // DirectSound takes volume in hundredths of a decibel, from -10000 to 0. A gain of 0.5 is 2000
    // * log10(0.5), about -602; a gain of 0 has no logarithm and maps to the lowest value.
    for (const auto& [fGain, nVolume] : {std::pair{0.0f, -10000}, std::pair{0.5f, -602}, std::pair{1.0f, 0}}) {
        SCOPED_TRACE(fGain);
        EXPECT_TRUE(pBuffer->SetVolume(fGain));
        EXPECT_EQ(pDSB->GetVolumeValue(), nVolume);
    }
    for (const auto& [fPan, nPan] : {std::pair{1.0f, 10000}, std::pair{-1.0f, -10000}, std::pair{0.0f, 0}}) {
        SCOPED_TRACE(fPan);
        EXPECT_TRUE(pBuffer->SetPan(fPan));
        EXPECT_EQ(pDSB->GetPanValue(), nPan);
    }
    for (const auto& [fPitch, nFrequency] : {std::pair{1.0f, 44100u}, std::pair{0.5f, 22050u}}) {
        SCOPED_TRACE(fPitch);
        EXPECT_TRUE(pBuffer->SetPitch(fPitch));
        EXPECT_EQ(pDSB->GetFrequencyValue(), nFrequency);
    }
    // The group volume, fade and play volume multiply in.
    m_manager.SetGroupVolume(0, 0.5f);
    pBuffer->SetPlayVolume(0.5f);
    // Set last, with the other factors in place: 0.5 for the group, 0.5 for the play and 1.0 here
    // make 0.25. No fade was started, so it takes nothing off.
    pBuffer->SetVolume(1.0f);
    EXPECT_EQ(pDSB->GetVolumeValue(), CSoundDriver_DSound::GainToVolume(0.25f));
    EXPECT_EQ(CSoundDriver_DSound::PitchToFrequency(1.0f, 22050), 22050u);
}

TEST_F(DSoundDriverTest, InitFailuresGiveTheReferenceBack) {
    struct SCase {
        const char* name;
        bool bCreateFails;
        HRESULT cooperativeLevel;
    };
    // The first case fails before there is a DirectSound object, the second once it exists. Both
    // have to end with no references and no object.
    const SCase cases[] = {
        {"DirectSoundCreate", true, DS_OK},
        {"cooperative level", false, DSERR_ALLOCATED},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        GetDSoundTestControls().bCreateFails = c.bCreateFails;
        GetDSoundTestControls().cooperativeLevel = {c.cooperativeLevel};
        CSoundDriver_DSound driver(&m_manager);
        EXPECT_FALSE(Start(driver));
        EXPECT_FALSE(driver.IsRunning());
        EXPECT_EQ(CDirectXDrivers::GetDSReferences(), 0);
        EXPECT_EQ(CDirectXDrivers::GetDirectSound(), nullptr);
        // The controls are shared between the cases, so the failure set for this one is cleared,
        // and the manual backend is switched on again after the reset.
        ResetDSoundTestControls();
        GetDSoundTestControls().bManualBackend = true;
    }
}

TEST_F(DSoundDriverTest, RefusedSoftwareBufferIsRetriedInHardwareAndASecondRefusalFailsTheSample) {
    WriteTone16("tone.wav", 1000, [](uint32_t) { return int16_t{1000}; });
    CSoundDriver_DSound driver(&m_manager);
    ASSERT_TRUE(Start(driver));
    SDSoundTestControls& controls = GetDSoundTestControls();
    // One entry fails one software creation. Nothing is set for hardware, so the second try
    // succeeds.
    controls.createSoftware = {DSERR_OUTOFMEMORY};
    CSoundDriver::CSample* pRetried = MakeSample(driver, "tone", 2);
    // The flags differ only in 0x8 and 0x4, the software and hardware location bits, so the retry
    // asks for the same controls. Two entries for two buffers also show that buffer 1 needed no
    // creation of its own.
    EXPECT_EQ(controls.createdFlags, (std::vector<uint32_t>{0x180E8, 0x180E4}));
    EXPECT_TRUE(m_log.HasLine("CSoundOutput_DSound::Init() : CreateSoundBuffer(...) [Software] : FAILED"));
    EXPECT_FALSE(m_log.HasLine("CSoundOutput_DSound::Init() : CreateSoundBuffer(...) [Hardware] : FAILED"));
    EXPECT_TRUE(Buffer(pRetried, 0)->IsActive());
    EXPECT_TRUE(Buffer(pRetried, 1)->IsActive());

    controls.createSoftware = {DSERR_OUTOFMEMORY};
    controls.createHardware = {DSERR_OUTOFMEMORY};
    CSoundDriver::CSample* pFailed = MakeSample(driver, "tone", 2, false);
    EXPECT_TRUE(m_log.HasLine("CSoundOutput_DSound::Init() : CreateSoundBuffer(...) [Hardware] : FAILED"));
    // A failed sample still has its buffer objects. They can be asked for their state, but they
    // are inactive, count as stopped and refuse to play.
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_FALSE(Buffer(pFailed, i)->IsActive());
        EXPECT_EQ(Buffer(pFailed, i)->IsStopped(), 1);
        EXPECT_FALSE(Buffer(pFailed, i)->Play(Params(false)));
    }
    driver.Done();
    EXPECT_EQ(CDirectXDrivers::GetDSReferences(), 0);
}

TEST_F(DSoundDriverTest, ShortLockIsLoggedAndOnlyTheBytesLockedAreCopied) {
    WriteTone16("tone.wav", 1000, [](uint32_t) { return int16_t{1000}; });
    CSoundDriver_DSound driver(&m_manager);
    ASSERT_TRUE(Start(driver));
    // The tone is 1000 frames of 16-bit mono, so the upload asks for 2000 bytes and this lock
    // yields 100 of them.
    GetDSoundTestControls().shortLocks = {100};
    CSoundDriver::CSample* pSample = MakeSample(driver, "tone", 1);
    EXPECT_TRUE(m_log.HasLine(
        "Engine::Sound::CSoundDriver_DSound::CBuffer_DSound::Update() : Lock() : Locked 100 bytes, but requested 2000"));
    const std::vector<uint8_t> bytes = Buffer(pSample)->GetDirectSoundBuffer()->GetBytes();
    ASSERT_EQ(bytes.size(), 2000u);
    // 1000 is 0x03E8, and neither byte is zero. The zeros counted are therefore exactly the 1900
    // bytes that were not written.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), uint8_t{0}), 1900);
}

TEST_F(DSoundDriverTest, DuplicatedBuffersShareTheSoundAndTheFurthestOneRestarts) {
    WriteTone16("tone.wav", 20000, [](uint32_t k) { return static_cast<int16_t>(k % 1000 + 1); });
    CSoundDriver_DSound driver(&m_manager);
    ASSERT_TRUE(Start(driver));
    CSoundDriver::CSample* pSample = MakeSample(driver, "tone", 3);
    for (int32_t i = 1; i < 3; ++i)
        EXPECT_TRUE(Buffer(pSample, i)->GetDirectSoundBuffer()->SharesDataWith(*Buffer(pSample)->GetDirectSoundBuffer()));
    // Plays take the free buffers in order, 100 frames apart. After the loop the cursors stand at
    // 300, 200 and 100, and since the tone's value is its frame plus 1, the next frame mixes to
    // 603.
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(pSample->Play(Params(false)));
        EXPECT_EQ(Buffer(pSample, i)->IsStopped(), 0);
        DS()->Render(100);
    }
    // Three plays of one sound are heard together: frames 200, 100 and 0 of the tone.
    EXPECT_EQ(Left(DS()->Render(1))[0], 301 + 201 + 101);
    EXPECT_EQ(Buffer(pSample, 0)->GetPosition(false), 301u);
    EXPECT_EQ(Buffer(pSample, 2)->GetPosition(false), 101u);
    // No buffer is free for a fourth play, so buffer 0, the furthest at 301, goes back to 0 while
    // the others keep their places.
    ASSERT_TRUE(pSample->Play(Params(false)));
    EXPECT_EQ(Buffer(pSample, 0)->GetPosition(false), 0u);
    EXPECT_EQ(Buffer(pSample, 1)->GetPosition(false), 201u);
    EXPECT_EQ(Buffer(pSample, 2)->GetPosition(false), 101u);
}

TEST_F(DSoundDriverTest, StreamAfterSetPositionIsHeardAtOnce) {
    WriteTone16("music.wav", 100000, [](uint32_t k) { return static_cast<int16_t>(k % 1000 + 1); });
    CSoundDriver_DSound driver(&m_manager);
    ASSERT_TRUE(Start(driver));
    CSoundDriver::CSample* pSample = MakeSample(driver, "music", 0);
    CBuffer_DSound* pBuffer = Buffer(pSample);
    // This fills the ring ahead of the play, and the stream position notes the frame it was filled
    // for. A play from the same frame uses that data, after which the note is back at -1.
    pBuffer->SetPosition(0);
    EXPECT_EQ(pBuffer->GetStreamPosition(), 0);
    ASSERT_TRUE(pSample->Play(Params(true, 0)));
    driver.RefillPass();
    EXPECT_EQ(pBuffer->GetStreamPosition(), -1);
    // A unit is 17640 frames, 0.4 s at 44100 Hz. Its start is the source frame its data begins
    // with, so the four units begin at 0, 17640, 35280 and 52920.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(pBuffer->GetUnitStart(i), i * 17640);
    const std::vector<int16_t> heard = Play(driver, 8, 17640 / 2);
    ASSERT_EQ(heard.size(), 4u * 17640);
    // The stride of 997 checks 71 frames, and each falls on a different place in the tone's
    // 1000-frame pattern.
    for (uint32_t k = 0; k < heard.size(); k += 997)
        ASSERT_EQ(heard[k], static_cast<int16_t>(k % 1000 + 1)) << k;
    EXPECT_EQ(pBuffer->GetPosition(false), 4u * 17640);
}

TEST_F(DSoundDriverTest, StreamWithoutMatchingSetPositionIsHeardAfterFourUnits) {
    WriteTone16("music.wav", 100000, [](uint32_t k) { return static_cast<int16_t>(k % 1000 + 1); });
    struct SCase {
        // -1: no SetPosition.
        int32_t nSetPosition;
        int32_t nStart;
    };
    // A start other than the position set clears the units written for it.
    for (const SCase& c : {SCase{-1, 0}, SCase{0, 5500}}) {
        SCOPED_TRACE(c.nSetPosition);
        CSoundDriver_DSound driver(&m_manager);
        ASSERT_TRUE(Start(driver));
        CSoundDriver::CSample* pSample = MakeSample(driver, "music", 0);
        CBuffer_DSound* pBuffer = Buffer(pSample);
        if (c.nSetPosition >= 0)
            pBuffer->SetPosition(static_cast<uint32_t>(c.nSetPosition));
        ASSERT_TRUE(pSample->Play(Params(true, c.nStart)));
        driver.RefillPass();
        std::vector<uint32_t> positions;
        const std::vector<int16_t> heard =
            Play(driver, 50, 1764, [&](uint32_t) { positions.push_back(pBuffer->GetPosition(false)); });
        // With no usable data the ring plays silence for one full round, 4 * 17640 = 70560 frames.
        // From start 5500 the first sample is 501, and 1500 frames later it is 1, because frame
        // 7000 begins a new pattern.
        EXPECT_EQ(FirstSound(heard), 70560u);
        EXPECT_EQ(heard[70560], static_cast<int16_t>(c.nStart % 1000 + 1));
        EXPECT_EQ(heard[70560 + 1500], static_cast<int16_t>((c.nStart + 1500) % 1000 + 1));
        // Nothing is reported until the first sound plays (step 39 ends on it); refills record the frame they read.
        for (size_t i = 0; i < 39; ++i)
            ASSERT_EQ(positions[i], 0u) << i;
        // 40 steps of 1764 frames are 70560, so at index 39 the cursor has just reached the sound
        // and the position is the start frame itself. One step later it has moved on by 1764.
        EXPECT_EQ(positions[39], static_cast<uint32_t>(c.nStart));
        EXPECT_EQ(positions[40], static_cast<uint32_t>(c.nStart) + 1764);
    }
}

TEST_F(DSoundDriverTest, ShortOneShotStreamStopsOnceEveryUnitStartHoldsItsEnd) {
    WriteTone16("short.wav", 1000, [](uint32_t) { return int16_t{700}; });
    CSoundDriver_DSound driver(&m_manager);
    ASSERT_TRUE(Start(driver));
    CSoundDriver::CSample* pSample = MakeSample(driver, "short", 0);
    CBuffer_DSound* pBuffer = Buffer(pSample);
    ASSERT_TRUE(pSample->Play(Params(false, 0)));
    driver.RefillPass();
    std::vector<int32_t> stopped;
    const std::vector<int16_t> heard =
        Play(driver, 6, 17640, [&](uint32_t) { stopped.push_back(pBuffer->IsStopped()); });
    // A step renders one unit. Four steps of silence bring the cursor to the sound and the fifth
    // plays it. The refill after that gives the unit that held it the start 1000, the end of the
    // source, and with all four units at the end the stream stops.
    EXPECT_EQ(stopped, (std::vector<int32_t>{0, 0, 0, 0, 1, 1}));
    EXPECT_TRUE(pBuffer->IsEndReached());
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(pBuffer->GetUnitStart(i), 1000);
    // The sound was heard once, to its end.
    EXPECT_EQ(FirstSound(heard), 70560u);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), int16_t{700}), 1000);
    EXPECT_EQ(pBuffer->GetPosition(false), 1000u);
}

TEST_F(DSoundDriverTest, PauseKeepsTheCursorAndStopClearsTheRing) {
    WriteTone16("music.wav", 100000, [](uint32_t k) { return static_cast<int16_t>(k % 1000 + 1); });
    CSoundDriver_DSound driver(&m_manager);
    ASSERT_TRUE(Start(driver));
    CSoundDriver::CSample* pSample = MakeSample(driver, "music", 0);
    CBuffer_DSound* pBuffer = Buffer(pSample);
    pBuffer->SetPosition(0);
    ASSERT_TRUE(pSample->Play(Params(true, 0)));
    // No refill pass is needed here: SetPosition has filled 70560 frames, and this test renders
    // 511.
    DS()->Render(500);
    ASSERT_TRUE(pBuffer->Pause());
    EXPECT_EQ(pBuffer->IsStopped(), 1);
    EXPECT_EQ(Left(DS()->Render(10)), std::vector<int16_t>(10, 0));
    ASSERT_TRUE(pBuffer->Resume());
    // 500 frames were heard before the pause, so the next is frame 500 with the value 501. The ten
    // silent frames in between did not move the cursor.
    EXPECT_EQ(Left(DS()->Render(1))[0], 501);
    ASSERT_TRUE(pBuffer->Stop());
    const std::vector<uint8_t> ring = pBuffer->GetDirectSoundBuffer()->GetBytes();
    EXPECT_EQ(std::count(ring.begin(), ring.end(), uint8_t{0}), static_cast<std::ptrdiff_t>(ring.size()));
}

TEST_F(DSoundDriverTest, FadePassRunsEveryHundredMillisecondsAfterTheStepCallback) {
    WriteTone16("tone.wav", 1000, [](uint32_t) { return int16_t{1000}; });
    CSoundDriver_DSound driver(&m_manager);
    ASSERT_TRUE(Start(driver));
    // The last argument is the group. One sample goes in group 0 and one in group 1, so that
    // pausing a single group can be told from pausing both.
    CSoundDriver::CSample* pEffect = MakeSample(driver, "tone", 1, true, 0);
    CSoundDriver::CSample* pLoading = MakeSample(driver, "tone", 1, true, 1);
    CBuffer_DSound* pFaded = Buffer(pEffect);
    CBuffer_DSound* pHeld = Buffer(pLoading);
    pFaded->FadeOut(1.0f, false);
    pHeld->FadeOut(1.0f, false);
    struct SStep {
        float fElapsed;
        float fLevelSeen;
    };
    std::vector<SStep> steps;
    // The callback captures nothing, so what it needs reaches it through the user pointer. It
    // records the fade level at the time of the call, which shows whether it ran before the fade
    // moved.
    struct SContext {
        std::vector<SStep>* pSteps;
        CBuffer_DSound* pBuffer;
    } context{&steps, pFaded};
    driver.SetStepCallback(
        [](void* pUser, float fElapsed) {
            auto* pContext = static_cast<SContext*>(pUser);
            pContext->pSteps->push_back({fElapsed, pContext->pBuffer->GetFadeLevel()});
        },
        &context);

    // 99 ms are too few for a fade pass, and one more makes 100. The callback is then given 0.1 s
    // and still sees level 1.0, before the one-second fade drops to 0.9.
    m_clock.Advance(99);
    driver.RefillPass();
    EXPECT_TRUE(steps.empty());
    m_clock.Advance(1);
    driver.RefillPass();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_FLOAT_EQ(steps[0].fElapsed, 0.1f);
    EXPECT_FLOAT_EQ(steps[0].fLevelSeen, 1.0f);
    EXPECT_FLOAT_EQ(pFaded->GetFadeLevel(), 0.9f);
    EXPECT_EQ(pFaded->GetDirectSoundBuffer()->GetVolumeValue(), CSoundDriver_DSound::GainToVolume(0.9f));

    // Both groups paused: nothing at all.
    m_manager.PauseGroup(0);
    m_manager.PauseGroup(1);
    m_clock.Advance(250);
    driver.RefillPass();
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_FLOAT_EQ(pFaded->GetFadeLevel(), 0.9f);

    // One group paused: its samples keep their fade.
    m_manager.ResumeGroup(0);
    m_clock.Advance(250);
    driver.RefillPass();
    ASSERT_EQ(steps.size(), 2u);
    // The 250 ms spent with both groups paused are dropped: the elapsed time is 0.25 s, not 0.5 s.
    // Group 0 falls from 0.9 to 0.65.
    EXPECT_FLOAT_EQ(steps[1].fElapsed, 0.25f);
    EXPECT_FLOAT_EQ(pFaded->GetFadeLevel(), 0.65f);
    EXPECT_FLOAT_EQ(pHeld->GetFadeLevel(), 0.9f);
}

TEST_F(DSoundDriverTest, SweepSparesAReleasedSampleWhileAnotherThreadHoldsItsLock) {
    WriteTone16("tone.wav", 1000, [](uint32_t) { return int16_t{1000}; });
    CSoundDriver_DSound driver(&m_manager);
    ASSERT_TRUE(Start(driver));
    CSoundDriver::CSample* pSample = MakeSample(driver, "tone", 1);
    pSample->m_bReleased = true;

    std::mutex mutex;
    std::condition_variable changed;
    bool bHeld = false, bLetGo = false;
    // The two flags fix the order between the threads: the pass starts after the sample lock is
    // taken, and the lock is let go after the pass. Waiting on a flag also covers a notification
    // sent before the wait began.
    std::thread holder([&] {
        pSample->GetSampleLock().Lock();
        {
            std::unique_lock<std::mutex> lock(mutex);
            bHeld = true;
            changed.notify_all();
            changed.wait(lock, [&] { return bLetGo; });
        }
        pSample->GetSampleLock().Unlock();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return bHeld; });
    }
    // The pass must skip the sample, not wait for it. The holder lets go only after bLetGo is set
    // further down, so a pass that blocked on the lock would hang here.
    driver.RefillPass();
    EXPECT_EQ(driver.GetSampleCount(), 1);
    {
        std::lock_guard<std::mutex> lock(mutex);
        bLetGo = true;
        changed.notify_all();
    }
    // The holder unlocks the sample after it has left the mutex, so only the join makes sure that
    // the lock is free for the second pass, which then removes the sample and its DirectSound
    // buffer.
    holder.join();
    driver.RefillPass();
    EXPECT_EQ(driver.GetSampleCount(), 0);
    EXPECT_EQ(DS()->GetBufferCount(), 0);
}

// Positions are worked out in 64 bits: a looping stream's absolute source position times 256 passes 32 bits after
// 2^24 frames.
TEST_F(DSoundDriverTest, UnitStartsOfALongLoopingStreamKeepCounting) {
    WriteTone16("loop.wav", 100000, [](uint32_t k) { return static_cast<int16_t>(k % 1000 + 1); });
    CSoundDriver_DSound driver(&m_manager);
    ASSERT_TRUE(Start(driver));
    CSoundDriver::CSample* pSample = MakeSample(driver, "loop", 0);
    CBuffer_DSound* pBuffer = Buffer(pSample);
    pBuffer->SetPosition(0);
    ASSERT_TRUE(pSample->Play(Params(true, 0)));
    driver.RefillPass();
    // 1000 units of 17640 frames: 17,640,000 frames, past 2^24.
    Play(driver, 1000, 17640);
    // A step plays one unit, so 1000 steps bring the cursor back to unit 0. Its start counts on
    // across laps of the 100000-frame file, as does the looped position, while the plain position
    // wraps to 40000. In 256ths 17640000 is 4515840000, above the 32-bit limit of 4294967295.
    const uint32_t nCursorUnit = 1000 % 4;
    EXPECT_EQ(pBuffer->GetUnitStart(nCursorUnit), 1000 * 17640);
    EXPECT_EQ(pBuffer->GetPosition(true), 1000u * 17640);
    EXPECT_EQ(pBuffer->GetPosition(false), 1000u * 17640 % 100000);
}

}  // namespace
