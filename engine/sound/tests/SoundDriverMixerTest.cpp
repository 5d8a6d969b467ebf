/*
 * Drives the software mixer over a scripted DirectSound back end and checks the exact samples,
 * play positions and log lines that come out. The driver's own threads are off, so a test runs the
 * mix pass and the stream pass by hand and can count frames: a pass is 1024 stereo frames, 4096
 * bytes, at 44100 Hz. Streams go through a ring of four units of 17640 frames, and the expected
 * silences and positions follow from these two sizes. Two tests add real threads to check locking
 * between a refill and other callers, and the last two check the wave file that Done writes.
 */
#include "engine/core/ByteOrder.h"
#include "engine/core/Exception.h"
#include "engine/sound/SoundOutputDSound.h"
#include "engine/sound/tests/OutputDriverFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace {

using Engine::CDirectXDrivers;
using Engine::Sound::CSoundOutput_DSound;
using CBuffer_Mixer = Engine::Sound::CSoundDriver_Mixer::CBuffer_Mixer;

// Holds the thread that reads a sound file at its next read until the test opens it, so the test can act while a
// refill is under way.
class CReadGate {
public:
    // Run before every read.
    void BeforeRead() {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_bArmed)
            return;
        // Disarmed as soon as a read is caught, so one Arm holds one read and the later reads of
        // the same refill run straight through.
        m_bArmed = false;
        m_bHeld = true;
        m_changed.notify_all();
        // The wait gives up the mutex while it sleeps. WaitHeld and Open need that mutex, so
        // holding it here would leave the read stuck for good.
        m_changed.wait(lock, [this] { return m_bOpen; });
    }
    // The next read is held.
    void Arm() {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The three flags are set together. An m_bOpen left over from an earlier round would let
        // the next read pass at once, and an old m_bHeld would make WaitHeld return before a read
        // had arrived.
        m_bArmed = true;
        m_bHeld = false;
        m_bOpen = false;
    }
    // Waits, with a generous limit, until a read is held; false when none came.
    bool WaitHeld() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_bHeld; });
    }
    // Lets the held read go on.
    void Open() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bOpen = true;
        m_changed.notify_all();
    }

private:
    // Guards the three flags below, which the reading thread and the test thread both touch. The
    // condition variable serves both directions: a read reporting that it is held, and the test
    // letting it go.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bArmed = false;
    bool m_bHeld = false;
    bool m_bOpen = false;
};

