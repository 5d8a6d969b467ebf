/*
 * Plays Ogg Vorbis data by giving vorbisfile callbacks that read, seek and tell on the decoder's
 * current stream, so one handle serves both the file and its memory copy. Open checks channel
 * count, sample rate and length before it publishes them. Tell, Seek and Read then work through
 * the handle, and a null handle means that nothing is open. Close must end vorbisfile before the
 * base class drops the stream beneath it.
 */
#include "engine/sound/SampleDecoderOgg.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace Engine::Sound {

// Virtual calls made by the base destructor no longer reach this class, so the vorbisfile handle
// has to be released here.
CSampleDecoderOgg::~CSampleDecoderOgg() { Close(); }

size_t CSampleDecoderOgg::ReadCallback(void* pBuffer, size_t nSize, size_t nCount, void* pSource) {
    if (nSize == 0)
        return 0;
    auto* pDecoder = static_cast<CSampleDecoderOgg*>(pSource);
    // The stream takes an int count. A larger request is cut short, which vorbisfile accepts as a
    // partial read.
    const size_t nBytes = std::min<size_t>(nSize * nCount, std::numeric_limits<int32_t>::max());
    const int nRead = pDecoder->GetStream().Read(pBuffer, static_cast<int>(nBytes));
    // As with fread, the result counts whole items: 10 bytes read with nSize 4 give 2. End of data
    // and a negative result both give 0.
    return nRead > 0 ? static_cast<size_t>(nRead) / nSize : 0;
}

int CSampleDecoderOgg::SeekCallback(void* pSource, int64_t nOffset, int nOrigin) {
    // The engine's streams address 32 bits: an offset they cannot reach is refused, never cut to its low bits.
    if (nOffset < std::numeric_limits<int32_t>::min() || nOffset > std::numeric_limits<int32_t>::max())
        return -1;
    int nStreamOrigin = CStream::SeekBegin;
    if (nOrigin == SEEK_CUR)
        nStreamOrigin = CStream::SeekCurrent;
    else if (nOrigin == SEEK_END)
        nStreamOrigin = CStream::SeekEnd;
    CStream& stream = static_cast<CSampleDecoderOgg*>(pSource)->GetStream();
    // With a size of 1000 and an offset of -100 the target is position 900, counted from the
    // beginning.
    if (nStreamOrigin == CStream::SeekEnd) {
        // Streams seek to their end only with no offset: add it from the end's position.
        const int64_t nTarget = int64_t{stream.GetSize()} + nOffset;
        if (nTarget < 0 || nTarget > std::numeric_limits<int32_t>::max())
            return -1;
        stream.Seek(static_cast<int>(nTarget), CStream::SeekBegin);
        return 0;
    }
    // vorbisfile expects 0 for success as from fseek, not the new position.
    return stream.Seek(static_cast<int>(nOffset), nStreamOrigin) < 0 ? -1 : 0;
}

// ov_clear calls this, but the stream belongs to the decoder, whose base Close releases it.
int CSampleDecoderOgg::CloseCallback(void* /*pSource*/) { return 0; }

long CSampleDecoderOgg::TellCallback(void* pSource) {
    return static_cast<CSampleDecoderOgg*>(pSource)->GetStream().Tell();
}

bool CSampleDecoderOgg::Open() {
    // Without this a second Open would overwrite the pointer and leak the first handle.
    if (m_pVorbis)
        Close();
    if (!CSampleDecoderBase::Open())
        return false;
    m_pVorbis = new OggVorbis_File();
    const ov_callbacks callbacks = {&CSampleDecoderOgg::ReadCallback, &CSampleDecoderOgg::SeekCallback,
                                    &CSampleDecoderOgg::CloseCallback, &CSampleDecoderOgg::TellCallback};
    const bool bOpened = ov_open_callbacks(this, m_pVorbis, nullptr, 0, callbacks) == 0;
    const vorbis_info* pInfo = bOpened ? ov_info(m_pVorbis, -1) : nullptr;
    // A stream that cannot be seeked has no known total: vorbisfile returns a negative code, which
    // the length check below refuses.
    const ogg_int64_t nLength = bOpened ? ov_pcm_total(m_pVorbis, 0) : -1;
    const bool bRateHeld = pInfo && pInfo->rate >= static_cast<long>(kMinSampleRate) &&
                           pInfo->rate <= static_cast<long>(kMaxSampleRate);
    // Only mono and stereo are mixed: more channels would be read as interleaved stereo of the wrong frames.
    const bool bChannelsHeld = pInfo && (pInfo->channels == 1 || pInfo->channels == 2);
    if (!bRateHeld || !bChannelsHeld || nLength < 0 || nLength > std::numeric_limits<uint32_t>::max()) {
        if (!bOpened)
            m_error = "Not an Ogg Vorbis stream";
        else if (!bChannelsHeld)
            m_error = CString::Format("Unsupported channel count %d", pInfo ? pInfo->channels : 0);
        else if (!bRateHeld)
            m_error = CString::Format("Sample rate %ld is outside %u..%u", pInfo ? pInfo->rate : 0L, kMinSampleRate,
                                      kMaxSampleRate);
        else
            m_error = "Unknown stream length";
        // After a failed open vorbisfile has already cleared the structure itself.
        if (bOpened)
            ov_clear(m_pVorbis);
        delete m_pVorbis;
        m_pVorbis = nullptr;
        CSampleDecoderBase::Close();
        return false;
    }
    m_nFormat = pInfo->channels == 1 ? kFormatMono16 : kFormatStereo16;
    m_nSampleRate = static_cast<uint32_t>(pInfo->rate);
    m_nLength = static_cast<uint32_t>(nLength);
    m_bOpened = true;
    m_error.Clear();
    return true;
}

void CSampleDecoderOgg::Close() {
    if (m_pVorbis) {
        ov_clear(m_pVorbis);
        delete m_pVorbis;
        m_pVorbis = nullptr;
    }
    m_bOpened = false;
    CSampleDecoderBase::Close();
}

uint32_t CSampleDecoderOgg::Tell() {
    if (!m_pVorbis)
        return 0;
    const ogg_int64_t nPosition = ov_pcm_tell(m_pVorbis);
    return nPosition > 0 ? static_cast<uint32_t>(nPosition) : 0;
}

void CSampleDecoderOgg::Seek(uint32_t nFrame) {
    if (m_pVorbis)
        ov_pcm_seek(m_pVorbis, nFrame);
}

int32_t CSampleDecoderOgg::Read(void* pDest, int32_t nBytes) {
    if (!m_pVorbis)
        return -1;
    int nSection = 0;
    // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples. One call may deliver
    // less than asked, so a caller has to go on reading until 0 (the end) or a negative error
    // code.
    const long nRead = ov_read(m_pVorbis, static_cast<char*>(pDest), std::max(nBytes, 0), 0, 2, 1, &nSection);
    return static_cast<int32_t>(nRead);
}

}  // namespace Engine::Sound
