#include "main/context_thread.hpp"

#include "main/fatal_exit.hpp"

#include <pthread.h>

namespace shell {

namespace {

constexpr std::string_view kPanicText = "the generated context panicked during creation";

struct Job {
    const std::function<bool()>* work;
    bool done = false;
};

void* run_job(void* data) {
    auto* job = static_cast<Job*>(data);
    try {
        job->done = (*job->work)();
    } catch (...) {
        job->done = false;
    }
    return nullptr;
}

}  // namespace

void run_on_context_thread(const std::function<bool()>& work) {
    Job job{&work};
    pthread_attr_t attributes;
    pthread_t thread;
    if (pthread_attr_init(&attributes) != 0 || pthread_attr_setstacksize(&attributes, kContextStackBytes) != 0 ||
        pthread_create(&thread, &attributes, run_job, &job) != 0) {
        fatal_exit("unable to create thread with 8MiB stack");
    }
    pthread_attr_destroy(&attributes);
    pthread_join(thread, nullptr);
    if (!job.done) {
        fatal_exit(kPanicText);
    }
}

}  // namespace shell
