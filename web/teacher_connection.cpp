/*
 * Runs one teacher page's WebSocket with two coroutines that share the object's fields. run()
 * accepts the socket, lets the page in through let_in(), then reads its messages; once let in,
 * send_loop() does all the writing. Neither passes messages to the other: the reader and the class
 * view change state and cancel wake_, and the send loop works out from that state what to write
 * next. An ending sets ended_, and perhaps last_notice_, after which the send loop closes the
 * socket and leaves the server.
 */
#include "web/teacher_connection.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket.hpp>

#include "web/code_gate.h"
#include "web/connection.h"
#include "web/log.h"

namespace web {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {

// Errors come back as the first element of a tuple instead of being thrown, so each await has to
// check its own.
constexpr auto kUse = net::as_tuple(net::use_awaitable);
// The teacher's page says nothing longer than a line to the class.
constexpr std::size_t kMaxTeacherMessage = 4096;

std::shared_ptr<const std::string> text_of(std::string text) {
    return std::make_shared<const std::string>(std::move(text));
}

}  // namespace

TeacherConnection::TeacherConnection(Server& server, beast::tcp_stream stream,
                                     ClientAddress address, ConnectionSlot slot)
    : server_(server),
      socket_(std::move(stream)),
      address_(std::move(address)),
      slot_(std::move(slot)),
      wake_(socket_.get_executor(), Clock::time_point::max()),
      hello_timer_(socket_.get_executor()) {}

void TeacherConnection::start(Request request) {
    // The shared pointer handed to run() keeps the object alive while the coroutine is suspended,
    // so the connection must already be owned by a shared_ptr here.
    net::co_spawn(socket_.get_executor(), run(shared_from_this(), std::move(request)),
                  net::detached);
}

net::awaitable<void> TeacherConnection::run(std::shared_ptr<TeacherConnection> self,
                                            Request request) {
    prepare_page_socket(socket_, kMaxTeacherMessage);
    auto [accept_error] = co_await socket_.async_accept(request, kUse);
    if (accept_error)
        co_return;
    hello_timer_.expires_after(kHelloTime);
    // Covers the wait for the first message only, not the code check after it. A cancelled wait
    // arrives with an error and so cuts nothing.
    hello_timer_.async_wait([self](boost::system::error_code error) {
        if (!error && !self->in_)
            self->cut();
    });
    auto [first_error, first_size] = co_await socket_.async_read(input_, kUse);
    if (first_error)
        co_return;
    TeacherMessage first =
        decode_teacher_message(!socket_.got_text(), beast::buffers_to_string(input_.data()));
    input_.consume(input_.size());
    hello_timer_.cancel();
    bool taken = co_await let_in(first);
    if (!taken)
        co_return;
    // Started only after let_in() has finished its own writes, since a Beast stream allows one
    // write at a time.
    net::co_spawn(socket_.get_executor(), send_loop(self), net::detached);
    while (!ended_) {
        auto [error, size] = co_await socket_.async_read(input_, kUse);
        if (error)
            break;
        TeacherMessage message =
            decode_teacher_message(!socket_.got_text(), beast::buffers_to_string(input_.data()));
        input_.consume(input_.size());
        if (const auto* invalid = std::get_if<Invalid>(&message)) {
            log_line(address_.text,
                     "teacher's page closed: bad message (" + std::string(invalid->reason) + ")");
            // Only stored here: end() below wakes the send loop, which writes it and closes.
            last_notice_ =
                notice_message(NoticeKind::BadMessage, "Страница прислала непонятное сообщение.");
            break;
        }
        take(message);
    }
    end();
}

net::awaitable<bool> TeacherConnection::let_in(const TeacherMessage& first) {
    if (server_.stopping()) {
        co_await refuse(NoticeKind::Stopped, "Сервер останавливается.", "");
        co_return false;
    }
    if (server_.teachers_connected() >= Server::kMaxTeachers) {
        co_await refuse(NoticeKind::Busy, "Страница учителя уже открыта в нескольких вкладках.",
                        "teacher's page: too many open");
        co_return false;
    }
    if (const auto* back = std::get_if<TeacherBack>(&first)) {
        if (!server_.teacher_token_valid(back->token)) {
            co_await refuse(NoticeKind::CodeNeeded, "Введите код учителя.", "");
            co_return false;
        }
        token_ = back->token;
    } else if (const auto* teacher = std::get_if<TeacherCode>(&first)) {
        // An empty code is answered without going through the gate.
        if (teacher->code.empty()) {
            co_await refuse(NoticeKind::CodeNeeded, "Введите код учителя.", "");
            co_return false;
        }
        bool right = co_await code_lets_in(teacher->code);
        if (!right)
            co_return false;
        token_ = server_.new_teacher_token();
    } else {
        co_await refuse(NoticeKind::BadMessage, "Страница прислала непонятное сообщение.",
                        "teacher's page: bad first message");
        co_return false;
    }
    socket_.text(true);
    std::string welcome = "teacher " + token_;
    auto [error, written] = co_await socket_.async_write(net::buffer(welcome), kUse);
    // The connection may have been cut while the write was suspended; then it must not join the
    // class.
    if (error || ended_)
        co_return false;
    // end() uses view_ whenever in_ is set, so nothing may suspend between this line and the next.
    in_ = true;
    view_ = server_.class_view();
    server_.teacher_joined(shared_from_this());
    view_->join(shared_from_this());
    log_line(address_.text, "teacher's page opened");
    co_return true;
}

net::awaitable<bool> TeacherConnection::code_lets_in(const std::string& code) {
    CodeAnswer answer = co_await server_.teacher_gate().answer(address_.ip, server_.teacher_code(),
                                                               code, [this] { return ended_; });
    // Any answer besides these two and Right sends the page nothing, and it is still not let in.
    if (answer == CodeAnswer::TooOften)
        co_await refuse(NoticeKind::CodeTooOften, kTooOftenText,
                        "too many teacher's code tries from this address");
    else if (answer == CodeAnswer::Wrong)
        co_await refuse(NoticeKind::CodeWrong, kCodeWrongText, "wrong teacher's code");
    co_return answer == CodeAnswer::Right;
}

net::awaitable<void> TeacherConnection::refuse(NoticeKind notice, const std::string& text,
                                               const std::string& why) {
    if (!why.empty())
        log_line(address_.text, "refused: " + why);
    // Set with in_ still false, so a later end() does nothing. The notice is written directly
    // because no send loop runs yet.
    ended_ = true;
    socket_.text(true);
    std::string message = notice_message(notice, text);
    auto [error, written] = co_await socket_.async_write(net::buffer(message), kUse);
    if (!error)
        co_await socket_.async_close(websocket::close_code::normal, kUse);
}

void TeacherConnection::take(const TeacherMessage& message) {
    if (const auto* watch = std::get_if<WatchLearner>(&message)) {
        // Needs the old number as well as the new: going from 7 to 9 calls show_large(7, 9), and
        // only then does large_ become 9. Zero stands for nobody.
        view_->show_large(large_, watch->number);
        large_ = watch->number;
    } else if (const auto* note = std::get_if<ClassMessage>(&message)) {
        server_.set_class_message(note->text);
    } else if (std::holds_alternative<Ping>(message)) {
        // A flag, not a count: several pings that arrive during one write get a single pong.
        pong_owed_ = true;
    } else {
        last_notice_ =
            notice_message(NoticeKind::BadMessage, "Страница прислала непонятное сообщение.");
        ended_ = true;
    }
    wake_.cancel();
}

net::awaitable<void> TeacherConnection::send_loop(std::shared_ptr<TeacherConnection> self) {
    for (;;) {
        // Tested before ended_, because stop() sets both and the notice would otherwise be lost.
        if (last_notice_) {
            socket_.text(true);
            auto [error, written] = co_await socket_.async_write(net::buffer(*last_notice_), kUse);
            if (!error)
                co_await socket_.async_close(websocket::close_code::normal, kUse);
            break;
        }
        if (ended_)
            break;
        Clock::time_point look_again = Clock::time_point::max();
        if (std::optional<Outgoing> out = next_message(Clock::now(), look_again)) {
            socket_.binary(out->binary);
            auto [error, written] = co_await socket_.async_write(net::buffer(*out->bytes), kUse);
            if (error) {
                end();
                break;
            }
            // Cancelling wake_ during a write wakes nothing, so the state is looked at again after
            // each write before sleeping.
            continue;
        }
        wake_.expires_at(look_again);
        // The result is ignored: expiry and cancellation both mean looking again.
        co_await wake_.async_wait(kUse);
    }
    // Closing the socket also fails the read run() may be waiting in, so that coroutine ends too.
    self->cut();
    server_.teacher_left(*this);
}

std::optional<TeacherConnection::Outgoing> TeacherConnection::next_message(
    Clock::time_point now, Clock::time_point& look_again) {
    if (pong_owed_) {
        pong_owed_ = false;
        return Outgoing{text_of(std::string(kPongMessage))};
    }
    const ClassNote& note = server_.class_note();
    // Only the latest note goes out: if the page was told 2 and the number is now 4, note 3 is
    // skipped.
    if (note.number != note_told_) {
        note_told_ = note.number;
        return Outgoing{text_of(class_message(note.number, note.text))};
    }
    const auto& tiles = view_->tiles();
    for (auto it = told_.begin(); it != told_.end(); ++it) {
        if (!tiles.contains(it->first)) {
            std::string gone = "gone " + std::to_string(it->first);
            // The iterator is invalid after this, so the function returns at once; other departed
            // tiles go on later calls.
            told_.erase(it);
            return Outgoing{text_of(std::move(gone))};
        }
    }
    for (const auto& [number, tile] : tiles) {
        // A new tile gets an entry of zeros here, so its label goes out once its change count is
        // above zero.
        Told& told = told_[number];
        if (tile.changes > told.changes) {
            told.changes = tile.changes;
            return Outgoing{text_of(learner_message(tile, now))};
        }
    }
    return next_picture(now, look_again);
}

// The learner shown large first, at every change; then the tile that has waited longest.
std::optional<TeacherConnection::Outgoing> TeacherConnection::next_picture(
    Clock::time_point now, Clock::time_point& look_again) {
    const auto& tiles = view_->tiles();
    auto fresh = [&](const Tile& tile) {
        return tile.picture && tile.pictures > told_[tile.number].pictures;
    };
    auto send = [&](const Tile& tile) {
        Told& told = told_[tile.number];
        // Jumps to the newest count: with 2 told and 5 made, one picture is sent and the two
        // between are dropped. The shared pointer keeps its bytes alive through the write.
        told.pictures = tile.pictures;
        told.pictured = now;
        return Outgoing{tile.picture, true};
    };
    if (auto large = tiles.find(large_); large != tiles.end() && fresh(large->second))
        return send(large->second);
    const Tile* oldest = nullptr;
    for (const auto& [number, tile] : tiles) {
        if (!fresh(tile))
            continue;
        // A tile pictured at 10.0 s is due at 10.5 s; at 10.2 s it is passed over and look_again
        // becomes 10.5 s unless another is due sooner. A tile never sent holds the clock's epoch,
        // so it comes before those already sent.
        Clock::time_point due = told_[number].pictured + kTileSpacing;
        if (due > now)
            look_again = std::min(look_again, due);
        else if (!oldest || told_[number].pictured < told_[oldest->number].pictured)
            oldest = &tile;
    }
    if (oldest)
        return send(*oldest);
    return std::nullopt;
}

void TeacherConnection::class_changed() {
    wake_.cancel();
}

void TeacherConnection::end() {
    // ended_ alone does not mean the clean-up is done: take() and cut() set it while in_ is still
    // true. Clearing in_ below makes the clean-up run once.
    if (ended_ && !in_)
        return;
    ended_ = true;
    if (in_) {
        in_ = false;
        view_->show_large(large_, 0);
        large_ = 0;
        log_line(address_.text, "teacher's page closed");
    }
    wake_.cancel();
}

void TeacherConnection::stop() {
    // Before the page is let in there is no send loop to deliver a notice.
    if (!in_) {
        cut();
        return;
    }
    last_notice_ = notice_message(NoticeKind::Stopped, "Сервер остановлен.");
    end();
}

// Leaves in_ and the view alone; for a page already let in, the failed read brings run() to end(),
// which releases them.
void TeacherConnection::cut() {
    ended_ = true;
    hello_timer_.cancel();
    wake_.cancel();
    boost::system::error_code ignored;
    beast::get_lowest_layer(socket_).socket().close(ignored);
}

}  // namespace web
