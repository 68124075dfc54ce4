#include "web/server.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "web/class_view.h"
#include "web/connection.h"
#include "web/log.h"
#include "web/machine.h"
#include "web/random.h"
#include "web/session.h"
#include "web/teacher_connection.h"

namespace web {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using net::ip::tcp;

namespace {

constexpr auto kUse = net::as_tuple(net::use_awaitable);

// A request's head must arrive whole within this, and a connection kept alive idle is closed
// after it: a client that sends nothing, or a byte now and then, holds no place for long.
constexpr auto kHeaderTime = std::chrono::seconds(5);
constexpr std::uint32_t kHeaderLimit = 8 * 1024;
// On SIGTERM: the sessions are hung up at once, cut off after this, and the server ends by the
// last limit whatever is left.
constexpr auto kCutTime = std::chrono::seconds(5);
constexpr auto kLastTime = std::chrono::seconds(8);
// Connections refused for the limits are logged together, at most once in this time.
constexpr auto kRefusalLogTime = std::chrono::seconds(10);

using Response = http::response<http::string_body>;
using Request = http::request<http::empty_body>;

// What every response says of itself: who sent it, and that a browser is to take it as its
// type says, from this server alone.
void set_common_fields(Response& response, std::string_view style_nonce = {}) {
    response.set(http::field::server, "tutor-web");
    response.set(kPolicyHeader, content_security_policy(style_nonce));
    response.set("X-Content-Type-Options", "nosniff");
    response.set("Referrer-Policy", "no-referrer");
    response.set(http::field::cache_control, "no-cache");
}

Response plain_response(http::status status, unsigned version, std::string_view text) {
    Response response{status, version};
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    set_common_fields(response);
    response.body() = std::string(text);
    return response;
}

// A refusal, after which the connection is closed.
Response refusal(http::status status, unsigned version, std::string_view text) {
    Response response = plain_response(status, version, text);
    if (status == http::status::method_not_allowed)
        response.set(http::field::allow, "GET, HEAD");
    response.keep_alive(false);
    response.prepare_payload();
    return response;
}

// The answer to an ordinary request of the page: an asset of the table, or none. `target` is
// the request's within the base path.
Response respond(const Request& request, std::string_view target, const PageAssets& assets) {
    unsigned version = request.version();
    Response response;
    std::string nonce;
    if (const PageAsset* asset = assets.find(target); !asset) {
        response = plain_response(http::status::not_found, version, "Такой страницы нет.\n");
    } else if (!asset->has_nonce && request[http::field::if_none_match] == asset->etag) {
        response = Response{http::status::not_modified, version};
        response.set(http::field::etag, asset->etag);
    } else {
        response = Response{http::status::ok, version};
        response.set(http::field::content_type, asset->content_type);
        response.body() = asset->body;
        if (asset->has_nonce) {
            // The page's styles are allowed by a nonce that changes with every response.
            nonce = make_nonce();
            std::string& body = response.body();
            for (auto at = body.find(kNonceMark); at != std::string::npos;
                 at = body.find(kNonceMark, at + nonce.size()))
                body.replace(at, kNonceMark.size(), nonce);
        } else {
            response.set(http::field::etag, asset->etag);
        }
    }
    set_common_fields(response, nonce);
    response.keep_alive(request.keep_alive());
    response.prepare_payload();
    if (request.method() == http::verb::head)
        response.body().clear();
    return response;
}

// What is wrong with a request's head, as the refusal to send; nothing when it may be served.
std::optional<Response> check_request(const http::request_parser<http::empty_body>& parser,
                                      const AllowedOrigins& origins) {
    const Request& request = parser.get();
    unsigned version = request.version();
    if (request.method() != http::verb::get && request.method() != http::verb::head)
        return refusal(http::status::method_not_allowed, version,
                       "Этот сервер отвечает только на GET и HEAD.\n");
    if (!parser.is_done())
        return refusal(http::status::bad_request, version, "Запрос с телом здесь не нужен.\n");
    // A page opened under a name that is not this server's may be a stranger's page that
    // renamed an address of this server for itself (DNS rebinding).
    if (!origins.allows_host(request[http::field::host]))
        return refusal(http::status::forbidden, version,
                       "Эта страница открывается только по адресу самого сервера.\n");
    return std::nullopt;
}

// The target of a request within the base path ("/7a/page.js" under "/7a/" is "/page.js");
// nothing for one outside it.
std::optional<std::string> within_base(std::string_view target, std::string_view base) {
    if (!target.starts_with(base))
        return std::nullopt;
    return "/" + std::string(target.substr(base.size()));
}

// The base path without its last slash, as a browser given the class's address may ask for it:
// sent on to the base path.
std::optional<Response> to_base(const Request& request, std::string_view base) {
    std::string_view target = request.target();
    std::string_view path = target.substr(0, target.find('?'));
    if (base.size() < 2 || path != base.substr(0, base.size() - 1))
        return std::nullopt;
    Response response = refusal(http::status::moved_permanently, request.version(),
                                "Страница класса — по адресу с косой чертой в конце.\n");
    response.set(http::field::location,
                 std::string(base) + std::string(target.substr(path.size())));
    return response;
}

// Why a WebSocket handshake cannot begin a connection; nothing when it may. `target` is the
// request's within the base path.
std::optional<Response> check_upgrade(const Request& request, std::string_view target, bool teacher,
                                      const AllowedOrigins& origins, bool stopping) {
    unsigned version = request.version();
    if (target != kSessionTarget && !(teacher && target == kClassTarget))
        return refusal(http::status::not_found, version, "Такой страницы нет.\n");
    // Only a page this server gave out may open a session.
    if (!origins.allows(request[http::field::origin], request[http::field::host]))
        return refusal(http::status::forbidden, version,
                       "Сеанс можно открыть только со страницы этого сервера.\n");
    if (stopping)
        return refusal(http::status::service_unavailable, version, "Сервер останавливается.\n");
    return std::nullopt;
}

// Whether what came was not HTTP at all, as opposed to a client that went or was too slow.
bool not_http(const boost::system::error_code& error) {
    return error && error.category() == make_error_code(http::error::end_of_stream).category() &&
           error != http::error::end_of_stream && error != http::error::partial_message;
}

std::string ip_of(const tcp::endpoint& endpoint) {
    std::string text = endpoint.address().to_string();
    return normalize_address(text).value_or(text);
}

// Room for connections within the open-files limit, past what the server and its sessions'
// ptys need.
int connections_room(int max_sessions) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1 << 20;
    long room = static_cast<long>(limit.rlim_cur) - 64 - max_sessions;
    return static_cast<int>(std::clamp(room, 16L, 1L << 20));
}

}  // namespace

