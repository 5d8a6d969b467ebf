/*
 * Runs the periodic work on the driver's listed samples and offers the helpers that start and pace
 * its threads. The fade pass and the sweep walk m_samples under the sample-list lock, so the list
 * cannot change beneath them. A sample leaves the list either in the sweep, one at a time, or in
 * DestroyAllSamples, all together.
 */
#include "engine/sound/SoundDriverThreaded.h"

#include "engine/sound/SoundDriverSample.h"
#include "engine/sound/SoundManager.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace Engine::Sound {

bool CSoundDriver_Threaded::IsDriverThread() const {
    // The running test comes first, so the id is compared just while the thread exists.
    return m_mainThread.IsRunning() && m_mainThread.GetThreadId() == std::this_thread::get_id();
}

void CSoundDriver_Threaded::FadePass(float fElapsed) {
    const CSoundManager* pOwner = GetOwner();
    // Read once, so the whole pass works with one pause state; without an owner neither group
    // counts as paused.
    const bool bPaused[2] = {pOwner && pOwner->IsGroupPaused(0), pOwner && pOwner->IsGroupPaused(1)};
    if (bPaused[0] && bPaused[1])
        return;
    LockSampleList();
    // Flags are cleared before the callback and the fades, so a buffer found dirty at the end was
    // marked during this pass.
    for (CSample* pSample : m_samples)
        for (int32_t i = 0; i < pSample->GetBufferCount(); ++i)
            pSample->GetBuffer(i)->SetDirty(false);
    if (m_pStepCallback)
        m_pStepCallback(m_pStepUser, fElapsed);
    for (CSample* pSample : m_samples) {
        if (bPaused[pSample->m_nPauseGroup & 1])
            continue;
        for (int32_t i = 0; i < pSample->GetBufferCount(); ++i)
            pSample->GetBuffer(i)->FadeStep(fElapsed);
    }
    // This loop does not skip paused groups, so a volume that the step callback marked dirty is
    // applied there too.
    for (CSample* pSample : m_samples) {
        for (int32_t i = 0; i < pSample->GetBufferCount(); ++i) {
            CBuffer* pBuffer = pSample->GetBuffer(i);
            if (pBuffer->IsDirty())
                pBuffer->SetVolume(pBuffer->GetPlayParams().m_fVolume);
        }
    }
    UnlockSampleList();
}

void CSoundDriver_Threaded::SweepReleasedSamples() {
    LockSampleList();
    for (size_t i = 0; i < m_samples.size();) {
        CSample* pSample = m_samples[i];
        // TryLock rather than Lock: a sample some thread is working on is left for a later sweep
        // instead of blocking this one while it holds the list.
        if (pSample->m_bReleased && !pSample->m_bKept && !pSample->m_bInUse && pSample->GetSampleLock().TryLock()) {
            // Nobody else reaches the sample any more: once its lock was free it stays free.
            pSample->GetSampleLock().Unlock();
            m_samples.erase(m_samples.begin() + static_cast<std::ptrdiff_t>(i));
            delete pSample;
            // The erase moved the next sample into slot i, so i must not advance.
            continue;
        }
        ++i;
    }
    UnlockSampleList();
}

void CSoundDriver_Threaded::DestroyAllSamples() {
    std::lock_guard<CMutex> lock(m_lock);
    LockSampleList();
    std::vector<CSample*> samples;
    // The swap empties the list in one step, so the samples are destroyed after the list lock is
    // given back.
    samples.swap(m_samples);
    UnlockSampleList();
    for (CSample* pSample : samples)
        DestroySample(pSample);
}

uint32_t CSoundDriver_Threaded::TimeGetTime() const {
    // The cast drops the high bits, so the value wraps after about 49.7 days. An unsigned
    // difference survives that: from 4294967290 to 5 gives 11.
    return static_cast<uint32_t>(m_clock ? m_clock() : CTimer::MonotonicMilliseconds());
}

void CSoundDriver_Threaded::StartThread(CThread& thread, CThread::Callback pLoop, void* pArgument, bool bTimeCritical) {
    thread.Create(pLoop, pArgument);
    if (!bTimeCritical)
        return;
    // Real-time scheduling needs a privilege most users lack; the thread then runs at normal priority.
    sched_param param{};
    param.sched_priority = sched_get_priority_max(SCHED_FIFO);
    pthread_setschedparam(thread.GetNativeHandle(), SCHED_FIFO, &param);
}

void CSoundDriver_Threaded::SleepMilliseconds(uint32_t nMilliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
}

}  // namespace Engine::Sound
