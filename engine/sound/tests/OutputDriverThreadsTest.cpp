#include "engine/sound/SampleBank.h"
#include "engine/sound/SoundDriverDSound.h"
#include "engine/sound/SoundOutputDSound.h"
#include "engine/sound/tests/OutputDriverFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using Engine::CDirectXDrivers;
using Engine::Sound::CSampleBank;
using Engine::Sound::CSampleBankPart;
using Engine::Sound::CSoundDriver_DSound;
using Engine::Sound::CSoundOutput_DSound;

// Polls until the condition holds, with a generous limit; whether it held.
bool WaitUntil(const std::function<bool()>& reached) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!reached()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The drivers on their own threads, pulled by SDL's audio device (the dummy driver in the test runs).
class OutputDriverThreadsTest : public OutputDriverTest {
protected:
    void SetUp() override {
        OutputDriverTest::SetUp();
        GetDSoundTestControls().bManualBackend = false;
    }
    void WriteMusic(uint32_t nRate) {
        WriteTone16("music.wav", 300000, [](uint32_t k) { return static_cast<int16_t>(k % 1000 + 1); }, nRate);
    }

    // Plays the music looping and waits, with a generous limit, until it has played past the units written before
    // the play: the driver's threads refill the ring.
    void PlayUntilRefilled(CSoundDriver& driver) {
        CSoundDriver::CSample* pSample = MakeSample(driver, "music", 0);
        CSoundDriver::CBuffer* pBuffer = pSample->GetBuffer(0);
        {
            std::lock_guard<Engine::CMutex> lock(driver.GetLock());
            pBuffer->SetPosition(0);
            ASSERT_TRUE(pSample->Play(Params(true, 0)));
        }
        const uint32_t nTarget = 5 * 17640;
        uint32_t nPosition = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (nPosition < nTarget && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::lock_guard<Engine::CMutex> lock(driver.GetLock());
            nPosition = pBuffer->GetPosition(true);
        }
        EXPECT_GE(nPosition, nTarget);
    }
    // The index of the first log line that is exactly the text (indentation ignored), -1 when none.
    int IndexOf(const std::string& text) const {
        const std::vector<std::string> lines = m_log.Lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].substr(std::min(lines[i].find_first_not_of(' '), lines[i].size())) == text)
                return static_cast<int>(i);
        return -1;
    }
};

TEST_F(OutputDriverThreadsTest, DirectSoundDriverRefillsAStreamOnItsThread) {
    // At four times the device's rate the buffer moves four frames per device frame: the ring turns over quickly.
    WriteMusic(176400);
    auto pDriver = std::make_unique<CSoundDriver_DSound>(&m_manager);
    ASSERT_TRUE(pDriver->Init(Engine::Sound::CSoundDriverParams_DSound(), 176400, 0));
    ASSERT_TRUE(DS()->HasDevice());
    EXPECT_FALSE(pDriver->IsDriverThread());
    PlayUntilRefilled(*pDriver);
    pDriver->Done();
    EXPECT_FALSE(pDriver->IsRunning());
    EXPECT_EQ(pDriver->GetSampleCount(), 0);
    EXPECT_EQ(CDirectXDrivers::GetDSReferences(), 0);
    EXPECT_GE(IndexOf("m_pDS->Release() : 0"), 0);
}

TEST_F(OutputDriverThreadsTest, MixerMixesAndRefillsOnItsThreadsAndReleasesTheOutputFirst) {
    // The mix thread fills one segment per segment played, so the output plays at the device's rate.
    WriteMusic(44100);
    auto pDriver = std::make_unique<CSoundOutput_DSound>(&m_manager);
    ASSERT_TRUE(pDriver->Init(Engine::Sound::CSoundOutputParams_DSound(), 44100, 0));
    ASSERT_TRUE(DS()->HasDevice());
    PlayUntilRefilled(*pDriver);
    EXPECT_GT(pDriver->GetFramesMixed(), 0u);
    pDriver->Done();
    EXPECT_FALSE(pDriver->IsRunning());
    EXPECT_EQ(pDriver->GetSampleCount(), 0);
    EXPECT_EQ(CDirectXDrivers::GetDSReferences(), 0);
    const int nOutput = IndexOf("m_pDSB->Release() : 0");
    EXPECT_GE(nOutput, 0);
    EXPECT_GT(IndexOf("m_pDS->Release() : 0"), nOutput);
}