ConnectionSlot::ConnectionSlot(std::shared_ptr<ConnectionCount> count, std::string ip)
    : count_(std::move(count)), ip_(std::move(ip)) {
    ++count_->total;
    ++count_->from[ip_];
}

ConnectionSlot::~ConnectionSlot() {
    if (!count_)
        return;  // moved from
    --count_->total;
    auto it = count_->from.find(ip_);
    if (it != count_->from.end() && --it->second <= 0)
        count_->from.erase(it);
}

Server::Server(net::io_context& io, ServerSettings settings)
    : io_(io),
      settings_(std::move(settings)),
      access_code_(settings_.access_code),
      teacher_code_(settings_.teacher_code),
      origins_(machine_hosts(settings_.options.address), settings_.options.port,
               settings_.options.origins),
      acceptor_(io),
      child_signals_(io, SIGCHLD),
      stop_signals_(io, SIGTERM, SIGINT),
      hang_up_signals_(io, SIGHUP),
      cut_timer_(io),
      last_timer_(io),
      class_gate_(io.get_executor()),
      teacher_gate_(io.get_executor()),
      max_connections_(connections_room(settings_.options.max_sessions)) {
    if (teacher_code_)
        class_view_ = std::make_shared<ClassView>(io.get_executor(), [this] { return sessions(); });
}

Server::~Server() {
    // A session and its tab's connection hold on to each other until one lets go.
    for (const auto& [number, session] : sessions_)
        session->cut();
    for_each_teacher(&TeacherConnection::cut);
}

