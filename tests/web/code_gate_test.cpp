// Codes waiting their turn at an address: in the order they came, the next going at once when
// a right code gives its try back, and refused once they have waited too long.
#include "web/code_gate.h"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace web;
using namespace std::chrono_literals;
namespace net = boost::asio;
using Answers = std::vector<std::string>;

// A code from `address` that waits its turn: `answered` gets `name` once it has one (then a
// right code gives its try back), or `name` and "!" when it is refused.
net::awaitable<void> try_code(CodeGate& gate, std::string address, std::string name, bool right,
                              Answers& answered) {
    bool turn = co_await gate.turn(address);
    answered.push_back(turn ? name : name + "!");
    if (turn && right)
        gate.give_back(address);
}

TEST(CodeGate, InTheOrderTheyCameTheRightOnesGivingTheirTurnOn) {
    net::io_context io;
    CodeGate gate(io.get_executor(), 300ms);
    Answers answered;
    auto code = [&](const char* address, const char* name, bool right) {
        net::co_spawn(io, try_code(gate, address, name, right, answered), net::detached);
    };
    // Typos use the address's tries up: the codes after them wait, another address does not.
    for (int i = 0; i < CodeTries::kAtOnce; ++i)
        code("school", "typo", false);
    code("school", "right 1", true);
    code("school", "right 2", true);
    code("school", "wrong", false);
    code("school", "right 3", true);
    code("elsewhere", "other", false);
    io.run_for(50ms);
    EXPECT_EQ(answered, Answers({"typo", "typo", "typo", "typo", "typo", "other"}));
    // A try given back: the first waiting goes, and each right one hands it to the next.
    answered.clear();
    gate.give_back("school");
    io.run_for(50ms);
    EXPECT_EQ(answered, Answers({"right 1", "right 2", "wrong"}));
    // The last has no try left within its longest wait: refused, never compared.
    io.run_for(500ms);
    EXPECT_EQ(answered, Answers({"right 1", "right 2", "wrong", "right 3!"}));
}

// A code answered, in its turn, against `expected` (kept in the coroutine's frame meanwhile).
net::awaitable<void> answer_code(CodeGate& gate, std::optional<std::string> expected,
                                 std::string code, bool gone, std::vector<CodeAnswer>& answers) {
    answers.push_back(
        co_await gate.answer("school", expected, std::move(code), [gone] { return gone; }));
}

TEST(CodeGate, AnswersOnlyWrongCodesUsingTriesUp) {
    net::io_context io;
    CodeGate gate(io.get_executor(), 100ms);
    const std::optional<std::string> expected = "7б-класс";
    std::vector<CodeAnswer> answers;
    auto answer = [&](const std::optional<std::string>& against, const char* code, bool gone) {
        net::co_spawn(io, answer_code(gate, against, code, gone, answers), net::detached);
        io.restart();
        io.run_for(20ms);
    };
    // Right codes, and codes whose connection went, any number of them: no try used up.
    for (int i = 0; i < 3 * CodeTries::kAtOnce; ++i) {
        answer(expected, "7б-класс", false);
        answer(expected, "typo", true);
    }
    // Then the wrong ones use the tries up (no code at all is never right), and the next
    // waits its turn beyond its longest wait.
    for (int i = 0; i < CodeTries::kAtOnce; ++i)
        answer(i % 2 ? std::nullopt : expected, "typo", false);
    answer(expected, "7б-класс", false);
    io.restart();
    io.run_for(200ms);
    std::vector<CodeAnswer> wanted;
    for (int i = 0; i < 3 * CodeTries::kAtOnce; ++i)
        wanted.insert(wanted.end(), {CodeAnswer::Right, CodeAnswer::Gone});
    wanted.insert(wanted.end(), CodeTries::kAtOnce, CodeAnswer::Wrong);
    wanted.push_back(CodeAnswer::TooOften);
    EXPECT_EQ(answers, wanted);
}

}  // namespace
