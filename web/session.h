// One learner's session: its own run of tutor on a pty, which outlives the connections of the
// tab it belongs to. A tab's connection is attached to it; when the connection drops without
// the tab closing it (Wi-Fi, a laptop's lid), the session is kept for the keep time, and the
// tab that comes back with the session's secret takes it up again, its screen repainted
// whole. A tab that closes its connection (it is closed, or reloaded) has a few seconds to
// come back before the session ends.
//
// The output loop reads the pty and sends what it read to the attached connection, reading
// again only once the tab has taken it: a tab that reads slowly holds tutor back instead of
// filling the server's memory. With no connection attached, what tutor writes is dropped: the
// screen is repainted whole when a tab comes back.
#pragma once

#include <sys/types.h>

#include <array>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "web/protocol.h"

namespace web {

class Server;
class Connection;

// How a session ended, for the log.
enum class EndReason {
    TutorEnded,   // tutor ended by itself
    TabClosed,    // the tab closed its connection and did not come back
    NotBack,      // the tab's connection dropped and it did not come back in the keep time
    Idle,         // nobody typed for the idle time
    Stopped,      // the server stopped
    BadMessage,   // the tab sent what a page never sends
    StartFailed,  // tutor could not be started
};

// Where a session stands, for whoever lists the sessions.
enum class SessionState {
    Connected,  // a tab's connection is attached
    Kept,       // waiting for its tab to come back
    Ended,      // ending: its processes are being ended
};

// How a connection went away from its session.
enum class Departure {
    Closed,   // the tab closed it: it is leaving, or reloading
    Dropped,  // it broke without a close, or went silent
};

class Session : public std::enable_shared_from_this<Session> {
  public:
    using Clock = std::chrono::steady_clock;
    // How long a tab that closed its connection has to come back (a reload) before its session
    // ends; with the processes' grace, a closed tab's session is gone within 10 s.
    static constexpr auto kLeavingGrace = std::chrono::seconds(5);

    // `address` is the learner's, for the log; `ip` the address alone, for the limits; `name`
    // the one the learner gave, for the teacher's page only.
    Session(Server& server, const boost::asio::any_io_executor& executor, std::uint64_t number,
            std::string secret, std::string address, std::string ip, std::string name);

    // Starts tutor on a pty of `size`; false when it cannot be started.
    bool start(const TerminalSize& size);
    // A connection takes the session: the one attached before, if any, is told it was taken.
    // With `repaint`, tutor is asked to paint its screen whole, for the tab's new terminal.
    void attach(const std::shared_ptr<Connection>& connection, const TerminalSize& size,
                bool repaint);
    // The connection has gone: the session waits for its tab for a while.
    void detach(const Connection& connection, Departure how, const std::string& why);
    // Keys and the terminal's answers, written to the pty.
    boost::asio::awaitable<void> write_keys(std::string_view bytes);
    void resize(const TerminalSize& size);
    // Ends the session for `reason`; an attached tab is told `text` as `notice` first.
    void end(EndReason reason, std::optional<NoticeKind> notice = {}, const std::string& text = {});
    // The tab sent what no page sends (`why`, for the log); with `tell`, it is told so.
    void bad_message(std::string why, bool tell);

    // tutor, the leader of the session's processes, has ended with wait status `status`.
    void child_exited(int status);
    // The server is stopping: the tab is told so and tutor is hung up.
    void stop();
    // The server stops now: the connection is cut and every process of the session killed.
    void cut();

    std::uint64_t number() const { return number_; }
    // The secret a tab presents to come back to the session: never logged.
    const std::string& secret() const { return secret_; }
    bool secret_matches(std::string_view secret) const;
    SessionState state() const;
    bool runs_tutor() const { return pid_ > 0 && !child_reaped_; }
    // tutor's process id (and so its process group's), while it runs: the run's shared screen
    // can be reached through it.
    pid_t tutor_pid() const { return runs_tutor() ? pid_ : -1; }
    Clock::time_point last_key() const { return last_input_; }
    const std::string& ip() const { return ip_; }
    // Never logged.
    const std::string& name() const { return name_; }
    // The teacher's message to the class goes to the tab, if one is attached.
    void tell_class();

  private:
    boost::asio::awaitable<void> output_loop(std::shared_ptr<Session> self);
    void watch_idle();
    void keep_for(Clock::duration time, EndReason reason);
    void hang_up();
    void finish_if_done();
    std::string end_description() const;

    Server& server_;
    std::uint64_t number_;
    std::string secret_;
    std::string address_;
    std::string ip_;
    std::string name_;
    boost::asio::posix::stream_descriptor pty_;
    std::array<char, 16 * 1024> output_{};
    std::shared_ptr<Connection> connection_;

    boost::asio::steady_timer idle_timer_;
    boost::asio::steady_timer keep_timer_;
    boost::asio::steady_timer drain_timer_;
    boost::asio::steady_timer grace_timer_;

    pid_t pid_ = -1;
    int exit_status_ = 0;
    bool child_reaped_ = false;
    bool pty_drained_ = false;
    bool output_done_ = true;  // until the output loop runs
    bool finished_ = false;
    Clock::time_point started_at_{};
    Clock::time_point last_input_{};
    Clock::time_point ended_at_{};

    bool ending_ = false;
    EndReason reason_ = EndReason::TutorEnded;
    std::string detail_;  // more about the reason, for the log
};

}  // namespace web
