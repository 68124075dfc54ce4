// tutor-web on loopback, with the real programs of the build: what a session's socket carries
// against what tutor wrote to its pty when a menu highlight moves, how long a key takes to
// come back as screen, how long a typed letter takes to come back with a whole class typing
// (with and without a teacher's page watching the class: the server's CPU, the bytes to the
// teacher's page, and how far its large picture is behind the learner's own screen), and what
// a session costs the server in memory (tutor not counted).
// The same arrow on a pty of the benchmark's own, with no server between, is the baseline:
// the menu's own click (a 50 ms tone) comes before every redraw in both.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using net::ip::tcp;
using Clock = std::chrono::steady_clock;

// The teacher's code of the benchmark's servers, in a file of its own removed at the end.
class TeacherCodeFile {
  public:
    static constexpr std::string_view kCode = "учитель";
    TeacherCodeFile() {
        char name[] = "/tmp/web-bench-teacher-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0 || write(fd, kCode.data(), kCode.size()) < 0)
            throw std::runtime_error("cannot write the teacher's code");
        close(fd);
        path_ = name;
    }
    ~TeacherCodeFile() { std::filesystem::remove(path_); }
    TeacherCodeFile(const TeacherCodeFile&) = delete;
    TeacherCodeFile& operator=(const TeacherCodeFile&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// tutor-web of this build on a free port, stopped with SIGTERM at the end.
class Server {
  public:
    Server() {
        auto bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        std::string program = (bin / "tutor-web").string();
        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char* arguments[] = {program.data(),
                             const_cast<char*>("--listen"),
                             const_cast<char*>("127.0.0.1:0"),
                             const_cast<char*>("--max-sessions"),
                             const_cast<char*>("200"),
                             const_cast<char*>("--max-sessions-per-address"),
                             const_cast<char*>("200"),
                             const_cast<char*>("--teacher-code-file"),
                             const_cast<char*>(code_.path().c_str()),
                             nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, arguments, environ) != 0)
            throw std::runtime_error("cannot start " + program);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        auto colon = line.rfind(':');
        if (colon == std::string::npos)
            throw std::runtime_error("tutor-web said: " + line);
        port_ = static_cast<unsigned short>(std::stoi(line.substr(colon + 1)));
    }
    ~Server() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    unsigned short port() const { return port_; }
    // The CPU time the server has had so far, in all its threads.
    std::chrono::duration<double> cpu_time() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string all((std::istreambuf_iterator<char>(stat)), {});
        std::istringstream fields(all.substr(all.rfind(')') + 2));
        std::string field;
        long ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i >= 14)
                ticks += std::stol(field);  // utime, stime
        }
        return std::chrono::duration<double>(static_cast<double>(ticks) /
                                             static_cast<double>(sysconf(_SC_CLK_TCK)));
    }
    long resident_kib() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.starts_with("VmRSS:"))
                return std::stol(line.substr(6));
        }
        return 0;
    }

  private:
    TeacherCodeFile code_;
    pid_t pid_ = -1;
    unsigned short port_ = 0;
};

// One tab: the page's messages, and every message back with the time it came.
class Tab {
  public:
    struct Message {
        Clock::time_point at;
        std::size_t payload;
        bool binary;
    };

    Tab(net::io_context& io, unsigned short port) : io_(io), socket_(io) {
        tcp::resolver resolver(io);
        net::connect(socket_.next_layer(), resolver.resolve("127.0.0.1", std::to_string(port)));
        socket_.next_layer().set_option(tcp::no_delay(true));
        std::string host = "127.0.0.1:" + std::to_string(port);
        socket_.set_option(websocket::stream_base::decorator([host](websocket::request_type& r) {
            r.set(beast::http::field::origin, "http://" + host);
        }));
        socket_.handshake(host, "/session");
        socket_.text(true);
        socket_.write(net::buffer(std::string("hello 80 30 0 0")));
        socket_.binary(true);
        read_next();
    }

    void keys(std::string_view bytes) { socket_.write(net::buffer(bytes)); }