// Polls until the condition holds or the time is up; whether it held.
bool WaitFor(const std::function<bool()>& reached, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so it gets at least one try and a condition that
    // already holds succeeds even with a limit of zero.
    while (!reached()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class MixerDriverTest : public OutputDriverTest {
protected:
    // A driver whose passes the test runs by hand.
    bool Start(CSoundOutput_DSound& driver, bool bDecodeDuringMix = false, bool bWriteSoundToFile = false,
               bool bCopyStreamedSamplesToMemory = true) {
        // Set before Init, so that no mix or stream thread runs beside the passes the test makes
        // itself. Frame counts would otherwise depend on timing.
        driver.SetThreadsEnabled(false);
        Engine::Sound::CSoundOutputParams_DSound params;
        params.m_bDecodeDuringMix = bDecodeDuringMix;
        params.m_bWriteSoundToFile = bWriteSoundToFile;
        params.m_bCopyStreamedSamplesToMemory = bCopyStreamedSamplesToMemory;
        return driver.Init(params, 44100, 0);
    }
    static CBuffer_Mixer* Buffer(CSoundDriver::CSample* pSample, int32_t nIndex = 0) {
        // The cast is unchecked, so the sample has to come from a mixer driver.
        return static_cast<CBuffer_Mixer*>(pSample->GetBuffer(nIndex));
    }
    // One mixing pass: the interleaved stereo segment it wrote; then the output plays on by one segment.
    static std::vector<int16_t> Pass(CSoundOutput_DSound& driver) {
        driver.MixPass();
        const std::vector<uint8_t> bytes = driver.GetOutputBuffer()->GetBytes();
        // The driver reports the segment by number, and the segment size is in bytes, so the
        // product is a byte offset into the copied output buffer: segment 2 starts at byte 8192.
        const size_t nAt = static_cast<size_t>(driver.GetLastSegmentWritten()) * driver.GetSegmentSize();
        std::vector<int16_t> segment(CSoundOutput_DSound::kPassFrames * 2);
        // Samples are put together from two bytes, low byte first, which gives the same result on
        // a host of either byte order.
        for (size_t i = 0; i < segment.size(); ++i)
            segment[i] = static_cast<int16_t>(bytes[nAt + 2 * i] | (bytes[nAt + 2 * i + 1] << 8));
        // Moves the play cursor past the segment just read, 1024 frames on, so the next mix pass
        // has a new segment to fill.
        DS()->Render(CSoundOutput_DSound::kPassFrames);
        return segment;
    }
    // The left channel of several passes, the stream thread's pass run after each.
    static std::vector<int16_t> Passes(CSoundOutput_DSound& driver, uint32_t nPasses) {
        std::vector<int16_t> heard;
        for (uint32_t i = 0; i < nPasses; ++i) {
            const std::vector<int16_t> left = Left(Pass(driver));
            heard.insert(heard.end(), left.begin(), left.end());
            // The refill comes after the mix, so it sees the read position the pass has just
            // reached. Tests that need a refill left pending call Pass alone for the last step.
            driver.StreamPass();
        }
        return heard;
    }
    static std::string Repeat(const std::string& frame, uint32_t nCount) {
        std::string bytes;
        for (uint32_t i = 0; i < nCount; ++i)
            bytes += frame;
        return bytes;
    }
};

TEST_F(MixerDriverTest, LoopingEffectsFillThePassInTheirFormatAndGain) {
    struct SCase {
        const char* name;
        uint16_t nChannels;
        uint16_t nBits;
        std::string frame;
        float fVolume;
        int16_t nLeft;
        int16_t nRight;
    };
    // Eight-bit samples are unsigned around 128 and are scaled by 256: 0xC0 is 192, so (192 - 128)
    // * 256 = 16384, and 0x40 gives -16384. A mono frame goes to both sides, while stereo keeps
    // its channels apart. A gain of 300 acts as 1 and a gain of -1 as 0.
    const SCase cases[] = {
        {"16-bit mono to both sides", 1, 16, Content::Pcm16({1000}), 1.0f, 1000, 1000},
        {"half gain", 1, 16, Content::Pcm16({1000}), 0.5f, 500, 500},
        {"16-bit stereo", 2, 16, Content::Pcm16({1000, -2000}), 1.0f, 1000, -2000},
        {"8-bit mono", 1, 8, std::string(1, '\xC0'), 1.0f, 16384, 16384},
        {"8-bit stereo", 2, 8, std::string("\x40\xC0", 2), 1.0f, -16384, 16384},
        // Gains are held to full scale: larger ones would overflow the mixing product.
        {"gain above full", 1, 16, Content::Pcm16({30000}), 300.0f, 30000, 30000},
        {"negative gain", 1, 16, Content::Pcm16({1000}), -1.0f, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The file holds 300 equal frames, so the loop wraps three times in a pass of 1024. A wrap
        // that lost or doubled a byte would show up as a wrong value in one of the channels.
        WritePcm("effect.wav", c.nChannels, c.nBits, Repeat(c.frame, 300));
        CSoundOutput_DSound driver(&m_manager);
        ASSERT_TRUE(Start(driver));
        CSoundDriver::CSample* pSample = MakeSample(driver, "effect", 1);
        ASSERT_TRUE(pSample->Play(Params(true, 0, c.fVolume)));
        const std::vector<int16_t> segment = Pass(driver);
        for (size_t k = 0; k < CSoundOutput_DSound::kPassFrames; ++k) {
            ASSERT_EQ(segment[2 * k], c.nLeft) << k;
            ASSERT_EQ(segment[2 * k + 1], c.nRight) << k;
        }
    }
}

TEST_F(MixerDriverTest, ShortLoopWrapsAsOftenAsThePassNeeds) {
    // Values start at 1, not 0, so that a frame left silent cannot pass for the first frame of the
    // loop.
    WriteTone16("effect.wav", 300, [](uint32_t k) { return static_cast<int16_t>(k + 1); });
    CSoundOutput_DSound driver(&m_manager);
    ASSERT_TRUE(Start(driver));
    CSoundDriver::CSample* pSample = MakeSample(driver, "effect", 1);
    ASSERT_TRUE(pSample->Play(Params(true)));
    const std::vector<int16_t> left = Left(Pass(driver));
    for (size_t k = 0; k < left.size(); ++k)
        ASSERT_EQ(left[k], static_cast<int16_t>(k % 300 + 1)) << k;
    // The pass plays the loop three times, 900 frames, and then 124 more, so the position inside
    // the sound is 124.
    EXPECT_EQ(Buffer(pSample)->GetPosition(false), 1024u % 300);
}

TEST_F(MixerDriverTest, OneShotStopsOnThePassAfterItsLastFrame) {
    WriteTone16("effect.wav", 1500, [](uint32_t) { return int16_t{1000}; });
    CSoundOutput_DSound driver(&m_manager);
    ASSERT_TRUE(Start(driver));
    CSoundDriver::CSample* pSample = MakeSample(driver, "effect", 1);
    ASSERT_TRUE(pSample->Play(Params(false)));
    // The 1500 frames split into 1024 and 476, with the other 548 frames of the second pass
    // silent. That pass uses up the sound but leaves the buffer playing; the third finds nothing
    // left and marks it stopped.
    const size_t nCounts[] = {1024, 476, 0};
    const int32_t nStopped[] = {0, 0, 1};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::vector<int16_t> left = Left(Pass(driver));
        EXPECT_EQ(static_cast<size_t>(std::count(left.begin(), left.end(), int16_t{1000})), nCounts[i]);
        EXPECT_EQ(static_cast<size_t>(std::count(left.begin(), left.end(), int16_t{0})), 1024 - nCounts[i]);
        EXPECT_EQ(Buffer(pSample)->IsStopped(), nStopped[i]);
    }
    // A finished one-shot reports its last frame, 1499, and not the length 1500, so the position
    // stays inside the sound.
    EXPECT_EQ(Buffer(pSample)->GetPosition(false), 1499u);
}

TEST_F(MixerDriverTest, SilentBufferStillMovesOn) {
    WriteTone16("effect.wav", 5000, [](uint32_t k) { return static_cast<int16_t>(k + 1); });
    CSoundOutput_DSound driver(&m_manager);
    ASSERT_TRUE(Start(driver));
    CSoundDriver::CSample* pSample = MakeSample(driver, "effect", 1);
    ASSERT_TRUE(pSample->Play(Params(false, 0, 0.0f)));
    // With a gain of zero the pass writes 2048 zero samples, yet the position has to move on by
    // 1024 as if the sound were heard.
    EXPECT_EQ(Pass(driver), std::vector<int16_t>(2048, 0));
    EXPECT_EQ(Buffer(pSample)->GetPosition(false), 1024u);
    Buffer(pSample)->SetVolume(1.0f);
    // Frame 1024 holds 1025, since each frame holds its index plus one. Hearing 1 here would mean
    // that the silent pass had not moved the buffer.
    EXPECT_EQ(Left(Pass(driver))[0], 1025);
}

TEST_F(MixerDriverTest, ShortSegmentLockIsLoggedAndMixingGoesOn) {
    WriteTone16("effect.wav", 5000, [](uint32_t) { return int16_t{1000}; });
    CSoundOutput_DSound driver(&m_manager);
    ASSERT_TRUE(Start(driver));
    CSoundDriver::CSample* pSample = MakeSample(driver, "effect", 1);
    ASSERT_TRUE(pSample->Play(Params(true)));
    // Makes the next lock of the output buffer hand out 400 bytes in place of the 4096 asked for.
    // The list has one entry, so the pass after that gets its full segment.
    GetDSoundTestControls().shortLocks = {400};
    const std::vector<int16_t> segment = Pass(driver);
    EXPECT_TRUE(m_log.HasLine(
        "Engine::Sound::CSoundDriver_DSound::CBuffer_DSound::Update() : Lock() : Locked 400 bytes, but requested 4096"));
    // The first 100 frames reached the output, the rest of the segment kept its silence.
    EXPECT_EQ(std::count(segment.begin(), segment.end(), int16_t{1000}), 200);
    // The position moves by the whole pass although part of it was not written, so a short lock
    // costs a gap in the output and does not shift the sound in time.
    EXPECT_EQ(Buffer(pSample)->GetPosition(false), 1024u);
    EXPECT_EQ(Left(Pass(driver)), std::vector<int16_t>(1024, 1000));
}

TEST_F(MixerDriverTest, SumsSaturateAtSixteenBits) {
    // Two sounds of 30000 add up to 60000, which is held at 32767; the negative pair is held at
    // -32768. Plain truncation to 16 bits would turn 60000 into -5536, a loud click.
    for (int16_t nValue : {int16_t{30000}, int16_t{-30000}}) {
        SCOPED_TRACE(nValue);
        WriteTone16("effect.wav", 2000, [nValue](uint32_t) { return nValue; });
        CSoundOutput_DSound driver(&m_manager);
        ASSERT_TRUE(Start(driver));
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(MakeSample(driver, "effect", 1)->Play(Params(false)));
        const int16_t nExpected = nValue > 0 ? 32767 : -32768;
        EXPECT_EQ(Pass(driver), std::vector<int16_t>(2048, nExpected));
    }
}

TEST_F(MixerDriverTest, StaticStartBeforeOrPastTheSoundStaysInside) {
    WriteTone16("effect.wav", 2000, [](uint32_t k) { return static_cast<int16_t>(k + 1); });
    struct SCase {
        int32_t nStart;
        bool bLoop;
        int32_t nStopped;
        int16_t nFirst;
    };
    // A start before the sound counts as frame 0, which holds 1. A looping start past the end
    // wraps: 2005 % 2000 = 5, and frame 5 holds 6. A one-shot that starts at or past frame 2000
    // has nothing to play, so Play still returns true but the buffer is stopped at once and the
    // pass is silent.
    const SCase cases[] = {
        {-1, false, 0, 1},
        {10, false, 0, 11},
        {2005, true, 0, 6},
        {2000, false, 1, 0},
        {50000, false, 1, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nStart);
        CSoundOutput_DSound driver(&m_manager);
        ASSERT_TRUE(Start(driver));
        CSoundDriver::CSample* pSample = MakeSample(driver, "effect", 1);
        ASSERT_TRUE(pSample->Play(Params(c.bLoop, c.nStart)));
        EXPECT_EQ(Buffer(pSample)->IsStopped(), c.nStopped);
        EXPECT_EQ(Left(Pass(driver))[0], c.nFirst);
    }
}

TEST_F(MixerDriverTest, StreamIsHeardAtOnceAfterSetPositionAndAfterThreeUnitsWithout) {
    // The pattern repeats after 1000 frames and has no zero in it, so silence cannot be mistaken
    // for sound. Sixty passes take 61440 frames, less than the 100000 in the file, so the end of
    // the file plays no part here.
    WriteTone16("music.wav", 100000, [](uint32_t k) { return static_cast<int16_t>(k % 1000 + 1); });
    for (const bool bSetPosition : {true, false}) {
        SCOPED_TRACE(bSetPosition);
        CSoundOutput_DSound driver(&m_manager);
        ASSERT_TRUE(Start(driver));
        CSoundDriver::CSample* pSample = MakeSample(driver, "music", 0);
        CBuffer_Mixer* pBuffer = Buffer(pSample);
        // SetPosition fills the first units of the ring ahead of Play. Without it the ring starts
        // out silent and the sound first enters it in a later unit.
        if (bSetPosition)
            pBuffer->SetPosition(0);
        ASSERT_TRUE(pSample->Play(Params(true, 0)));
        std::vector<uint32_t> positions;
        std::vector<int16_t> heard;
        for (int i = 0; i < 60; ++i) {
            const std::vector<int16_t> left = Passes(driver, 1);
            heard.insert(heard.end(), left.begin(), left.end());
            positions.push_back(pBuffer->GetPosition(false));
        }
        // 52920 is three units of 17640 frames. The first refill goes into unit 3, so units 0 to 2
        // play as silence, and the sound begins 696 frames into pass 52.
        const size_t nStart = bSetPosition ? 0 : 52920;
        for (size_t k = 0; k < nStart; ++k)
            ASSERT_EQ(heard[k], 0) << k;
        for (size_t k = nStart; k < heard.size(); ++k)
            ASSERT_EQ(heard[k], static_cast<int16_t>((k - nStart) % 1000 + 1)) << k;
        // Without SetPosition the position stays 0 until the first sound plays (pass 52 ends at 53248).
        EXPECT_EQ(positions[50], bSetPosition ? 51u * 1024 : 0u);
        // Pass 52 ends at 53248, so 328 frames of the sound have been heard by then. With
        // SetPosition the count is that of all frames mixed.
        EXPECT_EQ(positions[51], bSetPosition ? 52u * 1024 : 53248u - 52920u);
    }
}

TEST_F(MixerDriverTest, AStopDuringARefillLeavesNoOldSoundForTheNextPlay) {
    WriteTone16("music.wav", 100000, [](uint32_t k) { return static_cast<int16_t>(k % 1000 + 1); });
    CSoundOutput_DSound driver(&m_manager);
    // Read from the file while streaming, so the test can hold a refill in the middle.
    ASSERT_TRUE(Start(driver, false, false, false));
    CSoundDriver::CSample* pSample = MakeSample(driver, "music", 0);
    CBuffer_Mixer* pBuffer = Buffer(pSample);
    ASSERT_TRUE(pSample->Play(Params(true, 0)));
    // Into unit 1: the next refill writes unit 0.
    Passes(driver, 17);
    // The 18th pass comes without a stream pass. It takes the read position from 17408 to 18432,
    // past the unit border at 17640, so a refill is due and is still pending when the gate is set
    // up.
    Pass(driver);
    ASSERT_EQ(pBuffer->GetReadPosition() / 17640, 1u);

    CReadGate gate;
    m_beforeRead = [&gate] { gate.BeforeRead(); };
    gate.Arm();
    // The refill needs its own thread because it blocks inside the file read until the gate opens.
    std::thread refill([&driver] { driver.StreamPass(); });
    // EXPECT is used while the threads run. An ASSERT would leave the function with a joinable
    // std::thread, and its destructor would end the whole program.
    EXPECT_TRUE(gate.WaitHeld());
    std::atomic<bool> bStopped{false};
    std::thread stop([pBuffer, &bStopped] {
        pBuffer->Lock();
        pBuffer->Stop();
        pBuffer->Unlock();
        bStopped = true;
    });
    // A stop that does not wait for the refill is done at once, and the refill then writes its unit into the
    // cleared ring; one that waits finishes after the refill. The stop gets a moment before the refill goes on.
    WaitFor([&bStopped] { return bStopped.load(); }, std::chrono::seconds(1));
    gate.Open();
    // Both threads are joined before the hook is cleared, since the refill calls it and the hook
    // refers to the local gate.
    refill.join();
    stop.join();
    m_beforeRead = nullptr;
    EXPECT_EQ(pBuffer->IsStopped(), 1);

    // Played again without SetPosition: three units of silence, then the sound from its start.
    ASSERT_TRUE(pSample->Play(Params(true, 0)));
    // 53 passes are 54272 frames: 52920 of silence and then 1352 of sound, more than one full
    // round of the pattern. A unit written after the stop would show up as sound inside the silent
    // stretch.
    const std::vector<int16_t> heard = Passes(driver, 53);
    for (size_t k = 0; k < 52920; ++k)
        ASSERT_EQ(heard[k], 0) << k;
    for (size_t k = 52920; k < heard.size(); ++k)
        ASSERT_EQ(heard[k], static_cast<int16_t>((k - 52920) % 1000 + 1)) << k;
}

TEST_F(MixerDriverTest, AStreamBusyElsewhereIsRefilledOnTheNextStreamPass) {
    WriteTone16("music.wav", 100000, [](uint32_t k) { return static_cast<int16_t>(k % 1000 + 1); });
    CSoundOutput_DSound driver(&m_manager);
    ASSERT_TRUE(Start(driver));
    CSoundDriver::CSample* pSample = MakeSample(driver, "music", 0);
    ASSERT_TRUE(pSample->Play(Params(true, 0)));
    // One pass starts the stream without refilling it, which leaves unit 3 waiting for the first
    // frames of the file.
    Pass(driver);
    {
        // Another thread holds the sample's lock, as SetPosition does while it fills the first units. The stream
        // pass holds the sample list, which the mix thread waits for: it must not wait for that lock.
        std::unique_lock<Engine::CMutex> busy(pSample->GetSampleLock());
        std::atomic<bool> bPassed{false};
        std::thread stream([&driver, &bPassed] {
            driver.StreamPass();
            bPassed = true;
        });
        // Should the stream pass wait for the sample's lock, the flag stays false and the limit
        // runs out, so the test fails instead of hanging.
        EXPECT_TRUE(WaitFor([&bPassed] { return bPassed.load(); }, std::chrono::seconds(30)));
        // -1 means that the unit has not been filled. The pass skipped the busy sample and left
        // nothing half done, so the next pass can pick it up.
        EXPECT_EQ(Buffer(pSample)->GetUnitStart(3), -1);
        // Unlocked before the join: a stream pass stuck on this lock could not end otherwise, and
        // the join would wait for ever.
        busy.unlock();
        stream.join();
    }
    driver.StreamPass();
    // Unit 3 now starts at frame 0 of the file, the place the skipped refill should have used.
    EXPECT_EQ(Buffer(pSample)->GetUnitStart(3), 0);
}

TEST_F(MixerDriverTest, ShortOneShotStreamStopsOnceEveryUnitStartHoldsItsEnd) {
    WriteTone16("short.wav", 1000, [](uint32_t) { return int16_t{700}; });
    CSoundOutput_DSound driver(&m_manager);
    ASSERT_TRUE(Start(driver));
    CSoundDriver::CSample* pSample = MakeSample(driver, "short", 0);
    // The 1000 frames go into unit 3 and units filled later start at 1000, the end of the sound.
    // Unit 3 itself keeps start 0 until the ring has come round and it is written again, so the
    // buffer still counts as playing long after its last audible frame.
    ASSERT_TRUE(pSample->Play(Params(false, 0)));
    // The ring wraps at 70560 frames, during pass 69.
    const std::vector<int16_t> heard = Passes(driver, 68);
    EXPECT_EQ(Buffer(pSample)->IsStopped(), 0);
    // 68 passes end at frame 69632 and the 69th at 70656, past the wrap. The refill that follows
    // replaces unit 3, the last one with a start below 1000.
    Passes(driver, 1);
    EXPECT_EQ(Buffer(pSample)->IsStopped(), 1);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Buffer(pSample)->GetUnitStart(i), 1000);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), int16_t{700}), 1000);
    EXPECT_EQ(heard[52920], 700);
}