bool Server::listen(std::string& error) {
    boost::system::error_code ec;
    auto address = net::ip::make_address(settings_.options.address, ec);
    if (ec) {
        error = "not an address: " + settings_.options.address;
        return false;
    }
    tcp::endpoint endpoint(address, settings_.options.port);
    acceptor_.open(endpoint.protocol(), ec);
    if (!ec)
        acceptor_.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec)
        acceptor_.bind(endpoint, ec);
    if (!ec)
        acceptor_.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "cannot listen on " + settings_.options.address + " port " +
                std::to_string(endpoint.port()) + ": " + ec.message();
        return false;
    }
    // The port chosen for port 0 is the one the page's origin names.
    origins_ = AllowedOrigins(machine_hosts(settings_.options.address), local_endpoint().port(),
                              settings_.options.origins);
    return true;
}

tcp::endpoint Server::local_endpoint() const {
    return acceptor_.local_endpoint();
}

void Server::start() {
    net::co_spawn(io_, accept_loop(), net::detached);
    watch_signals();
}

net::awaitable<void> Server::accept_loop() {
    net::steady_timer pause(io_);
    while (acceptor_.is_open()) {
        auto [error, socket] = co_await acceptor_.async_accept(kUse);
        if (error == net::error::operation_aborted || !acceptor_.is_open())
            break;
        if (error) {
            // Out of descriptors, say: the sessions that run go on; new ones wait a moment.
            pause.expires_after(std::chrono::milliseconds(100));
            co_await pause.async_wait(kUse);
            continue;
        }
        boost::system::error_code ec;
        std::string ip = ip_of(socket.remote_endpoint(ec));
        if (ec || !may_connect(ip)) {
            socket.close(ec);
            continue;
        }
        socket.set_option(tcp::no_delay(true), ec);  // keys and screens go out at once
        ConnectionSlot slot(connections_, ip);
        net::co_spawn(io_, serve_http(std::move(socket), std::move(slot)), net::detached);
    }
}

// Whether a connection from `ip` fits the limits; those that do not are counted for the log.
bool Server::may_connect(const std::string& ip) {
    const auto& proxies = settings_.options.trusted_proxies;
    bool proxy = std::find(proxies.begin(), proxies.end(), ip) != proxies.end();
    auto from = connections_->from.find(ip);
    int own = from == connections_->from.end() ? 0 : from->second;
    // A trusted proxy brings every learner's connections: it keeps its own limits.
    if (connections_->total < max_connections_ &&
        (proxy || own < settings_.options.max_connections_per_address))
        return true;
    ++refused_connections_;
    auto now = std::chrono::steady_clock::now();
    if (now - refusals_logged_ >= kRefusalLogTime) {
        log_line(ip,
                 "refused " + std::to_string(refused_connections_) +
                     " connection(s): too many at once (from this address: " + std::to_string(own) +
                     ", in all: " + std::to_string(connections_->total) + ")");
        refused_connections_ = 0;
        refusals_logged_ = now;
    }
    return false;
}

