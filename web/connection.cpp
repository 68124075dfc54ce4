/*
 * Runs one WebSocket as coroutines on its executor. run reads the messages one by one: the first
 * must begin or resume a session, and the later ones go to the session bound here. Whatever is
 * sent, from the reader, the session or the class's note, passes through take_turn and give_turn.
 * finishing_ marks the end, whether finish, cut or went comes first: the session is let go, and
 * later calls to finish and went do nothing.
 */
#include "web/connection.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/websocket.hpp>

#include "web/code_gate.h"
#include "web/log.h"
#include "web/page_assets.h"
#include "web/session.h"

namespace web {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

namespace {

// An awaited call gives its error back as a value and does not throw, so each result has to be
// looked at.
constexpr auto kUse = net::as_tuple(net::use_awaitable);

// The WebSocket: the closing handshake's limit, and the time without a word from the tab
// after which it is taken to be gone (the server pings it half-way, and the page sends its
// heartbeat every few seconds, so only a broken link is this silent).
constexpr auto kCloseTime = std::chrono::seconds(5);
constexpr auto kSilenceTime = std::chrono::seconds(10);

// Nothing for a link that broke as links do; what else went wrong.
std::string why_the_tab_went(const boost::system::error_code& error) {
    if (error == beast::error::timeout)
        return "no answer from it";
    if (error == net::error::eof || error == net::error::connection_reset ||
        error == net::error::not_connected || error == net::error::broken_pipe ||
        error == net::error::operation_aborted || error == net::error::bad_descriptor)
        return "";
    return error.message();
}

}  // namespace

void prepare_page_socket(websocket::stream<beast::tcp_stream>& socket, std::size_t max_message) {
    socket.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
        response.set(http::field::server, "tutor-web");
        response.set(kPolicyHeader, content_security_policy());
    }));
    // The first limit holds for the opening handshake as well, and the last field turns the pings
    // on. Like the decorator, this has to be set before the handshake is accepted.
    socket.set_option(websocket::stream_base::timeout{kCloseTime, kSilenceTime, true});
    socket.read_message_max(max_message);
    // Each message goes as one frame.
    socket.auto_fragment(false);
}

Connection::Connection(Server& server, beast::tcp_stream stream, ClientAddress address,
                       ConnectionSlot slot)
    : server_(server),
      socket_(std::move(stream)),
      address_(std::move(address)),
      slot_(std::move(slot)),
      turn_(socket_.get_executor(), std::chrono::steady_clock::time_point::max()),
      hello_timer_(socket_.get_executor()) {}

// The connection must already be held by a shared_ptr. run keeps a copy, so the connection lives
// at least as long as it is read, and the request moves along because the handshake reads it
// later.
void Connection::start(Request request) {
    net::co_spawn(socket_.get_executor(), run(shared_from_this(), std::move(request)),
                  net::detached);
}

net::awaitable<void> Connection::run(std::shared_ptr<Connection> self, Request request) {
    prepare_page_socket(socket_, kMaxClientMessage);
    auto [accept_error] = co_await socket_.async_accept(request, kUse);
    if (accept_error)
        co_return;
    hello_timer_.expires_after(kHelloTime);
    // A cancel can come too late for a wait that has already run out, so greeted_ is looked at
    // besides the error.
    hello_timer_.async_wait([self](boost::system::error_code error) {
        if (!error && !self->greeted_) {
            log_line(self->address_.text, "refused: no hello");
            self->cut();
        }
    });
    for (;;) {
        auto [error, size] = co_await socket_.async_read(input_, kUse);
        if (error) {
            went(error);
            break;
        }
        // The view points into input_, so the bytes are consumed only when the message is dealt
        // with. The next read waits for that too: keys reach the session in order, and a slow one
        // holds the tab back.
        std::string_view payload(static_cast<const char*>(input_.data().data()), input_.size());
        bool go_on = co_await take_message(payload);
        input_.consume(input_.size());
        if (!go_on)
            break;
    }
}

