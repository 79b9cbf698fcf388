#pragma once

#include "base/unique_fd.hpp"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// A terminal size as the kernel keeps it; the pixel sizes are always 0.
struct PtySize {
    std::uint16_t rows = 0;
    std::uint16_t cols = 0;
};

// One reader of a terminal's output. Besides its own copy of the output it
// holds the read end of the hang-up pipe, which wakes it once the controlling
// side is released: a background job that keeps the terminal open would
// otherwise keep the output from ever ending.
class PtyReader {
public:
    PtyReader() = default;
    PtyReader(base::UniqueFd output, base::UniqueFd hang_up)
        : output_(std::move(output)), hang_up_(std::move(hang_up)) {}

    // Waits for output and reads at most buffer.size() bytes. Nothing once the
    // output has ended: no program holds the terminal any more, a read failed,
    // or the controlling side was released.
    std::optional<std::size_t> read_some(std::span<char> buffer) const;
    // As read_some without waiting: 0 when no output is there now.
    std::optional<std::size_t> read_ready(std::span<char> buffer) const;

private:
    std::optional<std::size_t> read(std::span<char> buffer, int wait_ms) const;

    base::UniqueFd output_;
    base::UniqueFd hang_up_;
};

// The terminal's input, the program's keyboard.
class PtyWriter {
public:
    PtyWriter() = default;
    explicit PtyWriter(base::UniqueFd fd) : fd_(std::move(fd)) {}

    // Writes every byte, waiting at most `bound` in all for the terminal to
    // take them: a program that reads no input fills the terminal's queue, and
    // the caller must not hang on it. Answers the system's error text, EAGAIN's
    // when the bound passed and EIO's at once when no program holds the
    // terminal any more.
    [[nodiscard]] std::expected<void, std::string> write_all(std::string_view bytes,
                                                             std::chrono::milliseconds bound) const;

private:
    base::UniqueFd fd_;
};

class PtyMaster;

// A program started on a terminal. Releasing it reaps the process; one that
// has not ended yet is reaped by a helper thread, so the caller never waits.
class PtyChild {
public:
    PtyChild() = default;
    explicit PtyChild(pid_t pid) : pid_(pid) {}
    PtyChild(PtyChild&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
    PtyChild& operator=(PtyChild&& other) noexcept;
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;
    ~PtyChild() { release(); }

    pid_t pid() const { return pid_; }
    // SIGKILL; whether it was sent is not told.
    void kill() const;
    void release();
    // Ends the program's session as closing a terminal does: the program and the
    // terminal's foreground group are hung up (SIGHUP, then SIGCONT so that a
    // stopped job takes it), and whatever of the session still runs once the
    // session has had `grace` to end is stopped and killed, round after round
    // until nothing of it is left, also what forks meanwhile (for a few seconds
    // at most). Answers at once; the waiting, the kill and the reaping happen on
    // a helper thread.
    void hang_up(const PtyMaster& terminal, std::chrono::milliseconds grace);

private:
    pid_t pid_ = -1;
};

// The controlling side of a terminal.
class PtyMaster {
public:
    PtyMaster() = default;
    PtyMaster(base::UniqueFd fd, base::UniqueFd hang_up_read, base::UniqueFd hang_up_write)
        : fd_(std::move(fd)), hang_up_read_(std::move(hang_up_read)), hang_up_write_(std::move(hang_up_write)) {}

    [[nodiscard]] std::expected<void, std::string> resize(PtySize size) const;
    // The terminal's foreground process group; -1 when it has none.
    pid_t foreground_group() const;
    [[nodiscard]] std::expected<PtyReader, std::string> clone_reader() const;
    // The input can be taken once.
    [[nodiscard]] std::expected<PtyWriter, std::string> take_writer();

private:
    base::UniqueFd fd_;
    base::UniqueFd hang_up_read_;
    base::UniqueFd hang_up_write_;
    bool writer_taken_ = false;
};

// A new terminal: the controlling side and the program side.
struct PtyPair {
    PtyMaster master;
    base::UniqueFd program_side;
};

inline constexpr std::string_view kWriterTaken = "the terminal's input was already taken";

// Opens a terminal of this size. Every descriptor is close-on-exec, so no
// other program started meanwhile, by any thread, keeps the terminal open.
[[nodiscard]] std::expected<PtyPair, std::string> open_pty(PtySize size);

struct PtyCommand {
    // A path, or a bare name looked up on the command's PATH.
    std::string program;
    std::vector<std::string> args;
    // The working folder; the caller's own when absent.
    std::optional<std::string> cwd;
    // Set over a copy of the environment the program was started with (see
    // platform::keep_start_environment), replacing inherited values.
    std::vector<std::pair<std::string, std::string>> env;
};

// Starts the command as the leader of a new session whose controlling
// terminal is the program side, with default signal handling, an empty
// signal mask and no descriptors but the three standard ones. A program that
// cannot be started answers the system's error text ("program not found" for
// a bare name found nowhere on PATH).
[[nodiscard]] std::expected<PtyChild, std::string> spawn_on_pty(const base::UniqueFd& program_side,
                                                                const PtyCommand& command);

}  // namespace platform
