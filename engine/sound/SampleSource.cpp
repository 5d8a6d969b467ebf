/*
 * Works out frame sizes and silence bytes from the format bits, and plays silence as a source of
 * set length that delivers bytes until its position reaches that length.
 */
#include "engine/sound/SampleSource.h"

#include <algorithm>
#include <cstring>

namespace Engine::Sound {

int32_t GetBytesPerFrame(int32_t nFormat) {
    return ((nFormat & 1) ? 2 : 1) * ((nFormat & 2) ? 2 : 1);
}

uint8_t GetSilenceByte(int32_t nFormat) { return (nFormat & 1) ? 0 : 0x80; }

CSampleSource::~CSampleSource() = default;

bool CSampleDecoderSilence::Open() {
    m_bOpened = true;
    return true;
}

int32_t CSampleDecoderSilence::Read(void* pDest, int32_t nBytes) {
    const int32_t nFrameBytes = GetBytesPerFrame(m_nFormat);
    // The comparison comes first because the unsigned difference would wrap to a huge length after
    // a Seek past the end.
    const int64_t nLeft = m_nPosition < m_nLength ? int64_t{m_nLength - m_nPosition} * nFrameBytes : 0;
    const int32_t n = static_cast<int32_t>(std::clamp<int64_t>(nLeft, 0, std::max(nBytes, 0)));
    std::memset(pDest, GetSilenceByte(m_nFormat), static_cast<size_t>(n));
    m_nPosition += static_cast<uint32_t>(n / nFrameBytes);
    return n;
}

void CSampleDecoderSilence::SetShape(int32_t nFormat, uint32_t nLength, uint32_t nSampleRate) {
    m_nFormat = nFormat;
    m_nLength = nLength;
    m_nSampleRate = nSampleRate;
}

}  // namespace Engine::Sound