net::awaitable<bool> Connection::take_message(std::string_view payload) {
    // Something may have finished the connection while this message was being read; it is dropped
    // and the reading ends.
    if (finishing_)
        co_return false;
    ClientMessage message = decode_client_message(!socket_.got_text(), payload);
    if (!greeted_) {
        // Set before greet is awaited: a code may wait up to 20 s for its turn by default, longer
        // than the 10 s kHelloTime allows for the first word.
        greeted_ = true;
        hello_timer_.cancel();
        bool taken_up = false;
        if (const auto* hello = std::get_if<Hello>(&message)) {
            taken_up = co_await greet(*hello);
            co_return taken_up;
        }
        if (const auto* back = std::get_if<Resume>(&message)) {
            taken_up = co_await resume(*back);
            co_return taken_up;
        }
        bad_message(std::holds_alternative<Invalid>(message) ? std::get<Invalid>(message).reason
                                                             : "a message before hello");
        co_return false;
    }
    // The session, held on to: it may leave this connection while its keys are written.
    std::shared_ptr<Session> session = session_;
    // A greeted connection without a session has nothing left to read for.
    if (!session)
        co_return false;
    if (const auto* input = std::get_if<Input>(&message)) {
        co_await session->write_keys(input->bytes);
    } else if (const auto* resize = std::get_if<Resize>(&message)) {
        session->resize(resize->size);
    } else if (std::holds_alternative<Ping>(message)) {
        co_await send_text(std::string(kPongMessage));
    } else {
        // Only a hello, a resume or an invalid message gets this far; the first two share one
        // reason.
        bad_message(std::holds_alternative<Invalid>(message) ? std::get<Invalid>(message).reason
                                                             : "a second hello");
        co_return false;
    }
    co_return true;
}

net::awaitable<bool> Connection::greet(const Hello& hello) {
    const ServerSettings& settings = server_.settings();
    if (server_.stopping()) {
        refuse(NoticeKind::Stopped, "Сервер останавливается.", "");
        co_return false;
    }
    // Asked before the gate is reached, so a page that has sent no code yet spends no try.
    if (std::optional<NoticeKind> asked = what_is_asked(hello)) {
        refuse(*asked, asked_text(*asked), "");  // nothing to log
        co_return false;
    }
    if (server_.access_code()) {
        bool let_in = co_await code_lets_in(hello.access_code);
        if (!let_in)
            co_return false;
    }
    // The places are counted after the code's wait, which may be long. A limit of 30 refuses a
    // newcomer when 30 are running and lets one in at 29.
    std::string places = std::to_string(settings.options.max_sessions);
    std::string own = std::to_string(settings.options.max_sessions_per_address);
    if (server_.sessions_running_tutor() >= settings.options.max_sessions) {
        refuse(NoticeKind::Busy,
               "Все места заняты (" + places + " из " + places + "). Попробуйте зайти позже.",
               "all " + places + " places taken");
        co_return false;
    }
    if (server_.sessions_from(address_.ip) >= settings.options.max_sessions_per_address) {
        refuse(NoticeKind::Busy,
               "С этого адреса уже открыто " + own +
                   " сеансов: больше нельзя. Закройте лишние вкладки.",
               "all " + own + " places of this address taken");
        co_return false;
    }
    // A name is kept only if the server asks for names, whatever the page sent.
    std::string name = settings.options.ask_names ? hello.name : std::string();
    std::shared_ptr<Session> session = server_.create_session(address_, std::move(name));
    // The page learns its session before the session's first output.
    bool told = co_await send_text(session_message(session->number(), session->secret()));
    if (!told) {
        // The session exists by now, so a failed send has to end it and not just return.
        session->end(EndReason::TabClosed);
        co_return false;
    }
    // Attached before the start, so that the session has a connection for its first output. The
    // false marks a new session, where resume passes true.
    session->attach(shared_from_this(), hello.size, false);
    bool started = session->start(hello.size);
    if (started)
        tell_class();
    co_return started;
}

