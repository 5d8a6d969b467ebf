#include "engine/platform/dsound/DSound.h"
#include "engine/platform/dsound/DSoundTestControls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// A setter works only on a buffer made with the matching flag; without it the call answers
// DSERR_INVALIDCALL, as BufferWithoutAControlRefusesIt shows.
constexpr uint32_t kAllControls = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;

// Holds one reference to the sound object and one to each buffer in m_buffers. A test must not
// give up the listed reference itself, or TearDown would release the buffer a second time.
class DSoundTest : public ::testing::Test {
protected:
    // The reset comes first because it would also undo the manual backend, and the backend is
    // chosen before DirectSoundCreate because that call opens the audio device.
    void SetUp() override {
        ResetDSoundTestControls();
        GetDSoundTestControls().bManualBackend = true;
        ASSERT_EQ(DirectSoundCreate(nullptr, &m_pDS, nullptr), DS_OK);
    }
    // GoogleTest runs this even after a failed ASSERT in SetUp, so the object may be null. The
    // buffers go before their object, and the closing reset drops scripted results that a test
    // left unused, which would otherwise answer calls of the next test.
    void TearDown() override {
        for (IDirectSoundBuffer* pBuffer : m_buffers)
            pBuffer->Release();
        if (m_pDS)
            m_pDS->Release();
        ResetDSoundTestControls();
    }

    // A buffer holding the bytes, made at the output rate.
    IDirectSoundBuffer* MakeBuffer(uint16_t nChannels, uint16_t nBits, const std::vector<uint8_t>& bytes,
                                   uint32_t nFlags = kAllControls | DSBCAPS_LOCSOFTWARE) {
        WAVEFORMATEX format;
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = nChannels;
        format.wBitsPerSample = nBits;
        // Bytes of one frame over its channels: 2 channels of 16 bits give 2 * 16 / 8 = 4. Byte
        // cursors and ring sizes in the tests are multiples of this.
        format.nBlockAlign = static_cast<uint16_t>(nChannels * nBits / 8);
        // At the output rate one rendered frame uses up one buffer frame, so samples and cursors
        // can be predicted exactly unless a test calls SetFrequency.
        format.nSamplesPerSec = m_pDS->GetOutputRate();
        format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
        DSBUFFERDESC desc;
        desc.dwSize = 36;
        desc.dwFlags = nFlags;
        desc.dwBufferBytes = static_cast<uint32_t>(bytes.size());
        desc.lpwfxFormat = &format;
        IDirectSoundBuffer* pBuffer = nullptr;
        // EXPECT rather than ASSERT, since GoogleTest's ASSERT macros return without a value and
        // so cannot stand in a function that returns a pointer. The null check below does the
        // stopping instead.
        EXPECT_EQ(m_pDS->CreateSoundBuffer(&desc, &pBuffer, nullptr), DS_OK);
        if (!pBuffer)
            return nullptr;
        Fill(pBuffer, bytes);
        m_buffers.push_back(pBuffer);
        return pBuffer;
    }
    // Overwrites the whole ring, so the bytes must be exactly as long as the buffer; the check of
    // n1 guards the copy. A failed ASSERT leaves only this function, and the calling test goes on.
    static void Fill(IDirectSoundBuffer* pBuffer, const std::vector<uint8_t>& bytes) {
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        // With DSBLOCK_ENTIREBUFFER the zero byte count still yields the full ring, as one region
        // starting at offset 0.
        ASSERT_EQ(pBuffer->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
        ASSERT_EQ(n1, bytes.size());
        std::memcpy(p1, bytes.data(), n1);
        EXPECT_EQ(pBuffer->Unlock(p1, n1, p2, n2), DS_OK);
    }
    // Lays samples out low byte first, as 16-bit PCM wants them: -2000 is 0xF830 and becomes 0x30,
    // 0xF8.
    static std::vector<uint8_t> Pcm16(std::initializer_list<int16_t> samples) {
        std::vector<uint8_t> bytes;
        for (int16_t s : samples) {
            bytes.push_back(static_cast<uint8_t>(s & 0xFF));
            bytes.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF));
        }
        return bytes;
    }
    static uint32_t Cursor(IDirectSoundBuffer* pBuffer) {
        uint32_t nPlay = 0, nWrite = 0;
        EXPECT_EQ(pBuffer->GetCurrentPosition(&nPlay, &nWrite), DS_OK);
        return nPlay;
    }
    static uint32_t Status(IDirectSoundBuffer* pBuffer) {
        // Starts at a value that is no valid status here, so a GetStatus that wrote nothing could
        // not pass for a stopped buffer, whose status is 0.
        uint32_t nStatus = 99;
        EXPECT_EQ(pBuffer->GetStatus(&nStatus), DS_OK);
        return nStatus;
    }

    IDirectSound* m_pDS = nullptr;
    std::vector<IDirectSoundBuffer*> m_buffers;
};

