/*
 * Tests that CMutex can be taken repeatedly by its owner while it keeps other threads out.
 */
#include "engine/core/Mutex.h"

#include <mutex>
#include <thread>

#include <gtest/gtest.h>

using Engine::CMutex;

TEST(Mutex, SameThreadMayTakeItAgainOtherThreadsWait) {
    CMutex mutex;
    mutex.Lock();
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock());
    bool bTakenElsewhere = true;
    std::thread([&] { bTakenElsewhere = mutex.TryLock(); }).join();
    EXPECT_FALSE(bTakenElsewhere);
    // Two Lock calls and one successful TryLock need three Unlock calls before another thread can
    // get in.
    mutex.Unlock();
    mutex.Unlock();
    mutex.Unlock();
    std::thread([&] {
        bTakenElsewhere = mutex.TryLock();
        if (bTakenElsewhere)
            mutex.Unlock();
    }).join();
    EXPECT_TRUE(bTakenElsewhere);
}

TEST(Mutex, SerialisesUpdatesFromSeveralThreads) {
    CMutex mutex;
    int nCounter = 0;
    std::thread aThreads[4];
    for (std::thread& thread : aThreads)
        thread = std::thread([&] {
            for (int n = 0; n < 20000; ++n) {
                std::lock_guard<CMutex> guard(mutex);
                ++nCounter;
            }
        });
    for (std::thread& thread : aThreads)
        thread.join();
    // 4 threads times 20000 steps; an unguarded increment could lose updates and end lower.
    EXPECT_EQ(nCounter, 80000);
}
