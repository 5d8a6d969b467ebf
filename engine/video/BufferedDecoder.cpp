#include "engine/video/BufferedDecoder.h"

#include "engine/core/Exception.h"
#include "engine/core/Logger.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Engine::Video {

namespace {

constexpr size_t kAlignment = 32;
// Rings up to this size have their pages mapped in one call when they are allocated: otherwise every page faults on
// the first frame copied into it, and a fault costs far more than the bytes it maps (on a virtual machine tens of
// microseconds, over a thousand pages for a 640 x 480 ring). Larger rings, which only a bogus header asks for, are
// left to fault page by page, so that memory the pictures never reach is never taken.
constexpr uint64_t kPopulateLimit = uint64_t{256} << 20;

int32_t StrideFor(int32_t nWidth) { return (nWidth + 31) / 32 * 32; }

// Rows of chroma kept: an odd height keeps its last row, whose pixels share the chroma of their block.
int32_t ChromaRows(int32_t nHeight) { return (nHeight + 1) / 2; }

}  // namespace

void CBufferedDecoder::CAutoResetEvent::Signal() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bSignalled = true;
    }
    m_condition.notify_one();
}

void CBufferedDecoder::CAutoResetEvent::Wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_condition.wait(lock, [this] { return m_bSignalled; });
    m_bSignalled = false;
}

CBufferedDecoder::CBufferedDecoder(CVideoDecoder* pInner, int32_t nCapacity)
    : m_nCapacity(std::max(nCapacity, 1)), m_pInner(pInner) {}

CBufferedDecoder::~CBufferedDecoder() { Close(); }

uint64_t CBufferedDecoder::FrameBytes(int32_t nWidth, int32_t nHeight) {
    const uint64_t nStride = static_cast<uint64_t>(StrideFor(std::max(nWidth, 0)));
    const uint64_t nHeight64 = static_cast<uint64_t>(std::max(nHeight, 0));
    return nStride * nHeight64 + 2 * (nStride / 2) * static_cast<uint64_t>(ChromaRows(std::max(nHeight, 0)));
}

void CBufferedDecoder::Init(CStream* pStream) {
    m_pInner->Init(pStream);
    AllocFrameBuffers();
    m_nNextIndex = m_nHead = m_nTail = m_nQueued = m_nRequested = 0;
    m_nEndIndex = -1;
    m_bEndOfStream = false;
    m_bStop = false;
    m_thread.Create(&CBufferedDecoder::ThreadMain, this);
    m_bThreadStarted = true;
    for (;;) {
        m_queueLock.Lock();
        const bool bReady = m_nQueued >= m_nCapacity || m_bEndOfStream;
        m_queueLock.Unlock();
        if (bReady)
            break;
        m_filled.Wait();
    }
}

void CBufferedDecoder::AllocFrameBuffers() {
    m_pInner->GetSize(m_nWidth, m_nHeight);
    m_nStride = StrideFor(m_nWidth);
    // Each frame starts on the alignment, so a block of any picture size keeps every row start aligned.
    m_nFrameSize = (FrameBytes(m_nWidth, m_nHeight) + kAlignment - 1) / kAlignment * kAlignment;
    const uint64_t nFrames = static_cast<uint64_t>(m_nCapacity) + 1;
    const uint64_t nBlock = std::max<uint64_t>(m_nFrameSize * nFrames, kAlignment);
    if (nBlock / nFrames < m_nFrameSize || nBlock > std::numeric_limits<size_t>::max() / 2)
        throw CException("CBufferedDecoder::AllocFrameBuffers() : malloc : FAILED : Out of memory");
    FreeFrameBuffers();
    // Mapped memory is page-aligned, which covers the frames' alignment.
    const int nFlags = MAP_PRIVATE | MAP_ANONYMOUS | (nBlock <= kPopulateLimit ? MAP_POPULATE : 0);
    void* pMemory = mmap(nullptr, static_cast<size_t>(nBlock), PROT_READ | PROT_WRITE, nFlags, -1, 0);
    if (pMemory == MAP_FAILED)
        throw CException("CBufferedDecoder::AllocFrameBuffers() : malloc : FAILED : Out of memory");
    m_pFrameMemory = static_cast<uint8_t*>(pMemory);
    m_nFrameMemoryBytes = static_cast<size_t>(nBlock);
    m_queue.assign(static_cast<size_t>(nFrames), SEntry{});
    for (size_t i = 0; i < m_queue.size(); ++i)
        m_queue[i].m_pBuffer = m_pFrameMemory + i * m_nFrameSize;
}

void CBufferedDecoder::FreeFrameBuffers() {
    if (m_pFrameMemory)
        munmap(m_pFrameMemory, m_nFrameMemoryBytes);
    m_pFrameMemory = nullptr;
    m_nFrameMemoryBytes = 0;
    m_queue.clear();
}

void CBufferedDecoder::ThreadMain(void* pArgument) {
    // Above normal where the system lets this process raise it; playback works the same without.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -1);
    static_cast<CBufferedDecoder*>(pArgument)->Run();
}

