#pragma once
// Small jobs that run on the application's thread once the application clock has passed their due time. Any thread
// may hand a task in; only the main thread runs the queue.

#include "engine/core/Mutex.h"
#include "engine/core/Timer.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

namespace Engine {

class CApplication;

class CTask {
public:
    virtual ~CTask() = default;
    // Does the task's work; called once, on the main thread, after which the queue deletes the task.
    virtual void Run(CApplication* pApp) = 0;

    // Microseconds of the application timer after which the task may run.
    int64_t GetDueTime() const { return m_nDueTime; }
    void SetDueTime(int64_t nDueTime) { m_nDueTime = nDueTime; }

private:
    int64_t m_nDueTime = 0;
};

class CTaskQueue {
public:
    // The queue reads the owner's timer and hands the owner to every task it runs.
    CTaskQueue(CApplication* pOwner, const CTimer& timer);
    CTaskQueue(const CTaskQueue&) = delete;
    CTaskQueue& operator=(const CTaskQueue&) = delete;
    // Tasks still queued are deleted without running.
    ~CTaskQueue();

    // Appends a task due at the given time; the queue owns it from now on.
    void Add(std::unique_ptr<CTask> task, int64_t nDueTime);
    // Runs, front first, every task whose due time is strictly before the timer's current time, including tasks
    // that those tasks queue.
    void Run();
    // Number of queued tasks.
    size_t GetCount() const;

private:
    CApplication* m_pOwner;
    const CTimer& m_timer;
    mutable CMutex m_lock;
    std::deque<CTask*> m_tasks;
};

}  // namespace Engine
