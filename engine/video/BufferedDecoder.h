#pragma once
// Decoding ahead: a worker thread asks the inner decoder for frame after frame and copies each into a ring of frame
// buffers, so that the consumer only takes a frame that is already decoded (by swapping buffer pointers, without a
// copy). Frames older than the one asked for are dropped, and a frame already behind the last request when it is
// decoded is not copied at all. A consumer that keeps asking faster than frames decode (it waited for the worker on
// two calls in a row) gains nothing from the thread: it then decodes on its own thread, into the buffer it handed
// back, while the worker waits, and the worker decodes ahead again once the consumer takes longer between two
// calls than a frame takes to decode. Either way the same inner decoder decodes every frame once, in order.

#include "engine/core/Thread.h"
#include "engine/video/VideoDecoder.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Engine::Video {

class CBufferedDecoder : public CVideoDecoder {
public:
    static constexpr int32_t kDefaultCapacity = 10;

    // Takes ownership of the inner decoder.
    explicit CBufferedDecoder(CVideoDecoder* pInner, int32_t nCapacity = kDefaultCapacity);
    ~CBufferedDecoder() override;

    void GetSize(int32_t& nWidth, int32_t& nHeight) const override { m_pInner->GetSize(nWidth, nHeight); }
    double GetDuration() const override { return m_pInner->GetDuration(); }
    // Initialises the inner decoder (its exceptions pass through), allocates the frames ("CBufferedDecoder::
    // AllocFrameBuffers() : malloc : FAILED : Out of memory"), starts the thread and returns once the ring is full
    // or the stream ended.
    void Init(CStream* pStream) override;
    // Waits until the frame is decoded; false at once for a frame at or after the end, or behind the last request.
    bool DecodeFrame(CVideoFrame& frame, int32_t nIndex) override;
    double GetFrameRate() const override { return m_pInner->GetFrameRate(); }
    // Stops the thread (also while it waits for room) and frees the frames.
    void Close() override;

    // The index at which the inner decoder ran dry; -1 until known.
    int32_t GetEndIndex();
    int32_t GetQueuedCount();
    int32_t GetCapacity() const { return m_nCapacity; }
    // One frame's bytes in the ring; 64-bit, since a header may announce a picture no memory can hold.
    static uint64_t FrameBytes(int32_t nWidth, int32_t nHeight);

private:
    struct SEntry {
        int32_t m_nIndex = -1;
        uint8_t* m_pBuffer = nullptr;
        // The size of the picture copied in: the smaller of the header's and the picture's own.
        int32_t m_nWidth = 0;
        int32_t m_nHeight = 0;
    };

    using Clock = std::chrono::steady_clock;

    void AllocFrameBuffers();
    void FreeFrameBuffers();
    static void ThreadMain(void* pArgument);
    void Run();
    // The inner decoder's frame; false at the end of the stream or for a damaged frame, which is logged.
    bool DecodeInner(CVideoFrame& frame, int32_t nIndex);
    // Copies a decoded picture into the entry's buffer and records the size copied.
    void CopyPicture(const CVideoFrame& frame, SEntry& entry) const;
    // Points frame at the planes of the entry's buffer.
    void HandOut(const SEntry& entry, CVideoFrame& frame) const;
    // Decodes up to nIndex on the caller's thread, copying only that frame, into the spare; the lock is held on
    // entry and on return, and the worker must be idle.
    bool DecodeOnCaller(std::unique_lock<std::mutex>& lock, CVideoFrame& frame, int32_t nIndex);

    uint8_t* m_pFrameMemory = nullptr;
    size_t m_nFrameMemoryBytes = 0;
    uint64_t m_nFrameSize = 0;
    int32_t m_nCapacity;
    int32_t m_nStride = 0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nNextIndex = 0;
    int32_t m_nHead = 0;
    int32_t m_nTail = 0;
    int32_t m_nQueued = 0;
    int32_t m_nRequested = 0;
    int32_t m_nEndIndex = -1;
    bool m_bEndOfStream = false;
    // capacity + 1 entries; the last is the spare that holds the frame handed to the consumer.
    std::vector<SEntry> m_queue;
    std::mutex m_queueLock;
    // The worker waits here for room, for the consumer to hand decoding back, or to stop.
    std::condition_variable m_workerWake;
    // Init and DecodeFrame wait here for frames (or the end) while m_bCallerWaiting is set.
    std::condition_variable m_callerWake;
    bool m_bCallerWaiting = false;
    // The worker is in the inner decoder or copying its picture.
    bool m_bWorkerDecoding = false;
    // The consumer decodes on its own thread; the worker leaves the inner decoder alone.
    bool m_bCallerDecodes = false;
    // The last call had to wait for the worker.
    bool m_bWaitedLastCall = false;
    // When the consumer's own decoding last returned, and what one frame of it took.
    Clock::time_point m_callerReturned;
    Clock::duration m_callerFrameTime{};
    CThread m_thread;
    // Set from the thread's start until Close joined it.
    bool m_bThreadStarted = false;
    bool m_bStop = false;
    std::unique_ptr<CVideoDecoder> m_pInner;
};

}  // namespace Engine::Video
