#pragma once
// VP8 streams in IVF files, decoded in order with libvpx. Init indexes the whole file once to count its frames and
// learn the duration; every frame is decoded on the way to the one asked for.

#include "engine/video/VideoDecoder.h"

#include <cstdint>
#include <vector>

struct vpx_codec_ctx;

namespace Engine::Video {

class CVideoDecoderVP8 : public CVideoDecoder {
public:
    // The widest and tallest picture accepted, from the header or from a key frame: room for any real clip, while
    // a damaged size field (up to 65535 in the header, 16383 in a frame) would ask for gigabytes of frame buffers.
    static constexpr int32_t kMaxPictureSide = 4096;

    CVideoDecoderVP8() = default;
    ~CVideoDecoderVP8() override;

    void GetSize(int32_t& nWidth, int32_t& nHeight) const override;
    double GetDuration() const override { return m_fDuration; }
    // Throws "CVideoDecoderVP8::Init() : FAILED : Wrong file ID" / "... : Wrong header size" / "... : Wrong codec
    // ID" / "... : Wrong picture size" (a side of 0 or above kMaxPictureSide), the archive read error for a short header or a frame running past the end, and "vpx_codec_dec_init :
    // FAILED".
    void Init(CStream* pStream) override;
    // A short read throws the archive read error, a frame libvpx refuses or a key frame larger than
    // kMaxPictureSide "vpx_codec_decode : FAILED".
    bool DecodeFrame(CVideoFrame& frame, int32_t nIndex) override;
    double GetFrameRate() const override { return m_fFrameRate; }
    void Close() override;

    int32_t GetFrameCount() const { return m_nFrameCount; }
    // What the header states (the frames are counted instead), and its time base fields.
    uint32_t GetStatedFrameCount() const { return m_nStatedFrameCount; }
    uint32_t GetRateField() const { return m_nRateField; }
    uint32_t GetScaleField() const { return m_nScaleField; }
    int32_t GetLastDecodedIndex() const { return m_nLastDecoded; }

private:
    // The picture handed out for frames that carry none before any picture was decoded: black.
    void FillBlankPicture(CVideoFrame& frame);
    // Copies the last picture out of libvpx's buffers, which the next decode may free or reuse.
    void HoldLastPicture();

    vpx_codec_ctx* m_pCodec = nullptr;
    CStream* m_pStream = nullptr;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    double m_fDuration = 0.0;
    double m_fFrameRate = 0.0;
    int32_t m_nStreamSize = 0;
    int32_t m_nFrameCount = 0;
    uint32_t m_nStatedFrameCount = 0;
    uint32_t m_nRateField = 0;
    uint32_t m_nScaleField = 0;
    int32_t m_nLastDecoded = -1;
    std::vector<uint8_t> m_frameData;
    uint32_t m_nTimeBaseNumerator = 0;
    uint32_t m_nTimeBaseDenominator = 0;
    // The last picture handed out, kept for frames that decode without one.
    CVideoFrame m_lastPicture;
    std::vector<uint8_t> m_blankPicture;
    std::vector<uint8_t> m_heldPicture;
};

}  // namespace Engine::Video
