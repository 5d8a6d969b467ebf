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
    m_bWorkerDecoding = m_bCallerDecodes = m_bWaitedLastCall = false;
    m_thread.Create(&CBufferedDecoder::ThreadMain, this);
    m_bThreadStarted = true;
    std::unique_lock<std::mutex> lock(m_queueLock);
    while (m_nQueued < m_nCapacity && !m_bEndOfStream) {
        m_bCallerWaiting = true;
        m_callerWake.wait(lock);
        m_bCallerWaiting = false;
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

bool CBufferedDecoder::DecodeInner(CVideoFrame& frame, int32_t nIndex) {
    try {
        return m_pInner->DecodeFrame(frame, nIndex);
    } catch (const CException& e) {
        // A damaged file ends the video at the frame that failed, instead of ending the process.
        CLogger::GetInstance().Printf("CBufferedDecoder::DecodeThread() : frame %d : %s", nIndex,
                                      e.GetMessage().CStr());
        return false;
    }
}

void CBufferedDecoder::Run() {
    std::unique_lock<std::mutex> lock(m_queueLock);
    while (!m_bStop && !m_bEndOfStream) {
        if (m_bCallerDecodes ||
            (m_nQueued == m_nCapacity && m_queue[static_cast<size_t>(m_nHead)].m_nIndex >= m_nRequested)) {
            m_workerWake.wait(lock);
            continue;
        }
        // The tail slot is never read by the consumer: it is free, or the stale head of a full queue whose frames
        // are all older than the request.
        const int32_t nSlot = m_nTail;
        SEntry entry = m_queue[static_cast<size_t>(nSlot)];
        const int32_t nIndex = m_nNextIndex;
        m_bWorkerDecoding = true;
        lock.unlock();

        CVideoFrame frame;
        const bool bDecoded = DecodeInner(frame, nIndex);
        lock.lock();
        // Requests only move forward: a frame behind the last one is never handed out, so it is not copied.
        const bool bWanted = bDecoded && nIndex >= m_nRequested;
        if (bWanted) {
            lock.unlock();
            CopyPicture(frame, entry);
            lock.lock();
        }
        m_bWorkerDecoding = false;
        if (!bDecoded) {
            m_nEndIndex = nIndex;
            m_bEndOfStream = true;
            break;
        }
        ++m_nNextIndex;
        if (bWanted) {
            SEntry& slot = m_queue[static_cast<size_t>(nSlot)];
            slot.m_nIndex = nIndex;
            slot.m_nWidth = entry.m_nWidth;
            slot.m_nHeight = entry.m_nHeight;
            m_nTail = (m_nTail + 1) % m_nCapacity;
            if (++m_nQueued > m_nCapacity) {
                m_nQueued = m_nCapacity;
                m_nHead = (m_nHead + 1) % m_nCapacity;
            }
        }
        // A waiting caller looks again: at its frame, at a full ring (Init), or to decode for itself now that the
        // worker is idle.
        if (m_bCallerWaiting &&
            ((bWanted && (nIndex == m_nRequested || m_nQueued == m_nCapacity)) || m_bCallerDecodes)) {
            lock.unlock();
            m_callerWake.notify_one();
            lock.lock();
        }
    }
    const bool bWake = m_bCallerWaiting;
    lock.unlock();
    if (bWake)
        m_callerWake.notify_one();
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

void CBufferedDecoder::HandOut(const SEntry& entry, CVideoFrame& frame) const {
    frame.m_pY = entry.m_pBuffer;
    frame.m_pU = entry.m_pBuffer + static_cast<size_t>(m_nStride) * static_cast<size_t>(m_nHeight);
    frame.m_pV = frame.m_pU + static_cast<size_t>(m_nStride / 2) * static_cast<size_t>(ChromaRows(m_nHeight));
    frame.m_nYStride = m_nStride;
    frame.m_nUStride = frame.m_nVStride = m_nStride / 2;
    frame.m_nWidth = entry.m_nWidth;
    frame.m_nHeight = entry.m_nHeight;
}

bool CBufferedDecoder::DecodeFrame(CVideoFrame& frame, int32_t nIndex) {
    std::unique_lock<std::mutex> lock(m_queueLock);
    if (m_queue.empty() || (m_nEndIndex != -1 && nIndex >= m_nEndIndex) || nIndex < m_nRequested)
        return false;
    bool bWaited = false;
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
            HandOut(m_queue.back(), frame);
            m_nRequested = nIndex + 1;
            m_nQueued -= nPosition + 1;
            m_nHead = (nSlot + 1) % m_nCapacity;
            m_bWaitedLastCall = bWaited;
            lock.unlock();
            m_workerWake.notify_one();
            return true;
        }
        // Everything queued is older than the frame asked for: the ring is free again.
        m_nQueued = 0;
        m_nHead = m_nTail;
        if (m_bCallerDecodes && !m_bWorkerDecoding)
            return DecodeOnCaller(lock, frame, nIndex);
        // Waiting on two calls in a row: the caller asks faster than frames decode, so it decodes for itself from
        // the worker's next idle moment on.
        if (m_bWorkerDecoding && (bWaited || m_bWaitedLastCall)) {
            m_bCallerDecodes = true;
            // Not handed back before the first frame the caller decodes tells what a frame takes.
            m_callerFrameTime = Clock::duration::max();
        }
        bWaited = true;
        // The worker is decoding, or starts now that the ring has room: its next frame, or going idle, wakes this
        // caller.
        m_bCallerWaiting = true;
        m_workerWake.notify_one();
        m_callerWake.wait(lock);
        m_bCallerWaiting = false;
    }
}

