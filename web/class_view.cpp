/*
 * Turns the server's session list and the watcher's pictures into tiles, and tells the joined
 * pages to look again. The first page to join makes the watcher and starts the tick, which repeats
 * every kUpdateTime until it finds no page left. Each tick's update compares the sessions with the
 * tiles, and follow opens a watch on a session's tutor. What a watch sees reaches took by way of
 * the view's executor. Label changes and pictures are counted apart, so a page can see which is
 * new.
 */
#include "web/class_view.h"

#include <boost/asio/post.hpp>
#include <cstdio>
#include <set>

#include "web/session.h"

namespace web {

namespace net = boost::asio;

namespace {

// A watch that cannot be opened yet (tutor has not made its memory) is tried again soon, then
// ever less often: a run on a System V segment, say, never has one, and its tile no picture.
constexpr auto kFirstOpenWait = std::chrono::milliseconds(100);
constexpr auto kLastOpenWait = std::chrono::seconds(5);

std::string_view state_name(SessionState state) {
    switch (state) {
        case SessionState::Connected:
            return "connected";
        case SessionState::Kept:
            return "kept";
        case SessionState::Ended:
            return "left";
    }
    return "left";
}

// `text` as a JSON string; the names and programs are valid UTF-8 already.
void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    out += '"';
}

std::string picture_message(std::uint64_t number, const std::string& png) {
    std::string message(8, '\0');
    // For number 258 the shift is 8 at i = 6, giving 1, and 0 at i = 7, giving 2, after six zero
    // bytes.
    for (int i = 0; i < 8; ++i)
        message[static_cast<std::size_t>(i)] = static_cast<char>((number >> (56 - 8 * i)) & 0xFF);
    message += png;
    return message;
}

}  // namespace

ClassView::ClassView(const net::any_io_executor& executor,
                     std::function<std::vector<SessionSummary>()> sessions)
    : sessions_(std::move(sessions)), executor_(executor), timer_(executor) {}

void ClassView::join(const std::weak_ptr<Onlooker>& onlooker) {
    onlookers_.push_back(onlooker);
    if (!watcher_) {
        // Weak, since the view owns the watcher and so its callback: a shared pointer here would
        // keep both alive for good.
        std::weak_ptr<ClassView> view = weak_from_this();
        net::any_io_executor executor = executor_;
        watcher_ = std::make_unique<ScreenWatcher>([view, executor](Seen seen) {
            net::post(executor, [view, seen = std::move(seen)]() mutable {
                if (auto alive = view.lock())
                    alive->took(std::move(seen));
            });
        });
    }
    // Brought up to date before the new page looks. The page is then told in any case, as update
    // is silent when nothing changed.
    update(Clock::now());
    if (auto page = onlooker.lock())
        page->class_changed();
    if (!ticking_) {
        ticking_ = true;
        tick();
    }
}

void ClassView::show_large(std::uint64_t before, std::uint64_t now) {
    if (before == now || !watcher_)
        return;
    // Two pages on learner 7 make the count 2: the first to turn away leaves 1 and the close-up
    // stays, the second leaves 0 and ends it. Once tick has cleared large_, a late call counts
    // from nothing to -1, which the test catches too.
    if (before != 0 && --large_[before] <= 0) {
        large_.erase(before);
        watcher_->close_up(before, false);
    }
    if (now != 0 && ++large_[now] == 1)
        watcher_->close_up(now, true);
}

void ClassView::tick() {
    std::erase_if(onlookers_, [](const auto& onlooker) { return onlooker.expired(); });
    if (onlookers_.empty()) {
        // Nobody looks: no glance, no watch kept open.
        ticking_ = false;
        watcher_->forget_all();
        // With each watched_pid back at -1, follow opens the watches again when the next page
        // joins.
        large_.clear();
        for (auto& [number, tile] : tiles_)
            tile.watched_pid = -1;
        return;
    }
    update(Clock::now());
    timer_.expires_after(kUpdateTime);
    timer_.async_wait([view = weak_from_this()](boost::system::error_code error) {
        if (auto alive = view.lock(); alive && !error)
            alive->tick();
    });
}

