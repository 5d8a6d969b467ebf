// Decoding sound files to PCM, as the sound manager reads a sample: the engine opens the file by name through the
// file manager (served from memory here) into a part list and reads it to the end in the chunks a streamed sound
// reads. Two pairs, each with its file made at start: 60 s of stereo 44.1 kHz Ogg Vorbis (encoded with libvorbisenc)
// against libvorbisfile's own ov_read loop over the same bytes in memory, and 60 s of stereo 44.1 kHz IMA ADPCM WAV
// (written by the tests' WAV writer and its encoder) against a plain decoder written here from the format's step
// tables. Both sides of a pair write into a buffer of the same size and leave the samples there.

#include "engine/core/FileManager.h"
#include "engine/core/MemFile.h"
#include "engine/sound/SampleDecoder.h"
#include "engine/sound/SamplePartList.h"
#include "engine/sound/tests/OggTone.h"
#include "tools/content/WavWriter.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Engine::Sound;

constexpr uint32_t kRate = 44100;
constexpr uint32_t kSeconds = 60;
// The chunk a streamed sound reads at a time.
constexpr int32_t kChunkBytes = 16384;
constexpr uint16_t kAdpcmBlockAlign = 2048;

const std::string& OggFile()
{
    static const std::string file = MakeOggTone(2, kRate, kRate * kSeconds);
    return file;
}

// Two voices of a slowly sweeping tone with a little noise: every step size of the format gets used.
std::vector<int16_t> AdpcmInput()
{
    std::vector<int16_t> samples(size_t{kRate} * kSeconds * 2);
    uint32_t noise = 1;
    for (size_t i = 0; i < samples.size() / 2; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double sweep = 0.5 + 0.45 * std::sin(2.0 * M_PI * 0.2 * t);
        for (size_t c = 0; c < 2; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double value = sweep * std::sin(2.0 * M_PI * (220.0 + 330.0 * static_cast<double>(c)) * t) +
                                 static_cast<double>(static_cast<int32_t>(noise >> 16) - 32768) / 327680.0;
            samples[i * 2 + c] = static_cast<int16_t>(std::clamp(value, -1.0, 1.0) * 32000.0);
        }
    }
    return samples;
}

const std::string& AdpcmFile()
{
    static const std::string file = Content::WriteWav(Content::ImaAdpcmWav(
        2, kAdpcmBlockAlign, kRate, Content::EncodeImaAdpcm(AdpcmInput(), 2, kAdpcmBlockAlign))).Str();
    return file;
}

// Serves the two files to the global file manager from memory.
class CMemoryOpener : public CFileManager::IFileOpener {
public:
    CStream* Open(const Engine::CString& path) override
    {
        const std::string name = path.CStr();
        const std::string* pFile = name == "bench.ogg" ? &OggFile() : name == "bench.wav" ? &AdpcmFile() : nullptr;
        return pFile ? new CMemFile(pFile->data(), static_cast<int>(pFile->size())) : nullptr;
    }
};

void UseMemoryFiles()
{
    CFileManager& files = CFileManager::GetInstance();
    files.Reset();
    files.SetLooseFiles(true);
    files.SetOpener(std::make_unique<CMemoryOpener>());
}

// The engine's way: the decoder chosen by name and first bytes, read through the part list to the end.
int64_t EngineDecode(const char* pName, std::vector<uint8_t>& buffer)
{
    CSamplePartList list;
    CSampleDecoderBase::OpenSampleFile(list, pName);
    if (!list.Prepare())
        std::abort();
    int64_t nTotal = 0;
    for (;;) {
        int32_t nBytes = static_cast<int32_t>(buffer.size());
        if (!list.Read(buffer.data(), nBytes, false))
            std::abort();
        if (nBytes == 0)
            break;
        nTotal += nBytes;
        benchmark::DoNotOptimize(buffer.data());
    }
    return nTotal;
}

void OggDecode_Engine(benchmark::State& state)
{
    OggFile();
    UseMemoryFiles();
    std::vector<uint8_t> buffer(kChunkBytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(EngineDecode("bench.ogg", buffer));
    state.SetBytesProcessed(state.iterations() * int64_t{kRate} * kSeconds * 4);
}
BENCHMARK(OggDecode_Engine)->Unit(benchmark::kMillisecond);

struct SMemorySource {
    const std::string* pData;
    size_t nPosition;
};

size_t MemoryRead(void* pBuffer, size_t nSize, size_t nCount, void* pSource)
{
    auto* pMemory = static_cast<SMemorySource*>(pSource);
    const size_t nBytes = std::min(nSize * nCount, pMemory->pData->size() - pMemory->nPosition);
    std::memcpy(pBuffer, pMemory->pData->data() + pMemory->nPosition, nBytes);
    pMemory->nPosition += nBytes;
    return nSize ? nBytes / nSize : 0;
}

int MemorySeek(void* pSource, ogg_int64_t nOffset, int nOrigin)
{
    auto* pMemory = static_cast<SMemorySource*>(pSource);
    const int64_t nBase = nOrigin == SEEK_SET   ? 0
                          : nOrigin == SEEK_CUR ? static_cast<int64_t>(pMemory->nPosition)
                                                : static_cast<int64_t>(pMemory->pData->size());
    const int64_t nTarget = nBase + nOffset;
    if (nTarget < 0 || nTarget > static_cast<int64_t>(pMemory->pData->size()))
        return -1;
    pMemory->nPosition = static_cast<size_t>(nTarget);
    return 0;
}

long MemoryTell(void* pSource) { return static_cast<long>(static_cast<SMemorySource*>(pSource)->nPosition); }

void OggDecode_Reference(benchmark::State& state)
{
    const std::string& file = OggFile();
    std::vector<char> buffer(kChunkBytes);
    const ov_callbacks callbacks = {&MemoryRead, &MemorySeek, nullptr, &MemoryTell};
    for (auto _ : state) {
        SMemorySource source{&file, 0};
        OggVorbis_File vorbis;
        if (ov_open_callbacks(&source, &vorbis, nullptr, 0, callbacks) != 0)
            std::abort();
        int64_t nTotal = 0;
        int nSection = 0;
        for (long n; (n = ov_read(&vorbis, buffer.data(), kChunkBytes, 0, 2, 1, &nSection)) != 0;) {
            if (n < 0)
                std::abort();
            nTotal += n;
            benchmark::DoNotOptimize(buffer.data());
        }
        ov_clear(&vorbis);
        benchmark::DoNotOptimize(nTotal);
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kRate} * kSeconds * 4);
}
BENCHMARK(OggDecode_Reference)->Unit(benchmark::kMillisecond);