    // Runs until the tab has had nothing for `quiet` after the first message from `since`.
    void settle(std::size_t since, std::chrono::milliseconds quiet) {
        auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            io_.run_for(std::chrono::milliseconds(2));
            if (messages_.size() > since && Clock::now() - messages_.back().at > quiet)
                return;
        }
        throw std::runtime_error("no answer from the session");
    }

    const std::vector<Message>& messages() const { return messages_; }

    // The first message to come after `sent`, if any.
    std::optional<Clock::time_point> first_after(Clock::time_point sent) const {
        auto later =
            std::upper_bound(messages_.begin(), messages_.end(), sent,
                             [](Clock::time_point at, const Message& m) { return at < m.at; });
        if (later == messages_.end())
            return std::nullopt;
        return later->at;
    }

  private:
    void read_next() {
        socket_.async_read(buffer_, [this](beast::error_code error, std::size_t size) {
            if (error)
                return;
            messages_.push_back({Clock::now(), size, socket_.got_binary()});
            buffer_.consume(buffer_.size());
            read_next();
        });
    }

    net::io_context& io_;
    websocket::stream<tcp::socket> socket_;
    beast::flat_buffer buffer_;
    std::vector<Message> messages_;
};

// A teacher's page: let in with the code, it shows learner `large` large and reads every
// picture, noting when each came and its bytes.
class TeacherPage {
  public:
    TeacherPage(net::io_context& io, unsigned short port, std::uint64_t large) : socket_(io) {
        tcp::resolver resolver(io);
        net::connect(socket_.next_layer(), resolver.resolve("127.0.0.1", std::to_string(port)));
        std::string host = "127.0.0.1:" + std::to_string(port);
        socket_.set_option(websocket::stream_base::decorator([host](websocket::request_type& r) {
            r.set(beast::http::field::origin, "http://" + host);
        }));
        socket_.handshake(host, "/class");
        socket_.text(true);
        socket_.write(net::buffer("teacher " + std::string(TeacherCodeFile::kCode)));
        socket_.write(net::buffer("watch " + std::to_string(large)));
        read_next();
    }

    struct Picture {
        Clock::time_point at;
        std::uint64_t number;
    };
    const std::vector<Picture>& pictures() const { return pictures_; }
    // Bytes of every message from `since` on, frames' heads counted.
    std::size_t bytes_since(Clock::time_point since) const {
        std::size_t bytes = 0;
        for (const auto& [at, size] : sizes_)
            bytes += at >= since ? frame_bytes(size) : 0;
        return bytes;
    }

  private:
    static std::size_t frame_bytes(std::size_t payload) {
        return payload + (payload < 126 ? 2 : payload < 65536 ? 4 : 10);
    }
    void read_next() {
        socket_.async_read(buffer_, [this](beast::error_code error, std::size_t size) {
            if (error)
                return;
            auto now = Clock::now();
            sizes_.emplace_back(now, size);
            if (socket_.got_binary() && size >= 8) {
                const auto* bytes = static_cast<const unsigned char*>(buffer_.data().data());
                std::uint64_t number = 0;
                for (int i = 0; i < 8; ++i)
                    number = number << 8 | bytes[i];
                pictures_.push_back({now, number});
            }
            buffer_.consume(buffer_.size());
            read_next();
        });
    }

    websocket::stream<tcp::socket> socket_;
    beast::flat_buffer buffer_;
    std::vector<std::pair<Clock::time_point, std::size_t>> sizes_;
    std::vector<Picture> pictures_;
};

// tutor on a pty of the benchmark's own, as tutor-web starts it but with nothing between.
class PtyTab {
  public:
    using Message = Tab::Message;

    PtyTab() {
        auto bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        std::string program = (bin / "tutor").string();
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 30;
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            const char* environment[] = {"TERM=xterm-256color", "COLORTERM=truecolor",
                                         "LANG=C.UTF-8", "PATH=/usr/bin:/bin", nullptr};
            char* arguments[] = {const_cast<char*>("tutor"), nullptr};
            execve(program.c_str(), arguments, const_cast<char* const*>(environment));
            _exit(127);
        }
        if (pid_ < 0)
            throw std::runtime_error("forkpty");
    }
    ~PtyTab() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        close(master_);
    }
    PtyTab(const PtyTab&) = delete;
    PtyTab& operator=(const PtyTab&) = delete;

    void keys(std::string_view bytes) const {
        if (write(master_, bytes.data(), bytes.size()) < 0)
            throw std::runtime_error("write to the pty");
    }

    void settle(std::size_t since, std::chrono::milliseconds quiet) {
        auto deadline = Clock::now() + std::chrono::seconds(20);
        char buffer[16 * 1024];
        while (Clock::now() < deadline) {
            pollfd ready{master_, POLLIN, 0};
            if (poll(&ready, 1, 2) > 0) {
                ssize_t size = read(master_, buffer, sizeof buffer);
                if (size > 0)
                    messages_.push_back({Clock::now(), static_cast<std::size_t>(size), true});
            } else if (messages_.size() > since && Clock::now() - messages_.back().at > quiet) {
                return;
            }
        }
        throw std::runtime_error("no answer from tutor");
    }

    const std::vector<Message>& messages() const { return messages_; }

  private:
    pid_t pid_ = -1;
    int master_ = -1;
    std::vector<Message> messages_;
};

