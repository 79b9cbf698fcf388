/*
 * Checks the cache that answers GPU requests from a background sampler thread: the value before
 * the first sample, a single sampler under concurrent reads, the stop when requests cease, and the
 * memory size handed to the sampler. The samplers here are lambdas that return numbered samples,
 * so a test can tell by "t" which one it got. Because a sampler thread may still run when its test
 * returns, the caches are never deleted and the data the lambdas share is static.
 */
#include "system_monitor/gpu_cache.hpp"

#include "machine_fixture.hpp"
#include "support/fixture_tree.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using nlohmann::json;

namespace {

// The initial value of a cache has no "t", so this key tells a real sample from it.
json sample_at(std::uint64_t t) {
    return {{"gpus", json::array()}, {"procs", json::object()}, {"t", t}};
}

// Polls for up to 500 times 10 ms, about 5 s, and returns a JSON null on timeout, which then fails
// the caller's comparison. Each read is also a request, so polling this way keeps the sampler
// running.
json wait_for_sample(sysmon::GpuCache& cache) {
    for (int i = 0; i < 500; ++i) {
        auto value = cache.read(0);
        if (value.contains("t")) {
            return value;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

TEST(GpuCache, AnswersTheInitialValueUntilTheFirstSample) {
    static std::atomic<bool> release{false};
    // Caches live as long as their sampler thread, that is until the process ends.
    static auto* cache = new sysmon::GpuCache(
        [](std::uint64_t) {
            // Holds back the first sample until the test has seen the initial value; otherwise a
            // quick sampler could overtake that check.
            while (!release) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return sample_at(7);
        },
        std::chrono::milliseconds(5));
    EXPECT_EQ(cache->read(0), (json{{"gpus", json::array()}, {"procs", json::object()}}));
    release = true;
    EXPECT_EQ(wait_for_sample(*cache), sample_at(7));
}

TEST(GpuCache, ConcurrentFirstReadsStartOneSampler) {
    // Never destroyed: the sampler thread outlives the test.
    static auto* lock = new std::mutex;
    // A set of thread ids, so repeated samples of one thread count once and a second sampler would
    // make the size 2.
    static auto* samplers = new std::set<std::thread::id>;
    static auto* cache = new sysmon::GpuCache(
        [](std::uint64_t) {
            const std::lock_guard guard(*lock);
            samplers->insert(std::this_thread::get_id());
            return sample_at(1);
        },
        std::chrono::milliseconds(1));
    std::vector<std::thread> readers;
    for (int i = 0; i < 8; ++i) {
        readers.emplace_back([] { cache->read(0); });
    }
    for (auto& reader : readers) {
        reader.join();
    }
    ASSERT_EQ(wait_for_sample(*cache), sample_at(1));
    // With a 1 ms interval these 20 ms leave time for several more samples, in which a second
    // sampler would add its id.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::lock_guard guard(*lock);
    EXPECT_EQ(samplers->size(), 1u);
}

TEST(GpuCache, TheSamplerStopsWithoutRequestsAndStartsAgainOnTheNext) {
    static std::atomic<int> samples{0};
    // Samples every 2 ms and stops after 40 ms without a request. The running count becomes "t",
    // so the last sample carries the same number as the counter.
    static auto* cache = new sysmon::GpuCache(
        [](std::uint64_t) { return sample_at(static_cast<std::uint64_t>(++samples)); }, std::chrono::milliseconds(2),
        std::chrono::milliseconds(40));
    ASSERT_TRUE(wait_for_sample(*cache).is_object());
    // Asks sampling() and not read(), since a read would count as a request and put off the stop
    // being waited for.
    for (int i = 0; i < 500 && cache->sampling(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(cache->sampling());
    const int stopped_at = samples;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(samples, stopped_at);
    // The last sample is kept for the next request, which starts the sampler again.
    EXPECT_EQ(cache->read(0), sample_at(static_cast<std::uint64_t>(stopped_at)));
    EXPECT_TRUE(cache->sampling());
    // The read above answered with the old sample at once; the new one arrives from the thread a
    // little later, so the counter is polled.
    for (int i = 0; i < 500 && samples == stopped_at; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GT(samples, stopped_at);
}

TEST(GpuCache, BrokenLockAnswersNoGpus) {
    static auto* cache = new sysmon::GpuCache([](std::uint64_t) { return sample_at(2); }, std::chrono::hours(1));
    cache->value().poison_for_test();
    // A broken lock gives an answer without "procs", unlike the initial value, which has both
    // keys.
    EXPECT_EQ(cache->read(0), (json{{"gpus", json::array()}}));
}

TEST(SysmonGpus, HandsTheSamplerTheMachineMemoryOrZero) {
    test_support::FixtureTree tree("proc-basic");
    MachineFixture machine;
    for (const bool broken : {false, true}) {
        const auto state = machine.build(tree.root());
        // Read before the lock is poisoned. The guard is a temporary that goes at the end of this
        // statement, so the state is unlocked again when sysmon_gpus reads it.
        const std::uint64_t total = (*state->guarded.lock())->system.memory.total;
        if (broken) {
            state->guarded.poison_for_test();
        }
        // One slot for the healthy run and one for the broken run. They are static because the
        // sampler threads write to them and are not joined.
        static std::atomic<std::uint64_t> seen[2];
        static std::atomic<bool> sampled[2];
        const int slot = broken ? 1 : 0;
        auto* cache = new sysmon::GpuCache(
            [slot](std::uint64_t memory) {
                seen[slot] = memory;
                // Set after seen, so the test does not read seen too early. The flag is needed
                // because the broken run expects 0, which seen also holds before any sample.
                sampled[slot] = true;
                return sample_at(3);
            },
            std::chrono::hours(1));
        static auto* caches = new std::vector<sysmon::GpuCache*>;
        caches->push_back(cache);
        ASSERT_TRUE(sysmon::sysmon_gpus(*state, *cache));
        for (int i = 0; i < 500 && !sampled[slot]; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(seen[slot], broken ? 0 : total) << broken;
        // Keeps the healthy case meaningful: with a total of 0 both runs would expect the same
        // figure.
        EXPECT_NE(total, 0u);
    }
}

}  // namespace
