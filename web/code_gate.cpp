/*
 * Lets the codes typed from one address take their tries in the order they came. A code that gets
 * no try at once joins its address's queue and sleeps on its own timer. Leaving the front of the
 * queue, or giving a try back, cancels the timer of the code now first, which wakes it to look
 * again.
 */
#include "web/code_gate.h"

#include <algorithm>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace web {

namespace net = boost::asio;

net::awaitable<bool> CodeGate::turn(const std::string& address) {
    Clock::time_point now = Clock::now();
    // A newcomer takes a try at once only when no code of its address waits, or it would overtake
    // them.
    if (!waiting_.contains(address) && tries_.take(address, now))
        co_return true;
    auto waiting = std::make_shared<Waiting>(executor_);
    waiting_[address].push_back(waiting);
    const Clock::time_point deadline = now + longest_wait_;
    for (;;) {
        now = Clock::now();
        // Only the first code waiting may take a try: the others come after it.
        bool first = waiting_[address].front() == waiting;
        if (first && tries_.take(address, now)) {
            leave(address, waiting);
            co_return true;
        }
        if (now >= deadline) {
            leave(address, waiting);
            co_return false;
        }
        // Run out or cancelled, the wait ends the same way, and the loop looks at the queue
        // afresh.
        waiting->timer.expires_at(first ? std::min(deadline, tries_.next_try(address, now))
                                        : deadline);
        co_await waiting->timer.async_wait(net::as_tuple(net::use_awaitable));
    }
}

net::awaitable<CodeAnswer> CodeGate::answer(const std::string& address,
                                            const std::optional<std::string>& expected,
                                            std::string code, std::function<bool()> gone) {
    if (!co_await turn(address))
        co_return CodeAnswer::TooOften;
    bool right = expected && codes_match(*expected, code);
    if (right || gone())
        give_back(address);  // a right code, or one never answered
    if (gone())
        co_return CodeAnswer::Gone;
    co_return right ? CodeAnswer::Right : CodeAnswer::Wrong;
}

void CodeGate::give_back(const std::string& address) {
    tries_.give_back(address);
    // A queue in the map is never empty, as leave erases it with its last code, so front() is
    // there.
    if (auto it = waiting_.find(address); it != waiting_.end())
        it->second.front()->timer.cancel();
}

// Out of the queue; the code after it, if first now, looks again.
void CodeGate::leave(const std::string& address, const std::shared_ptr<Waiting>& waiting) {
    Queue& queue = waiting_[address];
    bool was_first = queue.front() == waiting;
    std::erase(queue, waiting);
    if (queue.empty())
        waiting_.erase(address);
    else if (was_first)
        queue.front()->timer.cancel();
}

}  // namespace web