// The bytes of one frame as the server sends it: one frame a message, not masked.
std::size_t frame_bytes(std::size_t payload) {
    return payload + (payload < 126 ? 2 : payload < 65536 ? 4 : 10);
}

// Brings tabs to the main menu: past the opening and the four theory pages.
template <typename AnyTab>
void to_main_menu(const std::vector<std::unique_ptr<AnyTab>>& tabs) {
    for (auto& tab : tabs)
        tab->settle(0, std::chrono::milliseconds(700));  // tutor's probe waits for answers
    for (int key = 0; key < 5; ++key) {
        std::vector<std::size_t> before;
        for (auto& tab : tabs) {
            before.push_back(tab->messages().size());
            tab->keys(" ");
        }
        for (std::size_t i = 0; i < tabs.size(); ++i)
            tabs[i]->settle(before[i], std::chrono::milliseconds(150));
    }
}

// Moves the main menu's bar down, one arrow an iteration, each time until the screen is
// still: the bytes it took, and the time to the first byte and to the last.
template <typename AnyTab>
void move_bar(benchmark::State& state, AnyTab& tab, bool over_socket) {
    std::size_t pty_bytes = 0, socket_bytes = 0, frames = 0;
    std::vector<double> first_ms, whole_ms;
    for (auto _ : state) {
        std::size_t before = tab.messages().size();
        auto sent = Clock::now();
        tab.keys("\x1b[B");
        tab.settle(before, std::chrono::milliseconds(30));
        const auto& messages = tab.messages();
        for (std::size_t i = before; i < messages.size(); ++i) {
            pty_bytes += messages[i].payload;
            socket_bytes += frame_bytes(messages[i].payload);
            ++frames;
        }
        auto ms = [&](Clock::time_point at) {
            return std::chrono::duration<double, std::milli>(at - sent).count();
        };
        first_ms.push_back(ms(messages[before].at));
        whole_ms.push_back(ms(messages.back().at));
        state.SetIterationTime(whole_ms.back() / 1000.0);
    }
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    auto per_arrow = [&](double total) { return total / static_cast<double>(state.iterations()); };
    state.counters["pty_bytes_per_arrow"] = per_arrow(static_cast<double>(pty_bytes));
    if (over_socket) {
        state.counters["socket_bytes_per_arrow"] = per_arrow(static_cast<double>(socket_bytes));
        state.counters["frames_per_arrow"] = per_arrow(static_cast<double>(frames));
        state.counters["socket_over_pty"] =
            static_cast<double>(socket_bytes) / static_cast<double>(pty_bytes);
    }
    state.counters["key_to_first_byte_ms"] = median(first_ms);
    state.counters["key_to_whole_screen_ms"] = median(whole_ms);
}

void menu_arrow_over_the_socket(benchmark::State& state) {
    Server server;
    net::io_context io;
    std::vector<std::unique_ptr<Tab>> tabs;
    tabs.push_back(std::make_unique<Tab>(io, server.port()));
    to_main_menu(tabs);
    move_bar(state, *tabs.front(), true);
}
BENCHMARK(menu_arrow_over_the_socket)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

void menu_arrow_on_the_pty(benchmark::State& state) {
    std::vector<std::unique_ptr<PtyTab>> tabs;
    tabs.push_back(std::make_unique<PtyTab>());
    to_main_menu(tabs);
    move_bar(state, *tabs.front(), false);
}
BENCHMARK(menu_arrow_on_the_pty)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// From the main menu into hexdec's line for the integer part, where typed letters are echoed:
// "Перевод в десятичную", its page, "Из 16-ной в 10-ную", and n for the demonstration.
void to_hexdec_line(const std::vector<std::unique_ptr<Tab>>& tabs) {
    for (std::string_view keys :
         {"\x1b[B\x1b[B\x1b[B\x1b[B\r", " ", "\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\r", "n"}) {
        std::vector<std::size_t> before;
        for (auto& tab : tabs) {
            before.push_back(tab->messages().size());
            tab->keys(keys);
        }
        for (std::size_t i = 0; i < tabs.size(); ++i)
            tabs[i]->settle(before[i], std::chrono::milliseconds(300));
    }
}

double percentile(std::vector<double> values, int percent) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() * static_cast<std::size_t>(percent) / 100];
}

