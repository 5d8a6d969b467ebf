/*
 * Turns an IVF file into VP8 pictures through libvpx. Init checks the file header, walks over the
 * frame headers without decoding, returns to the first frame and opens the codec. DecodeFrame then
 * reads on from the stream's current position, so that position and m_nLastDecoded have to advance
 * together, and nothing else may move the stream between calls. m_lastPicture carries the result
 * from one frame to the next; its planes point into libvpx's memory, the held copy or the blank
 * picture. Close drops the codec and the stream pointer, after which DecodeFrame returns false.
 */
#include "engine/video/VideoDecoderVP8.h"

#include "engine/core/Archive.h"
#include "engine/core/ByteOrder.h"
#include "engine/core/Exception.h"
#include "engine/core/Stream.h"

#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace Engine::Video {

namespace {

// Both the number of bytes Init reads and the value the header's own size field must hold.
constexpr int kHeaderSize = 32;
constexpr int kFrameHeaderSize = 12;

// Turns a short read into an exception, so callers can use the whole buffer without checking. A
// negative result from Read is reported as 0 bytes read.
void ReadExact(CStream& stream, void* pBuffer, int nCount) {
    const int nRead = stream.Read(pBuffer, nCount);
    if (nRead != nCount)
        CArchive::ThrowReadError(nCount, nRead < 0 ? 0 : nRead);
}

// Filled field by field and not laid over the file's bytes: the file packs the header into 12
// bytes, while the compiler may pad this struct.
struct SFrameHeader {
    uint32_t m_nSize;
    uint64_t m_nTimestamp;
};

// Leaves the stream at the first byte of the frame's data. The timestamp is put together from two
// 32-bit halves, low half first: a low half of 5 and a high half of 1 give 4294967301. The high
// half is widened before the shift, as a 32-bit value cannot be shifted by 32.
SFrameHeader ReadFrameHeader(CStream& stream) {
    uint8_t bytes[kFrameHeaderSize];
    ReadExact(stream, bytes, kFrameHeaderSize);
    return {GetLE32(bytes), uint64_t{GetLE32(bytes + 4)} | uint64_t{GetLE32(bytes + 8)} << 32};
}

}  // namespace

CVideoDecoderVP8::~CVideoDecoderVP8() { Close(); }

void CVideoDecoderVP8::GetSize(int32_t& nWidth, int32_t& nHeight) const {
    nWidth = m_nWidth;
    nHeight = m_nHeight;
}

void CVideoDecoderVP8::Init(CStream* pStream) {
    CStream& stream = *pStream;
    uint8_t header[kHeaderSize];
    // The header is read in pieces and each piece is checked before the next is read, so a short
    // file of another type is reported as a wrong ID and not as a read error.
    ReadExact(stream, header, 4);
    if (std::memcmp(header, "DKIF", 4) != 0)
        throw CException("CVideoDecoderVP8::Init() : FAILED : Wrong file ID");
    ReadExact(stream, header + 4, 4);
    if (GetLE16(header + 6) != kHeaderSize)
        throw CException("CVideoDecoderVP8::Init() : FAILED : Wrong header size");
    ReadExact(stream, header + 8, 4);
    if (std::memcmp(header + 8, "VP80", 4) != 0)
        throw CException("CVideoDecoderVP8::Init() : FAILED : Wrong codec ID");
    ReadExact(stream, header + 12, kHeaderSize - 12);
    m_nWidth = GetLE16(header + 12);
    m_nHeight = GetLE16(header + 14);
    if (m_nWidth == 0 || m_nHeight == 0 || m_nWidth > kMaxPictureSide || m_nHeight > kMaxPictureSide)
        throw CException("CVideoDecoderVP8::Init() : FAILED : Wrong picture size");
    const uint32_t nRate = GetLE32(header + 16);
    const uint32_t nScale = GetLE32(header + 20);
    m_nRateField = nRate;
    m_nScaleField = nScale;
    m_nStatedFrameCount = GetLE32(header + 24);

    // Every frame's size is checked against the bytes left here, so decoding never sizes a buffer by a frame
    // that runs past the end of the file.
    m_nStreamSize = stream.GetSize();
    const int nFirstFrame = stream.Tell();
    m_nFrameCount = 0;
    uint64_t nLastTimestamp = 0;
    int nPosition = nFirstFrame;
    // Each pass consumes at least the 12 header bytes, and the size check keeps the position from
    // passing the end, so the loop ends exactly on it. With 100 bytes in the stream and a frame
    // header ending at 44, a frame may hold up to 56 bytes. Fewer than 12 bytes left over at the
    // end make ReadFrameHeader throw.
    while (nPosition != m_nStreamSize) {
        const SFrameHeader frame = ReadFrameHeader(stream);
        const int64_t nLeft = int64_t{m_nStreamSize} - stream.Tell();
        if (frame.m_nSize > nLeft)
            CArchive::ThrowReadError(frame.m_nSize, nLeft);
        nPosition = stream.Seek(static_cast<int>(frame.m_nSize), CStream::SeekCurrent);
        ++m_nFrameCount;
        nLastTimestamp = frame.m_nTimestamp;
    }
    // DecodeFrame continues from wherever the stream stands, so the counting pass has to be
    // undone.
    stream.Seek(nFirstFrame, CStream::SeekBegin);

    m_pCodec = new vpx_codec_ctx_t{};
    vpx_codec_dec_cfg_t config{};
    config.threads = 1;
    if (vpx_codec_dec_init(m_pCodec, vpx_codec_vp8_dx(), &config, 0) != VPX_CODEC_OK) {
        // Without resetting the pointer, Close would later destroy a codec that was never set up.
        delete m_pCodec;
        m_pCodec = nullptr;
        throw CException("vpx_codec_dec_init : FAILED");
    }

    // Both fields 0 (no common divisor) or a rate of 0 (no time base) leave the duration and frame rate unknown.
    const uint32_t nDivisor = std::gcd(nScale, nRate);
    m_nTimeBaseNumerator = nDivisor ? nScale / nDivisor : 0;
    m_nTimeBaseDenominator = nDivisor ? nRate / nDivisor : 0;
    m_fDuration = 0.0;
    m_fFrameRate = 0.0;
    if (m_nTimeBaseDenominator != 0) {
        // Single precision, as the stored durations and rates were always computed.
        const float fUnit = static_cast<float>(m_nTimeBaseNumerator) / static_cast<float>(m_nTimeBaseDenominator);
        // The duration reaches to the start of the last frame, so the rate counts the intervals
        // between frames and not the frames. With 31 frames stamped 0 to 30 at 1/30 second, it is
        // about 1 second, and 30 intervals give about 30 frames a second. A single frame stamped 0
        // leaves the rate at 0.
        m_fDuration = static_cast<double>(fUnit) * static_cast<double>(nLastTimestamp);
        if (nLastTimestamp != 0 && m_fDuration > 0.0)
            m_fFrameRate = (m_nFrameCount - 1) / m_fDuration;
    }
    m_nLastDecoded = -1;
    m_lastPicture = CVideoFrame{};
    // Set last, so that a first Init that threw leaves the pointer null and DecodeFrame returns
    // false.
    m_pStream = pStream;
}

