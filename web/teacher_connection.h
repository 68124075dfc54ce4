// The WebSocket of a teacher's page: opened with the teacher's code (or the token a page let
// in before keeps), it shows the class (ClassView) and sends the class its messages. It has no
// way to a session's pty: nothing the teacher's page says reaches a tutor.
//
// One loop writes everything, one message at a time, always what is newest: a learner's label
// that changed, the picture of the learner shown large at every change, the other pictures no
// more often than a tile needs. A page that reads slowly gets fewer pictures, never a queue of
// old ones: the server holds for it no more than the one message being written.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "web/access.h"
#include "web/class_view.h"
#include "web/protocol.h"
#include "web/server.h"

namespace web {

class TeacherConnection : public Onlooker, public std::enable_shared_from_this<TeacherConnection> {
  public:
    using Request = boost::beast::http::request<boost::beast::http::empty_body>;
    using Clock = std::chrono::steady_clock;
    // A tile's picture goes to a page at most this often (the watcher spaces them already;
    // this holds for a learner another page shows large).
    static constexpr auto kTileSpacing = std::chrono::milliseconds(500);

    TeacherConnection(Server& server, boost::beast::tcp_stream stream, ClientAddress address,
                      ConnectionSlot slot);

    void start(Request request);
    void class_changed() override;
    // The server stops: the page is told so, and the connection closed.
    void stop();
    // Closed at once.
    void cut();

  private:
    struct Outgoing {
        std::shared_ptr<const std::string> bytes;
        bool binary = false;
    };
    // What the page has been sent of a tile.
    struct Told {
        std::uint64_t changes = 0;
        std::uint64_t pictures = 0;
        Clock::time_point pictured{};
    };

    boost::asio::awaitable<void> run(std::shared_ptr<TeacherConnection> self, Request request);
    boost::asio::awaitable<bool> let_in(const TeacherMessage& first);
    boost::asio::awaitable<bool> code_lets_in(const std::string& code);
    boost::asio::awaitable<void> send_loop(std::shared_ptr<TeacherConnection> self);
    void take(const TeacherMessage& message);
    // The next message for the page; none, with `look_again` the time a tile's picture may
    // go, when nothing is to go now.
    std::optional<Outgoing> next_message(Clock::time_point now, Clock::time_point& look_again);
    std::optional<Outgoing> next_picture(Clock::time_point now, Clock::time_point& look_again);
    boost::asio::awaitable<void> refuse(NoticeKind notice, const std::string& text,
                                        const std::string& why);
    void end();

    Server& server_;
    boost::beast::websocket::stream<boost::beast::tcp_stream> socket_;
    boost::beast::flat_buffer input_;
    ClientAddress address_;
    ConnectionSlot slot_;
    std::shared_ptr<ClassView> view_;
    boost::asio::steady_timer wake_;  // the send loop's, cancelled when there is more to send
    boost::asio::steady_timer hello_timer_;

    std::map<std::uint64_t, Told> told_;
    std::uint64_t large_ = 0;  // the learner shown large
    std::uint64_t note_told_ = 0;
    std::string token_;
    std::optional<std::string> last_notice_;  // the connection's last word, then its close
    bool pong_owed_ = false;
    bool in_ = false;  // let in: the class is shown
    bool ended_ = false;
};

}  // namespace web
