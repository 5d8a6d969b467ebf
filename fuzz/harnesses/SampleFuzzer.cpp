// The sample decoders: the input is served as a sound file, its decoder is chosen by its first bytes and opened by
// name as the part lists open it, then it is read to the end, moved back to a third of its length, copied into
// memory as a stream that must not touch the disk does, and read to the end again, then past-the-end and frame 0
// seeks are read once more.

#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "engine/sound/SampleDecoder.h"
#include "fuzz/harnesses/MemoryFiles.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using Engine::Sound::CSampleDecoderBase;

// Decoding stops after this much PCM: a small Ogg file may legitimately stand for minutes of sound, and the reader's
// own bounds are what is fuzzed, not the decoding speed.
constexpr int64_t kMaxPcmBytes = int64_t{8} << 20;
constexpr int32_t kChunk = 16384;

// Reads until the end, an error or the cap; every answer must fit the buffer and whole frames.
void ReadToEnd(CSampleDecoderBase& decoder, std::vector<uint8_t>& buffer)
{
    const int32_t nFrame = Engine::Sound::GetBytesPerFrame(decoder.GetFormat());
    for (int64_t nTotal = 0; nTotal < kMaxPcmBytes;) {
        const int32_t n = decoder.Read(buffer.data(), kChunk);
        if (n <= 0)
            return;
        if (n > kChunk || n % nFrame != 0)
            __builtin_trap();
        nTotal += n;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    Fuzz::CMemoryFiles files("fuzz.snd", data, size);
    std::unique_ptr<CSampleDecoderBase> pDecoder;
    try {
        CMemFile probe(data, static_cast<int>(size));
        pDecoder.reset(CSampleDecoderBase::CreateDecoderByFileFormat(probe));
    } catch (const Engine::CException&) {
        return 0;
    }
    pDecoder->SetName("fuzz.snd");
    std::vector<uint8_t> buffer(kChunk);
    try {
        if (!pDecoder->Open())
            return 0;
        const int32_t nFormat = pDecoder->GetFormat();
        if (nFormat < 0 || nFormat > 3)
            __builtin_trap();
        ReadToEnd(*pDecoder, buffer);
        const uint32_t nLength = pDecoder->GetLength();
        pDecoder->Seek(nLength / 3);
        pDecoder->CopyFileToMemory();
        ReadToEnd(*pDecoder, buffer);
        for (uint32_t nFrame : {nLength, nLength + 1000u, 0u, nLength / 2}) {
            pDecoder->Seek(nFrame);
            pDecoder->Tell();
            pDecoder->Read(buffer.data(), kChunk);
        }
    } catch (const Engine::CException&) {
    }
    pDecoder->Close();
    return 0;
}