void AdpcmDecode_Engine(benchmark::State& state)
{
    AdpcmFile();
    UseMemoryFiles();
    std::vector<uint8_t> buffer(kChunkBytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(EngineDecode("bench.wav", buffer));
    state.SetBytesProcessed(state.iterations() * int64_t{kRate} * kSeconds * 4);
}
BENCHMARK(AdpcmDecode_Engine)->Unit(benchmark::kMillisecond);

// The reference: the IMA ADPCM step and index tables and the nibble rule, one block after another.
namespace Reference {

const int kSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
const int kIndexMoves[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

inline int16_t Nibble(int& predictor, int& index, int nibble)
{
    const int step = kSteps[index];
    int difference = step * (2 * (nibble & 7) + 1) / 8;
    if (nibble & 8)
        difference = -difference;
    predictor += difference;
    if (predictor > 32767)
        predictor = 32767;
    else if (predictor < -32768)
        predictor = -32768;
    index += kIndexMoves[nibble];
    if (index < 0)
        index = 0;
    else if (index > 88)
        index = 88;
    return static_cast<int16_t>(predictor);
}

// One stereo block into interleaved frames.
void DecodeStereoBlock(const uint8_t* block, size_t blockSize, int16_t* out)
{
    int predictor[2], index[2];
    for (int c = 0; c < 2; ++c) {
        predictor[c] = static_cast<int16_t>(block[c * 4] | block[c * 4 + 1] << 8);
        index[c] = std::min<int>(block[c * 4 + 2], 88);
        out[c] = static_cast<int16_t>(predictor[c]);
    }
    const uint8_t* data = block + 8;
    for (size_t group = 0; group < (blockSize - 8) / 8; ++group) {
        for (int c = 0; c < 2; ++c) {
            int16_t* frames = out + (1 + group * 8) * 2 + c;
            for (int i = 0; i < 4; ++i) {
                const uint8_t byte = data[group * 8 + c * 4 + i];
                frames[4 * i] = Nibble(predictor[c], index[c], byte & 15);
                frames[4 * i + 2] = Nibble(predictor[c], index[c], byte >> 4);
            }
        }
    }
}

}  // namespace Reference

// The data chunk's bytes: whole blocks after the "data" tag and its size field.
std::pair<const uint8_t*, size_t> AdpcmBlocks()
{
    const std::string& file = AdpcmFile();
    const size_t nTag = file.find("data", 12);
    if (nTag == std::string::npos)
        std::abort();
    const size_t nStart = nTag + 8;
    return {reinterpret_cast<const uint8_t*>(file.data()) + nStart,
            (file.size() - nStart) / kAdpcmBlockAlign * kAdpcmBlockAlign};
}

// Both decoders must give the same samples, or the pair would compare different work.
bool AdpcmDecodersAgree()
{
    UseMemoryFiles();
    std::vector<uint8_t> engine;
    CSamplePartList list;
    CSampleDecoderBase::OpenSampleFile(list, "bench.wav");
    if (!list.Prepare() || !list.DecodeAll(engine))
        return false;
    const auto [pData, nSize] = AdpcmBlocks();
    const size_t nPerBlock = Content::ImaSamplesPerBlock(2, kAdpcmBlockAlign);
    std::vector<int16_t> reference(nSize / kAdpcmBlockAlign * nPerBlock * 2);
    for (size_t b = 0; b < nSize / kAdpcmBlockAlign; ++b)
        Reference::DecodeStereoBlock(pData + b * kAdpcmBlockAlign, kAdpcmBlockAlign, &reference[b * nPerBlock * 2]);
    return engine.size() == reference.size() * 2 && std::memcmp(engine.data(), reference.data(), engine.size()) == 0;
}

void AdpcmDecode_Reference(benchmark::State& state)
{
    static const bool bAgree = AdpcmDecodersAgree();
    if (!bAgree) {
        state.SkipWithError("the engine and the reference decode different samples");
        return;
    }
    const auto [pData, nSize] = AdpcmBlocks();
    std::vector<int16_t> buffer(Content::ImaSamplesPerBlock(2, kAdpcmBlockAlign) * 2);
    for (auto _ : state) {
        for (size_t nOffset = 0; nOffset < nSize; nOffset += kAdpcmBlockAlign) {
            Reference::DecodeStereoBlock(pData + nOffset, kAdpcmBlockAlign, buffer.data());
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kRate} * kSeconds * 4);
}
BENCHMARK(AdpcmDecode_Reference)->Unit(benchmark::kMillisecond);

}  // namespace
