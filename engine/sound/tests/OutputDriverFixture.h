#pragma once
// What the tests of the two DirectSound drivers share: tones written as WAV files into the memory file set, the
// stand-in on its manual backend (the buffers move only when a test renders), a fake millisecond clock and the log.

#include "engine/core/DirectXDrivers.h"
#include "engine/platform/dsound/DSoundTestControls.h"
#include "engine/sound/SoundDriver.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/tests/SoundFiles.h"
#include "tests/support/FakeClock.h"
#include "tests/support/LogCapture.h"
#include "tools/content/WavWriter.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

class OutputDriverTest : public CSoundFilesTest {
protected:
    using CSoundDriver = Engine::Sound::CSoundDriver;

    void SetUp() override {
        CSoundFilesTest::SetUp();
        ResetDSoundTestControls();
        GetDSoundTestControls().bManualBackend = true;
    }
    void TearDown() override {
        ResetDSoundTestControls();
        CSoundFilesTest::TearDown();
    }

    // A 16-bit mono tone at the rate whose frame k is value(k).
    void WriteTone16(const std::string& name, uint32_t nFrames, const std::function<int16_t(uint32_t)>& value,
                     uint32_t nRate = 44100) {
        std::vector<int16_t> samples(nFrames);
        for (uint32_t k = 0; k < nFrames; ++k)
            samples[k] = value(k);
        Write(name, Content::WriteWav(Content::PcmWav(1, 16, nRate, Content::Pcm16(samples))));
    }
    // A tone of raw PCM bytes.
    void WritePcm(const std::string& name, uint16_t nChannels, uint16_t nBits, const std::string& bytes,
                  uint32_t nRate = 44100) {
        Write(name, Content::WriteWav(Content::PcmWav(nChannels, nBits, nRate, bytes)));
    }

    // A sample of the driver made as the sound manager makes one: parts, buffers, output, listed.
    CSoundDriver::CSample* MakeSample(CSoundDriver& driver, const char* pFile, int32_t nBuffers, bool bPrepared = true,
                                      uint8_t nPauseGroup = 0) {
        CSoundDriver::CSample* pSample = driver.CreateSample(nBuffers, 0);
        pSample->m_nPauseGroup = nPauseGroup;
        pSample->AddPart(pFile);
        EXPECT_TRUE(pSample->CreateBuffers());
        EXPECT_EQ(pSample->Prepare(), bPrepared);
        driver.AddSample(pSample);
        return pSample;
    }

    static CSoundDriver::CPlayParams Params(bool bLoop, int32_t nStart = 0, float fVolume = 1.0f) {
        CSoundDriver::CPlayParams params;
        params.m_bLoop = bLoop ? 1 : 0;
        params.m_nStartPosition = nStart;
        params.m_fVolume = fVolume;
        return params;
    }

    // The left channel of interleaved stereo.
    static std::vector<int16_t> Left(const std::vector<int16_t>& stereo) {
        std::vector<int16_t> left;
        for (size_t i = 0; i < stereo.size(); i += 2)
            left.push_back(stereo[i]);
        return left;
    }

    static IDirectSound* DS() { return Engine::CDirectXDrivers::GetDirectSound(); }

    CSoundManager m_manager;
    TestSupport::CFakeClock m_clock{5000};
    TestSupport::CLogCapture m_log;
};
