#pragma once
// VP8 clips for the video tests, encoded at test time by libvpx's own encoder, written as IVF files field by field,
// and decoded by libvpx directly as the reference the engine's decoding must match.

#include "engine/video/VideoDecoder.h"
#include "tests/support/ByteWriter.h"

#include <cstdint>
#include <vector>

namespace VideoTests {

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

// A planar 4:2:0 picture copied out of a decoder, without padding.
struct SPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> y, u, v;
};

// nFrames frames of a moving colour pattern (every frame differs from the one before).
SClip EncodeClip(int32_t nWidth, int32_t nHeight, int32_t nFrames);
// The IVF file of the clip: the 32-byte header, then each frame with its size and timestamp.
TestSupport::CByteWriter WriteIvf(const SClip& clip);
// The IVF header alone, with every field given.
TestSupport::CByteWriter WriteIvfHeader(const char* pSignature, uint16_t nHeaderSize, const char* pCodec,
                                        uint16_t nWidth, uint16_t nHeight, uint32_t nRate, uint32_t nScale);
// Frame nIndex as libvpx decodes the clip from its first frame.
SPicture ReferenceDecode(const SClip& clip, int32_t nIndex);
// A frame over the picture's planes (valid while the picture lives).
Engine::Video::CVideoFrame FrameOf(const SPicture& picture);
// Copies a picture given by planes and strides.
SPicture CopyPicture(int32_t nWidth, int32_t nHeight, const uint8_t* pY, int32_t nYStride, const uint8_t* pU,
                     int32_t nUStride, const uint8_t* pV, int32_t nVStride);

}  // namespace VideoTests