TEST_F(OutputDriverThreadsTest, ABankPlaysStopsAndReleasesEffectsAndMusicWhileTheThreadsRun) {
    WriteMusic(44100);
    WriteTone16("click.wav", 4410, [](uint32_t k) { return static_cast<int16_t>(k % 100 * 100); });
    WriteTone16("wind.wav", 30000, [](uint32_t k) { return static_cast<int16_t>(k % 300); });
    Write("xml/sound.xml", "<sounds music_fade_duration='0.3'><parts><part name='p'>"
                           "<sample id='click' file='click' channels='4' music_fade_depth='50'/>"
                           "<sample id='wind' file='wind' channels='0' loop='yes'/>"
                           "<music id='music' file='music' preload='yes'/>"
                           "</part></parts></sounds>");
    for (const bool bMixer : {false, true}) {
        SCOPED_TRACE(bMixer);
        std::unique_ptr<CSoundDriver> pDriver;
        if (bMixer)
            pDriver = std::make_unique<CSoundOutput_DSound>(&m_manager);
        else
            pDriver = std::make_unique<CSoundDriver_DSound>(&m_manager);
        ASSERT_TRUE(pDriver->Init(Engine::Sound::CSoundOutputParams_DSound(), 44100, 0));
        CSoundDriver& driver = *pDriver;
        m_manager.SetDriver(std::move(pDriver));
        {
            CSampleBank bank(&m_manager);
            CSampleBank::LoadFile("xml/sound.xml", bank, false);
            m_manager.AttachSampleBank(&bank);
            Engine::CRefPtr<Engine::Sound::CSampleBankFile> pHandle = bank.GetPart("p");
            CSampleBankPart::CreateSamples(*pHandle->GetPart(), false);
            CSoundDriver::CSample* pMusic = pHandle->GetPart()->FindMusic("music")->m_pSample;
            ASSERT_NE(pMusic, nullptr);

            pHandle->PlayMusic("music", 0, 0.0);
            for (int i = 0; i < 6; ++i)
                pHandle->PlayFx("click");
            pHandle->PlayFx("wind");
            EXPECT_TRUE(pHandle->IsFxPlaying("wind"));
            // The driver's thread fades the music in, and it plays on while the effects duck it.
            EXPECT_TRUE(WaitUntil([&] { return pHandle->GetMusicPosition() > 0.5; }));
            pHandle->StopFx("wind");
            EXPECT_FALSE(pHandle->IsFxPlaying("wind"));
            pHandle->PlayFx("wind");
            pHandle->PlayFx("click");
            pHandle->StopAllFx();
            EXPECT_FALSE(pHandle->IsFxPlaying("wind"));
            EXPECT_FALSE(pHandle->IsFxPlaying("click"));

            // Unwanted, the music fades out and stops.
            pHandle->PlayMusic(nullptr, 0, 0.0);
            EXPECT_TRUE(WaitUntil([&] {
                CSoundManager::CLock lock(m_manager);
                return pMusic->GetBuffer(0)->IsStopped() == 1;
            }));
            // Released, every sample goes back to the driver, whose thread deletes them.
            pHandle = nullptr;
            EXPECT_TRUE(WaitUntil([&] { return driver.GetSampleCount() == 0; }));
        }
        m_manager.Shutdown();
        EXPECT_EQ(CDirectXDrivers::GetDSReferences(), 0);
    }
}

}  // namespace
