// The software mixer against SDL2's own mixing: 32 looping voices of 16-bit stereo, each with its own volume, mixed
// into 10 s of 44.1 kHz stereo output. The engine's side is the mixer driver's pass (CSoundDriver_Mixer::MixSegment,
// 1024 frames a pass), with its samples made from WAV files served from memory as the sound manager makes them; the
// reference adds the same voices with SDL_MixAudioFormat at the same volumes. Two pairs:
// - Mix: voices at the output rate, so neither side converts; samples are made once, outside the timing.
// - MixResampled: voices at 22,050 Hz. The mixer converts a static sound when its sample is prepared, so each
//   iteration makes and prepares the 32 samples and then mixes; the reference converts each voice with an
//   SDL_AudioStream and then mixes.
// The mixer has no pan (its buffers take one and ignore it), so neither side pans. The voices loop over 2 s of sound.

#include "engine/core/FileManager.h"
#include "engine/core/MemFile.h"
#include "engine/platform/dsound/DSoundTestControls.h"
#include "engine/sound/SoundDriver.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundOutputDSound.h"
#include "tools/content/WavWriter.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::Sound::CSoundDriver;
using Engine::Sound::CSoundOutput_DSound;

constexpr int kVoices = 32;
constexpr uint32_t kOutputRate = 44100;
constexpr uint32_t kVoiceSeconds = 2;
constexpr uint32_t kPassFrames = CSoundOutput_DSound::kPassFrames;
// 10 s of output in whole passes.
constexpr uint32_t kPasses = (kOutputRate * 10 + kPassFrames - 1) / kPassFrames;

// Voice v: a tone of its own pitch on each side, 16-bit stereo.
std::vector<int16_t> VoiceSamples(int nVoice, uint32_t nRate)
{
    std::vector<int16_t> samples(size_t{nRate} * kVoiceSeconds * 2);
    for (size_t k = 0; k < samples.size() / 2; ++k) {
        const double t = static_cast<double>(k) / nRate;
        samples[2 * k] = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * (110.0 + 20.0 * nVoice) * t));
        samples[2 * k + 1] = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * (165.0 + 15.0 * nVoice) * t));
    }
    return samples;
}

std::string VoiceName(int nVoice, uint32_t nRate) { return "voice" + std::to_string(nVoice) + "_" + std::to_string(nRate); }

// The WAV files of both rates, by name.
const std::map<std::string, std::string>& VoiceFiles()
{
    static const std::map<std::string, std::string> files = [] {
        std::map<std::string, std::string> out;
        for (uint32_t nRate : {kOutputRate, kOutputRate / 2})
            for (int v = 0; v < kVoices; ++v)
                out[VoiceName(v, nRate) + ".wav"] = Content::WriteWav(
                    Content::PcmWav(2, 16, nRate, Content::Pcm16(VoiceSamples(v, nRate)))).Str();
        return out;
    }();
    return files;
}

class CMemoryOpener : public CFileManager::IFileOpener {
public:
    CStream* Open(const Engine::CString& path) override
    {
        const auto it = VoiceFiles().find(path.CStr());
        return it == VoiceFiles().end() ? nullptr
                                        : new CMemFile(it->second.data(), static_cast<int>(it->second.size()));
    }
};

// Voice v's volume: from 0.25 up to 1.
float VoiceVolume(int nVoice) { return 0.25f + 0.75f * static_cast<float>(nVoice) / (kVoices - 1); }

// The engine's mixer on the output stand-in's manual backend (no device, no threads): passes run when called.
class CEngineMixer {
public:
    explicit CEngineMixer(uint32_t nVoiceRate)
    {
        VoiceFiles();
        CFileManager& files = CFileManager::GetInstance();
        files.Reset();
        files.SetLooseFiles(true);
        files.SetOpener(std::make_unique<CMemoryOpener>());
        ResetDSoundTestControls();
        GetDSoundTestControls().bManualBackend = true;
        m_pDriver = std::make_unique<CSoundOutput_DSound>(&m_manager);
        m_pDriver->SetThreadsEnabled(false);
        Engine::Sound::CSoundOutputParams_DSound params;
        if (!m_pDriver->Init(params, static_cast<int32_t>(kOutputRate), 0))
            std::abort();
        for (int v = 0; v < kVoices; ++v) {
            CSoundDriver::CSample* pSample = m_pDriver->CreateSample(1, 0);
            pSample->AddPart(VoiceName(v, nVoiceRate).c_str());
            if (!pSample->CreateBuffers() || !pSample->Prepare())
                std::abort();
            m_pDriver->AddSample(pSample);
            CSoundDriver::CPlayParams play;
            play.m_bLoop = 1;
            play.m_fVolume = VoiceVolume(v);
            if (!pSample->Play(play))
                std::abort();
            m_samples.push_back(pSample);
        }
    }
    ~CEngineMixer()
    {
        m_pDriver->Done();
        m_pDriver.reset();
        CFileManager::GetInstance().Reset();
        ResetDSoundTestControls();
    }
    void Mix(int16_t* pOut) { m_pDriver->MixSegment(pOut); }
    // The gain the mixer took from a voice's volume, as SDL's 0..128 volume.
    int SdlVolume(int nVoice) const
    {
        const auto* pBuffer =
            static_cast<CSoundOutput_DSound::CBuffer_Mixer*>(m_samples[static_cast<size_t>(nVoice)]->GetBuffer(0));
        return static_cast<int>(std::lround(pBuffer->GetMixGain() * SDL_MIX_MAXVOLUME));
    }

private:
    CSoundManager m_manager;
    std::unique_ptr<CSoundOutput_DSound> m_pDriver;
    std::vector<CSoundDriver::CSample*> m_samples;
};