bool CBufferedDecoder::DecodeOnCaller(std::unique_lock<std::mutex>& lock, CVideoFrame& frame, int32_t nIndex) {
    // The worker decodes ahead again once the caller spent longer away than one frame takes to decode.
    const Clock::time_point start = Clock::now();
    const bool bHandBack = m_callerFrameTime != Clock::duration::max() && start - m_callerReturned > m_callerFrameTime;
    int32_t nNext = m_nNextIndex;
    lock.unlock();
    // The spare is the buffer the caller held until this call: free now, and the one most recently touched.
    SEntry& spare = m_queue.back();
    bool bDecoded = false;
    int32_t nFrames = 0;
    for (; nNext <= nIndex; ++nNext, ++nFrames) {
        CVideoFrame picture;
        bDecoded = DecodeInner(picture, nNext);
        if (!bDecoded)
            break;
        if (nNext == nIndex)
            CopyPicture(picture, spare);
    }
    const Clock::time_point end = Clock::now();
    lock.lock();
    m_nNextIndex = nNext;
    if (!bDecoded) {
        m_nEndIndex = nNext;
        m_bEndOfStream = true;
        m_bCallerDecodes = false;
        lock.unlock();
        m_workerWake.notify_one();
        return false;
    }
    m_nNextIndex = nIndex + 1;
    m_nRequested = nIndex + 1;
    m_bWaitedLastCall = false;
    m_callerReturned = end;
    m_callerFrameTime = (end - start) / std::max(nFrames, 1);
    HandOut(spare, frame);
    if (bHandBack) {
        m_bCallerDecodes = false;
        lock.unlock();
        m_workerWake.notify_one();
    }
    return true;
}

int32_t CBufferedDecoder::GetEndIndex() {
    std::lock_guard<std::mutex> lock(m_queueLock);
    return m_nEndIndex;
}

int32_t CBufferedDecoder::GetQueuedCount() {
    std::lock_guard<std::mutex> lock(m_queueLock);
    return m_nQueued;
}

void CBufferedDecoder::Close() {
    if (m_bThreadStarted) {
        {
            std::lock_guard<std::mutex> lock(m_queueLock);
            m_bStop = true;
        }
        m_workerWake.notify_one();
        m_thread.Wait();
        m_bThreadStarted = false;
    }
    FreeFrameBuffers();
    if (m_pInner)
        m_pInner->Close();
}

}  // namespace Engine::Video
