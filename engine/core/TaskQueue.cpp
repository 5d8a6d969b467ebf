#include "engine/core/TaskQueue.h"

#include <mutex>

namespace Engine {

CTaskQueue::CTaskQueue(CApplication* pOwner, const CTimer& timer) : m_pOwner(pOwner), m_timer(timer) {}

CTaskQueue::~CTaskQueue() {
    std::lock_guard<CMutex> lock(m_lock);
    for (CTask* pTask : m_tasks)
        delete pTask;
    m_tasks.clear();
}

void CTaskQueue::Add(std::unique_ptr<CTask> task, int64_t nDueTime) {
    if (!task)
        return;
    task->SetDueTime(nDueTime);
    std::lock_guard<CMutex> lock(m_lock);
    // The queue takes the task only once it holds it: a push that throws leaves it with the caller's pointer.
    m_tasks.push_back(task.get());
    task.release();
}

void CTaskQueue::Run() {
    const int64_t nNow = m_timer.GetTime();
    for (;;) {
        std::unique_ptr<CTask> due;
        {
            std::lock_guard<CMutex> lock(m_lock);
            for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
                if ((*it)->GetDueTime() < nNow) {
                    due.reset(*it);
                    m_tasks.erase(it);
                    break;
                }
            }
        }
        if (!due)
            return;
        // Outside the lock, so the task may queue further tasks; the scan then starts again at the front.
        due->Run(m_pOwner);
    }
}

size_t CTaskQueue::GetCount() const {
    std::lock_guard<CMutex> lock(m_lock);
    return m_tasks.size();
}

}  // namespace Engine
