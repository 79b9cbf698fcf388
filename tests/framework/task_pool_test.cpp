#include "framework/task_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Waits, with a generous limit, until the condition holds.
template <class Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(TaskPool, StartsNoThreadBeforeTheFirstTask) {
    framework::TaskPool pool;
    EXPECT_EQ(pool.threads(), 0u);
}

TEST(TaskPool, BlockedTasksGrowThePoolUpToItsCapAndTheRestWait) {
    constexpr std::size_t kCap = 8;
    constexpr std::size_t kTasks = kCap + 5;
    framework::TaskPool pool(kCap, 60s);
    std::atomic<std::size_t> running{0};
    std::atomic<std::size_t> most{0};
    std::atomic<std::size_t> done{0};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    for (std::size_t i = 0; i < kTasks; ++i) {
        // Handing over never waits, even while every thread is blocked.
        pool.spawn([&, released] {
            const std::size_t now = ++running;
            for (std::size_t seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            released.wait();
            --running;
            ++done;
        });
    }
    EXPECT_TRUE(eventually([&] { return running == kCap; }));
    EXPECT_EQ(pool.threads(), kCap);
    release.set_value();
    EXPECT_TRUE(eventually([&] { return done == kTasks; }));
    EXPECT_EQ(most, kCap);
}

TEST(TaskPool, IdleThreadsEndAndNewTasksStillRun) {
    framework::TaskPool pool(4, 1ms);
    std::latch first(1);
    pool.spawn([&] { first.count_down(); });
    first.wait();
    EXPECT_TRUE(eventually([&] { return pool.threads() == 0; }));
    std::latch second(1);
    pool.spawn([&] { second.count_down(); });
    second.wait();
}

TEST(TaskPool, AThrowingTaskLeavesThePoolWorking) {
    framework::TaskPool pool(1, 60s);
    pool.spawn([] { throw std::runtime_error("broken task"); });
    std::latch after(1);
    pool.spawn([&] { after.count_down(); });
    after.wait();
}

TEST(TaskPool, DestructionRunsTheQueuedTasks) {
    std::atomic<int> ran{0};
    {
        framework::TaskPool pool(1, 60s);
        for (int i = 0; i < 5; ++i) {
            pool.spawn([&] { ++ran; });
        }
    }
    EXPECT_EQ(ran, 5);
}

TEST(TaskPool, TakesMoveOnlyTasks) {
    framework::TaskPool pool;
    std::promise<int> result;
    auto future = result.get_future();
    auto value = std::make_unique<int>(42);
    pool.spawn([value = std::move(value), &result] { result.set_value(*value); });
    EXPECT_EQ(future.get(), 42);
}

}  // namespace