TEST_F(MixerDriverTest, AdpcmDecodedWhileMixingMatchesDecodedUpFront) {
    std::vector<int16_t> samples(3000);
    for (size_t k = 0; k < samples.size(); ++k)
        samples[k] = static_cast<int16_t>((k * 37) % 20000 - 10000);
    // At half the output rate, so the shared conversion state is exercised too.
    Write("adpcm.wav", Content::WriteWav(Content::ImaAdpcmWav(
                           1, 256, 22050, Content::EncodeImaAdpcm(samples, 1, 256))));
    // Indexed by the bool below: entry 0 was decoded up front and entry 1 during the mix.
    std::vector<int16_t> heard[2];
    for (const bool bDecode : {false, true}) {
        SCOPED_TRACE(bDecode);
        CSoundOutput_DSound driver(&m_manager);
        ASSERT_TRUE(Start(driver, bDecode));
        CSoundDriver::CSample* pSample = MakeSample(driver, "adpcm", 2);
        EXPECT_EQ(Buffer(pSample, 0)->IsDecoding(), bDecode);
        EXPECT_EQ(Buffer(pSample, 1)->IsDecoding(), bDecode);
        // Two buffers at different places in the shared parts.
        ASSERT_TRUE(pSample->Play(Params(true)));
        heard[bDecode] = Passes(driver, 3);
        ASSERT_TRUE(pSample->Play(Params(false)));
        // The second Play takes the other buffer, as the first is still looping. Eight passes,
        // 8192 frames, outlast the roughly 6000 output frames of the one-shot, and the looping
        // buffer wraps within its 11 passes. Both modes have to agree at the end of the data and
        // at the loop.
        const std::vector<int16_t> more = Passes(driver, 8);
        heard[bDecode].insert(heard[bDecode].end(), more.begin(), more.end());
    }
    EXPECT_EQ(heard[1], heard[0]);
    // Two silent runs would be equal as well, so this makes sure that something was heard.
    EXPECT_NE(std::count(heard[0].begin(), heard[0].end(), int16_t{0}), static_cast<std::ptrdiff_t>(heard[0].size()));
}

