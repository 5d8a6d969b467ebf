#pragma once
// The decoder interface the video player reads frames through, and the decoded picture it hands out.

#include <cstdint>

class CStream;

namespace Engine::Video {

// A decoded 4:2:0 picture. The planes belong to the decoder and stay valid until its next DecodeFrame.
struct CVideoFrame {
    const uint8_t* m_pY = nullptr;
    const uint8_t* m_pU = nullptr;
    const uint8_t* m_pV = nullptr;
    int32_t m_nYStride = 0;
    int32_t m_nUStride = 0;
    int32_t m_nVStride = 0;
    // The picture's own size, which a stream may change from the size its header announced.
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
};

class CVideoDecoder {
public:
    CVideoDecoder() = default;
    CVideoDecoder(const CVideoDecoder&) = delete;
    CVideoDecoder& operator=(const CVideoDecoder&) = delete;

    // The picture size the stream announced.
    virtual void GetSize(int32_t& nWidth, int32_t& nHeight) const = 0;
    // Seconds; 0 when unknown.
    virtual double GetDuration() const { return 0.0; }
    // Reads the container and prepares decoding; throws CException on failure. The stream stays the caller's and
    // must stay open until Close.
    virtual void Init(CStream* pStream) = 0;
    // Decodes forward until frame nIndex was decoded and fills the frame; false when that frame cannot be reached
    // (the stream ended, or the frame lies behind the last one decoded).
    virtual bool DecodeFrame(CVideoFrame& frame, int32_t nIndex) = 0;
    // Frames per second; 0 when unknown.
    virtual double GetFrameRate() const = 0;
    // Frees the decoding resources.
    virtual void Close() = 0;
    virtual ~CVideoDecoder() = default;
};

}  // namespace Engine::Video
