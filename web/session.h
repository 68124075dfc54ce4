// One browser tab's session: its WebSocket and its own run of tutor on a pty.
//
// Two loops carry the bytes. The input loop reads the tab's messages and writes keys to the
// pty as they come, reading the next message only once they are written. The output loop
// reads the pty and sends what it read, reading again only once the tab has taken it: a tab
// that reads slowly holds tutor back instead of filling the server's memory. The output loop
// also sends the one notice a session may end with, and closes the WebSocket.
#pragma once

#include <sys/types.h>

#include <array>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "web/protocol.h"

namespace web {

class Server;

// How a session ended, for the log.
enum class EndReason {
    NotStarted,   // refused or left before tutor was started
    TutorEnded,   // tutor ended by itself
    TabClosed,    // the tab went away
    Idle,         // nobody typed for the idle time
    Stopped,      // the server stopped
    BadMessage,   // the tab sent what a page never sends
    StartFailed,  // tutor could not be started
};

class Session : public std::enable_shared_from_this<Session> {
  public:
    using Request = boost::beast::http::request<boost::beast::http::empty_body>;

    // `address` is the peer's address and port, for the log; `peer_ip` its address alone.
    Session(Server& server, std::uint64_t id, boost::beast::tcp_stream stream, std::string address,
            std::string peer_ip);

    // Answers the WebSocket handshake in `request` and runs the session.
    void start(Request request);

    // tutor, the leader of the session's processes, has ended with wait status `status`.
    void child_exited(int status);
    // The server is stopping: the tab is told so and tutor is hung up.
    void stop();
    // The server stops now: the connection is cut and every process of the session killed.
    void cut();

    bool runs_tutor() const { return pid_ > 0 && !child_reaped_; }
    std::uint64_t id() const { return id_; }

  private:
    using Clock = std::chrono::steady_clock;

    boost::asio::awaitable<void> run(std::shared_ptr<Session> self, Request request);
    boost::asio::awaitable<void> output_loop(std::shared_ptr<Session> self);
    // Answers the tab's hello; true when tutor was started for it.
    bool answer_hello(const Hello& hello);
    boost::asio::awaitable<bool> take_message(std::string_view payload);
    void start_tutor(const TerminalSize& size);
    void watch_idle();

    // Ends the session for `reason`; with `notice`, the tab is told `text` first.
    void end(EndReason reason, std::optional<NoticeKind> notice = {}, const std::string& text = {});
    void hang_up();
    void finish_if_done();
    std::string end_description() const;

    Server& server_;
    std::uint64_t id_;
    std::string address_;
    std::string peer_ip_;
    boost::beast::websocket::stream<boost::beast::tcp_stream> socket_;
    boost::beast::flat_buffer input_;
    boost::asio::posix::stream_descriptor pty_;
    std::array<char, 16 * 1024> output_{};

    // Wakes the output loop when tutor starts or the session ends; never expires by itself.
    boost::asio::steady_timer wake_;
    boost::asio::steady_timer hello_timer_;
    boost::asio::steady_timer idle_timer_;
    boost::asio::steady_timer drain_timer_;
    boost::asio::steady_timer grace_timer_;

    pid_t pid_ = -1;
    int exit_status_ = 0;
    bool child_reaped_ = false;
    bool pty_drained_ = false;
    bool hello_seen_ = false;
    bool input_done_ = false;
    bool output_done_ = false;
    bool finished_ = false;
    Clock::time_point started_at_{};
    Clock::time_point last_input_{};
    Clock::time_point ended_at_{};

    bool ending_ = false;
    EndReason reason_ = EndReason::NotStarted;
    std::string detail_;  // more about the reason, for the log
    std::optional<std::string> notice_;
    boost::beast::websocket::close_code close_code_ = boost::beast::websocket::close_code::normal;
};

}  // namespace web
