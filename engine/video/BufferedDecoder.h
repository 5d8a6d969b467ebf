#pragma once
// Decoding ahead: a worker thread asks the inner decoder for frame after frame and copies each into a ring of frame
// buffers, so that the consumer only takes a frame that is already decoded (by swapping buffer pointers, without a
// copy). Frames older than the one asked for are dropped.

#include "engine/core/Mutex.h"
#include "engine/core/Thread.h"
#include "engine/video/VideoDecoder.h"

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

    const CVideoDecoder& GetInner() const { return *m_pInner; }
    // The index at which the inner decoder ran dry; -1 until known.
    int32_t GetEndIndex();
    int32_t GetQueuedCount();
    int32_t GetCapacity() const { return m_nCapacity; }
    // One frame's bytes in the ring; 64-bit, since a header may announce a picture no memory can hold.
    static uint64_t FrameBytes(int32_t nWidth, int32_t nHeight);

private:
    // An event that wakes one waiter and resets itself.
    class CAutoResetEvent {
    public:
        void Signal();
        void Wait();

    private:
        std::mutex m_mutex;
        std::condition_variable m_condition;
        bool m_bSignalled = false;
    };

    struct SEntry {
        int32_t m_nIndex = -1;
        uint8_t* m_pBuffer = nullptr;
        // The size of the picture copied in: the smaller of the header's and the picture's own.
        int32_t m_nWidth = 0;
        int32_t m_nHeight = 0;
    };

    void AllocFrameBuffers();
    void FreeFrameBuffers();
    static void ThreadMain(void* pArgument);
    void Run();
    // Copies a decoded picture into the entry's buffer and records the size copied.
    void CopyPicture(const CVideoFrame& frame, SEntry& entry) const;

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
    CMutex m_queueLock;
    CAutoResetEvent m_space;
    CAutoResetEvent m_frame;
    // Set when the ring filled up or the stream ended: what Init waits for.
    CAutoResetEvent m_filled;
    CThread m_thread;
    // Set from the thread's start until Close joined it.
    bool m_bThreadStarted = false;
    bool m_bStop = false;
    std::unique_ptr<CVideoDecoder> m_pInner;
};

}  // namespace Engine::Video
