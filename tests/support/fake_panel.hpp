#pragma once

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace test_support {

// Runs tests/support/fake_panel.py for one test suite: a loopback HTTPS server
// with a throwaway certificate, scripted replies and a log of what it received.
class FakePanel {
public:
    explicit FakePanel(const std::string& cert = "good") {
        // A proxy of the machine must never see the loopback traffic.
        ::setenv("no_proxy", "localhost,127.0.0.1", 1);
        ::setenv("NO_PROXY", "localhost,127.0.0.1", 1);
        std::string pattern = std::filesystem::temp_directory_path() / "fake-panel-XXXXXX";
        work_ = ::mkdtemp(pattern.data());
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        const std::string script = std::string(TL_SOURCE_DIR) + "/tests/support/fake_panel.py";
        std::vector<std::string> args{"python3", script, "--dir", work_, "--cert", cert};
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0) {
            throw std::runtime_error("could not start fake_panel.py");
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string line;
        pollfd ready{out[0], POLLIN, 0};
        char c = 0;
        while (::poll(&ready, 1, 20000) == 1 && ::read(out[0], &c, 1) == 1 && c != '\n') {
            line += c;
        }
        ::close(out[0]);
        if (line.empty()) {
            throw std::runtime_error("fake_panel.py gave no port");
        }
        port_ = std::stoi(line);
    }
    FakePanel(const FakePanel&) = delete;
    FakePanel& operator=(const FakePanel&) = delete;
    ~FakePanel() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        std::filesystem::remove_all(work_);
    }

    std::string origin() const { return "https://localhost:" + std::to_string(port_); }
    std::string certificate() const { return work_ + "/good.pem"; }
    std::string wrong_host_certificate() const { return work_ + "/wrong-host.pem"; }
    int port() const { return port_; }

    // Replaces the replies ({"/path": [reply, ...]}) and forgets the requests seen so far.
    void script(const nlohmann::json& replies) const {
        const std::string next = work_ + "/script.json.next";
        std::ofstream(next, std::ios::trunc) << replies.dump();
        std::filesystem::rename(next, work_ + "/script.json");
        std::filesystem::remove(work_ + "/requests.jsonl");
    }

    // One reply for one path.
    void reply(const std::string& path, int status, const nlohmann::json& body) const {
        script({{path, {{{"status", status}, {"json", body}}}}});
    }

    std::vector<nlohmann::json> requests() const {
        std::vector<nlohmann::json> seen;
        std::ifstream log(work_ + "/requests.jsonl");
        for (std::string line; std::getline(log, line);) {
            seen.push_back(nlohmann::json::parse(line));
        }
        return seen;
    }

private:
    std::string work_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace test_support
