/*
 * Checks which queued tasks run, in what order and during which call, and that a task is destroyed
 * whether it ran, was left over or could not be queued. The tests advance a fake clock in
 * milliseconds, while the timer and the due times count microseconds from the timer's start. Tasks
 * report into a record that outlives the queue, because they are gone by the time a test looks at
 * the result. The allocation functions are replaced for the whole program so that one test can
 * make a push fail on its own thread.
 */
#include "engine/core/TaskQueue.h"

#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {
// While set, allocations on this thread fail as they would when memory runs out.
thread_local bool t_bFailAllocations = false;
}  // namespace

// The whole test program allocates through these (every plain form, so that each allocation meets its own kind of
// release); they differ from the library's only while the flag above is set.
void* operator new(std::size_t nSize) {
    if (!t_bFailAllocations) {
        // malloc(0) may return null, which would look like exhausted memory, so a request for zero
        // bytes asks for one.
        if (void* p = std::malloc(nSize != 0 ? nSize : 1))
            return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t nSize) { return ::operator new(nSize); }
void* operator new(std::size_t nSize, const std::nothrow_t&) noexcept {
    // The nothrow forms must report failure by returning null; a throw here would end the program
    // because of noexcept.
    return t_bFailAllocations ? nullptr : std::malloc(nSize != 0 ? nSize : 1);
}
void* operator new[](std::size_t nSize, const std::nothrow_t& tag) noexcept { return ::operator new(nSize, tag); }
// Once new is inlined into a caller, GCC pairs its malloc with these frees and warns of a mismatch that is not
// there: the two sides are the same family by construction.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// The releases ignore the failure flag, so cleanup still works while allocations fail.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

using Engine::CApplication;
using Engine::CTask;
using Engine::CTaskQueue;

struct CRecord {
    std::vector<std::string> runs;
    // Counted by the destructor of CRecordingTask alone; a CChainingTask leaves it unchanged.
    int deleted = 0;
};

class CRecordingTask : public CTask {
public:
    CRecordingTask(CRecord& record, std::string name) : m_record(record), m_name(std::move(name)) {}
    ~CRecordingTask() override { ++m_record.deleted; }
    void Run(CApplication*) override { m_record.runs.push_back(m_name); }

private:
    CRecord& m_record;
    std::string m_name;
};

// A task that, when it runs, queues another one due at the given time.
class CChainingTask : public CTask {
public:
    CChainingTask(CRecord& record, CTaskQueue& queue, int64_t nextDue)
        : m_record(record), m_queue(queue), m_nextDue(nextDue) {}
    void Run(CApplication*) override {
        m_record.runs.push_back("chain");
        // This calls Add while the queue's Run is still on the stack, so the queue must not hold a
        // non-recursive lock, or a reference that a push invalidates, while a task runs.
        m_queue.Add(std::make_unique<CRecordingTask>(m_record, "queued by chain"), m_nextDue);
    }

private:
    CRecord& m_record;
    CTaskQueue& m_queue;
    int64_t m_nextDue;
};

class TaskQueueTest : public ::testing::Test {
protected:
    // The clock must be declared before the timer, which takes its source from it. Starting here
    // makes the timer read 0 until a test advances the clock.
    TaskQueueTest() : timer(clock.Source()) { timer.Start(); }

    TestSupport::CFakeClock clock;
    Engine::CTimer timer;
    CRecord record;
};

TEST_F(TaskQueueTest, TaskDueExactlyNowWaitsUntilTheClockPassesIt) {
    CTaskQueue queue(nullptr, timer);
    clock.Advance(5);  // 5000 us
    queue.Add(std::make_unique<CRecordingTask>(record, "a"), 5000);
    queue.Run();
    EXPECT_TRUE(record.runs.empty());
    EXPECT_EQ(queue.GetCount(), 1u);
    // The timer now reads 6000, past the due time of 5000; at exactly 5000 the task still waited.
    clock.Advance(1);
    queue.Run();
    EXPECT_EQ(record.runs, std::vector<std::string>{"a"});
    EXPECT_EQ(record.deleted, 1);
    EXPECT_EQ(queue.GetCount(), 0u);
}

TEST_F(TaskQueueTest, DueTasksRunInQueueOrderAndLaterOnesKeepTheirPlaces) {
    CTaskQueue queue(nullptr, timer);
    queue.Add(std::make_unique<CRecordingTask>(record, "late"), 50000);
    queue.Add(std::make_unique<CRecordingTask>(record, "first"), 2000);
    queue.Add(std::make_unique<CRecordingTask>(record, "second"), 1000);
    clock.Advance(10);
    queue.Run();
    // The order is that of the Add calls, not of the due times: "first" is due at 2000 and
    // "second" at 1000. "late" was added before both, so a task that is not due must not block
    // those behind it.
    EXPECT_EQ(record.runs, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(queue.GetCount(), 1u);
    clock.Advance(100);
    queue.Run();
    EXPECT_EQ(record.runs.back(), "late");
}

TEST_F(TaskQueueTest, DueTaskQueuedByARunningTaskRunsInTheSameCall) {
    CTaskQueue queue(nullptr, timer);
    queue.Add(std::make_unique<CChainingTask>(record, queue, 0), 0);
    queue.Add(std::make_unique<CChainingTask>(record, queue, 999999), 0);
    clock.Advance(1);
    queue.Run();
    // The first chain's new task goes behind the second chain, so it runs third, still within this
    // Run. The other new task is due at 999999 while the timer reads 1000.
    EXPECT_EQ(record.runs, (std::vector<std::string>{"chain", "chain", "queued by chain"}));
    EXPECT_EQ(queue.GetCount(), 1u) << "the task queued for later waits";
}

TEST_F(TaskQueueTest, HandsTheOwnerToTasks) {
    CApplication* seen = nullptr;
    class COwnerTask : public CTask {
    public:
        explicit COwnerTask(CApplication*& seen) : m_seen(seen) {}
        void Run(CApplication* pApp) override { m_seen = pApp; }
        CApplication*& m_seen;
    };
    // The pointer is only compared, never dereferenced, so any distinct non-null address will do.
    CApplication* owner = reinterpret_cast<CApplication*>(&record);
    CTaskQueue queue(owner, timer);
    // The clock stands at 0 and a task due at 0 would wait, so the due time has to be negative.
    queue.Add(std::make_unique<COwnerTask>(seen), -1);
    queue.Run();
    EXPECT_EQ(seen, owner);
}

TEST_F(TaskQueueTest, TasksLeftAtDestructionAreDeletedWithoutRunning) {
    {
        CTaskQueue queue(nullptr, timer);
        queue.Add(std::make_unique<CRecordingTask>(record, "a"), 100);
        queue.Add(std::make_unique<CRecordingTask>(record, "b"), 100);
    }
    EXPECT_TRUE(record.runs.empty());
    EXPECT_EQ(record.deleted, 2);
}

TEST_F(TaskQueueTest, TaskWhosePushFailsIsDeletedNotLost) {
    CTaskQueue queue(nullptr, timer);
    // Only some pushes allocate (the queue grows in blocks): add until one of them meets the failing allocation.
    int nQueued = 0;
    bool bFailed = false;
    // The bound makes a queue that never allocates fail the assertion below instead of looping
    // forever.
    for (int i = 0; i < 4096 && !bFailed; ++i) {
        // The task is created before the flag is set, so that only the push can meet the failing
        // allocation.
        auto task = std::make_unique<CRecordingTask>(record, "t");
        t_bFailAllocations = true;
        try {
            queue.Add(std::move(task), 0);
            ++nQueued;
        } catch (const std::bad_alloc&) {
            bFailed = true;
        }
        // Cleared on both paths, because the next make_unique and the checks after the loop need
        // to allocate.
        t_bFailAllocations = false;
    }
    ASSERT_TRUE(bFailed);
    EXPECT_EQ(record.deleted, 1) << "the task that could not be queued is deleted, not leaked";
    EXPECT_EQ(queue.GetCount(), static_cast<size_t>(nQueued));
    clock.Advance(1);
    queue.Run();
    EXPECT_EQ(record.runs.size(), static_cast<size_t>(nQueued));
}

TEST_F(TaskQueueTest, TasksAddedFromOtherThreadsAllRun) {
    CTaskQueue queue(nullptr, timer);
    std::vector<std::thread> threads;
    // Sized up front, so the references held by the threads stay valid.
    std::vector<CRecord> records(4);
    for (CRecord& r : records)
        threads.emplace_back([&queue, &r] {
            for (int i = 0; i < 100; ++i)
                queue.Add(std::make_unique<CRecordingTask>(r, "t"), 0);
        });
    clock.Advance(1);
    // These calls overlap with the Adds, so how many tasks each one finds is left open. The Run
    // after the joins picks up the rest, and only then are the totals exact.
    for (int i = 0; i < 50; ++i)
        queue.Run();
    for (std::thread& t : threads)
        t.join();
    queue.Run();
    for (const CRecord& r : records) {
        EXPECT_EQ(r.runs.size(), 100u);
        EXPECT_EQ(r.deleted, 100);
    }
}

}  // namespace
