/*
 * Drives a private tmux server from a test and turns what its pane shows into cells with PC colour
 * numbers. Requests to the server go through run_tmux, which spawns a tmux client, reads its
 * output to the end and reaps it; the socket name made in the constructor ties those calls to one
 * server. A capture flows from tmux's text through parse_capture, which keeps one running pen that
 * apply_sgr changes and copies it into each character's cell. The waits poll: captures for texts,
 * a status file written by the pane's shell for the exit.
 */
#include "tests/support/tmux_session.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "console/screen/palette.h"

namespace tutor_test {
namespace {

// PC and ANSI colour numbers swap blue and red (and cyan and brown); the swap is its own
// inverse.
int pc_of_ansi(int ansi) {
    constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // The low three bits pick the hue and bit 3, the bright half, passes through: ANSI 1 gives 4,
    // ANSI 9 gives 4 + 8 = 12.
    return kPcOfAnsi[ansi & 7] + (ansi & 8);
}

// Only an exact match counts here, unlike the tolerance for palette entries. A colour outside the
// sixteen becomes -1, the same value as the default colour, so attr() cannot tell the two apart.
int pc_of_rgb(int r, int g, int b) {
    for (int i = 0; i < 16; ++i) {
        const auto& c = console::kPalette[static_cast<std::size_t>(i)];
        if (c.r == r && c.g == g && c.b == b)
            return i;
    }
    return -1;
}

}  // namespace

// Entries 0 to 15 are the ANSI colours and need only the swap; the others are worked out as RGB
// and matched against the console's palette. -1 when nothing is near.
int pc_of_palette_256(int index) {
    if (index < 16)
        return index < 0 ? -1 : pc_of_ansi(index);
    // xterm's palette: a 6 x 6 x 6 colour cube from 16, 24 greys from 232.
    int r = 0, g = 0, b = 0;
    if (index >= 232) {
        // Greys rise in steps of ten: 232 is 8, 248 is 168, 255 is 238.
        r = g = b = 8 + 10 * (index - 232);
    } else {
        constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
        // An entry is 16 + 36 * red + 6 * green + blue, each part a level from 0 to 5. For 124 the
        // offset is 108: red 108 / 36 = 3, green 18 % 6 = 0, blue 0, so the colour is (175, 0, 0).
        r = kLevels[(index - 16) / 36];
        g = kLevels[(index - 16) / 6 % 6];
        b = kLevels[(index - 16) % 6];
    }
    // The PC colour this entry stands for: within a few steps in each part.
    constexpr int kNear = 12;
    // All three parts must be near at once; the lowest matching number wins.
    for (int c = 0; c < 16; ++c) {
        const auto& pc = console::kPalette[static_cast<std::size_t>(c)];
        if (std::abs(pc.r - r) <= kNear && std::abs(pc.g - g) <= kNear &&
            std::abs(pc.b - b) <= kNear) {
            return c;
        }
    }
    return -1;
}

namespace {

// from_chars leaves the value alone when it finds no digits or the number overflows, so both give
// 0; it stops at the first character that is no digit. Empty SGR parameters and empty tmux answers
// rely on that 0.
int number(std::string_view text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Always gives at least one number: "" becomes {0}, which makes a bare "ESC [ m" a reset, and
// "1;;5" becomes {1, 0, 5}.
std::vector<int> parameters_of(std::string_view body) {
    std::vector<int> result;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = body.find_first_of(";:", start);
        result.push_back(
            number(body.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return result;
}

// Codes are applied from left to right, so a later one overrides an earlier one; codes not listed
// here change nothing.
void apply_sgr_numbers(PaneCell& pen, const std::vector<int>& p) {
    for (std::size_t i = 0; i < p.size(); ++i) {
        int n = p[i];
        // Takes the arguments of 38 or 48 and moves the loop's own index past them. Without that
        // step the 5 and 1 of "38;5;1" would then be read as blink and bold. The size checks keep
        // a sequence cut short from reading past the end.
        auto extended = [&](int& target) {
            if (i + 2 < p.size() && p[i + 1] == 5) {
                target = pc_of_palette_256(p[i + 2]);
                i += 2;
            } else if (i + 4 < p.size() && p[i + 1] == 2) {
                target = pc_of_rgb(p[i + 2], p[i + 3], p[i + 4]);
                i += 4;
            }
        };
        if (n == 0) {
            // Resets the text to a blank as well, which does no harm to parse_capture: it sets the
            // text of each cell after copying the pen.
            pen = PaneCell{};
        } else if (n == 1) {
            pen.bold = true;
        } else if (n == 22) {
            pen.bold = false;
        } else if (n == 5) {
            pen.blink = true;
        } else if (n == 25) {
            pen.blink = false;
        } else if (n >= 30 && n <= 37) {
            pen.foreground = pc_of_ansi(n - 30);
        } else if (n >= 90 && n <= 97) {
            // The bright colours are ANSI 8 to 15: 91 gives 9, which is PC colour 12.
            pen.foreground = pc_of_ansi(n - 90 + 8);
        } else if (n == 39) {
            pen.foreground = -1;
        } else if (n >= 40 && n <= 47) {
            pen.background = pc_of_ansi(n - 40);
        } else if (n >= 100 && n <= 107) {
            pen.background = pc_of_ansi(n - 100 + 8);
        } else if (n == 49) {
            pen.background = -1;
        } else if (n == 38) {
            extended(pen.foreground);
        } else if (n == 48) {
            extended(pen.background);
        }
    }
}

// The environment tmux itself runs with: none of the outer terminal's or of a run of ours.
std::vector<std::string> tmux_environment() {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string_view text = *entry;
        std::string_view name = text.substr(0, text.find('='));
        // TERM and SHELL are dropped here because fixed values are added below; keeping them would
        // leave two entries of one name. TMUX goes so that the client does not take itself to be
        // inside an outer session.
        if (name.starts_with("TMUX") || name.starts_with("TUTOR_") || name == "COLORTERM" ||
            name == "TERM" || name == "SHELL" || name.starts_with("TERM_PROGRAM")) {
            continue;
        }
        result.emplace_back(text);
    }
    result.emplace_back("TERM=xterm-256color");
    result.emplace_back("SHELL=/bin/sh");
    return result;
}

// Runs tmux with `arguments`, waits, and returns what it wrote to standard output.
std::string run_tmux(const std::vector<std::string>& arguments) {
    // The pipe's ends close on exec, so the child keeps only the copy that dup2 makes as its
    // standard output. Failure to make the pipe or to start tmux gives an empty string, and tmux's
    // own exit status is not reported.
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> words = {"tmux"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of `words` and `environment`, so both vectors must stay
    // alive and unchanged until the spawn call returns.
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = tmux_environment();
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    int failed = posix_spawnp(&child, "tmux", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end before reading, or read() would never see the end of the
    // output.
    close(out[1]);
    std::string output;
    if (failed == 0) {
        char buffer[4096];
        // Reading comes before waiting: a child with more output than the pipe holds would block
        // on its write and never exit. A read broken off by a signal is tried again.
        for (;;) {
            ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n > 0) {
                output.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                break;
            }
        }
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    close(out[0]);
    return output;
}

std::string hex_of(std::string_view bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (char c : bytes) {
        // A plain char may be signed; without the cast a byte from 0x80 up could give a negative
        // index. 0x1b becomes "1b".
        auto b = static_cast<unsigned char>(c);
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

std::string without_newline(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

}  // namespace

void apply_sgr(PaneCell& pen, std::string_view parameters) {
    apply_sgr_numbers(pen, parameters_of(parameters));
}

// Both coordinates start at 1. at() throws for a cell outside the capture, and 0 also ends there,
// since 0 - 1 wraps to a huge index.
const PaneCell& PaneCapture::cell(int x, int y) const {
    return cells.at(static_cast<std::size_t>(y - 1)).at(static_cast<std::size_t>(x - 1));
}

std::string PaneCapture::row(int r) const {
    std::string text;
    for (const PaneCell& c : cells.at(static_cast<std::size_t>(r - 1)))
        text += c.text;
    return text;
}

std::string PaneCapture::row_trimmed(int r) const {
    std::string text = row(r);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

int PaneCapture::attr(int x, int y) const {
    const PaneCell& c = cell(x, y);
    if (c.foreground < 0 || c.background < 0)
        return -1;
    // Blinking yellow (14) on blue (1) is 0x80 | 0x10 | 0x0e = 0x9e. Bold has no part in it.
    return (c.blink ? 0x80 : 0) | (c.background << 4) | c.foreground;
}

std::string PaneCapture::text() const {
    std::string all;
    for (int r = 1; r <= rows(); ++r)
        all += row_trimmed(r) + "\n";
    return all;
}

// Walks the bytes once: a newline ends a row, "ESC [" sequences are skipped up to their final byte
// and applied if that is 'm', and anything else is one UTF-8 character for one cell.
PaneCapture parse_capture(std::string_view captured, int columns) {
    PaneCapture capture;
    PaneCell pen;  // tmux writes only changes, and carries them on across lines
    std::vector<PaneCell> row;
    auto end_row = [&] {
        // Gives each row the same width: a short one is filled with default blanks, a longer one
        // is cut. The clear() after the move puts `row` back into a known, empty state.
        row.resize(static_cast<std::size_t>(columns));
        capture.cells.push_back(std::move(row));
        row.clear();
    };
    for (std::size_t i = 0; i < captured.size();) {
        auto c = static_cast<unsigned char>(captured[i]);
        if (c == '\n') {
            end_row();
            ++i;
        } else if (c == 0x1b && i + 1 < captured.size() && captured[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < captured.size() && !(captured[end] >= 0x40 && captured[end] <= 0x7e))
                ++end;
            if (end < captured.size() && captured[end] == 'm') {
                apply_sgr(pen, captured.substr(i + 2, end - i - 2));
            }
            // For a sequence that is cut off, `end` is the size of the text, so this steps past it
            // and the loop ends.
            i = end + 1;
        } else if (c == 0x1b) {
            i += 2;  // another escape: not part of the text
        } else {
            std::size_t length = 1;
            // Continuation bytes have the form 10xxxxxx, so this gathers the whole character: "б"
            // is two bytes and fills one cell.
            while (i + length < captured.size() &&
                   (static_cast<unsigned char>(captured[i + length]) & 0xC0) == 0x80) {
                ++length;
            }
            PaneCell cell = pen;
            cell.text = std::string(captured.substr(i, length));
            row.push_back(cell);
            i += length;
        }
    }
    // The last row may lack its newline; after a final newline `row` is empty and no extra row is
    // added.
    if (!row.empty())
        end_row();
    return capture;
}

TmuxSession::TmuxSession(const std::string& command, const TmuxOptions& options) {
    static std::atomic<int> counter{0};
    // The process id keeps test processes running side by side apart, the atomic counter the
    // sessions within one process.
    socket_ = "tutor-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    // One client call carries three tmux commands, parted by ";" arguments. remain-on-exit and
    // history-limit are set before new-session so that they hold for its pane, and /dev/null as
    // the configuration keeps the user's own settings out.
    std::vector<std::string> arguments = {"-L",
                                          socket_,
                                          "-f",
                                          "/dev/null",
                                          "start-server",
                                          ";",
                                          "set-option",
                                          "-g",
                                          "remain-on-exit",
                                          "on",
                                          ";",
                                          "set-option",
                                          "-g",
                                          "history-limit",
                                          "1000",
                                          ";",
                                          "new-session",
                                          "-d",
                                          "-s",
                                          "main",
                                          "-x",
                                          std::to_string(options.columns),
                                          "-y",
                                          std::to_string(options.rows)};
    if (!options.working_directory.empty()) {
        arguments.insert(arguments.end(), {"-c", options.working_directory});
    }
    for (const auto& [name, value] : options.environment) {
        arguments.insert(arguments.end(), {"-e", name + "=" + value});
    }
    // The shell that runs the command notes its exit status (128 + n for signal n), then
    // waits quietly, so the pane goes on showing exactly what the command left: its last
    // screen, its cursor.
    status_file_ = "/tmp/" + socket_ + ".status";
    // A file left under the same name would make wait_for_exit report an old status at once.
    std::remove(status_file_.c_str());
    // The shell command must come last, after all the options of new-session. The parentheses run
    // it in a subshell, so an `exit` inside it still lets the outer shell write the status.
    arguments.push_back("(" + command + "); echo $? > " + status_file_ + "; exec sleep 86400");
    run_tmux(arguments);
    // A server that did not come up answers nothing, so an empty process id means the start
    // failed.
    started_ = !query("#{pane_pid}").empty();
}

TmuxSession::~TmuxSession() {
    run_tmux({"-L", socket_, "kill-server"});
}

std::string TmuxSession::tmux(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"-L", socket_};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return run_tmux(all);
}

// With -l tmux types the text as it stands: "Enter" arrives as five letters, where send_key would
// press the key.
void TmuxSession::send_text(std::string_view utf8) {
    tmux({"send-keys", "-t", "main", "-l", std::string(utf8)});
}

// -H takes each byte as a hexadecimal argument of its own, so "\x1b[A" is sent as 1b 5b 41.
void TmuxSession::send_bytes(std::string_view bytes) {
    std::vector<std::string> arguments = {"send-keys", "-t", "main", "-H"};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        arguments.push_back(hex_of(bytes.substr(i, 1)));
    tmux(arguments);
}

void TmuxSession::send_key(std::string_view tmux_name) {
    tmux({"send-keys", "-t", "main", std::string(tmux_name)});
}

PaneCapture TmuxSession::capture(int history) {
    // -e keeps the colours as escape sequences and -N keeps trailing spaces, whose background
    // colours would otherwise be lost.
    std::vector<std::string> arguments = {"capture-pane", "-p", "-e", "-N", "-t", "main"};
    if (history > 0)
        arguments.insert(arguments.end(), {"-S", std::to_string(-history)});
    // A failed query reads as 0; the floor of 1 keeps the row width valid.
    int columns = std::max(1, number(query("#{pane_width}")));
    return parse_capture(tmux(arguments), columns);
}

PaneCursor TmuxSession::cursor() {
    std::string text = query("#{cursor_x} #{cursor_y} #{cursor_flag}");
    PaneCursor result;
    int x = 0, y = 0, flag = 1;
    if (std::sscanf(text.c_str(), "%d %d %d", &x, &y, &flag) == 3) {
        // tmux counts from 0, the cells here from 1. If the answer does not parse, the position
        // stays 0, 0, which is no cell of the pane.
        result = {x + 1, y + 1, flag != 0};
    }
    return result;
}

// The search runs over trimmed rows joined by newlines, so a text that wraps onto the next row, or
// that ends in blanks at a row's end, is not found.
bool TmuxSession::wait_for_text(std::string_view utf8, int timeout_ms) {
    return eventually([&] { return capture().text().find(utf8) != std::string::npos; }, timeout_ms);
}

bool TmuxSession::wait_for_text_gone(std::string_view utf8, int timeout_ms) {
    return eventually([&] { return capture().text().find(utf8) == std::string::npos; }, timeout_ms);
}

std::optional<int> TmuxSession::wait_for_exit(int timeout_ms) {
    std::optional<int> status;
    eventually(
        [&] {
            std::ifstream in(status_file_);
            int value = 0;
            // Until the command ends the file is absent, and the shell creates it before echo
            // fills it; reading a number fails in both cases, so the polling goes on.
            if (in >> value)
                status = value;
            return status.has_value();
        },
        timeout_ms);
    return status;
}

void TmuxSession::resize(int columns, int rows) {
    tmux(
        {"resize-window", "-t", "main", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

// The line end is stripped so that answers can be compared and tested for emptiness. A format that
// expands to nothing and a failed call both give "".
std::string TmuxSession::query(std::string_view format) {
    return without_newline(tmux({"display-message", "-p", "-t", "main", std::string(format)}));
}

// 0 when tmux gives no answer; check for it before using the number as a process id.
int TmuxSession::pane_pid() {
    return number(query("#{pane_pid}"));
}

}  // namespace tutor_test
