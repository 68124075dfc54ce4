// The learners' screens looked at for the teacher's page, on a thread of their own: a picture
// takes a few milliseconds (most of it the PNG's deflate), which the server's loop, echoing
// every learner's keys, cannot spare. The thread owns the watches it is given (the console's
// read-only face, console/watch): it glances at each in its turn, and takes a picture only of
// a screen that changed, and no sooner than its pace allows: a learner shown large is looked
// at often, the others about once a second.
//
// The server's loop gives and takes watches and paces; the thread reports what it saw through
// `report`, called on the thread (the server posts it to its loop). Nothing here touches the
// server or its sessions.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "console/watch/run_watch.h"

namespace web {

// What the watcher saw of a learner's run: the program drawing, and the screen's picture when
// it changed.
struct Seen {
    std::uint64_t number = 0;
    std::string program;
    std::optional<std::string> png;
};

class ScreenWatcher {
  public:
    using Clock = std::chrono::steady_clock;
    // A learner shown large: glanced at this often, pictured at every change.
    static constexpr auto kCloseUpGlance = std::chrono::milliseconds(40);
    // The others: glanced at this often, pictured no more often than the spacing.
    static constexpr auto kTileGlance = std::chrono::milliseconds(250);
    static constexpr auto kTileSpacing = std::chrono::milliseconds(700);

    explicit ScreenWatcher(std::function<void(Seen)> report);
    ~ScreenWatcher();
    ScreenWatcher(const ScreenWatcher&) = delete;
    ScreenWatcher& operator=(const ScreenWatcher&) = delete;

    // The thread takes `watch` for learner `number`; its first glance is at once.
    void watch(std::uint64_t number, console::RunWatch watch);
    void forget(std::uint64_t number);
    void forget_all();
    // Whether learner `number` is shown large on some teacher's page.
    void close_up(std::uint64_t number, bool large);

  private:
    struct Give {
        std::uint64_t number;
        std::shared_ptr<console::RunWatch> watch;  // a shared pointer: the variant copies
    };
    struct Forget {
        std::uint64_t number;  // 0: every one
    };
    struct CloseUp {
        std::uint64_t number;
        bool large;
    };
    using Command = std::variant<Give, Forget, CloseUp>;
    struct Watched {
        std::shared_ptr<console::RunWatch> watch;
        bool large = false;
        Clock::time_point next{};      // the next glance
        Clock::time_point pictured{};  // the last picture
        std::string program;
    };

    void tell(Command command);
    void run();
    void take(const Command& command);
    // Glances at every watch due; the time the next is due.
    Clock::time_point look(Clock::time_point now);
    void look_at(std::uint64_t number, Watched& watched, Clock::time_point now);

    std::function<void(Seen)> report_;
    std::mutex mutex_;  // over commands_ and stopping_ only: no picture is taken under it
    std::condition_variable wake_;
    std::vector<Command> commands_;
    bool stopping_ = false;
    std::map<std::uint64_t, Watched> watched_;  // the thread's own
    std::thread thread_;
};

}  // namespace web
