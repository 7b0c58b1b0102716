#pragma once
// A second, strict terminal for end-to-end tests: a private tmux server with
// no user configuration, its panes read back cell by cell with their
// colours and the cursor flag.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace glancer_test {

// A colour as tmux reports it: the terminal's own, a palette entry, or RGB.
struct TmuxColour {
    enum class Kind { own, palette, rgb };
    Kind kind = Kind::own;
    std::uint32_t value = 0; // palette index 0-255, or 0xRRGGBB
    friend bool operator==(const TmuxColour&, const TmuxColour&) = default;
};

// One cell of a pane.
struct TmuxCell {
    std::string glyph = " "; // the character, UTF-8
    TmuxColour text;         // foreground
    TmuxColour background;
    bool bold = false;
    bool reverse = false;
    friend bool operator==(const TmuxCell&, const TmuxCell&) = default;
};

// A pane's screen as capture-pane and the cursor flag give it.
struct TmuxScreen {
    int rows = 0;                // the pane's height
    int columns = 0;             // the pane's width
    std::vector<TmuxCell> cells; // rows x columns, row by row
    bool cursor_visible = false; // the cursor flag
    int cursor_row = 0;          // 0-based
    int cursor_column = 0;       // 0-based

    const TmuxCell& at(int row, int column) const {
        return cells[static_cast<std::size_t>(row * columns + column)];
    }
    // The glyphs of row r (0-based), UTF-8, blanks kept.
    std::string row_text(int row) const;
    // Row r with its looks, for messages: the glyphs, then one run
    // description per change of look.
    std::string row_dump(int row) const;
};

// The first row (0-based) where two screens differ, -1 when none does; a
// differing cursor flag counts as row `rows`. Blanks after the last glyph
// of a row are alike whatever their colours: capture-pane does not give the
// colours of erased cells there.
int first_difference(const TmuxScreen& a, const TmuxScreen& b);

// A tmux server of its own (a unique -L socket, -f /dev/null, no status
// line, panes kept after their program ends), killed when this ends. Its
// commands go through one client in control mode, kept for its life, so
// that a command costs no process of its own.
class TmuxServer {
  public:
    // How long a wait on a pane lasts unless told otherwise.
    static constexpr std::chrono::seconds default_timeout{10};

    // Starts the server. Throws std::runtime_error if tmux cannot run.
    TmuxServer();
    // Kills the server and everything running in it.
    ~TmuxServer();
    TmuxServer(const TmuxServer&) = delete;
    TmuxServer& operator=(const TmuxServer&) = delete;

    // Starts argv in a new detached session of this size, in the clean
    // base environment with `environment` ("NAME=value", a bare "NAME"
    // removes) set over it. Throws std::runtime_error on failure.
    void start(const std::string& session, const std::vector<std::string>& argv, int rows,
               int columns, const std::vector<std::string>& environment = {});
    // Types keys by tmux key name (Down, PPage, End, 1, Escape...).
    void send_keys(const std::string& session, const std::vector<std::string>& keys);
    // Gives the session's window a new size; its program gets SIGWINCH.
    void resize(const std::string& session, int rows, int columns);
    // The session's pane as it shows now.
    TmuxScreen capture(const std::string& session);
    // A format expanded for the session's pane (display -p).
    std::string display(const std::string& session, const std::string& format);
    // Captures the session's pane until `done` holds for the capture or
    // `timeout` has passed; the last capture.
    TmuxScreen wait_until(const std::string& session,
                          const std::function<bool(const TmuxScreen&)>& done,
                          std::chrono::milliseconds timeout = default_timeout);
    // Captures the session's pane until a row holds text (any row when row
    // is -1, else row `row`, 0-based); the last capture.
    TmuxScreen wait_for_text(const std::string& session, const std::string& text, int row = -1,
                             std::chrono::milliseconds timeout = default_timeout);
    // Polls until a format expanded for the session's pane is value; false
    // on time-out.
    bool wait_for_display(const std::string& session, const std::string& format,
                          const std::string& value,
                          std::chrono::milliseconds timeout = default_timeout);
    // Polls until the pane's program has ended; false on time-out.
    bool wait_ended(const std::string& session,
                    std::chrono::milliseconds timeout = default_timeout);
    // Runs one tmux command line against this server (a lone ";" separates
    // commands, as on a shell's command line); what a client started for it
    // would print, each line with its line end. Throws std::runtime_error
    // with tmux's message when a command fails, or when tmux gives no answer
    // within default_timeout.
    std::string run(const std::vector<std::string>& arguments);

  private:
    // Kills the server, then gives back the control client: closes its
    // input and reaps it.
    void shut_down();
    // Gives back the control client: closes its input and output, reaps it
    // (killed when it does not end by itself). Later commands start a
    // client each.
    void end_control();

    std::string socket_;      // the -L name
    std::string socket_path_; // the socket's file, removed at the end
    pid_t server_pid_ = -1;   // the server's process, killed if it hangs
    int control_fd_ = -1;     // the control client's stdin, stdout and stderr; -1 once given back
    pid_t control_pid_ = -1;  // the control client, until reaped
    std::string unread_;      // bytes from the control client not yet taken as a line
};

} // namespace glancer_test