void Mix_Engine(benchmark::State& state)
{
    CEngineMixer mixer(kOutputRate);
    std::vector<int16_t> out(size_t{kPassFrames} * 2);
    // A mixer that plays nothing would win for nothing.
    mixer.Mix(out.data());
    if (std::all_of(out.begin(), out.end(), [](int16_t n) { return n == 0; })) {
        state.SkipWithError("the mixer's voices are silent");
        return;
    }
    for (auto _ : state) {
        for (uint32_t p = 0; p < kPasses; ++p) {
            mixer.Mix(out.data());
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kPasses * kPassFrames);
}
BENCHMARK(Mix_Engine)->Unit(benchmark::kMillisecond);

// SDL's side: each voice's bytes at the output rate and its volume, added pass by pass.
struct SSdlVoice {
    std::vector<uint8_t> bytes;
    int nVolume = SDL_MIX_MAXVOLUME;
    size_t nAt = 0;
};

// The volumes the mixer took, so that both sides play each voice equally loud.
std::vector<int> MixerVolumes()
{
    CEngineMixer mixer(kOutputRate);
    std::vector<int> volumes;
    for (int v = 0; v < kVoices; ++v)
        volumes.push_back(mixer.SdlVolume(v));
    return volumes;
}

void MixPass(std::vector<SSdlVoice>& voices, uint8_t* pOut)
{
    const size_t nPassBytes = size_t{kPassFrames} * 4;
    SDL_memset(pOut, 0, nPassBytes);
    for (SSdlVoice& voice : voices) {
        for (size_t nDone = 0; nDone < nPassBytes;) {
            const size_t n = std::min(nPassBytes - nDone, voice.bytes.size() - voice.nAt);
            SDL_MixAudioFormat(pOut + nDone, voice.bytes.data() + voice.nAt, AUDIO_S16LSB, static_cast<Uint32>(n),
                               voice.nVolume);
            nDone += n;
            voice.nAt = (voice.nAt + n) % voice.bytes.size();
        }
    }
}

std::vector<uint8_t> Bytes(const std::vector<int16_t>& samples)
{
    const auto* p = reinterpret_cast<const uint8_t*>(samples.data());
    return {p, p + samples.size() * 2};
}

void Mix_Reference(benchmark::State& state)
{
    static const std::vector<int> volumes = MixerVolumes();
    std::vector<SSdlVoice> voices(kVoices);
    for (int v = 0; v < kVoices; ++v) {
        voices[static_cast<size_t>(v)].bytes = Bytes(VoiceSamples(v, kOutputRate));
        voices[static_cast<size_t>(v)].nVolume = volumes[static_cast<size_t>(v)];
    }
    std::vector<uint8_t> out(size_t{kPassFrames} * 4);
    for (auto _ : state) {
        for (uint32_t p = 0; p < kPasses; ++p) {
            MixPass(voices, out.data());
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kPasses * kPassFrames);
}
BENCHMARK(Mix_Reference)->Unit(benchmark::kMillisecond);

void MixResampled_Engine(benchmark::State& state)
{
    std::vector<int16_t> out(size_t{kPassFrames} * 2);
    for (auto _ : state) {
        CEngineMixer mixer(kOutputRate / 2);
        for (uint32_t p = 0; p < kPasses; ++p) {
            mixer.Mix(out.data());
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kPasses * kPassFrames);
}
BENCHMARK(MixResampled_Engine)->Unit(benchmark::kMillisecond);

void MixResampled_Reference(benchmark::State& state)
{
    static const std::vector<int> volumes = MixerVolumes();
    std::vector<std::vector<uint8_t>> sources;
    for (int v = 0; v < kVoices; ++v)
        sources.push_back(Bytes(VoiceSamples(v, kOutputRate / 2)));
    std::vector<uint8_t> out(size_t{kPassFrames} * 4);
    for (auto _ : state) {
        std::vector<SSdlVoice> voices(kVoices);
        for (int v = 0; v < kVoices; ++v) {
            const std::vector<uint8_t>& source = sources[static_cast<size_t>(v)];
            SDL_AudioStream* pStream =
                SDL_NewAudioStream(AUDIO_S16LSB, 2, static_cast<int>(kOutputRate / 2), AUDIO_S16LSB, 2,
                                   static_cast<int>(kOutputRate));
            if (!pStream || SDL_AudioStreamPut(pStream, source.data(), static_cast<int>(source.size())) != 0 ||
                SDL_AudioStreamFlush(pStream) != 0)
                std::abort();
            SSdlVoice& voice = voices[static_cast<size_t>(v)];
            voice.bytes.resize(static_cast<size_t>(SDL_AudioStreamAvailable(pStream)));
            if (SDL_AudioStreamGet(pStream, voice.bytes.data(), static_cast<int>(voice.bytes.size())) !=
                static_cast<int>(voice.bytes.size()))
                std::abort();
            SDL_FreeAudioStream(pStream);
            voice.nVolume = volumes[static_cast<size_t>(v)];
        }
        for (uint32_t p = 0; p < kPasses; ++p) {
            MixPass(voices, out.data());
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kPasses * kPassFrames);
}
BENCHMARK(MixResampled_Reference)->Unit(benchmark::kMillisecond);

}  // namespace