bool CVideoDecoderVP8::DecodeFrame(CVideoFrame& frame, int32_t nIndex) {
    // Decoding only runs forward. The index decoded last is refused too, and so is any negative
    // index, since m_nLastDecoded starts at -1.
    if (m_nLastDecoded >= nIndex || !m_pStream || !m_pCodec)
        return false;
    CStream& stream = *m_pStream;
    while (stream.Tell() != m_nStreamSize) {
        const SFrameHeader header = ReadFrameHeader(stream);
        const int64_t nLeft = int64_t{m_nStreamSize} - stream.Tell();
        if (header.m_nSize > nLeft)
            CArchive::ThrowReadError(header.m_nSize, nLeft);
        // The buffer grows by doubling and is kept between frames: a first frame of 300 bytes
        // takes it from 128 through 256 to 512.
        if (header.m_nSize >= m_frameData.size()) {
            size_t nCapacity = m_frameData.empty() ? 128 : m_frameData.size();
            while (nCapacity < header.m_nSize)
                nCapacity *= 2;
            m_frameData.resize(nCapacity);
        }
        const int nSize = static_cast<int>(header.m_nSize);
        ReadExact(stream, m_frameData.data(), nSize);
        // A key frame sets the picture size libvpx allocates for.
        vpx_codec_stream_info_t info{};
        // libvpx expects the caller to fill in the structure's size before the call.
        info.sz = sizeof info;
        // Peeking has to come before vpx_codec_decode, since it is the decode that would allocate
        // for the new size.
        if (vpx_codec_peek_stream_info(vpx_codec_vp8_dx(), m_frameData.data(), static_cast<unsigned int>(nSize),
                                       &info) == VPX_CODEC_OK &&
            info.is_kf && (info.w > kMaxPictureSide || info.h > kMaxPictureSide))
            throw CException("vpx_codec_decode : FAILED");
        // A frame libvpx keeps without showing (show-frame bit of the frame tag clear) hands out the last picture
        // again, but decoding it may reuse that picture's buffer or, for a key frame of another size, free it.
        if (nSize > 0 && (m_frameData[0] & 0x10) == 0)
            HoldLastPicture();
        if (vpx_codec_decode(m_pCodec, m_frameData.data(), static_cast<unsigned int>(nSize), nullptr, 0) !=
            VPX_CODEC_OK)
            throw CException("vpx_codec_decode : FAILED");
        vpx_codec_iter_t iter = nullptr;
        if (const vpx_image_t* pImage = vpx_codec_get_frame(m_pCodec, &iter)) {
            // Only pointers are taken here; the pixels stay in libvpx's buffers until
            // HoldLastPicture copies them. The size is the displayed one (d_w, d_h), which can be
            // smaller than the stored image.
            m_lastPicture.m_pY = pImage->planes[VPX_PLANE_Y];
            m_lastPicture.m_pU = pImage->planes[VPX_PLANE_U];
            m_lastPicture.m_pV = pImage->planes[VPX_PLANE_V];
            m_lastPicture.m_nYStride = pImage->stride[VPX_PLANE_Y];
            m_lastPicture.m_nUStride = pImage->stride[VPX_PLANE_U];
            m_lastPicture.m_nVStride = pImage->stride[VPX_PLANE_V];
            m_lastPicture.m_nWidth = static_cast<int32_t>(pImage->d_w);
            m_lastPicture.m_nHeight = static_cast<int32_t>(pImage->d_h);
        } else if (!m_lastPicture.m_pY) {
            // A frame without a picture before any was shown shows black; later ones show the held copy.
            FillBlankPicture(m_lastPicture);
        }
        // Counts every frame read, shown or not, so an index is the frame's place in the file.
        ++m_nLastDecoded;
        if (m_nLastDecoded == nIndex) {
            frame = m_lastPicture;
            return true;
        }
    }
    // The frames up to the end have been consumed: asking a 10-frame file for index 12 leaves
    // m_nLastDecoded at 9 and the caller's frame unchanged.
    return false;
}

