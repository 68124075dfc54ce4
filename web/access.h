// Who may open a session: a page served by this server (its Origin), and with an access code,
// a tab that knows the class's code, from an address that has not guessed too often.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace web {

// Whether a WebSocket handshake's Origin names the host the page was served from: the Host
// header the browser sent, with http or https before it.
bool origin_matches_host(std::string_view origin, std::string_view host);

// The class's code: the first line of the file, without its line end. Nothing when the file
// cannot be read or the line is empty; `error` then says why.
std::optional<std::string> read_access_code(const std::string& path, std::string& error);

// Compares a typed code with the class's in a time that does not depend on where they differ.
bool codes_match(std::string_view expected, std::string_view given);

// Counts wrong codes per address over the last minute.
class WrongCodeLimiter {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kPerMinute = 5;
    static constexpr std::size_t kAddresses = 4096;  // forgotten oldest first beyond this

    // Whether a code from `address` may be tried now.
    bool may_try(const std::string& address, Clock::time_point now);
    void record_wrong(const std::string& address, Clock::time_point now);

  private:
    void forget_before(Clock::time_point limit);

    std::map<std::string, std::deque<Clock::time_point>> wrong_;
};

}  // namespace web
