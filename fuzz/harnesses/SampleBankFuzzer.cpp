// The sample bank: the input is served as "xml/sound.xml" and loaded into a bank over the DirectSound driver (the
// stand-in on SDL's audio device, the dummy one in the runs), then loaded again as a reload, every part is opened
// and its samples made, each of its effects played and each of its music entries wanted, and the driver's passes run
// the fades and refills by hand before the bank is cleared. Every sound file the bank names is one short tone, so
// each effect is decoded whole with the silences the bank puts around it: a bank that asks for hours of them asks for
// more memory than the harness allows.

#include "engine/core/DirectXDrivers.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/MemFile.h"
#include "engine/sound/SampleBank.h"
#include "engine/sound/SoundDriverDSound.h"
#include "engine/sound/SoundManager.h"
#include "tools/content/WavWriter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::Sound::CSampleBank;

constexpr const char* kBankPath = "xml/sound.xml";

// A twentieth of a second of 16-bit mono at 22050 Hz, converted to the driver's 44100 Hz when decoded.
const std::string& Tone()
{
    static const std::string tone = [] {
        std::vector<int16_t> samples(1102);
        for (size_t k = 0; k < samples.size(); ++k)
            samples[k] = static_cast<int16_t>((k % 50) * 400 - 10000);
        return Content::WriteWav(Content::PcmWav(1, 16, 22050, Content::Pcm16(samples))).Str();
    }();
    return tone;
}

// Serves the input as the bank and the tone as every ".wav" file; the manager is reset around every input.
class CBankFiles {
public:
    CBankFiles(const uint8_t* data, size_t size)
    {
        CFileManager& files = CFileManager::GetInstance();
        files.Reset();
        files.SetLooseFiles(true);
        files.SetOpener(std::make_unique<COpener>(data, size));
    }
    ~CBankFiles() { CFileManager::GetInstance().Reset(); }
    CBankFiles(const CBankFiles&) = delete;
    CBankFiles& operator=(const CBankFiles&) = delete;

private:
    class COpener : public CFileManager::IFileOpener {
    public:
        COpener(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
        CStream* Open(const Engine::CString& path) override
        {
            const std::string name = path.CStr();
            if (name == kBankPath)
                return new CMemFile(m_data, static_cast<int>(m_size));
            if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".wav") == 0)
                return new CMemFile(Tone().data(), static_cast<int>(Tone().size()));
            return nullptr;
        }

    private:
        const uint8_t* m_data;
        size_t m_size;
    };
};

// Opens every part and plays what it holds, with the driver's passes in between.
void PlayParts(CSampleBank& bank, CSoundManager& manager, Engine::Sound::CSoundDriver_DSound& driver)
{
    for (int32_t i = 0; i < bank.GetPartCount(); ++i) {
        Engine::CRefPtr<Engine::Sound::CSampleBankFile> pHandle = bank.GetPart(bank.GetPartAt(i).m_name);
        Engine::Sound::CSampleBankPart& part = *pHandle->GetPart();
        const bool bOnDemand = i % 2 == 0;
        Engine::Sound::CSampleBankPart::CreateSamples(part, bOnDemand);
        // What the loading work does for samples made on demand.
        for (Engine::Sound::CSampleBankSample& sample : part.m_samples)
            if (bOnDemand && sample.m_pSampleFile.Get())
                manager.CreateSample(sample.m_pSampleFile.Get());
        for (const Engine::Sound::CSampleBankSample& sample : part.m_samples)
            pHandle->PlayFx(sample.m_id.CStr());
        int32_t nChannel = 0;
        for (const Engine::Sound::CSampleBankMusic& music : part.m_music)
            pHandle->PlayMusic(music.m_id.CStr(), nChannel++ % 2, -1.0);
        for (int nPass = 0; nPass < 3; ++nPass)
            driver.RefillPass();
        pHandle->StopAllFx();
        driver.RefillPass();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    // One reference to the sound object for the whole run: the audio device is opened once, not per input.
    static const bool bAudio = Engine::CDirectXDrivers::DSInit();
    if (!bAudio)
        __builtin_trap();
    CBankFiles files(data, size);
    CSoundManager manager;
    auto pDriver = std::make_unique<Engine::Sound::CSoundDriver_DSound>(&manager);
    // The passes run here, one fade pass each: the clock moves 100 ms a reading.
    pDriver->SetThreadsEnabled(false);
    pDriver->SetMillisecondSource([nNow = uint64_t{0}]() mutable { return nNow += 100; });
    if (!pDriver->Init(Engine::Sound::CSoundDriverParams_DSound(), 44100, 0))
        __builtin_trap();
    Engine::Sound::CSoundDriver_DSound& driver = *pDriver;
    manager.SetDriver(std::move(pDriver));
    {
        CSampleBank bank(&manager);
        try {
            CSampleBank::LoadFile(kBankPath, bank, false);
            CSampleBank::LoadFile(kBankPath, bank, true);
            manager.AttachSampleBank(&bank);
            PlayParts(bank, manager, driver);
        } catch (const Engine::CException&) {
        }
        CSampleBank::Clear(bank);
    }
    manager.Shutdown();
    return 0;
}
