#include "engine/core/Thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/Exception.h"

using Engine::CThread;

namespace {

struct CRunRecord {
    std::thread::id runOn;
    int nCalls = 0;
};

void RecordRun(void* pArgument) {
    auto* pRecord = static_cast<CRunRecord*>(pArgument);
    pRecord->runOn = std::this_thread::get_id();
    ++pRecord->nCalls;
}

}  // namespace

TEST(Thread, RunsTheCallbackOnAnotherThread) {
    CRunRecord record;
    CThread thread;
    EXPECT_FALSE(thread.IsRunning());
    thread.Wait();  // nothing started: returns at once

    thread.Create(&RecordRun, &record);
    EXPECT_TRUE(thread.IsRunning());
    thread.Wait();
    EXPECT_EQ(record.nCalls, 1);
    EXPECT_NE(record.runOn, std::this_thread::get_id());
    EXPECT_EQ(record.runOn, thread.GetThreadId());
    thread.Wait();  // a second wait is harmless
}

TEST(Thread, DroppingARecordWhoseThreadStillRunsLetsItFinish) {
    struct CShared {
        std::atomic<bool> bGo{false};
        std::atomic<bool> bDone{false};
    };
    static CShared shared;  // outlives the detached thread
    // The record is dropped on a helper thread, so a drop that waits for (or kills) the running thread shows up as
    // a failure instead of hanging the test.
    std::promise<void> dropped;
    std::future<void> droppedFuture = dropped.get_future();
    std::thread dropper([&dropped] {
        {
            CThread thread;
            thread.Create(
                [](void* pArgument) {
                    auto* pShared = static_cast<CShared*>(pArgument);
                    while (!pShared->bGo)
                        std::this_thread::yield();
                    pShared->bDone = true;
                },
                &shared);
        }
        dropped.set_value();
    });
    const bool bDroppedAtOnce = droppedFuture.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    shared.bGo = true;  // also releases a drop that waits for the thread
    dropper.join();
    EXPECT_TRUE(bDroppedAtOnce) << "dropping the record waited for its thread";

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!shared.bDone && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(shared.bDone) << "the thread did not run to its end";
}

TEST(Thread, RecreatingStartsASecondThread) {
    CRunRecord first;
    CRunRecord second;
    CThread thread;
    thread.Create(&RecordRun, &first);
    thread.Wait();
    thread.Create(&RecordRun, &second);
    thread.Wait();
    EXPECT_EQ(first.nCalls, 1);
    EXPECT_EQ(second.nCalls, 1);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
namespace {

// Runs in a child process: leaves no address space for a new thread's stack, then exits with 3 when Create threw
// the engine exception with its message.
[[noreturn]] void CreateWithoutAddressSpace() {
    long nPages = 0;
    if (FILE* pFile = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(pFile, "%ld", &nPages) != 1)
            nPages = 0;
        std::fclose(pFile);
    }
    const rlim_t nLimit = static_cast<rlim_t>(nPages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (1 << 20);
    const rlimit limit{nLimit, nLimit};
    setrlimit(RLIMIT_AS, &limit);
    CThread thread;
    try {
        thread.Create(&RecordRun, nullptr);
    } catch (const Engine::CException& e) {
        std::_Exit(std::string(e.GetMessage().CStr()) == "Engine::CThread::Create(...) : FAILED" ? 3 : 4);
    }
    std::_Exit(5);
}

}  // namespace

TEST(ThreadDeathTest, StartFailureThrowsTheEngineException) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CreateWithoutAddressSpace(), testing::ExitedWithCode(3), "");
}
#endif