net::awaitable<void> Server::serve_http(tcp::socket socket, ConnectionSlot slot) {
    boost::system::error_code ec;
    auto peer = socket.remote_endpoint(ec);
    if (ec)
        co_return;
    beast::tcp_stream stream(std::move(socket));
    beast::flat_buffer buffer;
    for (;;) {
        stream.expires_after(kHeaderTime);
        http::request_parser<http::empty_body> parser;
        parser.header_limit(kHeaderLimit);
        auto [read_error, size] = co_await http::async_read_header(stream, buffer, parser, kUse);
        std::optional<Response> refused;
        if (read_error == http::error::header_limit)
            refused = refusal(http::status::request_header_fields_too_large, 11,
                              "Заголовки запроса слишком длинные.\n");
        else if (not_http(read_error))
            refused = refusal(http::status::bad_request, 11, "Это не запрос HTTP.\n");
        else if (read_error)
            break;  // gone, or too slow
        else
            refused = check_request(parser, origins_);
        const std::string& base = settings_.options.base_path;
        std::optional<std::string> target = within_base(parser.get().target(), base);
        if (!refused && !target)
            refused = to_base(parser.get(), base);
        if (!refused && !target)
            refused =
                refusal(http::status::not_found, parser.get().version(), "Такой страницы нет.\n");
        if (!refused && websocket::is_upgrade(parser.get()))
            refused = check_upgrade(parser.get(), *target, teacher_code_.has_value(), origins_,
                                    stopping_);
        if (refused) {
            co_await http::async_write(stream, *refused, kUse);
            break;
        }
        if (websocket::is_upgrade(parser.get())) {
            start_connection(std::move(stream), std::move(slot), peer, parser);
            co_return;
        }
        Response response = respond(parser.get(), *target, settings_.assets);
        auto [write_error, written] = co_await http::async_write(stream, response, kUse);
        if (write_error || !response.keep_alive())
            break;
    }
    stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

// A learner's tab's connection, or a teacher's page's.
void Server::start_connection(beast::tcp_stream stream, ConnectionSlot slot,
                              const tcp::endpoint& peer,
                              http::request_parser<http::empty_body>& parser) {
    const Request& request = parser.get();
    ClientAddress client =
        client_address(ip_of(peer), peer.port(), request["X-Real-IP"], request["X-Forwarded-For"],
                       settings_.options.trusted_proxies);
    stream.expires_never();
    bool teacher = within_base(request.target(), settings_.options.base_path) == kClassTarget;
    if (teacher) {
        auto connection = std::make_shared<TeacherConnection>(*this, std::move(stream),
                                                              std::move(client), std::move(slot));
        connection->start(parser.release());
    } else {
        auto connection = std::make_shared<Connection>(*this, std::move(stream), std::move(client),
                                                       std::move(slot));
        connection->start(parser.release());
    }
}

std::vector<SessionSummary> Server::sessions() const {
    std::vector<SessionSummary> list;
    for (const auto& [number, session] : sessions_)
        list.push_back({number, session->state(), session->last_key(), session->tutor_pid(),
                        session->ip(), session->name()});
    return list;
}

int Server::sessions_running_tutor() const {
    int running = 0;
    for (const auto& [number, session] : sessions_)
        running += session->runs_tutor() ? 1 : 0;
    return running;
}

int Server::sessions_from(const std::string& ip) const {
    int count = 0;
    for (const auto& [number, session] : sessions_)
        count += session->ip() == ip && session->state() != SessionState::Ended ? 1 : 0;
    return count;
}

std::shared_ptr<Session> Server::create_session(const ClientAddress& address, std::string name) {
    std::uint64_t number = next_number_++;
    auto session = std::make_shared<Session>(*this, io_.get_executor(), number,
                                             random_base64(kSecretBytes, true), address.text,
                                             address.ip, std::move(name));
    sessions_.emplace(number, session);
    return session;
}

std::shared_ptr<Session> Server::find_session(std::uint64_t number) const {
    auto it = sessions_.find(number);
    return it == sessions_.end() ? nullptr : it->second;
}

void Server::child_started(pid_t pid, const std::shared_ptr<Session>& session) {
    children_[pid] = session;
}

void Server::session_finished(std::uint64_t number) {
    sessions_.erase(number);
    stop_if_done();
}

void Server::set_class_message(const std::string& text) {
    ++class_note_.number;
    class_note_.text = text;
    log_line("tutor-web",
             text.empty() ? "the message to the class taken away" : "a message to the class sent");
    for (const auto& [number, session] : sessions_)
        session->tell_class();
    if (class_view_)
        for (const auto& teacher : teachers_) {
            if (auto page = teacher.lock())
                page->class_changed();
        }
}

std::string Server::new_teacher_token() {
    if (teacher_tokens_.size() >= kTeacherTokens)
        teacher_tokens_.erase(teacher_tokens_.begin());
    teacher_tokens_.push_back(random_base64(kSecretBytes, true));
    return teacher_tokens_.back();
}

bool Server::teacher_token_valid(std::string_view token) const {
    bool valid = false;
    for (const std::string& kept : teacher_tokens_)
        valid |= codes_match(kept, token);
    return valid;
}

void Server::teacher_joined(const std::shared_ptr<TeacherConnection>& teacher) {
    teachers_.push_back(teacher);
}

void Server::teacher_left(const TeacherConnection& teacher) {
    std::erase_if(teachers_, [&](const auto& kept) {
        auto page = kept.lock();
        return !page || page.get() == &teacher;
    });
    stop_if_done();
}

int Server::teachers_connected() {
    std::erase_if(teachers_, [](const auto& teacher) { return teacher.expired(); });
    return static_cast<int>(teachers_.size());
}

void Server::watch_signals() {
    watch(child_signals_, &Server::reap_children);
    stop_signals_.async_wait([this](boost::system::error_code error, int) {
        if (!error)
            stop();
    });
    watch(hang_up_signals_, &Server::read_again);
}

void Server::watch(net::signal_set& signals, void (Server::*act)()) {
    signals.async_wait([this, &signals, act](boost::system::error_code error, int) {
        if (error)
            return;
        (this->*act)();
        watch(signals, act);
    });
}

// SIGHUP: the codes from their files again (a code can be changed during a lesson), and this
// machine's addresses, which a network may have changed. Nothing else stops or changes.
void Server::read_again() {
    origins_ = AllowedOrigins(machine_hosts(settings_.options.address), local_endpoint().port(),
                              settings_.options.origins);
    auto read = [](const std::string& file, std::string_view whose) -> std::optional<std::string> {
        if (file.empty())
            return std::nullopt;
        std::string error;
        std::optional<std::string> code = read_access_code(file, error);
        if (code)
            log_line("tutor-web", "read " + std::string(whose) + " code again from " + file);
        else
            log_line("tutor-web", error + "; the code stays as it was");
        return code;
    };
    std::optional<std::string> access = read(settings_.options.access_code_file, "the class's");
    std::optional<std::string> teacher = read(settings_.options.teacher_code_file, "the teacher's");
    const std::optional<std::string>& class_code = access ? access : access_code_;
    const std::optional<std::string>& teacher_code = teacher ? teacher : teacher_code_;
    if (class_code && teacher_code && *class_code == *teacher_code) {
        log_line("tutor-web", "the teacher's code is the class's: both stay as they were");
        return;
    }
    if (access)
        access_code_ = std::move(access);
    if (teacher && teacher != teacher_code_) {
        // The pages let in with the old code are to give the new one.
        teacher_code_ = std::move(teacher);
        teacher_tokens_.clear();
    }
}

void Server::reap_children() {
    // This server is the reaper of its sessions' processes: whatever they leave behind
    // becomes its child too and is reaped here.
    int status = 0;
    for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;) {
        auto it = children_.find(pid);
        if (it == children_.end())
            continue;
        std::shared_ptr<Session> session = it->second.lock();
        children_.erase(it);
        if (session)
            session->child_exited(status);
    }
}