TEST_F(DSoundTest, RendererConvertsFormatsAndAppliesGainAndPan) {
    struct SCase {
        const char* name;
        uint16_t nChannels;
        uint16_t nBits;
        std::vector<uint8_t> frame;
        int32_t nVolume;
        int32_t nPan;
        int16_t nLeft;
        int16_t nRight;
    };
    // Gain is 10^(hundredths of a decibel / 2000): -602 gives about 0.5, so 1000 becomes 500, and
    // a pan of 2000 gives the left side 0.1, so 100. An 8-bit sample is widened as (value - 128) *
    // 256: 0xC0 gives 64 * 256 = 16384, 0x00 gives -32768 and 0xFF gives 32512.
    const SCase cases[] = {
        {"16-bit mono to both sides", 1, 16, Pcm16({1000}), 0, 0, 1000, 1000},
        {"-6.02 dB halves", 1, 16, Pcm16({1000}), -602, 0, 500, 500},
        {"silence floor", 1, 16, Pcm16({32767}), -10000, 0, 0, 0},
        {"pan right attenuates the left", 1, 16, Pcm16({1000}), 0, 2000, 100, 1000},
        {"pan left attenuates the right", 1, 16, Pcm16({1000}), 0, -2000, 1000, 100},
        {"8-bit mono is unsigned around 128", 1, 8, {0xC0}, 0, 0, 16384, 16384},
        {"16-bit stereo keeps its sides", 2, 16, Pcm16({1000, -2000}), 0, 0, 1000, -2000},
        {"8-bit stereo", 2, 8, {0x00, 0xFF}, 0, 0, -32768, 32512},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 4; ++i)
            bytes.insert(bytes.end(), c.frame.begin(), c.frame.end());
        IDirectSoundBuffer* pBuffer = MakeBuffer(c.nChannels, c.nBits, bytes);
        ASSERT_NE(pBuffer, nullptr);
        ASSERT_EQ(pBuffer->SetVolume(c.nVolume), DS_OK);
        ASSERT_EQ(pBuffer->SetPan(c.nPan), DS_OK);
        ASSERT_EQ(pBuffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        const std::vector<int16_t> out = m_pDS->Render(2);
        EXPECT_EQ(out, (std::vector<int16_t>{c.nLeft, c.nRight, c.nLeft, c.nRight}));
        // The buffer stays alive until TearDown, so it has to be stopped or its sound would be
        // added to the next case.
        pBuffer->Stop();
    }
}

// Two buffers at 30000 sum to 60000, which must clip to 32767; wrapped to 16 bits it would come
// out as -5536. The negative pass checks the other limit, -32768.
TEST_F(DSoundTest, SumsSaturateInsteadOfWrapping) {
    for (int16_t nValue : {int16_t{30000}, int16_t{-30000}}) {
        SCOPED_TRACE(nValue);
        for (int i = 0; i < 2; ++i)
            MakeBuffer(1, 16, Pcm16({nValue, nValue}))->Play(0, 0, DSBPLAY_LOOPING);
        const int16_t nExpected = nValue > 0 ? 32767 : -32768;
        EXPECT_EQ(m_pDS->Render(1), (std::vector<int16_t>{nExpected, nExpected}));
        // The list also holds the pair of the previous pass; stopping an already stopped buffer
        // changes nothing.
        for (IDirectSoundBuffer* pBuffer : m_buffers)
            pBuffer->Stop();
    }
}

