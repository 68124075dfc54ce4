// tutor-web's server: the page over HTTP, the sessions and the WebSockets attached to them,
// the limits on connections and sessions, the children's ends, SIGHUP to read the class's
// code again, and a clean stop on SIGTERM.
#pragma once

#include <sys/types.h>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "web/access.h"
#include "web/code_gate.h"
#include "web/options.h"
#include "web/page_assets.h"

namespace web {

class Session;
class Server;
class ClassView;
class TeacherConnection;
enum class SessionState;

struct ServerSettings {
    Options options;
    std::string tutor_path;                   // the tutor beside this program
    std::optional<std::string> access_code;   // none: no code is asked
    std::optional<std::string> teacher_code;  // none: there is no teacher's page
    PageAssets assets;
};

// The teacher's message to the class: its number counts the messages sent.
struct ClassNote {
    std::uint64_t number = 0;  // 0: none was ever sent
    std::string text;          // "": taken away
};

// How many connections are open, in all and from each address.
struct ConnectionCount {
    int total = 0;
    std::map<std::string, int> from;
};

// One place among the server's connections, given back when the connection ends (which may
// be after the server itself, as the io_context drops what is left of its work).
class ConnectionSlot {
  public:
    ConnectionSlot() = default;
    ConnectionSlot(std::shared_ptr<ConnectionCount> count, std::string ip);
    ConnectionSlot(ConnectionSlot&& other) noexcept = default;
    ConnectionSlot& operator=(ConnectionSlot&& other) noexcept = default;
    ConnectionSlot(const ConnectionSlot&) = delete;
    ConnectionSlot& operator=(const ConnectionSlot&) = delete;
    ~ConnectionSlot();

  private:
    std::shared_ptr<ConnectionCount> count_;
    std::string ip_;
};

// A session as whoever looks after the class sees it.
struct SessionSummary {
    std::uint64_t number = 0;  // stable for the session's life, never used again
    SessionState state{};
    std::chrono::steady_clock::time_point last_key{};  // or its start, before any key
    pid_t tutor_pid = -1;  // while tutor runs: its shared screen is reached through it
    std::string ip;
    std::string name;  // as the learner gave it; never logged
};

class Server {
  public:
    // How long a session's processes have after the hang-up before they are killed.
    static constexpr auto kHangUpGrace = std::chrono::seconds(3);
    // Teachers' pages open at once; tokens of pages let in that are kept.
    static constexpr int kMaxTeachers = 8;
    static constexpr std::size_t kTeacherTokens = 16;

    Server(boost::asio::io_context& io, ServerSettings settings);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Opens the listening socket; false with `error` when it cannot.
    bool listen(std::string& error);
    // The address as bound, with the port the system chose for port 0.
    boost::asio::ip::tcp::endpoint local_endpoint() const;
    // Starts accepting and watching signals; io.run() then runs the server until SIGTERM.
    void start();

    // Every session, as it stands now.
    std::vector<SessionSummary> sessions() const;

    // For connections and sessions.
    const ServerSettings& settings() const { return settings_; }
    const std::optional<std::string>& access_code() const { return access_code_; }
    CodeGate& class_gate() { return class_gate_; }
    bool stopping() const { return stopping_; }
    int sessions_running_tutor() const;
    int sessions_from(const std::string& ip) const;
    std::shared_ptr<Session> create_session(const ClientAddress& address, std::string name);
    std::shared_ptr<Session> find_session(std::uint64_t number) const;
    void child_started(pid_t pid, const std::shared_ptr<Session>& session);
    void session_finished(std::uint64_t number);

    // The class's message, and a new one from the teacher, told to every tab and teacher's page.
    const ClassNote& class_note() const { return class_note_; }
    void set_class_message(const std::string& text);

    // For teachers' pages.
    const std::optional<std::string>& teacher_code() const { return teacher_code_; }
    CodeGate& teacher_gate() { return teacher_gate_; }
    // A token for a page just let in, which it presents to come back; the oldest kept go first.
    std::string new_teacher_token();
    bool teacher_token_valid(std::string_view token) const;
    const std::shared_ptr<ClassView>& class_view() const { return class_view_; }
    void teacher_joined(const std::shared_ptr<TeacherConnection>& teacher);
    void teacher_left(const TeacherConnection& teacher);
    int teachers_connected();

  private:
    boost::asio::awaitable<void> accept_loop();
    bool may_connect(const std::string& ip);
    boost::asio::awaitable<void> serve_http(boost::asio::ip::tcp::socket socket,
                                            ConnectionSlot slot);
    void watch_signals();
    // Does `act` each time one of `signals` comes.
    void watch(boost::asio::signal_set& signals, void (Server::*act)());
    void read_again();
    void reap_children();
    void stop();
    void for_each_session(void (Session::*act)());
    void for_each_teacher(void (TeacherConnection::*act)());
    void stop_if_done();
    void start_connection(
        boost::beast::tcp_stream stream, ConnectionSlot slot,
        const boost::asio::ip::tcp::endpoint& peer,
        boost::beast::http::request_parser<boost::beast::http::empty_body>& parser);

    boost::asio::io_context& io_;
    ServerSettings settings_;
    std::optional<std::string> access_code_;
    std::optional<std::string> teacher_code_;
    AllowedOrigins origins_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::signal_set child_signals_;
    boost::asio::signal_set stop_signals_;
    boost::asio::signal_set hang_up_signals_;
    boost::asio::steady_timer cut_timer_;
    boost::asio::steady_timer last_timer_;
    CodeGate class_gate_;
    CodeGate teacher_gate_;
    std::vector<std::string> teacher_tokens_;
    std::shared_ptr<ClassView> class_view_;  // only with a teacher's code
    std::vector<std::weak_ptr<TeacherConnection>> teachers_;
    ClassNote class_note_;
    std::map<std::uint64_t, std::shared_ptr<Session>> sessions_;
    std::map<pid_t, std::weak_ptr<Session>> children_;
    std::shared_ptr<ConnectionCount> connections_ = std::make_shared<ConnectionCount>();
    int max_connections_ = 0;      // what the open-files limit leaves room for
    int refused_connections_ = 0;  // since the last line about them in the log
    std::chrono::steady_clock::time_point refusals_logged_{};
    std::uint64_t next_number_ = 1;
    bool stopping_ = false;
};

}  // namespace web
