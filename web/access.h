// Who may open a session: a page served by this server under one of its own names (Host and
// Origin), with an access code a tab that knows the class's code, and the learner's address as
// the peer or a proxy it trusts names it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace web {

// The origins the page may come from: this machine's own names and addresses at the port it
// listens on (over http), and those given on the command line.
class AllowedOrigins {
  public:
    AllowedOrigins() = default;
    // `hosts`: host names and addresses of this machine (IPv6 in brackets); `extra`: normalized
    // origins.
    AllowedOrigins(const std::vector<std::string>& hosts, std::uint16_t port,
                   const std::vector<std::string>& extra);

    // Whether a request's Host header names one of them.
    bool allows_host(std::string_view host) const;
    // Whether a WebSocket handshake's Origin is one of them and names the Host it was sent to.
    bool allows(std::string_view origin, std::string_view host) const;

  private:
    std::set<std::string> origins_;
};

// The learner behind a connection: its address and port (or the proxy's) for the log, and the
// address alone for the limits.
struct ClientAddress {
    std::string text;  // "10.0.0.7:51234", or "10.0.0.7 via 127.0.0.1:51234" through a proxy
    std::string ip;    // "10.0.0.7"
};

// `peer` is the connection's address and port; a peer named in `trusted_proxies` names the
// learner in X-Real-IP, or else in the last address of X-Forwarded-For. Anyone else is taken
// as the learner.
ClientAddress client_address(const std::string& peer_ip, std::uint16_t peer_port,
                             std::string_view real_ip, std::string_view forwarded_for,
                             const std::vector<std::string>& trusted_proxies);

// The class's code: the first line of the file, without its line end. Nothing when the file
// cannot be read or the line is empty; `error` then says why.
std::optional<std::string> read_access_code(const std::string& path, std::string& error);

// Compares a typed code with the class's in a time that does not depend on where they differ.
bool codes_match(std::string_view expected, std::string_view given);

// How often a code may be tried from one address. A few tries go at once; after them, one try
// every kSpacing, each waiting its turn (a try is compared only when its turn comes, so a
// guesser gets a few a minute, and a learner who types the right code gets in after a few
// seconds whatever others at the address typed). An address the code has let in lately is
// not slowed: the code is known there, and its class may all be arriving at once.
class CodeTries {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kAtOnce = 5;
    static constexpr std::chrono::seconds kSpacing{6};
    static constexpr std::chrono::seconds kLongestWait{
        20};  // a try that would wait longer is refused
    static constexpr std::chrono::hours kKnownFor{1};
    static constexpr std::size_t kAddresses = 4096;  // forgotten soonest first beyond this

    // When a code from `address` may be compared: `now`, or a later turn; nothing when the
    // address has too many tries waiting already.
    std::optional<Clock::time_point> turn(const std::string& address, Clock::time_point now);
    // The code from `address` was right.
    void let_in(const std::string& address, Clock::time_point now);

  private:
    struct Record {
        Clock::time_point next{};         // when the address's next try is due, spacing kept
        Clock::time_point known_until{};  // not slowed until then
    };
    Record& record(const std::string& address, Clock::time_point now);

    std::map<std::string, Record> addresses_;
};

}  // namespace web
