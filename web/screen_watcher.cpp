/*
 * Runs one thread that looks at learners' screens and reports new pictures and program names. The
 * public methods only queue commands under the mutex and wake the thread, which applies them in
 * order, glances at the watches that are due and sleeps until the next one. The map of watches is
 * touched by that thread alone and needs no lock.
 */
#include "web/screen_watcher.h"

#include <algorithm>
#include <utility>

namespace web {

// `thread_` is declared last, so the other members are ready before `run` starts using them.
ScreenWatcher::ScreenWatcher(std::function<void(Seen)> report)
    : report_(std::move(report)), thread_([this] { run(); }) {}

ScreenWatcher::~ScreenWatcher() {
    {
        // Set under the lock so that the thread cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void ScreenWatcher::watch(std::uint64_t number, console::RunWatch watch) {
    tell(Give{number, std::make_shared<console::RunWatch>(std::move(watch))});
}

void ScreenWatcher::forget(std::uint64_t number) {
    tell(Forget{number});
}

void ScreenWatcher::forget_all() {
    // 0 stands for all, so no learner may have that number.
    tell(Forget{0});
}

void ScreenWatcher::close_up(std::uint64_t number, bool large) {
    tell(CloseUp{number, large});
}

void ScreenWatcher::tell(Command command) {
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(std::move(command));
    }
    wake_.notify_one();
}

void ScreenWatcher::run() {
    std::vector<Command> commands;
    Clock::time_point next = Clock::time_point::max();
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            auto woken = [this] { return stopping_ || !commands_.empty(); };
            // `max` means no watch is due, so only a command or the stop ends the wait.
            if (next == Clock::time_point::max())
                wake_.wait(lock, woken);
            else
                wake_.wait_until(lock, next, woken);
            if (stopping_)
                return;
            // Taking the whole batch at once frees the lock before any picture is taken, so
            // callers of `tell` are not held up.
            commands.swap(commands_);
        }
        for (const Command& command : commands)
            take(command);
        commands.clear();
        next = look(Clock::now());
    }
}

void ScreenWatcher::take(const Command& command) {
    if (const auto* give = std::get_if<Give>(&command)) {
        Watched& watched = watched_[give->number];
        // The pace is kept because `close_up` may come before the watch; the zero times make the
        // first glance due at once.
        bool large = watched.large;
        watched = Watched{give->watch, large, {}, {}, {}};
    } else if (const auto* forget = std::get_if<Forget>(&command)) {
        if (forget->number == 0)
            watched_.clear();
        else
            watched_.erase(forget->number);
    } else if (const auto* close_up = std::get_if<CloseUp>(&command)) {
        Watched& watched = watched_[close_up->number];
        watched.large = close_up->large;
        if (close_up->large)
            watched.next = {};  // looked at again at once
    }
}

ScreenWatcher::Clock::time_point ScreenWatcher::look(Clock::time_point now) {
    Clock::time_point next = Clock::time_point::max();
    for (auto& [number, watched] : watched_) {
        if (!watched.watch)
            continue;  // paced before its watch came
        if (watched.next <= now) {
            look_at(number, watched, now);
            // A picture takes time, so the next watches are judged by a fresh clock.
            now = Clock::now();
        }
        next = std::min(next, watched.next);
    }
    return next;
}

void ScreenWatcher::look_at(std::uint64_t number, Watched& watched, Clock::time_point now) {
    console::RunWatch& watch = *watched.watch;
    std::string program = watch.program();
    Seen seen{number, program, std::nullopt};
    // A tile's picture waits out its spacing before the glance, which costs a digest once the
    // run has shown its screen again.
    Clock::time_point allowed = watched.large ? now : watched.pictured + kTileSpacing;
    if (allowed <= now && watch.changed()) {
        if (auto picture = watch.picture()) {
            seen.png = std::move(picture->png);
            seen.program = picture->program;
            watched.pictured = now;
        }
    }
    Clock::time_point glance = now + (watched.large ? kCloseUpGlance : kTileGlance);
    // A tile pictured at 0 ms is glanced at by 250 ms, when no picture is allowed yet; its next
    // glance is then at 700 ms, not 500.
    watched.next = std::max(glance, allowed);
    if (seen.png || seen.program != watched.program) {
        watched.program = seen.program;
        // Called without the mutex held, so the report may itself queue commands.
        report_(std::move(seen));
    }
}

}  // namespace web
