// The video reader: the input is an IVF file read by the VP8 decoder behind the buffered decoder, as the video
// player opens a clip, and every frame is taken in order until the stream ends. Each frame handed out must lie
// within the picture size the header announced.

#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "engine/video/BufferedDecoder.h"
#include "engine/video/VideoDecoderVP8.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    CMemFile stream(data, static_cast<int>(size));
    // A short ring: the thread still runs ahead of the consumer and wraps around on clips of a few frames.
    Engine::Video::CBufferedDecoder decoder(new Engine::Video::CVideoDecoderVP8, 3);
    try {
        decoder.Init(&stream);
    } catch (const Engine::CException&) {
        return 0;
    }
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    decoder.GetSize(nWidth, nHeight);
    Engine::Video::CVideoFrame frame;
    for (int32_t i = 0; decoder.DecodeFrame(frame, i); ++i) {
        if (frame.m_nWidth > nWidth || frame.m_nHeight > nHeight || frame.m_pY == nullptr)
            __builtin_trap();
        // The last byte of every plane must be readable.
        volatile uint8_t sink = 0;
        if (frame.m_nWidth > 0 && frame.m_nHeight > 0) {
            sink = sink ^ frame.m_pY[(frame.m_nHeight - 1) * frame.m_nYStride + frame.m_nWidth - 1];
            const int32_t nChromaRows = (frame.m_nHeight + 1) / 2;
            const int32_t nChromaWidth = (frame.m_nWidth + 1) / 2;
            sink = sink ^ frame.m_pU[(nChromaRows - 1) * frame.m_nUStride + nChromaWidth - 1];
            sink = sink ^ frame.m_pV[(nChromaRows - 1) * frame.m_nVStride + nChromaWidth - 1];
        }
    }
    decoder.Close();
    return 0;
}