TEST_F(MixerDriverTest, OutputStopsWhileBothPauseGroupsArePaused) {
    WriteTone16("effect.wav", 5000, [](uint32_t) { return int16_t{1000}; });
    CSoundOutput_DSound driver(&m_manager);
    ASSERT_TRUE(Start(driver));
    // The last argument puts the sample in pause group 1, which lets the end of the test pause it
    // apart from group 0.
    CSoundDriver::CSample* pLoading = MakeSample(driver, "effect", 1, true, 1);
    ASSERT_TRUE(pLoading->Play(Params(true)));
    const auto outputPlays = [&] {
        uint32_t nStatus = 0;
        driver.GetOutputBuffer()->GetStatus(&nStatus);
        return (nStatus & DSBSTATUS_PLAYING) != 0;
    };
    struct SStep {
        bool bPause;
        uint8_t nGroup;
        bool bPlays;
    };
    // Pauses are counted per group. Group 0 is paused twice, so one resume leaves it paused and
    // the output stays stopped. Resuming group 1 starts the output again even though group 0 still
    // has a pause open, since both groups must be paused to stop it.
    const SStep steps[] = {
        {true, 1, true},   {true, 0, false}, {true, 0, false}, {false, 0, false},
        {false, 1, true},  {true, 0, true},  {false, 0, true},
    };
    for (const SStep& step : steps) {
        if (step.bPause)
            driver.PauseGroup(step.nGroup);
        else
            driver.ResumeGroup(step.nGroup);
        EXPECT_EQ(outputPlays(), step.bPlays) << step.bPause << int(step.nGroup);
    }
    // A paused group's buffers are not mixed and keep their place.
    driver.PauseGroup(1);
    const uint32_t nPosition = Buffer(pLoading)->GetPosition(false);
    EXPECT_EQ(Left(Pass(driver)), std::vector<int16_t>(1024, 0));
    EXPECT_EQ(Buffer(pLoading)->GetPosition(false), nPosition);
    driver.ResumeGroup(1);
    EXPECT_EQ(Left(Pass(driver))[0], 1000);
}

