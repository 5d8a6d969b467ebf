#pragma once
// The engine's lock. The same thread may take it again while holding it (the logger writes from inside its own
// blocks, the sound manager calls itself); every Lock needs its Unlock.

#include <mutex>

namespace Engine {

class CMutex {
public:
    CMutex() = default;
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    // Waits until the lock is ours.
    void Lock() { m_mutex.lock(); }
    // Leaves the lock once.
    void Unlock() { m_mutex.unlock(); }
    // Takes the lock only when no other thread holds it; true when taken.
    bool TryLock() { return m_mutex.try_lock(); }

    // The standard names, so std::lock_guard, std::unique_lock and std::scoped_lock work on it.
    void lock() { Lock(); }
    void unlock() { Unlock(); }
    bool try_lock() { return TryLock(); }

private:
    std::recursive_mutex m_mutex;
};

}  // namespace Engine