void ClassView::update(Clock::time_point now) {
    bool changed = false;
    std::set<std::uint64_t> running;
    for (const SessionSummary& session : sessions_()) {
        running.insert(session.number);
        auto [it, added] = tiles_.try_emplace(session.number);
        Tile& tile = it->second;
        std::uint64_t before = tile.changes;
        if (added) {
            tile.number = session.number;
            tile.changes = 1;
        }
        follow(tile, session, now);
        changed |= tile.changes != before;
    }
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        Tile& tile = it->second;
        // left_at is set only on the way into "left", so kLeftFor runs from then and not from the
        // latest update.
        if (!running.contains(tile.number) && tile.state != "left") {
            tile.state = "left";
            tile.left_at = now;
            ++tile.changes;
            changed = true;
        }
        if (tile.state == "left" && tile.watched_pid > 0 && watcher_) {
            watcher_->forget(tile.number);
            tile.watched_pid = -1;
        }
        if (tile.state == "left" && now - tile.left_at >= kLeftFor) {
            it = tiles_.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (changed)
        tell_onlookers();
}

void ClassView::follow(Tile& tile, const SessionSummary& session, Clock::time_point now) {
    std::string_view state = state_name(session.state);
    if (tile.state != state || tile.name != session.name) {
        if (state == "left" && tile.state != "left")
            tile.left_at = now;
        tile.state = std::string(state);
        tile.name = session.name;
        ++tile.changes;
    }
    tile.last_key = session.last_key;
    // With a key counted at 10.0 s, one struck at 10.25 waits for the first update from 11.0 on,
    // which counts the newest key by then. The last key of a burst is not lost, since the two
    // times differ until it is counted.
    if (tile.key_counted != tile.last_key && now - tile.key_counted_at >= kKeyTold) {
        tile.key_counted = tile.last_key;
        tile.key_counted_at = now;
        ++tile.changes;
    }
    if (session.tutor_pid > 0 && tile.watched_pid != session.tutor_pid && now >= tile.next_open)
        open_watch(tile, session.tutor_pid, now);
}

// The pid is a child of this server not yet reaped (the server reaps on this same loop), so
// it is the session's tutor and no other process.
void ClassView::open_watch(Tile& tile, pid_t pid, Clock::time_point now) {
    if (!watcher_)
        return;
    console::OpenedWatch opened = console::RunWatch::open(pid);
    if (!opened.watch) {
        // From zero the wait goes 100, 200, 400 ms and so on to 3200, then stays at 5 s, as 6400
        // is cut down. The try itself comes with the first update after that.
        tile.open_wait =
            std::clamp<Clock::duration>(tile.open_wait * 2, kFirstOpenWait, kLastOpenWait);
        tile.next_open = now + tile.open_wait;
        return;
    }
    tile.watched_pid = pid;
    tile.open_wait = {};
    watcher_->watch(tile.number, std::move(*opened.watch));
    // The learner may have been chosen while no watch was open, so the close-up is asked for
    // again.
    if (large_.contains(tile.number))
        watcher_->close_up(tile.number, true);
}

void ClassView::took(Seen seen) {
    auto it = tiles_.find(seen.number);
    if (it == tiles_.end() || it->second.state == "left")
        return;  // gone meanwhile
    Tile& tile = it->second;
    if (tile.program != seen.program) {
        tile.program = std::move(seen.program);
        ++tile.changes;
    }
    if (seen.png) {
        // A new string each time: a page still sending the last picture keeps that one whole.
        tile.picture = std::make_shared<const std::string>(picture_message(tile.number, *seen.png));
        ++tile.pictures;
    }
    tell_onlookers();
}

void ClassView::tell_onlookers() {
    // On copies: a page may go while it is told.
    std::vector<std::shared_ptr<Onlooker>> pages;
    for (const auto& onlooker : onlookers_) {
        if (auto page = onlooker.lock())
            pages.push_back(std::move(page));
    }
    for (const auto& page : pages)
        page->class_changed();
}

std::string learner_message(const Tile& tile, std::chrono::steady_clock::time_point now) {
    // A key 1.5 s before `now` gives "idle":1500; one later than `now` gives 0 below, not a
    // negative time.
    auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - tile.last_key);
    std::string message = "learner {\"number\":" + std::to_string(tile.number) + ",\"name\":";
    append_json_string(message, tile.name);
    message += ",\"state\":";
    append_json_string(message, tile.state);
    message += ",\"program\":";
    append_json_string(message, tile.program);
    message += ",\"idle\":" + std::to_string(std::max<long long>(0, idle.count())) + "}";
    return message;
}

}  // namespace web