TEST_F(MixerDriverTest, FadesAdvanceByMixedTime) {
    WriteTone16("effect.wav", 5000, [](uint32_t) { return int16_t{1000}; });
    CSoundOutput_DSound driver(&m_manager);
    ASSERT_TRUE(Start(driver));
    CSoundDriver::CSample* pSample = MakeSample(driver, "effect", 1);
    ASSERT_TRUE(pSample->Play(Params(true)));
    // A fade of one second to silence that does not stop the buffer at its end.
    Buffer(pSample)->FadeOut(1.0f, false);
    std::vector<std::pair<int, float>> steps;
    // Declared outside the loop that counts it, so the callback can note in which pass a step
    // came. The callback has no captures and reaches both variables through the user pointer.
    int nPass = 0;
    struct SContext {
        std::vector<std::pair<int, float>>* pSteps;
        int* pPass;
    } context{&steps, &nPass};
    driver.SetStepCallback(
        [](void* pUser, float fElapsed) {
            auto* pContext = static_cast<SContext*>(pUser);
            pContext->pSteps->emplace_back(*pContext->pPass, fElapsed);
        },
        &context);
    for (nPass = 1; nPass <= 10; ++nPass)
        Pass(driver);
    // Fades do not move on each pass. A step comes after five passes and carries the mixed time,
    // 5120 / 44100, about 0.116 s, so ten passes give two steps and a level of about 0.768.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].first, 5);
    EXPECT_FLOAT_EQ(steps[0].second, 5120.0f / 44100.0f);
    EXPECT_EQ(steps[1].first, 10);
    EXPECT_FLOAT_EQ(Buffer(pSample)->GetFadeLevel(), 1.0f - 2 * 5120.0f / 44100.0f);
    // The other volumes are at 1, so the mix gain equals the fade level.
    EXPECT_FLOAT_EQ(Buffer(pSample)->GetMixGain(), Buffer(pSample)->GetFadeLevel());
    EXPECT_EQ(driver.GetFramesMixed(), 10u * 1024);
}

