// The class as its teacher sees it: a tile per learner, with the learner's name, where its tab
// stands, the program drawing, the time of the last key, and the latest picture of its
// screen. The roll follows the server's sessions (`update`, every few hundred milliseconds
// while a teacher's page is open, and never otherwise); the pictures come from the watcher's
// thread (`took`). A learner who left keeps a greyed tile for a minute; a session resumed is
// the same tile.
//
// Teachers' pages (`Onlooker`) are told when anything changed, and each sends what is new to
// its page at its own pace: nothing here waits for any of them.
#pragma once

#include <sys/types.h>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "web/screen_watcher.h"
#include "web/server.h"

namespace web {

// Someone who shows the class: told whenever the view changed.
class Onlooker {
  public:
    virtual void class_changed() = 0;

  protected:
    ~Onlooker() = default;
};

struct Tile {
    using Clock = std::chrono::steady_clock;
    std::uint64_t number = 0;
    std::string name;
    std::string state;  // "connected", "kept", "left"
    std::string program;
    Clock::time_point last_key{};
    std::uint64_t changes = 0;  // counts changes of the above, as a page shows them
    // The picture as it is sent: the number, 8 bytes, most significant first, then the PNG.
    std::shared_ptr<const std::string> picture;
    std::uint64_t pictures = 0;  // counts pictures

    // The roll's own.
    Clock::time_point key_counted{};  // the last key as `changes` last counted it
    Clock::time_point key_counted_at{};
    Clock::time_point left_at{};
    pid_t watched_pid = -1;  // the tutor whose memory the watcher reads
    Clock::time_point next_open{};
    Clock::duration open_wait{};
};

class ClassView : public std::enable_shared_from_this<ClassView> {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kUpdateTime = std::chrono::milliseconds(250);
    static constexpr auto kLeftFor = std::chrono::minutes(1);
    // A key changes the label at most this often.
    static constexpr auto kKeyTold = std::chrono::seconds(1);

    // `sessions` lists the server's sessions now.
    ClassView(const boost::asio::any_io_executor& executor,
              std::function<std::vector<SessionSummary>()> sessions);

    // A teacher's page begins to show the class; it is forgotten once it has gone.
    void join(const std::weak_ptr<Onlooker>& onlooker);
    // A page shows learner `now` large instead of `before` (0: none).
    void show_large(std::uint64_t before, std::uint64_t now);

    const std::map<std::uint64_t, Tile>& tiles() const { return tiles_; }

    // Follows the sessions as they are at `now`.
    void update(Clock::time_point now);
    // What the watcher saw.
    void took(Seen seen);

  private:
    void tick();
    void follow(Tile& tile, const SessionSummary& session, Clock::time_point now);
    void open_watch(Tile& tile, pid_t pid, Clock::time_point now);
    void tell_onlookers();

    std::function<std::vector<SessionSummary>()> sessions_;
    boost::asio::any_io_executor executor_;
    boost::asio::steady_timer timer_;
    std::map<std::uint64_t, Tile> tiles_;
    std::map<std::uint64_t, int> large_;  // how many pages show each learner large
    std::vector<std::weak_ptr<Onlooker>> onlookers_;
    std::unique_ptr<ScreenWatcher> watcher_;  // made with the first teacher's page
    bool ticking_ = false;
};

// "learner JSON" for `tile` at `now` (see protocol.h).
std::string learner_message(const Tile& tile, std::chrono::steady_clock::time_point now);

}  // namespace web
