// Where a typed code waits its turn to be compared: the tries an address has (CodeTries), and
// the codes waiting for one in the order they came. A code is compared only in its turn, right
// or wrong, so its answer says nothing until then; a right one gives its try back, and the
// next code waiting goes at once.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "web/access.h"

namespace web {

// What a page is told of a code refused.
inline constexpr const char* kCodeWrongText = "Код не подошёл.";
inline constexpr const char* kTooOftenText =
    "Слишком много попыток ввести код. Подождите минуту и попробуйте снова.";

// What became of a typed code.
enum class CodeAnswer {
    Right,
    Wrong,
    TooOften,  // it waited too long for its turn: never compared
    Gone,      // its connection went while it waited
};

class CodeGate {
  public:
    // A code that has waited this long without its turn is refused, never compared.
    static constexpr std::chrono::seconds kLongestWait{20};

    explicit CodeGate(boost::asio::any_io_executor executor,
                      std::chrono::milliseconds longest_wait = kLongestWait)
        : executor_(std::move(executor)), longest_wait_(longest_wait) {}

    // Waits for a turn to compare a code from `address`: true once it has one (the try is
    // taken), false when it has waited too long.
    boost::asio::awaitable<bool> turn(const std::string& address);
    // The code compared in its turn was right (or was not compared after all): its try comes
    // back for the next.
    void give_back(const std::string& address);

    // `code` from `address` in its turn, compared with `expected` as it is then (the server's
    // own, which SIGHUP may change meanwhile, and which outlives the wait); `gone` says whether
    // the code's connection has gone.
    boost::asio::awaitable<CodeAnswer> answer(const std::string& address,
                                              const std::optional<std::string>& expected,
                                              std::string code, std::function<bool()> gone);

  private:
    using Clock = CodeTries::Clock;
    struct Waiting {
        explicit Waiting(const boost::asio::any_io_executor& executor) : timer(executor) {}
        boost::asio::steady_timer timer;  // cancelled to look again
    };
    using Queue = std::deque<std::shared_ptr<Waiting>>;
    void leave(const std::string& address, const std::shared_ptr<Waiting>& waiting);

    boost::asio::any_io_executor executor_;
    std::chrono::milliseconds longest_wait_;
    CodeTries tries_;
    std::map<std::string, Queue> waiting_;
};

}  // namespace web
