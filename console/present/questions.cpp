/*
 * Keeps the awaited questions packed at the front of a fixed array, oldest first, with `count_`
 * marking the end. Asking appends; answers and timeouts close the gap by moving later entries
 * down, so order survives.
 */
#include "console/present/questions.h"

#include <algorithm>

namespace console::term {

void ProbeState::ask(Question question, std::int64_t now_ms) {
    // When full, the oldest question gives way to the new one.
    if (count_ == kMostAwaited) {
        std::move(asked_.begin() + 1, asked_.end(), asked_.begin());
        --count_;
    }
    asked_[count_++] = {question, window_changes_, now_ms};
}

bool ProbeState::awaiting(Question question) const {
    return std::any_of(asked_.begin(), asked_.begin() + count_,
                       [&](const Asked& asked) { return asked.question == question; });
}

void ProbeState::forget_old(std::int64_t now_ms) {
    auto old = std::find_if(asked_.begin(), asked_.begin() + count_, [&](const Asked& asked) {
        return now_ms - asked.asked_ms < kAnswerAwaitedMs;
    });
    // Ask times run in order, so everything before the first young entry is old.
    std::move(old, asked_.begin() + count_, asked_.begin());
    count_ = static_cast<std::uint8_t>(count_ - (old - asked_.begin()));
}

std::optional<ProbeState::Asked> ProbeState::answer(Question question, bool and_earlier) {
    auto end = asked_.begin() + count_;
    auto found = std::find_if(asked_.begin(), end,
                              [&](const Asked& asked) { return asked.question == question; });
    if (found == end)
        return std::nullopt;
    Asked answered = *found;
    auto from = and_earlier ? asked_.begin() : found;
    std::move(found + 1, end, from);
    // With three awaited and the second answered, `and_earlier` removes two and leaves one;
    // without it, only the second goes.
    count_ = static_cast<std::uint8_t>(count_ - (found + 1 - from));
    return answered;
}

bool ProbeState::sound() const {
    // The count is checked first: the scan below would otherwise run past the array.
    if (count_ > kMostAwaited || !sequence_.sound())
        return false;
    return std::all_of(asked_.begin(), asked_.begin() + count_, [](const Asked& asked) {
        return static_cast<std::uint8_t>(asked.question) <=
               static_cast<std::uint8_t>(Question::DeviceAttributes);
    });
}

}  // namespace console::term