// Black in video range is luma 16 with both chroma planes at 128, so the buffer is filled with 128
// and the luma part then overwritten. Odd sides round up for chroma: 5x3 takes 15 luma bytes and
// two chroma planes of 3x2, 27 bytes in all.
void CVideoDecoderVP8::FillBlankPicture(CVideoFrame& frame) {
    const size_t nLuma = size_t(m_nWidth) * size_t(m_nHeight);
    const int32_t nChromaWidth = (m_nWidth + 1) / 2;
    const size_t nChroma = size_t(nChromaWidth) * size_t((m_nHeight + 1) / 2);
    m_blankPicture.assign(nLuma + 2 * nChroma, 128);
    std::fill_n(m_blankPicture.begin(), nLuma, uint8_t{16});
    frame.m_pY = m_blankPicture.data();
    frame.m_pU = m_blankPicture.data() + nLuma;
    frame.m_pV = m_blankPicture.data() + nLuma + nChroma;
    frame.m_nYStride = m_nWidth;
    frame.m_nUStride = frame.m_nVStride = nChromaWidth;
    frame.m_nWidth = m_nWidth;
    frame.m_nHeight = m_nHeight;
}

void CVideoDecoderVP8::HoldLastPicture() {
    CVideoFrame& last = m_lastPicture;
    // A picture already in the blank or held buffer is out of libvpx's reach. Copying the held one
    // again would also copy the buffer onto itself.
    if (!last.m_pY || last.m_pY == m_blankPicture.data() || last.m_pY == m_heldPicture.data())
        return;
    const size_t nWidth = static_cast<size_t>(last.m_nWidth);
    const size_t nHeight = static_cast<size_t>(last.m_nHeight);
    const size_t nChromaWidth = (nWidth + 1) / 2;
    const size_t nChromaHeight = (nHeight + 1) / 2;
    const size_t nLuma = nWidth * nHeight;
    const size_t nChroma = nChromaWidth * nChromaHeight;
    m_heldPicture.resize(nLuma + 2 * nChroma);
    uint8_t* pY = m_heldPicture.data();
    uint8_t* pU = pY + nLuma;
    uint8_t* pV = pU + nChroma;
    // Copied row by row, because libvpx's rows may be longer than the picture is wide, while the
    // copy is packed.
    for (size_t y = 0; y < nHeight; ++y)
        std::memcpy(pY + y * nWidth, last.m_pY + static_cast<ptrdiff_t>(y) * last.m_nYStride, nWidth);
    for (size_t y = 0; y < nChromaHeight; ++y) {
        std::memcpy(pU + y * nChromaWidth, last.m_pU + static_cast<ptrdiff_t>(y) * last.m_nUStride, nChromaWidth);
        std::memcpy(pV + y * nChromaWidth, last.m_pV + static_cast<ptrdiff_t>(y) * last.m_nVStride, nChromaWidth);
    }
    // The strides change along with the pointers, as the copy's rows are exactly as long as the
    // picture is wide. From here on the early return above recognises the picture as held.
    last.m_pY = pY;
    last.m_pU = pU;
    last.m_pV = pV;
    last.m_nYStride = static_cast<int32_t>(nWidth);
    last.m_nUStride = last.m_nVStride = static_cast<int32_t>(nChromaWidth);
}

// Can run again from the destructor after an explicit call, since the codec pointer is cleared.
// The stream belongs to the caller and is only forgotten. The last picture is cleared because its
// planes may point into the codec just destroyed.
void CVideoDecoderVP8::Close() {
    if (m_pCodec) {
        vpx_codec_destroy(m_pCodec);
        delete m_pCodec;
        m_pCodec = nullptr;
    }
    m_pStream = nullptr;
    m_lastPicture = CVideoFrame{};
}

}  // namespace Engine::Video
