// The roll of the class as the teacher's page shows it, following the server's sessions: a
// tile for each, its state and name, the last key told no more than once a second, a learner
// who left greyed for a minute and then gone, one who came back on the same tile.
#include "web/class_view.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <memory>
#include <string>
#include <vector>

#include "web/session.h"

namespace {

using namespace web;
using namespace std::chrono_literals;
using Clock = ClassView::Clock;

struct Roll {
    boost::asio::io_context io;
    std::vector<SessionSummary> sessions;
    std::shared_ptr<ClassView> view =
        std::make_shared<ClassView>(io.get_executor(), [this] { return sessions; });

    // The tiles' states, by number.
    std::string states() const {
        std::string shown;
        for (const auto& [number, tile] : view->tiles())
            shown += std::to_string(number) + ":" + tile.name + ":" + tile.state + " ";
        return shown;
    }
};

TEST(ClassView, FollowsTheSessionsAndKeepsALeaverForAMinute) {
    Roll roll;
    const Clock::time_point start = Clock::now();
    roll.sessions = {{1, SessionState::Connected, start, -1, "10.0.0.7", "Аня"},
                     {2, SessionState::Connected, start, -1, "10.0.0.7", "Борис"}};
    roll.view->update(start);
    EXPECT_EQ(roll.states(), "1:Аня:connected 2:Борис:connected ");

    // Борис's tab drops, then comes back: the same tile throughout.
    roll.sessions[1].state = SessionState::Kept;
    roll.view->update(start + 1s);
    EXPECT_EQ(roll.states(), "1:Аня:connected 2:Борис:kept ");
    const Tile* boris = &roll.view->tiles().at(2);
    roll.sessions[1].state = SessionState::Connected;
    roll.view->update(start + 2s);
    EXPECT_EQ(&roll.view->tiles().at(2), boris);
    EXPECT_EQ(roll.states(), "1:Аня:connected 2:Борис:connected ");

    // Аня leaves: greyed for a minute from then, then gone.
    roll.sessions.erase(roll.sessions.begin());
    roll.view->update(start + 3s);
    EXPECT_EQ(roll.states(), "1:Аня:left 2:Борис:connected ");
    roll.view->update(start + 3s + ClassView::kLeftFor - 1ms);
    EXPECT_EQ(roll.states(), "1:Аня:left 2:Борис:connected ");
    roll.view->update(start + 3s + ClassView::kLeftFor);
    EXPECT_EQ(roll.states(), "2:Борис:connected ");
}

TEST(ClassView, AKeyIsToldAtMostOnceASecond) {
    Roll roll;
    const Clock::time_point start = Clock::now();
    roll.sessions = {{1, SessionState::Connected, start, -1, "10.0.0.7", ""}};
    roll.view->update(start);
    const std::uint64_t first = roll.view->tiles().at(1).changes;
    // Keys every 100 ms for two seconds: the label changes two or three times, not twenty.
    for (int i = 1; i <= 20; ++i) {
        roll.sessions[0].last_key = start + i * 100ms;
        roll.view->update(start + i * 100ms);
    }
    const std::uint64_t told = roll.view->tiles().at(1).changes - first;
    EXPECT_GE(told, 2U);
    EXPECT_LE(told, 3U);
    EXPECT_EQ(roll.view->tiles().at(1).last_key, start + 2s);
}

}  // namespace
