#pragma once
// The video tests' clips (encoded and written by the content writer) decoded by libvpx directly, as the reference
// the engine's decoding must match.

#include "engine/video/VideoDecoder.h"
#include "tools/content/IvfWriter.h"

#include <cstdint>
#include <vector>

namespace VideoTests {

using Content::EncodeClip;
using Content::SClip;
using Content::WriteIvf;
using Content::WriteIvfHeader;

// A planar 4:2:0 picture copied out of a decoder, without padding.
struct SPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> y, u, v;
};

// Frame nIndex as libvpx decodes the clip from its first frame.
SPicture ReferenceDecode(const SClip& clip, int32_t nIndex);
// A frame over the picture's planes (valid while the picture lives).
Engine::Video::CVideoFrame FrameOf(const SPicture& picture);
// Copies a picture given by planes and strides.
SPicture CopyPicture(int32_t nWidth, int32_t nHeight, const uint8_t* pY, int32_t nYStride, const uint8_t* pU,
                     int32_t nUStride, const uint8_t* pV, int32_t nVStride);

}  // namespace VideoTests
