#include "web/session.h"

#include <signal.h>
#include <sys/wait.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/websocket.hpp>
#include <cstdio>

#include "web/access.h"
#include "web/log.h"
#include "web/page_assets.h"
#include "web/pty_child.h"
#include "web/server.h"

namespace web {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

namespace {

constexpr auto kUse = net::as_tuple(net::use_awaitable);

// A page says hello at once; a connection that does not is not a page's.
constexpr auto kHelloTime = std::chrono::seconds(10);
// After tutor ends, what it wrote last is still read this long before the tab is told.
constexpr auto kDrainTime = std::chrono::seconds(1);
// The WebSocket: the closing handshake's limit, and the time without a word from the tab
// (pings are sent half-way) after which it is taken to be gone.
constexpr auto kCloseTime = std::chrono::seconds(5);
constexpr auto kSilenceTime = std::chrono::seconds(60);

std::string format_minutes(std::chrono::milliseconds time) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(time.count()) / 60000.0);
    return text;
}

// Nothing for a tab that closed or dropped its connection, as tabs do; what else went wrong.
std::string why_the_tab_went(const boost::system::error_code& error) {
    if (error == beast::error::timeout)
        return "no answer from it";
    if (error == websocket::error::closed || error == net::error::eof ||
        error == net::error::connection_reset || error == net::error::not_connected ||
        error == net::error::broken_pipe || error == net::error::operation_aborted ||
        error == net::error::bad_descriptor)
        return "";
    return error.message();
}

}  // namespace

Session::Session(Server& server, std::uint64_t id, beast::tcp_stream stream, std::string address,
                 std::string peer_ip)
    : server_(server),
      id_(id),
      address_(std::move(address)),
      peer_ip_(std::move(peer_ip)),
      socket_(std::move(stream)),
      pty_(socket_.get_executor()),
      wake_(socket_.get_executor(), Clock::time_point::max()),
      hello_timer_(socket_.get_executor()),
      idle_timer_(socket_.get_executor()),
      drain_timer_(socket_.get_executor()),
      grace_timer_(socket_.get_executor()) {}

void Session::start(Request request) {
    net::co_spawn(socket_.get_executor(), run(shared_from_this(), std::move(request)),
                  net::detached);
}

net::awaitable<void> Session::run(std::shared_ptr<Session> self, Request request) {
    socket_.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
        response.set(http::field::server, "tutor-web");
        response.set(kPolicyHeader, content_security_policy());
    }));
    socket_.set_option(websocket::stream_base::timeout{kCloseTime, kSilenceTime, true});
    socket_.read_message_max(kMaxClientMessage);
    // Each piece of tutor's output goes as one frame.
    socket_.auto_fragment(false);

    auto [accept_error] = co_await socket_.async_accept(request, kUse);
    if (accept_error) {
        ending_ = input_done_ = output_done_ = true;
        finish_if_done();
        co_return;
    }
    net::co_spawn(socket_.get_executor(), output_loop(self), net::detached);
    hello_timer_.expires_after(kHelloTime);
    hello_timer_.async_wait([self](boost::system::error_code error) {
        if (!error && !self->hello_seen_) {
            self->detail_ = "no hello";
            self->end(EndReason::NotStarted);
        }
    });

    for (;;) {
        auto [error, size] = co_await socket_.async_read(input_, kUse);
        if (error) {
            if (error == websocket::error::message_too_big) {
                // The stream has already closed the connection with its own code for it.
                detail_ = "message too big";
                end(EndReason::BadMessage);
            } else {
                detail_ = why_the_tab_went(error);
                end(EndReason::TabClosed);
            }
            break;
        }
        std::string_view payload(static_cast<const char*>(input_.data().data()), input_.size());
        bool go_on = co_await take_message(payload);
        input_.consume(input_.size());
        if (!go_on)
            break;
    }
    input_done_ = true;
    finish_if_done();
}

