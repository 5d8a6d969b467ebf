#pragma once
// VP8 clips encoded with libvpx's own encoder and written as IVF files field by field: the system only decodes the
// format, so content and the video tests both get their clips from here.

#include "tools/content/ByteWriter.h"

#include <cstdint>
#include <vector>

namespace Content {

// The compressed frames of a clip with the header fields written around them.
struct SClip {
    int32_t width = 64;
    int32_t height = 64;
    uint32_t rate = 25;
    uint32_t scale = 1;
    std::vector<std::vector<uint8_t>> frames;
    // One timestamp per frame; empty: 0, 1, 2 ...
    std::vector<uint64_t> timestamps;
};

// nFrames frames of a moving colour pattern (every frame differs from the one before). Throws std::runtime_error
// when libvpx refuses.
SClip EncodeClip(int32_t nWidth, int32_t nHeight, int32_t nFrames);
// The IVF file of the clip: the 32-byte header, then each frame with its size and timestamp.
CByteWriter WriteIvf(const SClip& clip);
// The IVF header alone, with every field given.
CByteWriter WriteIvfHeader(const char* pSignature, uint16_t nHeaderSize, const char* pCodec, uint16_t nWidth,
                           uint16_t nHeight, uint32_t nRate, uint32_t nScale);

}  // namespace Content
