/*
 * Builds a sample's buffers through the driver's own NewBuffer and picks the one that a new play
 * goes to. Until CreateBuffers has run there is nothing to pick, and Play returns false.
 */
#include "engine/sound/SoundDriverSample.h"

#include <algorithm>
#include <mutex>

namespace Engine::Sound {

CSoundDriver::CSample::~CSample() {
    while (!m_buffers.empty())
        m_buffers.pop_back();
}

bool CSoundDriver::CSample::CreateBuffers() {
    // A streamed sample has a count of 0 and still gets one buffer.
    const int32_t nCount = std::max(m_nBufferCount, 1);
    m_buffers.clear();
    for (int32_t i = 0; i < nCount; ++i)
        m_buffers.emplace_back(NewBuffer());
    return true;
}

bool CSoundDriver::CSample::Play(const CPlayParams& params) {
    std::lock_guard<CMutex> lock(m_pDriver->GetLock());
    CBuffer* pChosen = nullptr;
    uint32_t nFurthest = 0;
    // A stopped buffer ends the search at once. Otherwise positions 300, 900 and 500 choose the
    // second buffer, and on a tie the earlier one stays.
    for (const auto& pBuffer : m_buffers) {
        if (pBuffer->IsStopped() == 1) {
            pChosen = pBuffer.get();
            break;
        }
        const uint32_t nPosition = pBuffer->GetPosition(false);
        // Without the null test, buffers that all stand at position 0 would leave nothing chosen.
        if (!pChosen || nPosition > nFurthest) {
            pChosen = pBuffer.get();
            nFurthest = nPosition;
        }
    }
    if (!pChosen)
        return false;
    pChosen->Play(params);
    return true;
}

CSoundDriver::CBuffer* CSoundDriver::CSample::GetBuffer(int32_t nIndex) const {
    return nIndex >= 0 && nIndex < GetBufferCount() ? m_buffers[static_cast<size_t>(nIndex)].get() : nullptr;
}

int32_t CSoundDriver::CSample::GetBufferCount() const { return static_cast<int32_t>(m_buffers.size()); }

}  // namespace Engine::Sound
