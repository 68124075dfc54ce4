/*
 * Runs one tutor process on a pty and relays between it and whichever browser tab is attached,
 * outliving the tab for a while so that another can take over. Once started, a coroutine copies
 * pty output to the current connection while keys are written the other way. Timers and server
 * calls all lead to a single ending step, which tells the tab and hangs up the process group. The
 * server is told to forget the session only when it is ending, its output loop is over and tutor
 * is gone, in whatever order these come about.
 */
#include "web/session.h"

#include <signal.h>
#include <sys/wait.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <cstdio>

#include "web/access.h"
#include "web/connection.h"
#include "web/log.h"
#include "web/pty_child.h"
#include "web/server.h"

namespace web {

namespace net = boost::asio;

namespace {

// Errors come back as the first element of the awaited tuple instead of being thrown, so each wait
// has to look at its own.
constexpr auto kUse = net::as_tuple(net::use_awaitable);

// After tutor ends, what it wrote last is still read this long before the tab is told.
constexpr auto kDrainTime = std::chrono::seconds(1);

constexpr std::string_view kEndedText = "Программа завершила работу.";

}  // namespace

Session::Session(Server& server, const net::any_io_executor& executor, std::uint64_t number,
                 std::string secret, std::string address, std::string ip, std::string name)
    : server_(server),
      number_(number),
      secret_(std::move(secret)),
      address_(std::move(address)),
      ip_(std::move(ip)),
      name_(std::move(name)),
      pty_(executor),
      idle_timer_(executor),
      keep_timer_(executor),
      drain_timer_(executor),
      grace_timer_(executor) {}

// The session must already be owned by a shared_ptr, since the server's child table, the timers
// and the output loop all take shared_from_this().
bool Session::start(const TerminalSize& size) {
    std::string error;
    std::optional<PtyChild> child = start_in_pty(server_.settings().tutor_path, size, error);
    if (!child) {
        // Set before end(), which may log the closing line at once and takes the detail from here.
        detail_ = error;
        end(EndReason::StartFailed, NoticeKind::StartFailed, "Не удалось запустить программу.");
        return false;
    }
    pid_ = child->pid;
    pty_.assign(child->master_fd);
    // The start counts as the first input, so a session where nobody ever types still runs into
    // the idle limit.
    started_at_ = last_input_ = Clock::now();
    // Registered before control returns to the event loop: the server skips a reaped pid it
    // doesn't find in its table, and this session would never hear of the exit.
    server_.child_started(pid_, shared_from_this());
    log_line(address_, "session " + std::to_string(number_) + " started");
    watch_idle();
    // Cleared before the loop is spawned, so the session can't count as finished while output is
    // still being read.
    output_done_ = false;
    net::co_spawn(pty_.get_executor(), output_loop(shared_from_this()), net::detached);
    return true;
}

// Makes this the session's only tab. An earlier one is told it was replaced, and its later
// detach() is ignored because it is no longer the current connection.
void Session::attach(const std::shared_ptr<Connection>& connection, const TerminalSize& size,
                     bool repaint) {
    if (ending_) {
        connection->finish(NoticeKind::Gone, "Сеанс уже закрыт.");
        return;
    }
    if (connection_ && connection_ != connection)
        connection_->taken();
    connection_ = connection;
    connection->bind(shared_from_this());
    keep_timer_.cancel();
    if (address_ != connection->address().text) {
        address_ = connection->address().text;
        ip_ = connection->address().ip;
    }
    if (!repaint)
        return;
    log_line(address_, "session " + std::to_string(number_) + " resumed");
    // The size goes first, so that the repaint is laid out for the new tab.
    resize(size);
    // As after Ctrl-Z and fg: the program on the pty paints its whole screen again.
    signal_group(pid_, SIGCONT);
}

void Session::detach(const Connection& connection, Departure how, const std::string& why) {
    // A tab that was already replaced must not start the countdown for its successor.
    if (connection_.get() != &connection)
        return;
    connection_.reset();
    if (ending_)
        return;
    detail_ = why;
    if (how == Departure::Closed) {
        keep_for(kLeavingGrace, EndReason::TabClosed);
    } else {
        log_line(address_, "session " + std::to_string(number_) + " kept: tab gone" +
                               (why.empty() ? "" : " (" + why + ")"));
        keep_for(server_.settings().options.keep_time, EndReason::NotBack);
    }
}

void Session::keep_for(Clock::duration time, EndReason reason) {
    keep_timer_.expires_after(time);
    // The connection is checked as well as the error: a handler already queued when attach()
    // cancels the timer still runs without an error.
    keep_timer_.async_wait([self = shared_from_this(), reason](boost::system::error_code error) {
        if (!error && !self->connection_)
            self->end(reason);
    });
}

// The caller keeps both the session and the bytes alive until this completes; neither is copied or
// held here.
net::awaitable<void> Session::write_keys(std::string_view bytes) {
    if (ending_ || !pty_.is_open())
        co_return;
    last_input_ = Clock::now();
    // Written at once: tutor's start-up waits only briefly for the terminal's answers.
    co_await net::async_write(pty_, net::buffer(bytes.data(), bytes.size()), kUse);
}

void Session::resize(const TerminalSize& size) {
    if (pty_.is_open())
        set_pty_size(pty_.native_handle(), size);
}

// Keys only move last_input_, never the timer. With a limit of 30 minutes and a last key at minute
// 20, the timer fires at 30, finds 10 idle minutes and is set again for 50.
void Session::watch_idle() {
    idle_timer_.expires_at(last_input_ + server_.settings().options.idle_time);
    idle_timer_.async_wait([self = shared_from_this()](boost::system::error_code error) {
        if (error || self->ending_)
            return;
        auto idle = self->server_.settings().options.idle_time;
        if (Session::Clock::now() - self->last_input_ >= idle) {
            self->end(EndReason::Idle, NoticeKind::Idle,
                      "Сеанс закрыт: никто не печатал " + russian_minutes(idle) + " мин");
        } else {
            self->watch_idle();
        }
    });
}

// The shared pointer, unnamed, keeps the session alive while the loop runs.
net::awaitable<void> Session::output_loop(std::shared_ptr<Session>) {
    while (!ending_) {
        auto [read_error, size] = co_await pty_.async_read_some(net::buffer(output_), kUse);
        // end() cancels the read to wake this loop, and the loop condition then stops it. After
        // cut() alone, the next read fails on the closed descriptor and leaves by the branch
        // below.
        if (read_error == net::error::operation_aborted)
            continue;
        if (read_error) {
            // Every program on the pty has ended (or let go of it).
            pty_drained_ = true;
            // The end of output and the exit of tutor can come in either order; whichever is
            // second ends the session. If tutor isn't reaped yet, child_exited() does it.
            if (child_reaped_)
                end(EndReason::TutorEnded, NoticeKind::Ended, std::string(kEndedText));
            break;
        }
        // The tab's connection as it is now: a tab that takes the session over meanwhile gets
        // the rest.
        if (std::shared_ptr<Connection> connection = connection_)
            co_await connection->send_binary(net::buffer(output_.data(), size));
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
    // If the pty is still open, a leftover process may be holding it, so the wait for the rest of
    // the output is bounded by the drain timer.
    if (pty_drained_) {
        end(EndReason::TutorEnded, NoticeKind::Ended, std::string(kEndedText));
    } else if (!ending_) {
        drain_timer_.expires_after(kDrainTime);
        drain_timer_.async_wait([self = shared_from_this()](boost::system::error_code error) {
            if (!error)
                self->end(EndReason::TutorEnded, NoticeKind::Ended, std::string(kEndedText));
        });
    }
    // When the session was already ending, this exit may be the last thing it waited for.
    finish_if_done();
}

void Session::stop() {
    end(EndReason::Stopped, NoticeKind::Stopped, "Сервер остановлен.");
}

// Drops the tab and kills the group without marking the session as ending; the normal bookkeeping
// follows if the event loop still runs.
void Session::cut() {
    boost::system::error_code ignored;
    if (connection_)
        connection_->cut();
    connection_.reset();
    pty_.close(ignored);
    if (pid_ > 0)
        signal_group(pid_, SIGKILL);
}

// The first reason wins: after stop(), the exit of tutor that follows leaves the reason at
// Stopped. Without a notice, a tab still attached is cut off with no explanation.
void Session::end(EndReason reason, std::optional<NoticeKind> notice, const std::string& text) {
    if (ending_)
        return;
    ending_ = true;
    reason_ = reason;
    ended_at_ = Clock::now();
    idle_timer_.cancel();
    keep_timer_.cancel();
    drain_timer_.cancel();
    // Moved out first, so a detach() arriving from this connection finds no match and does
    // nothing.
    if (std::shared_ptr<Connection> connection = std::move(connection_)) {
        if (notice)
            connection->finish(*notice, text);
        else
            connection->cut();
    }
    hang_up();
    if (pty_.is_open())
        pty_.cancel();
    finish_if_done();
}

void Session::bad_message(std::string why, bool tell) {
    detail_ = std::move(why);
    if (tell)
        end(EndReason::BadMessage, NoticeKind::BadMessage,
            "Страница прислала непонятное сообщение, сеанс закрыт.");
    else
        end(EndReason::BadMessage);
}

// Asks the group to leave, then kills it after the grace time. end() leaves this timer running on
// purpose: its handler holds the session, so stragglers are killed even after the server has
// forgotten it.
void Session::hang_up() {
    if (pid_ <= 0 || !signal_group(pid_, SIGHUP))
        return;  // nothing of the session is left running
    grace_timer_.expires_after(Server::kHangUpGrace);
    grace_timer_.async_wait([self = shared_from_this()](boost::system::error_code error) {
        if (!error)
            signal_group(self->pid_, SIGKILL);
    });
}

void Session::tell_class() {
    if (connection_)
        connection_->tell_class();
}

bool Session::secret_matches(std::string_view secret) const {
    return codes_match(secret_, secret);
}

SessionState Session::state() const {
    if (ending_)
        return SessionState::Ended;
    return connection_ ? SessionState::Connected : SessionState::Kept;
}

std::string Session::end_description() const {
    auto with_detail = [this](const std::string& text) {
        return detail_.empty() ? text : text + " (" + detail_ + ")";
    };
    const auto& options = server_.settings().options;
    switch (reason_) {
        case EndReason::TutorEnded:
            // exit_status_ is the raw waitpid status, and this reason is given only after the
            // child was reaped, so it is set by now.
            if (WIFSIGNALED(exit_status_))
                return "tutor ended by signal " + std::to_string(WTERMSIG(exit_status_));
            return "tutor ended (exit " + std::to_string(WEXITSTATUS(exit_status_)) + ")";
        case EndReason::TabClosed:
            return "tab closed";
        case EndReason::NotBack:
            return with_detail("tab gone") + " and not back within " +
                   english_minutes(options.keep_time) + " min";
        case EndReason::Idle:
            return "nobody typed for " + english_minutes(options.idle_time) + " min";
        case EndReason::Stopped:
            return "server stopped";
        case EndReason::BadMessage:
            return with_detail("bad message");
        case EndReason::StartFailed:
            return with_detail("tutor could not start");
    }
    return detail_;
}

// Called after each event that may complete the set; finished_ lets the report through once. The
// server drops its own pointer in session_finished(), so callers must hold another, and nothing
// here touches the session afterwards.
void Session::finish_if_done() {
    if (finished_ || !ending_ || !output_done_ || runs_tutor())
        return;
    finished_ = true;
    // Without a pid tutor never ran, so there is no running time to report and the line reads as a
    // refusal.
    if (pid_ > 0) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f",
                      std::chrono::duration<double>(ended_at_ - started_at_).count());
        log_line(address_, "session " + std::to_string(number_) + " ended after " + seconds +
                               " s: " + end_description());
    } else {
        log_line(address_, "refused: " + end_description());
    }
    server_.session_finished(number_);
}

}  // namespace web