net::awaitable<bool> Session::take_message(std::string_view payload) {
    if (ending_)
        co_return false;
    ClientMessage message = decode_client_message(!socket_.got_text(), payload);
    if (const auto* hello = std::get_if<Hello>(&message)) {
        if (hello_seen_) {
            message = Invalid{"a second hello"};
        } else {
            hello_seen_ = true;
            hello_timer_.cancel();
            co_return answer_hello(*hello);
        }
    } else if (!hello_seen_ && !std::holds_alternative<Invalid>(message)) {
        message = Invalid{"a message before hello"};
    }

    if (const auto* input = std::get_if<Input>(&message)) {
        if (ending_ || !pty_.is_open())
            co_return true;
        last_input_ = Clock::now();
        // Written at once: tutor's start-up waits only briefly for the terminal's answers.
        co_await net::async_write(pty_, net::buffer(input->bytes), kUse);
        co_return true;
    }
    if (const auto* resize = std::get_if<Resize>(&message)) {
        if (pty_.is_open())
            set_pty_size(pty_.native_handle(), resize->size);
        co_return true;
    }
    detail_ = std::get<Invalid>(message).reason;
    end(EndReason::BadMessage, NoticeKind::BadMessage,
        "Страница прислала непонятное сообщение, сеанс закрыт.");
    co_return false;
}

bool Session::answer_hello(const Hello& hello) {
    const ServerSettings& settings = server_.settings();
    if (server_.stopping()) {
        end(EndReason::Stopped, NoticeKind::Stopped, "Сервер останавливается.");
        return false;
    }
    if (settings.access_code) {
        auto now = Clock::now();
        if (hello.access_code.empty()) {
            detail_.clear();  // the page asks for the code: nothing to log
            end(EndReason::NotStarted, NoticeKind::CodeNeeded, "Введите код класса.");
            return false;
        }
        if (!server_.wrong_codes().may_try(peer_ip_, now)) {
            detail_ = "too many wrong access codes";
            end(EndReason::NotStarted, NoticeKind::CodeTooOften,
                "Слишком много неверных попыток. Подождите минуту и попробуйте снова.");
            return false;
        }
        if (!codes_match(*settings.access_code, hello.access_code)) {
            server_.wrong_codes().record_wrong(peer_ip_, now);
            detail_ = "wrong access code";
            end(EndReason::NotStarted, NoticeKind::CodeWrong, "Код не подошёл.");
            return false;
        }
    }
    int places = settings.options.max_sessions;
    if (server_.sessions_running_tutor() >= places) {
        std::string count = std::to_string(places);
        detail_ = "all " + count + " places taken";
        end(EndReason::NotStarted, NoticeKind::Busy,
            "Все места заняты (" + count + " из " + count + "). Попробуйте зайти позже.");
        return false;
    }
    start_tutor(hello.size);
    return runs_tutor();
}

void Session::start_tutor(const TerminalSize& size) {
    std::string error;
    std::optional<PtyChild> child = start_in_pty(server_.settings().tutor_path, size, error);
    if (!child) {
        detail_ = error;
        end(EndReason::StartFailed, NoticeKind::StartFailed, "Не удалось запустить программу.");
        return;
    }
    pid_ = child->pid;
    pty_.assign(child->master_fd);
    started_at_ = last_input_ = Clock::now();
    server_.child_started(pid_, shared_from_this());
    log_line(address_, "session " + std::to_string(id_) + " started");
    watch_idle();
    wake_.cancel();
}

void Session::watch_idle() {
    idle_timer_.expires_at(last_input_ + server_.settings().options.idle_time);
    idle_timer_.async_wait([self = shared_from_this()](boost::system::error_code error) {
        if (error || self->ending_)
            return;
        auto idle = self->server_.settings().options.idle_time;
        if (Session::Clock::now() - self->last_input_ >= idle) {
            self->end(EndReason::Idle, NoticeKind::Idle,
                      "Сеанс закрыт: никто не печатал " + format_minutes(idle) + " мин.");
        } else {
            self->watch_idle();
        }
    });
}

// The shared pointer, unnamed, keeps the session alive while the loop runs.
net::awaitable<void> Session::output_loop(std::shared_ptr<Session>) {
    for (;;) {
        if (notice_) {
            socket_.text(true);
            auto [write_error, written] = co_await socket_.async_write(net::buffer(*notice_), kUse);
            if (!write_error)
                co_await socket_.async_close(close_code_, kUse);
            break;
        }
        if (ending_)
            break;
        if (!pty_.is_open() || pty_drained_) {
            co_await wake_.async_wait(kUse);  // tutor starts, ends, or the session ends
            continue;
        }
        auto [read_error, size] = co_await pty_.async_read_some(net::buffer(output_), kUse);
        if (read_error == net::error::operation_aborted)
            continue;
        if (read_error) {
            // Every program on the pty has ended (or let go of it).
            pty_drained_ = true;
            if (child_reaped_)
                end(EndReason::TutorEnded, NoticeKind::Ended, "Программа завершила работу.");
            continue;
        }
        socket_.binary(true);
        auto [write_error, written] =
            co_await socket_.async_write(net::buffer(output_.data(), size), kUse);
        if (write_error) {
            detail_ = why_the_tab_went(write_error);
            end(EndReason::TabClosed);
            break;
        }
    }
    boost::system::error_code ignored;
    pty_.close(ignored);
    output_done_ = true;
    finish_if_done();
}

