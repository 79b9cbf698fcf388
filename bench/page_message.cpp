// What the window's thread spends on one page message of the longest length read: refusing
// arguments of 30 million elements and reading one long text, against copying the message
// once, which taking it from the web engine costs at the least.
#include "framework/page_message.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// The same key goes into the head of each message and into read_page_message, so the two sides
// agree.
constexpr std::string_view kKey = "0123456789abcdefghij";

// Puts the head on the first line and the argument text, exactly as given, after the line break.
// The literal only closes a brace, so it relies on message_head leaving its object open.
std::string message(std::string_view args) {
    return framework::message_head(kKey) + R"(,"c":"x","h":"tolvi://localhost/"})" + "\n" + std::string(args);
}

// The opening "[0" and 29,999,999 times ",0" make 30 million elements in 60,000,001 bytes of
// argument text.
std::string many_elements() {
    std::string list = "[0";
    for (int i = 1; i < 30'000'000; ++i) {
        list += ",0";
    }
    return message(list + "]");
}

// Measures the message once with an empty text, so the filling brings the whole to exactly
// kMaxMessageLength. The letter A needs no escape in JSON and stays one byte.
std::string one_text() {
    const std::size_t room = framework::kMaxMessageLength - message(R"({"data":""})").size();
    return message(R"({"data":")" + std::string(room, 'A') + R"("})");
}

// Filled by record and read by main once the benchmarks are over. A repeated run of the same name
// overwrites the earlier figure.
std::map<std::string, double> seconds;

void record(benchmark::State& state, const std::string& name, double total) {
    seconds[name] = total / static_cast<double>(state.iterations());
}

// Keeps its own clock beside the library's, because main needs the mean for its ratios. The
// callers build the text before the loop, so that cost stays out.
template <class Work>
void measure(benchmark::State& state, const std::string& name, const std::string& text, Work work) {
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work(text);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    record(state, name, total);
}

void BM_copy(benchmark::State& state) {
    measure(state, "copy", many_elements(), [](const std::string& text) {
        std::string copy = text;
        benchmark::DoNotOptimize(copy.data());
    });
}

void BM_refuse_many_elements(benchmark::State& state) {
    measure(state, "30M elements", many_elements(),
            [](const std::string& text) { benchmark::DoNotOptimize(framework::read_page_message(text, kKey)); });
}

void BM_read_one_text(benchmark::State& state) {
    measure(state, "one long text", one_text(),
            [](const std::string& text) { benchmark::DoNotOptimize(framework::read_page_message(text, kKey)); });
}

BENCHMARK(BM_copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_refuse_many_elements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_one_text)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nThe window's time per message, ours / one copy of the message\n");
    for (const char* ours : {"30M elements", "one long text"}) {
        // A benchmark filter on the command line can leave a name unmeasured. Without this test
        // operator[] would insert a zero and the ratio would divide by it.
        if (seconds.contains(ours) && seconds.contains("copy")) {
            std::printf("  %-14s %8.1f ms  %6.1fx\n", ours, seconds[ours] * 1e3, seconds[ours] / seconds["copy"]);
        }
    }
    benchmark::Shutdown();
    return 0;
}
