#include "web/server.h"

#include <signal.h>
#include <sys/wait.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "web/log.h"
#include "web/session.h"

namespace web {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using net::ip::tcp;

namespace {

constexpr auto kUse = net::as_tuple(net::use_awaitable);

// A request must arrive whole within this; an idle keep-alive connection is closed after it.
constexpr auto kRequestTime = std::chrono::seconds(30);
// On SIGTERM: the sessions are hung up at once, cut off after this, and the server ends by the
// last limit whatever is left.
constexpr auto kCutTime = std::chrono::seconds(5);
constexpr auto kLastTime = std::chrono::seconds(8);

std::string endpoint_text(const tcp::endpoint& endpoint) {
    const auto address = endpoint.address();
    std::string text = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    return text + ":" + std::to_string(endpoint.port());
}

// The learner's address for the log and the wrong-code limit, and the address alone. A proxy
// on this machine (a loopback peer) names the learner in X-Real-IP; anyone else is taken as
// the learner.
std::pair<std::string, std::string> client_address(const tcp::endpoint& peer,
                                                   std::string_view real_ip) {
    std::string address = endpoint_text(peer);
    if (peer.address().is_loopback() && !real_ip.empty()) {
        boost::system::error_code ec;
        auto learner = net::ip::make_address(real_ip, ec);
        if (!ec)
            return {learner.to_string() + " via " + address, learner.to_string()};
    }
    return {address, peer.address().to_string()};
}

using Response = http::response<http::string_body>;

Response plain_response(http::status status, unsigned version, std::string text) {
    Response response{status, version};
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    response.body() = std::move(text);
    return response;
}

// The answer to an ordinary request: an asset of the table, or a refusal.
Response respond(const http::request<http::empty_body>& request, const PageAssets& assets) {
    unsigned version = request.version();
    Response response;
    std::string nonce;
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
        response = plain_response(http::status::method_not_allowed, version,
                                  "Этот сервер отвечает только на GET и HEAD.\n");
        response.set(http::field::allow, "GET, HEAD");
    } else if (const PageAsset* asset = assets.find(request.target()); !asset) {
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
    response.set(http::field::server, "tutor-web");
    response.set(kPolicyHeader, content_security_policy(nonce));
    response.set("X-Content-Type-Options", "nosniff");
    response.set("Referrer-Policy", "no-referrer");
    response.set(http::field::cache_control, "no-cache");
    response.keep_alive(request.keep_alive());
    response.prepare_payload();
    if (request.method() == http::verb::head)
        response.body().clear();
    return response;
}

}  // namespace

Server::Server(net::io_context& io, ServerSettings settings)
    : io_(io),
      settings_(std::move(settings)),
      acceptor_(io),
      child_signals_(io, SIGCHLD),
      stop_signals_(io, SIGTERM, SIGINT, SIGHUP),
      cut_timer_(io),
      last_timer_(io) {}

Server::~Server() = default;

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
        error = "cannot listen on " + endpoint_text(endpoint) + ": " + ec.message();
        return false;
    }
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
        boost::system::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);  // keys and screens go out at once
        net::co_spawn(io_, serve_http(std::move(socket)), net::detached);
    }
}

net::awaitable<void> Server::serve_http(tcp::socket socket) {
    boost::system::error_code ec;
    auto peer = socket.remote_endpoint(ec);
    if (ec)
        co_return;
    beast::tcp_stream stream(std::move(socket));
    beast::flat_buffer buffer;
    for (;;) {
        stream.expires_after(kRequestTime);
        http::request_parser<http::empty_body> parser;
        parser.header_limit(8 * 1024);
        auto [read_error, size] = co_await http::async_read(stream, buffer, parser, kUse);
        if (read_error)
            break;  // gone, too slow, or not a request of HTTP
        http::request<http::empty_body> request = parser.release();
        auto [address, peer_ip] = client_address(peer, request["X-Real-IP"]);
        if (websocket::is_upgrade(request)) {
            std::string_view refusal;
            http::status status = http::status::ok;
            if (request.target() != kSessionTarget) {
                status = http::status::not_found;
                refusal = "Такой страницы нет.\n";
            } else if (!origin_matches_host(request[http::field::origin],
                                            request[http::field::host])) {
                // Only a page this server gave out may open a session.
                log_line(address, "refused: the WebSocket's Origin is not this server");
                status = http::status::forbidden;
                refusal = "Сеанс можно открыть только со страницы этого сервера.\n";
            } else if (stopping_) {
                status = http::status::service_unavailable;
                refusal = "Сервер останавливается.\n";
            }
            if (!refusal.empty()) {
                Response response = plain_response(status, request.version(), std::string(refusal));
                response.set(http::field::server, "tutor-web");
                response.set(kPolicyHeader, content_security_policy());
                response.keep_alive(false);
                response.prepare_payload();
                co_await http::async_write(stream, response, kUse);
                break;
            }
            stream.expires_never();
            std::uint64_t id = next_id_++;
            auto session =
                std::make_shared<Session>(*this, id, std::move(stream), address, peer_ip);
            sessions_.emplace(id, session);
            session->start(std::move(request));
            co_return;
        }
        Response response = respond(request, settings_.assets);
        auto [write_error, written] = co_await http::async_write(stream, response, kUse);
        if (write_error || !response.keep_alive())
            break;
    }
    stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

int Server::sessions_running_tutor() const {
    int running = 0;
    for (const auto& [id, session] : sessions_)
        running += session->runs_tutor() ? 1 : 0;
    return running;
}

void Server::child_started(pid_t pid, const std::shared_ptr<Session>& session) {
    children_[pid] = session;
}

void Server::session_finished(std::uint64_t id) {
    sessions_.erase(id);
    stop_if_done();
}

void Server::watch_signals() {
    child_signals_.async_wait([this](boost::system::error_code error, int) {
        if (error)
            return;
        reap_children();
        watch_signals();
    });
    stop_signals_.async_wait([this](boost::system::error_code error, int) {
        if (!error)
            stop();
    });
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
    cut_timer_.expires_after(kCutTime);
    cut_timer_.async_wait([this](boost::system::error_code error) {
        if (!error)
            for_each_session(&Session::cut);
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
    for (const auto& [id, session] : sessions_)
        sessions.push_back(session);
    for (const auto& session : sessions)
        (*session.*act)();
}

void Server::stop_if_done() {
    if (stopping_ && sessions_.empty())
        io_.stop();
}

}  // namespace web