void Session::child_exited(int status) {
    child_reaped_ = true;
    exit_status_ = status;
    // Whatever the run left behind in its group goes with it.
    hang_up();
    if (pty_drained_) {
        end(EndReason::TutorEnded, NoticeKind::Ended, "Программа завершила работу.");
    } else if (!ending_) {
        drain_timer_.expires_after(kDrainTime);
        drain_timer_.async_wait([self = shared_from_this()](boost::system::error_code error) {
            if (!error)
                self->end(EndReason::TutorEnded, NoticeKind::Ended, "Программа завершила работу.");
        });
    }
    wake_.cancel();
    finish_if_done();
}

void Session::stop() {
    end(EndReason::Stopped, NoticeKind::Stopped, "Сервер остановлен.");
}

void Session::cut() {
    boost::system::error_code ignored;
    beast::get_lowest_layer(socket_).socket().close(ignored);
    pty_.close(ignored);
    if (pid_ > 0)
        signal_group(pid_, SIGKILL);
}

void Session::end(EndReason reason, std::optional<NoticeKind> notice, const std::string& text) {
    if (ending_)
        return;
    ending_ = true;
    reason_ = reason;
    ended_at_ = Clock::now();
    hello_timer_.cancel();
    idle_timer_.cancel();
    drain_timer_.cancel();
    if (notice && socket_.is_open()) {
        notice_ = notice_message(*notice, text);
        close_code_ = *notice == NoticeKind::BadMessage ? websocket::close_code::policy_error
                                                        : websocket::close_code::normal;
    } else {
        // Nobody to tell: what is still being sent is dropped with the connection.
        boost::system::error_code ignored;
        beast::get_lowest_layer(socket_).socket().close(ignored);
    }
    hang_up();
    if (pty_.is_open())
        pty_.cancel();
    wake_.cancel();
    finish_if_done();
}

void Session::hang_up() {
    if (pid_ <= 0 || !signal_group(pid_, SIGHUP))
        return;  // nothing of the session is left running
    grace_timer_.expires_after(Server::kHangUpGrace);
    grace_timer_.async_wait([self = shared_from_this()](boost::system::error_code error) {
        if (!error)
            signal_group(self->pid_, SIGKILL);
    });
}

std::string Session::end_description() const {
    switch (reason_) {
        case EndReason::TutorEnded:
            if (WIFSIGNALED(exit_status_))
                return "tutor ended by signal " + std::to_string(WTERMSIG(exit_status_));
            return "tutor ended (exit " + std::to_string(WEXITSTATUS(exit_status_)) + ")";
        case EndReason::TabClosed:
            return detail_.empty() ? "tab closed" : "tab gone (" + detail_ + ")";
        case EndReason::Idle:
            return "nobody typed for " + format_minutes(server_.settings().options.idle_time) +
                   " min";
        case EndReason::Stopped:
            return "server stopped";
        case EndReason::BadMessage:
            return "bad message (" + detail_ + ")";
        case EndReason::StartFailed:
            return "tutor could not start (" + detail_ + ")";
        case EndReason::NotStarted:
            break;
    }
    return detail_;
}

void Session::finish_if_done() {
    if (finished_ || !ending_ || !input_done_ || !output_done_ || runs_tutor())
        return;
    finished_ = true;
    std::string id = "session " + std::to_string(id_);
    if (pid_ > 0) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f",
                      std::chrono::duration<double>(ended_at_ - started_at_).count());
        log_line(address_, id + " ended after " + seconds + " s: " + end_description());
    } else if (std::string why = end_description(); !why.empty()) {
        log_line(address_, id + " refused: " + why);
    }
    server_.session_finished(id_);
}

}  // namespace web
