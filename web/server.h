// tutor-web's server: the page over HTTP, a session per WebSocket, the children's ends, and
// a clean stop on SIGTERM.
#pragma once

#include <sys/types.h>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "web/access.h"
#include "web/options.h"
#include "web/page_assets.h"

namespace web {

class Session;

struct ServerSettings {
    Options options;
    std::string tutor_path;                  // the tutor beside this program
    std::optional<std::string> access_code;  // none: no code is asked
    PageAssets assets;
};

class Server {
  public:
    // How long a session's processes have after the hang-up before they are killed.
    static constexpr auto kHangUpGrace = std::chrono::seconds(3);

    Server(boost::asio::io_context& io, ServerSettings settings);
    ~Server();

    // Opens the listening socket; false with `error` when it cannot.
    bool listen(std::string& error);
    // The address as bound, with the port the system chose for port 0.
    boost::asio::ip::tcp::endpoint local_endpoint() const;
    // Starts accepting and watching signals; io.run() then runs the server until SIGTERM.
    void start();

    // For sessions.
    const ServerSettings& settings() const { return settings_; }
    WrongCodeLimiter& wrong_codes() { return wrong_codes_; }
    bool stopping() const { return stopping_; }
    int sessions_running_tutor() const;
    void child_started(pid_t pid, const std::shared_ptr<Session>& session);
    void session_finished(std::uint64_t id);

  private:
    boost::asio::awaitable<void> accept_loop();
    boost::asio::awaitable<void> serve_http(boost::asio::ip::tcp::socket socket);
    void watch_signals();
    void reap_children();
    void stop();
    void for_each_session(void (Session::*act)());
    void stop_if_done();

    boost::asio::io_context& io_;
    ServerSettings settings_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::signal_set child_signals_;
    boost::asio::signal_set stop_signals_;
    boost::asio::steady_timer cut_timer_;
    boost::asio::steady_timer last_timer_;
    WrongCodeLimiter wrong_codes_;
    std::map<std::uint64_t, std::shared_ptr<Session>> sessions_;
    std::map<pid_t, std::weak_ptr<Session>> children_;
    std::uint64_t next_id_ = 1;
    bool stopping_ = false;
};

}  // namespace web
