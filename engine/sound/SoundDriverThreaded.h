#pragma once
// The common base of the drivers that play through threads of their own: the sweep that deletes released samples
// once no thread works on them, the fade pass, the destruction of every sample at Done and the thread records. Each
// thread's loop body is a pass function of the driver; the threads only loop over it, and tests that turn the
// threads off call the passes by hand.

#include "engine/core/Thread.h"
#include "engine/core/Timer.h"
#include "engine/sound/SoundDriver.h"

namespace Engine::Sound {

class CSoundDriver_Threaded : public CSoundDriver {
public:
    using CSoundDriver::CSoundDriver;

    // True on the driver's main thread.
    bool IsDriverThread() const override;

    // Whether Init starts the driver's threads; tests that run the passes by hand turn it off before Init.
    void SetThreadsEnabled(bool bEnabled) { m_bThreadsEnabled = bEnabled; }
    // The millisecond clock the main thread times its fade passes with; empty restores the monotonic clock.
    void SetMillisecondSource(CTimer::MillisecondSource source) { m_clock = std::move(source); }
    // Advances the fades of the listed samples by the elapsed seconds and applies the volumes they changed; the
    // step callback runs first. Nothing while both pause groups are paused; a paused group's samples keep their fade.
    void FadePass(float fElapsed);

protected:
    // Destroys the listed samples that are released, neither kept nor in use, and whose lock no thread holds.
    void SweepReleasedSamples();
    // Destroys every listed sample, waiting for each one's lock (the threads have ended).
    void DestroyAllSamples();
    // The clock's milliseconds in 32 bits; only unsigned differences are used.
    uint32_t TimeGetTime() const;
    // Starts a thread on the loop; a time-critical one is raised as far as the system lets this process.
    static void StartThread(CThread& thread, CThread::Callback pLoop, void* pArgument, bool bTimeCritical);
    // Sleeps between passes.
    static void SleepMilliseconds(uint32_t nMilliseconds);

    CThread m_mainThread;
    bool m_bThreadsEnabled = true;
    CTimer::MillisecondSource m_clock;
};

}  // namespace Engine::Sound