TEST_F(MixerDriverTest, InitLogsItsSettingsAndGivesTheReferenceBackOnFailure) {
    {
        CSoundOutput_DSound driver(&m_manager);
        ASSERT_TRUE(Start(driver));
        EXPECT_TRUE(m_log.HasLine("Decode during mix : NO"));
        EXPECT_TRUE(m_log.HasLine("Copy streamed samples to memory : YES"));
        EXPECT_EQ(GetDSoundTestControls().createdFlags, std::vector<uint32_t>{0x18008});
    }
    // Logged by the driver's destructor at the end of the block above. Done is not called here, so
    // the destructor alone has to release the buffer and give back the DirectSound reference.
    EXPECT_TRUE(m_log.HasLine("m_pDSB->Release() : 0"));
    EXPECT_EQ(CDirectXDrivers::GetDSReferences(), 0);

    struct SCase {
        const char* name;
        HRESULT cooperativeLevel;
        std::deque<HRESULT> software;
        std::deque<HRESULT> hardware;
        bool bStarts;
        std::vector<uint32_t> flags;
    };
    // Software mixing is asked for first, with flags 0x18008, and hardware, 0x18004, once that is
    // refused. Init fails when both are refused. A refused cooperative level ends it before a
    // buffer is asked for, so its list of flags is empty.
    const SCase cases[] = {
        {"cooperative level refused", DSERR_ALLOCATED, {}, {}, false, {}},
        {"software refused", DS_OK, {DSERR_OUTOFMEMORY}, {}, true, {0x18008, 0x18004}},
        {"both refused", DS_OK, {DSERR_OUTOFMEMORY}, {DSERR_OUTOFMEMORY}, false, {0x18008, 0x18004}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The controls are shared between cases, and results scripted for one case must not be
        // left for the next. The reset also makes it necessary to choose the manual back end
        // again.
        ResetDSoundTestControls();
        SDSoundTestControls& controls = GetDSoundTestControls();
        controls.bManualBackend = true;
        controls.cooperativeLevel = {c.cooperativeLevel};
        controls.createSoftware = c.software;
        controls.createHardware = c.hardware;
        TestSupport::CLogCapture log;
        {
            CSoundOutput_DSound driver(&m_manager);
            EXPECT_EQ(Start(driver), c.bStarts);
            EXPECT_EQ(controls.createdFlags, c.flags);
            EXPECT_EQ(log.HasLine("CSoundOutput_DSound::Init() : CreateSoundBuffer(...) [Software] : FAILED"),
                      !c.software.empty());
            EXPECT_EQ(log.HasLine("CSoundOutput_DSound::Init() : CreateSoundBuffer(...) [Hardware] : FAILED"),
                      !c.hardware.empty());
        }
        // Checked after the driver has gone. A failed Init must give its reference back just as a
        // successful run does.
        EXPECT_EQ(CDirectXDrivers::GetDSReferences(), 0);
    }
}

// Works inside a temporary folder, because the driver writes "sound.wav" relative to the current
// directory.
class MixerDumpTest : public MixerDriverTest {
protected:
    void SetUp() override {
        MixerDriverTest::SetUp();
        char buffer[PATH_MAX];
        m_oldCwd = getcwd(buffer, sizeof(buffer)) ? buffer : ".";
        ASSERT_EQ(chdir(m_dir.Path().c_str()), 0);
    }
    void TearDown() override {
        // The old directory is restored before m_dir is destroyed, so the process is not left
        // standing in a folder that is being removed.
        ASSERT_EQ(chdir(m_oldCwd.c_str()), 0);
        MixerDriverTest::TearDown();
    }

    TestSupport::CTempDir m_dir;
    std::string m_oldCwd;
};

TEST_F(MixerDumpTest, DoneWritesEveryMixedSegmentToTheWaveFile) {
    WriteTone16("effect.wav", 300, [](uint32_t k) { return static_cast<int16_t>(k * 100 - 15000); });
    CSoundOutput_DSound driver(&m_manager);
    ASSERT_TRUE(Start(driver, false, true));
    ASSERT_TRUE(MakeSample(driver, "effect", 1)->Play(Params(true)));
    // Collects the samples as they were read from the output, low byte first, to compare them byte
    // for byte with the data part of the file.
    std::string mixed;
    for (int i = 0; i < 3; ++i)
        for (int16_t nSample : Pass(driver))
            mixed += Content::Pcm16({nSample});
    driver.Done();
    const std::string file = m_dir.Read("sound.wav");
    // A 44-byte header and three segments of 4096 bytes, 12332 in all. The size in the RIFF header
    // leaves out its own first 8 bytes, hence 36 plus the data.
    ASSERT_EQ(file.size(), 44u + 3 * 4096);
    const auto* p = reinterpret_cast<const uint8_t*>(file.data());
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(Engine::GetLE32(p + 4), 36u + 3 * 4096);
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Engine::GetLE32(p + 16), 16u);
    EXPECT_EQ(Engine::GetLE16(p + 20), 1u);
    EXPECT_EQ(Engine::GetLE16(p + 22), 2u);
    EXPECT_EQ(Engine::GetLE32(p + 24), 44100u);
    // Bytes per second: 44100 frames of 4 bytes, two channels of 16 bits.
    EXPECT_EQ(Engine::GetLE32(p + 28), 176400u);
    EXPECT_EQ(Engine::GetLE16(p + 32), 4u);
    EXPECT_EQ(Engine::GetLE16(p + 34), 16u);
    EXPECT_EQ(file.substr(36, 4), "data");
    EXPECT_EQ(Engine::GetLE32(p + 40), 3u * 4096);
    // Compared inside EXPECT_TRUE, so a mismatch does not print 12 KB of binary data.
    EXPECT_TRUE(file.substr(44) == mixed);
}

TEST_F(MixerDumpTest, FolderInTheWayOfTheWaveFileFailsDone) {
    // A folder with the name of the wave file makes opening it for writing fail.
    ASSERT_EQ(mkdir(m_dir.File("sound.wav").c_str(), 0700), 0);
    CSoundOutput_DSound driver(&m_manager);
    ASSERT_TRUE(Start(driver, false, true));
    Pass(driver);
    // Copied out of the exception, which is gone after the handler. If Done does not throw, the
    // text stays empty and the comparison fails.
    std::string message;
    try {
        driver.Done();
    } catch (const Engine::CException& e) {
        message = e.GetMessage().CStr();
    }
    EXPECT_EQ(message, "Unable to create wave file 'sound.wav'");
    // The error must not cut the shutdown short: the driver has stopped and its DirectSound
    // reference is given back although Done threw.
    EXPECT_FALSE(driver.IsRunning());
    EXPECT_EQ(CDirectXDrivers::GetDSReferences(), 0);
}

}  // namespace
