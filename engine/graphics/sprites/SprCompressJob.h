#pragma once
// Encoding the images of a sprite file for writing, spread over worker threads: one per processor, never more than
// there are images to encode. Images of the formats whose encoders must stay on one thread are encoded first, on
// the calling thread.

#include "engine/core/Mutex.h"
#include "engine/core/String.h"
#include "engine/graphics/sprites/AnimBitmap.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace SprSDK {

class CSprFile;

class CSprCompressJob {
public:
    // Seams for tests; empty functions take the system's behaviour.
    struct CHooks {
        // The processor count (the system's otherwise; 0 counts as 1).
        std::function<int32_t()> processorCount;
        // Asked before worker k (from 0) starts; false makes that start fail as the system's would.
        std::function<bool(int32_t k)> allowThreadStart;
        // Told after image i was encoded, on the thread that encoded it.
        std::function<void(int32_t i)> encoded;
    };
    static CHooks& Hooks();

    // A job over every image of the file, with one empty record per image.
    explicit CSprCompressJob(CSprFile& file);
    CSprCompressJob(const CSprCompressJob&) = delete;
    CSprCompressJob& operator=(const CSprCompressJob&) = delete;

    // True for the image formats whose encoders run on the calling thread only.
    static bool IsCallingThreadFormat(uint32_t imageFormat);
    // Processors to spread the work over.
    static int32_t GetProcessorCount();

    CSprFile& m_File;
    // One encoded record per image, each written by the one thread that took the image.
    std::vector<AnimSDK::CEncodedImage> m_Records;
    // Workers take the image before the value they decrement it to; -1 stops every worker.
    std::atomic<int32_t> m_Counter;
    // The first failure a worker reported (empty while none).
    Engine::CString m_Error;
    Engine::CMutex m_Lock;
};

}  // namespace SprSDK