// What a hello lacks that this server asks for, as the notice that asks for it.
std::optional<NoticeKind> Connection::what_is_asked(const Hello& hello) const {
    bool code = server_.access_code() && hello.access_code.empty();
    bool name = server_.settings().options.ask_names && hello.name.empty();
    // Both together come first: either test below would ask for one and leave the other unsaid.
    if (code && name)
        return NoticeKind::CodeAndName;
    if (code)
        return NoticeKind::CodeNeeded;
    if (name)
        return NoticeKind::NameNeeded;
    return std::nullopt;
}

std::string Connection::asked_text(NoticeKind asked) {
    switch (asked) {
        case NoticeKind::CodeAndName:
            return "Введите код класса и своё имя (или номер места).";
        case NoticeKind::NameNeeded:
            return "Введите своё имя (или номер места).";
        // what_is_asked gives only three notices, so CodeNeeded is the one that ends up here.
        default:
            return "Введите код класса.";
    }
}

net::awaitable<bool> Connection::code_lets_in(const std::string& code) {
    // The lambda may hold a bare `this`, since run keeps the connection alive while greet waits on
    // the gate.
    CodeAnswer answer = co_await server_.class_gate().answer(address_.ip, server_.access_code(),
                                                             code, [this] { return finishing_; });
    // Gone gets no notice: finishing_ is set by then, and finish would do nothing.
    if (answer == CodeAnswer::TooOften)
        refuse(NoticeKind::CodeTooOften, kTooOftenText, "too many code tries from this address");
    else if (answer == CodeAnswer::Wrong)
        refuse(NoticeKind::CodeWrong, kCodeWrongText, "wrong access code");
    co_return answer == CodeAnswer::Right;
}

net::awaitable<bool> Connection::resume(const Resume& back) {
    std::shared_ptr<Session> session = server_.find_session(back.number);
    // An unknown number, a wrong secret and an ended session get the same notice, so the page does
    // not learn which it was.
    if (!session || !session->secret_matches(back.secret) ||
        session->state() == SessionState::Ended) {
        refuse(NoticeKind::Gone, "Сеанс уже закрыт.", "no such session to resume");
        co_return false;
    }
    // As in greet, the page hears of its session before attach can send it any output.
    bool told = co_await send_text(session_message(session->number(), back.secret));
    if (!told)
        co_return false;
    session->attach(shared_from_this(), back.size, true);
    tell_class();
    co_return true;
}

void Connection::tell_class() {
    // One loop at a time is enough, as it looks for a newer note after each send. If notes 4 and 5
    // come while 3 is being sent, it goes on with 5 and 4 is never told.
    if (telling_ || finishing_ || server_.class_note().number == note_told_)
        return;
    telling_ = true;
    net::co_spawn(socket_.get_executor(), tell_class_loop(shared_from_this()), net::detached);
}

// Told in turn with the session's output; a message changed meanwhile is told once, newest.
net::awaitable<void> Connection::tell_class_loop(std::shared_ptr<Connection>) {
    while (!finishing_ && server_.class_note().number != note_told_) {
        ClassNote note = server_.class_note();
        // Noted before the send, from a copy: a note set while this one waits its turn has another
        // number and brings the loop round again.
        note_told_ = note.number;
        bool sent = co_await send_text(class_message(note.number, note.text));
        if (!sent)
            break;
    }
    // Nothing is awaited between the loop's last look and this line, so a note set later finds
    // telling_ false and starts a new loop.
    telling_ = false;
}

net::awaitable<void> Connection::take_turn() {
    // A loop and not an if: the cancel in give_turn wakes all the waiters, the first to run takes
    // the turn, and the others find writing_ set and wait again.
    while (writing_)
        co_await turn_.async_wait(kUse);  // woken when a write ends
    writing_ = true;
}

void Connection::give_turn() {
    writing_ = false;
    turn_.cancel();
}

net::awaitable<bool> Connection::send_binary(net::const_buffer bytes) {
    co_await take_turn();
    // Text or binary is a setting of the whole stream, so it may change only once the turn is
    // held; earlier, it could fall on another writer's message. The bytes belong to the caller and
    // must stay in place until the write ends.
    socket_.binary(true);
    auto [error, written] = co_await socket_.async_write(bytes, kUse);
    give_turn();
    co_return !error;
}

