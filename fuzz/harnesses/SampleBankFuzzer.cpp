// The sample bank: the input is served as "xml/sound.xml" and loaded into a bank over the silent driver, then
// loaded again as a reload (which makes every part's samples), every part is opened, each of its effects played
// and each of its music entries wanted, a fade pass runs, and the bank is cleared.

#include "engine/core/Exception.h"
#include "engine/sound/SampleBank.h"
#include "engine/sound/SoundDriverNoSound.h"
#include "engine/sound/SoundManager.h"
#include "fuzz/harnesses/MemoryFiles.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using Engine::Sound::CSampleBank;

// Opens every part and plays what it holds; the samples' files are missing, as they may be in a damaged install.
void PlayParts(CSampleBank& bank)
{
    for (int32_t i = 0; i < bank.GetPartCount(); ++i) {
        Engine::CRefPtr<Engine::Sound::CSampleBankFile> pHandle = bank.GetPart(bank.GetPartAt(i).m_name);
        Engine::Sound::CSampleBankPart::CreateSamples(*pHandle->GetPart(), i % 2 == 0);
        for (const Engine::Sound::CSampleBankSample& sample : pHandle->GetPart()->m_samples)
            pHandle->PlayFx(sample.m_id.CStr());
        int32_t nChannel = 0;
        for (const Engine::Sound::CSampleBankMusic& music : pHandle->GetPart()->m_music)
            pHandle->PlayMusic(music.m_id.CStr(), nChannel++ % 2, -1.0);
        CSoundManager::CLock lock(bank.GetManager());
        bank.Update(0.25f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    Fuzz::CMemoryFiles files("xml/sound.xml", data, size);
    CSoundManager manager;
    manager.SetDriver(std::make_unique<Engine::Sound::CSoundDriver_NoSound>(&manager));
    {
        CSampleBank bank(&manager);
        try {
            CSampleBank::LoadFile("xml/sound.xml", bank, false);
            CSampleBank::LoadFile("xml/sound.xml", bank, true);
            PlayParts(bank);
        } catch (const Engine::CException&) {
        }
        CSampleBank::Clear(bank);
    }
    return 0;
}
