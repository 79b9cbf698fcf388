/*
 * Checks the command tables and the ways a command is run. The first tests join constant tables by
 * name, look rows up and refuse a name listed twice. The others send calls through run_command to
 * a worker and to a pool of their own, with entries that sleep or block so that order and
 * parallelism become visible. Those entries are plain functions taking only the call, so they
 * share state with the tests through globals.
 */
#include "framework/command_row.hpp"

#include "framework/app.hpp"
#include "framework/command_args.hpp"
#include "support/call_fixture.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <stdexcept>
#include <thread>

namespace {

using framework::CommandRow;

// Fills the rows with a valid function; no test here runs it.
void entry(framework::CommandCall&) {}

// The names interleave across the two tables, so appending one table to the other would give a, c,
// b and fail the order check.
constexpr CommandRow kFirst[] = {{"a_one", framework::on_window, entry}, {"c_three", framework::on_pool, entry}};
constexpr CommandRow kSecond[] = {{"b_two", framework::on_window, nullptr}};

// Checked at compile time. The order is strict: two rows of the same name fail just like two in
// the wrong order, even when they differ in where they run.
static_assert(framework::rows_in_order(kFirst));
static_assert(!framework::rows_in_order(std::to_array<CommandRow>({{"b", framework::on_window, entry},
                                                                   {"a", framework::on_window, entry}})));
static_assert(!framework::rows_in_order(std::to_array<CommandRow>({{"a", framework::on_window, entry},
                                                                   {"a", framework::on_pool, entry}})));

TEST(CommandRow, TablesJoinInNameOrder) {
    const auto rows = framework::join_command_rows({kFirst, kSecond});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "a_one");
    EXPECT_EQ(rows[1].name, "b_two");
    EXPECT_EQ(rows[2].name, "c_three");
    // The result is compared by address: the lookup points into the joined rows, so they must
    // outlive it. Names match whole, so neither a prefix nor a trailing space finds the row.
    EXPECT_EQ(framework::find_command_row(rows, "b_two"), &rows[1]);
    EXPECT_EQ(framework::find_command_row(rows, "b_tw"), nullptr);
    EXPECT_EQ(framework::find_command_row(rows, "b_two "), nullptr);
}

// Each table is in order on its own, so the repeated c_three can come to light only when they are
// joined.
TEST(CommandRow, ANameInTwoTablesIsAProgrammingError) {
    constexpr CommandRow again[] = {{"c_three", framework::on_window, entry}};
    try {
        framework::join_command_rows({kFirst, kSecond, again});
        FAIL() << "joined a name listed twice";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "the command c_three is listed twice");
    }
}

// Names the test's own serial worker.
struct TestWorker;

// Set by the body before it returns its answer, and read by the test after all three answers have
// arrived.
std::thread::id ran_on;

void ordered_entry(framework::CommandCall& call) {
    framework::CommandArgs args(call);
    const auto order = args.u32("order");
    args.answer([&]() -> framework::Answer {
        // The first is the slowest, so only a queue of one thread keeps the order.
        std::this_thread::sleep_for(std::chrono::milliseconds(order == 1 ? 100 : 0));
        ran_on = std::this_thread::get_id();
        return order;
    });
}

// Call 1 sleeps 100 ms and the others do not. With several threads 2 and 3 would answer first,
// giving 2, 3, 1 instead of 1, 2, 3.
TEST(CommandRow, WorkerCallsRunOneAtATimeOffTheCallersThreadInTheOrderSent) {
    framework_test::AnswerRecorder recorder;
    framework::App app;
    for (std::uint32_t order : {1U, 2U, 3U}) {
        auto call = framework_test::make_call("a_one", nlohmann::json{{"order", order}}, recorder.resolver(), {}, &app);
        framework::run_command(ordered_entry, framework::on_worker<TestWorker>, std::move(call));
    }
    EXPECT_EQ(recorder.wait_for(3), (std::vector<framework::Answer>{1U, 2U, 3U}));
    EXPECT_NE(ran_on, std::this_thread::get_id());
}

// Names the test's own pool.
struct TestPool;

std::atomic<int> running_now{0};
// Must point to the latch before the first call is sent, because a body may start at once on
// another thread.
std::latch* released = nullptr;

void waiting_entry(framework::CommandCall& call) {
    framework::CommandArgs(call).answer([]() -> framework::Answer {
        ++running_now;
        released->wait();
        --running_now;
        return nullptr;
    });
}

// Five calls meet three threads: three bodies block on the latch and two calls wait their turn.
TEST(CommandRow, OwnPoolCallsRunSideBySideUpToItsThreadsAndTakeNoThreadOfTheApplication) {
    std::latch release(1);
    released = &release;
    framework_test::AnswerRecorder recorder;
    framework::App app;
    for (int call = 0; call < 5; ++call) {
        framework::run_command(
            waiting_entry, framework::on_own_pool<TestPool, 3>,
            framework_test::make_call("a_one", nlohmann::json::object(), recorder.resolver(), {}, &app));
    }
    // The deadline turns a pool that never reaches three into a failed check instead of an endless
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (running_now < 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Leaves time for a fourth body to start. Without this pause the check could pass just before
    // the limit was broken.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(running_now, 3);
    // Read while the three bodies are still blocked, so a thread borrowed from the application
    // would be counted.
    EXPECT_EQ(app.tasks().threads(), 0U);
    // The latch stays open once it reaches zero, so the two queued calls pass straight through.
    // Waiting for five answers keeps the latch alive until each body has passed it.
    release.count_down();
    EXPECT_EQ(recorder.wait_for(5).size(), 5U);
}

}  // namespace
