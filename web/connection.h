// One WebSocket of a tab: its handshake, its messages, and whatever goes back to it. A
// connection either begins a session ("hello": the class's code, the places), takes one up
// again ("resume": the session's number and secret), or is refused with a notice; once
// attached, its keys go to the session's pty and the session's output comes back through it.
//
// What is sent goes one message at a time, in the order asked, so that the session's output,
// the answers to the page's heartbeat and the last notice never cross.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/buffer.hpp>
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

#include "web/access.h"
#include "web/protocol.h"
#include "web/server.h"

namespace web {

class Session;

// A page says its first word at once; a connection that does not is not a page's.
inline constexpr auto kHelloTime = std::chrono::seconds(10);

// A page's WebSocket as this server keeps it: its limits, its silence taken as a drop, its
// answer to the handshake; its messages at most `max_message` long.
void prepare_page_socket(boost::beast::websocket::stream<boost::beast::tcp_stream>& socket,
                         std::size_t max_message);

class Connection : public std::enable_shared_from_this<Connection> {
  public:
    using Request = boost::beast::http::request<boost::beast::http::empty_body>;

    Connection(Server& server, boost::beast::tcp_stream stream, ClientAddress address,
               ConnectionSlot slot);

    // Answers the WebSocket handshake in `request`, then takes the tab's messages.
    void start(Request request);

    // Sends a message once those asked for before are sent; false when the connection is gone.
    boost::asio::awaitable<bool> send_binary(boost::asio::const_buffer bytes);
    boost::asio::awaitable<bool> send_text(std::string text);
    // The connection's last message, then its close.
    void finish(NoticeKind notice, const std::string& text);
    // Another tab took the session over: this one is told so and closed.
    void taken();
    // Closed at once, with nothing more said.
    void cut();
    // The teacher's message to the class is told to the page (the newest only, once it can).
    void tell_class();

    // The session this connection is attached to, from now on.
    void bind(std::shared_ptr<Session> session) { session_ = std::move(session); }
    const ClientAddress& address() const { return address_; }

  private:
    boost::asio::awaitable<void> run(std::shared_ptr<Connection> self, Request request);
    boost::asio::awaitable<bool> take_message(std::string_view payload);
    boost::asio::awaitable<bool> greet(const Hello& hello);
    boost::asio::awaitable<bool> resume(const Resume& back);
    boost::asio::awaitable<bool> code_lets_in(const std::string& code);
    std::optional<NoticeKind> what_is_asked(const Hello& hello) const;
    static std::string asked_text(NoticeKind asked);
    boost::asio::awaitable<void> finish_with(std::shared_ptr<Connection> self, std::string notice);
    boost::asio::awaitable<void> take_turn();
    void give_turn();
    void refuse(NoticeKind notice, const std::string& text, const std::string& why);
    void bad_message(std::string_view why);
    void went(const boost::system::error_code& error);
    boost::asio::awaitable<void> tell_class_loop(std::shared_ptr<Connection> self);

    Server& server_;
    boost::beast::websocket::stream<boost::beast::tcp_stream> socket_;
    boost::beast::flat_buffer input_;
    ClientAddress address_;
    ConnectionSlot slot_;
    std::shared_ptr<Session> session_;

    boost::asio::steady_timer turn_;  // wakes the writers waiting for their turn; never expires
    boost::asio::steady_timer hello_timer_;
    boost::beast::websocket::close_code close_code_ = boost::beast::websocket::close_code::normal;
    bool writing_ = false;
    bool greeted_ = false;
    bool finishing_ = false;
    bool telling_ = false;         // the class's message is being told
    std::uint64_t note_told_ = 0;  // the number of the class's message told last
};

}  // namespace web
