#pragma once
// A worker thread that runs one callback. The record owns the thread: Wait joins it, and a record that goes away
// while its thread still runs lets the thread finish on its own.

#include <cstdint>
#include <thread>

namespace Engine {

class CThread {
public:
    using Callback = void (*)(void* pArgument);

    CThread() = default;
    ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Starts a thread that calls pCallback(pArgument); throws CException "Engine::CThread::Create(...) : FAILED"
    // when the system cannot start it. A thread this record started before is let go first.
    void Create(Callback pCallback, void* pArgument);
    // Waits until the thread has returned from its callback; returns at once when there is none.
    void Wait();
    // Set once a thread was started by this record.
    bool IsRunning() const { return m_bRunning; }
    // The system's handle of the thread, for pinning it to a processor or changing its priority.
    std::thread::native_handle_type GetNativeHandle() { return m_thread.native_handle(); }
    std::thread::id GetThreadId() const { return m_threadId; }

private:
    std::thread m_thread;
    std::thread::id m_threadId;
    bool m_bRunning = false;
};

}  // namespace Engine