net::awaitable<bool> Connection::send_text(std::string text) {
    co_await take_turn();
    socket_.text(true);
    auto [error, written] = co_await socket_.async_write(net::buffer(text), kUse);
    // Given back after a failed write as well, or the other writers would wait for ever.
    give_turn();
    co_return !error;
}

void Connection::finish(NoticeKind notice, const std::string& text) {
    if (finishing_)
        return;
    // The first notice wins: a later finish returns above, and its text is not sent.
    finishing_ = true;
    // Only this connection's hold on the session goes; the session itself is not told from here.
    session_.reset();
    hello_timer_.cancel();
    close_code_ = notice == NoticeKind::BadMessage ? websocket::close_code::policy_error
                                                   : websocket::close_code::normal;
    net::co_spawn(socket_.get_executor(),
                  finish_with(shared_from_this(), notice_message(notice, text)), net::detached);
}

net::awaitable<void> Connection::finish_with(std::shared_ptr<Connection> self, std::string notice) {
    // (GCC 12 miscompiles some coroutines with a co_await inside a condition: every result
    // awaited is named first.)
    bool sent = co_await self->send_text(std::move(notice));
    // The close takes a turn too, so that it does not start in the middle of another message. If
    // the notice could not be sent, the link is gone and there is no one to shake hands with.
    if (sent) {
        co_await take_turn();
        co_await socket_.async_close(close_code_, kUse);
        give_turn();
    }
}

void Connection::taken() {
    finish(NoticeKind::Taken, "Этот сеанс открыт в другой вкладке.");
}

void Connection::cut() {
    // Set before the socket closes: the pending read then fails, and went leaves it alone instead
    // of reporting a drop to the session.
    finishing_ = true;
    session_.reset();
    hello_timer_.cancel();
    boost::system::error_code ignored;
    beast::get_lowest_layer(socket_).socket().close(ignored);
}

void Connection::refuse(NoticeKind notice, const std::string& text, const std::string& why) {
    // An empty `why` keeps the log quiet, as when a page is merely asked for its code or name.
    if (!why.empty())
        log_line(address_.text, "refused: " + why);
    finish(notice, text);
}

void Connection::bad_message(std::string_view why) {
    // Moved out first, so session_ is already empty if the session calls back into this
    // connection.
    if (std::shared_ptr<Session> session = std::move(session_)) {
        // True while the connection is still open; went passes false, as there the stream has
        // closed it already.
        session->bad_message(std::string(why), true);
    } else {
        refuse(NoticeKind::BadMessage, "Страница прислала непонятное сообщение, сеанс закрыт.",
               "bad message (" + std::string(why) + ")");
    }
}

void Connection::went(const boost::system::error_code& error) {
    if (finishing_)
        return;  // closed from here
    finishing_ = true;
    std::shared_ptr<Session> session = std::move(session_);
    // `closed` belongs to the same error category as the refused frames, so it has to be tested
    // before the category is.
    if (error == websocket::error::closed) {
        // A page closes its connection when it leaves, and with its own code when it gives up
        // on a link that went silent, to come back.
        bool back = socket_.reason().code == kReconnectingCloseCode;
        if (session)
            session->detach(*this, back ? Departure::Dropped : Departure::Closed, "");
    } else if (error.category() ==
               websocket::make_error_code(websocket::error::closed).category()) {
        // The stream has refused a frame and closed the connection with its code for it.
        std::string why =
            error == websocket::error::message_too_big ? "message too big" : error.message();
        if (session)
            session->bad_message(why, false);
        else
            log_line(address_.text, "refused: bad message (" + why + ")");
    } else if (session) {
        // Timeouts and broken links come here as a drop, with the reason left empty for the
        // ordinary ones. Before a session is bound they pass without a word in the log.
        session->detach(*this, Departure::Dropped, why_the_tab_went(error));
    }
}

}  // namespace web