void CBufferedDecoder::Run() {
    m_queueLock.Lock();
    while (!m_bStop) {
        if (m_nQueued == m_nCapacity && m_queue[static_cast<size_t>(m_nHead)].m_nIndex >= m_nRequested) {
            m_queueLock.Unlock();
            m_space.Wait();
            m_queueLock.Lock();
            continue;
        }
        // The tail slot is never read by the consumer: it is free, or the stale head of a full queue whose frames
        // are all older than the request.
        const int32_t nSlot = m_nTail;
        SEntry entry = m_queue[static_cast<size_t>(nSlot)];
        const int32_t nIndex = m_nNextIndex;
        m_queueLock.Unlock();

        CVideoFrame frame;
        bool bDecoded = false;
        try {
            bDecoded = m_pInner->DecodeFrame(frame, nIndex);
            if (bDecoded)
                CopyPicture(frame, entry);
        } catch (const CException& e) {
            // A damaged file ends the video at the frame that failed, instead of ending the process.
            CLogger::GetInstance().Printf("CBufferedDecoder::DecodeThread() : frame %d : %s", nIndex,
                                          e.GetMessage().CStr());
            bDecoded = false;
        }
        m_queueLock.Lock();
        if (!bDecoded) {
            m_nEndIndex = nIndex;
            m_bEndOfStream = true;
            break;
        }
        SEntry& slot = m_queue[static_cast<size_t>(nSlot)];
        slot.m_nIndex = nIndex;
        slot.m_nWidth = entry.m_nWidth;
        slot.m_nHeight = entry.m_nHeight;
        m_nTail = (m_nTail + 1) % m_nCapacity;
        ++m_nNextIndex;
        if (++m_nQueued > m_nCapacity) {
            m_nQueued = m_nCapacity;
            m_nHead = (m_nHead + 1) % m_nCapacity;
        }
        if (nIndex == m_nRequested)
            m_frame.Signal();
        if (m_nQueued == m_nCapacity)
            m_filled.Signal();
    }
    m_queueLock.Unlock();
    m_frame.Signal();
    m_filled.Signal();
}

void CBufferedDecoder::CopyPicture(const CVideoFrame& frame, SEntry& entry) const {
    const int32_t nWidth = std::min(m_nWidth, frame.m_nWidth);
    const int32_t nHeight = std::min(m_nHeight, frame.m_nHeight);
    uint8_t* pY = entry.m_pBuffer;
    uint8_t* pU = pY + static_cast<size_t>(m_nStride) * static_cast<size_t>(m_nHeight);
    uint8_t* pV = pU + static_cast<size_t>(m_nStride / 2) * static_cast<size_t>(ChromaRows(m_nHeight));
    for (int32_t y = 0; y < nHeight; ++y)
        std::memcpy(pY + static_cast<size_t>(y) * m_nStride, frame.m_pY + static_cast<ptrdiff_t>(y) * frame.m_nYStride,
                    static_cast<size_t>(nWidth));
    const int32_t nChromaWidth = (nWidth + 1) / 2;
    for (int32_t y = 0; y < ChromaRows(nHeight); ++y) {
        std::memcpy(pU + static_cast<size_t>(y) * (m_nStride / 2),
                    frame.m_pU + static_cast<ptrdiff_t>(y) * frame.m_nUStride, static_cast<size_t>(nChromaWidth));
        std::memcpy(pV + static_cast<size_t>(y) * (m_nStride / 2),
                    frame.m_pV + static_cast<ptrdiff_t>(y) * frame.m_nVStride, static_cast<size_t>(nChromaWidth));
    }
    entry.m_nWidth = nWidth;
    entry.m_nHeight = nHeight;
}

bool CBufferedDecoder::DecodeFrame(CVideoFrame& frame, int32_t nIndex) {
    std::unique_lock<CMutex> lock(m_queueLock);
    if (m_queue.empty() || (m_nEndIndex != -1 && nIndex >= m_nEndIndex) || nIndex < m_nRequested)
        return false;
    for (;;) {
        if (m_nEndIndex != -1 && nIndex >= m_nEndIndex)
            return false;
        m_nRequested = nIndex;
        for (int32_t nPosition = 0; nPosition < m_nQueued; ++nPosition) {
            const int32_t nSlot = (m_nHead + nPosition) % m_nCapacity;
            if (m_queue[static_cast<size_t>(nSlot)].m_nIndex != nIndex)
                continue;
            // The caller gets the slot's buffer; the slot takes the spare's, which the caller held until now.
            std::swap(m_queue[static_cast<size_t>(nSlot)], m_queue.back());
            const SEntry& taken = m_queue.back();
            frame.m_pY = taken.m_pBuffer;
            frame.m_pU = taken.m_pBuffer + static_cast<size_t>(m_nStride) * static_cast<size_t>(m_nHeight);
            frame.m_pV = frame.m_pU + static_cast<size_t>(m_nStride / 2) * static_cast<size_t>(ChromaRows(m_nHeight));
            frame.m_nYStride = m_nStride;
            frame.m_nUStride = frame.m_nVStride = m_nStride / 2;
            frame.m_nWidth = taken.m_nWidth;
            frame.m_nHeight = taken.m_nHeight;
            m_nRequested = nIndex + 1;
            m_nQueued -= nPosition + 1;
            m_nHead = (nSlot + 1) % m_nCapacity;
            lock.unlock();
            m_space.Signal();
            return true;
        }
        m_space.Signal();
        m_nQueued = 0;
        m_nHead = m_nTail;
        lock.unlock();
        m_frame.Wait();
        lock.lock();
    }
}

int32_t CBufferedDecoder::GetEndIndex() {
    std::lock_guard<CMutex> lock(m_queueLock);
    return m_nEndIndex;
}

int32_t CBufferedDecoder::GetQueuedCount() {
    std::lock_guard<CMutex> lock(m_queueLock);
    return m_nQueued;
}

void CBufferedDecoder::Close() {
    if (m_bThreadStarted) {
        m_queueLock.Lock();
        m_bStop = true;
        m_queueLock.Unlock();
        m_space.Signal();
        m_thread.Wait();
        m_bThreadStarted = false;
    }
    FreeFrameBuffers();
    if (m_pInner)
        m_pInner->Close();
}

}  // namespace Engine::Video
