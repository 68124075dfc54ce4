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

// A code (the class's, the teacher's): the first line of the file, without its line end.
// Nothing when the file cannot be read or the line is empty; `error` then says why.
std::optional<std::string> read_access_code(const std::string& path, std::string& error);

// Compares a typed code with the expected one in a time that does not depend on where they
// differ.
bool codes_match(std::string_view expected, std::string_view given);

// How many codes one address may try: a few at once, then one every kSpacing (a guesser gets a
// few a minute). Only a wrong code uses its try up: a right one gives it back, so a class that
// types its code at once from one school's address (its NAT) goes in at once, however many.
class CodeTries {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kAtOnce = 5;
    static constexpr std::chrono::seconds kSpacing{6};
    static constexpr std::size_t kAddresses = 4096;  // forgotten soonest first beyond this

    // Takes one of the address's tries, if it has one now.
    bool take(const std::string& address, Clock::time_point now);
    // Gives a try back: its code was right, or never compared.
    void give_back(const std::string& address);
    // When the address has a try again: `now` if it has one.
    Clock::time_point next_try(const std::string& address, Clock::time_point now) const;

  private:
    // The address's tries are all back by then; each taken adds kSpacing (a generic cell rate).
    std::map<std::string, Clock::time_point> all_back_;
};

}  // namespace web
