#include "support/tmux_screen.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

#include <unistd.h>

#include "support/pty_session.hpp"

namespace glancer_test {

namespace {

// The tmux program, found in PATH.
constexpr const char* tmux_program = "tmux";
// How often a poll of a pane looks again.
constexpr std::chrono::milliseconds poll_interval(20);
// SGR numbers tmux writes in a capture with -e.
constexpr int sgr_reset = 0;
constexpr int sgr_bold = 1;
constexpr int sgr_normal_intensity = 22;
constexpr int sgr_reverse = 7;
constexpr int sgr_no_reverse = 27;
constexpr int sgr_text = 30;
constexpr int sgr_text_extended = 38;
constexpr int sgr_text_own = 39;
constexpr int sgr_background = 40;
constexpr int sgr_background_extended = 48;
constexpr int sgr_background_own = 49;
constexpr int sgr_bright_text = 90;
constexpr int sgr_bright_background = 100;
constexpr int sgr_extended_palette = 5;
constexpr int sgr_extended_rgb = 2;
constexpr int ansi_colours = 8;

// A name no other server on this machine has: the process and a count.
std::string unique_socket_name() {
    static std::atomic<unsigned> count{0};
    return "glancer-test-" + std::to_string(::getpid()) + "-" + std::to_string(count++) + "-" +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Runs one tmux command line against a server's socket, with no
// configuration file and nothing from a tmux around the test, standard input
// from /dev/null.
PipedResult run_tmux(const std::string& socket, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {tmux_program, "-L", socket, "-f", "/dev/null"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_piped(std::move(argv), {}, {"TMUX", "TMUX_PANE"});
}

// Text without the line end that tmux puts after it.
std::string without_line_end(std::string text) {
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

// The number at the start of text, or fallback.
int number_or(std::string_view text, int fallback) {
    int value = fallback;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Applies an SGR parameter list to a cell's looks.
void apply_sgr(std::string_view parameters, TmuxCell& look) {
    std::vector<int> p;
    std::size_t start = 0;
    while (start <= parameters.size()) {
        const std::size_t end = std::min(parameters.find(';', start), parameters.size());
        p.push_back(number_or(parameters.substr(start, end - start), 0));
        start = end + 1;
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
        const int n = p[i];
        auto extended = [&](TmuxColour& colour) {
            if (i + 2 < p.size() && p[i + 1] == sgr_extended_palette) {
                colour = {TmuxColour::Kind::palette, static_cast<std::uint32_t>(p[i + 2])};
                i += 2;
            } else if (i + 4 < p.size() && p[i + 1] == sgr_extended_rgb) {
                colour = {
                    TmuxColour::Kind::rgb,
                    static_cast<std::uint32_t>((p[i + 2] << 16) | (p[i + 3] << 8) | p[i + 4])};
                i += 4;
            }
        };
        if (n == sgr_reset) {
            look = TmuxCell{};
        } else if (n == sgr_bold) {
            look.bold = true;
        } else if (n == sgr_normal_intensity) {
            look.bold = false;
        } else if (n == sgr_reverse) {
            look.reverse = true;
        } else if (n == sgr_no_reverse) {
            look.reverse = false;
        } else if (n >= sgr_text && n < sgr_text + ansi_colours) {
            look.text = {TmuxColour::Kind::palette, static_cast<std::uint32_t>(n - sgr_text)};
        } else if (n >= sgr_bright_text && n < sgr_bright_text + ansi_colours) {
            look.text = {TmuxColour::Kind::palette,
                         static_cast<std::uint32_t>(n - sgr_bright_text + ansi_colours)};
        } else if (n >= sgr_background && n < sgr_background + ansi_colours) {
            look.background = {TmuxColour::Kind::palette,
                               static_cast<std::uint32_t>(n - sgr_background)};
        } else if (n >= sgr_bright_background && n < sgr_bright_background + ansi_colours) {
            look.background = {
                TmuxColour::Kind::palette,
                static_cast<std::uint32_t>(n - sgr_bright_background + ansi_colours)};
        } else if (n == sgr_text_extended) {
            extended(look.text);
        } else if (n == sgr_background_extended) {
            extended(look.background);
        } else if (n == sgr_text_own) {
            look.text = {};
        } else if (n == sgr_background_own) {
            look.background = {};
        }
    }
}

// The length of the UTF-8 sequence a lead byte starts.
std::size_t utf8_length(unsigned char lead) {
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

// A colour for a message.
std::string describe(const TmuxColour& colour) {
    switch (colour.kind) {
    case TmuxColour::Kind::own:
        return "-";
    case TmuxColour::Kind::palette:
        return std::to_string(colour.value);
    case TmuxColour::Kind::rgb: {
        char text[8];
        std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(colour.value));
        return text;
    }
    }
    return "?";
}

// A cell's looks for a message.
std::string describe_look(const TmuxCell& cell) {
    return describe(cell.text) + "/" + describe(cell.background) + (cell.bold ? " bold" : "") +
           (cell.reverse ? " reverse" : "");
}

// Parses the output of `capture-pane -p -e` into cells of a rows x columns
// screen; cells the output leaves out are blank in the terminal's colours.
TmuxScreen parse_capture(const std::string& capture, int rows, int columns) {
    TmuxScreen screen;
    screen.rows = rows;
    screen.columns = columns;
    screen.cells.resize(static_cast<std::size_t>(rows * columns));
    TmuxCell look;
    int row = 0;
    int column = 0;
    for (std::size_t i = 0; i < capture.size() && row < rows;) {
        const char byte = capture[i];
        if (byte == '\n') {
            ++row;
            column = 0;
            ++i;
            continue;
        }
        if (byte == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
            const std::size_t end = capture.find('m', i + 2);
            if (end == std::string::npos) {
                break;
            }
            apply_sgr(std::string_view(capture).substr(i + 2, end - i - 2), look);
            i = end + 1;
            continue;
        }
        const std::size_t length = utf8_length(static_cast<unsigned char>(byte));
        if (column < columns) {
            TmuxCell cell = look;
            cell.glyph = capture.substr(i, length);
            screen.cells[static_cast<std::size_t>(row * columns + column)] = cell;
        }
        ++column;
        i += length;
    }
    return screen;
}

// Whether two cells look the same: a blank shows only the colour behind
// it (the text colour when reversed), so the rest of its pen is not
// compared; erased cells keep no text colour in tmux.
bool alike(const TmuxCell& a, const TmuxCell& b) {
    if (a.glyph == " " && b.glyph == " ") {
        return (a.reverse ? a.text : a.background) == (b.reverse ? b.text : b.background);
    }
    return a == b;
}

// Asks `done` again every poll_interval until it holds or `timeout` has
// passed; whether it held.
bool poll_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(poll_interval);
    }
    return true;
}

} // namespace

std::string TmuxScreen::row_text(int row) const {
    std::string text;
    for (int column = 0; column < columns; ++column) {
        text += at(row, column).glyph;
    }
    return text;
}

std::string TmuxScreen::row_dump(int row) const {
    if (row >= rows) {
        return "cursor " + std::string(cursor_visible ? "shown" : "hidden") + " at " +
               std::to_string(cursor_row) + "," + std::to_string(cursor_column);
    }
    std::string dump = "|";
    dump += row_text(row);
    dump += '|';
    for (int column = 0; column < columns; ++column) {
        if (column == 0 || !(at(row, column).text == at(row, column - 1).text &&
                             at(row, column).background == at(row, column - 1).background &&
                             at(row, column).bold == at(row, column - 1).bold &&
                             at(row, column).reverse == at(row, column - 1).reverse)) {
            dump += ' ';
            dump += std::to_string(column);
            dump += ':';
            dump += describe_look(at(row, column));
        }
    }
    return dump;
}

int first_difference(const TmuxScreen& a, const TmuxScreen& b) {
    if (a.rows != b.rows || a.columns != b.columns) {
        return 0;
    }
    for (int row = 0; row < a.rows; ++row) {
        // capture-pane leaves out erased cells at the end of a row, and so
        // their colours: past the last glyph of either screen only blanks
        // are compared, and blanks are all alike.
        int end = a.columns;
        while (end > 0 && a.at(row, end - 1).glyph == " " && b.at(row, end - 1).glyph == " ") {
            --end;
        }
        for (int column = 0; column < end; ++column) {
            if (!alike(a.at(row, column), b.at(row, column))) {
                return row;
            }
        }
    }
    if (a.cursor_visible != b.cursor_visible) {
        return a.rows;
    }
    return -1;
}

TmuxServer::TmuxServer() : socket_(unique_socket_name()) {
    // Nothing of a user's configuration counts: no file, and every option
    // that changes what a pane shows set here. Panes stay after their
    // program ends so that they can still be asked about. (A global
    // window-size of manual makes tmux 3.3a fail the next new-session;
    // resize-window sets it for its own window.)
    const std::vector<std::vector<std::string>> options = {
        {"-g", "exit-empty", "off"},     {"-g", "status", "off"},
        {"-g", "bell-action", "none"},   {"-g", "visual-bell", "off"},
        {"-wg", "remain-on-exit", "on"}, {"-wg", "automatic-rename", "off"},
    };
    std::vector<std::string> command = {"start-server"};
    for (const std::vector<std::string>& option : options) {
        command.insert(command.end(), {";", "set"});
        command.insert(command.end(), option.begin(), option.end());
    }
    command.insert(command.end(), {";", "display", "-p", "#{socket_path}"});
    socket_path_ = without_line_end(run(command));
}

TmuxServer::~TmuxServer() {
    try {
        run_tmux(socket_, {"kill-server"});
    } catch (const std::exception&) {
        // Nothing more can be done; the server ends with its last session.
    }
    // A killed server leaves its socket file behind.
    if (!socket_path_.empty()) {
        ::unlink(socket_path_.c_str());
    }
}

std::string TmuxServer::run(const std::vector<std::string>& arguments) {
    const PipedResult ran = run_tmux(socket_, arguments);
    // Standard output and standard error, in that order.
    const std::string out = ran.out + ran.err;
    if (ran.exit_code != 0) {
        std::string command;
        for (const std::string& a : arguments) {
            command += " " + a;
        }
        throw std::runtime_error("tmux" + command + " failed: " + out);
    }
    return out;
}

void TmuxServer::start(const std::string& session, const std::vector<std::string>& argv, int rows,
                       int columns, const std::vector<std::string>& environment) {
    std::vector<std::string> command = {
        "new-session",        "-d", "-s",           session, "-x", std::to_string(columns), "-y",
        std::to_string(rows), "--", "/usr/bin/env", "-i"};
    for (const std::string& variable : clean_environment(environment)) {
        command.push_back(variable);
    }
    command.insert(command.end(), argv.begin(), argv.end());
    run(command);
}

void TmuxServer::send_keys(const std::string& session, const std::vector<std::string>& keys) {
    std::vector<std::string> command = {"send-keys", "-t", "=" + session + ":"};
    command.insert(command.end(), keys.begin(), keys.end());
    run(command);
}

void TmuxServer::resize(const std::string& session, int rows, int columns) {
    run({"resize-window", "-t", "=" + session + ":", "-x", std::to_string(columns), "-y",
         std::to_string(rows)});
}

std::string TmuxServer::display(const std::string& session, const std::string& format) {
    return without_line_end(run({"display", "-p", "-t", "=" + session + ":", format}));
}

TmuxScreen TmuxServer::capture(const std::string& session) {
    const std::string target = "=" + session + ":";
    // One call for the pane and its cursor, so that both are of one moment.
    std::string body = without_line_end(
        run({"capture-pane", "-p", "-e", "-N", "-t", target, ";", "display", "-p", "-t", target,
             "#{pane_height} #{pane_width} #{cursor_flag} #{cursor_y} #{cursor_x}"}));
    const std::size_t split = body.rfind('\n');
    const std::string last = split == std::string::npos ? body : body.substr(split + 1);
    body.resize(split == std::string::npos ? 0 : split + 1);
    int numbers[5] = {};
    std::size_t at = 0;
    for (int& n : numbers) {
        const std::size_t end = std::min(last.find(' ', at), last.size());
        n = number_or(std::string_view(last).substr(at, end - at), 0);
        at = end + 1;
    }
    TmuxScreen screen = parse_capture(body, numbers[0], numbers[1]);
    screen.cursor_visible = numbers[2] != 0;
    screen.cursor_row = numbers[3];
    screen.cursor_column = numbers[4];
    return screen;
}

TmuxScreen TmuxServer::wait_until(const std::string& session,
                                  const std::function<bool(const TmuxScreen&)>& done,
                                  std::chrono::milliseconds timeout) {
    TmuxScreen shown;
    poll_until(
        [&] {
            shown = capture(session);
            return done(shown);
        },
        timeout);
    return shown;
}

TmuxScreen TmuxServer::wait_for_text(const std::string& session, const std::string& text, int row,
                                     std::chrono::milliseconds timeout) {
    return wait_until(
        session,
        [&](const TmuxScreen& shown) {
            for (int r = 0; r < shown.rows; ++r) {
                if ((row < 0 || r == row) && shown.row_text(r).find(text) != std::string::npos) {
                    return true;
                }
            }
            return false;
        },
        timeout);
}

bool TmuxServer::wait_for_display(const std::string& session, const std::string& format,
                                  const std::string& value, std::chrono::milliseconds timeout) {
    return poll_until([&] { return display(session, format) == value; }, timeout);
}

bool TmuxServer::wait_ended(const std::string& session, std::chrono::milliseconds timeout) {
    // The exit status is not read: tmux 3.3a at times leaves it unset for a
    // pane whose program has ended.
    return wait_for_display(session, "#{pane_dead}", "1", timeout);
}

} // namespace glancer_test