void Server::stop() {
    if (stopping_)
        return;
    stopping_ = true;
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    for_each_session(&Session::stop);
    for_each_teacher(&TeacherConnection::stop);
    cut_timer_.expires_after(kCutTime);
    cut_timer_.async_wait([this](boost::system::error_code error) {
        if (!error) {
            for_each_session(&Session::cut);
            for_each_teacher(&TeacherConnection::cut);
        }
    });
    last_timer_.expires_after(kLastTime);
    last_timer_.async_wait([this](boost::system::error_code error) {
        if (!error)
            io_.stop();
    });
    stop_if_done();
}

void Server::for_each_session(void (Session::*act)()) {
    // On copies: a session may finish, and leave the table, while it is told.
    std::vector<std::shared_ptr<Session>> sessions;
    for (const auto& [number, session] : sessions_)
        sessions.push_back(session);
    for (const auto& session : sessions)
        (*session.*act)();
}

void Server::for_each_teacher(void (TeacherConnection::*act)()) {
    std::vector<std::shared_ptr<TeacherConnection>> teachers;
    for (const auto& teacher : teachers_) {
        if (auto page = teacher.lock())
            teachers.push_back(std::move(page));
    }
    for (const auto& teacher : teachers)
        (*teacher.*act)();
}

void Server::stop_if_done() {
    if (stopping_ && sessions_.empty() && teachers_connected() == 0)
        io_.stop();
}

}  // namespace web
