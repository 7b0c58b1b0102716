#pragma once
// Runs a real program for end-to-end tests: in a pseudo-terminal whose
// output feeds a libvterm screen, or with no terminal at all and its output
// captured through pipes. Every wait has a time-out, so a stuck child fails
// the test instead of hanging it.

#include "support/vterm_screen.hpp"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <vector>

namespace glancer_test {

// The clean base environment of every child (PATH, HOME and the
// sanitizers' *SAN_OPTIONS kept, LANG=C.UTF-8, TERM=xterm-256color, nothing
// else) with "NAME=value" overrides applied in order; a bare "NAME" removes
// that variable.
std::vector<std::string> clean_environment(const std::vector<std::string>& overrides);

// How a child is started in its pseudo-terminal.
struct PtyOptions {
    int rows = 25;    // terminal height given to the child and the screen
    int columns = 80; // terminal width given to the child and the screen
    // "NAME=value" entries set over the clean base environment (PATH, HOME
    // and the sanitizers' *SAN_OPTIONS kept, LANG=C.UTF-8,
    // TERM=xterm-256color, nothing else); a bare "NAME" removes that variable.
    std::vector<std::string> environment;
    std::string working_directory; // "" runs in the current directory
    bool stdin_from_pty = true;    // false: stdin is /dev/null
    std::string stdout_file;       // if not "", stdout goes to this file (a relative
                                   // name is taken before working_directory applies)
    // Typed into the terminal each time the child asks where the cursor is
    // (CSI 6n), as a terminal answers; it may hold keys around the answer.
    // "": the terminal never answers.
    std::string cursor_reply;
};

// A child running in its own session with the pty slave as its controlling
// terminal, and everything it writes there fed to a VtermScreen.
class PtySession {
  public:
    // Starts argv (argv[0] searched in the child's PATH when it has no '/').
    // Throws std::runtime_error if the program cannot be started.
    PtySession(std::vector<std::string> argv, PtyOptions options = {});
    // Kills the child's process group if it is still running, reaps it and
    // closes the terminal.
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Types bytes into the terminal; the child's output is pumped while the
    // terminal's input queue is full. Throws std::runtime_error if the bytes
    // cannot be written within ten seconds.
    void send(std::string_view bytes);
    // Pumps output until more than `since` bytes have come in all, then
    // until the child is idle: the whole answer to a key. False on time-out.
    bool wait_response(std::size_t since,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Pumps output until the child is idle: it and every process it started
    // at rest (the program waiting for input or stopped, a shell waiting for
    // its job), every byte typed taken and everything written read, and so
    // for a short while without a break. That is the whole answer to all
    // that came before. False on time-out, or when the child has ended.
    bool wait_idle(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Pumps output until screen().dump() contains text (UTF-8); false on
    // time-out.
    bool wait_for_text(std::string_view text,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits for the child to end, pumping its output; gives the exit code,
    // 128 + the signal number when a signal ended it, or -1 on time-out.
    int wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // The emulated terminal behind the pty.
    VtermScreen& screen() { return screen_; }
    // Every byte the child has written to the terminal so far.
    const std::string& output() const { return output_; }
    // How many bytes the child has written to the terminal so far.
    std::size_t output_size() const { return output_.size(); }

    // The terminal's settings before the child started.
    const termios& initial_settings() const { return initial_settings_; }
    // The terminal's current settings, as the child sees them.
    termios terminal_settings() const;
    // Changes the terminal's settings at once (TCSANOW).
    void set_terminal_settings(const termios& settings);
    // Stops the terminal's output, or lets it go on, as a terminal that
    // keeps flow control does for Ctrl-S and Ctrl-Q: while it is stopped,
    // the child's writes to the terminal wait.
    void stop_output(bool stopped);
    // How many typed bytes wait in the terminal's input queue, read by no
    // program yet. In canonical mode the kernel counts only finished lines, so
    // ICANON is cleared for the count and then put back; a partial line that
    // was waiting then reads as a finished one, so take the count at the end.
    std::size_t pending_input();
    // Polls pending_input() until at least `count` bytes wait, as they do
    // a moment after send() once the terminal has taken them in; gives the
    // count then, or at the time-out.
    std::size_t wait_pending_input(std::size_t count,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Gives the terminal a new size (the child gets SIGWINCH) and resizes
    // screen() to match.
    void resize(int rows, int columns);
    // Sends a signal to the child.
    void signal(int signal_number);

    // The child's process id (also its session and process group).
    pid_t pid() const { return pid_; }
    // The moment just before the child was started: where a start's time
    // begins, after the terminal and its screen were made ready.
    std::chrono::steady_clock::time_point started() const { return started_; }
    // The master side of the pty.
    int master_fd() const { return master_fd_; }

  private:
    // Reads what is there now from the master into output_ and screen_, up
    // to a bound that lets a caller look at its time-out under a flood;
    // false when nothing was there.
    bool pump_available();
    // Waits up to `wait` for output and pumps it; false when none came.
    bool pump_for(std::chrono::milliseconds wait);
    // Reaps the child if it has ended; true once it has been reaped.
    bool try_reap();

    VtermScreen screen_;
    std::string output_;
    int master_fd_ = -1; // our side of the terminal, non-blocking
    int slave_fd_ = -1;  // held open so the settings outlive the child's close
    int exit_fd_ = -1;   // pidfd: readable once the child has ended; -1 if none
    pid_t pid_ = -1;
    std::chrono::steady_clock::time_point started_{}; // see started()
    termios initial_settings_{};                      // read before the child started
    std::string cursor_reply_;                        // see PtyOptions
    std::size_t asked_up_to_ = 0; // output_ searched for cursor questions so far
    bool reaped_ = false;
    int exit_code_ = -1; // valid once reaped_
};

// The state letter of a process, by /proc: R, S, T (stopped), Z (ended, not
// yet reaped), ...; '?' when there is no such process.
char process_state(pid_t pid);
// Whether a process is at rest, doing nothing until something comes to it:
// asleep (waiting for input, a child, a time), stopped, or ended and not
// yet reaped; false when it runs or is gone.
bool at_rest(pid_t pid);
// A process and all its descendants, by /proc, the process first.
std::vector<pid_t> process_tree(pid_t root);
// Polls until a process and all its descendants are at rest, and so for a
// short while without a break; false on time-out.
bool wait_at_rest(pid_t root, std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Polls until a process is in a state ('T', '?' when gone, ...); false on
// time-out.
bool wait_for_state(pid_t pid, char state,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10));

// What a child run without a terminal gave back.
struct PipedResult {
    int exit_code;   // exit status, 128 + signal, or -1 on time-out
    std::string out; // everything written to stdout
    std::string err; // everything written to stderr
};

// Runs argv in a new session with no controlling terminal: stdin from
// stdin_data through a pipe (or /dev/null when it is empty), stdout and
// stderr captured apart. The environment is the same clean base as for
// PtySession with `environment` set over it. Throws std::runtime_error if the
// program cannot be started.
PipedResult run_piped(std::vector<std::string> argv, std::string stdin_data = {},
                      std::vector<std::string> environment = {},
                      std::chrono::milliseconds timeout = std::chrono::seconds(10));

// A fresh temporary directory, removed with everything in it at the end.
class TempDir {
  public:
    // Creates the directory under the system's temporary directory.
    TempDir();
    // Removes the directory and its contents.
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory's absolute path.
    const std::string& path() const { return path_; }
    // Writes bytes, exactly as given, to a file in the directory; gives the
    // file's full path.
    std::string write(const std::string& name, std::string_view bytes);

  private:
    std::string path_;
};

} // namespace glancer_test