TEST_F(DSoundTest, BuffersAdvanceByTheirFrequencyOverTheOutputRate) {
    struct SCase {
        uint32_t nFrequency;
        std::vector<int16_t> left;
    };
    const uint32_t nRate = m_pDS->GetOutputRate();
    // The cursor moves by frequency / output rate for each rendered frame, and the sample is taken
    // at its whole part with no blending. At half rate the positions 0, 0.5, 1, 1.5, 2, 2.5 read
    // 1, 1, 2, 2, 3, 3; at double rate 0, 2 and then 4, wrapped to 0, read 1, 3, 1.
    const SCase cases[] = {
        {nRate, {1, 2, 3, 4, 1, 2}},
        {nRate / 2, {1, 1, 2, 2, 3, 3}},
        {nRate * 2, {1, 3, 1, 3, 1, 3}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nFrequency);
        IDirectSoundBuffer* pBuffer = MakeBuffer(1, 16, Pcm16({1, 2, 3, 4}));
        ASSERT_EQ(pBuffer->SetFrequency(c.nFrequency), DS_OK);
        pBuffer->Play(0, 0, DSBPLAY_LOOPING);
        const std::vector<int16_t> out = m_pDS->Render(6);
        std::vector<int16_t> left;
        // The output is interleaved, so even indexes are the left side; a mono buffer sounds the
        // same on both.
        for (size_t i = 0; i < out.size(); i += 2)
            left.push_back(out[i]);
        EXPECT_EQ(left, c.left);
        pBuffer->Stop();
    }
}