// For each key sent to the first learner: how long after its echo the teacher's page had the
// first learner's picture again (the first learner is the one shown large, session 1).
std::vector<double> large_picture_lag(const Tab& learner, const TeacherPage& teacher,
                                      const std::vector<Clock::time_point>& keys) {
    std::vector<double> lag_ms;
    const auto& pictures = teacher.pictures();
    for (Clock::time_point key : keys) {
        auto echo = learner.first_after(key);
        if (!echo)
            continue;
        auto picture = std::find_if(pictures.begin(), pictures.end(),
                                    [&](const auto& p) { return p.number == 1 && p.at >= *echo; });
        if (picture != pictures.end())
            lag_ms.push_back(
                std::chrono::duration<double, std::milli>(picture->at - *echo).count());
    }
    return lag_ms;
}

// A class of learners typing at once, each a letter (then a Backspace) about four times a
// second, the class's keys spread evenly: the time from a key to its echo, at the median and
// at the 99th percentile, and the server's CPU meanwhile; with a teacher's page (the second
// argument 1) that watches the class and shows the first learner large, also the bytes it is
// sent each second and how far its large picture is behind that learner's echo.
void typed_letter_echo(benchmark::State& state) {
    const int learners = static_cast<int>(state.range(0));
    const bool with_teacher = state.range(1) != 0;
    constexpr int kKeysEach = 40;
    constexpr auto kSpacing = std::chrono::microseconds(5000);
    for (auto _ : state) {
        Server server;
        net::io_context io;
        std::vector<std::unique_ptr<Tab>> tabs;
        for (int i = 0; i < learners; ++i)
            tabs.push_back(std::make_unique<Tab>(io, server.port()));
        to_main_menu(tabs);
        to_hexdec_line(tabs);
        std::optional<TeacherPage> teacher;
        if (with_teacher) {
            teacher.emplace(io, server.port(), 1);
            io.run_for(std::chrono::seconds(2));  // the class's first pictures
        }
        std::vector<std::pair<std::size_t, Clock::time_point>> sent;
        std::vector<Clock::time_point> first_learner_keys;
        auto start = Clock::now();
        auto cpu_before = server.cpu_time();
        auto next = start;
        for (int key = 0; key < kKeysEach * learners; ++key) {
            io.run_until(next);
            auto learner = static_cast<std::size_t>(key % learners);
            tabs[learner]->keys(key / learners % 2 == 0 ? "7" : "\x7f");
            sent.emplace_back(learner, Clock::now());
            if (learner == 0)
                first_learner_keys.push_back(sent.back().second);
            next += kSpacing;
        }
        io.run_for(std::chrono::milliseconds(500));
        std::chrono::duration<double> wall = Clock::now() - start;
        state.counters["server_cpu_cores"] = (server.cpu_time() - cpu_before) / wall;
        std::vector<double> echo_ms;
        for (auto [tab, at] : sent) {
            if (auto echo = tabs[tab]->first_after(at))
                echo_ms.push_back(std::chrono::duration<double, std::milli>(*echo - at).count());
        }
        if (echo_ms.size() < sent.size()) {
            state.SkipWithError("a key was not echoed");
            continue;
        }
        state.counters["echo_p50_ms"] = percentile(echo_ms, 50);
        state.counters["echo_p99_ms"] = percentile(echo_ms, 99);
        if (teacher) {
            state.counters["teacher_kib_per_s"] =
                static_cast<double>(teacher->bytes_since(start)) / 1024.0 / wall.count();
            auto lag = large_picture_lag(*tabs.front(), *teacher, first_learner_keys);
            state.counters["large_lag_p50_ms"] = percentile(lag, 50);
            state.counters["large_lag_p99_ms"] = percentile(lag, 99);
        }
    }
}
BENCHMARK(typed_letter_echo)
    ->Args({50, 0})
    ->Args({50, 1})
    ->ArgNames({"learners", "teacher"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void server_memory_per_session(benchmark::State& state) {
    const int sessions = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Server server;
        net::io_context io;
        long idle = server.resident_kib();
        std::vector<std::unique_ptr<Tab>> tabs;
        for (int i = 0; i < sessions; ++i)
            tabs.push_back(std::make_unique<Tab>(io, server.port()));
        to_main_menu(tabs);
        long busy = server.resident_kib();
        state.counters["server_kib_idle"] = static_cast<double>(idle);
        state.counters["server_kib_busy"] = static_cast<double>(busy);
        state.counters["kib_per_session"] =
            static_cast<double>(busy - idle) / static_cast<double>(sessions);
    }
}
BENCHMARK(server_memory_per_session)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
