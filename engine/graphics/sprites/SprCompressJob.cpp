/*
 * Encodes the images of a sprite file into the job's records. CompressImages first serializes the
 * calling-thread formats itself, then starts workers for the rest. The workers draw image indices
 * from one atomic counter, from the last image down, and skip those the caller has already done. A
 * failing worker leaves its message in the job and sets the counter to -1, so the others stop
 * after their current image. CompressImages still returns normally then, so its caller has to look
 * at m_Error.
 */
#include "engine/graphics/sprites/SprCompressJob.h"

#include "engine/core/Exception.h"
#include "engine/core/Thread.h"
#include "engine/graphics/sprites/SprFile.h"
#include "engine/graphics/sprites/SprProfile.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace SprSDK {

namespace {

// An image without a profile counts as format 0 and so goes to the workers.
uint32_t ImageFormatOf(const AnimSDK::CAnimBitmap& image)
{
    return image.m_pProfile != nullptr ? image.m_pProfile->m_ImageFormat : 0;
}

void ReportFailure(CSprCompressJob& job, const char* message)
{
    {
        std::lock_guard<Engine::CMutex> lock(job.m_Lock);
        if (job.m_Error.IsEmpty())
            job.m_Error = message;
    }
    // A failed exchange reloads expected, so the loop ends with -1 stored and later draws give
    // negative indices.
    int32_t expected = job.m_Counter.load();
    while (!job.m_Counter.compare_exchange_weak(expected, -1)) {
    }
}

void WorkerMain(void* pArgument)
{
    CSprCompressJob& job = *static_cast<CSprCompressJob*>(pArgument);
    for (;;) {
        // fetch_sub returns the old value: a counter of 3 yields index 2, and no two workers get
        // the same index.
        const int32_t index = job.m_Counter.fetch_sub(1) - 1;
        if (index < 0)
            return;
        AnimSDK::CAnimBitmap& image = *job.m_File.m_Images[static_cast<size_t>(index)];
        if (CSprCompressJob::IsCallingThreadFormat(ImageFormatOf(image)))
            continue;
        // Nothing may escape a worker: the first failure is kept for the caller and stops the others.
        try {
            image.Serialize(job.m_Records[static_cast<size_t>(index)]);
            if (CSprCompressJob::Hooks().encoded)
                CSprCompressJob::Hooks().encoded(index);
        } catch (const Engine::CException& e) {
            ReportFailure(job, e.GetMessage().CStr());
            return;
        } catch (const std::exception& e) {
            ReportFailure(job, e.what());
            return;
        } catch (...) {
            ReportFailure(job, "CAnimBitmap::Serialize::CompressImage(...) : FAILED : Unable to save bitmap");
            return;
        }
    }
}

// Joins every started worker, whatever happens to the caller afterwards.
struct CWorkers {
    std::vector<std::unique_ptr<Engine::CThread>> threads;

    ~CWorkers() { WaitAll(); }
    void WaitAll()
    {
        for (auto& thread : threads)
            thread->Wait();
        threads.clear();
    }
};

}  // namespace

CSprCompressJob::CHooks& CSprCompressJob::Hooks()
{
    static CHooks hooks;
    return hooks;
}

// The records get their full size here, so workers can write different elements without the vector
// ever moving.
CSprCompressJob::CSprCompressJob(CSprFile& file)
    : m_File(file), m_Records(file.m_Images.size()), m_Counter(static_cast<int32_t>(file.m_Images.size()))
{
}

bool CSprCompressJob::IsCallingThreadFormat(uint32_t imageFormat)
{
    return imageFormat == 18 || imageFormat == 19 || imageFormat == 20;
}

int32_t CSprCompressJob::GetProcessorCount()
{
    const int32_t count = Hooks().processorCount ? Hooks().processorCount()
                                                 : static_cast<int32_t>(std::thread::hardware_concurrency());
    return std::max(count, 1);
}

void CSprFile::CompressImages(CSprCompressJob& job)
{
    // Counts the images left to the workers, which caps the number of threads.
    int32_t counted = 0;
    for (size_t i = 0; i < m_Images.size(); ++i) {
        if (!CSprCompressJob::IsCallingThreadFormat(ImageFormatOf(*m_Images[i]))) {
            ++counted;
            continue;
        }
        m_Images[i]->Serialize(job.m_Records[i]);
        if (CSprCompressJob::Hooks().encoded)
            CSprCompressJob::Hooks().encoded(static_cast<int32_t>(i));
    }
    if (counted == 0)
        return;

    const int32_t processors = CSprCompressJob::GetProcessorCount();
    const int32_t threadCount = std::min(processors, counted);
    CWorkers workers;
    // With the room reserved, push_back cannot fail and lose a thread that already runs.
    workers.threads.reserve(static_cast<size_t>(threadCount));
    try {
        for (int32_t k = 0; k < threadCount; ++k) {
            if (CSprCompressJob::Hooks().allowThreadStart && !CSprCompressJob::Hooks().allowThreadStart(k))
                throw Engine::CException("Engine::CThread::Create(...) : FAILED");
            auto thread = std::make_unique<Engine::CThread>();
            thread->Create(&WorkerMain, &job);
            workers.threads.push_back(std::move(thread));
            // Pinning only spreads the work; a refusal changes nothing else.
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(k % processors % CPU_SETSIZE, &set);
            pthread_setaffinity_np(workers.threads.back()->GetNativeHandle(), sizeof(set), &set);
        }
    } catch (...) {
        // Workers already started hold a reference to the job, so they are stopped and joined
        // before the exception leaves and the caller may destroy it.
        job.m_Counter.store(-1);
        workers.WaitAll();
        throw;
    }
    workers.WaitAll();
}

}  // namespace SprSDK