TEST_F(DSoundTest, OneShotBufferStopsAtItsEndAndLoopingOneWraps) {
    IDirectSoundBuffer* pOnce = MakeBuffer(1, 16, Pcm16({1, 2, 3}));
    IDirectSoundBuffer* pLoop = MakeBuffer(1, 16, Pcm16({10, 20}));
    pOnce->Play(0, 0, 0);
    pLoop->Play(0, 0, DSBPLAY_LOOPING);
    EXPECT_EQ(Status(pLoop), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    const std::vector<int16_t> out = m_pDS->Render(5);
    // The one-shot gives 1, 2, 3 and then silence, the loop 10, 20, 10, 20, 10; their sums are 11,
    // 22, 13, 20, 10, each written to both sides.
    EXPECT_EQ(out, (std::vector<int16_t>{11, 11, 22, 22, 13, 13, 20, 20, 10, 10}));
    EXPECT_EQ(Status(pOnce), 0u);
    // Reaching the end rewinds a one-shot buffer as well as stopping it. The loop has moved 5
    // frames in a ring of 2, so it stands at frame 1, which is byte 2.
    EXPECT_EQ(Cursor(pOnce), 0u);
    EXPECT_EQ(Cursor(pLoop), 2u);
    // Pausing keeps the cursor where it stood.
    pLoop->Stop();
    m_pDS->Render(3);
    EXPECT_EQ(Cursor(pLoop), 2u);
    ASSERT_EQ(pLoop->SetCurrentPosition(0), DS_OK);
    EXPECT_EQ(Cursor(pLoop), 0u);
    // The ring is 4 bytes long, so positions run from 0 to 3 and the size itself is already out of
    // range.
    EXPECT_EQ(pLoop->SetCurrentPosition(4), DSERR_INVALIDPARAM);
}

TEST_F(DSoundTest, DuplicatesShareTheDataAndCountTheirOwnReferences) {
    IDirectSoundBuffer* pOriginal = MakeBuffer(1, 16, Pcm16({0, 0, 0, 0}));
    pOriginal->SetVolume(-602);
    IDirectSoundBuffer* pCopy = nullptr;
    ASSERT_EQ(m_pDS->DuplicateSoundBuffer(pOriginal, &pCopy), DS_OK);
    EXPECT_TRUE(pCopy->SharesDataWith(*pOriginal));
    EXPECT_EQ(pCopy->GetVolumeValue(), -602);
    // The original is filled after the copy was made, so hearing 7 and 8 from the copy proves one
    // shared block of data, while the original's cursor at 0 proves separate playback state.
    Fill(pOriginal, Pcm16({7, 8, 9, 10}));
    pCopy->SetVolume(0);
    pCopy->Play(0, 0, 0);
    EXPECT_EQ(m_pDS->Render(2), (std::vector<int16_t>{7, 7, 8, 8}));
    EXPECT_EQ(Cursor(pOriginal), 0u);
    EXPECT_EQ(m_pDS->GetBufferCount(), 2);
    // The copy is not in m_buffers, so the test balances its references itself: up to 2, then down
    // to 0, at which point the buffer count falls to 1.
    EXPECT_EQ(pCopy->AddRef(), 2u);
    EXPECT_EQ(pCopy->Release(), 1u);
    EXPECT_EQ(pCopy->Release(), 0u);
    EXPECT_EQ(m_pDS->GetBufferCount(), 1);
    EXPECT_EQ(m_pDS->AddRef(), 2u);
    EXPECT_EQ(m_pDS->Release(), 1u);
}

TEST_F(DSoundTest, LocksGiveOneOrTwoRegionsAndScriptedShortLocksCapThem) {
    IDirectSoundBuffer* pBuffer = MakeBuffer(2, 16, std::vector<uint8_t>(64, 0));
    struct SCase {
        uint32_t nOffset;
        uint32_t nBytes;
        uint32_t nShort;
        uint32_t nFirst;
        uint32_t nSecond;
    };
    // The ring has 64 bytes. Asking for 32 at offset 48 gives 16 up to the end and 16 from the
    // start; a cap of 20 keeps the first 16 and leaves 4 for the second region. A nShort of 0
    // means no cap is scripted.
    const SCase cases[] = {
        {0, 16, 0, 16, 0},
        {48, 32, 0, 16, 16},
        {48, 32, 20, 16, 4},
        {0, 16, 4, 4, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.nOffset * 1000 + c.nShort);
        if (c.nShort)
            GetDSoundTestControls().shortLocks.push_back(c.nShort);
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        ASSERT_EQ(pBuffer->Lock(c.nOffset, c.nBytes, &p1, &n1, &p2, &n2, 0), DS_OK);
        EXPECT_EQ(n1, c.nFirst);
        EXPECT_EQ(n2, c.nSecond);
        EXPECT_EQ(p2 != nullptr, c.nSecond != 0);
        EXPECT_EQ(pBuffer->Unlock(p1, n1, p2, n2), DS_OK);
    }
    void* p1 = nullptr;
    uint32_t n1 = 0;
    EXPECT_EQ(pBuffer->Lock(64, 4, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    // One scripted result serves one call, so the Lock after the failing one succeeds again. These
    // calls also show that the second region's pointers may be null.
    GetDSoundTestControls().lock.push_back(DSERR_BUFFERLOST);
    EXPECT_EQ(pBuffer->Lock(0, 4, &p1, &n1, nullptr, nullptr, 0), DSERR_BUFFERLOST);
    EXPECT_EQ(pBuffer->Lock(0, 4, &p1, &n1, nullptr, nullptr, 0), DS_OK);
}

TEST_F(DSoundTest, ScriptedFailuresRefuseTheirCalls) {
    SDSoundTestControls& controls = GetDSoundTestControls();
    controls.cooperativeLevel.push_back(DSERR_ALLOCATED);
    EXPECT_EQ(m_pDS->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DSERR_ALLOCATED);
    EXPECT_EQ(m_pDS->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);

    // Refusals go by the location flag asked for.
    controls.createSoftware.push_back(DSERR_OUTOFMEMORY);
    controls.createHardware.push_back(DSERR_GENERIC);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
    DSBUFFERDESC desc;
    desc.dwBufferBytes = 64;
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* pBuffer = nullptr;
    // The software refusal was queued first, yet the first hardware request gets the hardware one:
    // each location has its own queue. The third request finds its queue empty and succeeds.
    for (const auto& [nFlags, hr] : {std::pair{DSBCAPS_LOCHARDWARE, DSERR_GENERIC},
                                     std::pair{DSBCAPS_LOCSOFTWARE, DSERR_OUTOFMEMORY},
                                     std::pair{DSBCAPS_LOCHARDWARE, DS_OK}}) {
        desc.dwFlags = nFlags | kAllControls;
        EXPECT_EQ(m_pDS->CreateSoundBuffer(&desc, &pBuffer, nullptr), hr);
        if (pBuffer)
            m_buffers.push_back(pBuffer);
    }
    EXPECT_EQ(controls.createdFlags.size(), 3u);
    EXPECT_EQ(controls.createdFlags.front(), DSBCAPS_LOCHARDWARE | kAllControls);

    // One channel of 16 bits needs a block of 2 bytes, so 3 contradicts the other fields.
    format.nBlockAlign = 3;
    EXPECT_EQ(m_pDS->CreateSoundBuffer(&desc, &pBuffer, nullptr), DSERR_BADFORMAT);
    controls.duplicate.push_back(DSERR_ALLOCATED);
    IDirectSoundBuffer* pCopy = nullptr;
    EXPECT_EQ(m_pDS->DuplicateSoundBuffer(m_buffers.back(), &pCopy), DSERR_ALLOCATED);
    EXPECT_EQ(pCopy, nullptr);

    controls.bCreateFails = true;
    IDirectSound* pOther = nullptr;
    EXPECT_EQ(DirectSoundCreate(nullptr, &pOther, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(pOther, nullptr);
}

TEST_F(DSoundTest, BufferWithoutAControlRefusesIt) {
    IDirectSoundBuffer* pBuffer = MakeBuffer(1, 16, Pcm16({1, 2}), DSBCAPS_LOCSOFTWARE);
    EXPECT_EQ(pBuffer->SetVolume(-100), DSERR_INVALIDCALL);
    EXPECT_EQ(pBuffer->SetPan(100), DSERR_INVALIDCALL);
    EXPECT_EQ(pBuffer->SetFrequency(22050), DSERR_INVALIDCALL);
    IDirectSoundBuffer* pControlled = MakeBuffer(1, 16, Pcm16({1, 2}));
    // Each value lies just outside or below its range: volume ends at 0, pan starts at -10000 and
    // frequency starts at 100.
    EXPECT_EQ(pControlled->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(pControlled->SetPan(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(pControlled->SetFrequency(50), DSERR_INVALIDPARAM);
}

// SDL's audio device pulls the renderer on its own thread (the dummy driver in the test runs).
TEST(DSoundDeviceTest, AudioDevicePullsTheRendererUntilTheLastRelease) {
    ResetDSoundTestControls();
    IDirectSound* pDS = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &pDS, nullptr), DS_OK);
    ASSERT_TRUE(pDS->HasDevice());
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
    DSBUFFERDESC desc;
    desc.dwFlags = kAllControls | DSBCAPS_LOCSOFTWARE;
    desc.dwBufferBytes = 4000;
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* pBuffer = nullptr;
    ASSERT_EQ(pDS->CreateSoundBuffer(&desc, &pBuffer, nullptr), DS_OK);
    ASSERT_EQ(pBuffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    uint32_t nPlay = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The device thread moves the cursor at its own pace, so the test polls and stops at the first
    // nonzero position; the deadline only bounds a run in which nothing is pulled.
    while (nPlay == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pBuffer->GetCurrentPosition(&nPlay, nullptr);
    }
    EXPECT_NE(nPlay, 0u);
    EXPECT_EQ(pBuffer->Release(), 0u);
    // Dropping the last reference also clears pLastDS, so the controls do not keep a pointer to a
    // deleted object.
    EXPECT_EQ(pDS->Release(), 0u);
    EXPECT_EQ(GetDSoundTestControls().pLastDS, nullptr);
}

}  // namespace
