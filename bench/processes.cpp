// Cost of one process list refresh against N sleeping children, beside the cost of the
// system's own process viewers over the same process table in the same run.
#include "base/json_text.hpp"
#include "system_monitor/machine_state.hpp"
#include "system_monitor/process_list.hpp"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Arguments of each child, so command lines have a realistic length.
constexpr int kArgumentCount = 24;

// Shared by all the benchmarks here: keep_children grows or shrinks it to the size a benchmark
// asks for, and end_children empties it at the end.
std::vector<pid_t> children;

// Starts a program found through PATH and returns its pid, or -1 when it could not be started. The
// caller must wait for the child. The pointer array borrows the strings of argv, so they have to
// stay unchanged until the spawn returns.
pid_t spawn(const std::vector<std::string>& argv, bool quiet) {
    std::vector<char*> pointers;
    for (const auto& arg : argv) {
        pointers.push_back(const_cast<char*>(arg.c_str()));
    }
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is empty for each child, so none of them can take input from the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    // posix_spawnp returns the error number itself, so success is a plain zero and errno is not
    // consulted.
    if (posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Brings the number of sleeping children to count from either side. A killed child is waited for
// at once, since an unreaped one would stay in the process table as a zombie and be counted.
void keep_children(std::size_t count) {
    while (children.size() > count) {
        ::kill(children.back(), SIGKILL);
        ::waitpid(children.back(), nullptr, 0);
        children.pop_back();
    }
    // GNU sleep adds up its arguments, so the zeros lengthen the command line and leave the sleep
    // at 900 seconds. With 24 zeros the arguments take 6 + 4 + 48 = 58 bytes, terminators
    // included.
    std::vector<std::string> argv = {"sleep", "900"};
    for (int i = 0; i < kArgumentCount; ++i) {
        argv.push_back("0");
    }
    while (children.size() < count) {
        const pid_t pid = spawn(argv, true);
        // A failed start, at a process limit for example, ends the growth with fewer children than
        // asked. The figures per process still hold, because record divides by the processes it
        // counts and not by the number asked for.
        if (pid < 0) {
            break;
        }
        children.push_back(pid);
    }
}

// Signals all the children before waiting for the first, so they end side by side and not one
// after another.
void end_children() {
    for (const pid_t pid : children) {
        ::kill(pid, SIGKILL);
    }
    for (const pid_t pid : children) {
        ::waitpid(pid, nullptr, 0);
    }
    children.clear();
}

// Counts the processes of the whole system and not just the children, since a refresh and the peer
// programs go through all of them.
std::size_t process_count() {
    std::size_t count = 0;
    for (const auto id : platform::list_process_ids("/")) {
        (void)id;
        ++count;
    }
    return count;
}

struct Run {
    double cpu_seconds = 0;
    double processes = 0;
};

// One run's CPU time and the table size it covered, by benchmark name and child count.
std::map<std::string, std::map<long, Run>> runs;
// The time a caller waits for one whole answer, by child count.
std::map<long, double> answer_wall_seconds;

// Files one benchmark's mean under its name and child count, for print_ratios to compare later.
// With 0.03 s per run and 3000 processes it reports 30,000 / 3000 = 10 microseconds per process.
// The count is taken here, after the timed loop, so it costs the figure nothing.
void record(benchmark::State& state, const std::string& name, double cpu_seconds_per_run) {
    const double processes = static_cast<double>(process_count());
    const double micros = cpu_seconds_per_run * 1e6 / processes;
    runs[name][state.range(0)] = {cpu_seconds_per_run, processes};
    state.counters["us_per_process"] = micros;
    state.counters["processes"] = processes;
}

// The whole process's CPU time, so the work of the table's reading pool counts as well.
double cpu_seconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Monotonic time, so a change of the system clock during a run cannot distort the difference of
// two readings.
double wall_seconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Holds the machine's lock for the whole benchmark, as the refresh works directly on the guarded
// table. One state serves all iterations, so later refreshes start from the table the previous one
// left.
void BM_collect(benchmark::State& state) {
    keep_children(static_cast<std::size_t>(state.range(0)));
    const auto machine_state = sysmon::build_machine_state();
    auto machine = machine_state->guarded.lock();
    auto& m = **machine;
    double cpu = 0;
    for (auto _ : state) {
        const double before = cpu_seconds();
        sysmon::refresh_process_table(m.system.processes, sysmon::table_sources(m), m.sources.now());
        cpu += cpu_seconds() - before;
    }
    record(state, "collect", cpu / static_cast<double>(state.iterations()));
}

// Measures the path a caller takes, from the request to the finished JSON text. Unlike BM_collect
// it takes no lock itself and hands process_list the whole state.
void BM_answer(benchmark::State& state) {
    keep_children(static_cast<std::size_t>(state.range(0)));
    const auto machine_state = sysmon::build_machine_state();
    double cpu = 0;
    double wall = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const double before = cpu_seconds();
        const double started = wall_seconds();
        const auto answer = sysmon::process_list(*machine_state);
        const std::string text = base::to_json_text(*answer);
        wall += wall_seconds() - started;
        cpu += cpu_seconds() - before;
        // Only the size of the last text is kept, and it stands for the payload of one answer.
        bytes = text.size();
    }
    const double iterations = static_cast<double>(state.iterations());
    record(state, "answer", cpu / iterations);
    answer_wall_seconds[state.range(0)] = wall / iterations;
    state.counters["payload_bytes_per_process"] = static_cast<double>(bytes) / static_cast<double>(process_count());
    state.counters["cpu_ms_per_answer"] = cpu / iterations * 1e3;
    state.counters["wall_ms_per_answer"] = wall / iterations * 1e3;
}

// The answer's own share: records and JSON text of an already refreshed table.
void BM_records(benchmark::State& state) {
    // Reports only its own counters and does not call record, so it has no row in the printed
    // table.
    keep_children(static_cast<std::size_t>(state.range(0)));
    const auto machine_state = sysmon::build_machine_state();
    auto machine = machine_state->guarded.lock();
    const auto& m = **machine;
    double build = 0;
    double dump = 0;
    for (auto _ : state) {
        const double before = cpu_seconds();
        // Made anew in each iteration, so the account names it resolves are part of the build
        // figure each time.
        sysmon::AccountNames accounts(m.sources.account_name);
        nlohmann::json records = nlohmann::json::array();
        for (const auto& process : m.system.processes.entries) {
            records.push_back(sysmon::process_record(process, accounts, 1.0f));
        }
        // One reading ends the build part and starts the dump part, so the two do not overlap. The
        // records are freed after the last reading and count in neither.
        const double built = cpu_seconds();
        benchmark::DoNotOptimize(base::to_json_text(records));
        dump += cpu_seconds() - built;
        build += built - before;
    }
    const double iterations = static_cast<double>(state.iterations());
    const double processes = static_cast<double>(m.system.processes.entries.size());
    state.counters["build_us_per_process"] = build / iterations * 1e6 / processes;
    state.counters["dump_us_per_process"] = dump / iterations * 1e6 / processes;
}

// The kernel's share: only opening and reading the two files that every refresh needs of a
// process that sleeps.
void BM_kernel_floor(benchmark::State& state) {
    keep_children(static_cast<std::size_t>(state.range(0)));
    char buffer[4096];
    double cpu = 0;
    for (auto _ : state) {
        const double before = cpu_seconds();
        // Listing the process ids is inside the timed part too, as a refresh cannot do without it.
        for (const auto pid : platform::list_process_ids("/")) {
            for (const char* file : {"/stat", "/schedstat"}) {
                const std::string path = "/proc/" + std::to_string(pid) + file;
                const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                // A process may end between the listing and the open; its file is then passed
                // over.
                if (fd >= 0) {
                    benchmark::DoNotOptimize(::read(fd, buffer, sizeof buffer));
                    ::close(fd);
                }
            }
        }
        cpu += cpu_seconds() - before;
    }
    record(state, "floor", cpu / static_cast<double>(state.iterations()));
}

// CPU time of a peer program's whole run over the same table, measured through its rusage.
void run_peer(benchmark::State& state, const std::string& name, const std::vector<std::string>& argv) {
    // The children must be in place before the first run of the peer, so that it sees the same
    // table size as our own benchmarks.
    keep_children(static_cast<std::size_t>(state.range(0)));
    double cpu = 0;
    for (auto _ : state) {
        const pid_t pid = spawn(argv, true);
        if (pid < 0) {
            // Returning here leaves no entry under this name, and print_ratios then skips the
            // peer.
            state.SkipWithError((argv[0] + " is not installed").c_str());
            return;
        }
        int status = 0;
        // wait4 reaps the child and fills in the usage of that child alone, so neither this
        // process nor the sleepers are counted.
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        // User and system time are added together. The microsecond parts may pass a full second,
        // which the division carries over: 0.7 s and 0.6 s give 1.3 s.
        const double seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        // Hands the child's CPU time to the library, which has no other time to report because
        // these benchmarks are registered with UseManualTime.
        state.SetIterationTime(seconds);
        cpu += seconds;
    }
    record(state, name, cpu / static_cast<double>(state.iterations()));
}

// Batch mode with a single pass, so top prints one table and exits. The width of 512 keeps the
// command lines from being cut to a narrow terminal.
void BM_top(benchmark::State& state) {
    run_peer(state, "top", {"top", "-b", "-n", "1", "-w", "512"});
}

// Asks for all processes with a chosen set of columns, the whole command line among them, so ps
// has to read more than the process names.
void BM_ps(benchmark::State& state) {
    run_peer(state, "ps", {"ps", "-e", "-o", "pid,ppid,user,stat,rss,vsz,etimes,time,args"});
}

BENCHMARK(BM_records)->Arg(3000)->Unit(benchmark::kMillisecond);
// The sizes 200 and 3000 are also the keys print_ratios looks up, so a change here has to be made
// there as well.
BENCHMARK(BM_kernel_floor)->Arg(200)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_collect)->Arg(200)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_answer)->Arg(200)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_top)->Arg(200)->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ps)->Arg(200)->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A peer's start-up costs the same at any table size, so the ratio is taken both of the whole
// run and of the growth between the two sizes, which is the cost per process alone.
void print_ratios() {
    // Take 5000 microseconds of start-up and 10 per process. With 500 processes a run costs
    // 10,000, or 20 per process; with 3300 it costs 38,000. The growth is 28,000 / 2800 = 10, free
    // of the start-up.
    const auto per_process = [](const Run& run) { return run.cpu_seconds * 1e6 / run.processes; };
    const auto growth = [](const Run& small, const Run& large) {
        return (large.cpu_seconds - small.cpu_seconds) * 1e6 / (large.processes - small.processes);
    };
    std::printf("\nCPU microseconds per process (goal: collection at most half of a peer's)\n");
    for (const auto& [name, sizes] : runs) {
        // With a benchmark filter a name may have just one size, and at() would throw for the
        // other.
        if (sizes.size() == 2) {
            std::printf("  %-8s at 200: %7.2f  at 3000: %7.2f  growth: %7.2f\n", name.c_str(),
                        per_process(sizes.at(200)), per_process(sizes.at(3000)), growth(sizes.at(200), sizes.at(3000)));
        }
    }
    std::printf("Ratios, ours / peer\n");
    for (const char* ours : {"collect", "answer"}) {
        for (const char* peer : {"top", "ps"}) {
            // operator[] adds an empty entry for a name that never ran, and its size of 0 leads to
            // the skip. This comes after the loop over runs, so such entries are not met there.
            if (runs[ours].size() < 2 || runs[peer].size() < 2) {
                continue;
            }
            // A ratio below 1 means that our side used less CPU time than the peer.
            const auto& a = runs[ours];
            const auto& b = runs[peer];
            std::printf("  %-7s / %-3s  at 200: %.2f  at 3000: %.2f  growth: %.2f\n", ours, peer,
                        per_process(a.at(200)) / per_process(b.at(200)),
                        per_process(a.at(3000)) / per_process(b.at(3000)),
                        growth(a.at(200), a.at(3000)) / growth(b.at(200), b.at(3000)));
        }
    }
    if (runs["answer"].contains(3000)) {
        std::printf("Whole answer at 3000 children: %.2f ms waited, %.2f ms of CPU (goal: under 15 ms)\n",
                    answer_wall_seconds.at(3000) * 1e3, runs["answer"].at(3000).cpu_seconds * 1e3);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The sleepers are not tied to the life of this process, so without this step they would stay
    // behind until their 900 seconds are over.
    end_children();
    print_ratios();
    return 0;
}
